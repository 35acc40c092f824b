// The result container handed to the solver library, and the texts made
// from what the library put into it.
#pragma once

#include "storage/SolutionContainer.h"

#include <wx/string.h>

#include <functional>

class Model;

/// A SolutionContainer that knows the open model and turns its rows into the
/// message lines of the output pane and the solution window: the solution,
/// why the model cannot be solved, which criteria lack measurements. Texts
/// are made afresh from the current rows at each call. The model link must
/// be cleared before the model goes when this object outlives it.
class SolutionText : public SolutionContainer {
public:
    explicit SolutionText(Model* model = nullptr);
    ~SolutionText() override;

    void SetModel(Model* model) { model_ = model; }
    Model* GetModel() const { return model_; }

    /// "Solution:" and one line per value; empty without values. tick, when
    /// given, is called every few thousand lines.
    wxString FormatSolution(const std::function<void()>& tick = {});
    /// Why the solve or the weight generation could not run; empty when the
    /// solvability record lists no item.
    wxString FormatUnsolvable();
    /// The path (criterion first, then its parents) of the criterion at
    /// which the computation failed; false when it is solvable, names no
    /// criterion, or the path cannot be listed.
    bool GetUnsolvablePath(ModelItemIDList& path);
    /// The path of the criterion of the unmeasured node at index.
    bool GetUnmeasuredNodePath(size_t index, ModelItemIDList& path);
    /// The criterion of the unmeasured node at index with the alternatives
    /// missing on it; empty past the end.
    wxString FormatMissingAlternatives(size_t index);
    /// A hint shown below a solution of status 0; empty otherwise.
    wxString FormatSuggestion();
    /// The criterion's whole path, "Goal\Cost"; empty without a model or
    /// when the path cannot be listed.
    wxString GetCriterionPathText(int criterionId);

private:
    bool ListPath(int criterionId, ModelItemIDList& path);

    Model* model_ = nullptr;
};
