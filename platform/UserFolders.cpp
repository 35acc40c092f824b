/*
 * Resolves per-user base folders from environment variables, accepting only values that begin with
 * a slash.
 */
#include "platform/UserFolders.h"

#include <wx/utils.h>

namespace UserFolders {

wxString AbsoluteEnv(const wxString& name) {
    wxString value;
    if (wxGetEnv(name, &value) && value.StartsWith(wxS("/")))
        return value;
    return wxString();
}

wxString Base(const wxString& variable, const wxString& underHome) {
    const wxString set = AbsoluteEnv(variable);
    if (!set.empty())
        return set;
    wxString home = AbsoluteEnv(wxS("HOME"));
    // A relative or missing HOME falls back to wxGetHomeDir instead of producing a relative path.
    if (home.empty())
        home = wxGetHomeDir();
    return home + wxS("/") + underHome;
}

} // namespace UserFolders
