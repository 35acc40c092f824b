// Where the program's shared content (help book, guide, sample) lives.
#pragma once

#include <wx/string.h>

namespace InstallFolder {

/// The content folder found from the program's own file: the installed
/// layout (<prefix>/lib/orvex-uvr/Orvex -> <prefix>/share/orvex-uvr) first,
/// then the build tree's staging folder, then the folder the build was
/// configured to install into. The first that exists; empty when none does.
wxString FindFor(const wxString& programPath);

/// FindFor the running program (/proc/self/exe, so a symbolic link to it
/// does not count as its place).
wxString Find();

} // namespace InstallFolder
