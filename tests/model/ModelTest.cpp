// The open Model on real model files: opening, lazy loading, item
// operations with their names, permissions and failures.
#include "model/Model.h"
#include "model/ModelChangeUnit.h"
#include "model/ModelObserver.h"

#include "FileTriggers.h"
#include "OpenModelFixture.h"
#include "TestEnvironment.h"
#include "storage/DBConnection.h"
#include "storage/SQLiteConnection.h"
#include "storage/StoreTransaction.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <functional>
#include <memory>

namespace {

// Adds helpers that work on the open model's own connection, so planted SQL and reads see the same
// file and transaction state as the model.
struct ModelFixture : OpenModelFixture {
    DBConnection* Connection() { return model->GetStore().GetDatabase().GetConnection(); }
    /// Triggers planted to refuse a step run on the model's connection.
    void Exec(const wxString& sql) {
        // filetriggers::Allow must succeed before the SQL runs. The commit afterwards ends that
        // work, so the step under test starts outside a transaction.
        ASSERT_TRUE(filetriggers::Allow(Connection()));
        ASSERT_TRUE(Connection()->ExecSql(sql)) << sql;
        Connection()->CommitTrans();
    }
    // Returns the single value of a query, such as a COUNT.
    long long Count(const wxString& sql) { return Connection()->Scalar(sql); }
};

/// What the model tells its observers of a change unit, in order.
struct UnitEvents : ModelObserver {
    // Each callback appends its name and a space, so a unit that is taken back reads "begin
    // reloading reloaded end ".
    wxString told;
    void ChangeUnitBeginning() override { told += wxS("begin "); }
    void ModelReloading() override { told += wxS("reloading "); }
    void ModelReloaded() override { told += wxS("reloaded "); }
    void ChangeUnitEnded() override { told += wxS("end "); }
};

TEST_F(ModelFixture, AChangeUnitTakenBackLeavesFileModelAndFlagsAsBefore) {
    // One alternative is created before any unit, so a reload has something to keep.
    ASSERT_NE(nullptr, model->CreateAlternative(wxS("Kept"), wxString(), false));
    UnitEvents events;
    model->AddObserver(&events);
    // A unit left without a word is taken back as one taken back by name.
    enum class End { TakenBack, Left, CommitRefused };
    struct Case {
        bool modified;
        bool stale;
        End end;
    };
    // The modified and stale flags are varied so the test shows the unit restores whatever values
    // it found at its start, not fixed defaults.
    const Case kCases[] = {
        {false, false, End::TakenBack}, {true, true, End::TakenBack}, {true, false, End::TakenBack},
        {false, true, End::Left},       {true, false, End::Left},     {false, false, End::CommitRefused},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.modified << c.stale << static_cast<int>(c.end));
        model->SetModified(c.modified);
        model->SetWeightsStale(c.stale);
        events.told.clear();
        {
            // The unit opens a transaction. The alternative and criterion created inside it exist
            // only within that transaction.
            ModelChangeUnit unit(model.get());
            ASSERT_TRUE(unit.IsActive());
            ASSERT_NE(nullptr, model->CreateAlternative(wxS("Gone"), wxString(), false));
            ASSERT_NE(nullptr, NewCriterion(model->GetRootCriterion(), wxS("Gone too")));
            if (c.end == End::TakenBack) {
                ASSERT_TRUE(unit.TakeBack());
                // A second TakeBack on a unit already taken back still reports success.
                EXPECT_TRUE(unit.TakeBack()); // once only
            }
            if (c.end == End::CommitRefused) {
                // The file ends the transaction under the unit's feet.
                Connection()->RollbackTransaction();
                EXPECT_FALSE(unit.Commit());
            }
        }
        // Every way of ending without a commit gives the same four notifications, because the
        // model is reloaded from the file.
        EXPECT_EQ(wxS("begin reloading reloaded end "), events.told);
        // The root pointer is fetched again after the reload, then loaded so that its child count
        // reflects the file.
        root = model->GetRootCriterion();
        model->LoadCriterion(root);
        // The file and the reloaded model hold only Kept, and the root has no child, so the
        // criterion made in the unit is gone too.
        EXPECT_EQ(1, Count(wxS("SELECT COUNT(*) FROM Alternative")));
        ASSERT_EQ(1u, model->GetAlternatives()->GetCount());
        EXPECT_EQ(wxS("Kept"), model->GetAlternatives()->Item(0)->GetName());
        EXPECT_EQ(0u, root->GetChildCount());
        // Both flags come back as set before the unit.
        EXPECT_EQ(c.modified, model->IsModified());
        EXPECT_EQ(c.stale, model->IsWeightsStale());
    }

    // Kept, the unit's work stays in the file, and nothing is read again.
    events.told.clear();
    {
        ModelChangeUnit unit(model.get());
        ASSERT_NE(nullptr, model->CreateAlternative(wxS("Added"), wxString(), false));
        // A committed unit sends only begin and end. There is no reload, and the new row stays.
        ASSERT_TRUE(unit.Commit());
    }
    EXPECT_EQ(wxS("begin end "), events.told);
    EXPECT_EQ(2, Count(wxS("SELECT COUNT(*) FROM Alternative")));
    model->RemoveObserver(&events);
}

// A unit does not begin inside an open transaction, another unit's or a
// store step's: taken back, it would reload the model and, closing the
// connection, commit the outer work half done. The outer one goes on
// untouched and still decides.
TEST_F(ModelFixture, AChangeUnitDoesNotBeginInsideAnOpenTransaction) {
    UnitEvents events;
    model->AddObserver(&events);
    // Runs once with a unit as the outer transaction and once with a bare StoreTransaction.
    for (const bool outerIsUnit : {true, false}) {
        SCOPED_TRACE(outerIsUnit ? "inside a unit" : "inside a store transaction");
        events.told.clear();
        {
            std::unique_ptr<ModelChangeUnit> outerUnit;
            std::unique_ptr<StoreTransaction> outerStep;
            if (outerIsUnit)
                outerUnit = std::make_unique<ModelChangeUnit>(model.get());
            else
                outerStep = std::make_unique<StoreTransaction>(Connection());
            ASSERT_TRUE(outerIsUnit ? outerUnit->IsActive() : outerStep->IsActive());
            ASSERT_NE(nullptr, model->CreateAlternative(wxS("Outer"), wxString(), false));
            {
                // With a transaction already open, the inner unit does not start. It is inactive,
                // Commit fails, and TakeBack succeeds with nothing to do.
                ModelChangeUnit inner(model.get());
                EXPECT_FALSE(inner.IsActive());
                EXPECT_FALSE(inner.Commit());
                EXPECT_TRUE(inner.TakeBack()); // nothing to take back
            }
            // Nor does a reload close the connection under the open work.
            EXPECT_FALSE(model->Reload());
            EXPECT_TRUE(StoreTransaction::IsOpen(Connection()));
            EXPECT_EQ(1u, model->GetAlternatives()->GetCount());
            // Only the outer unit's TakeBack sends events. A StoreTransaction rollback sends none,
            // which the expected event string checks.
            if (outerIsUnit)
                ASSERT_TRUE(outerUnit->TakeBack());
            else
                outerStep->Rollback();
        }
        EXPECT_EQ(outerIsUnit ? wxS("begin reloading reloaded end ") : wxS(""), events.told);
        // Either way, the outer alternative is gone from the file and no transaction remains.
        EXPECT_EQ(0, Count(wxS("SELECT COUNT(*) FROM Alternative")));
        EXPECT_FALSE(StoreTransaction::IsOpen(Connection()));
    }
    model->RemoveObserver(&events);
}

