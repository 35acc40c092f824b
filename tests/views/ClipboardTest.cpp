// Copy, cut and paste through the real X clipboard, hostile clipboard data,
// and the move that a tree drag makes.
#include "ScopedSeam.h"
#include "TreeTestSupport.h"

#include "dialogs/WinToast.h"
#include "model/Criterion.h"
#include "model/Measurement.h"
#include "model/Model.h"
#include "model/ModelXMLDocument.h"
#include "model/ItemKindNames.h"
#include "views/commands/ClipboardObjects.h"
#include "views/tree/TreeCommandIds.h"
#include "views/tree/TreeDragDrop.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/regex.h>
#include <wx/stattext.h>

#include <set>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace viewtest;
using xmltest::AddAlternative;
using xmltest::AddCriterion;
using xmltest::AddMeasurement;

// Copies the UTF-16 code units of the text as raw bytes, two per unit in the host's byte order,
// with no terminator added: u"abc" gives six bytes. This is the form the clipboard hands text over
// in, so the cases below can feed SetData exactly what a real paste would.
std::vector<char> Utf16(const std::u16string& text) {
    std::vector<char> bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

// A ten-character text reports 24 bytes. The first 20 bytes hold the ten UTF-16 units, two bytes
// each, and the copy must fill the last four with zeros rather than leave them alone.
TEST(ClipboardTextObject, SizesAndZeroFilledCopies) {
    ClipboardTextObject object(wxS("Alternative"), wxS("0123456789"));
    EXPECT_EQ(24u, object.GetDataSize());
    // The buffer is prefilled with 0xAB so any byte that GetDataHere leaves untouched shows up as
    // non-zero in the loop below.
    std::vector<unsigned char> buffer(object.GetDataSize(), 0xAB);
    ASSERT_TRUE(object.GetDataHere(buffer.data()));
    EXPECT_EQ('0', buffer[0]);
    for (size_t i = 20; i < buffer.size(); ++i)
        EXPECT_EQ(0, buffer[i]) << i;
    ClipboardTextObject back(wxS("Alternative"));
    // All 24 bytes go back in, trailing zeros too. The zeros end the text, as the "stops at the
    // first zero" case below also shows, so the digits come back unchanged.
    ASSERT_TRUE(back.SetData(buffer.size(), buffer.data()));
    EXPECT_EQ("0123456789", back.TakeUtf8());
}

// Each case hands SetData a length that may be shorter than the bytes held, and checks whether the
// data is accepted and what UTF-8 comes out. A refused case must also leave TakeUtf8 empty.
TEST(ClipboardTextObject, ReadsOnlyWithinTheGivenLength) {
    struct Case {
        const char* what;
        std::vector<char> bytes;
        size_t length; // bytes handed over, may be fewer than held
        bool accepted;
        const char* utf8;
    };
    // "abc" takes six bytes. The four 'x' bytes after it lie past the length of 6 that is handed
    // over, so they must never reach the text.
    std::vector<char> trailing = Utf16(u"abc");
    trailing.insert(trailing.end(), {'x', 'x', 'x', 'x'});
    // The bytes are a, b, two zero units, c, d: twelve bytes in all. Decoding ends at the first
    // zero unit, so "cd" is dropped while the data is still accepted.
    std::vector<char> terminated = Utf16(std::u16string(u"ab\0\0cd", 6));
    // A length of 5 cannot hold whole UTF-16 units and is refused. The last character of the fifth
    // case takes two units, so five units (ten bytes) yield UTF-8 of one, two, three and four
    // bytes. An unpaired surrogate is refused wherever it stands. Empty input is accepted and
    // gives empty text.
    const Case kCases[] = {
        {"no terminator", Utf16(u"abc"), 6, true, "abc"},
        {"bytes past the length", trailing, 6, true, "abc"},
        {"odd length", Utf16(u"abc"), 5, false, ""},
        {"stops at the first zero", terminated, 12, true, "ab"},
        {"each length of UTF-8", Utf16(u"a\u00e9\u20ac\U0001F600"), 10, true, "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"lone surrogate", Utf16(std::u16string(1, char16_t(0xD800))), 2, false, ""},
        {"high half last", Utf16(u"ab\xD83D"), 6, false, ""},
        {"low half first", Utf16(std::u16string{char16_t(0xDE00), u'a'}), 4, false, ""},
        {"empty", {}, 0, true, ""},
    };
    for (const auto& c : kCases) {
        ClipboardTextObject object(wxS("Alternative"));
        EXPECT_EQ(c.accepted, object.SetData(c.length, c.bytes.data())) << c.what;
        EXPECT_EQ(std::string(c.utf8), object.TakeUtf8()) << c.what;
    }
}

// Builds a model file named after the running test and opens it in a tree. The file holds
// alternatives X and Beta, a reference alternative Anchor, and criteria Cost, Empty and Group,
// with G1 under Group. Cost carries a rating of X at 30 and Beta at 70. The clipboard is emptied
// so each test sees only what it copies itself.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the file after the test gives each test its own file, so what one test pastes
        // never shows up in another.
        name = wxString::FromUTF8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        BuildModelFile(name, [&](Model& model) {
            AddAlternative(model, wxS("X"));
            AddAlternative(model, wxS("Beta"));
            // The trailing true places this alternative among the reference alternatives. The test
            // below reads it from there, and the reopened file later counts only X and Beta as
            // ordinary alternatives.
            AddAlternative(model, wxS("Anchor"), wxString(), true);
            Alternative* x = model.GetAlternatives()->Item(0);
            Alternative* beta = model.GetAlternatives()->Item(1);
            Criterion* cost = AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
            AddCriterion(model, model.GetRootCriterion(), wxS("Empty"));
            Criterion* group = AddCriterion(model, model.GetRootCriterion(), wxS("Group"));
            AddCriterion(model, group, wxS("G1"));
            // X is rated 30 and Beta 70. The copied XML writes 30 as 3.0000000000000000e+01, which
            // the hostile-data test falls back on when it cannot find a Value attribute.
            AddMeasurement(model, cost, wxS("Ratings"), MeasurementRating, false, nullptr, {{x, 30.0}, {beta, 70.0}});
        });
        t = std::make_unique<TreeModel>(name);
        t->tree->ExpandModel();
        // The clipboard is cleared only when it opens. After this, ClipboardOffers and CanPaste
        // depend on nothing left behind by an earlier test.
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
    }
    // Any toast a paste opened is closed before the tree model is destroyed.
    void TearDown() override {
        WinToast::CloseAll();
        t.reset();
    }
    Alternative* FindAlternative(const wxString& altName) {
        for (Alternative* a : *t->model->GetAlternatives())
            if (a->GetName() == altName)
                return a;
        return nullptr;
    }
    // Searches depth first from the root and answers the first criterion in preorder with that
    // name, or nullptr when there is none. The lambda is a std::function so that it can call
    // itself.
    Criterion* FindCriterion(const wxString& critName) {
        std::function<Criterion*(Criterion*)> find = [&](Criterion* c) -> Criterion* {
            if (c->GetName() == critName)
                return c;
            for (size_t i = 0; i < c->GetChildCount(); ++i)
                if (Criterion* found = find(c->GetChild(i)))
                    return found;
            return nullptr;
        };
        return find(t->Root());
    }
    // The node data of a tree item, such as a group node, whose CanPaste and Paste the tests call
    // the way the menu would.
    TreeNodeData* Group(const wxTreeItemId& item) { return t->tree->GetNodeData(item); }

    wxString name;
    std::unique_ptr<TreeModel> t;
};

