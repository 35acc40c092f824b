#include "views/commands/ClipboardObjects.h"

#include "model/ItemKindNames.h"

#include <wx/clipbrd.h>
#include <wx/strconv.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {
// The clipboard carries UTF-16 in the machine's byte order; wchar_t is
// wider here, so every text is converted on the way in and out.
std::vector<char> ToUtf16(const wxString& text) {
    wxMBConvUTF16 conv;
    if (text.empty())
        return {};
    size_t size = 0;
    const wxCharBuffer bytes = conv.cWC2MB(text.wc_str(), text.length(), &size);
    if (!bytes.data() || size == wxCONV_FAILED)
        return {};
    return std::vector<char>(bytes.data(), bytes.data() + size);
}

wxClipboard* OpenClipboard() {
    wxClipboard* clipboard = wxTheClipboard;
    if (!clipboard)
        return nullptr;
    // Items are pasted only from the clipboard proper, never from whatever
    // text happens to be selected somewhere.
    clipboard->UsePrimarySelection(false);
    return clipboard->Open() ? clipboard : nullptr;
}
} // namespace

// ---- ClipboardTextObject ----

ClipboardTextObject::ClipboardTextObject(const wxString& formatName, const wxString& text)
    : wxDataObjectSimple(wxDataFormat(formatName)), text_(text) {}

size_t ClipboardTextObject::GetDataSize() const {
    return ToUtf16(text_).size() + 4;
}

bool ClipboardTextObject::GetDataHere(void* buffer) const {
    if (!buffer)
        return false;
    const std::vector<char> bytes = ToUtf16(text_);
    // The size promised a terminator and two spare bytes; the receiver gets
    // zeros there, not whatever the buffer held.
    std::memset(buffer, 0, bytes.size() + 4);
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    return true;
}

bool ClipboardTextObject::SetData(size_t length, const void* buffer) {
    text_.clear();
    if (length % 2 != 0 || (length > 0 && !buffer))
        return false;
    const auto* units = static_cast<const unsigned char*>(buffer);
    size_t count = length / 2;
    for (size_t i = 0; i < count; ++i) {
        if (units[2 * i] == 0 && units[2 * i + 1] == 0) {
            count = i;
            break;
        }
    }
    if (count == 0)
        return true;
    wxMBConvUTF16 conv;
    size_t converted = 0;
    const wxWCharBuffer wide = conv.cMB2WC(reinterpret_cast<const char*>(units), count * 2, &converted);
    if (!wide.data() || converted == wxCONV_FAILED)
        return false;
    text_ = wxString(wide.data(), converted);
    return true;
}

// ---- reading and writing ----

namespace {
ClipboardAskHook& AskHook() {
    static ClipboardAskHook hook;
    return hook;
}
} // namespace

ClipboardAskHook SetClipboardAskHook(ClipboardAskHook hook) {
    std::swap(AskHook(), hook);
    return hook;
}

bool ClipboardOffers(const wxString& formatName) {
    wxClipboard* clipboard = wxTheClipboard;
    if (!clipboard || formatName.empty())
        return false;
    if (AskHook())
        AskHook()();
    clipboard->UsePrimarySelection(false);
    return clipboard->IsSupported(wxDataFormat(formatName));
}

bool ReadClipboardText(const wxString& formatName, wxString* text) {
    if (!text)
        return false;
    text->clear();
    if (!ClipboardOffers(formatName))
        return false;
    wxClipboard* clipboard = OpenClipboard();
    if (!clipboard)
        return false;
    ClipboardTextObject data(formatName);
    const bool read = clipboard->GetData(data);
    clipboard->Close();
    if (!read)
        return false;
    *text = data.GetText();
    return true;
}

bool WriteClipboardText(const wxString& formatName, const wxString& text) {
    wxClipboard* clipboard = OpenClipboard();
    if (!clipboard)
        return false;
    const bool written = clipboard->SetData(new ClipboardTextObject(formatName, text));
    clipboard->Close();
    return written;
}
