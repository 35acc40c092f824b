#include "platform/InstallFolder.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#ifndef ORVEX_DATA_FROM_PROGRAM
#error "the build names the content folder relative to the installed program"
#endif

namespace InstallFolder {

wxString FindFor(const wxString& programPath) {
    const wxString programDir = wxFileName(programPath).GetPath();
    // Relative to the program first, so a tree installed with another
    // prefix than the configured one, or moved as a whole, finds itself.
    for (const char* relative : {ORVEX_DATA_FROM_PROGRAM, ORVEX_DATA_FROM_BUILD_PROGRAM}) {
        if (programDir.empty())
            break;
        wxFileName dir(programDir + wxS("/") + wxString::FromUTF8(relative), wxString());
        dir.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        if (dir.DirExists())
            return dir.GetPath();
    }
    const wxString configured = wxString::FromUTF8(ORVEX_CONFIGURED_DATA_DIR);
    return wxFileName::DirExists(configured) ? configured : wxString();
}

wxString Find() {
    return FindFor(wxStandardPaths::Get().GetExecutablePath());
}

} // namespace InstallFolder
