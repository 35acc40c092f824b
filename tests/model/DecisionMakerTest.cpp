/*
 * Tests DecisionMakerList against an in-memory FakeStore and a FakeOwner, plus a few checks on a
 * single DecisionMaker's password and kind. ListFixture wires the list to the owner, the store and
 * a PermissionChecker in SetUp and gives it the model owner's role, so each test starts with write
 * rights. Tests then lower the role or flip the store's fail switches to reach each refusal. The
 * store and the owner append to one shared events vector, so a removal can be checked as one
 * ordered sequence across both. Nearly every test calls Load first, because the list has no array
 * until a load succeeds.
 */
#include "model/DecisionMaker.h"
#include "model/ModelStoreInterface.h"
#include "storage/DBManager.h"
#include "model/PermissionChecker.h"
#include "storage/WeightingMode.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// A model file in miniature: rows by id, with switches that make writes fail.
class FakeStore : public ModelStoreInterface {
public:
    // One persisted decision maker; the map key in rows serves as its id, so the struct itself
    // holds no id.
    struct Row {
        wxString name, hash, comments;
        int type;
    };

    // Reports zero ratings for every criterion.
    unsigned CountRatingsOfCriterion(int) override { return 0; }
    // Builds a fresh owned array from rows in ascending id order, because std::map iterates by
    // key. With failLoad set it returns null, so the list's load must fail.
    std::unique_ptr<OwnedDecisionMakers> LoadDecisionMakers() override {
        if (failLoad)
            return nullptr;
        auto array = std::make_unique<OwnedDecisionMakers>();
        for (const auto& [id, row] : rows) {
            auto dm = std::make_unique<DecisionMaker>(id, row.name, row.type);
            dm->SetPasswordHash(row.hash);
            dm->SetComments(row.comments);
            array->Adopt(std::move(dm));
        }
        return array;
    }
    // Hands out ids from nextId, which starts at 100, above the small ids the tests seed with
    // AddRow. With failInsert set it refuses before any id is assigned or any row is written.
    bool InsertDecisionMaker(DecisionMaker* dm) override {
        if (failInsert)
            return false;
        dm->SetID(nextId++);
        rows[dm->GetID()] = {dm->GetName(), dm->GetPasswordHash(), dm->GetComments(), dm->GetType()};
        return true;
    }
    // The hook runs before the fail check, so a test can look at both objects at the moment of
    // writing. An id with no row fails just as failUpdate does.
    bool UpdateDecisionMaker(DecisionMaker* dm) override {
        if (duringUpdate)
            duringUpdate(dm);
        if (failUpdate || !rows.count(dm->GetID()))
            return false;
        rows[dm->GetID()] = {dm->GetName(), dm->GetPasswordHash(), dm->GetComments(), dm->GetType()};
        return true;
    }
    // The delete is logged before the fail check, so the event sequence shows it was attempted. It
    // succeeds only when exactly one row was erased.
    bool DeleteDecisionMaker(DecisionMaker* dm) override {
        events.push_back(wxS("store delete"));
        if (failDelete)
            return false;
        return rows.erase(dm->GetID()) == 1;
    }

    std::map<int, Row> rows;
    // Next id to assign; incremented after each successful insert.
    int nextId = 100;
    bool failLoad = false, failInsert = false, failUpdate = false, failDelete = false;
    // Called at the start of every update when set; an empty function means no call.
    std::function<void(DecisionMaker*)> duringUpdate;
    // Shared with FakeOwner through a pointer, so store and owner events interleave in a single
    // ordered log.
    std::vector<wxString> events;
};