TEST_F(ModelFixture, OpeningANewFileLoadsOnlyTheTop) {
    // A new file's root is named Criteria and its user Default User, who owns the model and so
    // holds the exclusive lock. Weights start stale, and there is exactly one decision maker.
    EXPECT_EQ(wxS("Criteria"), root->GetName());
    EXPECT_EQ(0u, root->GetChildCount());
    EXPECT_EQ(wxS("Default User"), model->GetCurrentUser().GetName());
    EXPECT_TRUE(model->IsLockedExclusive()); // the user is the model owner
    EXPECT_FALSE(model->IsModified());
    EXPECT_TRUE(model->IsWeightsStale());
    EXPECT_EQ(0, model->GetLastError());
    EXPECT_EQ(wxString(), model->GetErrorText());
    // The model's name is expected to equal the name of the running test.
    EXPECT_EQ(::testing::UnitTest::GetInstance()->current_test_info()->name(), model->GetName());
    ASSERT_NE(nullptr, model->GetDecisionMakers().GetAll());
    EXPECT_EQ(1u, model->GetDecisionMakers().GetAll()->GetCount());

    // Criteria below the root come only when asked for, once.
    ASSERT_NE(nullptr, NewCriterion(root, wxS("Price")));
    // Replacing the model reopens the same file, so the root now comes from the store unloaded.
    model.reset();
    model = std::make_unique<Model>();
    ASSERT_EQ(0, model->Open(path));
    root = model->GetRootCriterion();
    EXPECT_FALSE(root->IsLoaded());
    EXPECT_EQ(0u, root->GetChildCount());
    // LoadCriterion reads one level: the root's child arrives, but the child itself is unloaded.
    model->LoadCriterion(root);
    EXPECT_TRUE(root->IsLoaded());
    ASSERT_EQ(1u, root->GetChildCount());
    EXPECT_FALSE(root->GetChild(0)->IsLoaded());
    // A child added behind the model after loading is not seen. A second LoadCriterion on a loaded
    // criterion does not read again, so the count stays at 1.
    Exec(wxString::Format(wxS("INSERT INTO Criterion(ParentID, Name, Comments, IsPreferredHigher, Type) "
                              "VALUES (%d, 'Late', '', 1, 0)"),
                          root->GetID()));
    model->LoadCriterion(root);
    EXPECT_EQ(1u, root->GetChildCount());
}

TEST_F(ModelFixture, PositionsAreReadFromTheStoreOnce) {
    Alternative* a1 = model->CreateAlternative(wxString(), wxString(), false);
    Alternative* a2 = model->CreateAlternative(wxString(), wxString(), false);
    Criterion* price = NewCriterion(root, wxS("Price"));
    Measurement* rating = model->CreateMeasurement(price, wxString(), wxString(), MeasurementRating, false, nullptr);
    ASSERT_TRUE(a1 && a2 && price && rating);
    rating->AddPosition(new Position(a1, 10));
    rating->AddPosition(new Position(a2, 20));
    // The two positions are saved as RulerValues rows before the reopen.
    ASSERT_TRUE(model->SaveMeasurementValues(rating));

    ASSERT_EQ(0, Reopen());
    Criterion* loaded = root->GetChild(0);
    model->LoadCriterion(loaded);
    ASSERT_EQ(1u, loaded->GetMeasurementCount());
    Measurement* m = loaded->GetMeasurement(0);
    // After a reopen the measurement is present, but its positions are not read until
    // LoadPositions.
    EXPECT_FALSE(m->IsLoaded());
    model->LoadPositions(m);
    EXPECT_TRUE(m->IsLoaded());
    EXPECT_EQ(2u, m->GetPositionCount());

    // With the rows deleted from the file, a second LoadPositions still shows 2, so positions are
    // read only once. Unload clears that state, and the next load reads the now empty table.
    Exec(wxS("DELETE FROM RulerValues"));
    model->LoadPositions(m);
    EXPECT_EQ(2u, m->GetPositionCount()); // not read again
    m->Unload();
    model->LoadPositions(m);
    EXPECT_EQ(0u, m->GetPositionCount());
    EXPECT_EQ(0, model->GetLastError());
}

// The reads of a big file tell their progress from inside, and the model
// opens as it does without anyone told.
TEST_F(ModelFixture, OpeningTellsItsProgressFromInsideLongReads) {
    Alternative* house = model->CreateAlternative(wxS("House"), wxString(), false);
    Criterion* price = NewCriterion(root, wxS("Price"));
    Measurement* rating = model->CreateMeasurement(price, wxS("Prices"), wxString(), MeasurementRating, false, nullptr);
    ASSERT_TRUE(house && price && rating);
    // Only the open's check of every value reads these rows, one of which
    // cannot be read.
    Exec(wxString::Format(wxS("INSERT INTO RulerValues(RulerID, AlternativeID, Val) WITH RECURSIVE n(i) AS "
                              "(SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 100999) SELECT %d, i, i FROM n"),
                          rating->GetID()));
    // Makes one of those values text, so it cannot be read as a number.
    Exec(wxS("UPDATE RulerValues SET Val = 'text' WHERE AlternativeID = 50000"));

    model.reset();
    model = std::make_unique<Model>();
    int ticks = 0;
    // The callback runs during the open. More than 10 calls shows that progress is reported from
    // within the long reads, not only between them.
    ASSERT_EQ(0, model->Open(path, [&ticks] { ++ticks; }));
    EXPECT_GT(ticks, 10);
    const wxArrayString warnings = model->GetOpenWarnings();
    ASSERT_EQ(1u, warnings.size());
    // Exactly one warning names the rating, and the open still succeeds with the single real
    // alternative.
    EXPECT_EQ(wxS("The rating \"Prices\" holds values that cannot be read; they are treated as missing."), warnings[0]);
    EXPECT_EQ(1u, model->GetAlternativeCount());

    ASSERT_EQ(0, Reopen());
    // A reopen gives the same warnings, because the unreadable row is still in the file.
    EXPECT_EQ(warnings, model->GetOpenWarnings());
    EXPECT_EQ(1u, model->GetAlternativeCount());
}

