/*
 * Tests Measurement, a ruler of Position values placed for model items, along with its helper
 * functions for kinds, names, ordering, sums and lookups. The ruler registers as a listener on
 * each item it places. When an item is deleted or detached, the ruler drops that item's position
 * and tells its own MeasurementListeners, first with PositionRemoving while the position is still
 * held, then with PositionsChanged. RecordingRuler turns that sequence into text. Several tests
 * count listeners on an Alternative subclass to show when a ruler unregisters: when positions go,
 * when observation is turned off, and when the ruler is destroyed.
 */
#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "model/Measurement.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Records what a ruler view would hear, and checks that the position it is
// told about is still held when PositionRemoving arrives.
class RecordingRuler : public MeasurementListener {
public:
    void ItemChanged(ModelItem* item) override { events.push_back(wxS("changed ") + item->GetName()); }
    void ItemDeleted(ModelItem* item) override { events.push_back(wxS("deleted ") + item->GetName()); }
    // Looks the position up again by item id. If the ruler had already let go of p, the flag turns
    // false and stays false for the rest of the test.
    void PositionRemoving(Measurement* m, Position* p) override {
        heldWhenRemoving = heldWhenRemoving && m->FindPositionByItemID(p->GetItemID()) == p;
        events.push_back(m->GetName() + wxS(" removing ") + p->GetItemName());
    }
    void PositionsChanged(Measurement* m) override { events.push_back(m->GetName() + wxS(" changed")); }

    std::vector<wxString> events;
    bool heldWhenRemoving = true;
};

// Wraps raw positions in an owned array, ready to hand to SetPositions.
std::unique_ptr<PositionArray> MakePositions(std::initializer_list<Position*> positions) {
    return std::make_unique<PositionArray>(positions);
}

TEST(Measurement, KindsAndKindNames) {
    struct KindCase {
        MeasurementKind measurementKind;
        bool reference;
        ModelItemKind itemKind;
        const wchar_t* kindName;
        bool weighting;
    };
    // The reference flag matters only for ratings, where it gives a separate item kind and name. A
    // decision-maker weighting ignores the flag. A kind outside the named ones maps to
    // ItemKindNone, with an empty name, and is not a weighting.
    const KindCase cases[] = {
        {MeasurementRating, false, ItemKindRating, L"Rating", false},
        {MeasurementRating, true, ItemKindReferenceRating, L"Reference Rating", false},
        {MeasurementCriteriaWeighting, false, ItemKindWeighting, L"Weighting", true},
        {MeasurementDMWeighting, false, ItemKindDMWeighting, L"Decision Maker Weighting", true},
        {MeasurementDMWeighting, true, ItemKindDMWeighting, L"Decision Maker Weighting", true},
        {static_cast<MeasurementKind>(7), false, ItemKindNone, L"", false},
    };
    for (const auto& c : cases) {
        Measurement m(1, wxS("m"), c.measurementKind, c.reference);
        EXPECT_EQ(c.itemKind, m.GetItemKind()) << c.measurementKind;
        EXPECT_EQ(c.itemKind, ItemKindOfMeasurement(c.measurementKind, c.reference));
        EXPECT_EQ(wxString(c.kindName), m.GetKindName());
        EXPECT_EQ(wxString(c.kindName), MeasurementItemKindName(c.itemKind));
        EXPECT_EQ(c.weighting, m.IsWeighting());
        EXPECT_EQ(c.weighting, IsWeightingKind(c.measurementKind));
        // Each kind name maps back to its item kind.
        EXPECT_EQ(c.itemKind, ItemKindFromName(c.kindName));
        // Mapping back loses the reference flag, so both rating item kinds give MeasurementRating.
        if (c.itemKind != ItemKindNone) {
            EXPECT_EQ(c.itemKind == ItemKindRating || c.itemKind == ItemKindReferenceRating ? MeasurementRating
                                                                                            : c.measurementKind,
                      MeasurementKindOfItemKind(c.itemKind));
        }
    }
    // Name lookup is case sensitive.
    EXPECT_EQ(ItemKindNone, ItemKindFromName(wxS("rating")));
    // An item kind that is no measurement falls back to MeasurementRating.
    EXPECT_EQ(MeasurementRating, MeasurementKindOfItemKind(ItemKindAlternative));
}