// The model side: records error codes and hands out the rulers it holds.
class FakeOwner : public DecisionMakerListOwner {
public:
    // The vector is not owned and must outlive the owner; the fixture passes the store's own
    // vector.
    explicit FakeOwner(std::vector<wxString>* events) : events_(events) {}
    // Every reported code is kept, including 0 for success, so tests read the latest outcome with
    // codes.back().
    void SetLastError(ModelError code) override { codes.push_back(code); }
    // Empties scratch first, then moves each loaded measurement tied to this decision maker into
    // it. The loop walks backwards so ReleaseAt never shifts indices that are still to be visited.
    // Measurements without a decision maker are skipped.
    void DropDecisionMakerMeasurements(int decisionMakerId, OwnedMeasurements* scratch) override {
        events_->push_back(wxString::Format(wxS("drop %d"), decisionMakerId));
        DeleteMeasurements(scratch);
        for (size_t i = loaded.GetCount(); i-- > 0;) {
            Measurement* m = loaded[i];
            if (m->GetDecisionMaker() && m->GetDecisionMaker()->GetID() == decisionMakerId)
                scratch->Adopt(loaded.ReleaseAt(i));
        }
    }
    void DecisionMakerRemoved(DecisionMaker* decisionMaker) override {
        events_->push_back(wxS("removed ") + decisionMaker->GetName());
    }
    std::vector<int> codes;
    // Measurements the owner holds; DropDecisionMakerMeasurements takes matching ones from here.
    OwnedMeasurements loaded;

private:
    std::vector<wxString>* events_;
};

// Members are built in declaration order, so store exists before owner takes the address of
// store.events.
struct ListFixture : ::testing::Test {
    FakeStore store;
    FakeOwner owner{&store.events};
    PermissionChecker checker;
    DecisionMakerList list;

    // Grants full rights and connects the collaborators; nothing is loaded yet.
    void SetUp() override {
        checker.SetRole(Role::ModelOwner);
        list.SetOwner(&owner);
        list.SetStore(&store);
        list.SetPermissionChecker(&checker);
    }
    // Writes straight into the store with hash "stored" and empty comments; the list sees the row
    // only after Load.
    void AddRow(int id, const wchar_t* name, int type) { store.rows[id] = {name, wxS("stored"), wxString(), type}; }
};

TEST_F(ListFixture, NewDecisionMakersGetUniqueNames) {
    AddRow(1, L"DM", 2);
    AddRow(2, L"dm1", 1);
    AddRow(3, L"Ann", 1);
    ASSERT_TRUE(list.Load());
    struct NameCase {
        const wchar_t* requested;
        const wchar_t* given;
    };
    // Loaded names are DM, dm1 and Ann. An empty request gets the base DM, and both DM and DM1
    // count as taken without regard to case, so the first free suffix is 2. Once DM2 exists, the
    // next empty request gets DM3. ANN clashes with Ann and becomes ANN1.
    const NameCase cases[] = {
        {L"", L"DM2"},                                       // dm1 takes DM1, ignoring case
        {L"", L"DM3"},                                       // and DM2 is now taken as well
        {L"ANN", L"ANN1"}, {L"Bob", L"Bob"}, {L"An", L"An"}, // same letters, other length: free
    };
    for (const auto& c : cases) {
        // Starts at a value the call has to overwrite, so reading 0 afterwards shows the code was
        // actually set.
        auto code = static_cast<ModelError>(-1);
        DecisionMaker* added = list.AddDecisionMaker(&code, c.requested, wxS("h"), wxS("note"), 1);
        ASSERT_NE(nullptr, added) << c.requested;
        EXPECT_EQ(0, code);
        EXPECT_EQ(wxString(c.given), added->GetName());
        // The new decision maker is listed under the id the store assigned, and the store row
        // holds the final name.
        EXPECT_EQ(added, list.FindById(added->GetID()));
        EXPECT_EQ(wxString(c.given), store.rows[added->GetID()].name);
        EXPECT_EQ(wxS("note"), added->GetComments());
    }
    // Three loaded plus five added.
    EXPECT_EQ(8u, list.GetAll()->GetCount());
    // bob clashes with Bob without regard to case; the suffix keeps the requested letters as
    // given.
    EXPECT_EQ(wxS("bob1"), list.MakeUniqueName(wxS("bob")));
    DecisionMakerList unloaded;
    // A list that never loaded has nothing to clash with, so the name comes back unchanged.
    EXPECT_EQ(wxS("DM"), unloaded.MakeUniqueName(wxS("DM")));
}

