/*
 * Exercises ModelStore's writes against a fresh model file: inserts, updates, value upserts,
 * deletes with their cascades, and how each behaves inside a caller's transaction or when a
 * statement is refused. SetUp opens a new file for each test and seeds a fixed tree of criteria,
 * alternatives and decision makers. Tests that need rulers of every kind add them through
 * AddRulers. Every check reads the file through its path with the support helpers Rows, Count and
 * Dump, or with the Ids and Pairs queries, so the assertions see what the store wrote rather than
 * what it reports. StatementLog records the SQL a step runs, and FullReadsOfValues runs that SQL
 * through SQLite's query planner to catch full-table reads.
 */
#include "model/ModelStore.h"
#include "storage/SQLiteConnection.h"
#include "storage/StoreTransaction.h"

#include "ModelStoreTestSupport.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

using storetest::Count;
using storetest::Dump;
using storetest::NewPath;
using storetest::Rows;
using storetest::Sql;

namespace {

// The user is "Default User" (id 1). Ann (2) and Bob (3) make rulers too.
//   criteria: 10 Goal (root) > 11 Cost, 12 Comfort; 11 > 13 Fuel
//   alternatives 1 Car, 2 Bike
class ModelStoreWrite : public ::testing::Test {
protected:
    // Each test gets its own file. The seeded ids are fixed: decision makers 2 and 3, alternatives
    // 1 and 2, criteria 10 to 13. Expected strings can therefore name them, and the insert test
    // relies on new rows continuing from the highest id of each table.
    void SetUp() override {
        path = NewPath();
        ASSERT_EQ(0, store.Open(path));
        // The root criterion's ParentID is the value 2147483647, not a row id. The insert test
        // expects the store to write that same value for a new criterion that has no parent.
        Sql(store, {
                       "INSERT INTO DecisionMaker(ID, Name, Password, Type, Comments) VALUES (2, 'Ann', '', 1, '')",
                       "INSERT INTO DecisionMaker(ID, Name, Password, Type, Comments) VALUES (3, 'Bob', '', 1, '')",
                       "INSERT INTO Alternative(ID, Name, Comments, Type) VALUES (1, 'Car', '', 0)",
                       "INSERT INTO Alternative(ID, Name, Comments, Type) VALUES (2, 'Bike', '', 0)",
                       "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) "
                       "VALUES (10, 2147483647, 'Goal', '', 1, 0)",
                       "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) VALUES (11, 10, "
                       "'Cost', '', 0, 0)",
                       "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) VALUES (12, 10, "
                       "'Comfort', '', 1, 0)",
                       "INSERT INTO Criterion(ID, ParentID, Name, Comments, IsPreferredHigher, Type) VALUES (13, 11, "
                       "'Fuel', '', 1, 0)",
                   });
    }

