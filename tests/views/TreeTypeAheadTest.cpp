// Names typed into a small model tree: which node each typed prefix goes to,
// with keys joined by the time they were typed, round from the top, case
// aside, into folded branches, and what a key that starts nothing leaves.
#include "TreeTestSupport.h"

#include <gtest/gtest.h>
#include <wx/stopwatch.h>

#include <vector>

namespace {

using namespace xmltest;
using viewtest::TreeModel;

// Alternatives, a reference alternative, and root > Beauty > Brightness,
// Light plus root > Cost.
void BuildFruit(const wxString& name) {
    viewtest::BuildModelFile(name, [](Model& model) {
        for (const wchar_t* alternative : {L"Apple", L"apricot", L"Banana", L"Berry", L"Blue Sky", L"\u00c9clair"})
            AddAlternative(model, alternative);
        AddAlternative(model, wxS("Anchor"), wxString(), true);
        Criterion* beauty = AddCriterion(model, model.GetRootCriterion(), wxS("Beauty"));
        AddCriterion(model, beauty, wxS("Brightness"));
        AddCriterion(model, beauty, wxS("Light"));
        AddCriterion(model, model.GetRootCriterion(), wxS("Cost"));
    });
}

// The first node with that label, depth first.
wxTreeItemId NodeLabelled(KZTreeCtrl* tree, const wxTreeItemId& from, const wxString& label) {
    if (!from.IsOk() || tree->GetItemText(from) == label)
        return from;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(from, cookie); child.IsOk(); child = tree->GetNextChild(from, cookie))
        if (const wxTreeItemId found = NodeLabelled(tree, child, label); found.IsOk())
            return found;
    return wxTreeItemId();
}

// A character as the toolkit hands it to the tree, stamped with its time.
void TypeChar(KZTreeCtrl* tree, wchar_t ch, long time) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = ch < 0x80 ? static_cast<int>(ch) : WXK_NONE;
    key.m_uniChar = ch;
    key.m_shiftDown = ch >= L'A' && ch <= L'Z';
    key.SetTimestamp(time);
    key.SetEventObject(tree);
    tree->GetEventHandler()->ProcessEvent(key);
}

struct Key {
    wchar_t ch;
    long at; // ms after the case's start; the key's own time
};

struct TypingCase {
    const char* name;
    const wchar_t* from; // the selected node's label
    std::vector<Key> keys;
    const wchar_t* selected; // the node selected afterwards
    long start = 0;          // the keys' times count from here; 0: after the last case's
};

// Far from 0, so that a time of 0 (none) never comes up by chance.
constexpr long kStart = 1000000;

const TypingCase kCases[] = {
    {"one letter, case aside, goes to the next name it starts", L"Apple", {{'b', 0}}, L"Banana"},
    {"keys within half a second join", L"Apple", {{'b', 0}, {'l', 499}}, L"Blue Sky"},
    {"a key half a second later starts anew", L"Apple", {{'b', 0}, {'l', 500}}, L"Light"},
    {"a prefix runs while each key comes within half a second", L"Apple", {{'b', 0}, {'e', 300}, {'r', 700}}, L"Berry"},
    {"capitals find lower-case names", L"Banana", {{'A', 0}, {'P', 30}, {'R', 60}}, L"apricot"},
    {"a prefix keeps its node while it still fits", L"Apple", {{'a', 0}, {'p', 30}, {'p', 60}}, L"Apple"},
    {"the same letter again goes on to the next", L"Apple", {{'b', 0}, {'b', 30}, {'b', 60}}, L"Blue Sky"},
    {"past the last node, round from the top", L"Cost", {{'a', 0}, {'p', 30}}, L"Apple"},
    {"round from the top to a group", L"Cost", {{'a', 0}, {'l', 30}}, L"Alternatives"},
    {"a blank goes on a running prefix",
     L"Apple",
     {{'b', 0}, {'l', 30}, {'u', 60}, {'e', 90}, {' ', 120}, {'s', 150}},
     L"Blue Sky"},
    {"a name below a folded criterion", L"Apple", {{'b', 0}, {'r', 30}}, L"Brightness"},
    {"a letter of another script", L"Apple", {{L'\u00c9', 0}}, L"\u00c9clair"},
    {"a reference alternative", L"Banana", {{'a', 0}, {'n', 30}}, L"Anchor"},
    {"a key that fits nothing leaves the selection", L"Berry", {{'q', 0}}, L"Berry"},
    {"a miss keeps the prefix that fitted", L"Apple", {{'b', 0}, {'z', 30}, {'e', 60}}, L"Berry"},
    {"one letter only the selection starts stays", L"Light", {{'l', 0}}, L"Light"},
    {"a blank alone is no prefix", L"Cost", {{' ', 0}}, L"Cost"},
    // Typed 100 ms before the server's clock wraps and 100 ms after.
    {"a clock that wraps still joins", L"Apple", {{'b', 0}, {'l', 200}}, L"Blue Sky", 0xffffff9cL},
};

TEST(TreeTypeAhead, TypedNamesGoWhereTheToolkitsTreeWouldGo) {
    BuildFruit(wxS("Fruit"));
    TreeModel m(wxS("Fruit"));
    KZTreeCtrl* tree = m.tree;
    long start = kStart;
    for (const TypingCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const wxTreeItemId beauty = NodeLabelled(tree, tree->GetRootItem(), wxS("Beauty"));
        ASSERT_TRUE(beauty.IsOk());
        tree->Collapse(beauty);
        const wxTreeItemId from = NodeLabelled(tree, tree->GetRootItem(), c.from);
        ASSERT_TRUE(from.IsOk()) << c.from;
        tree->SelectItem(from);
        // Each case far from the last, so that no prefix runs over.
        start += 10000;
        if (c.start != 0)
            start = c.start;
        for (const Key& key : c.keys)
            TypeChar(tree, key.ch, static_cast<long>(static_cast<std::uint32_t>(start + key.at)));
        const wxTreeItemId selected = tree->GetSelection();
        ASSERT_TRUE(selected.IsOk());
        EXPECT_EQ(wxString(c.selected), tree->GetItemText(selected));
        EXPECT_TRUE(tree->IsVisible(selected)) << "not scrolled into view";
    }
    // Keys typed 30 ms apart join however late the program gets to them.
    tree->SelectItem(NodeLabelled(tree, tree->GetRootItem(), wxS("Apple")));
    TypeChar(tree, 'b', start + 10000);
    wxStopWatch busy;
    ASSERT_TRUE(guitest::PumpUntil([&] { return busy.Time() > 700; }, "a busy moment"));
    TypeChar(tree, 'l', start + 10030);
    EXPECT_EQ(wxS("Blue Sky"), tree->GetItemText(tree->GetSelection()));
    // Keys with no time of their own join as the program gets to them.
    tree->SelectItem(NodeLabelled(tree, tree->GetRootItem(), wxS("Cost")));
    for (const wchar_t ch : {L'b', L'l', L'u'})
        TypeChar(tree, ch, 0);
    EXPECT_EQ(wxS("Blue Sky"), tree->GetItemText(tree->GetSelection()));
}

} // namespace