TEST_F(ListFixture, AddIsRefusedOrFailsWithItsCodes) {
    // Before the first load there is no array to add to.
    auto code = static_cast<ModelError>(-1);
    // Refused with the permission code although the role allows writing, because no array exists
    // yet. The same code also reaches the owner.
    EXPECT_EQ(nullptr, list.AddDecisionMaker(&code, wxS("X"), wxString(), wxString(), 1));
    EXPECT_EQ(ModelErrorPermission, code);
    EXPECT_EQ(std::vector<int>{ModelErrorPermission}, owner.codes);

    ASSERT_TRUE(list.Load());
    checker.SetRole(Role::DecisionMaker);
    // The decision maker role may not add.
    EXPECT_EQ(nullptr, list.AddDecisionMaker(&code, wxS("X"), wxString(), wxString(), 1));
    EXPECT_EQ(ModelErrorPermission, code);

    checker.SetRole(Role::ModelOwner);
    // A refused insert gives a creation error, and nothing is added to the list.
    store.failInsert = true;
    EXPECT_EQ(nullptr, list.AddDecisionMaker(&code, wxS("X"), wxString(), wxString(), 1));
    EXPECT_EQ(ModelErrorCreateDecisionMaker, code);
    EXPECT_EQ(0u, list.GetAll()->GetCount());
    EXPECT_EQ(ModelErrorCreateDecisionMaker, owner.codes.back());
}

TEST_F(ListFixture, UpdateWritesTheStoreBeforeTheDecisionMakerChanges) {
    AddRow(1, L"Ann", 1);
    ASSERT_TRUE(list.Load());
    DecisionMaker* ann = list.FindById(1);
    struct Listener : ModelItemListener {
        void ItemChanged(ModelItem*) override { ++changes; }
        void ItemDeleted(ModelItem*) override {}
        int changes = 0;
    } listener;
    ann->AddListener(&listener);

    // While the store works the decision maker still has its old values.
    wxString hashSeenDuringUpdate;
    // Runs inside the store write. The written object already carries the new hash while ann still
    // reports the old one, so the list hands the store the new values before it changes ann.
    store.duringUpdate = [&](DecisionMaker* written) {
        EXPECT_EQ(1, written->GetID());
        EXPECT_EQ(wxS("new hash"), written->GetPasswordHash());
        hashSeenDuringUpdate = ann->GetPasswordHash();
    };
    // Not forced, with type 2; the 0 result means success.
    EXPECT_EQ(0, list.Update(ann, wxString(), wxS("new hash"), wxS("new note"), 2, false));
    EXPECT_EQ(wxS("stored"), hashSeenDuringUpdate);
    EXPECT_EQ(wxS("Ann"), ann->GetName()); // an empty name keeps the old one
    EXPECT_EQ(wxS("new hash"), ann->GetPasswordHash());
    EXPECT_EQ(wxS("new note"), ann->GetComments());
    EXPECT_EQ(2, ann->GetType());
    EXPECT_EQ(wxS("new hash"), store.rows[1].hash);
    // One ItemChanged for the whole update, not one per field.
    EXPECT_EQ(1, listener.changes);
    EXPECT_EQ(0, owner.codes.back());

    // A failing store leaves every field as it was and tells nobody.
    store.duringUpdate = nullptr;
    store.failUpdate = true;
    // The returned code is the same one reported to the owner, and the listener count stays at 1.
    EXPECT_EQ(16, list.Update(ann, wxS("Annie"), wxS("other"), wxS("other note"), 0, false));
    EXPECT_EQ(wxS("Ann"), ann->GetName());
    EXPECT_EQ(wxS("new hash"), ann->GetPasswordHash());
    EXPECT_EQ(wxS("new note"), ann->GetComments());
    EXPECT_EQ(2, ann->GetType());
    EXPECT_EQ(1, listener.changes);
    EXPECT_EQ(16, owner.codes.back());
    // The listener is a local, so it is unregistered before it goes out of scope.
    ann->RemoveListener(&listener);
}