    // Rulers of every kind around criterion 12 and decision maker 2 (Ann),
    // with the rows that must survive deleting either of them.
    void AddRulers() {
        // Ruler 32's value names criterion 99, which has no row. Ruler 31 is owned by 3 but
        // evaluated by 2. Together these let the delete tests tell apart removal by owner, by
        // evaluator and by criterion. The single CriterionWeights row (2, 12) is there to show
        // that neither delete touches it.
        Sql(store, {
                       // ratings: 20 Ann on 12, 21 Bob on 12, 22 Ann on 13, 23 Bob on 13
                       "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) VALUES (20, 2, 12, "
                       "'r', '', 0)",
                       "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) VALUES (21, 3, 12, "
                       "'r', '', 0)",
                       "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) VALUES (22, 2, 13, "
                       "'r', '', 0)",
                       "INSERT INTO Ruler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) VALUES (23, 3, 13, "
                       "'r', '', 0)",
                       "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (20, 1, 1)",
                       "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (21, 1, 2)",
                       "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (22, 1, 3)",
                       "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (23, 1, 4)",
                       // weightings: 30 Ann on the root, 31 Bob evaluated by Ann on the root,
                       // 32 Bob on 12 (a criterion of its own here), 33 Bob on the root
                       "INSERT INTO WeightRuler(ID, DMOwnerID, DMEvaluatorID, CriterionID, Name, Comments, Type) "
                       "VALUES (30, 2, 2, 10, 'w', '', 0)",
                       "INSERT INTO WeightRuler(ID, DMOwnerID, DMEvaluatorID, CriterionID, Name, Comments, Type) "
                       "VALUES (31, 3, 2, 10, 'w', '', 0)",
                       "INSERT INTO WeightRuler(ID, DMOwnerID, DMEvaluatorID, CriterionID, Name, Comments, Type) "
                       "VALUES (32, 3, 3, 12, 'w', '', 0)",
                       "INSERT INTO WeightRuler(ID, DMOwnerID, DMEvaluatorID, CriterionID, Name, Comments, Type) "
                       "VALUES (33, 3, 3, 10, 'w', '', 0)",
                       "INSERT INTO WeightRulerValues(WeightRulerID, CriterionID, Val) VALUES (30, 11, 1)",
                       "INSERT INTO WeightRulerValues(WeightRulerID, CriterionID, Val) VALUES (30, 12, 1)",
                       "INSERT INTO WeightRulerValues(WeightRulerID, CriterionID, Val) VALUES (31, 12, 1)",
                       "INSERT INTO WeightRulerValues(WeightRulerID, CriterionID, Val) VALUES (32, 99, 1)",
                       "INSERT INTO WeightRulerValues(WeightRulerID, CriterionID, Val) VALUES (33, 11, 1)",
                       "INSERT INTO WeightRulerValues(WeightRulerID, CriterionID, Val) VALUES (33, 12, 1)",
                       // decision-maker weightings: 40 Ann on 12, 41 Bob on the root placing Ann and Bob
                       "INSERT INTO DMRuler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) VALUES (40, 2, 12, "
                       "'d', '', 0)",
                       "INSERT INTO DMRuler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) VALUES (41, 3, 10, "
                       "'d', '', 0)",
                       "INSERT INTO DMRulerValues(DMRulerID, DecisionMakerID, Val) VALUES (40, 3, 1)",
                       "INSERT INTO DMRulerValues(DMRulerID, DecisionMakerID, Val) VALUES (41, 2, 1)",
                       "INSERT INTO DMRulerValues(DMRulerID, DecisionMakerID, Val) VALUES (41, 3, 1)",
                       "INSERT INTO CriterionWeights(DecisionMakerID, CriterionID, GlobalWeight, LocalWeight) VALUES "
                       "(2, 12, 1, 1)",
                   });
    }

    // Returns the table's IDs in ascending order, joined by commas; for example "10,11,13" after
    // criterion 12 is deleted. Comparing that string to a literal checks the whole table in one
    // assertion.
    std::string Ids(const char* table) const {
        return Rows(
            path,
            (std::string("SELECT group_concat(ID, ',') FROM (SELECT ID FROM ") + table + " ORDER BY ID)").c_str());
    }

    // Builds "a/b" for each row, orders the rows by a then b, and joins them with commas; for
    // example "30/11,30/12" for WeightRulerValues by WeightRulerID and CriterionID. The ordering
    // makes the string independent of the order rows are stored in.
    std::string Pairs(const char* table, const char* a, const char* b) const {
        return Rows(path, (std::string("SELECT group_concat(p, ',') FROM (SELECT ") + a + " || '/' || " + b +
                           " AS p FROM " + table + " ORDER BY " + a + ", " + b + ")")
                              .c_str());
    }

