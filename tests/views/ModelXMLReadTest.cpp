// Reading model XML into an open model through the controller: whole
// imports with their result codes, merge rules, pastes, and the documents
// that must be refused before anything changes.
#include "model/ModelXMLDocument.h"

#include "FakeCatalogue.h"
#include "FileTriggers.h"
#include "RecordingSink.h"
#include "TestEnvironment.h"
#include "storage/SchemaTables.h"
#include "storage/WeightingMode.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/regex.h>
#include <wx/translation.h>

#include <vector>

namespace {

using namespace xmltest;
using viewtest::ControlledModel;

// The actions the import dialog sets when the user changes nothing.
void DialogDefaults(ImportRules& rules) {
    rules.alternatives.SetMode(MergeKeep, MergeCreate);
    rules.criteria.SetMode(MergeKeep, MergeCreate);
    rules.measurements.SetMode(MergeKeep, MergeCreate);
    rules.ratingAlternatives.SetMode(MergeKeep, MergeCreate);
    rules.weightingCriteria.SetMode(MergeKeep, MergeCreate);
    rules.decisionMakers.SetMode(MergeKeep, MergeKeep);
}

// Everything the model holds, as the export of a model owner who selected
// every decision maker writes it, without what differs between two files.
wxString Snapshot(ControlledModel& m) {
    ModelXMLDocument document(m.model.get(), &m.controller.GetCommands(), nullptr);
    document.GetFilter().SelectAllDecisionMakers();
    EXPECT_TRUE(document.WriteModel());
    wxString text = document.ToString();
    wxRegEx(wxS("Hash=\"[^\"]*\"")).ReplaceAll(&text, wxS("Hash=\"*\""));
    wxRegEx(wxS("<Model Name=\"[^\"]*\"")).ReplaceAll(&text, wxS("<Model Name=\"*\""));
    return text;
}

wxString WriteFile(const wxString& name, const wxString& text) {
    const wxString path = testenv::TempDir() + wxS("/") + name;
    wxFFile file(path, wxS("wb"));
    file.Write(text, wxConvUTF8);
    return path;
}

// House, Flat and a reference alternative Best; Cost (decreasing, rated)
// and Comfort (rated) under the root, a criteria weighting on the root and
// a reference rating.
void BuildSample(Model& model) {
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    Alternative* house = AddAlternative(model, wxS("House"), wxS("Near the park"));
    Alternative* flat = AddAlternative(model, wxS("Flat"));
    Alternative* best = AddAlternative(model, wxS("Best"), wxString(), true);
    Criterion* root = model.GetRootCriterion();
    Criterion* cost = AddCriterion(model, root, wxS("Cost"), false, wxS("Money"));
    Criterion* comfort = AddCriterion(model, root, wxS("Comfort"));
    Criterion* space = AddCriterion(model, comfort, wxS("Space"));
    Criterion* light = AddCriterion(model, comfort, wxS("Light"), false);
    AddMeasurement(model, cost, wxS("Cost ratings"), MeasurementRating, false, user, {{house, 80.0}, {flat, 1.0 / 3.0}},
                   wxS("first try"));
    AddMeasurement(model, space, wxS("Space ratings"), MeasurementRating, false, user, {{house, 100.0}, {flat, 0.0}});
    AddMeasurement(model, light, wxS("Light ratings"), MeasurementRating, false, user, {{flat, 55.5}});
    AddMeasurement(model, comfort, wxS("Comfort weights"), MeasurementCriteriaWeighting, false, user,
                   {{space, 3.0}, {light, 1.0}});
    AddMeasurement(model, root, wxS("Weights"), MeasurementCriteriaWeighting, false, user,
                   {{cost, 2.5}, {comfort, 1.0}});
    AddMeasurement(model, nullptr, wxS("Anchors"), MeasurementRating, true, user, {{best, 100.0}});
}

wxString ExportSample(const wxString& name) {
    ControlledModel source(name);
    BuildSample(*source.model);
    const wxString path = testenv::TempDir() + wxS("/") + name + wxS(".orvexexp");
    ModelXMLDocument document(source.model.get(), &source.controller.GetCommands(), nullptr);
    EXPECT_TRUE(document.SaveFile(path));
    return path;
}

// Answers the rules' questions from a script and records them.
struct ScriptedQuestions {
    explicit ScriptedQuestions(std::vector<int> script) : answers(std::move(script)) {}
    ConfirmActionFunction Ask() {
        return [this](const wxString& message, const wxString&) {
            asked.push_back(message);
            if (next >= answers.size()) {
                ADD_FAILURE() << "unexpected question: " << message.utf8_str();
                return static_cast<int>(ConfirmNo);
            }
            return answers[next++];
        };
    }
    std::vector<int> answers;
    std::vector<wxString> asked;
    size_t next = 0;
};

class ModelXMLRead : public ::testing::Test {
protected:
    // No question may appear unless a test scripts it.
    ModelXMLRead() : questions({}) {}
    ScriptedQuestions questions;
};

TEST_F(ModelXMLRead, ImportIntoTheSameModelWithDefaultsChangesNothing) {
    ControlledModel m(wxS("Same"));
    BuildSample(*m.model);
    const wxString path = testenv::TempDir() + wxS("/same.orvexexp");
    {
        ModelXMLDocument exporter(m.model.get(), &m.controller.GetCommands(), questions.Ask());
        ASSERT_TRUE(exporter.SaveFile(path));
    }
    const wxString before = Snapshot(m);
    m.undo.SetRecord(std::make_unique<UndoRecord>(ItemKindAlternative));
    m.sink.lines.clear();

    ModelXMLDocument document(nullptr, nullptr, nullptr);
    document.Bind(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    DialogDefaults(document.GetImportRules());
    EXPECT_EQ(ImportSucceeded, document.Read(path));
    EXPECT_EQ(before, Snapshot(m));
    EXPECT_TRUE(m.sink.lines.empty());
    EXPECT_EQ(nullptr, m.undo.GetRecord()); // the undo record is dropped all the same
    EXPECT_FALSE(document.HasSkippedValues());
    EXPECT_EQ(wxString(), document.LeftOutMessage());
}

TEST_F(ModelXMLRead, ImportIntoAnEmptyModelRecreatesEverything) {
    const wxString path = ExportSample(wxS("Source"));
    ControlledModel source(wxS("Source"), false);
    const wxString expected = Snapshot(source);

    ControlledModel target(wxS("Target"));
    ModelXMLDocument document(target.model.get(), &target.controller.GetCommands(), questions.Ask());
    DialogDefaults(document.GetImportRules());
    ASSERT_EQ(ImportSucceeded, document.Read(path));
    EXPECT_EQ(expected, Snapshot(target));
    EXPECT_EQ(wxS("New alternative 'House' added."), target.sink.lines.at(0));
    EXPECT_EQ(nullptr, target.undo.GetRecord());

    // The values were stored, not only held in memory.
    ControlledModel reopened(wxS("Target"), false);
    EXPECT_EQ(expected, Snapshot(reopened));
}

// An import that fails half way, here when the model file refuses a row
// deep inside the criteria tree after alternatives, criteria and a rating
// went in, leaves the model as it was, in the file and in memory.
TEST_F(ModelXMLRead, ImportThatFailsHalfWayLeavesTheModelUnchanged) {
    const wxString path = ExportSample(wxS("HalfSource"));
    ControlledModel m(wxS("HalfTarget"));
    AddAlternative(*m.model, wxS("Kept"));
    AddCriterion(*m.model, m.Root(), wxS("Old"));
    m.model->SetModified(false);
    const wxString before = Snapshot(m);
    DBConnection* connection = m.model->GetStore().GetDatabase().GetConnection();
    const wxString countAll = wxS("SELECT (SELECT COUNT(*) FROM Alternative) * 1000000 + (SELECT COUNT(*) FROM "
                                  "Criterion) * 10000 + (SELECT COUNT(*) FROM Ruler) * 100 + (SELECT COUNT(*) FROM "
                                  "RulerValues)");
    const long long rowsBefore = connection->Scalar(countAll);
    ASSERT_TRUE(filetriggers::Allow(connection));
    ASSERT_TRUE(connection->ExecSql(wxS("CREATE TRIGGER Refuse BEFORE INSERT ON Criterion WHEN NEW.Name = 'Light' "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));

    m.sink.lines.clear();
    ModelXMLDocument document(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    DialogDefaults(document.GetImportRules());
    EXPECT_NE(ImportSucceeded, document.Read(path));
    // Nothing that went in before the failure is told as a change.
    EXPECT_EQ(std::vector<wxString>(), m.sink.lines);
    connection = m.model->GetStore().GetDatabase().GetConnection(); // the model was loaded again
    ASSERT_NE(nullptr, connection);
    EXPECT_EQ(rowsBefore, connection->Scalar(countAll));
    m.model->LoadCriterion(m.Root());
    EXPECT_EQ(before, Snapshot(m));
    EXPECT_FALSE(m.model->IsModified());
    EXPECT_EQ(nullptr, m.undo.GetRecord());
    EXPECT_EQ(nullptr, m.model->FindAlternative(wxS("House")));

    // Without the obstacle the same file imports in full.
    ASSERT_TRUE(connection->ExecSql(wxS("DROP TRIGGER Refuse")));
    ModelXMLDocument again(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    DialogDefaults(again.GetImportRules());
    EXPECT_EQ(ImportSucceeded, again.Read(path));
    EXPECT_NE(nullptr, m.model->FindAlternative(wxS("House")));
    EXPECT_EQ(wxS("New alternative 'House' added."), m.sink.lines.at(0));
}

// Alternatives and one rating of them all: enough elements for the parse
// and the read to tell their progress a few times each.
constexpr int kRatedAlternatives = 400;

wxString WriteRatedAlternatives(const wxString& name) {
    wxString text = wxS("<Model VLM_XML_Version=\"2.0\">");
    for (int i = 0; i < kRatedAlternatives; ++i)
        text << wxString::Format(wxS("<Alternative Name=\"A%03d\" Type=\"0\"><Comment/></Alternative>"), i);
    text << wxS("<Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/>")
         << wxS("<Criterion Name=\"Size\" IsPreferenceIncreasing=\"1\"><Comment/>")
         << wxS("<Measurement Name=\"Sizes\" Type=\"0\" DecisionMaker=\"Default User\"><Comment/>");
    for (int i = 0; i < kRatedAlternatives; ++i)
        text << wxString::Format(wxS("<RulerValue Name=\"A%03d\" Value=\"%d\"/>"), i, i % 101);
    text << wxS("</Measurement></Criterion></Criterion></Model>");
    const wxString path = testenv::TempDir() + wxS("/") + name + wxS(".orvexexp");
    wxFFile file(path, wxS("wb"));
    EXPECT_TRUE(file.Write(text, wxConvUTF8));
    return path;
}

// The read tells how far it has come, of the document's items and values
// (the parse before it, of an unknown number); a stop asked at any of
// those moments takes the read back whole, its lines unsaid.
TEST_F(ModelXMLRead, ProgressIsToldAndAStopAnywhereTakesTheReadBack) {
    const wxString path = WriteRatedAlternatives(wxS("Progress"));
    std::vector<std::pair<long long, long long>> told;
    {
        ControlledModel m(wxS("ProgressWhole"));
        ModelXMLDocument document(m.model.get(), &m.controller.GetCommands(), questions.Ask());
        DialogDefaults(document.GetImportRules());
        document.SetProgress([&told](long long done, long long total) {
            told.emplace_back(done, total);
            return true;
        });
        ASSERT_EQ(ImportSucceeded, document.Read(path));
        EXPECT_EQ(static_cast<size_t>(kRatedAlternatives), m.model->GetAlternativeCount());
    }
    ASSERT_GE(told.size(), 4u);
    EXPECT_EQ(0, told.front().second) << "the parse knows no end";
    long long last = 0;
    bool reading = false;
    for (const auto& [done, total] : told) {
        if (total == 0) {
            EXPECT_FALSE(reading) << "the parse is told before the read";
            continue;
        }
        // The alternatives, two criteria, the rating and its values.
        EXPECT_EQ(2 * kRatedAlternatives + 3, total);
        EXPECT_LE(done, total);
        EXPECT_GE(done, reading ? last : 0);
        last = done;
        reading = true;
    }
    EXPECT_TRUE(reading);

    for (size_t stop = 0; stop < told.size(); ++stop) {
        ControlledModel m(wxS("ProgressStopped"));
        AddAlternative(*m.model, wxS("Kept"));
        m.model->SetModified(false);
        const wxString before = Snapshot(m);
        m.sink.lines.clear();
        ModelXMLDocument document(m.model.get(), &m.controller.GetCommands(), questions.Ask());
        DialogDefaults(document.GetImportRules());
        size_t calls = 0;
        document.SetProgress([&calls, stop](long long, long long) { return calls++ < stop; });
        EXPECT_NE(ImportSucceeded, document.Read(path)) << "stopped at " << stop;
        EXPECT_EQ(stop + 1, calls) << "stopped at " << stop;
        m.model->LoadCriterion(m.Root());
        EXPECT_EQ(before, Snapshot(m)) << "stopped at " << stop;
        EXPECT_FALSE(m.model->IsModified()) << "stopped at " << stop;
        EXPECT_EQ(std::vector<wxString>(), m.sink.lines) << "stopped at " << stop;
        ControlledModel reopened(wxS("ProgressStopped"), false);
        EXPECT_EQ(1u, reopened.model->GetAlternativeCount()) << "stopped at " << stop;
    }
}

// A comment of exactly the longest length as the model counts it: blanks
// at both ends and control characters do not count, a character beyond the
// 16-bit range counts twice.
wxString LongestComment() {
    return wxS("\n  ") + wxString(wxS('c'), 1022) + wxS("&#13;") + wxString(L"\U0001F600") + wxS(" \t\n");
}

TEST_F(ModelXMLRead, ResultCodes) {
    ControlledModel m(wxS("Codes"));
    const wxString valid = wxS("<Alternative Name=\"A\" Type=\"0\"><Comment/></Alternative>");
    struct Case {
        const char* name;
        wxString text; // empty: no file
        int result;
        bool importsA;
    };
    const Case cases[] = {
        {"missing", wxString(), ImportFileMissing, false},
        {"not xml", wxS("this is not XML"), ImportSyntaxError, false},
        {"empty file", wxS(" "), ImportSyntaxError, false},
        {"solution root", wxS("<Solution Model=\"x\"/>"), ImportInvalidData, false},
        {"version 1.0", wxS("<Model VLM_XML_Version=\"1.0\">") + valid + wxS("</Model>"), ImportVersionUnsupported,
         false},
        {"version 2.00", wxS("<Model VLM_XML_Version=\"2.00\"/>"), ImportVersionUnsupported, false},
        {"version blank", wxS("<Model VLM_XML_Version=\" 2.0\"/>"), ImportVersionUnsupported, false},
        {"no version", wxS("<Model>") + valid + wxS("</Model>"), ImportInvalidData, false},
        {"empty model", wxS("<Model Name=\"x\" VLM_XML_Version=\"2.0\"/>"), ImportSucceeded, false},
        {"criterion only",
         wxS("<Model VLM_XML_Version=\"2.0\"><Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\">"
             "<Comment/></Criterion></Model>"),
         ImportSucceeded, false},
        {"alternative", wxS("<Model VLM_XML_Version=\"2.0\">\n  ") + valid + wxS("\n</Model>"), ImportSucceeded, true},
        {"decision maker late",
         wxS("<Model VLM_XML_Version=\"2.0\">") + valid +
             wxS("<DecisionMaker Name=\"D\" Type=\"1\" Hash=\"\"><Comment/></DecisionMaker></Model>"),
         ImportSyntaxError, false},
        {"second criterion",
         wxS("<Model VLM_XML_Version=\"2.0\">") + valid +
             wxS("<Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/></Criterion>"
                 "<Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/></Criterion></Model>"),
         ImportSyntaxError, false},
        {"stray text", wxS("<Model VLM_XML_Version=\"2.0\">") + valid + wxS("text</Model>"), ImportSyntaxError, false},
        {"xml comment", wxS("<Model VLM_XML_Version=\"2.0\">") + valid + wxS("<!-- c --></Model>"), ImportSyntaxError,
         false},
        {"no comment element",
         wxS("<Model VLM_XML_Version=\"2.0\">") + valid +
             wxS("<Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Criterion Name=\"X\" "
                 "IsPreferenceIncreasing=\"1\"><Comment/></Criterion></Criterion></Model>"),
         ImportInvalidData, false},
        {"alternative without type",
         wxS("<Model VLM_XML_Version=\"2.0\">") + valid +
             wxS("<Alternative Name=\"B\"><Comment/></Alternative></Model>"),
         ImportInvalidData, false},
        {"longest comment",
         wxS("<Model VLM_XML_Version=\"2.0\"><Alternative Name=\"A\" Type=\"0\"><Comment>") + LongestComment() +
             wxS("</Comment></Alternative></Model>"),
         ImportSucceeded, true},
    };
    for (const Case& c : cases) {
        ControlledModel target(wxS("Codes"));
        const wxString path =
            c.text.empty() ? testenv::TempDir() + wxS("/absent.orvexexp") : WriteFile(wxS("case.orvexexp"), c.text);
        ModelXMLDocument document(target.model.get(), &target.controller.GetCommands(), questions.Ask());
        EXPECT_EQ(c.result, document.Read(path)) << c.name;
        // A read that fails takes back what it imported before it failed.
        EXPECT_EQ(c.importsA, FindAlternativeByName(target.model->GetAlternatives(), wxS("A")) != nullptr) << c.name;
        EXPECT_EQ(c.importsA ? 1 : 0, target.model->GetStore().GetDatabase().GetConnection()->Scalar(
                                          wxS("SELECT COUNT(*) FROM Alternative WHERE Name = 'A'")))
            << c.name;
    }

    // A document without a model reads nothing.
    ModelXMLDocument unbound(nullptr, nullptr, nullptr);
    EXPECT_EQ(ImportInvalidData,
              unbound.Read(WriteFile(wxS("unbound.orvexexp"), wxS("<Model VLM_XML_Version=\"2.0\"/>"))));
    EXPECT_EQ(wxS("The file version is not supported "), ImportResultMessage(ImportVersionUnsupported));
    EXPECT_EQ(wxString(), ImportResultMessage(6));
}

// Documents that must not change the model at all: hostile parser input and
// values that the keyboard would not let through. Each follows a valid
// alternative, which must not be imported either.
TEST_F(ModelXMLRead, RefusedDocumentsChangeNothing) {
    const wxString head =
        wxS("<Model VLM_XML_Version=\"2.0\"><Alternative Name=\"Early\" Type=\"0\"><Comment/></Alternative>");
    const wxString rating =
        wxS("<Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/>"
            "<Criterion Name=\"Leaf\" IsPreferenceIncreasing=\"1\"><Comment/>"
            "<Measurement Name=\"R\" Type=\"0\" DecisionMaker=\"Default User\" SubType=\"0\"><Comment/>");
    const wxString ratingEnd = wxS("</Measurement></Criterion></Criterion></Model>");
    const wxString weighting = wxS("<Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/>"
                                   "<Criterion Name=\"Leaf\" IsPreferenceIncreasing=\"1\"><Comment/></Criterion>"
                                   "<Measurement Name=\"W\" Type=\"1\" DecisionMaker=\"Default User\"><Comment/>");
    const wxString weightingEnd = wxS("</Measurement></Criterion></Model>");
    const wxString external = WriteFile(wxS("secret.txt"), wxS("top secret"));
    struct Case {
        const char* name;
        wxString text;
        int result;
    };
    const Case cases[] = {
        {"external entity",
         wxS("<!DOCTYPE Model [<!ENTITY x SYSTEM \"file://") + external + wxS("\">]>") + head +
             wxS("<Alternative Name=\"&x;\" Type=\"0\"><Comment/></Alternative></Model>"),
         ImportSyntaxError},
        {"entity bomb",
         wxS("<!DOCTYPE Model [<!ENTITY a \"aaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
             "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>") +
             head + wxS("<Alternative Name=\"B\" Type=\"0\"><Comment>&d;&d;&d;&d;</Comment></Alternative></Model>"),
         ImportSyntaxError},
        {"duplicate ruler value",
         head + rating + wxS("<RulerValue Name=\"Early\" Value=\"1\"/><RulerValue Name=\"early\" Value=\"2\"/>") +
             ratingEnd,
         ImportInvalidData},
        {"nan", head + rating + wxS("<RulerValue Name=\"Early\" Value=\"nan\"/>") + ratingEnd, ImportInvalidData},
        {"overflow", head + rating + wxS("<RulerValue Name=\"Early\" Value=\"1e999\"/>") + ratingEnd,
         ImportInvalidData},
        {"negative weight", head + weighting + wxS("<RulerValue Name=\"Leaf\" Value=\"-1\"/>") + weightingEnd,
         ImportInvalidData},
        {"61 characters",
         head + wxS("<Alternative Name=\"") + wxString(wxS('x'), 61) +
             wxS("\" Type=\"0\"><Comment/></Alternative></Model>"),
         ImportInvalidData},
        {"line break in a name",
         head + wxS("<Alternative Name=\"Two&#13;&#10;lines\" Type=\"0\"><Comment/></Alternative></Model>"),
         ImportInvalidData},
        {"slash in a ruler value", head + rating + wxS("<RulerValue Name=\"a/b\" Value=\"1\"/>") + ratingEnd,
         ImportInvalidData},
        {"colon in an owner",
         head + wxS("<Measurement Name=\"R\" Type=\"0\" DecisionMaker=\"a:b\" "
                    "SubType=\"1\"><Comment/></Measurement></Model>"),
         ImportInvalidData},
        {"long comment",
         head + wxS("<Alternative Name=\"B\" Type=\"0\"><Comment>") + wxString(wxS('c'), 1025) +
             wxS("</Comment></Alternative></Model>"),
         ImportInvalidData},
        // A comment too long is refused where it stands: the parse never
        // reaches the break after it.
        {"comment one too long, then a break",
         head + wxS("<Alternative Name=\"B\" Type=\"0\"><Comment>") + LongestComment() + wxS("c<broken"),
         ImportInvalidData},
        {"megabytes of comment, then a break",
         head + wxS("<Alternative Name=\"B\" Type=\"0\"><Comment>") + wxString(wxS('c'), 4000000) + wxS("<broken"),
         ImportInvalidData},
        {"longest comment, then a break",
         head + wxS("<Alternative Name=\"B\" Type=\"0\"><Comment>") + LongestComment() + wxS("<broken"),
         ImportSyntaxError},
        {"unknown alternative type", head + wxS("<Alternative Name=\"B\" Type=\"7\"><Comment/></Alternative></Model>"),
         ImportInvalidData},
        {"unknown measurement type",
         head +
             wxS("<Measurement Name=\"R\" Type=\"4\" DecisionMaker=\"Default User\"><Comment/></Measurement></Model>"),
         ImportInvalidData},
        {"type beyond int", head + wxS("<Alternative Name=\"B\" Type=\"4294967297\"><Comment/></Alternative></Model>"),
         ImportInvalidData},
        {"nested reference rating",
         head + wxS("<Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/><Criterion Name=\"Leaf\" "
                    "IsPreferenceIncreasing=\"1\"><Comment/><Measurement Name=\"R\" Type=\"0\" "
                    "DecisionMaker=\"Default User\" "
                    "SubType=\"1\"><Comment/></Measurement></Criterion></Criterion></Model>"),
         ImportInvalidData},
    };
    for (const Case& c : cases) {
        ControlledModel target(wxS("Refused"));
        AddAlternative(*target.model, wxS("Kept"));
        const wxString before = Snapshot(target);
        target.sink.lines.clear();
        ModelXMLDocument document(target.model.get(), &target.controller.GetCommands(), questions.Ask());
        EXPECT_EQ(c.result, document.Read(WriteFile(wxS("hostile.orvexexp"), c.text))) << c.name;
        EXPECT_EQ(before, Snapshot(target)) << c.name;
        EXPECT_TRUE(target.sink.lines.empty()) << c.name;
        EXPECT_FALSE(document.ToString().Contains(wxS("top secret"))) << c.name;
    }
}

TEST_F(ModelXMLRead, CriteriaMatchCaseSensitivelyAlternativesDoNot) {
    ControlledModel m(wxS("Case"));
    AddAlternative(*m.model, wxS("House"));
    AddCriterion(*m.model, m.Root(), wxS("Cost"));
    const wxString text =
        wxS("<Model VLM_XML_Version=\"2.0\"><Alternative Name=\"HOUSE\" Type=\"0\"><Comment/></Alternative>"
            "<Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/>"
            "<Criterion Name=\"cost\" IsPreferenceIncreasing=\"0\"><Comment>  spaced out \n</Comment></Criterion>"
            "<Criterion Name=\" Size \" IsPreferenceIncreasing=\"1\"><Comment/></Criterion>"
            "</Criterion></Model>");
    ModelXMLDocument document(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    DialogDefaults(document.GetImportRules());
    ASSERT_EQ(ImportSucceeded, document.Read(WriteFile(wxS("case.orvexexp"), text)));
    EXPECT_EQ(1u, m.model->GetAlternatives()->GetCount());
    ASSERT_EQ(3u, m.Root()->GetChildCount());
    // Criterion names are unique in the whole model, ignoring case.
    Criterion* copy = m.Root()->FindChildByName(wxS("Copy of cost"));
    ASSERT_NE(nullptr, copy);
    EXPECT_FALSE(copy->IsPreferredHigher());
    EXPECT_EQ(wxS("spaced out"), copy->GetComments());
    EXPECT_NE(nullptr, m.Root()->FindChildByName(wxS(" Size "))); // names keep their blanks
}

TEST_F(ModelXMLRead, CopiesReceiveTheValuesWrittenForTheirOriginalName) {
    ControlledModel m(wxS("Copies"));
    AddAlternative(*m.model, wxS("House"));
    Criterion* cost = AddCriterion(*m.model, m.Root(), wxS("Cost"));
    const wxString text =
        wxS("<Model VLM_XML_Version=\"2.0\"><Alternative Name=\"House\" Type=\"0\"><Comment/></Alternative>"
            "<Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/>"
            "<Criterion Name=\"Cost\" IsPreferenceIncreasing=\"1\"><Comment/>"
            "<Measurement Name=\"R\" Type=\"0\" DecisionMaker=\"Default User\" SubType=\"0\"><Comment/>"
            "<RulerValue Name=\"House\" Value=\"4.2000000000000000e+01\"/></Measurement>"
            "</Criterion></Criterion></Model>");
    // A new document creates every item it meets (as a paste does).
    ModelXMLDocument document(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    ASSERT_EQ(ImportSucceeded, document.Read(WriteFile(wxS("copies.orvexexp"), text)));
    Alternative* copy = FindAlternativeByName(m.model->GetAlternatives(), wxS("Copy of House"));
    ASSERT_NE(nullptr, copy);
    Criterion* costCopy = m.Root()->FindChildByName(wxS("Copy of Cost"));
    ASSERT_NE(nullptr, costCopy);
    EXPECT_EQ(0u, cost->GetMeasurementCount());
    ASSERT_EQ(1u, costCopy->GetMeasurementCount());
    EXPECT_EQ(42.0, ValueOf(*m.model, costCopy->GetMeasurement(0), wxS("Copy of House")));
    EXPECT_EQ(-1, ValueOf(*m.model, costCopy->GetMeasurement(0), wxS("House")));
}

TEST_F(ModelXMLRead, LeftOutValuesAndRulersAreReportedWithSuccess) {
    ControlledModel m(wxS("LeftOut"));
    Criterion* cost = AddCriterion(*m.model, m.Root(), wxS("Cost"));
    DecisionMaker* user = m.model->GetDecisionMakers().FindById(m.model->GetCurrentUser().GetID());
    AddMeasurement(*m.model, cost, wxS("Mine"), MeasurementRating, false, user, {});
    const wxString text = wxS(
        "<Model VLM_XML_Version=\"2.0\"><Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/>"
        "<Criterion Name=\"Cost\" IsPreferenceIncreasing=\"1\"><Comment/>"
        "<Measurement Name=\"Theirs\" Type=\"0\" DecisionMaker=\"Default User\" SubType=\"0\"><Comment/></Measurement>"
        "</Criterion>"
        "<Criterion Name=\"Size\" IsPreferenceIncreasing=\"1\"><Comment/>"
        "<Measurement Name=\"R\" Type=\"0\" DecisionMaker=\"Default User\" SubType=\"0\"><Comment/>"
        "<RulerValue Name=\"Ghost\" Value=\"5\"/></Measurement></Criterion>"
        "</Criterion></Model>");
    ModelXMLDocument document(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    DialogDefaults(document.GetImportRules());
    document.GetImportRules().measurements.SetMode(MergeCreate, MergeCreate);
    document.GetImportRules().ratingAlternatives.SetMode(MergeKeep, MergeKeep); // "Do Not Create"
    ASSERT_EQ(ImportSucceeded, document.Read(WriteFile(wxS("leftout.orvexexp"), text)));
    EXPECT_TRUE(document.HasSkippedValues());
    ASSERT_EQ(2u, document.GetLeftOut().GetCount());
    // The second rating of one decision maker on Cost is refused quietly.
    EXPECT_EQ(wxS("Rating \"Theirs\" (Criteria\\Cost)"), document.GetLeftOut()[0]);
    EXPECT_EQ(wxS("Value of \"Ghost\" on Rating \"R\" (Criteria\\Size)"), document.GetLeftOut()[1]);
    EXPECT_TRUE(
        document.LeftOutMessage().StartsWith(wxS("The model data was imported, but these items were left out:\n")));
    EXPECT_EQ(1u, cost->GetMeasurementCount());
    EXPECT_EQ(nullptr, FindAlternativeByName(m.model->GetAlternatives(), wxS("Ghost")));
}

TEST_F(ModelXMLRead, PromptedCriteriaAskOnceEachWithTheirPath) {
    const wxString path = ExportSample(wxS("PromptSource"));
    ControlledModel m(wxS("Prompt"));
    ModelXMLDocument document(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    DialogDefaults(document.GetImportRules());
    document.GetImportRules().criteria.SetMode(MergeAsk, MergeAsk);
    document.GetImportRules().weightingCriteria.SetMode(MergeKeep, MergeKeep);
    // Cost: No. Comfort: Yes, and below it Space: Yes To All (Light follows).
    questions.answers = {ConfirmNo, ConfirmYes, ConfirmYesToAll};
    ASSERT_EQ(ImportSucceeded, document.Read(path));
    ASSERT_EQ(3u, questions.asked.size());
    EXPECT_EQ(wxS("Criterion:  Criteria\\Cost\n\nThis item does not exist in the model.  Create a new item?"),
              questions.asked[0]);
    EXPECT_TRUE(questions.asked[2].StartsWith(wxS("Criterion:  Criteria\\Comfort\\Space\n")));
    EXPECT_EQ(nullptr, m.Root()->FindChildByName(wxS("Cost")));
    Criterion* comfort = m.Root()->FindChildByName(wxS("Comfort"));
    ASSERT_NE(nullptr, comfort);
    EXPECT_EQ(2u, comfort->GetChildCount());
    // The root's weighting names the criterion that was not created: its value is left out.
    EXPECT_TRUE(document.HasSkippedValues());
}

TEST_F(ModelXMLRead, ReplaceDeletesAndCreatesAnew) {
    ControlledModel m(wxS("Replace"));
    DecisionMaker* user = m.model->GetDecisionMakers().FindById(m.model->GetCurrentUser().GetID());
    Alternative* house = AddAlternative(*m.model, wxS("House"), wxS("old"));
    Criterion* cost = AddCriterion(*m.model, m.Root(), wxS("Cost"));
    AddMeasurement(*m.model, cost, wxS("Old ratings"), MeasurementRating, false, user, {{house, 10.0}});
    const wxString text =
        wxS("<Model VLM_XML_Version=\"2.0\"><Alternative Name=\"House\" Type=\"0\"><Comment>new</Comment></Alternative>"
            "<Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/>"
            "<Criterion Name=\"Cost\" IsPreferenceIncreasing=\"1\"><Comment/>"
            "<Measurement Name=\"New ratings\" Type=\"0\" DecisionMaker=\"Default User\" SubType=\"0\"><Comment/>"
            "<RulerValue Name=\"House\" Value=\"90\"/></Measurement></Criterion></Criterion></Model>");
    ModelXMLDocument document(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    DialogDefaults(document.GetImportRules());
    document.GetImportRules().alternatives.SetMode(MergeReplace, MergeCreate);
    document.GetImportRules().measurements.SetMode(MergeReplace, MergeCreate);
    ASSERT_EQ(ImportSucceeded, document.Read(WriteFile(wxS("replace.orvexexp"), text)));
    Alternative* replaced = FindAlternativeByName(m.model->GetAlternatives(), wxS("House"));
    ASSERT_NE(nullptr, replaced);
    EXPECT_EQ(wxS("new"), replaced->GetComments());
    ASSERT_EQ(1u, cost->GetMeasurementCount());
    EXPECT_EQ(wxS("New ratings"), cost->GetMeasurement(0)->GetName());
    EXPECT_EQ(90.0, ValueOf(*m.model, cost->GetMeasurement(0), wxS("House")));
    const std::vector<wxString> expected = {
        wxS("Alternative \"House\" deleted."), wxS("New alternative 'House' added."),
        wxS("Rating \"Old ratings\" deleted."), wxS("New rating 'New ratings' added.")};
    EXPECT_EQ(expected, m.sink.lines);
}

TEST_F(ModelXMLRead, PastedItems) {
    ControlledModel m(wxS("Paste"));
    Criterion* cost = AddCriterion(*m.model, m.Root(), wxS("Cost"));
    AddAlternative(*m.model, wxS("House"));

    // A rating of a criterion that has one of that owner already is passed over.
    ModelXMLDocument first(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    ASSERT_TRUE(first.FromString(wxS("<Measurement Name=\"R\" Type=\"0\" DecisionMaker=\"Default User\" SubType=\"0\">"
                                     "<Comment/><RulerValue Name=\"House\" Value=\"1.5\"/></Measurement>")));
    ASSERT_TRUE(first.ReadItem(ItemKindRating, cost));
    ASSERT_EQ(1u, cost->GetMeasurementCount());
    EXPECT_EQ(1.5, ValueOf(*m.model, cost->GetMeasurement(0), wxS("House")));
    ModelXMLDocument second(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    ASSERT_TRUE(second.FromString(first.ToString()));
    EXPECT_TRUE(second.ReadItem(ItemKindRating, cost));
    EXPECT_EQ(1u, cost->GetMeasurementCount());

    // A criterion whose grandchild's rating names a missing alternative: the
    // rating-alternatives rule asks, and No leaves the value out.
    ModelXMLDocument criterion(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    ASSERT_TRUE(criterion.FromString(
        wxS("<Criterion Name=\"Comfort\" IsPreferenceIncreasing=\"1\"><Comment/>"
            "<Criterion Name=\"Space\" IsPreferenceIncreasing=\"1\"><Comment/>"
            "<Measurement Name=\"R\" Type=\"0\" DecisionMaker=\"Default User\"><Comment/>"
            "<RulerValue Name=\"House\" Value=\"7\"/><RulerValue Name=\"Tent\" Value=\"3\"/></Measurement>"
            "</Criterion></Criterion>")));
    questions.answers = {ConfirmNo};
    ASSERT_TRUE(criterion.ReadItem(ItemKindCriterion, m.Root()));
    EXPECT_TRUE(criterion.HasSkippedValues());
    EXPECT_EQ(wxS("Alternative:  Tent\n\nThis item does not exist in the model.  Create a new item?"),
              questions.asked.at(0));
    Criterion* space = m.Root()->FindChildByName(wxS("Comfort"))->FindChildByName(wxS("Space"));
    ASSERT_NE(nullptr, space);
    EXPECT_EQ(7.0, ValueOf(*m.model, space->GetMeasurement(0), wxS("House")));

    // A top-level reference rating belongs to the current user; a pasted
    // decision maker changes nothing.
    ModelXMLDocument reference(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    ASSERT_TRUE(reference.FromString(wxS(
        "<Measurement Name=\"Anchors\" Type=\"0\" DecisionMaker=\"Nobody\" SubType=\"1\"><Comment/></Measurement>")));
    ASSERT_TRUE(reference.ReadItem(ItemKindReferenceRating, nullptr));
    ASSERT_EQ(1u, m.model->GetReferenceRatings()->GetCount());
    EXPECT_EQ(m.model->GetCurrentUser().GetID(), m.model->GetReferenceRatings()->Item(0)->GetDecisionMaker()->GetID());
    ModelXMLDocument person(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    ASSERT_TRUE(person.FromString(wxS("<DecisionMaker Name=\"Zoe\" Type=\"2\" Hash=\"x\"><Comment/></DecisionMaker>")));
    EXPECT_TRUE(person.ReadItem(ItemKindDecisionMaker, nullptr));
    EXPECT_EQ(nullptr, m.model->GetDecisionMakers().FindByName(wxS("Zoe"), false));
    EXPECT_FALSE(person.ReadItem(ItemKindWeightsNode, nullptr));
}

// With one decision-maker weighting per criterion, a decision maker who is
// no model owner may weigh only himself.
TEST_F(ModelXMLRead, DecisionMakerWeightingOfANonOwnerKeepsOnlyHisOwnValue) {
    ControlledModel m(wxS("DMWeights"));
    AddDecisionMaker(*m.model, wxS("Anna"), StoredType(Role::DecisionMaker));
    Criterion* leaf = AddCriterion(*m.model, m.Root(), wxS("Leaf"));
    // The mode is held, not read back from the file; the user becomes a
    // plain decision maker.
    ASSERT_TRUE(m.model->GetStore().GetDatabase().GetTables().properties->SetWeightingMode(WeightingModePerCriterion));
    DecisionMaker* user = m.model->GetDecisionMakers().FindById(m.model->GetCurrentUser().GetID());
    ASSERT_EQ(0, m.model->GetDecisionMakers().Update(user, wxString(), user->GetPasswordHash(), wxString(),
                                                     StoredType(Role::DecisionMaker), true));
    m.model->GetPermissionChecker().SetWeightingMode(WeightingModePerCriterion);
    m.model->GetPermissionChecker().SetRole(Role::DecisionMaker);
    ModelXMLDocument document(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    ASSERT_TRUE(document.FromString(
        wxS("<Measurement Name=\"Who counts\" Type=\"2\" DecisionMaker=\"Anna\"><Comment/>"
            "<RulerValue Name=\"Default User\" Value=\"3\"/><RulerValue Name=\"Anna\" Value=\"1\"/></Measurement>")));
    ASSERT_TRUE(document.ReadItem(ItemKindDMWeighting, leaf));
    ASSERT_EQ(1u, leaf->GetMeasurementCount());
    Measurement* weighting = leaf->GetMeasurement(0);
    EXPECT_EQ(m.model->GetCurrentUser().GetID(), weighting->GetDecisionMaker()->GetID());
    EXPECT_EQ(3.0, ValueOf(*m.model, weighting, wxS("Default User")));
    EXPECT_EQ(-1, ValueOf(*m.model, weighting, wxS("Anna")));
    EXPECT_TRUE(document.HasSkippedValues());
}

TEST_F(ModelXMLRead, ARootOfAnotherNameArrivesAsANewChildWithItsSubtree) {
    ControlledModel m(wxS("OtherRoot"));
    const wxString text =
        wxS("<Model VLM_XML_Version=\"2.0\"><Criterion Name=\"Goals\" IsPreferenceIncreasing=\"1\"><Comment/>"
            "<Criterion Name=\"Speed\" IsPreferenceIncreasing=\"0\"><Comment/></Criterion></Criterion></Model>");
    ModelXMLDocument document(m.model.get(), &m.controller.GetCommands(), questions.Ask());
    DialogDefaults(document.GetImportRules());
    ASSERT_EQ(ImportSucceeded, document.Read(WriteFile(wxS("other.orvexexp"), text)));
    Criterion* goals = m.Root()->FindChildByName(wxS("Goals"));
    ASSERT_NE(nullptr, goals);
    ASSERT_NE(nullptr, goals->FindChildByName(wxS("Speed")));
    EXPECT_FALSE(goals->FindChildByName(wxS("Speed"))->IsPreferredHigher());
}

// The root the store made is called "Criteria" whatever the desktop
// language; an exported root of that name must still merge into it.
TEST_F(ModelXMLRead, TheRootMergesWhileACatalogueTranslatesItsName) {
    ControlledModel m(wxS("Translated"));
    int result = -1;
    {
        const auto german = testseam::TranslateCriteria();
        ASSERT_EQ(wxString(wxS("Kriterien")), wxGetTranslation(wxS("Criteria")));

        const wxString text =
            wxS("<Model VLM_XML_Version=\"2.0\"><Criterion Name=\"Criteria\" IsPreferenceIncreasing=\"1\"><Comment/>"
                "<Criterion Name=\"Speed\" IsPreferenceIncreasing=\"1\"><Comment/></Criterion></Criterion></Model>");
        ModelXMLDocument document(m.model.get(), &m.controller.GetCommands(), questions.Ask());
        DialogDefaults(document.GetImportRules());
        result = document.Read(WriteFile(wxS("translated.orvexexp"), text));
    }

    ASSERT_EQ(ImportSucceeded, result);
    EXPECT_NE(nullptr, m.Root()->FindChildByName(wxS("Speed")));
    EXPECT_EQ(nullptr, m.Root()->FindChildByName(wxS("Criteria")));
}

} // namespace
