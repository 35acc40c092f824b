// The keyboard in the report windows' grids.
#pragma once

class wxGrid;

/// Makes a read-only report grid one stop of its window's Tab order: Tab
/// and Shift+Tab take the keyboard on to the next or the previous control
/// (the arrow keys still walk the cells), the keyboard that comes in lands
/// on the cells, and the cursor's cell is framed while they have it.
void MakeTabLeaveReportGrid(wxGrid* grid);
