// Opening model files that another tool or a failing disk left damaged: a
// clear error or a named warning, never a silent change of what they hold.
#include "model/Model.h"
#include "model/ModelFile.h"

#include "OpenModelFixture.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "storage/DBConnection.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testfiles::CriterionRows;

struct DamagedModel : OpenModelFixture {
    // Damage is done by another connection while the model is closed, as
    // another tool would.
    void Damage(std::initializer_list<const char*> statements) {
        model->Close();
        testfiles::Sql(path, statements);
    }
};

TEST_F(DamagedModel, MissingTableIsNamedAndNotRecreated) {
    Damage({"DROP TABLE RulerValues"});
    const std::string before = testfiles::ReadBytes(path);
    EXPECT_EQ(ModelErrorMissingTables, Reopen());
    EXPECT_EQ(wxS("The model file is damaged and cannot be opened.  Missing tables: RulerValues."),
              model->GetErrorText());
    EXPECT_EQ(nullptr, model->GetRootCriterion());
    model.reset();
    EXPECT_EQ(before, testfiles::ReadBytes(path));
}

// Without its key a table can hold two rows of one ID, which the tree shows
// twice and a delete of one removes both: such a file is refused, named, and
// left as it was, whether the ID lost its key or the key is not the row id.
TEST_F(DamagedModel, TablesThatLostTheirKeyAreNamedAndNotOpened) {
    const struct {
        const char* what;
        const char* idColumn;
        const char* suffix;
        bool duplicate; ///< Price's ID given a second row
        bool damaged;
    } cases[] = {
        {"no key", "ID INTEGER NOT NULL", "", true, true},
        {"a key that is not the row id", "ID INT PRIMARY KEY NOT NULL", "", false, true},
        {"a descending key", "ID INTEGER PRIMARY KEY DESC NOT NULL", "", false, true},
        {"without row ids", "ID INTEGER PRIMARY KEY NOT NULL", " WITHOUT ROWID", false, true},
        {"the key in other letters", "id integer primary key not null", "", false, false},
    };
    Criterion* price = NewCriterion(root, wxS("Price"));
    ASSERT_NE(nullptr, NewCriterion(price, wxS("Rent")));
    model->Close();
    const std::string sound = testfiles::ReadBytes(path);
    for (const auto& c : cases) {
        testfiles::WriteBytes(path, sound);
        const std::string create = std::string("CREATE TABLE Criterion(") + c.idColumn +
                                   ", ParentID INTEGER, Name VARCHAR(120) UNIQUE, Comments VARCHAR(2048), "
                                   "IsPreferredHigher INTEGER, Type INTEGER)" +
                                   c.suffix;
        Damage({"ALTER TABLE Criterion RENAME TO Kept", create.c_str(), "INSERT INTO Criterion SELECT * FROM Kept",
                "DROP TABLE Kept"});
        if (c.duplicate)
            Damage({"INSERT INTO Criterion(ID, ParentID, Name, IsPreferredHigher, Type) "
                    "SELECT ID, ParentID, Name || ' again', IsPreferredHigher, Type FROM Criterion WHERE Name = "
                    "'Price'"});
        const std::string before = testfiles::ReadBytes(path);
        if (!c.damaged) {
            EXPECT_EQ(0, Reopen()) << c.what;
            continue;
        }
        EXPECT_EQ(ModelErrorMissingKeys, Reopen()) << c.what;
        EXPECT_EQ(wxS("The model file is damaged and cannot be opened.  Tables without their key: Criterion."),
                  model->GetErrorText())
            << c.what;
        EXPECT_EQ(nullptr, model->GetRootCriterion()) << c.what;
        model->Close();
        EXPECT_EQ(before, testfiles::ReadBytes(path)) << c.what;
    }
}

// The tree shows what hangs below the root; everything else is named once
// on opening, so the user learns why the tree and the file differ.
TEST_F(DamagedModel, UnreachableCriteriaAreNamedOnOpening) {
    ASSERT_NE(nullptr, NewCriterion(root, wxS("Kept")));
    const int rootId = root->GetID();
    Damage({
        "INSERT INTO Criterion(ID, ParentID, Name, IsPreferredHigher, Type) VALUES (100, 999, 'Orphan', 1, 0)",
        "INSERT INTO Criterion(ID, ParentID, Name, IsPreferredHigher, Type) VALUES (101, 100, 'Below orphan', 1, 0)",
        "INSERT INTO Criterion(ID, ParentID, Name, IsPreferredHigher, Type) VALUES (102, 103, 'Loop A', 1, 0)",
        "INSERT INTO Criterion(ID, ParentID, Name, IsPreferredHigher, Type) VALUES (103, 102, 'Loop B', 1, 0)",
        "INSERT INTO Criterion(ID, ParentID, Name, IsPreferredHigher, Type) VALUES (104, 104, 'Own parent', 1, 0)",
        "INSERT INTO Criterion(ID, ParentID, Name, IsPreferredHigher, Type) VALUES (105, 2147483647, 'Second root', 1, "
        "0)",
        "INSERT INTO Criterion(ID, ParentID, Name, IsPreferredHigher, Type) VALUES (106, 105, 'Below second', 1, 0)",
    });
    ASSERT_EQ(0, Reopen());
    EXPECT_EQ(rootId, root->GetID());
    ASSERT_EQ(1u, root->GetChildCount());
    EXPECT_EQ(wxS("Kept"), root->GetChild(0)->GetName());
    ASSERT_EQ(1u, model->GetOpenWarnings().GetCount());
    EXPECT_EQ(wxS("These criteria are not connected to the criteria tree and are left out: \"Below orphan\", "
                  "\"Below second\", \"Loop A\", \"Loop B\", \"Orphan\", \"Own parent\", \"Second root\"."),
              model->GetOpenWarnings()[0]);
}

