#include "views/commands/ClipboardObjects.h"

#include "model/ItemKindNames.h"

#include <wx/clipbrd.h>
#include <wx/strconv.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {
// The clipboard carries UTF-16 in the machine's byte order; wchar_t is
// wider here. A text is converted once each way: to UTF-16 as it goes on
// the clipboard, and from there straight to the UTF-8 that the XML parser
// reads. A paste of thousands of items is megabytes, and each pass over
// it holds the window before its progress can show.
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

char16_t UnitAt(const unsigned char* units, size_t index) {
    // The toolkit's buffer need not be aligned for 16-bit reads.
    char16_t unit = 0;
    std::memcpy(&unit, units + 2 * index, sizeof unit);
    return unit;
}

/// False, with nothing kept, for a surrogate without its other half.
bool Utf16ToUtf8(const unsigned char* units, size_t count, std::string* utf8) {
    utf8->clear();
    utf8->reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char32_t code = UnitAt(units, i);
        if (code >= 0xD800 && code <= 0xDBFF) {
            const char32_t low = i + 1 < count ? UnitAt(units, i + 1) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                utf8->clear();
                return false;
            }
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            utf8->clear();
            return false;
        }
        if (code < 0x80) {
            utf8->push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            utf8->push_back(static_cast<char>(0xC0 | (code >> 6)));
            utf8->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            utf8->push_back(static_cast<char>(0xE0 | (code >> 12)));
            utf8->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            utf8->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            utf8->push_back(static_cast<char>(0xF0 | (code >> 18)));
            utf8->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            utf8->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            utf8->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return true;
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
    : wxDataObjectSimple(wxDataFormat(formatName)), units_(ToUtf16(text)) {}

size_t ClipboardTextObject::GetDataSize() const {
    return units_.size() + 4;
}

bool ClipboardTextObject::GetDataHere(void* buffer) const {
    if (!buffer)
        return false;
    // The size promised a terminator and two spare bytes; the receiver gets
    // zeros there, not whatever the buffer held.
    std::memset(static_cast<char*>(buffer) + units_.size(), 0, 4);
    if (!units_.empty())
        std::memcpy(buffer, units_.data(), units_.size());
    return true;
}

bool ClipboardTextObject::SetData(size_t length, const void* buffer) {
    utf8_.clear();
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
    return Utf16ToUtf8(units, count, &utf8_);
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

bool ReadClipboardText(const wxString& formatName, std::string* utf8) {
    if (!utf8)
        return false;
    utf8->clear();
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
    *utf8 = data.TakeUtf8();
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