TEST(Measurement, KindsFromStoredNumbers) {
    // Numbers 0 to 2 are accepted and give the kind of that number; -1, 3 and 4 are refused.
    for (int number = -1; number <= 4; ++number) {
        const bool named = number >= 0 && number <= 2;
        // Starts on a known kind, so a kind left untouched can be seen.
        MeasurementKind kind = MeasurementDMWeighting;
        EXPECT_EQ(named, MeasurementKindFromNumber(number, &kind)) << number;
        // A refused number leaves the kind alone.
        EXPECT_EQ(named ? number : static_cast<int>(MeasurementDMWeighting), static_cast<int>(kind)) << number;
    }
}

TEST(Measurement, LongNames) {
    Criterion criterion(4, wxS("Price"), true);
    DecisionMaker other(9, wxS("Ann"), 1);
    struct NameCase {
        bool readOnly;
        bool reference;
        bool withCriterion;
        const wchar_t* expected;
    };
    // Ann's name appears only for a read-only ruler that is not a reference. The criterion prefix
    // appears only when requested. GetDisplayName matches the long name without the criterion.
    const NameCase cases[] = {
        {true, false, true, L"Price:Ann:Ratings"}, {true, false, false, L"Ann:Ratings"},
        {false, false, true, L"Price:Ratings"},    {false, false, false, L"Ratings"},
        {true, true, true, L"Price:Ratings"},
    };
    for (const auto& c : cases) {
        Measurement m(1, wxS("Ratings"), MeasurementRating, c.reference);
        m.SetCriterion(&criterion);
        m.SetDecisionMaker(&other);
        m.SetReadOnly(c.readOnly);
        EXPECT_EQ(wxString(c.expected), m.GetLongName(c.withCriterion));
        if (!c.withCriterion) {
            EXPECT_EQ(wxString(c.expected), m.GetDisplayName());
        }
    }
    // A reference rating with no criterion or decision maker gives just its name and still counts
    // as attached; a plain rating without them does not.
    Measurement loose(2, wxS("Ref 1"), MeasurementRating, true);
    EXPECT_EQ(wxS("Ref 1"), loose.GetLongName(true));
    EXPECT_TRUE(loose.IsAttached());
    Measurement unattached(3, wxS("x"), MeasurementRating, false);
    EXPECT_FALSE(unattached.IsAttached());
}

TEST(Measurement, DeletedAlternativeLeavesBothRulersAndNothingDangles) {
    // The house is on the heap so it can be deleted while both rulers live; the flat stays until
    // the end.
    auto* house = new Alternative(1, wxS("House"));
    Alternative flat(2, wxS("Flat"));
    RecordingRuler view1, view2; // outlive the rulers they watch
    Measurement first(10, wxS("R1"), MeasurementRating, false);
    Measurement second(11, wxS("R2"), MeasurementRating, false);
    first.AddListener(&view1);
    second.AddListener(&view2);
    first.AddPosition(new Position(house, 40));
    first.AddPosition(new Position(&flat, 60));
    second.AddPosition(new Position(house, 10));

    // One delete reaches both rulers, and each drops only its own house position.
    delete house;

    EXPECT_EQ((std::vector<wxString>{wxS("R1 removing House"), wxS("R1 changed")}), view1.events);
    EXPECT_EQ((std::vector<wxString>{wxS("R2 removing House"), wxS("R2 changed")}), view2.events);
    EXPECT_TRUE(view1.heldWhenRemoving);
    EXPECT_TRUE(view2.heldWhenRemoving);
    ASSERT_EQ(1u, first.GetPositionCount());
    EXPECT_EQ(&flat, first.GetPosition(0)->GetItem());
    EXPECT_EQ(0u, second.GetPositionCount());
    // The item-id index forgets the house as well.
    EXPECT_EQ(nullptr, first.FindPositionByItemID(1));
}

TEST(Measurement, AnItemTakenOutOfTheModelLeavesItsRulersWhileItStillLives) {
    auto house = std::make_unique<Alternative>(1, wxS("House"));
    Alternative flat(2, wxS("Flat"));
    RecordingRuler view;
    Measurement rating(10, wxS("R"), MeasurementRating, false);
    rating.AddListener(&view);
    rating.AddPosition(new Position(house.get(), 40));
    rating.AddPosition(new Position(&flat, 60));

    // Detaching alone triggers the removal while the house still exists.
    house->DetachListeners();
    EXPECT_EQ((std::vector<wxString>{wxS("R removing House"), wxS("R changed")}), view.events);
    ASSERT_EQ(1u, rating.GetPositionCount());
    EXPECT_EQ(nullptr, rating.FindPositionOf(house.get()));
    EXPECT_EQ(rating.GetPosition(0), rating.FindPositionOf(&flat));

    // Freed later, it has nobody left to tell.
    house.reset();
    // Freeing the house afterwards adds no events and leaves the flat's position alone.
    EXPECT_EQ(2u, view.events.size());
    EXPECT_EQ(1u, rating.GetPositionCount());
}