// Three pastes of one copied X must each get a fresh name: "Copy of X", then "Copy of X(1)", then
// "Copy of X(2)". The last paste leaves an undo record of kind alternative.
TEST_F(ClipboardTest, RepeatedPastesNameCopies) {
    ASSERT_TRUE(t->controller.Copy(t->Node(FindAlternative(wxS("X")))));
    EXPECT_TRUE(ClipboardOffers(ItemTypeNames::AlternativeName));
    TreeNodeData* group = Group(t->tree->GetAlternativesNode());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(group->Paste()) << i;
    for (const wchar_t* copy : {L"Copy of X", L"Copy of X(1)", L"Copy of X(2)"})
        EXPECT_NE(nullptr, FindAlternative(copy)) << copy;
    ASSERT_NE(nullptr, t->undo.GetRecord());
    EXPECT_EQ(ItemKindAlternative, t->undo.GetRecord()->GetKind());

    // A reference alternative travels under its own format and only goes
    // into the reference group.
    Alternative* anchor = t->model->GetReferenceAlternatives()->Item(0);
    // After Anchor is copied, the clipboard offers the reference format. The ordinary group then
    // refuses the paste and the reference group takes it, so the reference count goes from 1 to 2.
    ASSERT_TRUE(t->controller.Copy(t->Node(anchor)));
    EXPECT_TRUE(ClipboardOffers(ItemTypeNames::ReferenceAlternativeName));
    EXPECT_FALSE(group->CanPaste());
    TreeNodeData* referenceGroup = Group(t->tree->GetReferenceAlternativesNode());
    ASSERT_TRUE(referenceGroup->CanPaste());
    EXPECT_TRUE(referenceGroup->Paste());
    EXPECT_EQ(2u, t->model->GetReferenceAlternatives()->GetCount());
}

