// The selection of alternatives and decision makers to solve, report or export.
#pragma once

#include "storage/ModelItemID.h"

#include <wx/string.h>

#include <functional>

class Criterion;
class Model;

/// Some or all alternatives, some or all decision makers, and the criterion
/// whose leaves are considered. The two selections are kept in name order
/// (case-sensitive, code unit by code unit) and hold names as they were when
/// chosen; the filter does not observe the model.
class ModelItemFilter {
public:
    /// Empty selections, no model, no criterion.
    ModelItemFilter() = default;
    virtual ~ModelItemFilter();

    ModelItemFilter(const ModelItemFilter&) = delete;
    ModelItemFilter& operator=(const ModelItemFilter&) = delete;

    /// Binds to a model and sets the criterion to its root; the selections
    /// stay as they are.
    virtual void SetModel(Model* model);
    virtual Model* GetModel() const { return model_; }
    /// Gives the target copies of both selections, this criterion and model.
    virtual void ApplyTo(ModelItemFilter* target) const;

    virtual const ModelItemIDList& GetAlternatives() const { return alternatives_; }
    /// True for any name while every ordinary alternative of the model is
    /// selected (counts compared); else whether the name is selected.
    virtual bool IsAlternativeSelected(const wxString& name) const;
    virtual void AddAlternative(const ModelItemID& item);
    virtual void RemoveAlternative(const wxString& name);
    /// Selects every ordinary alternative of the model, in the model's order.
    /// tick, when given, is called every few thousand alternatives taken or
    /// names compared, so that a window can show progress meanwhile.
    virtual void SelectAllAlternatives(const std::function<void()>& tick = {});
    virtual void ClearAlternatives();

    virtual const ModelItemIDList& GetDecisionMakers() const { return decisionMakers_; }
    virtual bool IsDecisionMakerSelected(const wxString& name) const;
    virtual void AddDecisionMaker(const ModelItemID& item);
    virtual void RemoveDecisionMaker(const wxString& name);
    virtual void SelectAllDecisionMakers();
    virtual void ClearDecisionMakers();

    virtual Criterion* GetCriterion() const { return criterion_; }
    virtual void SetCriterion(Criterion* criterion) { criterion_ = criterion; }

    /// The solver's three id lists, written into the given (empty) texts: the
    /// leaf criteria below the criterion, always as a list ("(-1)" for none);
    /// the decision makers and the alternatives, left empty when every one of
    /// the model is selected (empty means no restriction).
    virtual void BuildIdLists(wxString& decisionMakerIds, wxString& criterionIds, wxString& alternativeIds);

    /// Bisection by name. The index is where the name is, or where it would
    /// be inserted (in front of an equal name that the search met).
    virtual bool FindByName(const ModelItemIDList& list, const wxString& name, int* index) const;
    /// Inserts the entry at the place FindByName gives; null does nothing.
    virtual void InsertSorted(ModelItemIDList& list, ModelItemID* entry);
    /// Removes one entry of that name; an absent name does nothing.
    virtual void RemoveByName(ModelItemIDList& list, const wxString& name);

private:
    bool AllAlternativesSelected() const;
    bool AllDecisionMakersSelected() const;

    ModelItemIDList alternatives_;
    ModelItemIDList decisionMakers_;
    Criterion* criterion_ = nullptr;
    Model* model_ = nullptr;
};
