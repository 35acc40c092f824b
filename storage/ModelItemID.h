// The id-and-name record that queries, filters and the solver library pass
// around, and the helpers that turn lists of them into SQL id lists.
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>

/// The id that stands for "no item" in the id columns of a model file: the
/// ParentID of the root criterion and the CriterionID of a reference rating.
constexpr int kNoItemID = 2147483647;

/// An item's 32-bit row id with its name.
struct ModelItemID {
    ModelItemID() = default;
    ModelItemID(int itemId, const wxString& itemName) : id(itemId), name(itemName) {}

    int id = 0;
    wxString name;
};

/// A list of ModelItemIDs; the list owns its entries, clearing it deletes them.
/// Lists filled by queries are in row order; lists built entry by entry are
/// kept sorted by id (see InsertSortedByID).
using ModelItemIDList = std::vector<std::unique_ptr<ModelItemID>>;

/// Separator of the ids in an SQL id list.
constexpr wchar_t IDListSeparator = L',';
/// Separator of the names in a criterion path.
constexpr wchar_t PathSeparator = L'\\';

/// The SQL id list of a list: "(3,7,12)", or "(-1)" when the list holds no
/// entry, so that an IN clause built from it matches nothing. Null entries
/// are skipped.
wxString MakeIDList(const ModelItemIDList& list);

/// Whether `text` is an SQL id list of integers such as MakeIDList makes,
/// "(3,7,12)" or "(-1)"; only such a text may be spliced into a statement.
bool IsSQLIDList(const wxString& text);

/// Case-insensitive comparison of the names; 0 when either side is null.
int CompareModelItemIDNames(const ModelItemID* a, const ModelItemID* b);

/// Position of the entry with that id in an id-sorted list, by bisection;
/// -1 when absent.
int IndexOfID(const ModelItemIDList& list, int id);

/// Inserts the entry into an id-sorted list at the lower bound of its id, so
/// an equal id goes in front of the equal ones. Returns its position.
size_t InsertSortedByID(ModelItemIDList& list, std::unique_ptr<ModelItemID> entry);
