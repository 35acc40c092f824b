// Opening a document with the desktop's default application.
#pragma once

#include <wx/string.h>

#include <functional>

/// Runs `xdg-open <path>` with the path as its one argument (never through a
/// shell or a command string) and does not wait for it. False for an empty
/// path or when the launcher could not be started. When it starts but ends
/// with a failure status (xdg-open missing, no application for the type, the
/// application failed), `onFailure` is called later from the event loop.
bool LaunchWithDesktop(const wxString& path, std::function<void()> onFailure = {});

/// The message that says a document could not be opened: its name and the
/// folder it is in.
wxString DescribeLaunchFailure(const wxString& path);
