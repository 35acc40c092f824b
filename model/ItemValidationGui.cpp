// The window side of item validation: the error box over the editing window.
#include "model/ModelItem.h"

#include <wx/msgdlg.h>

// Without a parent window the check stays silent and only returns its verdict.
bool ModelItem::ValidateName(const wxString& text, wxWindow* parent) const {
    if (IsValidName(text))
        return true;
    if (parent)
        ShowValidationError(InvalidNameMessage(), parent);
    return false;
}

bool ModelItem::ValidateComments(const wxString& text, wxWindow* parent) const {
    if (IsValidComments(text))
        return true;
    if (parent)
        ShowValidationError(InvalidCommentsMessage(), parent);
    return false;
}

// A modal OK box with an error icon, owned by the parent, carrying the item's own message and
// caption.
void ModelItem::ShowValidationError(const wxString& message, wxWindow* parent) const {
    wxMessageBox(message, ValidationErrorCaption(), wxOK | wxICON_ERROR, parent);
}
