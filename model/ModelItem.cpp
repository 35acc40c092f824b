/*
 * Implements the model item base: its name and comments, the listeners it tells of changes and of
 * its end, the rules and messages for names and comments, and the alternative's reference flag.
 * Listeners are raw pointers kept in the order they were added, and the item does not own them.
 * They hear ItemChanged or ItemDeleted through NotifyListeners, or ItemDeleted once through
 * DetachListeners, which also forgets them. Lengths are counted in UTF-16 code units, so a
 * character beyond the basic plane counts twice against the limits. The free functions order items
 * by id for the sorted arrays, and find an alternative by id through bisection or by name through
 * a scan.
 */
#include "model/ModelItem.h"

#include "model/ItemKindNames.h"
#include "model/ModelTexts.h"
#include "platform/ProductSettingsKeys.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

ModelItem::ModelItem(int id, const wxString& name) : id_(id), name_(name) {}

ModelItem::~ModelItem() {
    NotifyListeners(EventDeleted);
}

void ModelItem::SetName(const wxString& name) {
    name_ = name;
    // No listener hears of a new name, unlike SetComments; a caller that needs ItemChanged must
    // send it itself.
    tag_ = 0;
}

void ModelItem::SetComments(const wxString& comments) {
    comments_ = comments;
    NotifyListeners(EventChanged);
}

void ModelItem::AddListener(ModelItemListener* listener) {
    if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
        return;
    listeners_.push_back(listener);
}

void ModelItem::RemoveListener(ModelItemListener* listener) {
    if (!listener)
        return;
    // From the back: rulers go last made first (a subtree is freed so), and
    // an alternative on thousands of them would otherwise be walked whole
    // for each.
    const auto it = std::find(listeners_.rbegin(), listeners_.rend(), listener);
    if (it != listeners_.rend())
        listeners_.erase(std::next(it).base());
}

void ModelItem::CopyTo(ModelItem* other) const {
    if (!other)
        return;
    // Goes through the other item's setters, so its overrides run and its listeners hear
    // ItemChanged from SetComments.
    other->SetName(GetName());
    other->SetComments(GetComments());
}

void ModelItem::CopyFrom(const ModelItem* other) {
    if (!other)
        return;
    SetName(other->GetName());
    SetComments(other->GetComments());
}

void ModelItem::NotifyListeners(int event) {
    if (event != EventDeleted && event != EventChanged)
        return;
    // The length is read afresh each step: a listener may unregister itself.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        ModelItemListener* listener = listeners_[i];
        if (!listener)
            continue;
        if (event == EventDeleted)
            listener->ItemDeleted(this);
        else
            listener->ItemChanged(this);
    }
}

void ModelItem::DetachListeners() {
    // Taken out first: a listener told here cannot be told again, whatever
    // it does to the item meanwhile.
    std::vector<ModelItemListener*> listeners;
    listeners.swap(listeners_);
    for (ModelItemListener* listener : listeners)
        if (listener)
            listener->ItemDeleted(this);
}

bool ModelItem::IsValidName(const wxString& text) {
    // A name of 30 characters beyond the basic plane is 60 units and passes; one more such
    // character makes 62 and fails.
    const size_t length = Utf16Length(text);
    return length >= 1 && length <= static_cast<size_t>(MaxNameLength) &&
           text.find_first_of(ItemTypeNames::InvalidNameCharacters) == wxString::npos;
}

bool ModelItem::IsValidComments(const wxString& text) {
    return Utf16Length(text) <= static_cast<size_t>(MaxCommentsLength);
}

wxString ModelItem::InvalidNameMessage() {
    return wxString::Format(UiTexts::InvalidNameMessage, MaxNameLength, wxString(ItemTypeNames::InvalidNameCharacters));
}

wxString ModelItem::InvalidCommentsMessage() {
    return wxString::Format(UiTexts::InvalidCommentMessage, MaxCommentsLength);
}

wxString ModelItem::ValidationErrorCaption() const {
    return wxString(ProductSettingsKeys::AppTitle) + wxS(":  ") + GetKindName() + wxS(" '") + GetName() + wxS("'");
}

void Alternative::CopyTo(ModelItem* other) const {
    ModelItem::CopyTo(other);
    if (auto* alternative = dynamic_cast<Alternative*>(other))
        alternative->SetReference(reference_);
}

void Alternative::CopyFrom(const ModelItem* other) {
    ModelItem::CopyFrom(other);
    if (const auto* alternative = dynamic_cast<const Alternative*>(other))
        reference_ = alternative->IsReference();
}

wxString Alternative::GetKindName() const {
    return reference_ ? ItemTypeNames::ReferenceAlternativeName : ItemTypeNames::AlternativeName;
}

size_t Utf16Length(const wxString& text) {
    size_t units = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        units += static_cast<wxUint32>(*it) > 0xFFFF ? 2 : 1;
    return units;
}

namespace {

// Only the ASCII white-space characters are trimmed; wider ones stay.
bool IsTrimmedSpace(wxUniChar c) {
    const wxUint32 code = c.GetValue();
    // '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
    return code == ' ' || (code >= '\t' && code <= '\r');
}

void TrimBothEnds(wxString& text) {
    size_t end = text.length();
    while (end > 0 && IsTrimmedSpace(text[end - 1]))
        --end;
    size_t start = 0;
    while (start < end && IsTrimmedSpace(text[start]))
        ++start;
    // A text of nothing but spaces ends with start equal to end, and Mid gives the empty string.
    text = text.Mid(start, end - start);
}

} // namespace

wxString& StripControlCharacters(wxString& text, bool singleLine) {
    TrimBothEnds(text);
    wxString kept;
    kept.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUint32 code = static_cast<wxUint32>(*it);
        // Code 32 and above is kept, DEL included; in a single line even tab and line feed go.
        if (code >= 32 || (!singleLine && (code == '\t' || code == '\n')))
            kept += *it;
    }
    // Trimmed again because dropping a control character can leave spaces at an edge: "\x01 a"
    // survives the first trim, filters to " a" and only now becomes "a".
    TrimBothEnds(kept);
    text = kept;
    return text;
}

int CompareIDs(int first, int second) {
    // Subtracted in 64 bits, since the int difference can overflow: CompareIDs(INT_MAX, -1) is
    // 2^31 and is clamped to INT_MAX.
    const std::int64_t difference = static_cast<std::int64_t>(first) - second;
    if (difference > INT_MAX)
        return INT_MAX;
    if (difference < INT_MIN)
        return INT_MIN;
    return static_cast<int>(difference);
}

int CompareItemsByID(const ModelItem* first, const ModelItem* second) {
    if (!first || !second)
        return 0;
    return CompareIDs(first->GetID(), second->GetID());
}

int CompareAlternativesByID(const Alternative* first, const Alternative* second) {
    return CompareItemsByID(first, second);
}

Alternative* FindAlternativeByID(const AlternativeArray* alternatives, int id) {
    if (!alternatives)
        return nullptr;
    // A key with an empty name is enough, since the array's comparator reads only ids; it has no
    // listeners, so its destruction tells no one.
    const Alternative key(id, wxString());
    return alternatives->FindSorted(&key);
}

Alternative* FindAlternativeByName(const AlternativeArray* alternatives, const wxString& name) {
    if (!alternatives)
        return nullptr;
    for (Alternative* alternative : *alternatives) {
        const wxString candidate = alternative->GetName();
        // The equal-length test rejects most names before the case-blind compare; the first match
        // in the array's id order wins.
        if (candidate.length() == name.length() && candidate.CmpNoCase(name) == 0)
            return alternative;
    }
    return nullptr;
}