TEST(Measurement, SecondPlacementOfAnItemReplacesTheFirst) {
    auto* house = new Alternative(1, wxS("House"));
    RecordingRuler view;
    Measurement rating(10, wxS("R"), MeasurementRating, false);
    rating.AddListener(&view);
    auto* first = new Position(house, 20);
    rating.AddPosition(first);
    rating.AddPosition(first); // the same position again is no second placement
    auto* second = new Position(house, 70);
    // A different position for the same item replaces the first. The only event is a
    // PositionRemoving, with no PositionsChanged.
    rating.AddPosition(second);
    ASSERT_EQ(1u, rating.GetPositionCount());
    EXPECT_EQ(second, rating.GetPosition(0));
    EXPECT_EQ(second, rating.FindPositionOf(house));
    EXPECT_EQ((std::vector<wxString>{wxS("R removing House")}), view.events);

    // A load that brings the item twice keeps the later value only.
    rating.SetPositions(MakePositions({new Position(house, 1), nullptr, new Position(house, 2)}));
    ASSERT_EQ(1u, rating.GetPositionCount());
    EXPECT_EQ(2.0, rating.GetPosition(0)->GetValue());
    EXPECT_EQ(rating.GetPosition(0), rating.FindPositionOf(house));
    // The same position twice is one placement; a replaced one handed over
    // again stays replaced (and is freed once: the sanitizer build sees it).
    auto* again = new Position(house, 3);
    auto* later = new Position(house, 4);
    // Traced: again is placed, its repeat is ignored, later replaces it, and the final again is
    // not reinstated.
    rating.SetPositions(MakePositions({again, again, later, again}));
    ASSERT_EQ(1u, rating.GetPositionCount());
    EXPECT_EQ(later, rating.GetPosition(0));
    EXPECT_EQ(later, rating.FindPositionOf(house));

    // Deleting the house removes its only position.
    delete house; // one position, so nothing is left behind on the ruler
    EXPECT_EQ(0u, rating.GetPositionCount());
}

TEST(Measurement, TwoItemsWithOneIdEachLoseTheirOwnPosition) {
    // A ruler's end points are plain items that share id 0.
    auto* zero = new ModelItem(0, wxS("Z/0"));
    auto* hundred = new ModelItem(0, wxS("H/100"));
    Measurement ends(0, wxString(), MeasurementRating, true);
    ends.AddPosition(new Position(zero, 0));
    ends.AddPosition(new Position(hundred, 100));
    ASSERT_EQ(2u, ends.GetPositionCount());
    delete hundred;
    ASSERT_EQ(1u, ends.GetPositionCount());
    EXPECT_EQ(wxS("Z/0"), ends.GetPosition(0)->GetItemName());
    delete zero;
    EXPECT_EQ(0u, ends.GetPositionCount());
}

TEST(Measurement, RemovePositionTouchesOnlyItsOwnPositions) {
    Alternative house(1, wxS("House"));
    Measurement mine(10, wxS("Mine"), MeasurementRating, false);
    Measurement theirs(11, wxS("Theirs"), MeasurementRating, false);
    auto* held = new Position(&house, 5);
    auto* foreign = new Position(&house, 7);
    mine.AddPosition(held);
    theirs.AddPosition(foreign);

    // A position held by another ruler is refused, and neither ruler changes.
    EXPECT_FALSE(mine.RemovePosition(foreign, true, true));
    EXPECT_EQ(1u, theirs.GetPositionCount());
    EXPECT_EQ(7.0, theirs.GetPosition(0)->GetValue()); // not deleted behind its owner's back

    EXPECT_TRUE(mine.RemovePosition(held, true, false)); // still listening to the house
    EXPECT_EQ(0u, mine.GetPositionCount());
    EXPECT_EQ(nullptr, mine.FindPositionOf(&house));
    // The other ruler still holds its own position for the house.
    EXPECT_EQ(foreign, theirs.FindPositionOf(&house));
    // A null position is refused.
    EXPECT_FALSE(mine.RemovePosition(nullptr, true, true));
}

