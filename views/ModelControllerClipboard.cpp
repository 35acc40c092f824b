// The controller's clipboard commands, and the move that a tree drag makes.
#include "views/ModelController.h"

#include "dialogs/WinToast.h"
#include "model/Criterion.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "model/ModelXMLDocument.h"
#include "model/ItemKindNames.h"
#include "views/ClipboardObjects.h"
#include "views/KZTreeCtrl.h"
#include "views/TreeNodeData.h"

#include <wx/artprov.h>
#include <wx/clipbrd.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

namespace {
// Filled with the lowered action and the lowered kind name, as ShowCannot does.
const wchar_t* const kCannotText = L"Error: cannot %s %s.";
const wchar_t* const kPasteTitle = L"Paste";
const wchar_t* const kPastedCriterionNotice =
    L"The pasted criterion or its child criteria contain ratings or weightings that refer to model items that do not "
    L"exist.  The references were removed from the ratings/weightings.";
const wchar_t* const kPastedRatingNotice = L"The pasted rating refers to one or more alternatives that do not exist. "
                                           L"The missing alternatives were removed from the rating.";
const wchar_t* const kPastedWeightingNotice = L"The pasted weighting refers to one or more criteria that do not "
                                              L"exist.  The missing criteria were removed from the weighting.";
const wchar_t* const kPastedDMWeightingNotice =
    L"The pasted weighting refers to one or more decision makers that do not exist.  The missing decision makers "
    L"were removed from the weighting.";
// Filled with the lowered kind name and the item's name.
const wchar_t* const kMoveRestored = L"The %s \"%s\" could not be moved there and was put back where it was.";

// Reference ratings share the rating notice. Any other kind gets an empty string, and no toast is
// shown for it.
wxString NoticeFor(ModelItemKind itemKind) {
    switch (itemKind) {
        case ItemKindCriterion:
            return wxGetTranslation(kPastedCriterionNotice);
        case ItemKindRating:
        case ItemKindReferenceRating:
            return wxGetTranslation(kPastedRatingNotice);
        case ItemKindWeighting:
            return wxGetTranslation(kPastedWeightingNotice);
        case ItemKindDMWeighting:
            return wxGetTranslation(kPastedDMWeightingNotice);
        default:
            return wxString();
    }
}

/// The criterion a pasted item of that kind goes under.
bool TakesParentCriterion(ModelItemKind itemKind) {
    // Only these kinds are read under a criterion. A reference rating, for example, is pasted with
    // a null parent.
    return itemKind == ItemKindCriterion || itemKind == ItemKindRating || itemKind == ItemKindWeighting ||
           itemKind == ItemKindDMWeighting;
}
} // namespace

void ModelController::ShowCannot(const wxString& action, ModelItem* item) const {
    // Without an item, no message is shown.
    if (!item)
        return;
    ShowError(wxString::Format(wxGetTranslation(kCannotText), action.Lower(), item->GetKindName().Lower()), frame_);
}

// A node without an item fails silently; every other refusal shows the cannot-copy error.
bool ModelController::Copy(TreeNodeData* node) {
    ModelItem* item = node ? node->GetItem() : nullptr;
    if (!item)
        return false;
    if (!model_ || !frame_ || !wxTheClipboard || !node->CanCopy()) {
        ShowCannot(wxS("Copy"), item);
        return false;
    }
    wxString format;
    wxString text;
    // A failed write shows nothing here.
    if (!WriteItemText(node, &format, &text))
        return false;
    if (!WriteClipboardText(format, text)) {
        ShowCannot(wxS("Copy"), item);
        return false;
    }
    return true;
}

bool ModelController::WriteItemText(TreeNodeData* node, wxString* format, wxString* text) {
    ModelItem* item = node ? node->GetItem() : nullptr;
    if (!model_ || !item || !format || !text)
        return false;
    // The document asks its questions through this controller and its confirm function.
    ModelXMLDocument document(model_, this, GetConfirmFunction());
    if (!document.WriteItem(item))
        return false;
    *format = item->GetKindName();
    *text = document.ToString();
    // The format is the item's kind name. An empty text counts as failure even after a successful
    // write.
    return !text->empty();
}

bool ModelController::Cut(TreeNodeData* node) {
    // The flag covers both the copy and the delete, and it is cleared on every path, since nothing
    // returns early.
    cutting_ = true;
    bool done = false;
    if (node && node->CanCut())
        done = Copy(node) && DeleteItem(node, true);
    else if (node && node->GetItem())
        ShowCannot(wxS("Cut"), node->GetItem());
    cutting_ = false;
    return done;
}

bool ModelController::Paste(TreeNodeData* node, ModelItemKind itemKind, const wxString& format) {
    // All these refusals are silent: no model, node, frame or clipboard, a format the clipboard
    // does not offer, or a node that takes no paste.
    if (!model_ || !node || !frame_ || !wxTheClipboard || !ClipboardOffers(format) || !node->CanPaste())
        return false;
    wxString text;
    if (!ReadClipboardText(format, &text))
        return false;
    // With keepOwners false, the document's measurement reassignment is left as it is.
    return PasteText(node, itemKind, text, false);
}