    // Path of this test's file, from NewPath. The checks open it directly instead of asking the
    // store.
    wxString path;
    // The store under test. It stays open for the whole test unless a test closes it.
    ModelStore store;
};

TEST_F(ModelStoreWrite, InsertsTakeTheNewIdAndWriteTheRow) {
    Alternative reference(0, wxS("Anchor"));
    reference.SetReference(true);
    reference.SetComments(wxS("it's"));
    // Alternatives 1 and 2 already exist, so the new row gets id 3 and the store writes it back
    // into the object. A reference alternative is stored with Type 1, and the apostrophe in the
    // comments must survive the write.
    ASSERT_TRUE(store.InsertAlternative(&reference));
    EXPECT_EQ(3, reference.GetID());
    EXPECT_EQ("Anchor|it's|1",
              Rows(path, "SELECT Name || '|' || Comments || '|' || Type FROM Alternative WHERE ID = 3"));

    Criterion root(0, wxS("Second root"), false);
    ASSERT_TRUE(store.InsertCriterion(&root));
    // Criteria 10 to 13 exist, so the new one is 14. With no parent set it is written with the
    // root's ParentID value, and false for preferred higher is stored as 0.
    EXPECT_EQ(14, root.GetID());
    EXPECT_EQ("2147483647|0", Rows(path, "SELECT ParentID || '|' || IsPreferredHigher FROM Criterion WHERE ID = 14"));

    DecisionMaker dm(0, wxS("Carl"), 1);
    dm.SetComments(wxS("new"));
    // Decision makers 1 to 3 exist, so the new one becomes 4, keeping the Type and comments it was
    // given.
    ASSERT_TRUE(store.InsertDecisionMaker(&dm));
    EXPECT_EQ(4, dm.GetID());
    EXPECT_EQ("Carl|1|new",
              Rows(path, "SELECT Name || '|' || Type || '|' || Comments FROM DecisionMaker WHERE ID = 4"));

    // A name the file already holds is refused: no row, id -1.
    Alternative twin(0, wxS("Car"));
    // The count stays at 3: the two seeded alternatives plus the one inserted above.
    EXPECT_FALSE(store.InsertAlternative(&twin));
    EXPECT_EQ(-1, twin.GetID());
    EXPECT_EQ(3, Count(path, "Alternative"));
}

// A null item is the caller's bug: every write asserts and is refused.
TEST_F(ModelStoreWrite, NullItemsAreAssertedAndRefused) {
    // Each entry pairs a method name, used only in failure messages, with a call that passes
    // nullptr. The loop expects exactly one assert and a false result from each call.
    const std::pair<const char*, std::function<bool()>> calls[] = {
        {"InsertAlternative",
         [&] {
             return store.InsertAlternative(nullptr);
         }},
        {"InsertCriterion",
         [&] {
             return store.InsertCriterion(nullptr);
         }},
        {"InsertDecisionMaker",
         [&] {
             return store.InsertDecisionMaker(nullptr);
         }},
        {"InsertMeasurement",
         [&] {
             return store.InsertMeasurement(nullptr);
         }},
        {"UpdateAlternative",
         [&] {
             return store.UpdateAlternative(nullptr);
         }},
        {"UpdateCriterion",
         [&] {
             return store.UpdateCriterion(nullptr);
         }},
        {"UpdateDecisionMaker",
         [&] {
             return store.UpdateDecisionMaker(nullptr);
         }},
        {"SaveMeasurement",
         [&] {
             return store.SaveMeasurement(nullptr);
         }},
        {"DeleteAlternative",
         [&] {
             return store.DeleteAlternative(nullptr);
         }},
        {"DeleteCriterion",
         [&] {
             return store.DeleteCriterion(nullptr);
         }},
        {"DeleteMeasurement",
         [&] {
             return store.DeleteMeasurement(nullptr);
         }},
    };
    for (const auto& call : calls) {
        bool answer = true;
        // CountAsserts runs the lambda and returns how many asserts it raised. answer starts true,
        // so the EXPECT_FALSE below passes only when the call itself returned false.
        EXPECT_EQ(1, testenv::CountAsserts([&] { answer = call.second(); })) << call.first;
        EXPECT_FALSE(answer) << call.first;
    }
}

TEST_F(ModelStoreWrite, MeasurementsGoToTheirTableWithOwnerCriterionAndType) {
    Criterion comfort(12, wxS("Comfort"), true);
    DecisionMaker ann(2, wxS("Ann"), 1);

    // One insert to make: the kind and reference flag, the owner and criterion to attach, and the
    // table and column expression used to read the written row back.
    struct Case {
        MeasurementKind kind;
        bool reference;
        DecisionMaker* owner;
        Criterion* criterion;
        const char* table;
        const char* row;
    };
    const Case cases[] = {
        {MeasurementRating, false, &ann, &comfort, "Ruler",
         "SELECT DecisionMakerID || '|' || CriterionID || '|' || Type"},
        {MeasurementRating, false, nullptr, &comfort, "Ruler",
         "SELECT DecisionMakerID || '|' || CriterionID || '|' || Type"},
        {MeasurementRating, true, nullptr, nullptr, "Ruler",
         "SELECT DecisionMakerID || '|' || CriterionID || '|' || Type"},
        {MeasurementCriteriaWeighting, false, nullptr, &comfort, "WeightRuler",
         "SELECT DMOwnerID || '|' || DMEvaluatorID || '|' || CriterionID || '|' || Type"},
        {MeasurementDMWeighting, false, &ann, &comfort, "DMRuler",
         "SELECT DecisionMakerID || '|' || CriterionID || '|' || Type"},
    };
    // Traced case by case. Case 1 writes owner 2 and criterion 12. Case 2 has no owner, so it
    // takes 1, the fixture's user. Case 3, a reference rating with no criterion, gets the root's
    // ParentID value and Type 5. Case 4 fills both owner and evaluator with 1. Case 5 writes owner
    // 2 into DMRuler.
    const char* expected[] = {"2|12|0", "1|12|0", "1|2147483647|5", "1|1|12|0", "2|12|0"};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        // Each measurement starts with id 0 and must come back with a positive id from the table
        // its kind selects.
        Measurement m(0, wxS("M"), c.kind, c.reference);
        m.SetDecisionMaker(c.owner);
        m.SetCriterion(c.criterion);
        ASSERT_TRUE(store.InsertMeasurement(&m)) << i;
        ASSERT_GT(m.GetID(), 0) << i;
        // Reads back only the row with the new id, so the comparison concerns this insert alone.
        const std::string sql = std::string(c.row) + " FROM " + c.table + " WHERE ID = " + std::to_string(m.GetID());
        EXPECT_EQ(expected[i], Rows(path, sql.c_str())) << i;
        // Each insert is the newest row of its table.
        EXPECT_EQ(std::to_string(m.GetID()), Rows(path, (std::string("SELECT MAX(ID) FROM ") + c.table).c_str()));
    }

