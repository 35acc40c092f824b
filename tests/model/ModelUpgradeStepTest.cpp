/*
 * Tests the step that converts a version 1.2 model file to 1.3. Each test builds a file from the
 * model_v12.sql script, runs the step through RunUpgrade on a connection of its own, then reads
 * the file back with Rows queries and whole-file dumps. A success shows as VER reading 1.3,
 * weighting rulers for each decision maker in place of the DecisionMaker Weight column, and a
 * store that opens the file. A refusal or failure shows as GetLastUpgradeError's message and a
 * dump equal to the one taken before the run.
 */
#include "model/ModelUpgradeStep.h"
#include "storage/SQLiteConnection.h"

#include "ModelStoreTestSupport.h"

#include <gtest/gtest.h>

using storetest::Dump;
using storetest::FileSql;
using storetest::FileSqlScript;
using storetest::NewPath;
using storetest::Rows;

namespace {

// Runs one upgrade on its own connection to the file, as the store would.
bool RunUpgrade(const wxString& path, bool openFlag = false) {
    SQLiteConnection connection;
    EXPECT_TRUE(connection.Open(path));
    ModelUpgradeStep step;
    const bool upgraded = step.Run(&connection, path, openFlag);
    // Every caller expects no abort, for refusals and failures as much as for successes: a false
    // result must come from Run's return value alone.
    EXPECT_FALSE(step.WasAborted());
    connection.Close();
    return upgraded;
}

TEST(ModelUpgradeStep, OldWeightsBecomeDecisionMakerWeightingsAndTheFileReadsCurrent) {
    const wxString path = NewPath();
    FileSqlScript(path, wxS("model_v12.sql"));

    ASSERT_TRUE(RunUpgrade(path));
    // The last error is empty after a successful run, so it does not keep the message of an
    // earlier test.
    EXPECT_EQ(wxString(), GetLastUpgradeError());
    EXPECT_EQ("1.3", Rows(path, "SELECT Val FROM Properties WHERE Name = 'VER'"));
    // One ruler per owner on the one top-level criterion.
    EXPECT_EQ("1|1|Decision Maker Weights|0\n2|1|Decision Maker Weights|0",
              Rows(path, "SELECT DecisionMakerID || '|' || CriterionID || '|' || Name || '|' || Type FROM DMRuler "
                         "ORDER BY DecisionMakerID"));
    // Each ruler holds both decision makers' old weights.
    EXPECT_EQ("1|1|0.4\n1|2|0.6\n2|1|0.4\n2|2|0.6",
              Rows(path, "SELECT DMRuler.DecisionMakerID || '|' || DMRulerValues.DecisionMakerID || '|' || Val "
                         "FROM DMRulerValues, DMRuler WHERE DMRuler.ID = DMRulerID ORDER BY 1"));
    // The Weight column itself is gone, checked through the table's column list rather than its
    // data.
    EXPECT_EQ("0", Rows(path, "SELECT COUNT(*) FROM pragma_table_info('DecisionMaker') WHERE name = 'Weight'"));
    // Removing the column keeps the decision maker's other values.
    EXPECT_EQ("Owner A|2|first", Rows(path, "SELECT Name || '|' || Type || '|' || Comments FROM DecisionMaker "
                                            "WHERE ID = 1"));

    // The store now opens the file as a current model.
    ModelStore store;
    // Open answers 0 on success, and the owner's name signs in as decision maker 1.
    EXPECT_EQ(0, store.Open(path, wxS("Owner A")));
    EXPECT_EQ(1, store.GetCurrentUser().GetID());
}

TEST(ModelUpgradeStep, OnlyVersionsFrom12ToBelow13AreUpgraded) {
    struct VersionCase {
        const char* version;
        bool upgraded;
    };
    // The range is 1.2 inclusive to 1.3 exclusive, so 1.25 and 1.29 upgrade too; an empty value
    // and a missing VER row are refused like 1.1 and 2.0.
    const VersionCase cases[] = {
        {"1.2", true},  {"1.25", true}, {"1.29", true}, {"1.1", false},
        {"1.3", false}, {"2.0", false}, {"", false},    {nullptr, false},
    };
    for (const auto& c : cases) {
        // The store's open flag is handed on and changes nothing: both runs
        // leave the same file.
        std::string after[2];
        for (const bool openFlag : {false, true}) {
            const wxString path = NewPath();
            FileSqlScript(path, wxS("model_v12.sql"));
            if (c.version) {
                const std::string sql =
                    std::string("UPDATE Properties SET Val = '") + c.version + "' WHERE Name = 'VER'";
                FileSql(path, {sql.c_str()});
            } else {
                // A null version stands for a file with no Properties rows at all.
                FileSql(path, {"DELETE FROM Properties"});
            }
            const std::string before = Dump(path);
            const std::string label = std::string(c.version ? c.version : "no VER row") + (openFlag ? ", flag" : "");
            EXPECT_EQ(c.upgraded, RunUpgrade(path, openFlag)) << label;
            if (!c.upgraded) {
                EXPECT_EQ(wxString(wxS("The model format is unrecognized.")), GetLastUpgradeError()) << label;
                // A refused file must dump the same as before the run.
                EXPECT_EQ(before, Dump(path)) << label;
            }
            after[openFlag ? 1 : 0] = Dump(path);
        }
        // Both flag values must leave identical files, upgraded or not.
        EXPECT_EQ(after[0], after[1]) << (c.version ? c.version : "no VER row");
    }
}

TEST(ModelUpgradeStep, AFileWithoutPropertiesIsRefusedUntouched) {
    const wxString path = NewPath();
    // The file has only a DecisionMaker table with the old Weight column; without Properties there
    // is no VER to read, so the step refuses.
    FileSql(path, {"CREATE TABLE DecisionMaker(ID INTEGER PRIMARY KEY NOT NULL, Name VARCHAR(120), Weight DOUBLE)"});
    const std::string before = Dump(path);
    EXPECT_FALSE(RunUpgrade(path));
    EXPECT_EQ(before, Dump(path));

    ModelUpgradeStep step;
    // A null connection is refused the same way, with the same message.
    EXPECT_FALSE(step.Run(nullptr, wxS("x"), false));
    EXPECT_EQ(wxString(wxS("The model format is unrecognized.")), GetLastUpgradeError());
}

TEST(ModelUpgradeStep, AFailureAnywhereLeavesTheFileAt12AndTheNextRunSucceeds) {
    // Each trigger refuses one step of the conversion.
    const char* const triggers[] = {
        "CREATE TRIGGER refuse BEFORE DELETE ON DMRuler BEGIN SELECT RAISE(ROLLBACK, 'no'); END",
        "CREATE TRIGGER refuse BEFORE INSERT ON DMRulerValues BEGIN SELECT RAISE(ABORT, 'no'); END",
        // The last step, after the column is gone: the file must not read 1.3.
        "CREATE TRIGGER refuse BEFORE UPDATE ON Properties BEGIN SELECT RAISE(ABORT, 'no'); END",
    };
    const auto run = filetriggers::AllowInEveryFile();
    for (const char* trigger : triggers) {
        const wxString path = NewPath();
        FileSqlScript(path, wxS("model_v12.sql"));
        // Weightings left in DMRuler tables by an earlier, abandoned attempt.
        FileSql(path, {"CREATE TABLE DMRuler(ID INTEGER PRIMARY KEY NOT NULL, DecisionMakerID INTEGER NOT NULL, "
                       "CriterionID INTEGER NOT NULL, Name VARCHAR(120), Comments VARCHAR(2048), Type INTEGER)",
                       "INSERT INTO DMRuler(ID, DecisionMakerID, CriterionID, Name, Comments, Type) "
                       "VALUES (9, 1, 1, 'Left', '', 0)",
                       "CREATE TABLE DMRulerValues(DMRulerID INTEGER NOT NULL, DecisionMakerID INTEGER NOT NULL, "
                       "Val DOUBLE)",
                       "INSERT INTO DMRulerValues(DMRulerID, DecisionMakerID, Val) VALUES (9, 1, 0.1)", trigger});
        // This dump includes the left-over ruler and the trigger, so an equal dump after the
        // failure shows that none of the conversion stayed, even when the last trigger fires after
        // the Weight column is dropped.
        const std::string before = Dump(path);
        EXPECT_FALSE(RunUpgrade(path)) << trigger;
        // Whether the trigger raises ROLLBACK or ABORT, the step reports the same modification
        // error.
        EXPECT_EQ(wxString(wxS("Tables or views could not be modified.")), GetLastUpgradeError()) << trigger;
        EXPECT_EQ(before, Dump(path)) << trigger;

        FileSql(path, {"DROP TRIGGER refuse"});
        // With the trigger dropped the same file upgrades, so a failed run leaves nothing that
        // blocks a retry.
        EXPECT_TRUE(RunUpgrade(path)) << trigger;
        EXPECT_EQ(wxString(), GetLastUpgradeError());
        EXPECT_EQ("1.3", Rows(path, "SELECT Val FROM Properties WHERE Name = 'VER'"));
        // Two rulers, one per decision maker: ruler 9 from the earlier attempt is not kept beside
        // them.
        EXPECT_EQ("2", Rows(path, "SELECT COUNT(*) FROM DMRuler")) << "the left-over ruler is replaced";
    }
}

} // namespace