TEST_F(DamagedModel, SoundFileOpensWithoutWarnings) {
    Criterion* price = NewCriterion(root, wxS("Price"));
    ASSERT_NE(nullptr, NewCriterion(price, wxS("Rent")));
    ASSERT_EQ(0, Reopen());
    EXPECT_TRUE(model->GetOpenWarnings().IsEmpty());
}

// NULL (what a NaN becomes in the file), text, blobs and infinities are
// values the ruler cannot place: the position is left off, so the rating is
// incomplete rather than showing 0, and the ruler is named once on opening.
// The largest finite values are sound.
TEST_F(DamagedModel, UnreadableValuesAreMissingAndNamedOnce) {
    Alternative* good = model->CreateAlternative(wxS("Good"), wxString(), false);
    Alternative* null = model->CreateAlternative(wxS("Null"), wxString(), false);
    Alternative* text = model->CreateAlternative(wxS("Text"), wxString(), false);
    Alternative* up = model->CreateAlternative(wxS("Up"), wxString(), false);
    Alternative* down = model->CreateAlternative(wxS("Down"), wxString(), false);
    Alternative* blob = model->CreateAlternative(wxS("Blob"), wxString(), false);
    Criterion* price = NewCriterion(root, wxS("Price"));
    Criterion* size = NewCriterion(root, wxS("Size"));
    ASSERT_TRUE(good && null && text && up && down && blob && price && size);
    Measurement* rating = model->CreateMeasurement(price, wxS("Prices"), wxString(), MeasurementRating, false, nullptr);
    Measurement* sound = model->CreateMeasurement(size, wxS("Sizes"), wxString(), MeasurementRating, false, nullptr);
    Measurement* weights =
        model->CreateMeasurement(root, wxS("Weights"), wxString(), MeasurementCriteriaWeighting, false, nullptr);
    ASSERT_TRUE(rating && sound && weights);
    for (Alternative* alternative : {good, null, text, up, down, blob})
        rating->AddPosition(new Position(alternative, 40));
    sound->AddPosition(new Position(good, 10));
    weights->AddPosition(new Position(price, 1));
    weights->AddPosition(new Position(size, 2));
    ASSERT_TRUE(model->SaveMeasurementValues(rating));
    ASSERT_TRUE(model->SaveMeasurementValues(sound));
    ASSERT_TRUE(model->SaveMeasurementValues(weights));
    const wxString alt = wxS("UPDATE RulerValues SET Val = %s WHERE AlternativeID = %d");
    const std::string damage[] = {
        std::string(wxString::Format(alt, wxS("NULL"), null->GetID()).utf8_str()),
        std::string(wxString::Format(alt, wxS("'forty'"), text->GetID()).utf8_str()),
        std::string(wxString::Format(alt, wxS("9e999"), up->GetID()).utf8_str()),
        std::string(wxString::Format(alt, wxS("-9e999"), down->GetID()).utf8_str()),
        std::string(wxString::Format(alt, wxS("x'00'"), blob->GetID()).utf8_str()),
        std::string(wxString::Format(wxS("UPDATE RulerValues SET Val = 1.7976931348623157e308 WHERE RulerID = %d"),
                                     sound->GetID())
                        .utf8_str()),
        std::string(
            wxString::Format(wxS("UPDATE WeightRulerValues SET Val = NULL WHERE CriterionID = %d"), size->GetID())
                .utf8_str()),
    };
    Damage({damage[0].c_str(), damage[1].c_str(), damage[2].c_str(), damage[3].c_str(), damage[4].c_str(),
            damage[5].c_str(), damage[6].c_str()});

    ASSERT_EQ(0, Reopen());
    const wxArrayString& warnings = model->GetOpenWarnings();
    ASSERT_EQ(2u, warnings.GetCount());
    EXPECT_EQ(wxS("The rating \"Prices\" holds values that cannot be read; they are treated as missing."), warnings[0]);
    EXPECT_EQ(wxS("The weighting \"Weights\" holds values that cannot be read; they are treated as missing."),
              warnings[1]);

    ASSERT_EQ(1u, root->GetMeasurementCount());
    Measurement* loadedWeights = root->GetMeasurement(0);
    model->LoadPositions(loadedWeights);
    ASSERT_EQ(1u, loadedWeights->GetPositionCount());
    EXPECT_EQ(wxS("Price"), loadedWeights->GetPosition(0)->GetItem()->GetName());

    Criterion* loadedPrice = root->GetChild(0)->GetName() == wxS("Price") ? root->GetChild(0) : root->GetChild(1);
    model->LoadCriterion(loadedPrice);
    ASSERT_EQ(1u, loadedPrice->GetMeasurementCount());
    Measurement* loadedRating = loadedPrice->GetMeasurement(0);
    model->LoadPositions(loadedRating);
    ASSERT_EQ(1u, loadedRating->GetPositionCount());
    EXPECT_EQ(wxS("Good"), loadedRating->GetPosition(0)->GetItem()->GetName());
    EXPECT_DOUBLE_EQ(40.0, loadedRating->GetPosition(0)->GetValue());
    EXPECT_EQ(0, model->GetLastError());
}