    // A kind value the store does not handle makes the insert fail. The id, though given as 5, is
    // then set to -1.
    Measurement odd(5, wxS("odd"), static_cast<MeasurementKind>(7), false);
    EXPECT_FALSE(store.InsertMeasurement(&odd));
    EXPECT_EQ(-1, odd.GetID());
}

TEST_F(ModelStoreWrite, UpdatesWriteExistingRowsAndNeverInsert) {
    // The object carries a new name, comments and direction for row 11. The parent pointer set
    // below is what supplies ParentID 10 in the written row.
    Criterion cost(11, wxS("Price"), true);
    cost.SetComments(wxS("renamed"));
    Criterion goal(10, wxS("Goal"), true);
    cost.SetParent(&goal);
    ASSERT_TRUE(store.UpdateCriterion(&cost));
    EXPECT_EQ("Price|renamed|1|10", Rows(path, "SELECT Name || '|' || Comments || '|' || IsPreferredHigher || '|' || "
                                               "ParentID FROM Criterion WHERE ID = 11"));

    // The row for id 2 takes the new name and Type 2.
    DecisionMaker ann(2, wxS("Anna"), 2);
    ASSERT_TRUE(store.UpdateDecisionMaker(&ann));
    EXPECT_EQ("Anna|2", Rows(path, "SELECT Name || '|' || Type FROM DecisionMaker WHERE ID = 2"));

    AddRulers();
    // Updating WeightRuler 30 needs the rulers from AddRulers. Only the name is checked here.
    Measurement weighting(30, wxS("Renamed"), MeasurementCriteriaWeighting, false);
    weighting.SetCriterion(&goal);
    weighting.SetDecisionMaker(&ann);
    ASSERT_TRUE(store.SaveMeasurement(&weighting));
    EXPECT_EQ("Renamed", Rows(path, "SELECT Name FROM WeightRuler WHERE ID = 30"));

    // With row 2 deleted behind the store's back, the update finds no row. It returns false, keeps
    // the object's id at 2, and inserts nothing, so 1 alternative remains.
    Sql(store, {"DELETE FROM Alternative WHERE ID = 2"});
    Alternative gone(2, wxS("Bike"));
    EXPECT_FALSE(store.UpdateAlternative(&gone));
    EXPECT_EQ(2, gone.GetID());
    EXPECT_EQ(1, Count(path, "Alternative"));
    // An unhandled kind fails the save even though ruler 30 exists.
    Measurement odd(30, wxS("odd"), static_cast<MeasurementKind>(9), false);
    EXPECT_FALSE(store.SaveMeasurement(&odd));
}

TEST_F(ModelStoreWrite, ValueOfAPairIsUpdatedWhenStoredAndInsertedWhenNew) {
    // The second store for the pair (20, 1) overwrites 0.25 with 0.75 instead of adding a row. The
    // pair (20, 2) is new and adds one. Rows come back from Rows separated by newlines.
    ASSERT_TRUE(store.StoreRatingValue(20, 1, 0.25));
    ASSERT_TRUE(store.StoreRatingValue(20, 1, 0.75));
    ASSERT_TRUE(store.StoreRatingValue(20, 2, 1.5));
    EXPECT_EQ("1|0.75\n2|1.5",
              Rows(path, "SELECT AlternativeID || '|' || Val FROM RulerValues ORDER BY AlternativeID"));

    // Weighting values follow the same rule: 3 is written over 2 for (30, 11). The column reads
    // back as "3.0", so Val holds a real.
    ASSERT_TRUE(store.StoreWeightingValue(30, 11, 2));
    ASSERT_TRUE(store.StoreWeightingValue(30, 11, 3));
    EXPECT_EQ("11|3.0", Rows(path, "SELECT CriterionID || '|' || Val FROM WeightRulerValues"));
    // Decision-maker weighting values are keyed by ruler and decision maker in the same way.
    ASSERT_TRUE(store.StoreDMWeightingValue(40, 2, 0.5));
    EXPECT_EQ("2|0.5", Rows(path, "SELECT DecisionMakerID || '|' || Val FROM DMRulerValues"));
}

