// Model items on the system clipboard.
#pragma once

#include <wx/dataobj.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

/// One item's model XML under a clipboard format named after its kind.
/// The bytes are UTF-16 code units with one zero unit after the text; data
/// from other programs is read only within the length the clipboard gives.
/// The text is converted once each way: to UTF-16 when the object is made,
/// and what it receives straight to UTF-8.
class ClipboardTextObject : public wxDataObjectSimple {
public:
    /// An empty text makes an object that receives data.
    explicit ClipboardTextObject(const wxString& formatName, const wxString& text = wxString());

    /// Hands over the text that SetData received, as UTF-8, leaving none.
    std::string TakeUtf8() { return std::move(utf8_); }

    /// Twice the number of UTF-16 code units, plus 4 bytes.
    size_t GetDataSize() const override;
    /// Fills the whole advertised buffer: the text, then zeros.
    bool GetDataHere(void* buffer) const override;
    /// Refuses an odd byte count and text that is not valid UTF-16; stops at
    /// the first zero code unit within the given length.
    bool SetData(size_t length, const void* buffer) override;

    // The format-taking overloads forward to the ones above; naming them
    // here keeps the base's versions visible.
    size_t GetDataSize(const wxDataFormat&) const override { return GetDataSize(); }
    bool GetDataHere(const wxDataFormat&, void* buffer) const override { return GetDataHere(buffer); }
    bool SetData(const wxDataFormat&, size_t length, const void* buffer) override { return SetData(length, buffer); }

private:
    std::vector<char> units_;
    std::string utf8_;
};

/// Whether the clipboard offers items of that format. The toolkit runs a
/// nested event loop while it waits for the answer.
bool ClipboardOffers(const wxString& formatName);
/// Runs at each ask, where that nested loop runs, as a stand-in for what
/// such a loop may run (tests). Answers the hook it replaces.
using ClipboardAskHook = std::function<void()>;
ClipboardAskHook SetClipboardAskHook(ClipboardAskHook hook);
/// The clipboard's text under that format, as UTF-8; false when there is none.
bool ReadClipboardText(const wxString& formatName, std::string* utf8);
/// Replaces the clipboard's content with the item's text; false when the
/// clipboard is missing or does not open.
bool WriteClipboardText(const wxString& formatName, const wxString& text);
