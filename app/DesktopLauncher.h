// Opening a document with the desktop's default application.
#pragma once

#include <wx/string.h>

/// Runs `xdg-open <path>` with the path as its one argument (never through a
/// shell or a command string) and does not wait for it. False for an empty
/// path or when the launcher could not be started; nothing is shown.
bool LaunchWithDesktop(const wxString& path);