TEST(Measurement, RulerGoneBeforeItsItemsLeavesNoListener) {
    // An alternative that shows who still listens to it.
    struct ListenedAlternative : Alternative {
        using Alternative::Alternative;
        using Alternative::GetListenerCount;
    };
    // On the heap so it can be deleted after the ruler's scope ends.
    auto* house = new ListenedAlternative(1, wxS("House"));
    {
        Measurement rating(10, wxS("R"), MeasurementRating, false);
        auto* position = new Position(house, 5);
        rating.AddPosition(position);
        // Taken out without unregistering: the ruler must still let go of
        // the house when it is destroyed.
        rating.RemovePosition(position, true, false);
        // The removal did not unregister, so one listener remains.
        EXPECT_EQ(1u, house->GetListenerCount());
    }
    // The ruler's destructor released the house.
    EXPECT_EQ(0u, house->GetListenerCount());
    delete house; // under the sanitizer, a stale listener would be a use after free
}

TEST(Measurement, ASnapshotThatObservesNoItemRegistersOnNone) {
    struct ListenedAlternative : Alternative {
        using Alternative::Alternative;
        using Alternative::GetListenerCount;
    };
    ListenedAlternative house(1, wxS("House")), flat(2, wxS("Flat"));
    {
        Measurement snapshot(10, wxS("R"), MeasurementRating, false);
        // Observation is off before any positions arrive, so neither SetPositions nor AddPosition
        // registers on an item.
        snapshot.SetObservingItems(false);
        snapshot.SetPositions(MakePositions({new Position(&house, 5), new Position(&flat, 7)}));
        snapshot.AddPosition(new Position(&house, 6));
        EXPECT_EQ(0u, house.GetListenerCount());
        EXPECT_EQ(0u, flat.GetListenerCount());
        ASSERT_EQ(2u, snapshot.GetPositionCount());
        // The added position for the house replaced the loaded one, giving value 6 and leaving two
        // positions.
        EXPECT_DOUBLE_EQ(6.0, snapshot.FindPositionByItemID(1)->GetValue());
    }
    // Turned off later, the ruler lets go of what it observed.
    Measurement rating(11, wxS("S"), MeasurementRating, false);
    rating.SetPositions(MakePositions({new Position(&house, 5)}));
    EXPECT_EQ(1u, house.GetListenerCount());
    // Turning observation off after a load unregisters from the item but keeps the positions.
    rating.SetObservingItems(false);
    EXPECT_EQ(0u, house.GetListenerCount());
    EXPECT_EQ(1u, rating.GetPositionCount());
}

TEST(Measurement, SetPositionsAndUnload) {
    Alternative a(1, wxS("a")), b(2, wxS("B"));
    Measurement rating(10, wxS("R"), MeasurementRating, false);
    EXPECT_FALSE(rating.IsLoaded());
    rating.SetPositions(MakePositions({new Position(&a, 50), new Position(&b, 25)}));
    EXPECT_TRUE(rating.IsLoaded());
    ASSERT_EQ(2u, rating.GetPositionCount());
    // 25 sorts before 50.
    EXPECT_EQ(&b, rating.GetPosition(0)->GetItem()); // sorted by value

    // Unload empties the positions but keeps the array, and IsLoaded turns false.
    rating.Unload();
    EXPECT_FALSE(rating.IsLoaded());
    EXPECT_NE(nullptr, rating.GetPositions());
    EXPECT_EQ(0u, rating.GetPositionCount());

    rating.SetPositions(MakePositions({new Position(&a, 1)}));
    // A null array leaves no array at all. GetPosition beyond the count returns null.
    rating.SetPositions(nullptr);
    EXPECT_FALSE(rating.IsLoaded());
    EXPECT_EQ(nullptr, rating.GetPositions());
    EXPECT_EQ(0u, rating.GetPositionCount());
    EXPECT_EQ(nullptr, rating.GetPosition(0));
    Position refused(&a, 3);
    // refused lives on the stack, so the ruler must not take it.
    rating.AddPosition(&refused); // no array: not adopted, stays the caller's
    rating.SortPositions();
    EXPECT_EQ(0u, rating.GetPositionCount());
}

