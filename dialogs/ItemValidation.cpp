/*
 * Pairs the model's name and comment rules with an error box. Each check returns the rule's
 * verdict and shows the message, captioned by the item, only when a parent window is given; with a
 * null parent it checks silently.
 */
#include "dialogs/ItemValidation.h"

#include "model/ModelItem.h"

#include <wx/msgdlg.h>

bool ValidateItemName(const ModelItem& item, const wxString& text, wxWindow* parent) {
    if (ModelItem::IsValidName(text))
        return true;
    if (parent)
        ShowValidationError(item, ModelItem::InvalidNameMessage(), parent);
    return false;
}

bool ValidateItemComments(const ModelItem& item, const wxString& text, wxWindow* parent) {
    if (ModelItem::IsValidComments(text))
        return true;
    if (parent)
        ShowValidationError(item, ModelItem::InvalidCommentsMessage(), parent);
    return false;
}

void ShowValidationError(const ModelItem& item, const wxString& message, wxWindow* parent) {
    wxMessageBox(message, item.ValidationErrorCaption(), wxOK | wxICON_ERROR, parent);
}
