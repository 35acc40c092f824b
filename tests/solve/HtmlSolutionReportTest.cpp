// The HTML solution report of a small model against a golden page, the
// escaping of model texts, and a model that cannot be read completely.
#include "solve/HtmlSolutionReport.h"

#include "SolveTestSupport.h"
#include "TestFiles.h"
#include "model/ModelItemFilter.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>

#include <memory>

namespace {

using solvetest::LoadingController;

/// The page with the date, which changes from run to run, replaced by DATE.
wxString MaskDate(const wxString& page) {
    const wxString head = wxS("Date:  ");
    const int start = page.Find(head);
    if (start == wxNOT_FOUND)
        return page;
    const size_t from = static_cast<size_t>(start) + head.length();
    const size_t to = page.find(wxS("<br/>"), from);
    return page.substr(0, from) + wxS("DATE") + page.substr(to);
}

struct HtmlSolutionReportTest : ::testing::Test {
    void SetUp() override {
        // Model texts with every character that HTML gives a meaning.
        ASSERT_TRUE(model->EditCriterion(model.Root(), wxS("Goal <&> \"1\""), wxString(), true));
        villa = model.AddAlternative(wxS("Villa"));
        odd = model.AddAlternative(wxS("A&B <x> \"q\""));
        barn = model.AddAlternative(wxS("Barn"));
        cost = model.AddCriterion(model.Root(), wxS("Cost"));
        size = model.AddCriterion(model.Root(), wxS("Size"));
        light = model.AddCriterion(model.Root(), wxS("Light"));
        ASSERT_TRUE(villa && odd && barn && cost && size && light);
        model.Ruler(model.Root(), model.Owner(), wxS("Goal weights"), {{cost, 60}, {size, 40}}, true);
        model.Ruler(cost, model.Owner(), wxS("Cost <rating>"), {{villa, 30}, {odd, 70}, {barn, 50}});
        // Villa and Barn have no place on this one: no rows for them.
        model.Ruler(size, model.Owner(), wxS("Size"), {{odd, 20}});
        values.push_back(std::make_unique<SolutionValue>(villa->GetID(), villa->GetName(), 62.5));
        values.push_back(std::make_unique<SolutionValue>(odd->GetID(), odd->GetName(), 62.5));
        values.push_back(std::make_unique<SolutionValue>(barn->GetID(), barn->GetName(), 10.0));
    }

    void Bind() {
        filter.SetModel(&model.Get());
        filter.SelectAllAlternatives();
        filter.SelectAllDecisionMakers();
        report.SetController(&controller);
    }

    void TearDown() override { report.SetFilter(nullptr); }