TEST_F(ModelFixture, DefaultAndCopyNames) {
    struct Step {
        bool criterion;
        bool reference;
        const wxChar* name;
        const wxChar* expected;
    };
    // Traced step by step. Empty names get A1, then A2. A reference alternative is numbered
    // separately, as RefA1. A criterion gets C1. "X" clashes with "x" when case is ignored and
    // becomes Copy of X, then Copy of X(1). A reference "X" is checked against both lists and
    // becomes Copy of X(2). "c1" clashes with C1.
    const Step steps[] = {
        {false, false, wxS(""), wxS("A1")},
        {false, false, wxS(""), wxS("A2")},
        {false, true, wxS(""), wxS("RefA1")},
        {true, false, wxS(""), wxS("C1")},
        {false, false, wxS("x"), wxS("x")},
        {false, false, wxS("X"), wxS("Copy of X")}, // names compare ignoring case
        {false, false, wxS("X"), wxS("Copy of X(1)")},
        {false, true, wxS("X"), wxS("Copy of X(2)")}, // across both kinds of alternative
        {true, false, wxS("c1"), wxS("Copy of c1")},
    };
    for (const Step& s : steps) {
        wxString made;
        if (s.criterion) {
            Criterion* c = model->CreateCriterion(root, s.name, wxString());
            ASSERT_NE(nullptr, c) << s.expected;
            made = c->GetName();
        } else {
            Alternative* a = model->CreateAlternative(s.name, wxString(), s.reference);
            ASSERT_NE(nullptr, a) << s.expected;
            made = a->GetName();
        }
        EXPECT_EQ(s.expected, made);
    }
    // RefA1 and Copy of X(2) are the two reference alternatives.
    EXPECT_EQ(2u, model->GetReferenceAlternatives()->GetCount());

    // Long names are cut to 48 characters inside both formats.
    const wxString longName(L'L', 55);
    ASSERT_NE(nullptr, model->CreateAlternative(longName, wxString(), false));
    // In the "Copy of" format, a 55-character name is cut to 48 before the prefix is added, giving
    // 56 characters. In the numbered format, the number 1 follows the same 48 characters, giving
    // 49.
    EXPECT_EQ(wxS("Copy of ") + wxString(L'L', 48),
              model->MakeCopyName(longName, true, ItemKindAlternative, nullptr, nullptr));
    EXPECT_EQ(wxString(L'L', 48) + wxS("1"),
              model->MakeCopyName(longName, false, ItemKindAlternative, nullptr, nullptr));

    // Rulers: the kind's default, then numbered; per criterion and owner.
    Criterion* leaf = NewCriterion(root, wxS("Leaf"));
    // Rating names on one criterion run Ratings, Ratings1, Ratings2.
    const wxChar* ratings[] = {wxS("Ratings"), wxS("Ratings1"), wxS("Ratings2")};
    for (const wxChar* expected : ratings) {
        Measurement* m = model->CreateMeasurement(leaf, wxString(), wxString(), MeasurementRating, false, nullptr);
        ASSERT_NE(nullptr, m);
        EXPECT_EQ(expected, m->GetName());
    }
    // A reference rating, which has no criterion, starts at Ref Ratings1 and is kept in the
    // model's reference ratings list.
    Measurement* reference =
        model->CreateMeasurement(nullptr, wxString(), wxString(), MeasurementRating, true, nullptr);
    ASSERT_NE(nullptr, reference);
    EXPECT_EQ(wxS("Ref Ratings1"), reference->GetName());
    EXPECT_EQ(reference, model->GetReferenceRatings()->Item(0));
    // Decision-maker weightings are never renamed.
    for (int i = 0; i < 2; ++i) {
        // Both weightings come out with the same name.
        Measurement* m = model->CreateMeasurement(root, wxString(), wxString(), MeasurementDMWeighting, false, nullptr);
        ASSERT_NE(nullptr, m);
        EXPECT_EQ(wxS("Decision Maker Weights"), m->GetName());
    }
}

