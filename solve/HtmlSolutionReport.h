// The printable and savable record of one solve, as one HTML page.
#pragma once

#include "model/ModelError.h"
#include "solve/RatingsTableBuilder.h"
#include "storage/SolutionContainer.h"

#include <wx/string.h>

class ModelItemFilter;

/// The text with "&", double quotes, "<" and ">" written as entities; the
/// ampersand first, so that an entity in a name stays visible as written.
wxString HtmlEscape(const wxString& text);

/// Builds the HTML solution report: a header paragraph (model, user, date,
/// weight paradigm, parent criterion), the ranked overall ratings, the
/// criteria weights of the visible decision makers and every rating of the
/// selection. The rows of the weights and ratings sections come from the
/// table builder. Table rows are shaded alternately across the whole page.
/// One object per page.
class HtmlSolutionReport : public RatingsTableBuilder {
public:
    HtmlSolutionReport() = default;

    /// Builds the page for the filter and the values of the solve, best
    /// value first unless forwardOrder is false. False, with page untouched
    /// and the model's last error set, when the model could not be read
    /// completely.
    bool Build(ModelItemFilter* filter, const SolutionValueList& values, bool forwardOrder, wxString& page);

    void AddRatingsCriterion(Criterion* criterion, const CriterionPathInfo& pathInfo) override;
    void AddRatingsRow(Measurement* rating, const wxString& decisionMakerName, const RatingsRowValues& values) override;
    void AddCriterionWeights(Criterion* criterion, int depth) override;
    /// Latches the first model error it sees: a later table that loads
    /// cleanly resets the model's error but must not hide the earlier gap.
    void FinishTable() override;

private:
    void WriteHead();
    void WriteOverallRatings(const SolutionValueList& values, bool forwardOrder);
    void WriteWeightsHead();
    void WriteWeightRow(Criterion* criterion, int depth);
    /// "<tr>" or the shaded row start, alternately.
    void StartRow();

    wxString page_;
    bool rowToggle_ = true;
    bool built_ = false;
    ModelError failure_ = ModelErrorNone;
};
