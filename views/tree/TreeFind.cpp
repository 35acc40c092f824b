// Find as you type in the model tree.
#include "model/NameOrder.h"
#include "views/tree/KZTreeCtrl.h"

#include <chrono>
#include <utility>
#include <vector>

// The toolkit's tree finds a typed name by stepping through every node, and
// each step finds its node among its siblings one by one: a group of a
// hundred thousand alternatives holds the window for seconds a key, and its
// prefix runs out on its own clock meanwhile. Here the groups of
// alternatives, kept in the order of their names, are halved through, and
// keys join by the time they were typed.

namespace {

// Case aside, as names are ordered.
bool LabelStarts(const wxString& label, const wxString& prefix) {
    if (label.length() < prefix.length())
        return false;
    const wchar_t* text = label.wc_str();
    const wchar_t* start = prefix.wc_str();
    for (size_t i = 0; i < prefix.length(); ++i)
        if (nameorder::Fold(text[i]) != nameorder::Fold(start[i]))
            return false;
    return true;
}

// GDK's time of the key (the X server's, or the compositor's elsewhere); a
// key that a program made may have none, and is timed as it is handled.
std::pair<std::uint32_t, bool> KeyTime(const wxKeyEvent& key) {
    if (const long stamp = key.GetTimestamp(); stamp != 0)
        return {static_cast<std::uint32_t>(stamp), true};
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return {static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()), false};
}

} // namespace

void KZTreeCtrl::OnCharTyped(wxKeyEvent& event) {
    if (!TypeToFind(event))
        event.Skip();
}

bool KZTreeCtrl::TypeToFind(const wxKeyEvent& key) {
    if (key.HasModifiers())
        return false;
    const wxChar ch = key.GetUnicodeKey();
    // As in the toolkit's tree, nothing is looked for from no selection.
    const wxTreeItemId from = GetSelection();
    if (ch == WXK_NONE || !from.IsOk())
        return false;
    const auto [at, keyTime] = KeyTime(key);
    const std::optional<TypeAhead::Search> search = typeAhead_.Typed(static_cast<wchar_t>(ch), at, keyTime);
    if (!search)
        return false;
    const wxTreeItemId found = FindTypedName(from, search->prefix, search->afterCurrent);
    if (found.IsOk()) {
        typeAhead_.Found(*search);
        ShowTypedNode(found);
    }
    return true;
}

void KZTreeCtrl::ShowTypedNode(wxTreeItemId node) {
    if (const wxTreeItemId group = GetItemParent(node); AwaitsFirstShowing(group)) {
        // Laid out under its progress, which makes its nodes anew in the
        // same order with the same data. The loop turns meanwhile: the data
        // is only compared, never read, as its item may have gone.
        const size_t index = IndexAmongChildren(group, node);
        const TreeNodeData* data = GetNodeData(node);
        const unsigned long clears = clears_;
        ExpandGroup(group);
        if (clears != clears_)
            return;
        node = ChildAt(group, index);
        if (!node.IsOk() || GetNodeData(node) != data)
            return;
    }
    SelectItem(node);
    // Selecting a node already selected would not scroll to it.
    EnsureVisible(node);
}

bool KZTreeCtrl::ChildrenSortedByName(const wxTreeItemId& node) const {
    // An alternative's label is its name, and its group is kept sorted by it.
    return node.IsOk() && (node == alternativesNode_ || node == referenceAlternativesNode_);
}

wxTreeItemId KZTreeCtrl::FindTypedName(const wxTreeItemId& from, const wxString& prefix, bool afterFrom) const {
    if (!from.IsOk() || prefix.empty())
        return wxTreeItemId();
    if (!afterFrom && LabelStarts(GetItemText(from), prefix))
        return from;
    if (const wxTreeItemId found = FirstTypedBelow(from, 0, prefix); found.IsOk())
        return found;
    for (wxTreeItemId node = from, parent = GetItemParent(from); parent.IsOk();
         node = parent, parent = GetItemParent(parent)) {
        if (const wxTreeItemId found = FirstTypedBelow(parent, IndexAmongChildren(parent, node) + 1, prefix);
            found.IsOk())
            return found;
    }
    // Round from the top: nothing from the start on matched, so whatever
    // matches first comes before it, or is the start itself.
    const wxTreeItemId root = GetRootItem();
    if (!root.IsOk())
        return wxTreeItemId();
    const wxTreeItemId found = LabelStarts(GetItemText(root), prefix) ? root : FirstTypedBelow(root, 0, prefix);
    return found == from ? wxTreeItemId() : found;
}

wxTreeItemId KZTreeCtrl::FirstTypedBelow(const wxTreeItemId& parent, size_t first, const wxString& prefix) const {
    // Depth first without recursion: criteria trees can be deep.
    struct Level {
        wxTreeItemId parent;
        size_t next;
        size_t count;
    };
    std::vector<Level> levels{{parent, first, GetChildrenCount(parent, false)}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next >= level.count) {
            levels.pop_back();
            continue;
        }
        if (ChildrenSortedByName(level.parent)) {
            // The names a prefix starts lie together, from the first name
            // not before the prefix.
            const size_t at = FirstChildWhere(level.parent, level.next, [&prefix](const TreeNodeData* data) {
                return data && nameorder::Compare(data->GetSortPrefix(), data->GetSortName(), 0, prefix) >= 0;
            });
            const wxTreeItemId candidate = at < level.count ? ChildAt(level.parent, at) : wxTreeItemId();
            if (candidate.IsOk() && LabelStarts(GetItemText(candidate), prefix))
                return candidate;
            levels.pop_back();
            continue;
        }
        const wxTreeItemId child = ChildAt(level.parent, level.next++);
        if (LabelStarts(GetItemText(child), prefix))
            return child;
        if (const size_t count = GetChildrenCount(child, false); count > 0)
            levels.push_back({child, 0, count});
    }
    return wxTreeItemId();
}

size_t KZTreeCtrl::IndexAmongChildren(const wxTreeItemId& parent, const wxTreeItemId& child) const {
    const size_t count = GetChildrenCount(parent, false);
    if (ChildrenSortedByName(parent)) {
        // Name and order of insertion place each node alone.
        const TreeNodeData* data = GetNodeData(child);
        const size_t at =
            FirstChildWhere(parent, 0, [data](const TreeNodeData* other) { return CompareNodes(other, data) >= 0; });
        if (at < count && ChildAt(parent, at) == child)
            return at;
    }
    for (size_t i = 0; i < count; ++i)
        if (ChildAt(parent, i) == child)
            return i;
    return count;
}