// The names a criterion may take are looked up in the store's folded names,
// kept between look-ups: after each change that writes names (a new
// criterion, a change of direction, a rename, a delete, a unit taken back,
// an unnamed write by SQL and a reopen) every probe answers as the
// database's own UPPER comparison does. A new criterion also comes loaded,
// with nothing below it.
TEST_F(ModelFixture, CriterionNamesAnswerAsTheStoreDoesAfterEveryChange) {
    // A name longer than the store keeps: the store holds its first 60.
    const wxString longName = wxString(L'L', 60) + wxS("0123456789");
    // The probes cover case variants, a trailing space, accented letters, an empty name, the
    // root's name, a copy's name, and the long name both whole and cut to 60.
    const wxString probes[] = {
        wxS("Price"),    wxS("PRICE"),      wxS("price "), wxS("Size"), wxS("sIZE"),          wxS("Comfort"),
        wxS("COMFORT"),  wxS("Leaf"),       wxS("LEAF"),   wxS("Cost"), wxS("cost"),          wxS("Café"),
        wxS("CAFÉ"),     wxS("CAFé"),       wxS("Raw"),    wxS("RAW"),  wxS("Copy of price"), wxS(""),
        wxS("Criteria"), longName.Left(60), longName,
    };
    // For every probe, CriterionNameExists must agree with a COUNT over the Criterion table that
    // applies UPPER to both sides.
    auto expectAsStored = [&](const char* after) {
        SCOPED_TRACE(after);
        for (const wxString& probe : probes) {
            const wxString sql =
                wxString(wxS("SELECT COUNT(*) FROM Criterion WHERE UPPER(Name) = UPPER('")) + probe + wxS("')");
            EXPECT_EQ(Count(sql) > 0, model->CriterionNameExists(probe)) << probe;
        }
    };
    Criterion* price = NewCriterion(root, wxS("Price"));
    Criterion* size = NewCriterion(root, wxS("Size"));
    ASSERT_NE(nullptr, price);
    ASSERT_NE(nullptr, size);
    ASSERT_NE(nullptr, NewCriterion(root, wxS("Café")));
    ASSERT_NE(nullptr, NewCriterion(root, longName));
    // A new criterion comes back already loaded, with no children or measurements, so it is not
    // read from the store.
    Criterion* leaf = model->CreateCriterion(size, wxS("Leaf"), wxString());
    ASSERT_NE(nullptr, leaf);
    EXPECT_TRUE(leaf->IsLoaded());
    EXPECT_EQ(0u, leaf->GetChildCount());
    EXPECT_EQ(0u, leaf->GetMeasurementCount());
    expectAsStored("created");

    // Keeps the same name but flips the direction, a write that rewrites the row, after which the
    // answers must not change.
    ASSERT_TRUE(model->EditCriterion(price, wxS("Price"), wxString(), !price->IsPreferredHigher()));
    expectAsStored("a change of direction");
    // Renames Size to Comfort. The Size probes must now be false and the Comfort ones true.
    ASSERT_TRUE(model->EditCriterion(size, wxS("Comfort"), wxString(), size->IsPreferredHigher()));
    expectAsStored("a rename");
    // Deleting Leaf must remove it from the answers.
    ASSERT_NE(nullptr, model->DeleteCriterion(leaf));
    expectAsStored("a delete");
    {
        // Inside a unit the new Cost is visible. Once the unit is taken back, the model reloads
        // and Cost must disappear from the answers.
        ModelChangeUnit unit(model.get());
        ASSERT_TRUE(unit.IsActive());
        ASSERT_NE(nullptr, NewCriterion(root, wxS("Cost")));
        expectAsStored("inside a unit");
        ASSERT_TRUE(unit.TakeBack());
    }
    // After the reload, the root is fetched and loaded again before anything is created under it.
    root = model->GetRootCriterion();
    model->LoadCriterion(root);
    expectAsStored("a unit taken back");
    // Rolled back under the model, with no reload: an insert that a failed
    // step's own transaction undoes.
    {
        // This transaction is rolled back without the model reloading. The next probes check that
        // Cost is forgotten anyway.
        StoreTransaction undone(Connection());
        ASSERT_TRUE(undone.IsActive());
        ASSERT_NE(nullptr, NewCriterion(root, wxS("Cost")));
        expectAsStored("inside a transaction");
        undone.Rollback();
    }
    expectAsStored("a transaction rolled back");

    // A copy's name follows the same answers.
    Criterion* copy = model->CreateCriterion(root, wxS("price"), wxString());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(wxS("Copy of price"), copy->GetName());
    expectAsStored("a copy");

    // A row written by plain SQL must be found as Raw and RAW after a reopen.
    Exec(wxS("INSERT INTO Criterion(ParentID, Name, Comments, IsPreferredHigher) VALUES (") +
         wxString::Format(wxS("%d"), root->GetID()) + wxS(", 'Raw', '', 1)"));
    ASSERT_EQ(0, Reopen());
    expectAsStored("a reopen");
}

// However many copies there are, a copy's name still fits the 60-character
// name column.
TEST_F(ModelFixture, CopyNamesStayWithinTheNameLimit) {
    // Seeds the 60-character name, its 56-character "Copy of" form, and the numbered copies (1) to
    // (99), 101 rows in all, before reopening.
    const wxString name(L'N', 60);
    const wxString copy = wxS("Copy of ") + wxString(L'N', 48);
    wxString rows = wxS("('") + name + wxS("', '', 0), ('") + copy + wxS("', '', 0)");
    for (int n = 1; n <= 99; ++n)
        rows += wxString::Format(wxS(", ('%s(%d)', '', 0)"), copy, n);
    Exec(wxS("INSERT INTO Alternative(Name, Comments, Type) VALUES ") + rows);
    ASSERT_EQ(0, Reopen());
    ASSERT_EQ(101u, model->GetAlternativeCount());

    // The next copy needs (100). "Copy of " (8) plus 48 Ns plus "(100)" (5) would be 61
    // characters, so the base is cut to 47 Ns, giving exactly 60. "(99)" still fitted with 48 Ns,
    // at 60.
    Alternative* made = model->CreateAlternative(name, wxString(), false);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(wxS("Copy of ") + wxString(L'N', 47) + wxS("(100)"), made->GetName());
    EXPECT_TRUE(ModelItem::IsValidName(made->GetName()));
}

TEST_F(ModelFixture, FailedEditsRestoreTheItem) {
    // Each item starts with comments "old", so a failed edit can be checked against that value.
    Alternative* alternative = model->CreateAlternative(wxS("House"), wxS("old"), false);
    Criterion* criterion = NewCriterion(root, wxS("Price"));
    ASSERT_TRUE(model->EditCriterion(criterion, wxString(), wxS("old"), true));
    Measurement* rating = model->CreateMeasurement(criterion, wxS("R"), wxS("old"), MeasurementRating, false, nullptr);
    Measurement* weighting =
        model->CreateMeasurement(root, wxS("W"), wxS("old"), MeasurementCriteriaWeighting, false, nullptr);
    ASSERT_TRUE(alternative && criterion && rating && weighting);
    // Triggers refuse every update on the four tables, so each edit fails when it writes.
    for (const char* table : {"Alternative", "Criterion", "Ruler", "WeightRuler"})
        Exec(wxString::Format(wxS("CREATE TRIGGER refuse_%s BEFORE UPDATE ON %s BEGIN SELECT RAISE(ABORT, 'no'); END"),
                              table, table));
    // Modified is cleared here to show below that no failed edit sets it.
    model->SetModified(false);

    struct Case {
        ModelItem* item;
        std::function<bool()> edit;
        int code;
    };
    // Codes: 15 modify alternative, 14 modify criterion, 12 modify rating, 13 modify weighting,
    // matching the ErrorTexts table.
    const Case cases[] = {
        {alternative, [&] { return model->EditAlternative(alternative, wxS("Flat"), wxS("new"), true); }, 15},
        {criterion, [&] { return model->EditCriterion(criterion, wxS("Cost"), wxS("new"), false); }, 14},
        {rating, [&] { return model->EditMeasurement(rating, wxS("R2"), wxS("new")); }, 12},
        {weighting, [&] { return model->EditMeasurement(weighting, wxS("W2"), wxS("new")); }, 13},
    };
    for (const Case& c : cases) {
        const wxString name = c.item->GetName();
        EXPECT_FALSE(c.edit()) << name;
        EXPECT_EQ(c.code, model->GetLastError()) << name;
        // The name and comments are back to their values from before the edit.
        EXPECT_EQ(name, c.item->GetName());
        EXPECT_EQ(wxS("old"), c.item->GetComments()) << name;
        EXPECT_TRUE(model->HasAccessError());
    }
    // The reference flag and direction requested by the failed edits are not applied, and the
    // alternative stays in the plain list.
    EXPECT_FALSE(alternative->IsReference());
    EXPECT_TRUE(criterion->IsPreferredHigher());
    EXPECT_EQ(1u, model->GetAlternativeCount());
    EXPECT_FALSE(model->IsModified());
    // The comma expression sets the code, then reads its text.
    EXPECT_EQ(wxS("Unable to modify the criterion.  A problem occurred while accessing the model file.  "
                  "Unsaved data may be lost."),
              (model->SetLastError(ModelErrorModifyCriterion), model->GetErrorText()));
}