// Our own copies write everything beyond ASCII as character references;
// another program's XML holds the characters themselves. The clipboard's
// UTF-16 goes straight to the parser's UTF-8: a name with characters of
// every UTF-8 length, one of them two UTF-16 units, arrives whole.
TEST_F(ClipboardTest, NamesBeyondAsciiArriveWhole) {
    ASSERT_TRUE(t->controller.Copy(t->Node(FindAlternative(wxS("X")))));
    std::string xml;
    ASSERT_TRUE(ReadClipboardText(ItemTypeNames::AlternativeName, &xml));
    // Finds the quoted name X in the copied XML. The replace below swaps those three characters,
    // the quotes included, for the new name.
    const size_t at = xml.find("\"X\"");
    ASSERT_NE(std::string::npos, at);
    // The name holds characters of two, three and four UTF-8 bytes. The four-byte one needs two
    // UTF-16 units on the clipboard.
    const std::string name = "Z\xc3\xbcrich \xe2\x82\xac \xf0\x9f\x8f\xa0";
    xml.replace(at, 3, "\"" + name + "\"");
    ASSERT_TRUE(WriteClipboardText(ItemTypeNames::AlternativeName, wxString::FromUTF8(xml)));
    EXPECT_TRUE(Group(t->tree->GetAlternativesNode())->Paste());
    EXPECT_NE(nullptr, FindAlternative(wxString::FromUTF8(name)));
}

// Asking the clipboard runs a nested event loop in which anything may run.
// Here the model closes inside it, as a File Close chosen meanwhile would:
// neither the Paste entry's state nor the Paste command may touch
// what the close freed (the sanitizer build sees any touch).
TEST_F(ClipboardTest, AModelClosedWhileTheClipboardIsAskedIsLeftAlone) {
    // Each case opens a fresh tree model on the same file, so the close in one case does not
    // affect the next.
    struct Case {
        const char* what;
        bool command; // the Paste command, else its entry's state
    };
    const Case kCases[] = {{"Paste entry's state", false}, {"Paste command", true}};
    for (const auto& c : kCases) {
        // Replaces the model built in SetUp, or the one reset at the end of the previous case.
        t = std::make_unique<TreeModel>(name);
        t->tree->ExpandModel();
        ASSERT_TRUE(t->controller.Copy(t->Node(FindAlternative(wxS("X"))))) << c.what;
        t->tree->SelectItem(t->tree->GetAlternativesNode());
        ASSERT_TRUE(Group(t->tree->GetAlternativesNode())->CanPaste()) << c.what;

        bool closed = false;
        // The hook runs when the clipboard is asked. The closed flag makes it close the model on
        // the first ask only, so later asks in the same event do nothing.
        const auto hook = testseam::Swap(SetClipboardAskHook, [&] {
            if (closed)
                return;
            closed = true;
            // The controller is detached and the tree emptied before the model is freed, so
            // neither keeps a pointer into it.
            t->controller.SetModel(nullptr);
            t->tree->LoadModel(nullptr, nullptr);
            t->model.reset();
        });
        bool enabled = false;
        // The command case sends the Paste menu event itself. The other case sends the update
        // event that decides whether the Paste entry is enabled.
        if (c.command) {
            wxCommandEvent paste(wxEVT_MENU, TreeCommandIds::Paste);
            paste.SetEventObject(t->tree);
            t->tree->ProcessWindowEvent(paste);
        } else {
            wxUpdateUIEvent update(TreeCommandIds::Paste);
            update.SetEventObject(t->tree);
            t->tree->ProcessWindowEvent(update);
            enabled = update.GetEnabled();
        }
        EXPECT_TRUE(closed) << c.what << ": the clipboard was not asked";
        // enabled is only set in the update case. In the command case it stays false, so this
        // check tests something only for the entry's state.
        EXPECT_FALSE(enabled) << c.what;
        // The tree empties once the event that asked is over.
        guitest::Settle();
        EXPECT_EQ(0u, t->tree->GetCount()) << c.what;
        t.reset();
    }
    // Reads the file again from disk. Only X and Beta are there, so neither case pasted anything
    // into it.
    std::unique_ptr<Model> reopened = xmltest::OpenModel(name, false);
    ASSERT_NE(nullptr, reopened);
    EXPECT_EQ(2u, reopened->GetAlternatives()->GetCount()) << "nothing was pasted";
}

