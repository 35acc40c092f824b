// Model files made by another tool, opened in the main window with the
// keys a user presses: SQL stored in one runs on none of the user's edits,
// and one whose criteria lost their key is refused as damaged before the
// open model is touched.
#include "OrvexAppRun.h"

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/ModelFileDialogs.h"
#include "model/Model.h"
#include "tests/model/XmlModelFixture.h"

#include "ScopedSeam.h"
#include "TestEnvironment.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>
#include <wx/wxsqlite3.h>

namespace {

using namespace xmltest;
namespace ids = CommandIds;

wxString TriggerPath() {
    return testenv::TempDir() + wxS("/With trigger.orvex");
}
wxString KeylessPath() {
    return testenv::TempDir() + wxS("/Keyless.orvex");
}

// The values of the alternatives the file was made with.
const char* const kOldValues = "SELECT group_concat(RulerID || ':' || AlternativeID || '=' || Val, ' ') FROM "
                               "(SELECT * FROM RulerValues WHERE AlternativeID IN (SELECT ID FROM Alternative "
                               "WHERE Name IN ('House', 'Flat')) ORDER BY RulerID, AlternativeID)";

void BuildRated(Model& model) {
    Alternative* house = AddAlternative(model, wxS("House"));
    Alternative* flat = AddAlternative(model, wxS("Flat"));
    Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
    Criterion* size = AddCriterion(model, model.GetRootCriterion(), wxS("Size"));
    AddCriterion(model, size, wxS("Rooms"));
    DecisionMaker* user = model.GetDecisionMakers().FindById(model.GetCurrentUser().GetID());
    AddMeasurement(model, cost, wxS("Price"), MeasurementRating, false, user, {{house, 40.0}, {flat, 70.0}});
    AddMeasurement(model, size, wxS("Area"), MeasurementRating, false, user, {{house, 90.0}, {flat, 20.0}});
}

using apprun::ChooseToOpen;
using apprun::PressCtrl;

wxString UserPath() {
    return apprun::Frame()->GetModelFile().GetUserPath();
}

TEST(FrameFileContent, AFilesTriggerRunsOnNoEditAndTheValuesAreSaved) {
    const std::string values = testfiles::Rows(TriggerPath(), kOldValues);
    ASSERT_EQ("4", testfiles::Rows(TriggerPath(), "SELECT COUNT(*) FROM RulerValues"));
    {
        const auto chooser = ChooseToOpen(TriggerPath());
        PressCtrl('o');
        ASSERT_TRUE(guitest::PumpUntil([] { return UserPath() == TriggerPath(); }, "the file with a trigger open"));
    }
    Model* model = apprun::Frame()->GetModel();
    ASSERT_NE(nullptr, model);
    const size_t alternatives = model->GetAlternativeCount();
    apprun::Command(ids::ModelNewAlternative);
    ASSERT_TRUE(
        guitest::PumpUntil([&] { return model->GetAlternativeCount() == alternatives + 1; }, "the new alternative"));
    // The store's copy first: the trigger would have emptied it at once.
    EXPECT_EQ(values, testfiles::Rows(apprun::Frame()->GetModelFile().GetWorkingPath(), kOldValues));

    PressCtrl('s');
    ASSERT_TRUE(guitest::PumpUntil([&] { return !model->IsModified(); }, "the model saved"));
    EXPECT_EQ(values, testfiles::Rows(TriggerPath(), kOldValues));
    EXPECT_EQ("3", testfiles::Rows(TriggerPath(), "SELECT COUNT(*) FROM Alternative"));
    // The file keeps what it held: only this program does not run it.
    EXPECT_EQ("1", testfiles::Rows(TriggerPath(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"));
    EXPECT_EQ(0u, apprun::Boxes().Pending());
}

TEST(FrameFileContent, CriteriaWithoutTheirKeyAreRefusedAsDamaged) {
    Model* model = apprun::Frame()->GetModel();
    const wxString openPath = UserPath();
    const std::vector<wxString> copies = apprun::WorkingCopies();
    const std::string before = apprun::Bytes(KeylessPath());
    const size_t seen = apprun::Boxes().Messages().size();
    apprun::Boxes().Then(wxID_OK);
    {
        const auto chooser = ChooseToOpen(KeylessPath());
        PressCtrl('o');
        ASSERT_TRUE(guitest::PumpUntil([&] { return apprun::Boxes().Messages().size() > seen; }, "the answer"));
    }
    ASSERT_EQ(seen + 1, apprun::Boxes().Messages().size());
    EXPECT_EQ(wxS("The model file '") + KeylessPath() +
                  wxS("' is damaged and cannot be opened.  Tables without their key: Criterion."),
              apprun::Boxes().Messages().back());
    EXPECT_EQ(model, apprun::Frame()->GetModel());
    EXPECT_EQ(openPath, UserPath());
    EXPECT_EQ(copies, apprun::WorkingCopies());
    EXPECT_EQ(before, apprun::Bytes(KeylessPath()));
}

} // namespace

apprun::Options apprun::ScenarioOptions() {
    Options options;
    options.beforeInit = [] {
        apprun::BuildModel(TriggerPath(), BuildRated);
        testfiles::Sql(TriggerPath(),
                       {"CREATE TRIGGER Wipe AFTER INSERT ON Alternative BEGIN DELETE FROM RulerValues; END"});

        // The criteria table rebuilt without its key, and Size (with its
        // child and rating) stored twice under one ID.
        apprun::BuildModel(KeylessPath(), BuildRated);
        testfiles::Sql(
            KeylessPath(),
            {"ALTER TABLE Criterion RENAME TO Kept",
             "CREATE TABLE Criterion(ID INTEGER NOT NULL, ParentID INTEGER, Name VARCHAR(120), "
             "Comments VARCHAR(2048), IsPreferredHigher INTEGER, Type INTEGER)",
             "INSERT INTO Criterion SELECT * FROM Kept", "DROP TABLE Kept",
             "INSERT INTO Criterion SELECT ID, ParentID, 'Size', Comments, IsPreferredHigher, Type FROM Criterion "
             "WHERE Name = 'Size'"});
        return !::testing::Test::HasFailure();
    };
    return options;
}
