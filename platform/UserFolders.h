// The per-user folders of the desktop's base-directory rules.
#pragma once

#include <wx/string.h>

namespace UserFolders {

/// The variable's value when it is an absolute path; empty otherwise.
wxString AbsoluteEnv(const wxString& name);

/// The folder that an XDG base variable (XDG_CONFIG_HOME, XDG_CACHE_HOME,
/// XDG_STATE_HOME) names when it is an absolute path; otherwise, unset,
/// empty or relative (which the rules say to ignore), the given folder under
/// the home folder.
wxString Base(const wxString& variable, const wxString& underHome);

} // namespace UserFolders
