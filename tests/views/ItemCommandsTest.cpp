// The item commands without any window: what they change, ask, log and
// leave for Undo, and what the model announces on the way.
#include "views/commands/ItemCommands.h"

#include "CommitCount.h"
#include "CrashVfs.h"
#include "FileTriggers.h"
#include "RecordingSink.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "model/ModelChangeUnit.h"
#include "model/ModelObserver.h"
#include "model/ModelXMLDocument.h"
#include "storage/DBConnection.h"
#include "storage/DBManager.h"
#include "storage/StoreTransaction.h"
#include "storage/WeightingMode.h"
#include "views/commands/ItemCommandAsker.h"
#include "views/commands/UndoKeeper.h"
#include "views/commands/UndoRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace xmltest;

/// Answers yes/no questions from a script and records everything.
class ScriptedAsker : public ItemCommandAsker {
public:
    // Records each question, then pops the next scripted answer from the front of answers. When
    // the script has run out, the question fails the test and is answered no, so a command that
    // asks more than a test expects shows up as a failure with the question's text.
    bool AskYesNo(const wxString& question) override {
        questions.push_back(question);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question " << question.utf8_str();
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Only the message is kept; the title is dropped, so tests compare the message text alone.
    void ShowError(const wxString& message, const wxString&) override { errors.push_back(message); }
    // The notice's first argument is ignored and its second, the message, is kept.
    void ShowNotice(const wxString&, const wxString& message) override { notices.push_back(message); }
    // Records the name the command gave the new item instead of opening an editor on it; tests
    // compare these names, such as "A1" or "C1", in the order the items were made.
    void EditNewItemName(ModelItem* item) override { offeredNames.push_back(item->GetName()); }
    /// The four-answer questions of model XML reads, answered from confirms.
    ConfirmActionFunction GetConfirmFunction() override {
        // The lambda captures this and reads confirms at each call, so answers set after
        // GetConfirmFunction still count, and the asker must outlive the returned function. A
        // message reaches confirmQuestions only when a scripted answer exists; otherwise
        // RefuseUnexpectedQuestion decides.
        return [this](const wxString& message, const wxString& title) {
            if (confirms.empty())
                return viewtest::RefuseUnexpectedQuestion(message, title);
            confirmQuestions.push_back(message);
            const int answer = confirms.front();
            confirms.pop_front();
            return answer;
        };
    }

    // Answers for AskYesNo, used front first; an empty queue makes any question a test failure.
    std::deque<bool> answers;
    // Answers for the confirm function, such as ConfirmYes, used front first.
    std::deque<int> confirms;
    std::vector<wxString> confirmQuestions;
    std::vector<wxString> questions;
    std::vector<wxString> errors;
    std::vector<wxString> notices;
    std::vector<wxString> offeredNames;
};

/// What the model announces, one line per event.
class EventLog : public ModelObserver {
public:
    // Each callback appends one line of verb and name, read at the moment of the event, so a
    // rename logs the new name ("changed Villa"). Tests compare whole vectors, so the order of
    // announcements is checked as well as their content.
    void ItemAdded(ModelItem* item) override { events.push_back(wxS("added ") + item->GetName()); }
    void ItemRemoving(ModelItem* item) override { events.push_back(wxS("removing ") + item->GetName()); }
    void ItemChanged(ModelItem* item) override { events.push_back(wxS("changed ") + item->GetName()); }
    void ModelReloading() override { events.push_back(wxS("reloading")); }
    void ModelReloaded() override { events.push_back(wxS("reloaded")); }
    std::vector<wxString> events;
};

// Each test calls Open before using commands; that call wires the commands to one model, the
// scripted asker, the recording sink and the undo keeper, and hangs the event log on the model.
class ItemCommandsTest : public ::testing::Test {
protected:
    void Open(const wxString& name) {
        // Assigning a new model destroys the earlier one, so tests that open several files remove
        // the log from the earlier model first.
        model = OpenModel(name);
        sink.model = model.get();
        commands.SetModel(model.get());
        commands.SetAsker(&asker);
        commands.SetOutputSink(&sink);
        commands.SetUndoKeeper(&undo);
        model->AddObserver(&log);
        // The current user's own decision maker, used as the owner of the rulers the tests build.
        user = model->GetDecisionMakers().FindById(model->GetCurrentUser().GetID());
    }
    // The undo record can point at model items (AddItemUndo::GetItem), so it is cleared while the
    // model is still alive, before the log is detached.
    void TearDown() override {
        undo.Clear();
        if (model)
            model->RemoveObserver(&log);
    }
    Criterion* Root() const { return model->GetRootCriterion(); }
    /// Refuses every row change of the table in the model file.
    void Refuse(const wxString& event, const wxString& table) {
        // The trigger is TEMP and always named refuse, so it lives only on this connection and
        // must be dropped before another Refuse in the same model. For example, Refuse("DELETE",
        // "Ruler") aborts every row deletion from Ruler with the message 'no'.
        ASSERT_TRUE(model->GetStore().GetDatabase().GetConnection()->ExecSql(wxString::Format(
            wxS("CREATE TEMP TRIGGER refuse BEFORE %s ON %s BEGIN SELECT RAISE(ABORT, 'no'); END"), event, table)));
    }

