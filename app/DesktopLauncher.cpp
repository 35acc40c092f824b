#include "app/DesktopLauncher.h"

#include <wx/log.h>
#include <wx/utils.h>

bool LaunchWithDesktop(const wxString& path) {
    if (path.empty())
        return false;
    // The path is one argument whatever it holds: blanks and quotes in it
    // never split it into more words.
    const wxScopedCharBuffer file = path.fn_str();
    const char* const argv[] = {"xdg-open", file.data(), nullptr};
    wxLogNull quiet;
    return wxExecute(argv, wxEXEC_ASYNC) > 0;
}