// The script has no answers queued. Cut removes Beta without a question, and the undo record it
// leaves brings Beta back.
TEST_F(ClipboardTest, CutAsksNothingAndUndoRestores) {
    guitest::ModalScript script; // any question would fail the test
    ASSERT_TRUE(t->controller.Cut(t->Node(FindAlternative(wxS("Beta")))));
    EXPECT_EQ(nullptr, FindAlternative(wxS("Beta")));
    EXPECT_TRUE(script.Messages().empty());
    ASSERT_NE(nullptr, t->undo.GetRecord());
    EXPECT_TRUE(t->undo.Undo(nullptr));
    EXPECT_NE(nullptr, FindAlternative(wxS("Beta")));

    // The root criterion is never copied.
    script.Then(wxID_OK);
    // Copying the root criterion is refused, with one message box answered OK.
    EXPECT_FALSE(t->controller.Copy(t->Node(t->Root())));
    ASSERT_EQ(1u, script.Messages().size());
    EXPECT_EQ(wxS("Error: cannot copy criterion."), script.Messages()[0]);
}

// Cost's rating is copied, and then Beta is deleted, so the XML names an alternative this model no
// longer has. Pasting onto Empty keeps only X's value and leaves one toast titled Paste.
TEST_F(ClipboardTest, RatingWithMissingAlternativesKeepsTheKnownOnes) {
    guitest::ModalScript script;
    Criterion* cost = FindCriterion(wxS("Cost"));
    Measurement* rating = cost->GetMeasurement(0);
    ASSERT_TRUE(t->controller.Copy(t->Node(rating)));
    std::string xml;
    ASSERT_TRUE(ReadClipboardText(ItemTypeNames::RatingName, &xml));
    // As if copied in another model: Beta does not exist here.
    ASSERT_TRUE(t->controller.GetCommands().DeleteItem(FindAlternative(wxS("Beta")), false));
    ASSERT_TRUE(WriteClipboardText(ItemTypeNames::RatingName, wxString::FromUTF8(xml)));
    TreeNodeData* empty = t->Node(FindCriterion(wxS("Empty")));
    ASSERT_TRUE(empty->CanPaste());
    // The reader offers to match the rating to one already there, through
    // the controller's own dialog: no.
    t->controller.SetConfirmFunction(nullptr);
    script.Then(2);
    EXPECT_TRUE(empty->Paste());
    Criterion* target = FindCriterion(wxS("Empty"));
    ASSERT_EQ(1u, target->GetMeasurementCount());
    Measurement* pasted = target->GetMeasurement(0);
    // Loads the pasted rating's positions from the model before counting them. One remains, for X.
    t->model->LoadPositions(pasted);
    EXPECT_EQ(1u, pasted->GetPositionCount());
    ASSERT_EQ(1u, WinToast::GetOpenNotices().size());
    auto* toast = wxDynamicCast(WinToast::GetOpenNotices().front(), WinToast);
    EXPECT_EQ(wxS("Paste"), toast->GetTitleText()->GetLabel());
}

