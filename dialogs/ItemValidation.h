// The window side of item validation: the model's name and comment rules,
// with their error box over the editing window.
#pragma once

#include <wx/string.h>

class ModelItem;
class wxWindow;

/// Checks a proposed new name for the item and, when the rule refuses it and
/// a parent window is given, shows the error box over that window.
bool ValidateItemName(const ModelItem& item, const wxString& text, wxWindow* parent);
/// The same for proposed comments.
bool ValidateItemComments(const ModelItem& item, const wxString& text, wxWindow* parent);
/// The error box of a refused text, captioned with the item's current name.
void ShowValidationError(const ModelItem& item, const wxString& message, wxWindow* parent);