TEST_F(ModelFixture, ReferenceFlagEditMovesTheAlternativeWhereDeleteFindsIt) {
    Alternative* alternative = model->CreateAlternative(wxS("House"), wxString(), false);
    // The empty name keeps House. The edit sets the reference flag and moves the object from the
    // plain list into the reference list.
    ASSERT_TRUE(model->EditAlternative(alternative, wxString(), wxS("now a reference"), true));
    EXPECT_EQ(0u, model->GetAlternativeCount());
    ASSERT_EQ(1u, model->GetReferenceAlternatives()->GetCount());
    EXPECT_EQ(alternative, model->GetReferenceAlternatives()->Item(0));
    EXPECT_EQ(wxS("House"), alternative->GetName());

    // The delete finds the alternative in the reference list, removes its row, and returns
    // ownership of the same object.
    const std::unique_ptr<Alternative> removed = model->DeleteAlternative(alternative);
    ASSERT_EQ(alternative, removed.get());
    EXPECT_EQ(0u, model->GetReferenceAlternatives()->GetCount());
    EXPECT_EQ(0, Count(wxS("SELECT COUNT(*) FROM Alternative")));
}

TEST_F(ModelFixture, DeletingAnOnlyChildDropsTheParentsRulersButNotTheRoots) {
    // Builds Cost with its own weighting, a single child Price, and a weighting on the root: two
    // WeightRuler rows.
    Criterion* parent = NewCriterion(root, wxS("Cost"));
    Measurement* parentWeighting =
        model->CreateMeasurement(parent, wxString(), wxString(), MeasurementCriteriaWeighting, false, nullptr);
    Criterion* only = NewCriterion(parent, wxS("Price"));
    Measurement* rootWeighting =
        model->CreateMeasurement(root, wxString(), wxString(), MeasurementCriteriaWeighting, false, nullptr);
    ASSERT_TRUE(parent && parentWeighting && only && rootWeighting);
    ASSERT_EQ(2, Count(wxS("SELECT COUNT(*) FROM WeightRuler")));

    model->SetWeightsStale(false);
    // Deleting Price leaves Cost with no children. Cost's weighting then goes too, from memory and
    // from the file, and weights become stale.
    ASSERT_EQ(only, model->DeleteCriterion(only).get());
    EXPECT_EQ(0, model->GetLastError());
    EXPECT_TRUE(model->IsWeightsStale());
    EXPECT_EQ(0u, parent->GetMeasurementCount());
    EXPECT_EQ(0u, parent->GetChildCount());
    EXPECT_EQ(1, Count(wxS("SELECT COUNT(*) FROM WeightRuler")));

    // The root keeps its weighting when its only child goes.
    ASSERT_EQ(1u, root->GetChildCount());
    // Cost is the root's only child, yet the root's weighting stays, and only the root row remains
    // in Criterion.
    ASSERT_EQ(parent, model->DeleteCriterion(parent).get());
    EXPECT_EQ(1u, root->GetMeasurementCount());
    EXPECT_EQ(0u, root->GetChildCount());
    EXPECT_EQ(1, Count(wxS("SELECT COUNT(*) FROM WeightRuler")));
    EXPECT_EQ(1, Count(wxS("SELECT COUNT(*) FROM Criterion")));

    // The root itself is never deleted.
    EXPECT_EQ(1, testenv::CountAsserts([&] { EXPECT_EQ(nullptr, model->DeleteCriterion(root)); }));
    // The refused delete of the root still leaves its row in place.
    EXPECT_EQ(1, Count(wxS("SELECT COUNT(*) FROM Criterion")));
}

TEST_F(ModelFixture, DeletingACriterionTakesItsSubtreeFromTheStore) {
    Criterion* cost = NewCriterion(root, wxS("Cost"));
    Criterion* price = NewCriterion(cost, wxS("Price"));
    Criterion* tax = NewCriterion(cost, wxS("Tax"));
    Alternative* house = model->CreateAlternative(wxS("House"), wxString(), false);
    Measurement* rating = model->CreateMeasurement(price, wxString(), wxString(), MeasurementRating, false, nullptr);
    ASSERT_TRUE(cost && price && tax && house && rating);
    // One value for House is saved and Cost gets a weighting, so the delete has ruler, value and
    // weighting rows to remove.
    rating->AddPosition(new Position(house, 40));
    ASSERT_TRUE(model->SaveMeasurementValues(rating));
    ASSERT_TRUE(model->CreateMeasurement(cost, wxString(), wxString(), MeasurementCriteriaWeighting, false, nullptr));

    // The returned object is Cost, detached from the root but still holding Price and Tax. The
    // file keeps only the root, with no rulers or values.
    const std::unique_ptr<Criterion> removed = model->DeleteCriterion(cost);
    ASSERT_EQ(cost, removed.get());
    EXPECT_EQ(0u, root->GetChildCount());
    EXPECT_EQ(2u, removed->GetChildCount());
    EXPECT_EQ(1, Count(wxS("SELECT COUNT(*) FROM Criterion")));
    EXPECT_EQ(0, Count(wxS("SELECT COUNT(*) FROM Ruler")));
    EXPECT_EQ(0, Count(wxS("SELECT COUNT(*) FROM RulerValues")));
    EXPECT_EQ(0, Count(wxS("SELECT COUNT(*) FROM WeightRuler")));
    EXPECT_TRUE(model->IsModified());
}

