// File > Import in the main window, as a user runs it.
#pragma once

#include <wx/string.h>

#include <vector>

namespace importkeys {

/// File > Import of the file: the dialog shows for real and its "Import
/// File..." button is clicked with the mouse; the warning is answered Yes,
/// then each box after it with the answers given. Chosen from the File menu
/// with keys, or, without fromMenu, sent as the command (at a logout the
/// command comes from a handler, where no key reaches the menu bar).
/// Answers whether the dialog ended.
bool ImportThroughWindow(const wxString& path, const std::vector<int>& later, bool fromMenu = true);

} // namespace importkeys