    solvetest::TestModel model{nullptr, wxS("Report")};
    LoadingController controller{&model.Get()};
    ModelItemFilter filter;
    HtmlSolutionReport report;
    SolutionValueList values;
    Alternative* villa = nullptr;
    Alternative* odd = nullptr;
    Alternative* barn = nullptr;
    Criterion* cost = nullptr;
    Criterion* size = nullptr;
    Criterion* light = nullptr;
};

TEST(HtmlEscape, AmpersandFirstThenQuotesAndBrackets) {
    struct EscapeCase {
        const wxChar* text;
        const wxChar* escaped;
    };
    const EscapeCase cases[] = {
        {wxS("A&B <x> \"q\""), wxS("A&amp;B &lt;x&gt; &quot;q&quot;")},
        {wxS("&lt;"), wxS("&amp;lt;")},
        {wxS("plain 'text'"), wxS("plain 'text'")},
        {wxS(""), wxS("")},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(wxString(c.escaped), HtmlEscape(c.text)) << c.text;
}

TEST_F(HtmlSolutionReportTest, PageMatchesTheGoldenPage) {
    Bind();
    wxString page;
    ASSERT_TRUE(report.Build(&filter, values, true, page));
    wxString golden;
    wxFFile file(testenv::DataDir() + wxS("/solve/solution_report.html"), wxS("rb"));
    ASSERT_TRUE(file.IsOpened());
    ASSERT_TRUE(file.ReadAll(&golden, wxConvUTF8));
    if (golden != MaskDate(page)) {
        // The page as built, to compare with the golden one.
        wxFFile out(testenv::TempDir() + wxS("/solution_report.html"), wxS("wb"));
        out.Write(MaskDate(page), wxConvUTF8);
        ADD_FAILURE() << "the page differs from the golden page; the built one is in "
                      << (testenv::TempDir() + wxS("/solution_report.html"));
    }
}

TEST_F(HtmlSolutionReportTest, ReversedOrderKeepsTheRanks) {
    Bind();
    wxString page;
    ASSERT_TRUE(report.Build(&filter, values, false, page));
    const wxString barnRow = wxS("<tr><td class=\"SolveTDL\">2</td><td class=\"SolveTDL\">Barn</td>"
                                 "<td class=\"SolveTD\">10.000</td></tr>");
    const wxString oddRow = wxS("<tr class=\"GreyBackground\"><td class=\"SolveTDL\"><b>1</b></td>"
                                "<td class=\"SolveTDL\"><b>A&amp;B &lt;x&gt; &quot;q&quot;</b></td>"
                                "<td class=\"SolveTD\"><b>62.500</b></td></tr>");
    const wxString villaRow = wxS("<tr><td class=\"SolveTDL\"><b>1</b></td><td class=\"SolveTDL\"><b>Villa</b></td>"
                                  "<td class=\"SolveTD\"><b>62.500</b></td></tr>");
    EXPECT_TRUE(page.Contains(barnRow + oddRow + villaRow)) << page;
}

TEST_F(HtmlSolutionReportTest, WithoutAFilterThereIsNoHead) {
    wxString page = wxS("untouched");
    ASSERT_TRUE(report.Build(nullptr, values, true, page));
    EXPECT_TRUE(page.StartsWith(wxS("<h2>Overall Ratings</h2>"))) << page;
    EXPECT_TRUE(page.EndsWith(wxS("</tr></table><h2>Ratings</h2></body></html>"))) << page;
}

// Several visible decision makers: a group of three columns each, named in
// the head, and one end per row.
TEST_F(HtmlSolutionReportTest, EachDecisionMakerHasAGroupOfColumns) {
    DecisionMaker* ann = model.AddDecisionMaker(wxS("Ann & Co"));
    ASSERT_NE(nullptr, ann);
    model.Ruler(model.Root(), ann, wxS("Ann's"), {{cost, 10}, {light, 90}}, true);
    Bind();
    wxString page;
    ASSERT_TRUE(report.Build(&filter, values, true, page));
    const wxString gap50(wxS(' '), 50), gap34(wxS(' '), 34);
    EXPECT_TRUE(page.Contains(wxS("<td class=\"SolveTDC\"><b>Default User:  Local Weights</b></td>") + gap50 +
                              wxS("<td class=\"SolveTDC\"><b>Default User:  Global Weights</b></td>")));
    EXPECT_TRUE(page.Contains(wxS("<td class=\"SolveTDC\"><b>Ann &amp; Co:  Weighting Values</b></td></tr>")));
    const wxString cells = wxS("<td class=\"SolveTD\">1.000</td>") + gap34 + wxS("<td class=\"SolveTD\">1.000</td>") +
                           gap34 + wxS("<td class=\"SolveTD\">");
    EXPECT_TRUE(page.Contains(wxS("<td class=\"SolveTDL\">&nbsp;&nbsp;&nbsp;Cost</td>") + cells + wxS("60.000</td>") +
                              gap34 + cells + wxS("10.000</td></tr>")))
        << page;
    EXPECT_TRUE(page.Contains(wxS("<td class=\"SolveTDL\">Goal &lt;&amp;&gt; &quot;1&quot;</td></tr>")));
}

// A criterion whose weightings cannot be read leaves a gap in the weights
// table; the ratings that load cleanly afterwards must not hide it.
TEST_F(HtmlSolutionReportTest, AWeightsWalkThatCannotLoadACriterionFailsTheBuild) {
    model.Reopen();
    controller.SetModel(&model.Get());
    model.Exec(wxS("ALTER TABLE WeightRuler RENAME TO WeightRulerGone"));
    Bind();
    wxString page = wxS("untouched");
    EXPECT_FALSE(report.Build(&filter, values, true, page));
    EXPECT_EQ(wxS("untouched"), page);
    // The caller shows the model's error: it is the load failure.
    EXPECT_EQ(ModelErrorLoad, model->GetLastError());
}

} // namespace