// A large load ticks its caller's progress and ends as a small one does:
// sorted, indexed by item, and listening to every item.
TEST(Measurement, ALargeLoadTicksAndEndsSortedAndIndexed) {
    struct ListenedAlternative : Alternative {
        using Alternative::Alternative;
        using Alternative::GetListenerCount;
    };
    // The values (i * 37) % 101 range from 0 to 100 and repeat many times, so the sort has to cope
    // with many equal values.
    constexpr int kCount = 10000;
    std::vector<std::unique_ptr<ListenedAlternative>> items;
    auto positions = std::make_unique<PositionArray>();
    for (int i = 0; i < kCount; ++i) {
        items.push_back(std::make_unique<ListenedAlternative>(i + 1, wxString::Format(wxS("A%d"), i)));
        positions->push_back(new Position(items.back().get(), (i * 37) % 101));
    }
    Measurement rating(10, wxS("R"), MeasurementRating, false);
    int ticks = 0;
    // The callback fires during the load, at least twice for this many positions.
    rating.SetPositions(std::move(positions), [&ticks] { ++ticks; });
    EXPECT_GE(ticks, 2);
    ASSERT_EQ(static_cast<size_t>(kCount), rating.GetPositionCount());
    for (size_t i = 1; i < rating.GetPositionCount(); ++i)
        ASSERT_LE(rating.GetPosition(i - 1)->GetValue(), rating.GetPosition(i)->GetValue()) << i;
    // Three spread indices are each found through the item index and each carry exactly one
    // listener.
    for (const int i : {0, 4097, kCount - 1}) {
        const Position* held = rating.FindPositionOf(items[static_cast<size_t>(i)].get());
        ASSERT_NE(nullptr, held) << i;
        EXPECT_EQ(items[static_cast<size_t>(i)].get(), held->GetItem()) << i;
        EXPECT_EQ(1u, items[static_cast<size_t>(i)]->GetListenerCount()) << i;
    }
    rating.SetPositions(nullptr);
}

TEST(Measurement, DeletePositionsStopsListening) {
    auto* a = new Alternative(1, wxS("a"));
    RecordingRuler view;
    Measurement rating(10, wxS("R"), MeasurementRating, false);
    rating.AddListener(&view);
    rating.AddPosition(new Position(a, 1));
    // With false the ruler keeps an empty array but stops listening, so deleting a later emits
    // nothing.
    rating.DeletePositions(false);
    EXPECT_NE(nullptr, rating.GetPositions());
    delete a;
    EXPECT_TRUE(view.events.empty());
    // With true the array is dropped too.
    rating.DeletePositions(true);
    EXPECT_EQ(nullptr, rating.GetPositions());
}

TEST(Measurement, DestroyedRulerTellsItsOwnListeners) {
    Alternative a(1, wxS("a"));
    RecordingRuler view;
    auto* rating = new Measurement(10, wxS("R"), MeasurementRating, false);
    rating->AddListener(&view);
    rating->AddPosition(new Position(&a, 1));
    rating->SetComments(wxS("c"));
    delete rating;
    // Destroying the ruler produces exactly these two events, changed then deleted, for its own
    // listeners.
    EXPECT_EQ((std::vector<wxString>{wxS("changed R"), wxS("deleted R")}), view.events);
}

