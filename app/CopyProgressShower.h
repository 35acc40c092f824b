// Progress of a long copy of a model file, shown only when it is long.
#pragma once

#include <wx/filefn.h>
#include <wx/stopwatch.h>
#include <wx/string.h>

#include <memory>

class wxGenericProgressDialog;
class wxWindow;

/// Told how far a copy has come (as a CopyProgress); once the copy has taken
/// longer than a moment it shows a progress dialog over parent, which goes
/// when the shower does. A quick copy shows nothing.
class CopyProgressShower {
public:
    CopyProgressShower(wxWindow* parent, const wxString& path);
    ~CopyProgressShower();
    CopyProgressShower(const CopyProgressShower&) = delete;
    CopyProgressShower& operator=(const CopyProgressShower&) = delete;

    void Update(wxFileOffset copied, wxFileOffset total);
    /// Whether the dialog has been shown.
    bool WasShown() const { return dialog_ != nullptr; }

    /// How long a copy runs before the dialog appears; answers the previous
    /// value. Tests set 0 to see it on any copy.
    static long SetDelayMilliseconds(long delay);

private:
    wxWindow* parent_;
    wxString path_;
    wxStopWatch watch_;
    std::unique_ptr<wxGenericProgressDialog> dialog_;
};