TEST_F(ClipboardTest, HostileDataPastesNothing) {
    ASSERT_TRUE(t->controller.Copy(t->Node(FindAlternative(wxS("X")))));
    std::string goodUtf8;
    ASSERT_TRUE(ReadClipboardText(ItemTypeNames::AlternativeName, &goodUtf8));
    const wxString good = wxString::FromUTF8(goodUtf8);
    // The copy may hold the name as an attribute or as element text. Both forms are replaced
    // below, so either layout makes a hostile variant.
    ASSERT_TRUE(good.Contains(wxS("\"X\"")) || good.Contains(wxS(">X<")));
    wxString slash = good, control = good;
    slash.Replace(wxS("\"X\""), wxS("\"a/b\""));
    slash.Replace(wxS(">X<"), wxS(">a/b<"));
    // The literal is split after \x01 because a hex escape runs on through every hex digit, and
    // "\x01b" would read as a single character.
    control.Replace(wxS("\"X\""), wxS("\"a\x01"
                                      "b\""));
    control.Replace(wxS(">X<"), wxS(">a\x01"
                                    "b<"));
    struct Case {
        const char* what;
        wxString text;
    };
    const Case kCases[] = {
        {"not XML", wxS("hello <<")},
        {"slash in name", slash},
        {"control character", control},
        {"ten megabytes", wxString(wxS('A'), 10 * 1024 * 1024)},
    };
    TreeNodeData* group = Group(t->tree->GetAlternativesNode());
    const size_t before = t->model->GetAlternatives()->GetCount();
    for (const auto& c : kCases) {
        // Four OK answers are queued for each case, so every error box is answered. Success is
        // judged only by the alternative count staying the same.
        guitest::ModalScript script;
        for (int i = 0; i < 4; ++i)
            script.Then(wxID_OK);
        ASSERT_TRUE(WriteClipboardText(ItemTypeNames::AlternativeName, c.text)) << c.what;
        // Checks that each case really differs from the good copy, so a replace that missed cannot
        // pass by pasting a plain X.
        EXPECT_NE(good, c.text) << c.what;
        // Paste's result is ignored. The check that counts is the one on the next line.
        group->Paste();
        EXPECT_EQ(before, t->model->GetAlternatives()->GetCount()) << c.what;
    }

    // A rating value that is not a number.
    Measurement* rating = FindCriterion(wxS("Cost"))->GetMeasurement(0);
    ASSERT_TRUE(t->controller.Copy(t->Node(rating)));
    std::string xmlUtf8;
    ASSERT_TRUE(ReadClipboardText(ItemTypeNames::RatingName, &xmlUtf8));
    wxString xml = wxString::FromUTF8(xmlUtf8);
    wxRegEx value(wxS("Value=\"[^\"]*\""));
    if (value.IsValid() && value.Matches(xml))
        value.Replace(&xml, wxS("Value=\"nan\""), 1);
    else
        xml.Replace(wxS("3.0000000000000000e+01"), wxS("nan"));
    ASSERT_TRUE(xml.Contains(wxS("nan")));
    ASSERT_TRUE(WriteClipboardText(ItemTypeNames::RatingName, xml));
    guitest::ModalScript script;
    for (int i = 0; i < 4; ++i)
        script.Then(wxID_OK);
    t->Node(FindCriterion(wxS("Empty")))->Paste();
    // A rating with a non-number value must add no measurement to Empty.
    EXPECT_EQ(0u, FindCriterion(wxS("Empty"))->GetMeasurementCount());
}