TEST(Position, Ordering) {
    Alternative lowerB(1, wxS("b")), upperA(2, wxS("A")), c(3, wxS("c")), d(4, wxS("d"));
    Measurement rating(10, wxS("R"), MeasurementRating, false);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto* bad = new Position(&d, 0);
    // Sorted by value: d at 0, c at 30, then the equal 40s with A placed before b.
    rating.SetPositions(
        MakePositions({new Position(&lowerB, 40), new Position(&c, 30), new Position(&upperA, 40), bad}));
    std::vector<wxString> names;
    for (const Position* p : *rating.GetPositions())
        names.push_back(p->GetItemName());
    EXPECT_EQ((std::vector<wxString>{wxS("d"), wxS("c"), wxS("A"), wxS("b")}), names);

    // Values that are not numbers are refused where they enter ...
    EXPECT_FALSE(bad->SetValue(nan));
    EXPECT_FALSE(bad->SetValue(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(0.0, bad->GetValue());
    EXPECT_EQ(0.0, Position(&d, nan).GetValue());
    // A finite value is accepted.
    EXPECT_TRUE(bad->SetValue(55));

    // ... and the order stays an order if one slips through anyway.
    Position x(&c, 10), y(&d, 20);
    // Overrides GetValue to get a NaN past SetValue.
    struct NaNPosition : Position {
        explicit NaNPosition(ModelItem* item) : Position(item, 0) {}
        double GetValue() const override { return std::numeric_limits<double>::quiet_NaN(); }
    } n(&upperA);
    // NaN sorts after a number in both argument orders, so the comparison stays consistent. A null
    // compares equal.
    EXPECT_LT(ComparePositionsByValue(&x, &n), 0);
    EXPECT_GT(ComparePositionsByValue(&n, &x), 0);
    EXPECT_LT(ComparePositionsByValue(&x, &y), 0);
    EXPECT_EQ(0, ComparePositionsByValue(&x, nullptr));
    EXPECT_LT(ComparePositionsByName(&n, &y), 0); // "A" < "d"
}

TEST(Position, ResetSumAndText) {
    Alternative a(1, wxS("a"));
    Position p(&a, 12.5);
    // Sets non-default values before Reset. SetItemTag writes through to the item's own tag.
    p.SetType(3);
    p.SetFlagA(false);
    p.SetItemTag(17);
    EXPECT_EQ(17, a.GetTag());
    // After Reset: id -1, empty label, tag 0, type 0, flag A on and editable.
    p.Reset();
    EXPECT_EQ(-1, p.GetItemID());
    EXPECT_TRUE(p.GetLabel().empty());
    EXPECT_EQ(0, p.GetItemTag());
    EXPECT_EQ(0, p.GetType());
    EXPECT_TRUE(p.GetFlagA());
    EXPECT_TRUE(p.IsEditable());

    PositionArray positions{new Position(&a, 10), new Position(&a, 20), new Position(&a, 5)};
    positions[1]->SetFlagB(false);
    // With true only positions whose flag B is set are summed: 10 + 5 = 15. With false all are
    // summed: 35. A null array gives 0.
    EXPECT_EQ(15.0, SumPositionValues(&positions, true));
    EXPECT_EQ(35.0, SumPositionValues(&positions, false));
    EXPECT_EQ(0.0, SumPositionValues(nullptr, false));
    // The local array holds raw pointers, so each position is deleted by hand.
    for (Position* q : positions)
        delete q;

    struct TextCase {
        double value;
        const wchar_t* text;
    };
    // Six decimals up to 999999.5; 1e6 and the negative value use exponent form.
    const TextCase texts[] = {
        {0, L"0.000000"},           {12.5, L"12.500000"},   {999999.5, L"999999.500000"},
        {1000000, L"1.000000e+06"}, {-2, L"-2.000000e+00"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(wxString(t.text), Position(&a, t.value).GetValueText());
}

TEST(MeasurementLookups, ByIdNameAndLinks) {
    Criterion price(4, wxS("Price"), true);
    DecisionMaker ann(9, wxS("Ann"), 1);
    OwnedMeasurements array;
    auto* rating = new Measurement(5, wxS("Ratings"), MeasurementRating, false);
    auto* weighting = new Measurement(3, wxS("Weights"), MeasurementCriteriaWeighting, false);
    rating->SetCriterion(&price);
    rating->SetDecisionMaker(&ann);
    array.Adopt(std::unique_ptr<Measurement>(weighting));
    array.Adopt(std::unique_ptr<Measurement>(rating));

    EXPECT_EQ(rating, FindMeasurementByID(&array, 5));
    EXPECT_EQ(nullptr, FindMeasurementByID(&array, 3)); // a weighting is not found by id
    EXPECT_EQ(nullptr, FindMeasurementByID(&array, -1));
    // Matches criterion id 4 together with decision maker id 9; any other decision maker id gives
    // null.
    EXPECT_EQ(rating, FindMeasurement(&array, 4, 9));
    EXPECT_EQ(nullptr, FindMeasurement(&array, 4, 8));
    // Name lookup ignores case. An empty name or a null array gives null.
    EXPECT_EQ(weighting, FindMeasurementByName(&array, wxS("WEIGHTS")));
    EXPECT_EQ(nullptr, FindMeasurementByName(&array, wxString()));
    EXPECT_EQ(nullptr, FindMeasurementByName(nullptr, wxS("Weights")));
    // Frees every measurement and leaves the array empty.
    DeleteMeasurements(&array);
    EXPECT_TRUE(array.IsEmpty());
}

} // namespace