TEST_F(ListFixture, UpdatePermissionAndForce) {
    AddRow(1, L"Ann", 1);
    ASSERT_TRUE(list.Load());
    DecisionMaker* ann = list.FindById(1);
    checker.SetRole(Role::ReadOnly);
    // The read-only role is refused when the call is not forced, and the name stays as it was.
    EXPECT_EQ(26, list.Update(ann, wxS("Annie"), wxString(), wxString(), 1, false));
    EXPECT_EQ(wxS("Ann"), ann->GetName());
    // The forced call succeeds under the same read-only role.
    EXPECT_EQ(0, list.UpdateDecisionMaker(ann, wxS("Annie"), wxString(), wxString(), 1, true));
    EXPECT_EQ(wxS("Annie"), ann->GetName());
    // A null decision maker is refused even when forced.
    EXPECT_EQ(26, list.Update(nullptr, wxS("x"), wxString(), wxString(), 1, true));

    DecisionMakerList unwired;
    // A list with no owner, store or checker refuses even a forced update.
    EXPECT_EQ(26, unwired.Update(ann, wxS("x"), wxString(), wxString(), 1, true));
}

TEST_F(ListFixture, RemoveTakesTheRulersOutFirstAndHandsTheDecisionMakerBack) {
    AddRow(1, L"Ann", 1);
    AddRow(2, L"Bob", 1);
    ASSERT_TRUE(list.Load());
    DecisionMaker* ann = list.FindById(1);
    // A rating held by the owner and tied to Ann, so the removal has to move it out.
    auto rating = std::make_unique<Measurement>(10, wxS("Ratings"), MeasurementRating, false);
    Measurement* annsRating = rating.get();
    annsRating->SetDecisionMaker(ann);
    owner.loaded.Adopt(std::move(rating));

    OwnedMeasurements taken;
    std::unique_ptr<DecisionMaker> removed;
    // The expected order: the owner drops Ann's measurements, then the store deletes her, then the
    // owner is told she was removed. removed receives Ann, so the ann pointer stays valid for the
    // checks below.
    EXPECT_EQ(0, list.RemoveDecisionMaker(ann, &taken, &removed));
    EXPECT_EQ((std::vector<wxString>{wxS("drop 1"), wxS("store delete"), wxS("removed Ann")}), store.events);
    ASSERT_EQ(1u, taken.GetCount());
    EXPECT_EQ(annsRating, taken[0]);
    EXPECT_EQ(ann, removed.get());
    EXPECT_EQ(nullptr, list.FindById(1));
    EXPECT_EQ(1u, list.GetAll()->GetCount());
    // Frees the rating that was moved into taken.
    taken.DeleteContents();

    // A refused store delete keeps the decision maker listed.
    DecisionMaker* bob = list.FindById(2);
    store.failDelete = true;
    // Called with null for the measurements argument. The failing store delete returns its code,
    // and Bob stays listed.
    EXPECT_EQ(11, list.Remove(bob, nullptr));
    EXPECT_EQ(bob, list.FindById(2));
    EXPECT_EQ(11, owner.codes.back());

    checker.SetRole(Role::DecisionMaker);
    // The decision maker role may not remove.
    EXPECT_EQ(26, list.Remove(bob, nullptr));
    EXPECT_EQ(26, owner.codes.back());
}

TEST_F(ListFixture, Lookups) {
    AddRow(5, L"Ann", 1);
    AddRow(2, L"Bob", 1);
    // Before any load, lookups return null.
    EXPECT_EQ(nullptr, list.FindById(5)); // nothing loaded yet
    EXPECT_EQ(nullptr, list.FindByName(wxS("Ann"), true));
    ASSERT_TRUE(list.Load());
    // The first listed item has id 2 although id 5 was seeded first.
    EXPECT_EQ(2, list.GetAll()->Item(0)->GetID());
    // Both spellings, FindByID and FindById, are exercised.
    EXPECT_EQ(5, list.FindByID(5)->GetID());
    EXPECT_EQ(nullptr, list.FindById(3));

    struct FindCase {
        const wchar_t* name;
        bool caseSensitive;
        int id; // 0: none
    };
    // A case-sensitive search needs an exact match. A case-insensitive one ignores letter case but
    // not length, and an empty name finds nothing.
    const FindCase cases[] = {
        {L"Ann", true, 5},  {L"ann", true, 0}, {L"ann", false, 5},
        {L"ANN", false, 5}, {L"An", false, 0}, {L"", false, 0},
    };
    for (const auto& c : cases) {
        DecisionMaker* found = list.FindByName(c.name, c.caseSensitive);
        EXPECT_EQ(c.id, found ? found->GetID() : 0) << c.name << " " << c.caseSensitive;
    }

    // A failed reload drops the previous array: GetAll becomes null and the visible list is empty.
    store.failLoad = true;
    EXPECT_FALSE(list.Load());
    EXPECT_EQ(nullptr, list.GetAll());
    EXPECT_TRUE(list.GetVisible()->IsEmpty());
}