// Puts the user's own plain text on the clipboard. The drag tests check that no drag overwrites
// it. The ASSERT returns early from this void helper when the clipboard does not open.
void SetClipboardText(const wxString& text) {
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

wxString ClipboardText() {
    wxTextDataObject text;
    if (!wxTheClipboard->Open())
        return wxS("<not open>");
    const bool read = wxTheClipboard->GetData(text);
    wxTheClipboard->Close();
    return read ? text.GetText() : wxString(wxS("<none>"));
}

/// Hands the drag's bytes to the drop target as the toolkit would, with the
/// byte at `flip` changed when it is not negative.
void Transfer(const TreeDragData& data, TreeDropTarget* target, int flip = -1) {
    std::vector<unsigned char> bytes(data.GetDataSize());
    ASSERT_TRUE(data.GetDataHere(bytes.data()));
    // XOR with 0x5a always changes the byte, whatever it held, because 0x5a is not zero.
    if (flip >= 0)
        bytes[static_cast<size_t>(flip)] ^= 0x5a;
    // Bytes of the right length are accepted even with a changed byte. The mismatch is only
    // refused later, at DropOn.
    ASSERT_TRUE(target->GetDragData()->SetData(bytes.size(), bytes.data()));
}

// GetBoundingRect with textOnly set gives the label's rectangle in the tree's client coordinates.
// For a rect at (10, 20) sized 40 by 16, the centre is (30, 28).
wxPoint CentreOf(KZTreeCtrl* tree, const wxTreeItemId& item) {
    wxRect rect;
    tree->GetBoundingRect(item, rect, true);
    return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
}

// Adds decision maker Other and a second rating on Cost that Other owns, so Cost has two
// measurements with different owners. It then clears undo so record checks see only the drag, and
// puts the user's text on the clipboard.
class TreeDragTest : public ClipboardTest {
protected:
    void SetUp() override {
        ClipboardTest::SetUp();
        target = t->tree->GetTreeDropTarget();
        ASSERT_NE(nullptr, target);
        cost = FindCriterion(wxS("Cost"));
        other = xmltest::AddDecisionMaker(*t->model, wxS("Other"), 1);
        ASSERT_NE(nullptr, other);
        Measurement templ(-1, wxS("Theirs"), MeasurementRating, false);
        templ.SetCriterion(cost);
        templ.SetDecisionMaker(other);
        ASSERT_TRUE(t->controller.GetCommands().NewMeasurement(MeasurementRating, cost, &templ, nullptr));
        ASSERT_EQ(2u, cost->GetMeasurementCount());
        t->controller.GetCommands().ClearUndo();
        SetClipboardText(userText);
    }
    /// The owners of the criterion's rulers.
    std::set<int> Owners(Criterion* criterion) {
        std::set<int> owners;
        for (size_t i = 0; criterion && i < criterion->GetMeasurementCount(); ++i)
            owners.insert(criterion->GetMeasurement(i)->GetDecisionMaker()->GetID());
        return owners;
    }
    /// Drags the item's node with the loop, which gets the drag's data.
    void Drag(ModelItem* item, const std::function<void(TreeDragData&)>& loop) {
        // The installed loop runs inside DragNode in place of the toolkit's own loop and always
        // answers wxDragNone to it. After the drag, the tree must have stopped dragging and the
        // target must have forgotten the node.
        bool ran = false;
        t->tree->SetDragLoop([&](TreeDragData& data) {
            ran = true;
            EXPECT_TRUE(t->tree->IsDragging());
            loop(data);
            return wxDragNone;
        });
        EXPECT_TRUE(t->tree->DragNode(item->GetTreeItemId()));
        EXPECT_TRUE(ran);
        EXPECT_FALSE(t->tree->IsDragging());
        EXPECT_FALSE(target->GetDraggedNode().IsOk());
        // Removes the loop, so a later DragNode does not call a lambda whose captured locals are
        // gone.
        t->tree->SetDragLoop(nullptr);
    }

    const wxString userText = wxS("the user's own text");
    TreeDropTarget* target = nullptr;
    Criterion* cost = nullptr;
    DecisionMaker* other = nullptr;
};

// A copy drop onto Group leaves Cost with its id, parent and both measurements, and adds "Copy of
// Cost" under Group. The user's text stays on the clipboard throughout.
TEST_F(TreeDragTest, CopyKeepsTheSourceAndTheClipboard) {
    Criterion* group = FindCriterion(wxS("Group"));
    const int costId = cost->GetID();
    wxDragResult result = wxDragError;
    Drag(cost, [&](TreeDragData& data) {
        Transfer(data, target);
        // Paste enabling reads the drag's own item, not the clipboard.
        EXPECT_TRUE(t->Node(group)->CanPaste());
        EXPECT_TRUE(t->tree->Offers(ItemTypeNames::CriterionName));
        result = target->DropOn(group->GetTreeItemId(), wxDragCopy);
    });
    EXPECT_EQ(wxDragCopy, result);
    Criterion* source = FindCriterion(wxS("Cost"));
    ASSERT_NE(nullptr, source);
    EXPECT_EQ(costId, source->GetID());
    EXPECT_EQ(t->Root(), source->GetParent());
    EXPECT_EQ(2u, source->GetMeasurementCount());
    Criterion* copy = FindCriterion(wxS("Copy of Cost"));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(group, copy->GetParent());
    EXPECT_EQ(userText, ClipboardText());
    // Outside the drag, the clipboard answers again.
    EXPECT_FALSE(ClipboardOffers(ItemTypeNames::CriterionName));
}

// A move onto Group must keep both owners' measurements and place the tree item under Group's
// node.
TEST_F(TreeDragTest, MoveKeepsEveryOwnerAndLeavesNoUndo) {
    Criterion* group = FindCriterion(wxS("Group"));
    const std::set<int> owners{t->User()->GetID(), other->GetID()};
    ASSERT_EQ(owners, Owners(cost));
    wxDragResult over = wxDragError;
    wxDragResult result = wxDragError;
    Drag(cost, [&](TreeDragData& data) {
        Transfer(data, target);
        const wxPoint at = CentreOf(t->tree, group->GetTreeItemId());
        over = target->OnDragOver(at.x, at.y, wxDragMove);
        result = target->DropOn(group->GetTreeItemId(), wxDragMove);
    });
    EXPECT_EQ(wxDragMove, over);
    EXPECT_EQ(wxDragMove, result);
    Criterion* moved = FindCriterion(wxS("Cost"));
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(wxS("Group"), moved->GetParent()->GetName());
    EXPECT_EQ(owners, Owners(moved));
    EXPECT_TRUE(moved->GetTreeItemId().IsOk());
    EXPECT_TRUE(t->tree->GetItemParent(moved->GetTreeItemId()) == group->GetTreeItemId());
    // An undo record would undo the move by deleting the item.
    EXPECT_EQ(nullptr, t->undo.GetRecord());
    EXPECT_EQ(userText, ClipboardText());
}

// Each refused case transfers the bytes again first. The last checks show that one DropOn spends
// the transferred data even when it refuses, so reused data would hide the reason for a refusal.
TEST_F(TreeDragTest, RefusedDropsChangeNothing) {
    Criterion* group = FindCriterion(wxS("Group"));
    Criterion* g1 = FindCriterion(wxS("G1"));
    Criterion* empty = FindCriterion(wxS("Empty"));
    const wxTreeItemId rootNode = t->Root()->GetTreeItemId();
    Drag(group, [&](TreeDragData& data) {
        struct Case {
            const char* what;
            wxTreeItemId node;
            wxDragResult kind;
            int flip; // a byte of the token changed, or -1
        };
        const Case kCases[] = {
            {"own descendant", g1->GetTreeItemId(), wxDragMove, -1},
            {"own descendant, copied", g1->GetTreeItemId(), wxDragCopy, -1},
            {"itself", group->GetTreeItemId(), wxDragMove, -1},
            {"current parent", rootNode, wxDragMove, -1},
            {"another process", empty->GetTreeItemId(), wxDragMove, 0},
            {"another drag", empty->GetTreeItemId(), wxDragMove, 8},
            {"neither copy nor move", empty->GetTreeItemId(), wxDragLink, -1},
            {"no node", wxTreeItemId(), wxDragMove, -1},
        };
        for (const Case& c : kCases) {
            Transfer(data, target, c.flip);
            EXPECT_EQ(wxDragNone, target->DropOn(c.node, c.kind)) << c.what;
        }
        // The controller refuses the current parent on its own too.
        EXPECT_TRUE(t->controller.IsCurrentParent(t->Node(group), t->Node(t->Root())));
        EXPECT_FALSE(t->controller.MoveItem(t->Node(group), t->Node(t->Root()), ItemKindCriterion));
        EXPECT_FALSE(target->CanDropOn(g1->GetTreeItemId()));
        EXPECT_TRUE(target->IsSameOrDescendant(g1->GetTreeItemId()));
        EXPECT_FALSE(target->IsSameOrDescendant(empty->GetTreeItemId()));
        const wxPoint below = CentreOf(t->tree, g1->GetTreeItemId());
        EXPECT_EQ(wxDragNone, target->OnDragOver(below.x, below.y, wxDragMove));
        const wxPoint parent = CentreOf(t->tree, rootNode);
        // Over the current parent a move is refused but a copy is allowed, since a copy may sit
        // beside its source.
        EXPECT_EQ(wxDragNone, target->OnDragOver(parent.x, parent.y, wxDragMove));
        EXPECT_EQ(wxDragCopy, target->OnDragOver(parent.x, parent.y, wxDragCopy));
        // A short or long read leaves no token to match.
        const unsigned char bytes[24] = {};
        // SetData refuses both lengths, 15 and 24 bytes. The drop after that has no token and is
        // refused.
        EXPECT_FALSE(target->GetDragData()->SetData(15, bytes));
        EXPECT_FALSE(target->GetDragData()->SetData(24, bytes));
        EXPECT_EQ(wxDragNone, target->DropOn(empty->GetTreeItemId(), wxDragMove));
        // The data of this drag is dropped once at most.
        Transfer(data, target);
        EXPECT_EQ(wxDragNone, target->DropOn(g1->GetTreeItemId(), wxDragMove));
        EXPECT_EQ(wxDragNone, target->DropOn(empty->GetTreeItemId(), wxDragMove));
    });
    // No drag runs now: nothing is accepted, whatever the data says.
    const wxPoint at = CentreOf(t->tree, empty->GetTreeItemId());
    EXPECT_EQ(wxDragNone, target->OnDragOver(at.x, at.y, wxDragMove));
    EXPECT_EQ(wxDragNone, target->DropOn(empty->GetTreeItemId(), wxDragMove));

    // No refusal moved or copied anything.
    EXPECT_EQ(t->Root(), group->GetParent());
    EXPECT_EQ(group, g1->GetParent());
    EXPECT_EQ(0u, empty->GetChildCount());
    EXPECT_EQ(nullptr, FindCriterion(wxS("Copy of Group")));
    EXPECT_EQ(userText, ClipboardText());
}

// Other's rating over Empty may be copied but not moved. Each drop gets its own Transfer because a
// drop spends the data. Afterwards Cost still has both measurements, Other's id among them, and
// Empty has the copy.
TEST_F(TreeDragTest, AnotherDecisionMakersRatingIsOnlyCopied) {
    Measurement* theirs = nullptr;
    for (size_t i = 0; i < cost->GetMeasurementCount(); ++i)
        if (cost->GetMeasurement(i)->GetDecisionMaker() == other)
            theirs = cost->GetMeasurement(i);
    ASSERT_NE(nullptr, theirs);
    const int theirsId = theirs->GetID();
    Criterion* empty = FindCriterion(wxS("Empty"));
    wxDragResult overMove = wxDragError, overCopy = wxDragError, move = wxDragError, copy = wxDragError;
    Drag(theirs, [&](TreeDragData& data) {
        const wxPoint at = CentreOf(t->tree, empty->GetTreeItemId());
        overMove = target->OnDragOver(at.x, at.y, wxDragMove);
        overCopy = target->OnDragOver(at.x, at.y, wxDragCopy);
        Transfer(data, target);
        move = target->DropOn(empty->GetTreeItemId(), wxDragMove);
        Transfer(data, target);
        copy = target->DropOn(empty->GetTreeItemId(), wxDragCopy);
    });
    EXPECT_EQ(wxDragNone, overMove);
    EXPECT_EQ(wxDragCopy, overCopy);
    EXPECT_EQ(wxDragNone, move);
    EXPECT_EQ(wxDragCopy, copy);
    ASSERT_EQ(2u, cost->GetMeasurementCount());
    EXPECT_TRUE(cost->GetMeasurement(0)->GetID() == theirsId || cost->GetMeasurement(1)->GetID() == theirsId);
    EXPECT_EQ(1u, empty->GetMeasurementCount());
}

TEST_F(TreeDragTest, RealDragMovesThroughTheToolkit) {
    Criterion* group = FindCriterion(wxS("Group"));
    // Both points are converted to screen coordinates because the pointer moves on the screen.
    const wxPoint from = t->tree->ClientToScreen(CentreOf(t->tree, cost->GetTreeItemId()));
    const wxPoint to = t->tree->ClientToScreen(CentreOf(t->tree, group->GetTreeItemId()));
    ASSERT_TRUE(guitest::PointerDrag(from, to, [&] { return t->tree->IsDragging(); }));
    guitest::Settle();
    Criterion* moved = FindCriterion(wxS("Cost"));
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(group, moved->GetParent());
    // The toolkit's own drag moves Cost under Group with both owners kept, leaves the user's text
    // on the clipboard, and clears the dragged node.
    EXPECT_EQ((std::set<int>{t->User()->GetID(), other->GetID()}), Owners(moved));
    EXPECT_EQ(userText, ClipboardText());
    EXPECT_FALSE(target->GetDraggedNode().IsOk());
}

// The model file is rolled back and the model read again: the items come
// back as new objects under their old ids.
TEST_F(TreeDragTest, FailedMoveIsPutBackUnderItsOldParent) {
    Criterion* group = FindCriterion(wxS("Group"));
    const int costId = cost->GetID();
    const std::set<int> owners{t->User()->GetID(), other->GetID()};
    // The trigger lives on this connection only and aborts any insert under Group, so moving Cost
    // there fails partway through.
    DBConnection* connection = t->model->GetStore().GetDatabase().GetConnection();
    ASSERT_NE(nullptr, connection);
    // Nothing may be inserted under Group, on this connection only.
    ASSERT_TRUE(connection->ExecSql(
        wxString::Format(wxS("CREATE TEMP TRIGGER refuse_group BEFORE INSERT ON Criterion WHEN NEW.ParentID = %d "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                         group->GetID())));
    // Commits the trigger's creation before the drag begins.
    connection->CommitTrans();
    guitest::ModalScript script;
    // Two OK answers are queued for the error boxes. The last message must say the item could not
    // be moved.
    script.Then(wxID_OK).Then(wxID_OK);
    wxDragResult result = wxDragError;
    Drag(cost, [&](TreeDragData& data) {
        Transfer(data, target);
        result = target->DropOn(group->GetTreeItemId(), wxDragMove);
    });
    EXPECT_EQ(wxDragNone, result);
    // The model is read again, so Cost and Group are found anew by name. Cost is back under the
    // root with its old id and both owners.
    Criterion* back = FindCriterion(wxS("Cost"));
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(costId, back->GetID());
    EXPECT_EQ(t->Root(), back->GetParent());
    EXPECT_EQ(owners, Owners(back));
    EXPECT_TRUE(back->GetTreeItemId().IsOk());
    group = FindCriterion(wxS("Group"));
    ASSERT_NE(nullptr, group);
    // Group still holds only G1.
    EXPECT_EQ(1u, group->GetChildCount());
    EXPECT_EQ(nullptr, t->undo.GetRecord());
    ASSERT_FALSE(script.Messages().empty());
    EXPECT_TRUE(script.Messages().back().Contains(wxS("could not be moved"))) << script.Messages().back();
    EXPECT_EQ(userText, ClipboardText());
}

} // namespace