// What a refused permission test leaves: code 26, the checker's text, and
// nothing written.
TEST_F(ModelFixture, RefusedPermissionGives26AndWritesNothing) {
    Alternative* alternative = model->CreateAlternative(wxS("House"), wxString(), false);
    Criterion* leaf = NewCriterion(root, wxS("Price"));
    Measurement* rating = model->CreateMeasurement(leaf, wxString(), wxString(), MeasurementRating, false, nullptr);
    ASSERT_TRUE(alternative && leaf && rating);
    // Sum of the row counts of four tables, compared again after all the refused steps to show
    // nothing was written.
    const long long rowsBefore =
        Count(wxS("SELECT (SELECT COUNT(*) FROM Alternative) + (SELECT COUNT(*) FROM Criterion) "
                  "+ (SELECT COUNT(*) FROM Ruler) + (SELECT COUNT(*) FROM WeightRuler)"));
    // The read-only role refuses every case below. Modified is cleared to show that none of them
    // sets it.
    model->GetPermissionChecker().SetRole(Role::ReadOnly);
    model->SetModified(false);

    struct Case {
        const char* what;
        std::function<bool()> run;
    };
    const Case cases[] = {
        {"create alternative",
         [&] {
             return model->CreateAlternative(wxS("Flat"), wxString(), false) != nullptr;
         }},
        {"create criterion",
         [&] {
             return model->CreateCriterion(root, wxS("Tax"), wxString()) != nullptr;
         }},
        {"create rating",
         [&] {
             return model->CreateMeasurement(leaf, wxString(), wxString(), MeasurementRating, false, nullptr) !=
                    nullptr;
         }},
        {"create null parent",
         [&] {
             // A null parent is the caller's bug: asserted, and still refused.
             bool made = false;
             EXPECT_EQ(1, testenv::CountAsserts(
                              [&] { made = model->CreateCriterion(nullptr, wxS("Tax"), wxString()) != nullptr; }));
             return made;
         }},
        {"edit alternative",
         [&] {
             return model->EditAlternative(alternative, wxS("Flat"), wxString(), false);
         }},
        {"edit criterion",
         [&] {
             return model->EditCriterion(leaf, wxS("Cost"), wxString(), true);
         }},
        {"edit rating",
         [&] {
             return model->EditMeasurement(rating, wxS("R"), wxString());
         }},
        {"delete alternative",
         [&] {
             return model->DeleteAlternative(alternative) != nullptr;
         }},
        {"delete criterion",
         [&] {
             return model->DeleteCriterion(leaf) != nullptr;
         }},
        {"delete rating",
         [&] {
             return model->DeleteMeasurement(rating) != nullptr;
         }},
        {"save values",
         [&] {
             return model->SaveMeasurementValues(rating);
         }},
        {"generate ratings",
         [&] {
             return model->GenerateRatings(true);
         }},
        {"generate weightings",
         [&] {
             return model->GenerateWeightings(true);
         }},
    };
    for (const Case& c : cases) {
        // Every case must return false and leave code 26.
        EXPECT_FALSE(c.run()) << c.what;
        EXPECT_EQ(26, model->GetLastError()) << c.what;
    }
    EXPECT_EQ(rowsBefore, Count(wxS("SELECT (SELECT COUNT(*) FROM Alternative) + (SELECT COUNT(*) FROM Criterion) "
                                    "+ (SELECT COUNT(*) FROM Ruler) + (SELECT COUNT(*) FROM WeightRuler)")));
    EXPECT_EQ(wxS("House"), alternative->GetName());
    EXPECT_EQ(1u, leaf->GetMeasurementCount());
    EXPECT_FALSE(model->IsModified());
    // The text names the operation and item kind last checked: here, editing ratings. Code 26 does
    // not count as an access error.
    model->SetLastError(ModelErrorPermission);
    model->GetPermissionChecker().CheckPermission(Operation::Edit, ItemKindRating);
    EXPECT_EQ(wxS("Permission error while attempting to edit ratings."), model->GetErrorText());
    EXPECT_FALSE(model->HasAccessError());
}

// The main window's lock listener answers the permission test of shared
// items; what it leaves in the last error stops a creation too.
TEST_F(ModelFixture, LockListenerDecidesOverSharedItems) {
    // A test listener that counts requests, can leave an error code in the model, and gives a
    // fixed answer.
    struct Listener : LockRequestListener {
        bool RequestExclusiveLock() override {
            ++asked;
            if (leaveCode)
                model->SetLastError(leaveCode);
            return answer;
        }
        Model* model = nullptr;
        bool answer = false;
        ModelError leaveCode = ModelErrorNone;
        int asked = 0;
    } listener;
    listener.model = model.get();
    model->GetPermissionChecker().SetLockRequestListener(&listener);

    // Creating a criterion changes a shared item, so the listener is asked. Its refusal gives 26.
    EXPECT_EQ(nullptr, model->CreateCriterion(root, wxS("Price"), wxString()));
    EXPECT_EQ(26, model->GetLastError());
    EXPECT_EQ(1, listener.asked);
    listener.answer = true;
    // The listener grants the lock but leaves code 24. The model still refuses the creation and
    // writes no row.
    listener.leaveCode = ModelErrorLockedByOther;
    EXPECT_EQ(nullptr, model->CreateAlternative(wxS("House"), wxString(), false));
    EXPECT_EQ(24, model->GetLastError());
    EXPECT_EQ(0, Count(wxS("SELECT COUNT(*) FROM Alternative")));
    listener.leaveCode = ModelErrorNone;
    // With no code left and the lock granted, the creation succeeds.
    EXPECT_NE(nullptr, model->CreateAlternative(wxS("House"), wxString(), false));
    // The listener is a local object, so it is detached before it goes out of scope.
    model->GetPermissionChecker().SetLockRequestListener(nullptr);
}