// Counts lock requests and refuses each one; the weighting test expects none.
class CountingLockListener : public LockRequestListener {
public:
    bool RequestExclusiveLock() override {
        ++requests;
        return false;
    }
    int requests = 0;
};

TEST_F(ListFixture, WeightingOwnersFollowTheWeightingMode) {
    CountingLockListener lock;
    checker.SetLockRequestListener(&lock);
    // Seeds the three types 2, 1 and 0, so each mode can be told apart by which ids it includes.
    AddRow(1, L"Owner", 2);
    AddRow(2, L"Member", 1);
    AddRow(3, L"Viewer", 0);
    struct ModeCase {
        WeightingMode mode;
        std::vector<int> owners;
    };
    // Only WeightingModeEditWeightings adds the type 1 member to the type 2 owner; the other two
    // modes list id 1 alone. Each case reloads, so the owners are recomputed for the new mode.
    const ModeCase cases[] = {
        {WeightingModeDefault, {1}}, {WeightingModeEditWeightings, {1, 2}}, {WeightingModePerCriterion, {1}}};
    for (const auto& c : cases) {
        checker.SetWeightingMode(c.mode);
        ASSERT_TRUE(list.Load());
        std::vector<int> ids;
        for (const DecisionMaker* dm : *list.GetWeightingOwners())
            ids.push_back(dm->GetID());
        EXPECT_EQ(c.owners, ids) << c.mode;
    }
    // Switching modes and loading never asked for an exclusive lock, and the checker's lock
    // context is left at AskListener.
    EXPECT_EQ(0, lock.requests);
    EXPECT_EQ(LockContext::AskListener, checker.GetLockContext());
    // Clear drops both the array and the weighting owners.
    list.Clear();
    EXPECT_EQ(nullptr, list.GetAll());
    EXPECT_TRUE(list.GetWeightingOwners()->IsEmpty());
}

TEST(DecisionMaker, PasswordIsKeptOnlyInItsStoredForm) {
    DecisionMaker dm(1, wxS("Ann"), 2);
    // The form a decision maker has before any password is set; it is compared at the end.
    const wxString emptyForm = dm.GetPasswordHash();
    EXPECT_TRUE(dm.SetPassword(wxS("s3cret-word")));
    const wxString stored = dm.GetPasswordHash();
    EXPECT_FALSE(stored.empty());
    // The stored form must not contain the plain text, yet VerifyPasswordHash accepts the plain
    // text against it.
    EXPECT_EQ(wxString::npos, stored.find(wxS("s3cret-word")));
    EXPECT_TRUE(VerifyPasswordHash(wxS("s3cret-word"), stored));
    // SetPasswordHash keeps the given text exactly as passed, without hashing it.
    dm.SetPasswordHash(wxS("from the file"));
    EXPECT_EQ(wxS("from the file"), dm.GetPasswordHash());
    dm.SetPasswordHash(wxString());
    // Clearing the hash gives a form that is exactly as empty as the one at construction.
    EXPECT_EQ(emptyForm.empty(), dm.GetPasswordHash().empty());
    EXPECT_EQ(7, dm.GetItemKind());
    EXPECT_EQ(wxS("Decision Maker"), dm.GetKindName());
}

} // namespace
