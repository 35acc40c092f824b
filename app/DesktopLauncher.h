// Opening a document with the desktop's default application.
#pragma once

#include <wx/string.h>

/// Opens the document with the desktop's default application for its type,
/// through GIO, the desktop's own launcher, which the toolkit has loaded
/// (no shell, no command string). False for an empty path, or when no
/// application could be started: `reason` then gets GIO's own words, such
/// as that no application is registered for the file's type.
bool LaunchWithDesktop(const wxString& path, wxString& reason);

/// The message that says a document could not be opened: its name, the
/// desktop's reason and the folder it is in.
wxString DescribeLaunchFailure(const wxString& path, const wxString& reason);
