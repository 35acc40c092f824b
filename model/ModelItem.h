// The base of every model item, its observers, and the alternative.
#pragma once

#include "model/ItemKinds.h"
#include "model/SortedItemArray.h"

#include <wx/itemid.h>
#include <wx/string.h>

#include <type_traits>
#include <vector>

class ModelItem;

/// The model tree's handle of the node that shows an item. The model core
/// only keeps it, without the tree's headers; it converts to and from the
/// tree's wxTreeItemId, which shares its base.
class ModelTreeItemId : public wxItemId<void*> {
public:
    ModelTreeItemId() = default;
    explicit ModelTreeItemId(void* item) : wxItemId<void*>(item) {}
    ModelTreeItemId(const wxItemId<void*>& id) : wxItemId<void*>(id) {}
    template <typename T, typename = std::enable_if_t<std::is_base_of<wxItemId<void*>, T>::value>>
    operator T() const {
        return T(GetID());
    }
};

/// Observer of one item.
class ModelItemListener {
public:
    virtual ~ModelItemListener() = default;
    /// After a change of the item, such as its comments.
    virtual void ItemChanged(ModelItem* item) = 0;
    /// While the item is destroyed: only GetID, GetName and GetComments may
    /// be used, and the pointer is dead once the call returns.
    virtual void ItemDeleted(ModelItem* item) = 0;
};

/// Base of every model item: database id, name, comments and observers.
class ModelItem {
public:
    /// Events of NotifyListeners.
    enum { EventDeleted = 0, EventChanged = 1 };

    static constexpr int MaxNameLength = 60; ///< in UTF-16 code units
    static constexpr int MaxCommentsLength = 1024;

    ModelItem(int id, const wxString& name);
    /// Tells every listener ItemDeleted.
    virtual ~ModelItem();

    ModelItem(const ModelItem&) = delete;
    ModelItem& operator=(const ModelItem&) = delete;

    virtual void SetID(int id) { id_ = id; }
    virtual int GetID() const { return id_; }
    /// Resets the tag, since a cached label width no longer fits; tells no one.
    virtual void SetName(const wxString& name);
    virtual const wxString& GetName() const { return name_; }
    virtual wxString GetDisplayName() const { return name_; }
    /// Tells every listener ItemChanged.
    virtual void SetComments(const wxString& comments);
    virtual wxString GetComments() const { return comments_; }
    virtual int GetTag() const { return tag_; }
    virtual void SetTag(int tag) { tag_ = tag; }
    virtual void SetTreeItemId(const ModelTreeItemId& id) { treeItem_ = id; }
    virtual ModelTreeItemId GetTreeItemId() const { return treeItem_; }
    /// Ignores null and listeners already registered.
    virtual void AddListener(ModelItemListener* listener);
    /// Removes the first occurrence; unknown listeners change nothing.
    virtual void RemoveListener(ModelItemListener* listener);
    /// Gives the other item this name and these comments.
    virtual void CopyTo(ModelItem* other) const;
    /// Takes name and comments of the other item.
    virtual void CopyFrom(const ModelItem* other);
    virtual ModelItemKind GetItemKind() const { return ItemKindNone; }
    virtual wxString GetKindName() const { return wxString(); }

    /// EventDeleted calls ItemDeleted, EventChanged ItemChanged; others nothing.
    void NotifyListeners(int event);
    /// For an item that left the model but lives on with whoever took it:
    /// every listener hears ItemDeleted now, as at the item's destruction,
    /// and is forgotten, so the destruction later tells no one.
    void DetachListeners();

    /// The name rule: 1 to 60 UTF-16 code units, none of the characters \ / :.
    static bool IsValidName(const wxString& text);
    /// The comment rule: at most 1024 characters.
    static bool IsValidComments(const wxString& text);
    /// The messages shown when the rules refuse a text.
    static wxString InvalidNameMessage();
    static wxString InvalidCommentsMessage();
    /// Caption of the validation error box: the application title, the kind
    /// name and this item's current name.
    wxString ValidationErrorCaption() const;

protected:
    size_t GetListenerCount() const { return listeners_.size(); }
    ModelItemListener* GetListener(size_t index) const { return listeners_[index]; }

private:
    std::vector<ModelItemListener*> listeners_;
    int id_;
    wxString name_;
    wxString comments_;
    int tag_ = 0;
    ModelTreeItemId treeItem_;
};

/// An alternative or, with the reference flag, a reference alternative.
class Alternative : public ModelItem {
public:
    Alternative(int id, const wxString& name) : ModelItem(id, name) {}

    bool IsReference() const { return reference_; }
    void SetReference(bool reference) { reference_ = reference; }

    void CopyTo(ModelItem* other) const override;
    void CopyFrom(const ModelItem* other) override;
    ModelItemKind GetItemKind() const override { return ItemKindAlternative; }
    wxString GetKindName() const override;

private:
    bool reference_ = false;
};

/// Number of UTF-16 code units the text takes.
size_t Utf16Length(const wxString& text);

/// Clean-up of typed names (single line) and comments: trims, drops control
/// characters (keeping tab and line feed in comments), trims again. Changes
/// the text in place and answers it.
wxString& StripControlCharacters(wxString& text, bool singleLine);

/// Id order: 0 when either is null, else the first id minus the second.
int CompareItemsByID(const ModelItem* first, const ModelItem* second);
int CompareAlternativesByID(const Alternative* first, const Alternative* second);

/// Alternatives sorted by id.
using AlternativeArray = SortedItemArray<Alternative, CompareAlternativesByID>;
using AlternativeRefs = SortedItemRefs<Alternative, CompareAlternativesByID>;
using OwnedAlternatives = SortedItemOwner<Alternative, CompareAlternativesByID>;

/// Bisection by id; null for a null array or an absent id.
Alternative* FindAlternativeByID(const AlternativeArray* alternatives, int id);
/// The first alternative whose name equals the given one ignoring case.
Alternative* FindAlternativeByName(const AlternativeArray* alternatives, const wxString& name);

/// Difference of two ids as the comparators answer it, kept inside int.
int CompareIDs(int first, int second);