    // Members are destroyed in reverse order, so commands, the log, undo, sink and asker all go
    // before the model they point at.
    std::unique_ptr<Model> model;
    ScriptedAsker asker;
    viewtest::RecordingSink sink;
    UndoKeeper undo;
    EventLog log;
    ItemCommands commands;
    DecisionMaker* user = nullptr;
};

// No template is passed, so each new item gets a default name (A1, C1, Ratings) and is offered for
// naming.
TEST_F(ItemCommandsTest, NewItemsAreOfferedForNamingLoggedAnnouncedAndUndone) {
    Open(wxS("CommandsNew"));
    ASSERT_TRUE(commands.NewAlternative(nullptr));
    ASSERT_TRUE(commands.NewCriterion(Root(), nullptr));
    // The new criterion's default name is C1, which is how the test finds it.
    Criterion* c1 = Root()->FindChildByName(wxS("C1"));
    ASSERT_NE(nullptr, c1);
    ASSERT_TRUE(commands.NewMeasurement(MeasurementRating, c1, nullptr));
    // Each of the three items is offered for naming once, in the order it was made.
    EXPECT_EQ((std::vector<wxString>{wxS("A1"), wxS("C1"), wxS("Ratings")}), asker.offeredNames);
    EXPECT_EQ((std::vector<wxString>{wxS("added A1"), wxS("added C1"), wxS("added Ratings")}), log.events);
    EXPECT_EQ(wxS("New rating 'Ratings' added."), sink.lines.back());

    // Only the last command is undone; its reversal is logged as such.
    ASSERT_NE(nullptr, dynamic_cast<AddItemUndo*>(undo.GetRecord()));
    // Only the rating's add record is held, so this Undo removes the rating and nothing else.
    EXPECT_TRUE(undo.Undo(nullptr));
    EXPECT_EQ(0u, c1->GetMeasurementCount());
    EXPECT_EQ(wxS("removing Ratings"), log.events.back());
    // An undone record is consumed: none is left, and a second Undo has nothing to do.
    EXPECT_EQ(nullptr, undo.GetRecord());
    EXPECT_FALSE(undo.Undo(nullptr));
    // The earlier alternative is untouched, because its record was replaced by the later adds.
    EXPECT_NE(nullptr, model->FindAlternative(wxS("A1")));

    // Items read from model XML are not offered for naming.
    Alternative templ(0, wxS("Imported"));
    Alternative* created = nullptr;
    // With a template the item comes from model XML; the created pointer is handed back through
    // the second argument.
    ASSERT_TRUE(commands.NewAlternative(&templ, &created));
    ASSERT_NE(nullptr, created);
    // Still three: the templated alternative was not offered for naming.
    EXPECT_EQ(3u, asker.offeredNames.size());
    EXPECT_TRUE(asker.errors.empty());
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(ItemCommandsTest, DeletingALastChildAsksTakesTheParentsWeightingAndUndoBringsItAllBack) {
    Open(wxS("CommandsDelete"));
    Alternative* house = AddAlternative(*model, wxS("House"));
    Criterion* comfort = AddCriterion(*model, Root(), wxS("Comfort"));
    Criterion* space = AddCriterion(*model, comfort, wxS("Space"));
    AddMeasurement(*model, space, wxS("Size"), MeasurementRating, false, user, {{house, 80.0}});
    AddMeasurement(*model, comfort, wxS("W"), MeasurementCriteriaWeighting, false, user, {{space, 1.0}});
    // Drops the announcements of the setup, so only the delete's events are compared.
    log.events.clear();

    // The first delete is answered no, the second yes.
    asker.answers = {false, true};
    // A refused question deletes nothing and announces nothing.
    EXPECT_FALSE(commands.DeleteItem(space, true));
    EXPECT_EQ(1u, comfort->GetChildCount());
    EXPECT_TRUE(log.events.empty());
    // The same question is asked again, and this time it is answered yes.
    ASSERT_TRUE(commands.DeleteItem(space, true));
    EXPECT_EQ((std::vector<wxString>{wxS("Are you sure you want to delete the criterion \"Space\"?"),
                                     wxS("Are you sure you want to delete the criterion \"Space\"?")}),
              asker.questions);
    // Its ruler, itself, and then the parent's weighting that weighed it.
    EXPECT_EQ((std::vector<wxString>{wxS("removing Size"), wxS("removing Space"), wxS("removing W")}), log.events);
    // Comfort's weighting went with its only child, so Comfort now holds no ruler.
    EXPECT_EQ(0u, comfort->GetMeasurementCount());
    EXPECT_EQ(wxS("Criterion \"Space\" deleted."), sink.lines.back());

    // One Undo brings back the criterion, its rating with the value 80 for House, and the parent's
    // weighting.
    ASSERT_TRUE(undo.Undo(nullptr));
    Criterion* back = comfort->FindChildByName(wxS("Space"));
    ASSERT_NE(nullptr, back);
    ASSERT_EQ(1u, back->GetMeasurementCount());
    EXPECT_EQ(80.0, ValueOf(*model, back->GetMeasurement(0), wxS("House")));
    // The parent's weighting comes back after the child it weighs.
    ASSERT_EQ(1u, comfort->GetMeasurementCount());
    EXPECT_EQ(wxS("W"), comfort->GetMeasurement(0)->GetName());
    EXPECT_EQ(1.0, ValueOf(*model, comfort->GetMeasurement(0), wxS("Space")));

    // A move is asked as a move; a cut asks nothing. Both can be undone.
    asker.answers = {true};
    // The DeleteReason overload changes the wording of the question from delete to move.
    ASSERT_TRUE(commands.DeleteItem(house, DeleteReason::Move));
    EXPECT_EQ(wxS("Are you sure you want to move the alternative \"House\"?"), asker.questions.back());
    EXPECT_NE(nullptr, dynamic_cast<RemoveItemUndo*>(undo.GetRecord()));
    // Counts the questions so far; the cut below must not add one.
    const size_t asked = asker.questions.size();
    // Deletes the criterion restored by the Undo above; a cut is not asked, yet it still leaves a
    // remove record.
    ASSERT_TRUE(commands.DeleteItem(back, DeleteReason::Cut));
    EXPECT_EQ(asked, asker.questions.size());
    EXPECT_NE(nullptr, dynamic_cast<RemoveItemUndo*>(undo.GetRecord()));
}

/// Counts the position changes a ruler view hears.
struct PositionsHeard : MeasurementListener {
    // Only PositionsChanged is counted; the other overrides are empty because the listener
    // interface requires them.
    void ItemChanged(ModelItem*) override {}
    void ItemDeleted(ModelItem*) override {}
    void PositionRemoving(Measurement*, Position*) override {}
    void PositionsChanged(Measurement*) override { ++changes; }
    int changes = 0;
};

// The test deletes an alternative, a reference alternative and a criterion, undoes each delete,
// and checks that every ruler value comes back in memory and in the file.
TEST_F(ItemCommandsTest, UndoOfADeleteGivesBackEveryValueTheDeleteTook) {
    Open(wxS("CommandsUndoValues"));
    DecisionMaker* anna = AddDecisionMaker(*model, wxS("Anna"), 1);
    Alternative* house = AddAlternative(*model, wxS("House"));
    Alternative* flat = AddAlternative(*model, wxS("Flat"));
    // The last argument makes Ideal a reference alternative, which only the reference ruler
    // places.
    Alternative* ideal = AddAlternative(*model, wxS("Ideal"), wxString(), true);
    Criterion* space = AddCriterion(*model, Root(), wxS("Space"));
    Criterion* price = AddCriterion(*model, Root(), wxS("Price"));
    Criterion* garden = AddCriterion(*model, Root(), wxS("Garden"));
    Measurement* mine =
        AddMeasurement(*model, space, wxS("Mine"), MeasurementRating, false, user, {{house, 70.0}, {flat, 30.0}});
    Measurement* hers =
        AddMeasurement(*model, space, wxS("Hers"), MeasurementRating, false, anna, {{house, 40.0}, {flat, 60.0}});
    Measurement* cost =
        AddMeasurement(*model, price, wxS("Cost"), MeasurementRating, false, user, {{house, 20.0}, {flat, 90.0}});
    AddMeasurement(*model, garden, wxS("Lawn"), MeasurementRating, false, user, {{house, 55.0}, {flat, 5.0}});
    Measurement* weights = AddMeasurement(*model, Root(), wxS("W"), MeasurementCriteriaWeighting, false, user,
                                          {{space, 2.0}, {price, 1.0}, {garden, 3.0}});
    // A reference ruler hangs on no criterion and places Ideal at 100.
    Measurement* reference =
        AddMeasurement(*model, nullptr, wxS("Ref"), MeasurementRating, true, user, {{ideal, 100.0}});
    // One ruler whose values are not in memory: the file must hold them again.
    cost->Unload();
    // Listens on Mine, which places House, so the test can check that an Undo tells listeners that
    // positions changed.
    PositionsHeard heard;
    mine->AddListener(&heard);

    // Each case names the item to delete, the name to look it up by on rulers, and the value each
    // ruler held for it before the delete.
    struct Case {
        ModelItem* item;
        wxString name;
        std::vector<std::pair<Measurement*, double>> values;
    };
    const Case cases[] = {
        {house, wxS("House"), {{mine, 70.0}, {hers, 40.0}, {cost, 20.0}}},
        {ideal, wxS("Ideal"), {{reference, 100.0}}},
        {price, wxS("Price"), {{weights, 1.0}}},
    };
    // Each delete is undone before the next case runs, so every case starts from the full model.
    for (const Case& c : cases) {
        asker.answers = {true};
        ASSERT_TRUE(commands.DeleteItem(c.item, true)) << c.name;
        for (const auto& [ruler, value] : c.values) {
            // An unloaded ruler such as Cost is not checked after the delete; a loaded ruler must
            // give -1, which is the value expected for a name it no longer places.
            if (ruler->IsLoaded()) {
                EXPECT_EQ(-1.0, ValueOf(*model, ruler, c.name)) << c.name << " on " << ruler->GetName();
            }
        }
        // After the Undo, every listed ruler gives its old value again, including Cost, whose
        // values had been unloaded before the delete.
        ASSERT_TRUE(undo.Undo(nullptr)) << c.name;
        for (const auto& [ruler, value] : c.values)
            EXPECT_EQ(value, ValueOf(*model, ruler, c.name)) << c.name << " on " << ruler->GetName();
    }
    // The House case puts a value back on Mine, which the listener must have heard.
    EXPECT_GE(heard.changes, 1);
    mine->RemoveListener(&heard);
    // Price was deleted and restored by the last case; its rating Cost must again place House at
    // 20.
    Criterion* priceBack = Root()->FindChildByName(wxS("Price"));
    ASSERT_NE(nullptr, priceBack);
    ASSERT_EQ(1u, priceBack->GetMeasurementCount());
    EXPECT_EQ(20.0, ValueOf(*model, priceBack->GetMeasurement(0), wxS("House")));
    EXPECT_TRUE(asker.errors.empty());
    EXPECT_TRUE(sink.errors.empty());

    // What memory shows is what the file holds.
    std::unique_ptr<Model> reopened = OpenModel(wxS("CommandsUndoValues"), false);
    Criterion* spaceAgain = reopened->GetRootCriterion()->FindChildByName(wxS("Space"));
    ASSERT_NE(nullptr, spaceAgain);
    // The criterion's rulers are read before they are counted.
    reopened->LoadCriterion(spaceAgain);
    ASSERT_EQ(2u, spaceAgain->GetMeasurementCount());
    for (size_t i = 0; i < 2; ++i) {
        Measurement* ruler = spaceAgain->GetMeasurement(i);
        // Mine placed House at 70 and Hers at 40; the ruler's name decides which value is
        // expected.
        EXPECT_EQ(ruler->GetName() == wxS("Mine") ? 70.0 : 40.0, ValueOf(*reopened, ruler, wxS("House")));
    }
    Measurement* weightsAgain = reopened->GetRootCriterion()->GetMeasurement(0);
    ASSERT_NE(nullptr, weightsAgain);
    // Price's place on the root's weighting, 1, is back in the file.
    EXPECT_EQ(1.0, ValueOf(*reopened, weightsAgain, wxS("Price")));
    reopened->Close();
}

// A move deletes the criterion, which takes its places on the parent's
// weightings, or those weightings with an only child, and then reads it in
// at the new place. When that fails, the file is rolled back and the model
// read again: everything is where it was, under the same ids, and no line
// tells of a delete that did not stand.
TEST_F(ItemCommandsTest, AFailedMoveIsTakenBackWhole) {
    // The sibling flag decides whether Comfort also has Light, and so whether the weighting W
    // weighs one child or two.
    struct Case {
        const char* what;
        bool sibling;
        // A %d stands for the id of the criterion the move goes under.
        const wchar_t* refusal;
    };
    const Case cases[] = {
        {"only child, criterion refused", false,
         L"CREATE TEMP TRIGGER refuse BEFORE INSERT ON Criterion WHEN NEW.ParentID = %d "
         L"BEGIN SELECT RAISE(ABORT, 'no'); END"},
        {"with a sibling, criterion refused", true,
         L"CREATE TEMP TRIGGER refuse BEFORE INSERT ON Criterion WHEN NEW.ParentID = %d "
         L"BEGIN SELECT RAISE(ABORT, 'no'); END"},
        // The criterion goes in at the new place, its rating does not.
        {"with a sibling, ruler refused", true,
         L"CREATE TEMP TRIGGER refuse BEFORE INSERT ON Ruler "
         L"WHEN (SELECT ParentID FROM Criterion WHERE ID = NEW.CriterionID) = %d "
         L"BEGIN SELECT RAISE(ABORT, 'no'); END"},
        // Nowhere takes it, the old place included.
        {"only child, refused everywhere", false,
         L"CREATE TEMP TRIGGER refuse BEFORE INSERT ON Criterion BEGIN SELECT RAISE(ABORT, 'no'); END"},
    };
    // Each case gets its own numbered file, so what one case leaves behind cannot affect the next.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString file = wxString::Format(wxS("CommandsMoveRefused%d"), ++number);
        // The log is detached from the previous case's model before Open replaces that model.
        if (model)
            model->RemoveObserver(&log);
        Open(file);
        Alternative* house = AddAlternative(*model, wxS("House"));
        Criterion* comfort = AddCriterion(*model, Root(), wxS("Comfort"));
        Criterion* space = AddCriterion(*model, comfort, wxS("Space"));
        Criterion* light = c.sibling ? AddCriterion(*model, comfort, wxS("Light")) : nullptr;
        Criterion* elsewhere = AddCriterion(*model, Root(), wxS("Elsewhere"));
        AddMeasurement(*model, space, wxS("Size"), MeasurementRating, false, user, {{house, 80.0}});
        if (light)
            AddMeasurement(*model, comfort, wxS("W"), MeasurementCriteriaWeighting, false, user,
                           {{space, 2.0}, {light, 3.0}});
        else
            AddMeasurement(*model, comfort, wxS("W"), MeasurementCriteriaWeighting, false, user, {{space, 2.0}});
        // Kept so the test can show that the rolled-back criterion returns under the same id.
        const int spaceId = space->GetID();
        wxString refusal(c.refusal);
        // The refusal text is made concrete by a plain text replacement: if Elsewhere's id is 7,
        // the clause becomes "WHEN NEW.ParentID = 7".
        refusal.Replace(wxS("%d"), wxString::Format(wxS("%d"), elsewhere->GetID()));
        ASSERT_TRUE(model->GetStore().GetDatabase().GetConnection()->ExecSql(refusal));
        // Cleared so the check below shows that the failed move leaves the model unmodified.
        model->SetModified(false);
        asker.errors.clear();
        sink.lines.clear();
        log.events.clear();

        // The move must fail and tell the user exactly once, through the asker.
        EXPECT_FALSE(commands.MoveItem(space, elsewhere, ItemKindCriterion));
        EXPECT_EQ((std::vector<wxString>{
                      wxS("The criterion \"Space\" could not be moved there and was put back where it was.")}),
                  asker.errors);
        // The streamed front() is only evaluated when the assertion fails, which is when the list
        // is not empty.
        EXPECT_TRUE(sink.lines.empty()) << sink.lines.front();
        ASSERT_FALSE(log.events.empty());
        // A rollback ends with the model read again, and that reload is the last thing announced.
        EXPECT_EQ(wxS("reloaded"), log.events.back());
        // The reload leaves no undo record behind.
        EXPECT_EQ(nullptr, undo.GetRecord());
        EXPECT_FALSE(model->IsModified());
        // The trigger is dropped before the reopened model and the checks below work on the file.
        ASSERT_TRUE(model->GetStore().GetDatabase().GetConnection()->ExecSql(wxS("DROP TRIGGER IF EXISTS refuse")));

        // In memory and in the file alike.
        std::unique_ptr<Model> reopened = OpenModel(file, false);
        // The same checks run on the model in memory and on a fresh read of the file.
        for (Model* shown : {model.get(), reopened.get()}) {
            SCOPED_TRACE(shown == model.get() ? "in memory" : "in the file");
            shown->LoadCriterion(shown->GetRootCriterion());
            Criterion* parent = shown->GetRootCriterion()->FindChildByName(wxS("Comfort"));
            ASSERT_NE(nullptr, parent);
            shown->LoadCriterion(parent);
            // Comfort keeps Space, plus Light when there was a sibling.
            EXPECT_EQ(c.sibling ? 2u : 1u, parent->GetChildCount());
            Criterion* back = parent->FindChildByName(wxS("Space"));
            ASSERT_NE(nullptr, back);
            EXPECT_EQ(spaceId, back->GetID());
            shown->LoadCriterion(back);
            ASSERT_EQ(1u, back->GetMeasurementCount());
            EXPECT_EQ(80.0, ValueOf(*shown, back->GetMeasurement(0), wxS("House")));
            ASSERT_EQ(1u, parent->GetMeasurementCount());
            Measurement* weights = parent->GetMeasurement(0);
            EXPECT_EQ(wxS("W"), weights->GetName());
            // W weighs Space at 2 again, even in the only-child case, where the delete had taken W
            // away.
            EXPECT_EQ(2.0, ValueOf(*shown, weights, wxS("Space")));
            if (c.sibling) {
                EXPECT_EQ(3.0, ValueOf(*shown, weights, wxS("Light")));
            }
            Criterion* away = shown->GetRootCriterion()->FindChildByName(wxS("Elsewhere"));
            ASSERT_NE(nullptr, away);
            shown->LoadCriterion(away);
            // Elsewhere got nothing from the failed move.
            EXPECT_EQ(0u, away->GetChildCount());
        }
        reopened->Close();
    }
}

// Items that could not arrive whole are not moved at all: a name that the
// file holds but the reader refuses (a file made elsewhere) is found before
// anything is deleted; a ruler that the new place would leave out (another
// decision maker's criteria weighting, which this weighting mode does not
// let the user make) takes the move back.
TEST_F(ItemCommandsTest, AMoveThatCannotArriveWholeLeavesEverythingInPlace) {
    Open(wxS("CommandsMoveWhole"));
    DecisionMaker* anna = AddDecisionMaker(*model, wxS("Anna"), 1);
    Alternative* house = AddAlternative(*model, wxS("House"));
    Criterion* location = AddCriterion(*model, Root(), wxS("Location"));
    Criterion* commute = AddCriterion(*model, location, wxS("Commute"));
    Criterion* schools = AddCriterion(*model, location, wxS("Schools"));
    Criterion* comfort = AddCriterion(*model, Root(), wxS("Comfort"));
    Criterion* space = AddCriterion(*model, comfort, wxS("Space"));
    Criterion* light = AddCriterion(*model, comfort, wxS("Light"));
    AddCriterion(*model, Root(), wxS("Elsewhere"));
    AddMeasurement(*model, commute, wxS("Time"), MeasurementRating, false, user, {{house, 60.0}});
    AddMeasurement(*model, location, wxS("W"), MeasurementCriteriaWeighting, false, user,
                   {{commute, 2.0}, {schools, 3.0}});
    // Anna's criteria weighting on Comfort; the weighting mode checked below does not let the user
    // make such a weighting, so a move that would need one cannot arrive whole.
    AddMeasurement(*model, comfort, wxS("Hers"), MeasurementCriteriaWeighting, false, anna,
                   {{space, 1.0}, {light, 4.0}});
    const int commuteId = commute->GetID();
    const int comfortId = comfort->GetID();
    // Writes a name with '/' straight into the file, bypassing the commands, so the model holds a
    // name that the reader refuses.
    ASSERT_TRUE(model->GetStore().GetDatabase().GetConnection()->ExecSql(
        wxString::Format(wxS("UPDATE Criterion SET Name = 'Commute/Time' WHERE ID = %d"), commuteId)));
    // Reads the file again so that memory shows the name written behind the model's back.
    ASSERT_TRUE(model->Reload());
    ASSERT_NE(WeightingModeEditWeightings, model->GetWeightParadigm());

    // A criterion anywhere in the tree, loaded on the way.
    std::function<Criterion*(Model&, Criterion*, const wxString&)> find = [&](Model& in, Criterion* under,
                                                                              const wxString& name) -> Criterion* {
        in.LoadCriterion(under);
        if (under->GetName() == name)
            return under;
        for (size_t i = 0; i < under->GetChildCount(); ++i)
            if (Criterion* found = find(in, under->GetChild(i), name))
                return found;
        return nullptr;
    };
    auto expectInPlace = [&](Model& shown) {
        Criterion* timeCriterion = find(shown, shown.GetRootCriterion(), wxS("Commute/Time"));
        ASSERT_NE(nullptr, timeCriterion);
        EXPECT_EQ(commuteId, timeCriterion->GetID());
        EXPECT_EQ(wxS("Location"), timeCriterion->GetParent()->GetName());
        ASSERT_EQ(1u, timeCriterion->GetMeasurementCount());
        EXPECT_EQ(60.0, ValueOf(shown, timeCriterion->GetMeasurement(0), wxS("House")));
        // The parent's first ruler is the weighting W, which must still weigh both of Location's
        // children.
        Measurement* weights = timeCriterion->GetParent()->GetMeasurement(0);
        ASSERT_NE(nullptr, weights);
        EXPECT_EQ(2.0, ValueOf(shown, weights, wxS("Commute/Time")));
        EXPECT_EQ(3.0, ValueOf(shown, weights, wxS("Schools")));
        Criterion* comfortNow = find(shown, shown.GetRootCriterion(), wxS("Comfort"));
        ASSERT_NE(nullptr, comfortNow);
        EXPECT_EQ(comfortId, comfortNow->GetID());
        EXPECT_EQ(shown.GetRootCriterion(), comfortNow->GetParent());
        ASSERT_EQ(1u, comfortNow->GetMeasurementCount());
        EXPECT_EQ(wxS("Hers"), comfortNow->GetMeasurement(0)->GetName());
        EXPECT_EQ(4.0, ValueOf(shown, comfortNow->GetMeasurement(0), wxS("Light")));
        // Elsewhere must still be childless; the result of find is used directly here, and the
        // test relies on Elsewhere existing.
        EXPECT_EQ(0u, find(shown, shown.GetRootCriterion(), wxS("Elsewhere"))->GetChildCount());
    };

    struct Case {
        const char* what;
        const wchar_t* moved;
        const wchar_t* told;
        // A taken-back case deletes first and is then rolled back and read again; the other case
        // is refused before anything is deleted.
        bool takenBack; // deleted, then rolled back and read again
    };
    const Case cases[] = {
        {"a name the reader refuses", L"Commute/Time",
         L"The criterion \"Commute/Time\" was not moved and stays where it was: it holds a name, comment or value "
         L"that cannot be read back. A name cannot be empty, exceed 60 characters, or contain the characters '\\/:'.",
         false},
        {"a ruler the new place leaves out", L"Comfort",
         L"The criterion \"Comfort\" could not be moved there and was put back where it was.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record of another kind; it is compared by pointer below, to tell whether the
        // failed move kept it or dropped it.
        undo.SetRecord(std::make_unique<UndoRecord>(ItemKindAlternative));
        const UndoRecord* earlier = undo.GetRecord();
        model->SetModified(false);
        asker.errors.clear();
        sink.lines.clear();
        log.events.clear();
        // The criterion to move is found by name, anywhere in the tree.
        Criterion* item = find(*model, Root(), c.moved);
        ASSERT_NE(nullptr, item);
        EXPECT_FALSE(commands.MoveItem(item, find(*model, Root(), wxS("Elsewhere")), ItemKindCriterion));
        EXPECT_EQ(std::vector<wxString>{c.told}, asker.errors);
        EXPECT_TRUE(sink.lines.empty()) << sink.lines.front();
        EXPECT_TRUE(sink.errors.empty());
        // A rollback ends in a reload, and the reload drops the undo record.
        if (c.takenBack) {
            ASSERT_FALSE(log.events.empty());
            EXPECT_EQ(wxS("reloaded"), log.events.back());
            EXPECT_EQ(nullptr, undo.GetRecord());
        } else {
            EXPECT_TRUE(log.events.empty()) << log.events.front();
            EXPECT_EQ(earlier, undo.GetRecord());
        }
        EXPECT_FALSE(model->IsModified());
        expectInPlace(*model);
    }
    // The file must agree with memory after both cases.
    std::unique_ptr<Model> reopened = OpenModel(wxS("CommandsMoveWhole"), false);
    expectInPlace(*reopened);
    reopened->Close();
}

// A failure in the model file changes nothing in memory, announces nothing,
// is reported once and leaves the earlier undo record alone.
TEST_F(ItemCommandsTest, FailuresInTheFileChangeAndAnnounceNothing) {
    Open(wxS("CommandsFail"));
    Alternative* house = AddAlternative(*model, wxS("House"));
    Criterion* cost = AddCriterion(*model, Root(), wxS("Cost"));
    Measurement* price = AddMeasurement(*model, cost, wxS("Price"), MeasurementRating, false, user, {{house, 1.0}});
    // Every case below must leave this exact record in place.
    undo.SetRecord(std::make_unique<UndoRecord>(ItemKindAlternative));
    const UndoRecord* earlier = undo.GetRecord();
    log.events.clear();

    struct Case {
        const char* what;
        const wchar_t* event;
        const wchar_t* table;
        std::function<bool()> command;
    };
    const Case cases[] = {
        {"delete a ruler", L"DELETE", L"Ruler",
         [&] {
             return commands.DeleteItem(price, false);
         }},
        {"rename a ruler", L"UPDATE", L"Ruler",
         [&] {
             return commands.RenameItem(price, wxS("Cost now"));
         }},
        {"delete an alternative", L"DELETE", L"Alternative",
         [&] {
             return commands.DeleteItem(house, false);
         }},
        {"rename a criterion", L"UPDATE", L"Criterion",
         [&] {
             // The new name is Price, the same name as the ruler; only the trigger planted for the
             // case is meant to refuse it.
             return commands.RenameItem(cost, wxS("Price"));
         }},
        {"new alternative", L"INSERT", L"Alternative",
         [&] {
             return commands.NewAlternative(nullptr);
         }},
        // Refused at its last row, after its rating's: the rating stays too.
        {"delete a rated criterion", L"DELETE", L"Criterion",
         [&] {
             return commands.DeleteItem(cost, false);
         }},
    };
    // The cases share one model, one after another, so each relies on the earlier failures having
    // changed nothing.
    for (const Case& c : cases) {
        // Plants the refusal for this case's event and table, runs the command, and then drops the
        // trigger again.
        Refuse(c.event, c.table);
        const size_t reports = sink.errors.size();
        EXPECT_FALSE(c.command()) << c.what;
        // Each failure is reported exactly once, through the sink.
        EXPECT_EQ(reports + 1, sink.errors.size()) << c.what;
        EXPECT_TRUE(log.events.empty()) << c.what << ": " << (log.events.empty() ? "" : log.events[0].utf8_str());
        EXPECT_EQ(earlier, undo.GetRecord()) << c.what;
        ASSERT_TRUE(model->GetStore().GetDatabase().GetConnection()->ExecSql(wxS("DROP TRIGGER refuse")));
    }
    // After all the cases, memory still holds the rating, the original names and the alternative.
    EXPECT_EQ(1u, cost->GetMeasurementCount());
    EXPECT_EQ(wxS("Price"), price->GetName());
    EXPECT_EQ(wxS("Cost"), cost->GetName());
    EXPECT_NE(nullptr, model->FindAlternative(wxS("House")));
    // The file still has one ruler and the one value it placed.
    EXPECT_EQ(1, model->GetStore().GetDatabase().GetConnection()->Scalar(wxS("SELECT COUNT(*) FROM Ruler")));
    EXPECT_EQ(1, model->GetStore().GetDatabase().GetConnection()->Scalar(wxS("SELECT COUNT(*) FROM RulerValues")));
}

TEST_F(ItemCommandsTest, RenamesAreCheckedAnnouncedAndUndone) {
    Open(wxS("CommandsRename"));
    Alternative* house = AddAlternative(*model, wxS("House"));
    AddAlternative(*model, wxS("Flat"));
    log.events.clear();

    // The name rule and a clash: told through the asker, nothing changes.
    EXPECT_FALSE(commands.RenameItem(house, wxS("a/b")));
    // This name differs from "Flat" only in case and is still refused as a clash.
    EXPECT_FALSE(commands.RenameItem(house, wxS("flat")));
    // Both refusals reach the user through the asker, and neither one announces anything.
    EXPECT_EQ(2u, asker.errors.size());
    EXPECT_TRUE(log.events.empty());

    ASSERT_TRUE(commands.RenameItem(house, wxS("Villa")));
    // The change is announced after the rename, so the log shows the new name.
    EXPECT_EQ((std::vector<wxString>{wxS("changed Villa")}), log.events);
    EXPECT_EQ(wxS("Alternative \"House\" renamed to \"Villa\"."), sink.lines.back());
    // The Undo renames the item back and announces it under its old name.
    ASSERT_TRUE(undo.Undo(nullptr));
    EXPECT_EQ(wxS("House"), house->GetName());
    EXPECT_EQ(wxS("changed House"), log.events.back());
}

// A read that fails half way is rolled back: the model reloads itself and
// says so before and after, and no undo record survives it.
TEST_F(ItemCommandsTest, AFailedImportAnnouncesTheReload) {
    Open(wxS("CommandsReload"));
    AddAlternative(*model, wxS("Kept"));
    // A record that the failed import is expected to drop.
    undo.SetRecord(std::make_unique<UndoRecord>(ItemKindAlternative));
    const wxString path = testenv::TempDir() + wxS("/CommandsReload.orvexexp");
    {
        std::unique_ptr<Model> source = OpenModel(wxS("CommandsReloadSource"));
        AddAlternative(*source, wxS("One"));
        AddAlternative(*source, wxS("Two"));
        ModelXMLDocument writer(source.get(), nullptr, nullptr);
        ASSERT_TRUE(writer.SaveFile(path));
    }
    // Allow is called on the connection before a trigger is stored in the file itself rather than
    // as TEMP.
    ASSERT_TRUE(filetriggers::Allow(model->GetStore().GetDatabase().GetConnection()));
    // Only the row for Two is refused, so One goes in first and the read fails half way.
    ASSERT_TRUE(model->GetStore().GetDatabase().GetConnection()->ExecSql(
        wxS("CREATE TRIGGER refuse BEFORE INSERT ON Alternative WHEN NEW.Name = 'Two' "
            "BEGIN SELECT RAISE(ABORT, 'no'); END")));
    log.events.clear();
    // The reader works through the commands and answers its questions from the scripted confirms.
    ModelXMLDocument reader(model.get(), &commands, asker.GetConfirmFunction());
    reader.GetImportRules().alternatives.SetMode(MergeKeep, MergeCreate);
    EXPECT_NE(ImportSucceeded, reader.Read(path));
    // One is announced as added before the failure; the last two events are the reload's before
    // and after.
    ASSERT_GE(log.events.size(), 3u);
    EXPECT_EQ(wxS("added One"), log.events.front());
    EXPECT_EQ(wxS("reloading"), log.events[log.events.size() - 2]);
    EXPECT_EQ(wxS("reloaded"), log.events.back());
    EXPECT_EQ(nullptr, undo.GetRecord());
    // The rollback took One away, while the earlier alternative Kept stays.
    EXPECT_EQ(nullptr, model->FindAlternative(wxS("One")));
    EXPECT_NE(nullptr, model->FindAlternative(wxS("Kept")));
}

TEST_F(ItemCommandsTest, NewItemsLogTheirNamesAndLeaveAnAddRecord) {
    Open(wxS("NewItems"));
    Alternative* first = nullptr;
    ASSERT_TRUE(commands.NewAlternative(nullptr, &first));
    ASSERT_NE(nullptr, first);
    // A template with id -1 that is marked as a reference; the log line names it as a reference
    // alternative.
    Alternative reference(-1, wxS("Anchor"));
    reference.SetReference(true);
    Alternative* anchor = nullptr;
    ASSERT_TRUE(commands.NewAlternative(&reference, &anchor));
    // A second template with the name already taken; the command names the new item "Copy of
    // Anchor", as the expected lines show.
    Alternative copy(-1, wxS("Anchor"));
    Alternative* second = nullptr;
    ASSERT_TRUE(commands.NewAlternative(&copy, &second));

    // The third argument makes Cost preferred lower, unlike its parent; the comments go in with
    // the template.
    Criterion templ(-1, wxS("Cost"), false);
    templ.SetComments(wxS("per year"));
    Criterion* cost = nullptr;
    ASSERT_TRUE(commands.NewCriterion(Root(), &templ, &cost));
    ASSERT_NE(nullptr, cost);
    EXPECT_FALSE(cost->IsPreferredHigher()); // the template's direction, not the parent's
    Measurement* rating = nullptr;
    ASSERT_TRUE(commands.NewMeasurement(MeasurementRating, cost, nullptr, &rating));
    ASSERT_NE(nullptr, rating);

    // One line per new item, in creation order; the default names are read back from the items
    // themselves.
    const std::vector<wxString> expected = {
        wxS("New alternative '") + first->GetName() + wxS("' added."),
        wxS("New reference alternative 'Anchor' added."),
        wxS("New alternative 'Copy of Anchor' added."),
        wxS("New criterion 'Cost' added."),
        wxS("New rating '") + rating->GetName() + wxS("' added."),
    };
    EXPECT_EQ(expected, sink.lines);
    // The keeper holds only the last add, the rating, with its kind and item.
    auto* record = dynamic_cast<AddItemUndo*>(undo.GetRecord());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(ItemKindRating, record->GetKind());
    EXPECT_EQ(rating, record->GetItem());

    // The stored criterion keeps its direction.
    std::unique_ptr<Model> reopened = OpenModel(wxS("NewItems"), false);
    reopened->LoadCriterion(reopened->GetRootCriterion());
    Criterion* stored = reopened->GetRootCriterion()->FindChildByName(wxS("Cost"));
    ASSERT_NE(nullptr, stored);
    EXPECT_FALSE(stored->IsPreferredHigher());
    EXPECT_EQ(wxS("per year"), stored->GetComments());
}

TEST_F(ItemCommandsTest, UndoOfAnAddDeletesTheItemAndForgetsItemsDeletedMeanwhile) {
    Open(wxS("UndoAdd"));
    Alternative* alternative = nullptr;
    ASSERT_TRUE(commands.NewAlternative(nullptr, &alternative));
    const wxString name = alternative->GetName();
    // Undoing an add deletes the item and logs it as a delete.
    EXPECT_TRUE(undo.Undo(nullptr));
    EXPECT_EQ(0u, model->GetAlternatives()->GetCount());
    EXPECT_EQ(wxS("Alternative \"") + name + wxS("\" deleted."), sink.lines.back());
    EXPECT_FALSE(undo.CanUndo(nullptr));

    // A record whose item was deleted by something that records nothing
    // does nothing.
    ASSERT_TRUE(commands.NewAlternative(nullptr, &alternative));
    // This delete passes false; the record of the earlier add is still held afterwards.
    ASSERT_TRUE(commands.DeleteItem(alternative, false));
    ASSERT_TRUE(undo.CanUndo(nullptr));
    // The record is still offered, but its item has gone, so the Undo does nothing and returns
    // false.
    EXPECT_FALSE(undo.Undo(nullptr));
}

TEST_F(ItemCommandsTest, CheckNewMeasurementWithItsMessages) {
    Open(wxS("Check"));
    DecisionMaker* anna = AddDecisionMaker(*model, wxS("Anna"), 1);
    Criterion* leaf = AddCriterion(*model, Root(), wxS("Leaf"));
    AddMeasurement(*model, leaf, wxS("R"), MeasurementRating, false, user, {});
    // The user's id, compared with Anna's to tell one's own rulers from another's.
    const int me = user->GetID();
    struct Case {
        const char* name;
        Criterion* criterion;
        ModelItemKind kind;
        int decisionMaker;
        bool allowed;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"second rating", leaf, ItemKindRating, me, false, L"Only one rating can be created per criterion."},
        {"another's rating", leaf, ItemKindRating, anna->GetID(), true, nullptr},
        {"rating on the root", Root(), ItemKindRating, me, false,
         L"Cannot add a rating to a criterion that already has child criteria.\nTo add a rating, remove these child "
         L"criteria first."},
        {"weighting on a leaf", leaf, ItemKindWeighting, me, false, nullptr},
        {"weighting for another", Root(), ItemKindWeighting, anna->GetID(), false, nullptr},
        {"weighting on the root", Root(), ItemKindWeighting, me, true, nullptr},
        {"decision-maker weighting on a leaf", leaf, ItemKindDMWeighting, me, false,
         L"Cannot add a decision maker weighting on this criterion."},
        {"decision-maker weighting on the root", Root(), ItemKindDMWeighting, me, true, nullptr},
        {"reference rating", nullptr, ItemKindReferenceRating, me, true, nullptr},
        {"rating without criterion", nullptr, ItemKindRating, me, false, nullptr},
    };
    // Each case is checked twice. Quiet (false) must never tell anything; with messages (true) a
    // case tells exactly its message, and a refusal without one tells nothing.
    for (const Case& c : cases) {
        asker.errors.clear();
        EXPECT_EQ(c.allowed, commands.CheckNewMeasurement(c.criterion, c.kind, c.decisionMaker, false)) << c.name;
        EXPECT_TRUE(asker.errors.empty()) << c.name;
        EXPECT_EQ(c.allowed, commands.CheckNewMeasurement(c.criterion, c.kind, c.decisionMaker, true)) << c.name;
        if (c.message) {
            ASSERT_EQ(1u, asker.errors.size()) << c.name;
            EXPECT_EQ(wxString(c.message), asker.errors[0]) << c.name;
        } else {
            EXPECT_TRUE(asker.errors.empty()) << c.name;
        }
    }

    // A read-only user may add nothing, and is told nothing here.
    asker.errors.clear();
    // With the read-only role even a reference rating, allowed above, is refused, and no message
    // is shown.
    model->GetPermissionChecker().SetRole(Role::ReadOnly);
    EXPECT_FALSE(commands.CheckNewMeasurement(nullptr, ItemKindReferenceRating, me, true));
    EXPECT_TRUE(asker.errors.empty());
}

TEST_F(ItemCommandsTest, NoChildCriterionUnderARatedLeaf) {
    Open(wxS("RatedLeaf"));
    Criterion* leaf = AddCriterion(*model, Root(), wxS("Leaf"));
    AddMeasurement(*model, leaf, wxS("R"), MeasurementRating, false, user, {});
    Criterion* created = nullptr;
    // A rated leaf cannot take a child: nothing is created, the out pointer stays null, and the
    // reason is told once.
    EXPECT_FALSE(commands.NewCriterion(leaf, nullptr, &created));
    EXPECT_EQ(nullptr, created);
    EXPECT_EQ(0u, leaf->GetChildCount());
    const std::vector<wxString> told = {wxS("Cannot add a child criterion to a criterion that contains ratings.")};
    EXPECT_EQ(told, asker.errors);
    // A null parent is refused as well.
    EXPECT_FALSE(commands.NewCriterion(nullptr, nullptr, &created)); // no tree selection to stand in
}

/// The model XML of a criterion "Group" whose criteria C1 to C<count> each
/// rate the alternative House, written from a model of its own; empty when
/// it could not be written.
wxString RatedGroupText(const wxString& sourceName, int count = 3) {
    // Each Ci rates House at 10 times i, so C1 gives 10, C2 gives 20 and C3 gives 30; with the
    // default count of 3, the text holds four criteria.
    std::unique_ptr<Model> source = OpenModel(sourceName);
    Alternative* house = AddAlternative(*source, wxS("House"));
    DecisionMaker* me = source->GetDecisionMakers().FindById(source->GetCurrentUser().GetID());
    Criterion* top = AddCriterion(*source, source->GetRootCriterion(), wxS("Group"));
    // The criteria and ratings go in inside one change unit, committed once below.
    ModelChangeUnit unit(source.get());
    for (int i = 1; i <= count; ++i) {
        Criterion* rated = AddCriterion(*source, top, wxString::Format(wxS("C%d"), i));
        AddMeasurement(*source, rated, wxS("R"), MeasurementRating, false, me, {{house, 10.0 * i}});
    }
    EXPECT_TRUE(unit.Commit());
    ModelXMLDocument writer(source.get(), nullptr, nullptr);
    // An empty string signals that writing failed, and every caller asserts that it is not empty.
    const wxString text = writer.WriteCriterion(top) ? writer.ToString() : wxString();
    source->Close();
    return text;
}

// A pasted group of rated criteria whose last one also carries a child: the
// criteria before it stay, and the user is told what did not go in, in
// whichever order the text gives the last one's rating and child.
TEST_F(ItemCommandsTest, APasteThatFailsPartWaySaysWhat) {
    const wxString group = RatedGroupText(wxS("PastePartSource"));
    ASSERT_FALSE(group.empty());
    const wxString child = wxS("<Criterion Name=\"Child\" IsPreferenceIncreasing=\"1\"><Comment/></Criterion>");
    // The position of C3's name attribute, where the two searches below start, so they find C3's
    // parts rather than C1's.
    const int last = group.Find(wxS("Name=\"C3\""));
    ASSERT_NE(wxNOT_FOUND, last);
    wxString childFirst = group;
    // Adding 10, the length of "</Comment>", puts the child right after C3's comment, before its
    // rating.
    childFirst.insert(childFirst.find(wxS("</Comment>"), last) + 10, child);
    wxString ratingFirst = group;
    // Adding 14, the length of "</Measurement>", puts the child right after C3's rating.
    ratingFirst.insert(ratingFirst.find(wxS("</Measurement>"), last) + 14, child);
    wxString badName = group;
    // A slash in C3's name makes the whole text unreadable for the model.
    badName.Replace(wxS("Name=\"C3\""), wxS("Name=\"C/3\""));

    struct Case {
        const char* what;
        wxString text;
        bool read;
        const wchar_t* told;
        std::vector<const wchar_t*> in;   // the criteria pasted
        const wchar_t* trigger = nullptr; // planted in the file first
    };
    const Case cases[] = {
        {"rating before the child",
         ratingFirst,
         false,
         L"Cannot add a child criterion to a criterion that contains ratings.",
         {L"Group", L"C1", L"C2", L"C3"}},
        {"child before the rating",
         childFirst,
         true,
         L"The pasted data was added, but these items were left out:\nRating \"R\" (Criteria\\Group\\C3)",
         {L"Group", L"C1", L"C2", L"C3", L"Child"}},
        // Refused before anything goes in, and not by a command.
        {"a name the model refuses",
         badName,
         false,
         L"The pasted data could not be added in whole: it is invalid or could not be stored. What went in before the "
         L"failure stays.",
         {}},
        // The file ends the paste's transaction half way: none of it stays.
        {"the file's rollback",
         group,
         false,
         L"The pasted data could not be stored, and none of it was added.",
         {},
         L"CREATE TRIGGER Refuse AFTER INSERT ON Criterion WHEN NEW.Name = 'C2' BEGIN SELECT RAISE(ROLLBACK, "
         L"'refused'); END"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (model)
            model->RemoveObserver(&log);
        // Each case pastes into a fresh file that holds House, so the rated criteria find their
        // alternative.
        Open(wxString::Format(wxS("PastePart%d"), ++number));
        AddAlternative(*model, wxS("House"));
        // A stored trigger is committed before the paste, so the paste's own transaction meets it.
        if (c.trigger) {
            DBConnection* connection = model->GetStore().GetDatabase().GetConnection();
            ASSERT_TRUE(filetriggers::Allow(connection));
            ASSERT_TRUE(connection->ExecSql(c.trigger));
            connection->CommitTrans();
        }
        asker.errors.clear();
        // The return value tells whether the read counted as done: true only when the criteria all
        // went in and only the rating was left out.
        EXPECT_EQ(c.read, commands.PasteText(ItemKindCriterion, Root(), c.text.utf8_str().data(), false));
        // Each case tells the user exactly one message.
        EXPECT_EQ(std::vector<wxString>{c.told}, asker.errors);
        std::vector<wxString> in;
        // Collects the names depth first, parents before children, loading each criterion before
        // reading its children; for the first case this yields Group, C1, C2 and C3.
        std::function<void(Criterion*)> walk = [&](Criterion* under) {
            model->LoadCriterion(under);
            for (size_t i = 0; i < under->GetChildCount(); ++i) {
                in.push_back(under->GetChild(i)->GetName());
                walk(under->GetChild(i));
            }
        };
        walk(Root());
        EXPECT_EQ(std::vector<wxString>(c.in.begin(), c.in.end()), in);
    }
}

/// Every row of the model file that an item command changes, in one line.
std::string FileContent(const wxString& path) {
    // Criteria as "id parent name" with '-' for no parent, alternatives and both kinds of rulers,
    // each ordered by ID, and then the count and total of each values table, joined by " / ".
    // Empty tables give empty text, so two equal strings mean the same rows; one value of 40 gives
    // "1 40.0".
    return testfiles::Rows(
        path,
        "SELECT (SELECT ifnull(group_concat(ID || ' ' || ifnull(ParentID, '-') || ' ' || Name, ', '), '') FROM (SELECT "
        "* FROM Criterion ORDER BY ID)) || ' / ' || (SELECT ifnull(group_concat(ID || ' ' || Name, ', '), '') FROM "
        "(SELECT * FROM Alternative ORDER BY ID)) || ' / ' || (SELECT ifnull(group_concat(ID || ' ' || CriterionID || "
        "' ' || Name, ', '), '') FROM (SELECT * FROM Ruler ORDER BY ID)) || ' / ' || (SELECT ifnull(group_concat(ID || "
        "' ' || CriterionID || ' ' || Name, ', '), '') FROM (SELECT * FROM WeightRuler ORDER BY ID)) || ' / ' || "
        "(SELECT count(*) || ' ' || total(Val) FROM RulerValues) || ' / ' || (SELECT count(*) || ' ' || total(Val) "
        "FROM WeightRulerValues)");
}

// What a paste makes elsewhere for the pasted item (an alternative its
// rating names, a criterion its weighting names) goes with it on Undo, in
// one commit: the file is as it was before the paste, row for row. A file
// that will not let the paste go keeps all of it.
TEST_F(ItemCommandsTest, UndoOfAPasteTakesBackWhatItMadeElsewhereInOneCommit) {
    const wxString group = RatedGroupText(wxS("MadeElsewhereSource"));
    ASSERT_FALSE(group.empty());
    // A rating that names Cabin, which the target model lacks, so the paste asks before creating
    // it.
    const wxString rating = wxS("<Measurement Name=\"R\" Type=\"0\" DecisionMaker=\"Default User\" SubType=\"0\">"
                                "<Comment/><RulerValue Name=\"House\" Value=\"40\"/>"
                                "<RulerValue Name=\"Cabin\" Value=\"70\"/></Measurement>");
    // A weighting that names Garden, which Comfort lacks, so the paste asks before creating that
    // criterion.
    const wxString weighting = wxS("<Measurement Name=\"W\" Type=\"1\" DecisionMaker=\"Default User\" SubType=\"0\">"
                                   "<Comment/><RulerValue Name=\"Space\" Value=\"1\"/>"
                                   "<RulerValue Name=\"Garden\" Value=\"3\"/></Measurement>");
    struct Case {
        const char* what;
        ModelItemKind kind;
        // A reference to the texts above, which live until the end of the test.
        const wxString& text;
        const wchar_t* target; // none: the root
        ModelItemKind madeKind;
        const wchar_t* made;
    };
    const Case cases[] = {
        {"a rated group into a model without its alternative", ItemKindCriterion, group, nullptr, ItemKindAlternative,
         L"House"},
        {"a rating naming an alternative the model lacks", ItemKindRating, rating, L"Empty", ItemKindAlternative,
         L"Cabin"},
        {"a weighting naming a criterion its criterion lacks", ItemKindWeighting, weighting, L"Comfort",
         ItemKindCriterion, L"Garden"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (model)
            model->RemoveObserver(&log);
        Open(wxString::Format(wxS("MadeElsewhere%d"), ++number));
        // Only the group case starts without House, so its paste has to create the alternative.
        if (c.kind != ItemKindCriterion)
            AddAlternative(*model, wxS("House"));
        AddCriterion(*model, Root(), wxS("Empty"));
        Criterion* comfort = AddCriterion(*model, Root(), wxS("Comfort"));
        AddCriterion(*model, comfort, wxS("Space"));
        Criterion* target = c.target ? Root()->FindChildByName(c.target) : Root();
        ASSERT_NE(nullptr, target);
        // Counts commits on this connection from here on.
        ASSERT_TRUE(commitcount::Watch(model->GetStore().GetDatabase().GetConnection()));
        const std::string before = FileContent(model->GetPath());
        const size_t lines = sink.lines.size();

        // One yes, for the single question about creating the missing item.
        asker.confirms = {ConfirmYes};
        ASSERT_TRUE(commands.PasteText(c.kind, target, c.text.utf8_str().data(), false));
        ASSERT_EQ(1u, asker.confirmQuestions.size());
        EXPECT_NE(wxNOT_FOUND, asker.confirmQuestions.back().Find(wxS("Create a new item?")));
        asker.confirmQuestions.clear();
        // The item the paste made elsewhere exists, either as an alternative or as a child of the
        // target.
        ASSERT_NE(nullptr, c.madeKind == ItemKindAlternative
                               ? static_cast<ModelItem*>(model->FindAlternative(c.made))
                               : static_cast<ModelItem*>(target->FindChildByName(c.made)));
        ASSERT_NE(before, FileContent(model->GetPath()));

        // The Undo below must take exactly one commit, whatever it removes.
        const int commits = commitcount::Commits();
        ASSERT_TRUE(undo.CanUndo(nullptr));
        EXPECT_TRUE(undo.Undo(nullptr));
        EXPECT_EQ(commits + 1, commitcount::Commits());
        // The file matches the state before the paste, row for row, including the item made
        // elsewhere.
        EXPECT_EQ(before, FileContent(model->GetPath()));
        EXPECT_EQ(nullptr, model->FindAlternative(c.made));
        EXPECT_EQ(nullptr, target->FindChildByName(c.made));
        EXPECT_FALSE(undo.CanUndo(nullptr));
        EXPECT_TRUE(asker.errors.empty());
        EXPECT_TRUE(sink.errors.empty());
        // The paste's lines, then the Undo's, one for what it took.
        EXPECT_NE(wxNOT_FOUND, sink.lines.back().Find(c.made)) << sink.lines.back();
        // The Undo's line comes after the paste's lines, so there are more lines than before.
        EXPECT_LT(lines, sink.lines.size());
    }

    // A file that refuses to let the made alternative go: the Undo is taken
    // back whole, the pasted group with it, and the user learns why.
    model->RemoveObserver(&log);
    Open(wxS("MadeElsewhereRefused"));
    asker.confirms = {ConfirmYes};
    ASSERT_TRUE(commands.PasteText(ItemKindCriterion, Root(), group.utf8_str().data(), false));
    const std::string pasted = FileContent(model->GetPath());
    // Any delete on Alternative is refused, so the Undo fails when it comes to House.
    Refuse(wxS("DELETE"), wxS("Alternative"));
    const size_t reports = sink.errors.size();
    // The Undo fails and changes no row; the failure is reported once, and both the group and
    // House remain.
    EXPECT_FALSE(undo.Undo(nullptr));
    EXPECT_EQ(pasted, FileContent(model->GetPath()));
    EXPECT_EQ(reports + 1, sink.errors.size());
    model->LoadCriterion(model->GetRootCriterion());
    EXPECT_NE(nullptr, model->GetRootCriterion()->FindChildByName(wxS("Group")));
    EXPECT_NE(nullptr, model->FindAlternative(wxS("House")));
}

// A criterion with everything below it leaves the file in one transaction,
// whether the user deletes it or undoes its paste, and comes back in one when
// the user undoes its delete: one commit, and a writer killed at any write of
// that commit leaves all of the change in the file or none.
TEST_F(ItemCommandsTest, ADeepRemovalOrItsTakeBackIsOneCommitThatAKillLeavesWholeOrNotAtAll) {
    // Three hundred rated criteria, so each change spans many writes to the file.
    constexpr int kRated = 300;
    const wxString group = RatedGroupText(wxS("DeepSource"), kRated);
    ASSERT_FALSE(group.empty());
    // Answers yes and deletes the pasted group; it returns false when the group is not found.
    const auto deleteGroup = [this] {
        asker.answers = {true};
        Criterion* pasted = Root()->FindChildByName(wxS("Group"));
        return pasted && commands.DeleteItem(pasted, true);
    };
    const auto undoLast = [this] {
        return undo.Undo(nullptr);
    };
    struct Case {
        const char* what;
        // After the paste, untimed and not killed; none: nothing.
        std::function<bool()> prepare;
        std::function<bool()> change;
    };
    const Case cases[] = {
        {"Delete, answered Yes", nullptr, deleteGroup},
        {"Undo of the paste", nullptr, undoLast},
        {"Undo of the Delete", deleteGroup, undoLast},
    };
    // Builds the same starting file for the measured run and for each killed child: a fresh model
    // with House and the pasted group, then the case's preparation, if any.
    const auto preparedModel = [&](const wxString& name, const Case& c) {
        if (model)
            model->RemoveObserver(&log);
        // Through the layer that counts (and, armed, kills at) the writes.
        crashvfs::KillAtWrite(0);
        Open(name);
        AddAlternative(*model, wxS("House"));
        // Fails when either the paste or the preparation fails.
        return commands.PasteText(ItemKindCriterion, Root(), group.utf8_str().data(), false) &&
               (!c.prepare || c.prepare());
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++number;
        // Untouched, for the commit, the writes it takes and what it leaves.
        const wxString name = wxString::Format(wxS("Deep%d"), number);
        // An untouched run, used for the commit count, the number of writes and the states before
        // and after.
        ASSERT_TRUE(preparedModel(name, c));
        ASSERT_TRUE(commitcount::Watch(model->GetStore().GetDatabase().GetConnection()));
        const std::string before = FileContent(model->GetPath());
        const int commits = commitcount::Commits();
        // The count read right after the change is taken as the number of writes that the change
        // made.
        crashvfs::KillAtWrite(0);
        ASSERT_TRUE(c.change());
        const int writes = crashvfs::WritesSoFar();
        // The whole change is exactly one commit.
        EXPECT_EQ(commits + 1, commitcount::Commits());
        const std::string after = FileContent(model->GetPath());
        ASSERT_NE(before, after);
        ASSERT_GT(writes, 0);

        // The same, killed at its first write, half way and at its last.
        for (const int killAt : {1, (writes + 1) / 2, writes}) {
            SCOPED_TRACE(killAt);
            const wxString killed = wxString::Format(wxS("Deep%d-%d"), number, killAt);
            // The child rebuilds the same change in its own file and dies at the chosen write,
            // while the parent inspects the file it leaves behind.
            const pid_t child = fork();
            if (child == 0) {
                // The parent's model is the parent's: left as it is.
                (void)model.release();
                // Exit code 2 means preparation failed, and exit code 3 means the change finished
                // without reaching the chosen write; the parent's assertion prints either.
                if (!preparedModel(killed, c))
                    _exit(2);
                crashvfs::KillAtWrite(killAt, std::string(killed.utf8_str()));
                c.change();
                // The chosen write never came.
                _exit(3);
            }
            int status = 0;
            ASSERT_EQ(child, waitpid(child, &status, 0));
            // Only death by SIGKILL counts; any other ending prints the exit status, or -1 when
            // there is none.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            const wxString path = testenv::TempDir() + wxS("/") + killed + wxS(".orvex");
            const std::string left = FileContent(path);
            // The killed file holds either the whole change or none of it, and passes SQLite's
            // integrity check.
            EXPECT_TRUE(left == before || left == after) << left.substr(0, 300);
            EXPECT_EQ("ok", testfiles::Rows(path, "PRAGMA integrity_check"));
        }
    }
}

// A take-back that the file refuses at its last rows, the deleted item's
// values on rulers that stayed, leaves nothing of itself: the file and the
// model are as the delete left them, no line tells of items that came back,
// and the user learns why.
TEST_F(ItemCommandsTest, ATakeBackRefusedAtItsLastRowsLeavesNothingOfItself) {
    struct Case {
        const char* what;
        const wchar_t* name;
        const wchar_t* refused; // the table whose inserts fail
    };
    const Case cases[] = {
        // The alternative, then its values on every rating.
        {"an alternative", L"House", L"RulerValues"},
        // The criterion with its rated children, then its place on the
        // root's weighting.
        {"a criterion with rated children", L"Comfort", L"WeightRulerValues"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (model)
            model->RemoveObserver(&log);
        Open(wxString::Format(wxS("TakeBackRefused%d"), ++number));
        Alternative* house = AddAlternative(*model, wxS("House"));
        Alternative* flat = AddAlternative(*model, wxS("Flat"));
        Criterion* comfort = AddCriterion(*model, Root(), wxS("Comfort"));
        Criterion* price = AddCriterion(*model, Root(), wxS("Price"));
        // Comfort gets two rated children, Space and Light, each of which places House and Flat.
        for (const wxChar* child : {wxS("Space"), wxS("Light")})
            AddMeasurement(*model, AddCriterion(*model, comfort, child), wxS("R"), MeasurementRating, false, user,
                           {{house, 70.0}, {flat, 20.0}});
        AddMeasurement(*model, price, wxS("Cost"), MeasurementRating, false, user, {{house, 10.0}, {flat, 90.0}});
        AddMeasurement(*model, Root(), wxS("W"), MeasurementCriteriaWeighting, false, user,
                       {{comfort, 2.0}, {price, 1.0}});
        // The case's name decides whether the alternative or the criterion is deleted.
        const bool alternative = wxString(c.name) == house->GetName();
        ModelItem* doomed = alternative ? static_cast<ModelItem*>(house) : comfort;
        asker.answers = {true};
        ASSERT_TRUE(commands.DeleteItem(doomed, true));
        // The file as the delete left it; the refused take-back must return to exactly this.
        const std::string deleted = FileContent(model->GetPath());
        const size_t lines = sink.lines.size();
        const size_t reports = sink.errors.size();
        // Inserts are refused only on the table that holds the take-back's last rows, so
        // everything before them has already gone in.
        Refuse(wxS("INSERT"), c.refused);
        log.events.clear();

        // The refused take-back changes no row and logs no line of items coming back, and it is
        // reported once through the sink, not the asker.
        EXPECT_FALSE(undo.Undo(nullptr));
        EXPECT_EQ(deleted, FileContent(model->GetPath()));
        EXPECT_EQ(lines, sink.lines.size()) << sink.lines.back();
        EXPECT_EQ(reports + 1, sink.errors.size());
        EXPECT_TRUE(asker.errors.empty()) << asker.errors.front();
        ASSERT_FALSE(log.events.empty());
        // The model is read again after the rollback, so the deleted item is still gone and no
        // undo is offered.
        EXPECT_EQ(wxS("reloaded"), log.events.back());
        model->LoadCriterion(Root());
        EXPECT_EQ(nullptr, alternative ? static_cast<ModelItem*>(model->FindAlternative(c.name))
                                       : Root()->FindChildByName(c.name));
        EXPECT_NE(nullptr, Root()->FindChildByName(wxS("Price")));
        EXPECT_FALSE(undo.CanUndo(nullptr));
    }
}

// One Undo takes back the whole paste, the pasted item and everything below
// it, or none is offered; a paste that cannot begin its unit adds nothing and
// says so.
TEST_F(ItemCommandsTest, UndoTakesBackAWholePasteAndAPasteThatCannotBeginAddsNothing) {
    const wxString group = RatedGroupText(wxS("PasteUndoSource"));
    ASSERT_FALSE(group.empty());
    Open(wxS("PasteUndo"));
    AddAlternative(*model, wxS("House"));
    // Reads one number from the file through the model's own connection.
    const auto count = [this](const wxChar* sql) {
        return model->GetStore().GetDatabase().GetConnection()->Scalar(sql);
    };
    const long long criteria = count(wxS("SELECT COUNT(*) FROM Criterion"));

    ASSERT_TRUE(commands.PasteText(ItemKindCriterion, Root(), group.utf8_str().data(), false));
    // Four new criteria: Group and C1 to C3.
    ASSERT_EQ(criteria + 4, count(wxS("SELECT COUNT(*) FROM Criterion")));
    // Three values, one from each Ci for House.
    ASSERT_EQ(3, count(wxS("SELECT COUNT(*) FROM RulerValues")));
    ASSERT_NE(nullptr, undo.GetRecord());
    // One Undo removes the group, the rating rulers and their values, and then holds no record.
    EXPECT_TRUE(undo.Undo(nullptr));
    EXPECT_EQ(criteria, count(wxS("SELECT COUNT(*) FROM Criterion")));
    EXPECT_EQ(0, count(wxS("SELECT COUNT(*) FROM Ruler")));
    EXPECT_EQ(0, count(wxS("SELECT COUNT(*) FROM RulerValues")));
    model->LoadCriterion(Root());
    EXPECT_EQ(0u, Root()->GetChildCount());
    EXPECT_EQ(nullptr, undo.GetRecord());

    // Inside a transaction already open the paste's unit cannot begin.
    asker.errors.clear();
    {
        // The paste cannot begin its own unit while this transaction is open, so nothing is added.
        StoreTransaction open(model->GetStore().GetDatabase().GetConnection());
        ASSERT_TRUE(open.IsActive());
        EXPECT_FALSE(commands.PasteText(ItemKindCriterion, Root(), group.utf8_str().data(), false));
        EXPECT_EQ(criteria, count(wxS("SELECT COUNT(*) FROM Criterion")));
    }
    // The failure is told once, after the open transaction has ended, and no undo record is left.
    EXPECT_EQ(std::vector<wxString>{wxS("The pasted data could not be stored, and none of it was added.")},
              asker.errors);
    EXPECT_EQ(nullptr, undo.GetRecord());
}

} // namespace
