/*
 * Builds and checks the parenthesised SQL id lists used in IN clauses, and keeps ModelItemID lists
 * sorted by id. IdLess gives the bisection an order that also tolerates null entries.
 */
#include "storage/ModelItemID.h"

#include <algorithm>

namespace {

// Null entries sort in front so that bisection stays well defined over a
// list that somebody filled with a hole in it.
bool IdLess(const std::unique_ptr<ModelItemID>& entry, int id) {
    return !entry || entry->id < id;
}

} // namespace

wxString MakeIDList(const ModelItemIDList& list) {
    wxString text;
    for (const auto& entry : list) {
        if (!entry)
            continue;
        // The first id printed opens the list with '(' and each later one is preceded by the
        // separator.
        text << (text.empty() ? L'(' : IDListSeparator) << wxString::Format(L"%u", static_cast<unsigned>(entry->id));
    }
    if (text.empty())
        return L"(-1)";
    text << L')';
    return text;
}

bool IsSQLIDList(const wxString& text) {
    // The shortest text accepted is one digit in parentheses, as "(7)".
    if (text.length() < 3 || text[0] != L'(' || text.Last() != L')')
        return false;
    bool digitSeen = false;
    for (size_t i = 1; i + 1 < text.length(); ++i) {
        const wxUniChar ch = text[i];
        if (ch >= L'0' && ch <= L'9') {
            digitSeen = true;
        } else if (ch == L'-') {
            // A sign only opens a number.
            if (text[i - 1] != L'(' && text[i - 1] != IDListSeparator)
                return false;
        } else if (ch == IDListSeparator) {
            // A separator must follow at least one digit, so "(,3)" and "(3,,4)" fail.
            if (!digitSeen)
                return false;
            digitSeen = false;
        } else {
            return false;
        }
    }
    // A trailing separator or a lone sign is refused too: "(3,)" and "(-)" both end without a
    // digit.
    return digitSeen;
}

int CompareModelItemIDNames(const ModelItemID* a, const ModelItemID* b) {
    if (!a || !b)
        return 0;
    return a->name.CmpNoCase(b->name);
}

int IndexOfID(const ModelItemIDList& list, int id) {
    // Bisection assumes the list is sorted by id, as InsertSortedByID keeps it.
    const auto it = std::lower_bound(list.begin(), list.end(), id, IdLess);
    if (it == list.end() || !*it || (*it)->id != id)
        return -1;
    return static_cast<int>(it - list.begin());
}

size_t InsertSortedByID(ModelItemIDList& list, std::unique_ptr<ModelItemID> entry) {
    const int id = entry ? entry->id : 0;
    // A null entry has no id and goes to the front, which is where IdLess places nulls.
    auto it = entry ? std::lower_bound(list.begin(), list.end(), id, IdLess) : list.begin();
    it = list.insert(it, std::move(entry));
    return static_cast<size_t>(it - list.begin());
}
