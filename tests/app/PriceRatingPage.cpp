/*
 * Puts the main window back on a fresh copy of the sample for each typed-cell case and reads back
 * what the saved file holds. StartFromTheSample waits for the splash to go, ends any open cell
 * edit and clears the modified flags of every ruler page and of the model. It then closes,
 * recopies and reopens the model, and opens the "Price rating" page from the tree. Stored queries
 * the file itself, so it shows what was written rather than what the grid displays.
 */
#include "PriceRatingPage.h"

#include "RulerPageKeys.h"

#include "app/MainFrame.h"
#include "model/Criterion.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/rulers/RulerView.h"

#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/textentry.h>

namespace pricepage {

wxString ModelPath() {
    return testenv::TempDir() + wxS("/House.orvex");
}

apprun::Options SampleOptions() {
    return apprun::StartOnSampleCopy(ModelPath());
}

Measurement* PriceRating() {
    Criterion* price = apprun::FindCriterion(apprun::OpenModel(), wxS("Price"), true);
    // The null check in the condition makes a missing "Price" criterion answer nullptr; the first
    // measurement with a matching name wins.
    for (size_t i = 0; price && i < price->GetMeasurementCount(); ++i)
        if (price->GetMeasurement(i)->GetName() == wxS("Price rating"))
            return price->GetMeasurement(i);
    return nullptr;
}

std::string Stored(const char* alternative) {
    const std::string sql = std::string("SELECT v.Val FROM RulerValues v JOIN Ruler r ON r.ID = v.RulerID JOIN "
                                        "Alternative a ON a.ID = v.AlternativeID WHERE r.Name = 'Price rating' AND "
                                        "a.Name = '") +
                            alternative + "'";
    return testfiles::Rows(ModelPath(), sql.c_str());
}

wxGrid* SideGrid() {
    MeasurementEditorPane* pane = pagekeys::CurrentPane();
    return pane ? pane->GetSidePanel()->GetGrid() : nullptr;
}

namespace {
// Ends an edit left open with the cell's own text back in its editor,
// which changes nothing and is refused by nothing.
void DropOpenEdit(MainFrame* frame) {
    for (int i = 0; i < frame->GetContentPageCount(); ++i) {
        RulerView* ruler = frame->GetController().GetEditorAt(static_cast<size_t>(i));
        // A ruler whose parent is not a MeasurementEditorPane has no side grid and is skipped.
        auto* pane = ruler ? dynamic_cast<MeasurementEditorPane*>(ruler->GetParent()) : nullptr;
        wxGrid* grid = pane ? pane->GetSidePanel()->GetGrid() : nullptr;
        if (!grid || !grid->IsCellEditControlEnabled())
            continue;
        const int row = grid->GetGridCursorRow();
        const int col = grid->GetGridCursorCol();
        wxGridCellEditor* editor = grid->GetCellEditor(row, col);
        // Putting the cell's own text back before DisableCellEditControl makes the edit's end
        // store the value the cell already has.
        if (auto* entry = dynamic_cast<wxTextEntry*>(editor->GetWindow()))
            entry->ChangeValue(grid->GetCellValue(row, col));
        // GetCellEditor hands out a counted reference, which DecRef gives back.
        editor->DecRef();
        grid->DisableCellEditControl();
    }
}
} // namespace

void StartFromTheSample() {
    MainFrame* frame = apprun::Frame();
    ASSERT_NE(nullptr, frame);
    // A window manager hands the start's splash the keyboard until it goes.
    ASSERT_TRUE(guitest::PumpUntil([] { return apprun::Splash() == nullptr; }, "the splash to go"));
    DropOpenEdit(frame);
    for (int i = 0; i < frame->GetContentPageCount(); ++i)
        if (RulerView* ruler = frame->GetController().GetEditorAt(static_cast<size_t>(i)))
            ruler->SetModified(false);
    if (Model* model = apprun::OpenModel())
        model->SetModified(false);
    // The message count is taken before the close, so the check after the reopen shows that
    // neither step showed a box.
    const size_t seen = apprun::Boxes().Messages().size();
    ASSERT_TRUE(frame->CloseModel(false));
    ASSERT_TRUE(apprun::CopySample(ModelPath()));
    ASSERT_TRUE(frame->OpenModelFile(ModelPath()));
    ASSERT_EQ(seen, apprun::Boxes().Messages().size());
    // 85.0 is the sample's value, so the copy is fresh and not left over from an earlier case.
    ASSERT_EQ("85.0", Stored("Hilltop House"));
    ASSERT_NO_FATAL_FAILURE(pagekeys::OpenFromTree(PriceRating()));
}

void TypeWithoutReturn(const wxString& text) {
    ASSERT_NO_FATAL_FAILURE(pagekeys::TypeIntoCell(wxS("Hilltop House"), text));
    ASSERT_TRUE(SideGrid()->IsCellEditControlEnabled());
}

} // namespace pricepage