TEST_F(ModelStoreWrite, DeletingAnAlternativeOrAMeasurementTakesItsValues) {
    AddRulers();
    Alternative car(1, wxS("Car"));
    // Every value AddRulers wrote belongs to alternative 1, so deleting it empties RulerValues
    // while alternative 2 remains.
    ASSERT_TRUE(store.DeleteAlternative(&car));
    EXPECT_EQ("2", Ids("Alternative"));
    EXPECT_EQ(0, Count(path, "RulerValues"));

    Measurement weighting(33, wxS("w"), MeasurementCriteriaWeighting, false);
    // Deleting weighting 33 removes the ruler and both of its value rows, 33/11 and 33/12, and
    // nothing belonging to rulers 30 to 32.
    ASSERT_TRUE(store.DeleteMeasurement(&weighting));
    EXPECT_EQ("30,31,32", Ids("WeightRuler"));
    EXPECT_EQ("30/11,30/12,31/12,32/99", Pairs("WeightRulerValues", "WeightRulerID", "CriterionID"));

    Measurement people(41, wxS("d"), MeasurementDMWeighting, false);
    // DeleteMeasurementValues clears 41/2 and 41/3 but keeps DMRuler 41 itself and ruler 40's
    // value.
    ASSERT_TRUE(store.DeleteMeasurementValues(&people));
    EXPECT_EQ("40,41", Ids("DMRuler")) << "only the values go";
    EXPECT_EQ("40/3", Pairs("DMRulerValues", "DMRulerID", "DecisionMakerID"));
}

// The statements a step runs on the store's connection, as SQLite runs them.
class StatementLog {
public:
    // Hooks SQLite's trace on the store's raw connection handle to record each statement as it
    // starts. If the connection is a SQLiteConnection, its commit watch is kept so that its
    // profile events can be passed on.
    explicit StatementLog(ModelStore& store) {
        DBConnection* connection = store.GetDatabase().GetConnection();
        handle_ = connection ? SQLiteHandleOf(*connection->GetDatabase()) : nullptr;
        // The dynamic_cast gives null for a connection of any other type. In that case there is no
        // watch to forward to or to restore.
        auto* sqlite = dynamic_cast<SQLiteConnection*>(connection);
        watch_ = sqlite ? &sqlite->GetCommitWatch() : nullptr;
        // sqlite3_trace_v2 keeps one callback per connection, so this replaces whatever was
        // installed, including the commit watch's own hook.
        if (handle_)
            sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &StatementLog::Take, this);
    }
    // Puts back the commit watch's profile-only hook, or removes tracing when there is no watch.
    // Without this, later statements would be reported into a destroyed object.
    ~StatementLog() {
        if (handle_)
            sqlite3_trace_v2(handle_, watch_ ? SQLITE_TRACE_PROFILE : 0, watch_ ? &OwnCommitWatch::OnTrace : nullptr,
                             watch_);
    }
    // Hands the recorded statements over by move. It is meant to be called once per logged step.
    std::vector<std::string> TakeAll() { return std::move(statements_); }

private:
    // The connection's own watch of its commits still sees each statement end.
    static int Take(unsigned type, void* self, void* statement, void* detail) {
        // Profile events are the end-of-statement reports the commit watch listens for. They are
        // passed to it unchanged and are not logged.
        auto* log = static_cast<StatementLog*>(self);
        if (type == SQLITE_TRACE_PROFILE)
            return log->watch_ ? OwnCommitWatch::OnTrace(type, log->watch_, statement, detail) : 0;
        // The expanded text has bound parameters written in as literals, which lets
        // FullReadsOfValues plan each statement on its own connection. A null text is skipped, and
        // sqlite3_free accepts null.
        char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        if (text)
            log->statements_.emplace_back(text);
        sqlite3_free(text);
        return 0;
    }
    // The commit watch that profile events are forwarded to and that is reinstated on destruction.
    // It is null when the connection is not a SQLiteConnection.
    OwnCommitWatch* watch_ = nullptr;

    // Raw handle the trace is installed on. It is null when the store has no connection, in which
    // case nothing is traced.
    sqlite3* handle_ = nullptr;
    std::vector<std::string> statements_;
};

