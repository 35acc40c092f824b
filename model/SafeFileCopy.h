// Copying model files without ever leaving a half-written file behind.
#pragma once

#include <wx/filefn.h>
#include <wx/string.h>

#include <functional>

class wxFile;

/// Told after each block of a copy: bytes copied so far, bytes in all.
using CopyProgress = std::function<void(wxFileOffset copied, wxFileOffset total)>;

/// Appends the whole content of the file at source to the open file out and
/// flushes it to disk. False when source cannot be read or a write fails.
bool CopyFileContent(const wxString& source, wxFile& out, const CopyProgress& progress = CopyProgress());

/// Replaces target by a copy of source. When target is a symbolic link (or a
/// chain of them) the file it points to is replaced and the link stays. The
/// copy is written to a new file named with SaveTempFilePrefix and a short
/// random tail (whatever the length of target's name) in the real file's
/// folder, flushed, given the original's owner and group (where the
/// process may) and permission bits (or the usual ones for a new file),
/// renamed over it, and the folder is flushed so that the rename survives a
/// power cut. Target is therefore either left as it was or holds the complete
/// copy; the temporary file never stays behind. Stale temporary files of
/// earlier saves that were killed are removed from that folder first. False
/// on any failure. progress, when given, is told after each block copied.
bool ReplaceFileWithCopy(const wxString& source, const wxString& target, const CopyProgress& progress = CopyProgress());

/// What the name of every temporary file of a save starts with.
extern const wxChar* const SaveTempFilePrefix;

/// Removes the regular files in folder whose name starts with
/// SaveTempFilePrefix and that were last written more than maxAgeSeconds
/// ago: what saves that were killed before their rename left behind. Answers
/// how many were removed.
int RemoveStaleSaveFiles(const wxString& folder, long maxAgeSeconds);
