// Where the item commands and the editor pages report to the main window.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

/// The log lines and the model-error reports of the item commands; the main
/// window implements it.
class OutputSink {
public:
    /// One change: written to the model's change log and shown in the output pane.
    virtual void AddLogLine(const wxString& text) = 0;
    /// Changes that stand together, in their order.
    virtual void AddLogLines(const wxArrayString& texts) {
        for (const wxString& text : texts)
            AddLogLine(text);
    }
    /// Shows the open model's last error, if any, and clears it or recovers from it.
    virtual void ReportModelError() = 0;

protected:
    virtual ~OutputSink() = default;
};