// What SQLite's planner does with each statement that reads RulerValues:
// one line per statement that reads the whole table.
std::string FullReadsOfValues(const wxString& path, const std::vector<std::string>& statements) {
    // Opens a second, read-only connection to the same file, so planning never runs on the store's
    // own connection.
    sqlite3* db = nullptr;
    std::string found;
    int looked = 0;
    // A failed open is written into the result, so the check cannot pass silently.
    if (sqlite3_open_v2(path.utf8_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        found = "the file could not be opened";
    for (const std::string& sql : statements) {
        // Only statements whose text names RulerValues are planned. Text beginning with "--" is
        // skipped.
        if (!db || sql.find("RulerValues") == std::string::npos || sql.rfind("--", 0) == 0)
            continue;
        ++looked;
        sqlite3_stmt* plan = nullptr;
        // EXPLAIN QUERY PLAN returns one row per step of the plan. A statement that cannot be
        // prepared here is reported instead of being ignored.
        if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr) != SQLITE_OK) {
            found += "not planned: " + sql + "\n";
            continue;
        }
        while (sqlite3_step(plan) == SQLITE_ROW) {
            // Column 3 is the plan step's detail text. A detail starting with "SCAN RulerValues"
            // means the whole table is read, whereas an index lookup is reported as SEARCH.
            const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
            if (detail && std::string(detail).rfind("SCAN RulerValues", 0) == 0)
                found += sql + "\n";
        }
        sqlite3_finalize(plan);
    }
    sqlite3_close(db);
    // If no statement touched RulerValues, the result is a message rather than an empty string. A
    // step that stops reading the table therefore cannot pass the test by default.
    return looked == 0 ? "no statement read RulerValues" : found;
}

// One alternative's values, read for its undo record and deleted with it,
// are looked up along the rating index rather than by reading every value
// of the model; the rows are the same, a value whose ruler is gone included.
TEST_F(ModelStoreWrite, OneAlternativesValuesAreLookedUpNotScanned) {
    AddRulers();
    // Alternative 2 gets values on rulers 20 and 23. Ruler 99, which has no Ruler row, gets values
    // for both alternatives.
    Sql(store, {
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (20, 2, 5)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (23, 2, 6)",
                   // ruler 99 is gone: its values stay as they are met
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (99, 1, 7)",
                   "INSERT INTO RulerValues(RulerID, AlternativeID, Val) VALUES (99, 2, 8)",
               });
    std::vector<std::string> statements;
    std::vector<RulerValue> values;
    {
        // The log lives in its own scope, so it is destroyed, and the commit watch's hook
        // restored, before the next step.
        StatementLog log(store);
        ASSERT_TRUE(store.LoadValuesOfAlternative(1, values));
        statements = log.TakeAll();
    }
    std::string read;
    for (const RulerValue& v : values)
        read += std::to_string(v.rulerId) + "/" + wxString::FromCDouble(v.value).ToStdString() + ",";
    // Only alternative 1's five values appear: the four from AddRulers and 99/7 from the ruler
    // with no row. None of alternative 2's values may show up.
    EXPECT_EQ("20/1,21/2,22/3,23/4,99/7,", read);
    // An empty result means every statement that read RulerValues used an index.
    EXPECT_EQ("", FullReadsOfValues(path, statements));

    Alternative car(1, wxS("Car"));
    {
        StatementLog log(store);
        // The delete is logged as well. It reads the values for the undo record and removes them,
        // and it too must avoid a scan.
        ASSERT_TRUE(store.DeleteAlternative(&car));
        statements = log.TakeAll();
    }
    // Only alternative 1's rows go, 99/1 included. Alternative 2's three rows stay.
    EXPECT_EQ("20/2,23/2,99/2", Pairs("RulerValues", "RulerID", "AlternativeID"));
    EXPECT_EQ("2", Ids("Alternative"));
    EXPECT_EQ("", FullReadsOfValues(path, statements));
}

