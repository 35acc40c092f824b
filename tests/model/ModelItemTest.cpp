/*
 * Tests for the rules and containers of model items. Names may hold at most 60 and comments at
 * most 1024 UTF-16 code units, and names must avoid ':', '/' and '\'. Control characters are
 * stripped from text in place, and listeners hear only about comment changes and deletion. Items
 * are copied through CopyTo and CopyFrom. The sorted arrays keep items ordered by id, find them by
 * bisection, and either own their elements (Adopt, Release, DeleteContents) or only borrow them;
 * an insert that throws leaves the array as it was.
 */
#include "model/ModelItem.h"

#include <memory>
#include <stdexcept>
#include <gtest/gtest.h>
#include <wx/string.h>

#include <vector>

namespace {

// Builds a string of count copies of c for the length-limit cases.
wxString Repeat(wxUniChar c, size_t count) {
    return wxString(c, count);
}

TEST(ModelItemRules, Names) {
    struct NameCase {
        wxString name;
        bool valid;
    };
    const wxString astral(wxUniChar(0x1F600)); // two UTF-16 code units
    // The 60 limit counts UTF-16 code units: 58 letters plus an astral character make 60 units and
    // pass, and 59 plus one make 61 and fail, while 60 copies of é count as one unit each and
    // pass.
    const NameCase cases[] = {
        {wxS("Price"), true},
        {Repeat('a', 60), true},
        {Repeat('a', 61), false},
        {wxString(), false},
        {wxS("a:b"), false},
        {wxS("a/b"), false},
        {wxS("a\\b"), false},
        {wxS(" "), true}, // blanks are the clean-up's business, not the rule's
        {Repeat('a', 58) + astral, true},
        {Repeat('a', 59) + astral, false}, // 59 characters but 61 code units
        {Repeat(wxUniChar(0xE9), 60), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, ModelItem::IsValidName(c.name)) << c.name << " (" << c.name.length() << ")";
}

TEST(ModelItemRules, Comments) {
    EXPECT_TRUE(ModelItem::IsValidComments(wxString()));
    EXPECT_TRUE(ModelItem::IsValidComments(Repeat('c', 1024)));
    EXPECT_FALSE(ModelItem::IsValidComments(Repeat('c', 1025)));
    // 1023 letters plus an astral character make 1025 code units, one over the limit.
    EXPECT_FALSE(ModelItem::IsValidComments(Repeat('c', 1023) + wxString(wxUniChar(0x1F600))));
}

TEST(ModelItemRules, Messages) {
    EXPECT_EQ(wxString(L"The name you entered is invalid. The name must not be empty, cannot exceed 60 "
                       L"characters, and cannot contain the characters '\\/:'."),
              ModelItem::InvalidNameMessage());
    EXPECT_EQ(wxString(L"The comment you entered is invalid. Comments cannot exceed 1024 characters."),
              ModelItem::InvalidCommentsMessage());
    Alternative reference(4, wxS("Base"));
    reference.SetReference(true);
    // The caption names the item's kind and its quoted name; there are two spaces after the colon.
    EXPECT_EQ(wxString(L"Orvex UVR:  Reference Alternative 'Base'"), reference.ValidationErrorCaption());
}

TEST(ModelItemRules, StripControlCharacters) {
    struct StripCase {
        const wchar_t* input;
        bool singleLine;
        const wchar_t* output;
    };
    // In single-line mode tabs and line breaks are dropped; otherwise tabs stay and "\r\n" becomes
    // "\n". Leading and trailing blanks are trimmed in both modes, while DEL and the no-break
    // space survive.
    const StripCase cases[] = {
        {L"  a\tb\r\nc  ", false, L"a\tb\nc"},
        {L"  a\tb\r\nc  ", true, L"abc"},
        {L"Name\twith tab", true, L"Namewith tab"},
        {L"Name\twith tab", false, L"Name\twith tab"},
        {L"\t\n  \r", false, L""},
        {L"\x01 x \x02", true, L"x"}, // trimmed again after the drop
        {L"\x7F"
         L"del",
         true,
         L"\x7F"
         L"del"},
        {L"\x00A0"
         L"x\x00A0",
         true,
         L"\x00A0"
         L"x\x00A0"}, // wide blanks stay
        {L"", true, L""},
    };
    for (const auto& c : cases) {
        wxString text(c.input);
        const wxString& result = StripControlCharacters(text, c.singleLine);
        // The result is the very string passed in, changed in place rather than copied.
        EXPECT_EQ(&text, &result);
        EXPECT_EQ(wxString(c.output), text) << wxString(c.input);
    }
}

class RecordingListener : public ModelItemListener {
public:
    // Each event is recorded with the item's id at the moment of the call, which shows which id
    // the listener saw.
    void ItemChanged(ModelItem* item) override { events.push_back({'C', item->GetID()}); }
    void ItemDeleted(ModelItem* item) override { events.push_back({'D', item->GetID()}); }
    struct Event {
        char what;
        int id;
        bool operator==(const Event& o) const { return what == o.what && id == o.id; }
    };
    std::vector<Event> events;
};

TEST(ModelItem, ListenersAreToldOnceEachAndOnlyForCommentsAndDeletion) {
    // The duplicate and the null listener must not cause extra calls, and removing an unknown or
    // null listener must do nothing.
    RecordingListener first, second, stranger;
    auto* item = new Alternative(7, wxS("A1"));
    item->AddListener(&first);
    item->AddListener(&first);
    item->AddListener(nullptr);
    item->AddListener(&second);
    item->RemoveListener(&stranger);
    item->RemoveListener(nullptr);

    // Tag, name and id changes notify no one, and the tag reads 0 after the rename. Of the calls
    // below, only SetComments and the deletion reach the listeners, each of them once;
    // NotifyListeners(5) adds nothing to the record.
    item->SetTag(42);
    item->SetName(wxS("A2"));
    EXPECT_EQ(0, item->GetTag());
    item->SetID(8);
    item->SetComments(wxS("note"));
    item->NotifyListeners(5);
    delete item;

    const std::vector<RecordingListener::Event> expected = {{'C', 8}, {'D', 8}};
    EXPECT_EQ(expected, first.events);
    EXPECT_EQ(expected, second.events);
    EXPECT_TRUE(stranger.events.empty());
}

TEST(ModelItem, CopyCarriesNameCommentsAndReferenceFlag) {
    Alternative source(1, wxS("Base"));
    source.SetComments(wxS("anchor"));
    source.SetReference(true);
    Alternative backup(-1, wxString());
    // CopyTo carries the name, the comments and the reference flag, which makes the backup report
    // kind 1 and the reference kind name.
    source.CopyTo(&backup);
    EXPECT_EQ(wxS("Base"), backup.GetName());
    EXPECT_EQ(wxS("anchor"), backup.GetComments());
    EXPECT_TRUE(backup.IsReference());
    EXPECT_EQ(1, backup.GetItemKind());
    EXPECT_EQ(wxS("Reference Alternative"), backup.GetKindName());

    Alternative restored(2, wxS("Other"));
    // CopyFrom keeps the target's own id, 2, while it takes the name and the flag.
    restored.CopyFrom(&backup);
    EXPECT_TRUE(restored.IsReference());
    EXPECT_EQ(wxS("Base"), restored.GetName());
    EXPECT_EQ(2, restored.GetID());
    restored.SetReference(false);
    EXPECT_EQ(wxS("Alternative"), restored.GetKindName());

    // A plain item takes name and comments only.
    ModelItem plain(3, wxS("P"));
    // A plain ModelItem takes only the name and comments; its kind stays 0 and its kind name stays
    // empty.
    plain.CopyFrom(&source);
    EXPECT_EQ(wxS("Base"), plain.GetName());
    EXPECT_EQ(0, plain.GetItemKind());
    EXPECT_TRUE(plain.GetKindName().empty());
    // Null arguments are accepted and leave both items unchanged.
    source.CopyTo(nullptr);
    plain.CopyFrom(nullptr);
}

TEST(ModelItem, TreeItemHandleIsKept) {
    ModelItem item(1, wxS("x"));
    // A default handle is not valid, and a set handle gives back exactly the pointer it was made
    // from.
    EXPECT_FALSE(item.GetTreeItemId().IsOk());
    int node = 0;
    item.SetTreeItemId(ModelTreeItemId(&node));
    EXPECT_EQ(static_cast<void*>(&node), item.GetTreeItemId().GetID());
}

struct AlternativeHolder {
    // The array owns each adopted alternative, so the raw pointer returned by Add stays valid for
    // as long as the holder exists.
    OwnedAlternatives array;
    Alternative* Add(int id, const wchar_t* name) {
        auto alternative = std::make_unique<Alternative>(id, name);
        Alternative* added = alternative.get();
        array.Adopt(std::move(alternative));
        return added;
    }
};

TEST(SortedItemArray, InsertsAtLowerBoundAndFindsByBisection) {
    AlternativeHolder owned;
    owned.Add(30, L"c");
    owned.Add(10, L"a");
    Alternative* firstTwenty = owned.Add(20, L"b");
    // Insertion is at the lower bound, so the second alternative with id 20 lands in front of the
    // first.
    Alternative* secondTwenty = owned.Add(20, L"b2"); // equal: goes in front
    owned.Add(-5, L"neg");

    std::vector<int> ids;
    for (const Alternative* a : owned.array)
        ids.push_back(a->GetID());
    EXPECT_EQ((std::vector<int>{-5, 10, 20, 20, 30}), ids);
    EXPECT_EQ(secondTwenty, owned.array[2]);
    EXPECT_EQ(firstTwenty, owned.array[3]);

    struct LookupCase {
        int id;
        const wchar_t* name; // null: not found
    };
    // The misses cover a gap between ids (0), one past the largest (31) and one below the smallest
    // (-6).
    const LookupCase lookups[] = {{-5, L"neg"}, {10, L"a"}, {30, L"c"}, {0, nullptr}, {31, nullptr}, {-6, nullptr}};
    for (const auto& c : lookups) {
        Alternative* found = FindAlternativeByID(&owned.array, c.id);
        if (c.name) {
            ASSERT_TRUE(found) << c.id;
            EXPECT_EQ(wxString(c.name), found->GetName());
        } else {
            EXPECT_EQ(nullptr, found) << c.id;
        }
    }
    EXPECT_EQ(nullptr, FindAlternativeByID(nullptr, 10));
    OwnedAlternatives empty;
    EXPECT_EQ(nullptr, FindAlternativeByID(&empty, 10));

    // A borrowed list holds pointers without owning them. Remove reports whether it found the
    // entry, so a second removal returns false.
    AlternativeRefs borrowed;
    for (Alternative* a : owned.array)
        borrowed.Add(a);
    EXPECT_TRUE(borrowed.Remove(firstTwenty));
    EXPECT_FALSE(borrowed.Remove(firstTwenty));
    EXPECT_EQ(4u, borrowed.GetCount());
    EXPECT_EQ(5u, owned.array.GetCount()); // a borrowed list leaves its owner alone
}

// Counts the alternatives alive and checks, as each one goes, that the
// array it is leaving holds only live ones.
struct Census : Alternative {
    Census(int id, int* alive, const OwnedAlternatives* from) : Alternative(id, wxS("x")), alive_(alive), from_(from) {
        ++*alive_;
    }
    // from_ points to the owning array, so the loop checks that the owner no longer lists an
    // element by the time it deletes it.
    ~Census() override {
        if (from_) {
            for (const Alternative* a : *from_) {
                EXPECT_NE(static_cast<const Alternative*>(this), a);
            }
        }
        --*alive_;
    }
    int* alive_;
    const OwnedAlternatives* from_;
};

TEST(SortedItemArray, AnOwnerDeletesWhatItStillHoldsAndHandsBackWhatItReleases) {
    int alive = 0;
    std::unique_ptr<Alternative> kept;
    {
        OwnedAlternatives owner;
        for (int id : {3, 1, 2})
            owner.Adopt(std::make_unique<Census>(id, &alive, &owner));
        EXPECT_EQ(3, alive);
        // The array is sorted by id, 1, 2, 3, so index 1 is id 2. Release hands ownership back to
        // the caller, and releasing an element the array does not hold returns null.
        kept = owner.Release(owner[1]);
        ASSERT_TRUE(kept);
        EXPECT_EQ(2, kept->GetID());
        EXPECT_EQ(nullptr, owner.Release(kept.get())); // not held: nothing to hand back
        // kept outlives the owner, so from_ is cleared before the owner is destroyed, or its
        // destructor would walk the destroyed array.
        static_cast<Census*>(kept.get())->from_ = nullptr;
        EXPECT_EQ(2u, owner.GetCount());
        // Deletes the two elements still held, which takes alive from 3 to 1.
        owner.DeleteContents();
        EXPECT_EQ(1, alive);
        EXPECT_TRUE(owner.IsEmpty());
        owner.Adopt(std::make_unique<Census>(4, &alive, &owner));
    } // the owner goes with one element still held
    // The owner's destructor deleted id 4, leaving only the released element alive.
    EXPECT_EQ(1, alive);
    kept.reset();
    EXPECT_EQ(0, alive);
}

// An element that counts the live ones, and a comparison that throws for a
// negative key: it runs inside the insert, where the vector could throw too.
struct Counted {
    Counted(int key, int* alive) : key_(key), alive_(alive) { ++*alive_; }
    ~Counted() { --*alive_; }
    int key_;
    int* alive_;
};

// The sign of the key difference gives the order; any negative key makes the comparison throw
// inside Adopt.
int CompareOrThrow(const Counted* a, const Counted* b) {
    if (a->key_ < 0 || b->key_ < 0)
        throw std::runtime_error("no place for a negative key");
    return a->key_ - b->key_;
}

TEST(SortedItemArray, AnInsertThatThrowsLeavesTheElementDeleted) {
    int alive = 0;
    {
        SortedItemOwner<Counted, &CompareOrThrow> owner;
        owner.Adopt(std::make_unique<Counted>(1, &alive));
        // When Adopt throws, the new element is deleted, so alive stays 1, and the array still
        // holds only its first element.
        EXPECT_THROW(owner.Adopt(std::make_unique<Counted>(-1, &alive)), std::runtime_error);
        EXPECT_EQ(1, alive);
        EXPECT_EQ(1u, owner.GetCount());
    }
    EXPECT_EQ(0, alive);
}

TEST(SortedItemArray, ExtremeIdsStayOrdered) {
    AlternativeHolder owned;
    owned.Add(2147483647, L"max");
    owned.Add(-2147483647 - 1, L"min");
    owned.Add(0, L"zero");
    EXPECT_EQ(wxS("min"), owned.array[0]->GetName());
    EXPECT_EQ(wxS("zero"), owned.array[1]->GetName());
    EXPECT_EQ(wxS("max"), owned.array[2]->GetName());
    EXPECT_EQ(wxS("max"), FindAlternativeByID(&owned.array, 2147483647)->GetName());
    // A plain difference would overflow int for these two ids, yet the result must still be
    // positive; for small ids the result is the difference itself, so 4 against 7 gives -3.
    EXPECT_GT(CompareIDs(2147483647, -2147483647 - 1), 0);
    EXPECT_EQ(-3, CompareIDs(4, 7));
}

TEST(SortedItemArray, FindAlternativeByNameIgnoresCaseButNotLength) {
    AlternativeHolder owned;
    owned.Add(1, L"House");
    owned.Add(2, L"house");
    owned.Add(3, L"Houses");
    // Matching ignores case: "HOUSE" finds id 1, which comes before "house" (id 2) in id order. A
    // prefix such as "Hous" matches nothing, and a null array gives null.
    EXPECT_EQ(1, FindAlternativeByName(&owned.array, wxS("HOUSE"))->GetID());
    EXPECT_EQ(3, FindAlternativeByName(&owned.array, wxS("houses"))->GetID());
    EXPECT_EQ(nullptr, FindAlternativeByName(&owned.array, wxS("Hous")));
    EXPECT_EQ(nullptr, FindAlternativeByName(nullptr, wxS("House")));
    // Comparing an item with null gives 0.
    EXPECT_EQ(0, CompareItemsByID(owned.array[0], nullptr));
}

} // namespace
