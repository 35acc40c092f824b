// What a read of model XML does with items that exist in the receiving model
// and with those that do not, and the names given to items made under
// another name.
#pragma once

#include "model/ItemKinds.h"

#include <wx/string.h>

#include <functional>
#include <map>
#include <vector>

class Criterion;
class DecisionMaker;
class Model;
class ModelItem;

/// The action an import rule takes for one item.
enum MergeAction : int {
    MergeCreate = 0,  ///< create the item (another one, with a unique name, when it exists)
    MergeKeep = 1,    ///< use the existing item as it is; create nothing
    MergeReplace = 2, ///< delete the existing item and create it anew
    MergeAsk = 3,     ///< ask the user
};

/// The answers of the Yes / Yes To All / No / No To All question.
enum ConfirmAnswer : int {
    ConfirmYes = 0,
    ConfirmYesToAll = 1,
    ConfirmNo = 2,
    ConfirmNoToAll = 3,
};

/// Shows the four-answer question (message, title) and answers one of the
/// ConfirmAnswer codes; closing the question answers ConfirmNo.
using ConfirmActionFunction = std::function<int(const wxString&, const wxString&)>;

/// Base of the import rules: the actions for existing and for missing items
/// of one kind, and the question asked when an action is MergeAsk.
class XMLParseRule {
public:
    XMLParseRule() = default;

    /// A MergeReplace for missing items is stored as MergeCreate.
    virtual void SetMode(int ifExists, int ifMissing);
    /// The action for the item of that name; the item found (or null) goes
    /// to *found whatever the action. found may be null.
    virtual int Resolve(const wxString& name, ModelItem** found);
    virtual void SetModel(Model* model) { model_ = model; }
    virtual ModelItem* Find(const wxString& name) = 0;
    /// The name as the question shows it.
    virtual wxString GetDisplayName(const wxString& name);
    /// Asks the user; Yes To All and No To All also store their answer in
    /// `action`, so that later items of this rule are not asked about.
    virtual int Confirm(int& action, bool exists, const wxString& name);

    int GetActionIfExists() const { return ifExists_; }
    int GetActionIfMissing() const { return ifMissing_; }
    const wxString& GetLabel() const { return label_; }
    Model* GetModel() const { return model_; }

    /// How the rule asks its question; the window layer gives its dialog.
    /// Without one every question is answered No, so nothing is created or
    /// replaced that the user was not asked about.
    void SetConfirmFunction(ConfirmActionFunction function) { confirm_ = std::move(function); }
    const ConfirmActionFunction& GetConfirmFunction() const { return confirm_; }

protected:
    // Rules live only as members of a document; nobody deletes one through
    // a base pointer.
    ~XMLParseRule() = default;
    void SetLabel(const wxString& label) { label_ = label; }

private:
    int ifExists_ = MergeCreate;
    int ifMissing_ = MergeCreate;
    wxString label_;
    Model* model_ = nullptr;
    ConfirmActionFunction confirm_;
};

/// Alternatives: ordinary ones first, then reference ones, by name ignoring case.
class AlternativeMatchRule : public XMLParseRule {
public:
    AlternativeMatchRule();
    ModelItem* Find(const wxString& name) override;
};

/// Decision makers of the model's list, by name ignoring case.
class DecisionMakerMatchRule : public XMLParseRule {
public:
    DecisionMakerMatchRule();
    ModelItem* Find(const wxString& name) override;
};

/// Items that live under a criterion: the question shows their path.
class ChildItemMatchRule : public XMLParseRule {
public:
    ChildItemMatchRule() = default;
    /// The names of the root, of every criterion down to the parent and the
    /// item's own name, joined by backslashes.
    wxString GetDisplayName(const wxString& name) override;
    virtual void SetParent(Criterion* parent) { parent_ = parent; }
    Criterion* GetParent() const { return parent_; }

protected:
    ~ChildItemMatchRule() = default;

private:
    Criterion* parent_ = nullptr;
};

/// Child criteria of the parent, by exact name (case counts).
class CriterionMatchRule : public ChildItemMatchRule {
public:
    CriterionMatchRule();
    ModelItem* Find(const wxString& name) override;
};

/// Ratings and weightings: on a criterion the one of the rule's kind and
/// owner (names are not compared: one of each kind per decision maker),
/// among reference ratings the one of that name ignoring case.
class MeasurementMatchRule : public ChildItemMatchRule {
public:
    MeasurementMatchRule();
    ModelItem* Find(const wxString& name) override;
    /// Also sets the label: "Weighting" for kind 1, "Rating" otherwise.
    virtual void SetKind(MeasurementKind measurementKind);
    /// The owner becomes the current user, or, with reassigning off, the
    /// decision maker of that name when there is one.
    virtual void SetDecisionMaker(const wxString& name);
    virtual void SetReference(bool reference) { reference_ = reference; }
    virtual void SetReassign(bool reassign) { reassign_ = reassign; }
    virtual bool GetReassign() const { return reassign_; }
    virtual DecisionMaker* GetDecisionMaker() const { return owner_; }
    MeasurementKind GetKind() const { return kind_; }
    bool IsReference() const { return reference_; }

private:
    bool reassign_ = true;
    MeasurementKind kind_ = MeasurementRating;
    DecisionMaker* owner_ = nullptr;
    bool reference_ = false;
};

/// The six rules of a document.
struct ImportRules {
    AlternativeMatchRule alternatives;       ///< Alternative elements
    DecisionMakerMatchRule decisionMakers;   ///< DecisionMaker elements (never consulted by the reader)
    CriterionMatchRule criteria;             ///< Criterion elements
    MeasurementMatchRule measurements;       ///< Measurement elements
    AlternativeMatchRule ratingAlternatives; ///< alternatives named by a rating's values
    CriterionMatchRule weightingCriteria;    ///< child criteria named by a criteria weighting's values
};

/// One pair of names: as written in the XML, and as created in the model.
struct NameMappingEntry {
    wxString oldName;
    wxString newName;
};

/// Old name to new name, in insertion order; the first entry of a name wins.
class NameMappingList {
public:
    NameMappingList() = default;
    virtual ~NameMappingList() = default;

    /// Nothing when the names are equal (case counts); else appends a pair.
    virtual void Add(const wxString& oldName, const wxString& newName);
    /// The new name of the first pair whose old name equals `name` exactly,
    /// else `name` itself.
    virtual wxString Lookup(const wxString& name) const;
    virtual void Clear() {
        entries_.clear();
        index_.clear();
    }

    size_t GetCount() const { return entries_.size(); }

private:
    std::vector<NameMappingEntry> entries_;
    // Old name to new name, so that an import of many items looks each one
    // up without walking every pair.
    std::map<wxString, wxString> index_;
};