TEST_F(ModelStoreWrite, DeletingACriterionTakesItsRulersAndItsPlaceOnItsParentsWeightings) {
    AddRulers();
    Criterion comfort(12, wxS("Comfort"), true);
    // Traced from AddRulers. Rulers 20 and 21 on criterion 12 go with their values. Weighting 32
    // on 12 goes with 32/99. The criterion-12 entries of weightings 30, 31 and 33 go, leaving 31
    // with no values. DMRuler 40 on 12 goes with 40/3.
    ASSERT_TRUE(store.DeleteCriterion(&comfort));
    EXPECT_EQ("10,11,13", Ids("Criterion"));
    EXPECT_EQ("22,23", Ids("Ruler"));
    EXPECT_EQ("22/1,23/1", Pairs("RulerValues", "RulerID", "AlternativeID"));
    EXPECT_EQ("30,31,33", Ids("WeightRuler"));
    EXPECT_EQ("30/11,33/11", Pairs("WeightRulerValues", "WeightRulerID", "CriterionID"));
    EXPECT_EQ("41", Ids("DMRuler"));
    EXPECT_EQ("41/2,41/3", Pairs("DMRulerValues", "DMRulerID", "DecisionMakerID"));
    EXPECT_EQ(1, Count(path, "CriterionWeights")) << "weights of the criterion stay";
}

TEST_F(ModelStoreWrite, ACriterionWithChildrenLeftIsNotDeleted) {
    AddRulers();
    // Dump captures the whole file, so any partial write would show as a difference.
    const std::string before = Dump(path);
    Criterion cost(11, wxS("Cost"), false);
    EXPECT_FALSE(store.DeleteCriterion(&cost)) << "13 Fuel still names it as parent";
    EXPECT_EQ(before, Dump(path));

    Criterion fuel(13, wxS("Fuel"), true);
    // Deleting the child first removes the only row that names 11 as parent, after which 11 can
    // go.
    ASSERT_TRUE(store.DeleteCriterion(&fuel));
    ASSERT_TRUE(store.DeleteCriterion(&cost));
    EXPECT_EQ("10,12", Ids("Criterion"));
}

TEST_F(ModelStoreWrite, DeletingADecisionMakerTakesEverythingItMade) {
    AddRulers();
    DecisionMaker ann(2, wxS("Ann"), 1);
    ASSERT_TRUE(store.DeleteDecisionMaker(&ann));
    EXPECT_EQ("1,3", Ids("DecisionMaker"));
    EXPECT_EQ("21,23", Ids("Ruler"));
    EXPECT_EQ("21/1,23/1", Pairs("RulerValues", "RulerID", "AlternativeID"));
    EXPECT_EQ("32,33", Ids("WeightRuler")) << "owned and evaluated weightings go";
    EXPECT_EQ("32/99,33/11,33/12", Pairs("WeightRulerValues", "WeightRulerID", "CriterionID"));
    EXPECT_EQ("41", Ids("DMRuler"));
    EXPECT_EQ("41/3", Pairs("DMRulerValues", "DMRulerID", "DecisionMakerID")) << "its place on Bob's weighting goes";
    EXPECT_EQ(1, Count(path, "CriterionWeights"));
}