TEST_F(ModelFixture, SavingRulerValuesIsAllOrNothing) {
    Alternative* a1 = model->CreateAlternative(wxString(), wxString(), false);
    Alternative* a2 = model->CreateAlternative(wxString(), wxString(), false);
    Criterion* price = NewCriterion(root, wxS("Price"));
    Measurement* rating = model->CreateMeasurement(price, wxString(), wxString(), MeasurementRating, false, nullptr);
    ASSERT_TRUE(a1 && a2 && price && rating);
    rating->AddPosition(new Position(a1, 10));
    rating->AddPosition(new Position(a2, 20));
    // A successful save leaves modified as it was, false here.
    model->SetModified(false);
    ASSERT_TRUE(model->SaveMeasurementValues(rating));
    EXPECT_FALSE(model->IsModified());
    // The sum is 10 + 20 = 30.
    EXPECT_EQ(30, Count(wxS("SELECT SUM(Val) FROM RulerValues")));

    // Refuses any inserted value of 99, so saving the values 50 and 99 fails part way through.
    Exec(wxS("CREATE TRIGGER refuse_99 BEFORE INSERT ON RulerValues WHEN NEW.Val = 99 "
             "BEGIN SELECT RAISE(ABORT, 'no'); END"));
    rating->AddPosition(new Position(a1, 50));
    rating->AddPosition(new Position(a2, 99));
    // The failed save gives code 17. The file still holds the two earlier rows with sum 30, not
    // the new 50 on its own.
    EXPECT_FALSE(model->SaveMeasurementValues(rating));
    EXPECT_EQ(17, model->GetLastError());
    EXPECT_EQ(2, Count(wxS("SELECT COUNT(*) FROM RulerValues")));
    EXPECT_EQ(30, Count(wxS("SELECT SUM(Val) FROM RulerValues")));

    // Weighting values make the weights stale; the message says "rating"
    // whatever the ruler.
    Criterion* tax = NewCriterion(root, wxS("Tax"));
    Measurement* weighting =
        model->CreateMeasurement(root, wxString(), wxString(), MeasurementCriteriaWeighting, false, nullptr);
    ASSERT_TRUE(tax && weighting);
    // The weighting's positions point at the criteria Price and Tax.
    weighting->AddPosition(new Position(price, 1));
    weighting->AddPosition(new Position(tax, 2));
    model->SetWeightsStale(false);
    // A successful weighting save sets weights stale and writes two rows.
    ASSERT_TRUE(model->SaveMeasurementValues(weighting));
    EXPECT_TRUE(model->IsWeightsStale());
    EXPECT_EQ(2, Count(wxS("SELECT COUNT(*) FROM WeightRulerValues")));
    model->SetLastError(ModelErrorSaveValues);
    EXPECT_EQ(
        wxS("Unable to save rating.  A problem occurred while accessing the model file.  Unsaved data may be lost."),
        model->GetErrorText());
}

TEST_F(ModelFixture, RemovingADecisionMakerTakesItsRulersOutOfTheModel) {
    auto code = static_cast<ModelError>(-1);
    // A second decision maker, of type 1, who will own a rating and a reference rating.
    DecisionMaker* bob = model->GetDecisionMakers().AddDecisionMaker(&code, wxS("Bob"), wxString(), wxString(), 1);
    ASSERT_NE(nullptr, bob);
    Criterion* price = NewCriterion(root, wxS("Price"));
    Measurement* rating = model->CreateMeasurement(price, wxString(), wxString(), MeasurementRating, false, bob);
    Measurement* reference = model->CreateMeasurement(nullptr, wxString(), wxString(), MeasurementRating, true, bob);
    Measurement* own = model->CreateMeasurement(price, wxString(), wxString(), MeasurementRating, false, nullptr);
    ASSERT_TRUE(price && rating && reference && own);
    // A rating owned by another decision maker is read-only, while the reference rating is not.
    EXPECT_TRUE(rating->IsReadOnly()); // another decision maker's ruler
    EXPECT_FALSE(own->IsReadOnly());
    EXPECT_FALSE(reference->IsReadOnly());
    EXPECT_TRUE(model->IsOwnMeasurement(own));
    EXPECT_FALSE(model->IsOwnMeasurement(rating));

    OwnedMeasurements taken;
    std::unique_ptr<DecisionMaker> removed;
    // Remove returns 0 and hands over the decision maker and the two measurements it owned. It
    // takes them out of the criterion, the reference list and the file, leaving only the user's
    // own rating.
    ASSERT_EQ(0, model->GetDecisionMakers().Remove(bob, &taken, &removed));
    EXPECT_EQ(bob, removed.get());
    EXPECT_EQ(2u, taken.GetCount());
    EXPECT_EQ(1u, price->GetMeasurementCount());
    EXPECT_EQ(own, price->GetMeasurement(0));
    EXPECT_EQ(0u, model->GetReferenceRatings()->GetCount());
    EXPECT_EQ(1, Count(wxS("SELECT COUNT(*) FROM Ruler")));
    DeleteMeasurements(&taken);
}

TEST_F(ModelFixture, ErrorTexts) {
    struct Case {
        int code;
        const wxChar* text;
    };
    const wxString tail = wxS(".  A problem occurred while accessing the model file.  Unsaved data may be lost.");
    // Codes 2 to 17 get the shared tail appended. Codes 0, 19, 25 and 99 have no text. Codes 1 to
    // 17 count as access errors.
    const Case cases[] = {
        {0, wxS("")},
        {1, wxS("Unable to access the Orvex server.  Please check your connection.  Unsaved data may be lost.")},
        {2, wxS("Unable to create the new rating")},
        {3, wxS("Unable to create the new weighting")},
        {4, wxS("Unable to create the new criterion")},
        {5, wxS("Unable to create the new alternative")},
        {6, wxS("Unable to create the new decision maker")},
        {7, wxS("Unable to remove the rating")},
        {8, wxS("Unable to remove the weighting")},
        {9, wxS("Unable to remove the criterion")},
        {10, wxS("Unable to remove the alternative")},
        {11, wxS("Unable to remove the decision maker")},
        {12, wxS("Unable to modify the rating")},
        {13, wxS("Unable to modify the weighting")},
        {14, wxS("Unable to modify the criterion")},
        {15, wxS("Unable to modify the alternative")},
        {16, wxS("Unable to modify the decision maker")},
        {17, wxS("Unable to save rating")},
        {18, wxS("Unable to open the model.")},
        {19, wxS("")},
        {20, wxS("The model format is unreadable by this version of Orvex and cannot be opened.")},
        {21, wxS("The entered user password is incorrect.")},
        {23, wxS("Unable to edit shared model items such as alternatives and criteria, or solve the model because "
                 "other users are currently accessing this model.")},
        {24, wxS("The model is currently locked for editing by another user.")},
        {25, wxS("")},
        {99, wxS("")},
    };
    for (const Case& c : cases) {
        model->SetLastError(static_cast<ModelError>(c.code));
        wxString expected = c.text;
        // The tail is added only to codes 2 to 17. Code 1 has its own full message.
        if (c.code >= 2 && c.code <= 17)
            expected += tail;
        EXPECT_EQ(expected, model->GetErrorText()) << c.code;
        EXPECT_EQ(c.code >= 1 && c.code <= 17, model->HasAccessError()) << c.code;
    }
    model->SetLastError(ModelErrorUpgradeFailed);
    EXPECT_TRUE(model->GetErrorText().StartsWith(wxS("The model format could not be upgraded.  ")));
    // The operation text for saving a decision-maker weighting is the bare prefix "Unable to save
    // ".
    EXPECT_EQ(wxS("Unable to save "), Model::GetOperationText(StoreAction::Save, ItemKindDMWeighting));
}

