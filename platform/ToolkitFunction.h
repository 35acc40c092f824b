// Calls into the window toolkit's own libraries that the toolkit does not wrap.
#pragma once

#include <wx/dynlib.h>

/// The function of that name among the libraries the program started with;
/// null where they lack it. The window toolkit brings GTK, GDK, GLib, GIO and
/// Pango into every window program of ours, so a call of theirs needs
/// neither their development headers nor a link of its own.
template <typename Function>
Function FindToolkitFunction(const char* name) {
    return reinterpret_cast<Function>(wxDynamicLibrary::RawGetSymbol(wxDynamicLibrary::GetProgramHandle(), name));
}
