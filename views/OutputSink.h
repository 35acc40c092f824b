// Where the model controller reports to the main window.
#pragma once

#include <wx/string.h>

#include <memory>

class UndoRecord;

/// The log lines, the undo record and the model-error reports of the
/// controller's item commands; the main window implements it.
class OutputSink {
public:
    /// One change: written to the model's change log and shown in the output pane.
    virtual void AddLogLine(const wxString& text) = 0;
    /// Takes the record (or none) and destroys the one held before.
    virtual void SetUndo(std::unique_ptr<UndoRecord> record) = 0;
    /// Shows the open model's last error, if any, and clears it or recovers from it.
    virtual void ReportModelError() = 0;

protected:
    virtual ~OutputSink() = default;
};