// Bytes that are no UTF-8 (here a code point above U+10FFFF and a lone
// continuation byte) read as U+FFFD; the rest of the name stays.
TEST_F(DamagedModel, InvalidUtf8NamesReadWithReplacementCharacters) {
    ASSERT_NE(nullptr, model->CreateAlternative(wxS("Placeholder"), wxString(), false));
    Damage({"UPDATE Alternative SET Name = CAST(X'486F75F4908080736580' AS TEXT) WHERE Name = 'Placeholder'"});
    ASSERT_EQ(0, Reopen());
    ASSERT_EQ(1u, model->GetAlternativeCount());
    EXPECT_EQ(wxString(L"Hou\uFFFD\uFFFD\uFFFD\uFFFDse\uFFFD"), model->GetAlternative(0)->GetName());
}

// A file whose root sits in a loop (Criteria -> Goal -> Part -> Criteria)
// opens under a stand-in root in the working copy. Saving writes that root
// into the user's file only once the user has hung something on it.
TEST_F(DamagedModel, SaveLeavesOutTheStandInRootNobodyUsed) {
    Criterion* goal = NewCriterion(root, wxS("Goal"));
    ASSERT_NE(nullptr, goal);
    Criterion* part = NewCriterion(goal, wxS("Part"));
    ASSERT_NE(nullptr, part);
    const std::string loop = std::string(
        wxString::Format(wxS("UPDATE Criterion SET ParentID = %d WHERE ID = %d"), part->GetID(), root->GetID())
            .utf8_str());
    Damage({loop.c_str()});
    const std::string damaged = testfiles::ReadBytes(path);
    const std::string rowsBefore = CriterionRows(path);

    enum class Work { None, Alternative, Reload, ChildOfStandIn };
    const struct {
        Work work;
        const char* label;
    } cases[] = {
        {Work::None, "untouched"},
        {Work::Alternative, "an alternative added"},
        {Work::Reload, "reloaded, as after a failed import"},
        {Work::ChildOfStandIn, "a criterion under the stand-in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testfiles::WriteBytes(path, damaged);
        Model opened;
        ModelFile file;
        file.SetSavedCopyFilter([&opened](const wxString& copy) { return opened.CleanSavedCopy(copy); });
        ASSERT_TRUE(file.OpenWorkingCopy(path));
        ASSERT_EQ(0, opened.Open(file.GetWorkingPath()));
        Criterion* standIn = opened.GetRootCriterion();
        ASSERT_NE(nullptr, standIn);
        EXPECT_EQ(wxS("Criteria1"), standIn->GetName());
        ASSERT_EQ(1u, opened.GetOpenWarnings().GetCount());
        int standInId = standIn->GetID();
        int freshId = 0;
        switch (c.work) {
            case Work::None:
                break;
            case Work::Alternative:
                ASSERT_NE(nullptr, opened.CreateAlternative(wxS("Villa"), wxString(), false));
                break;
            case Work::Reload:
                ASSERT_TRUE(opened.Reload());
                ASSERT_NE(nullptr, opened.GetRootCriterion());
                EXPECT_EQ(standInId, opened.GetRootCriterion()->GetID());
                break;
            case Work::ChildOfStandIn: {
                opened.LoadCriterion(standIn);
                Criterion* fresh = opened.CreateCriterion(standIn, wxS("Fresh"), wxString());
                ASSERT_NE(nullptr, fresh);
                freshId = fresh->GetID();
                break;
            }
        }
        ASSERT_EQ(ModelFileSave::Saved, file.Save());
        std::string expected = rowsBefore;
        if (c.work == Work::ChildOfStandIn)
            expected += std::string(
                wxString::Format(wxS("%d 2147483647 Criteria1\n%d %d Fresh\n"), standInId, freshId, standInId)
                    .utf8_str());
        EXPECT_EQ(expected, CriterionRows(path));
        // The working copy keeps its root: the open model goes on using it.
        EXPECT_NE(std::string::npos, CriterionRows(file.GetWorkingPath()).find(" Criteria1\n"));
        opened.Close();
    }
}

} // namespace
