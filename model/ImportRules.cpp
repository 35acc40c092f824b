/*
 * Decides, for each item an XML read meets, whether to create, keep or replace it, and records the
 * names given to items created under another name. A rule's Resolve looks the name up through its
 * kind's Find, takes the stored action for found or for missing items, and when that action is
 * MergeAsk asks through the confirm function. The "to all" answers overwrite the stored action, so
 * later items of the same rule are not asked about. Child rules need SetParent, and measurement
 * rules SetKind and SetDecisionMaker, before Find is called; each Find returns null while no model
 * or parent is set.
 */
#include "model/ImportRules.h"

#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "model/ItemKindNames.h"
#include "model/Measurement.h"
#include "model/Model.h"

#include <wx/intl.h>

namespace {

const wxChar* const kExistsQuestion = wxS("\n\nThis item already exists in the model.  Replace the existing item?");
const wxChar* const kMissingQuestion = wxS("\n\nThis item does not exist in the model.  Create a new item?");
const wxChar* const kConfirmTitle = wxS("Confirm Action");

} // namespace

// ---- XMLParseRule ----

void XMLParseRule::SetMode(int ifExists, int ifMissing) {
    ifExists_ = ifExists;
    // A missing item has nothing to delete, so replacing it means creating it.
    ifMissing_ = ifMissing == MergeReplace ? MergeCreate : ifMissing;
}

int XMLParseRule::Resolve(const wxString& name, ModelItem** found) {
    ModelItem* item = Find(name);
    // A reference to the stored field, not a copy, so that Confirm's Yes To All and No To All
    // change the action for every later item of this rule.
    int& action = item ? ifExists_ : ifMissing_;
    int result = action;
    if (result == MergeAsk)
        result = Confirm(action, item != nullptr, name);
    if (found)
        *found = item;
    return result;
}

wxString XMLParseRule::GetDisplayName(const wxString& name) {
    return name;
}

int XMLParseRule::Confirm(int& action, bool exists, const wxString& name) {
    const wxString message = label_ + wxS(":  ") + GetDisplayName(name) + (exists ? kExistsQuestion : kMissingQuestion);
    // Without a confirm function the answer is ConfirmNo, which ends in MergeKeep.
    const int answer = confirm_ ? confirm_(message, kConfirmTitle) : ConfirmNo;
    // Yes replaces an existing item, or creates a missing one.
    const int yes = exists ? MergeReplace : MergeCreate;
    switch (answer) {
        case ConfirmYes:
            return yes;
        case ConfirmYesToAll:
            action = yes;
            return yes;
        case ConfirmNoToAll:
            // No To All stores MergeKeep, so the rule keeps every later item without asking.
            action = MergeKeep;
            return MergeKeep;
        default:
            // No, and any other ending such as closing the window.
            return MergeKeep;
    }
}

// ---- the kinds ----

AlternativeMatchRule::AlternativeMatchRule() {
    SetLabel(wxGetTranslation(ItemTypeNames::AlternativeName));
}

ModelItem* AlternativeMatchRule::Find(const wxString& name) {
    Model* model = GetModel();
    if (!model)
        return nullptr;
    return model->FindAlternative(name);
}

DecisionMakerMatchRule::DecisionMakerMatchRule() {
    SetLabel(wxGetTranslation(ItemTypeNames::DecisionMakerName));
}

ModelItem* DecisionMakerMatchRule::Find(const wxString& name) {
    Model* model = GetModel();
    return model ? model->GetDecisionMakers().FindByName(name, false) : nullptr;
}

wxString ChildItemMatchRule::GetDisplayName(const wxString& name) {
    // For example, a parent path of "Goal\Cost" and the name "Price" show as "Goal\Cost\Price".
    return parent_ ? parent_->GetPath() + wxS("\\") + name : name;
}

CriterionMatchRule::CriterionMatchRule() {
    SetLabel(wxGetTranslation(ItemTypeNames::CriterionName));
}

ModelItem* CriterionMatchRule::Find(const wxString& name) {
    Criterion* parent = GetParent();
    return parent ? parent->FindChildByName(name) : nullptr;
}

MeasurementMatchRule::MeasurementMatchRule() {
    SetLabel(wxGetTranslation(ItemTypeNames::RatingName));
}

ModelItem* MeasurementMatchRule::Find(const wxString& name) {
    // Reference ratings belong to the whole model and match by name; criterion measurements
    // further down match by kind and owner, and the name plays no part.
    if (reference_) {
        Model* model = GetModel();
        return model ? FindMeasurementByName(model->GetReferenceRatings(), name) : nullptr;
    }
    Criterion* parent = GetParent();
    // With no owner nothing matches, so the item counts as missing and the rule's action for
    // missing items applies.
    if (!parent || !owner_)
        return nullptr;
    for (size_t i = 0; i < parent->GetMeasurementCount(); ++i) {
        Measurement* measurement = parent->GetMeasurement(i);
        if (measurement && measurement->GetMeasurementKind() == kind_ && measurement->GetDecisionMaker() &&
            measurement->GetDecisionMaker()->GetID() == owner_->GetID())
            return measurement;
    }
    return nullptr;
}

void MeasurementMatchRule::SetKind(MeasurementKind measurementKind) {
    kind_ = measurementKind;
    SetLabel(wxGetTranslation(measurementKind == MeasurementCriteriaWeighting ? ItemTypeNames::WeightingName
                                                                              : ItemTypeNames::RatingName));
}

void MeasurementMatchRule::SetDecisionMaker(const wxString& name) {
    Model* model = GetModel();
    if (!model) {
        owner_ = nullptr;
        return;
    }
    DecisionMakerList& list = model->GetDecisionMakers();
    // The owner starts as the current user; FindById may give null when the user is not in the
    // list.
    owner_ = list.FindById(model->GetCurrentUser().GetID());
    // With reassigning on, which is the default, every imported measurement goes to the current
    // user whatever owner the XML names.
    if (!reassign_) {
        if (DecisionMaker* named = list.FindByName(name, false))
            owner_ = named;
    }
}

// ---- NameMappingList ----

void NameMappingList::Add(const wxString& oldName, const wxString& newName) {
    // An equal pair adds nothing, because Lookup already answers an unknown name with itself.
    if (oldName == newName)
        return;
    // entries_ keeps every pair, duplicates included, so GetCount counts them all; the emplace
    // below leaves an existing key alone, which is why the first pair of a name wins.
    entries_.push_back(NameMappingEntry{oldName, newName});
    // The first pair of a name answers its lookups.
    index_.emplace(oldName, newName);
}

wxString NameMappingList::Lookup(const wxString& name) const {
    const auto it = index_.find(name);
    // A name with no pair maps to itself.
    return it != index_.end() ? it->second : name;
}