TEST(Model, FailedOpenLeavesAnEmptyModel) {
    Model model;
    // A path in a folder that does not exist gives code 18, no root, no alternatives and no path.
    EXPECT_EQ(18, model.Open(testenv::TempDir() + wxS("/no/such/folder/x.orvex")));
    EXPECT_EQ(18, model.GetLastError());
    EXPECT_EQ(wxS("Unable to open the model."), model.GetErrorText());
    EXPECT_EQ(nullptr, model.GetRootCriterion());
    EXPECT_EQ(0u, model.GetAlternativeCount());
    EXPECT_EQ(wxString(), model.GetPath());
    // Without a root there is no parent to create under: the caller's bug, asserted and refused.
    Criterion* made = nullptr;
    // CreateCriterion with the null root asserts once and returns null.
    EXPECT_EQ(1, testenv::CountAsserts(
                     [&] { made = model.CreateCriterion(model.GetRootCriterion(), wxS("C"), wxString()); }));
    EXPECT_EQ(nullptr, made);
}

// The lock belongs to an open model: a failed open must not take one on
// behalf of the user of the model opened before.
TEST_F(ModelFixture, AFailedOpenRequestsNoLock) {
    ASSERT_TRUE(model->IsLockedExclusive());
    struct Case {
        const char* what;
        wxString path;
        ModelError error;
    };
    // A file with only a Properties table and an old version value, which the open rejects as an
    // unreadable format.
    const wxString oldFormat = testenv::TempDir() + wxS("/old.orvex");
    {
        SQLiteConnection connection;
        ASSERT_TRUE(connection.Open(oldFormat));
        ASSERT_TRUE(connection.ExecSql(wxS("CREATE TABLE Properties (Name VARCHAR(20), Val VARCHAR(255))")));
        ASSERT_TRUE(connection.ExecSql(wxS("INSERT INTO Properties VALUES ('VER', '1.2')")));
        connection.CommitTrans();
    }
    const Case cases[] = {
        {"no such folder", testenv::TempDir() + wxS("/no/such/folder/x.orvex"), ModelErrorOpen},
        {"older format", oldFormat, ModelErrorUnreadableFormat},
    };
    for (const Case& c : cases) {
        // Each case first reopens the good file so the exclusive lock is held, then checks that
        // the failed open released it.
        ASSERT_EQ(0, model->Open(path)) << c.what;
        ASSERT_TRUE(model->IsLockedExclusive()) << c.what;
        EXPECT_EQ(c.error, model->Open(c.path)) << c.what;
        EXPECT_FALSE(model->IsLockedExclusive()) << c.what;
        EXPECT_EQ(c.error, model->GetLastError()) << c.what;
    }
}

TEST_F(ModelFixture, ADecisionMakerOpensWithoutTheExclusiveLock) {
    // With Type 1, the default user opens without the exclusive lock. Creating an alternative is
    // then refused with 26, and SetLockMode returns 0 without granting the lock.
    Exec(wxS("UPDATE DecisionMaker SET Type = 1 WHERE Name = 'Default User'"));
    ASSERT_EQ(0, Reopen());
    EXPECT_FALSE(model->IsLockedExclusive());
    EXPECT_EQ(nullptr, model->CreateAlternative(wxS("House"), wxString(), false));
    EXPECT_EQ(26, model->GetLastError());
    EXPECT_EQ(0, model->SetLockMode(true));
    EXPECT_FALSE(model->IsLockedExclusive());
}

TEST_F(ModelFixture, ChangeLogIsNamedAfterTheModelPath) {
    const wxString folder = testenv::TempDir() + wxS("/changelog");
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // The log takes the base name of the model path, House.log, inside the configured folder,
    // whatever folder the path itself names.
    model->GetChangeLog().SetEnabled(true);
    model->GetChangeLog().SetFolder(folder);
    model->SetPath(wxS("/somewhere/else/House.orvex"));
    model->OpenChangeLog();
    model->GetChangeLog().Write(wxS("New alternative 'A1' added."));
    EXPECT_EQ(folder + wxS("/House.log"), model->GetChangeLog().GetFilePath());
    EXPECT_EQ(wxS("Default User"), model->GetChangeLog().GetUserName());
    // Closing the model closes the log, and the line written earlier leaves the file non-empty.
    model->Close();
    EXPECT_FALSE(model->GetChangeLog().IsOpen());
    EXPECT_TRUE(wxFileName::GetSize(folder + wxS("/House.log")) > 0);
}

} // namespace

namespace {

// A file without a root criterion that cannot be given one opens as a load
// failure, not as a model without a tree that invites edits.
TEST_F(ModelFixture, ModelWithoutARootDoesNotOpen) {
    // An alternative in the file shows that the failed open loads none of it.
    ASSERT_NE(nullptr, model->CreateAlternative(wxS("House"), wxString(), false));
    // Every criterion is deleted and a trigger blocks inserting one, so the open cannot create a
    // root.
    Exec(wxS("DELETE FROM Criterion"));
    Exec(wxS("CREATE TRIGGER no_criteria BEFORE INSERT ON Criterion BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // The old model is destroyed to release the file before the second open.
    model.reset();
    // The result of AllowInEveryFile is held for the rest of the test while the broken file is
    // opened.
    const auto triggers = filetriggers::AllowInEveryFile();
    Model broken;
    // The open returns 1, with no root and no alternatives, and counts as an access error.
    EXPECT_EQ(1, broken.Open(path));
    EXPECT_EQ(nullptr, broken.GetRootCriterion());
    EXPECT_EQ(0u, broken.GetAlternativeCount());
    EXPECT_TRUE(broken.HasAccessError());
}

} // namespace