// A failure half way through a cascade, made by a trigger that refuses one
// statement, leaves the file as it was.
TEST_F(ModelStoreWrite, AFailureHalfWayLeavesTheFileAsItWas) {
    // Each case plants a trigger named refuse that stops one statement of a delete cascade, then
    // runs the delete. The trigger is dropped afterwards so the next case starts clean.
    struct Case {
        const char* what;
        const char* trigger;
        std::function<bool(ModelStore&)> run;
    };
    // RAISE(ABORT) fails one statement and leaves the transaction for the store to end.
    // RAISE(ROLLBACK) ends the whole transaction itself, so the store must also cope with a
    // transaction that is already gone.
    const Case cases[] = {
        {"criterion row", "CREATE TRIGGER refuse BEFORE DELETE ON Criterion BEGIN SELECT RAISE(ABORT, 'no'); END",
         [](ModelStore& s) {
             Criterion c(12, wxS("Comfort"), true);
             return s.DeleteCriterion(&c);
         }},
        {"criterion, whole transaction",
         "CREATE TRIGGER refuse BEFORE DELETE ON WeightRulerValues BEGIN SELECT RAISE(ROLLBACK, 'no'); END",
         [](ModelStore& s) {
             Criterion c(12, wxS("Comfort"), true);
             return s.DeleteCriterion(&c);
         }},
        {"decision maker row",
         "CREATE TRIGGER refuse BEFORE DELETE ON DecisionMaker BEGIN SELECT RAISE(ABORT, 'no'); END",
         [](ModelStore& s) {
             DecisionMaker d(2, wxS("Ann"), 1);
             return s.DeleteDecisionMaker(&d);
         }},
        {"decision maker ratings",
         "CREATE TRIGGER refuse BEFORE DELETE ON RulerValues BEGIN SELECT RAISE(ABORT, 'no'); END",
         [](ModelStore& s) {
             DecisionMaker d(2, wxS("Ann"), 1);
             return s.DeleteDecisionMaker(&d);
         }},
        {"alternative row", "CREATE TRIGGER refuse BEFORE DELETE ON Alternative BEGIN SELECT RAISE(ABORT, 'no'); END",
         [](ModelStore& s) {
             Alternative a(1, wxS("Car"));
             return s.DeleteAlternative(&a);
         }},
        {"ruler row", "CREATE TRIGGER refuse BEFORE DELETE ON Ruler BEGIN SELECT RAISE(ABORT, 'no'); END",
         [](ModelStore& s) {
             Measurement m(20, wxS("r"), MeasurementRating, false);
             return s.DeleteMeasurement(&m);
         }},
    };
    AddRulers();
    for (const Case& c : cases) {
        Sql(store, {c.trigger});
        // The snapshot is taken after the trigger exists, so the trigger is part of both dumps.
        const std::string before = Dump(path);
        EXPECT_FALSE(c.run(store)) << c.what;
        // No transaction may be left open, whichever way the statement was refused.
        EXPECT_FALSE(StoreTransaction::IsOpen(store.GetDatabase().GetConnection())) << c.what;
        EXPECT_EQ(before, Dump(path)) << c.what;
        Sql(store, {"DROP TRIGGER refuse"});
    }
}

TEST_F(ModelStoreWrite, WritesInsideACallersUnitStandOrFallWithIt) {
    const std::string before = Dump(path);
    {
        // A transaction opened by the caller. The store's writes join it instead of committing on
        // their own.
        StoreTransaction unit(store.GetDatabase().GetConnection());
        ASSERT_TRUE(unit.IsActive());
        ASSERT_TRUE(store.StoreRatingValue(20, 1, 1));
        Alternative bus(0, wxS("Bus"));
        ASSERT_TRUE(store.InsertAlternative(&bus));
        EXPECT_TRUE(StoreTransaction::IsOpen(store.GetDatabase().GetConnection())) << "no commit inside the unit";
    }
    // Leaving the scope without Commit undoes both writes: the rating value and the new
    // alternative.
    EXPECT_EQ(before, Dump(path)) << "rolled back with the unit";

    {
        StoreTransaction unit(store.GetDatabase().GetConnection());
        ASSERT_TRUE(store.StoreRatingValue(20, 1, 1));
        ASSERT_TRUE(store.StoreRatingValue(20, 2, 2));
        // Once committed, both values are in the file.
        ASSERT_TRUE(unit.Commit());
    }
    EXPECT_EQ(2, Count(path, "RulerValues"));

    // A trigger that rolls back the whole transaction ends the unit: its
    // commit must not report success.
    Sql(store, {"CREATE TRIGGER refuse BEFORE INSERT ON RulerValues WHEN NEW.Val > 5 BEGIN "
                "SELECT RAISE(ROLLBACK, 'no'); END"});
    // This unit lives to the end of the test, so its destructor runs after the checks.
    StoreTransaction unit(store.GetDatabase().GetConnection());
    ASSERT_TRUE(store.StoreRatingValue(21, 1, 1));
    // The value 9 sets off the trigger, which rolls back everything, including the 21/1 value
    // written just before. The count therefore stays at the 2 committed rows.
    EXPECT_FALSE(store.StoreRatingValue(21, 2, 9));
    EXPECT_FALSE(unit.Commit());
    EXPECT_EQ(2, Count(path, "RulerValues"));
}

TEST_F(ModelStoreWrite, ClosedStoreWritesNothing) {
    // After Close, every write and GenerateRatings return false instead of acting.
    store.Close();
    Alternative a(0, wxS("x"));
    EXPECT_FALSE(store.InsertAlternative(&a));
    EXPECT_FALSE(store.StoreRatingValue(1, 1, 1));
    Criterion c(12, wxS("Comfort"), true);
    EXPECT_FALSE(store.DeleteCriterion(&c));
    DecisionMaker d(2, wxS("Ann"), 1);
    EXPECT_FALSE(store.DeleteDecisionMaker(&d));
    EXPECT_FALSE(store.GenerateRatings(true));
}

} // namespace
