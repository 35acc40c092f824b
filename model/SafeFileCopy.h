// Copying model files without ever leaving a half-written file behind.
#pragma once

#include <wx/string.h>

class wxFile;

/// Appends the whole content of the file at source to the open file out and
/// flushes it to disk. False when source cannot be read or a write fails.
bool CopyFileContent(const wxString& source, wxFile& out);

/// Replaces target by a copy of source: the copy is written to a new file in
/// target's folder, flushed, given target's permission bits (or the usual
/// ones for a new file) and renamed over target. Target is therefore either
/// left as it was or holds the complete copy; the temporary file never stays
/// behind. False on any failure.
bool ReplaceFileWithCopy(const wxString& source, const wxString& target);
