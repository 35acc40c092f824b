/*
 * Builds the solution report as one HTML page in page_: a head naming the model, user, date,
 * weight paradigm and parent criterion, then the ranked overall ratings, a criteria-weights table
 * and a table for each rating. Build runs these steps in a fixed order, because each step appends
 * to page_ and the weight rows belong inside the table that WriteWeightsHead opens. Weight and
 * rating rows arrive through AddCriterionWeights, AddRatingsCriterion and AddRatingsRow.
 * FinishTable turns a model error into a failed build, and StartRow shades every other row.
 */
#include "solve/HtmlSolutionReport.h"

#include "model/Model.h"
#include "model/ModelItemFilter.h"
#include "solve/NumberText.h"
#include "storage/CriterionInfoQuery.h"
#include "storage/SchemaTables.h"

#include <wx/datetime.h>

#include <cmath>
#include <initializer_list>

namespace {

// The page keeps the runs of blanks between its pieces that the report has
// always had; readers that compare reports byte for byte rely on them.
wxString Joined(std::initializer_list<const wchar_t*> pieces, size_t blanks) {
    // Joined({a, b, c}, 2) gives "a  b  c": the gap goes only between pieces, never before the
    // first piece or after the last.
    const wxString gap(wxS(' '), blanks);
    wxString text;
    bool first = true;
    for (const wchar_t* piece : pieces) {
        if (!first)
            text << gap;
        text << piece;
        first = false;
    }
    return text;
}

const wxString& DocumentStart() {
    // Built once on first use and shared by every later report, since the text never changes.
    static const wxString text = Joined(
        {L"<!DOCTYPE HTML>", L"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">"},
        36);
    return text;
}

const wxString& StyleSheet() {
    static const wxString text =
        Joined({L"<style type=\"text/css\">", L"h2{margin-left: 40px;}",
                L"table.SolveTable{border-collapse: collapse; border-style: none; margin-left: 40px;}",
                L"tr.GreyBackground{background-color: #F0F0F0;}", L"td.RatingCell{white-space:nowrap}",
                L"td.SolveTD{padding-left: 10px; padding-right: 10px; text-align: right;}",
                L"td.SolveTDC{padding-left: 10px; padding-right: 10px; text-align: center;}",
                L"td.SolveTDL{padding-left: 10px; padding-right: 10px; text-align: left;}",
                L"td.SolveTDHead{padding: 0px 10px 0px 10px; border-bottom: 2px solid #000000; text-align: center;}",
                L"</style>"},
               36);
    return text;
}

const wxString& OverallRatingsHead() {
    static const wxString text =
        wxString(L"<h2>Overall Ratings</h2>") +
        Joined({L"<canvas id=\"RulerCanvas\" width=\"0\" height=\"0\"></canvas>",
                L"<table class=\"SolveTable\" id=\"TableSolution\">", L"<tr><td class=\"SolveTDHead\"><b>Rank</b></td>",
                L"<td class=\"SolveTDHead\"><b>Alternative</b></td>",
                L"<td class=\"SolveTDHead\"><b>Rating</b></td></tr>"},
               41);
    return text;
}

const wchar_t* const kWeightsHeading = L"<h2>Criteria Weights</h2>";
const wchar_t* const kWeightsTable = L"<table class=\"SolveTable\">";
const wchar_t* const kCriterionHead = L"<tr><td class=\"SolveTDL\"><b>Criterion</b></td>";
const wchar_t* const kWeightHeads[] = {L"Local Weights", L"Global Weights", L"Weighting Values"};
const size_t kWeightsGap = 50;
const size_t kWeightCellsGap = 34;
const size_t kRatingCellGap = 38;

} // namespace

wxString HtmlEscape(const wxString& text) {
    wxString escaped = text;
    // & is replaced first; done after the others, it would turn each inserted &quot;, &lt; or &gt;
    // into &amp;quot; and the like. Single quotes pass through unchanged.
    escaped.Replace(wxS("&"), wxS("&amp;"));
    escaped.Replace(wxS("\""), wxS("&quot;"));
    escaped.Replace(wxS("<"), wxS("&lt;"));
    escaped.Replace(wxS(">"), wxS("&gt;"));
    return escaped;
}

bool HtmlSolutionReport::Build(ModelItemFilter* filter, const SolutionValueList& values, bool forwardOrder,
                               wxString& page) {
    // Reset on every call so that one object can build again; FinishTable may clear built_ while
    // the steps below run.
    built_ = true;
    failure_ = ModelErrorNone;
    page_.clear();
    SetFilter(filter);
    WriteHead();
    WriteOverallRatings(values, forwardOrder);
    LoadDMWeights();
    WriteWeightsHead();
    BuildCriteriaWeights();
    // Closes the table that WriteWeightsHead opened and the weight rows filled.
    page_ << wxS("</table>");
    page_ << wxS("<h2>Ratings</h2>");
    BuildRatings();
    page_ << wxS("</body></html>");
    if (!built_) {
        // The caller shows the model's error: give it the first one again.
        Model* model = GetModel();
        // Only when the model's error has since been cleared; an error the model still holds is
        // left in place.
        if (model && model->GetLastError() == ModelErrorNone && failure_ != ModelErrorNone)
            model->SetLastError(failure_);
        return false;
    }
    // On failure, page keeps its earlier contents; only a finished build is copied out.
    page = page_;
    return true;
}

void HtmlSolutionReport::FinishTable() {
    // A missing model counts as ModelErrorLoad; a model that reports no error changes nothing.
    Model* model = GetModel();
    const ModelError error = model ? model->GetLastError() : ModelErrorLoad;
    if (model && error == ModelErrorNone)
        return;
    // Only the first failure is kept: once built_ is false, later calls leave failure_ alone.
    if (built_)
        failure_ = error;
    built_ = false;
}

void HtmlSolutionReport::StartRow() {
    // Build does not reset rowToggle_, so the shading carries on from one table to the next.
    page_ << (rowToggle_ ? wxS("<tr>") : wxS("<tr class=\"GreyBackground\">"));
    rowToggle_ = !rowToggle_;
}

void HtmlSolutionReport::WriteHead() {
    ModelItemFilter* filter = GetFilter();
    Model* model = GetModel();
    Criterion* parent = filter ? filter->GetCriterion() : nullptr;
    // Without a filter, a model or the filter's criterion, the page gets no head at all, not even
    // the doctype or <body>.
    if (!filter || !model || !parent)
        return;
    wxString parentPath;
    // parentPath stays empty when there is no query object or when the path lookup fails.
    if (CriterionInfoQuery* query = model->GetCriterionInfoQuery()) {
        ModelItemIDList path;
        if (query->GetCriterionPath(parent->GetID(), path))
            parentPath = query->FormatPath(path);
    }
    const wxString name = HtmlEscape(model->GetName());
    // Each labelled line is preceded by 36 blanks, because Joined puts its gap before the empty
    // first piece. The date uses %c, the locale's own date and time form.
    page_ << DocumentStart() << StyleSheet() << wxS("<title>") << name << wxS("</title></head><body>")
          << Joined({L"", L"<h1>Orvex Solution Report</h1><p>", L"Model:  "}, 36) << name << wxS("<br/>")
          << Joined({L"", L"By:  "}, 36) << HtmlEscape(model->GetCurrentUser().GetName()) << wxS("<br/>")
          << Joined({L"", L"Date:  "}, 36) << wxDateTime::Now().Format(wxS("%c")) << wxS("<br/>")
          << Joined({L"", L"Weight Paradigm:  "}, 36) << HtmlEscape(GetDMTypeName(model->GetWeightParadigm()))
          << wxS("<br/>") << Joined({L"", L"Parent Criterion:  "}, 36) << HtmlEscape(parentPath) << wxS("</p>");
}

void HtmlSolutionReport::WriteOverallRatings(const SolutionValueList& values, bool forwardOrder) {
    // An empty list writes nothing, not even the heading.
    if (values.empty())
        return;
    page_ << OverallRatingsHead();
    const SolutionRanking ranking(values);
    const size_t n = values.size();
    // With forwardOrder false, the rows run from the end of the list: for three values they show
    // values[2], values[1], values[0]. Ranks come from SolutionRanking built over the whole list,
    // not from a row's position.
    for (size_t i = 0; i < n; ++i) {
        const SolutionValue* value = (forwardOrder ? values[i] : values[n - 1 - i]).get();
        if (!value)
            continue;
        const int rank = ranking.GetRank(value);
        // Every row tied for the best value is bold.
        const wxString open = rank == 1 ? wxS("<b>") : wxString();
        const wxString close = rank == 1 ? wxS("</b>") : wxString();
        StartRow();
        page_ << wxS("<td class=\"SolveTDL\">") << open << rank << close << wxS("</td>")
              << wxS("<td class=\"SolveTDL\">") << open << HtmlEscape(value->name) << close << wxS("</td>")
              << wxS("<td class=\"SolveTD\">") << open << FormatDecimal3(value->value) << close << wxS("</td></tr>");
    }
    page_ << wxS("</table>");
}

void HtmlSolutionReport::WriteWeightsHead() {
    const wxString gap(wxS(' '), kWeightsGap);
    page_ << kWeightsHeading << gap << kWeightsTable << gap << kCriterionHead;
    DecisionMakerArray* decisionMakers = GetDecisionMakers();
    // With several decision makers each has a group of three columns, its
    // name in their headings; with one the head names the columns only.
    const bool named = decisionMakers && decisionMakers->GetCount() > 1;
    // A null or single-entry array gives one unnamed group of three columns. Two decision makers
    // give six cells, each heading prefixed by that maker's name and ":  ".
    const size_t groups = named ? decisionMakers->GetCount() : 1;
    for (size_t g = 0; g < groups; ++g) {
        for (const wchar_t* heading : kWeightHeads) {
            page_ << gap << wxS("<td class=\"SolveTDC\"><b>");
            if (named)
                page_ << HtmlEscape(decisionMakers->Item(g)->GetName()) << wxS(":  ");
            page_ << heading << wxS("</b></td>");
        }
    }
    page_ << wxS("</tr>");
}

void HtmlSolutionReport::AddCriterionWeights(Criterion* criterion, int depth) {
    WriteWeightRow(criterion, depth);
}

void HtmlSolutionReport::WriteWeightRow(Criterion* criterion, int depth) {
    DecisionMakerArray* decisionMakers = GetDecisionMakers();
    if (!criterion || !decisionMakers)
        return;
    wxString indent;
    // Three non-breaking spaces for each depth level, so depth 2 indents by six.
    for (int i = 0; i < depth; ++i)
        indent << wxS("&nbsp;&nbsp;&nbsp;");
    StartRow();
    page_ << wxS("<td class=\"SolveTDL\">") << indent << HtmlEscape(criterion->GetName()) << wxS("</td>");
    WeightingInfoList weights;
    GetWeightingInfo(criterion, weights);
    // Weight cells are written only when there is one info per decision maker, which matches the
    // head's groups; otherwise the row holds just the criterion's name.
    if (!weights.empty() && weights.size() == decisionMakers->GetCount()) {
        const wxString gap(wxS(' '), kWeightCellsGap);
        bool first = true;
        for (const auto& info : weights) {
            if (!first)
                page_ << gap;
            first = false;
            page_ << wxS("<td class=\"SolveTD\">") << FormatDecimal3(info->localWeight) << wxS("</td>") << gap
                  << wxS("<td class=\"SolveTD\">") << FormatDecimal3(info->globalWeight) << wxS("</td>") << gap
                  << wxS("<td class=\"SolveTD\">") << (info->valueText.empty() ? wxS("&nbsp") : info->valueText)
                  << wxS("</td>");
        }
    }
    page_ << wxS("</tr>");
}

void HtmlSolutionReport::AddRatingsCriterion(Criterion*, const CriterionPathInfo& pathInfo) {
    // Each criterion in the ratings section opens with a paragraph holding its path text, escaped.
    page_ << wxS("<p>") << HtmlEscape(pathInfo.pathText) << wxS("<br/>") << wxS("</p>");
}

void HtmlSolutionReport::AddRatingsRow(Measurement* rating, const wxString& decisionMakerName,
                                       const RatingsRowValues& values) {
    ModelItemFilter* filter = GetFilter();
    Model* model = GetModel();
    // Without the rating, filter or model nothing is written, not even the heading paragraph.
    if (!rating || !filter || !model)
        return;
    page_ << wxS("<p>") << wxS("&nbsp;&nbsp;&nbsp;") << HtmlEscape(decisionMakerName) << wxS(":")
          << HtmlEscape(rating->GetName()) << wxS("<br/>") << wxS("</p>");
    page_ << wxS("<table class=\"SolveTable\">");
    const wxString gap(wxS(' '), kRatingCellGap);
    const ModelItemIDList& alternatives = filter->GetAlternatives();
    // Columns stop at the shorter of the value count and the filter's alternatives, so neither is
    // read past its end; column i pairs values[i] with the filter's i-th alternative.
    for (size_t column = 0; column < values.count && column < alternatives.size(); ++column) {
        // A NaN value or a null alternative entry gives no row.
        if (std::isnan(values.values[column]) || !alternatives[column])
            continue;
        // Named as the model names it now, as a loaded rating would.
        const Alternative* alternative = FindAlternativeByID(model->GetAlternatives(), alternatives[column]->id);
        // An ID missing from the model's current alternatives gives no row.
        if (!alternative)
            continue;
        StartRow();
        page_ << wxS("<td class=\"RatingCell\">") << HtmlEscape(alternative->GetName()) << wxS("</td>") << gap
              << wxS("<td class=\"SolveTD\">") << FormatDecimal3(values.values[column]) << wxS("</td></tr>");
    }
    page_ << wxS("</table>");
}