bool ModelController::PasteText(TreeNodeData* node, ModelItemKind itemKind, const wxString& text, bool keepOwners) {
    // Kinds that do not go under a criterion get a null parent, whatever the node.
    Criterion* parent = TakesParentCriterion(itemKind) ? CriterionOfNode(node) : nullptr;
    ModelXMLDocument document(model_, this, GetConfirmFunction());
    // Text that does not parse fails before anything is read or expanded.
    if (!document.FromString(text))
        return false;
    // With keepOwners, measurements keep the decision makers written in the text instead of being
    // reassigned. MoveItem relies on this.
    if (keepOwners)
        document.GetImportRules().measurements.SetReassign(false);
    const bool read = document.ReadItem(itemKind, parent);
    // The node is expanded whether or not the read succeeded.
    if (tree_ && node && node->GetId().IsOk())
        tree_->Expand(node->GetId());
    // When values were skipped, a toast explains why, but only for kinds that have a notice.
    if (document.HasSkippedValues()) {
        const wxString notice = NoticeFor(itemKind);
        if (!notice.empty()) {
            auto* toast = new WinToast(frame_, WinToast::ID_WINTOAST, wxGetTranslation(kPasteTitle));
            toast->ShowMessage(wxGetTranslation(kPasteTitle), notice, wxART_INFORMATION);
        }
    }
    return read;
}

// ---- moving ----

Criterion* ModelController::ParentOfItem(ModelItem* item) const {
    if (!item)
        return nullptr;
    // A criterion's parent is its parent criterion, and a measurement's is its criterion; any
    // other kind has none.
    if (item->GetItemKind() == ItemKindCriterion)
        return static_cast<Criterion*>(item)->GetParent();
    if (IsMeasurementKind(item->GetItemKind()))
        return static_cast<Measurement*>(item)->GetCriterion();
    return nullptr;
}

bool ModelController::IsCurrentParent(TreeNodeData* source, TreeNodeData* target) const {
    if (!source || !target || !source->GetItem())
        return false;
    if (tree_ && source->GetId().IsOk() && target->GetId().IsOk() &&
        tree_->GetItemParent(source->GetId()) == target->GetId())
        return true;
    Criterion* parent = ParentOfItem(source->GetItem());
    return parent && parent == CriterionOfNode(target) && target->GetKind() == ItemKindCriterion &&
           source->GetKind() == ItemKindCriterion;
}

bool ModelController::MoveItem(TreeNodeData* source, TreeNodeData* target, ModelItemKind itemKind) {
    ModelItem* item = source ? source->GetItem() : nullptr;
    if (!model_ || !item || !target || source == target || IsCurrentParent(source, target))
        return false;
    if (!source->CanCut() || !target->CanPaste())
        return false;
    ModelXMLDocument document(model_, this, GetConfirmFunction());
    // Every decision maker's rulers move with the item, not only the
    // current user's.
    document.GetFilter().SelectAllDecisionMakers();
    if (!document.WriteItem(item))
        return false;
    // Everything the restore needs is captured before the delete, since the item may not exist
    // afterwards.
    const wxString xml = document.ToString();
    const ModelItemKind sourceKind = item->GetItemKind();
    const wxString kindName = item->GetKindName();
    const wxString name = item->GetName();
    // The restore puts the item back under this criterion.
    Criterion* oldParent = ParentOfItem(item);

    // Delete first: criterion names are unique, so a copy pasted before the
    // delete would come out as "Copy of ...".
    cutting_ = true;
    // The delete is non-interactive, so the user is not asked, and the flag is set only around it.
    const bool deleted = DeleteItem(source, false);
    cutting_ = false;
    // A failed delete ends the move before anything is pasted.
    if (!deleted)
        return false;
    // With keepOwners true, the pasted measurements keep their decision makers.
    if (PasteText(target, itemKind, xml, true)) {
        // The paste's record would undo the move by deleting the item.
        ClearUndo();
        return true;
    }
    // Put it back where it was, with its own decision makers.
    ModelXMLDocument restore(model_, this, GetConfirmFunction());
    // The restore reads the same XML under the old parent with the old kind, again keeping owners.
    bool restored = restore.FromString(xml);
    if (restored) {
        restore.GetImportRules().measurements.SetReassign(false);
        restored = restore.ReadItem(sourceKind, oldParent);
    }
    // Undo is cleared whether or not the restore worked.
    ClearUndo();
    // A restored item gets an error naming it. A failed restore is reported as a model error
    // instead, which also ends any registered modal dialog.
    if (restored)
        ShowError(wxString::Format(wxGetTranslation(kMoveRestored), kindName.Lower(), name), frame_);
    else
        ReportModelError();
    // Returns false even when the item was put back.
    return false;
}
