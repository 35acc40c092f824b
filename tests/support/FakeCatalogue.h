// A German catalogue built in memory, for tests of texts a desktop language
// might translate.
#pragma once

#include "ScopedSeam.h"

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/translation.h>

namespace testseam {

/// Offers German only, with one entry: "Criteria" -> "Kriterien".
class CriteriaCatalogue : public wxTranslationsLoader {
public:
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override {
        // A minimal .mo file: header, one original and one translation.
        static const unsigned char mo[] = {
            0xde, 0x12, 0x04, 0x95, 0,   0,   0,   0,   1,   0,   0, 0,   28,  0,   0,   0,   36,  0,   0,   0,   0,
            0,    0,    0,    44,   0,   0,   0,   8,   0,   0,   0, 44,  0,   0,   0,   9,   0,   0,   0,   53,  0,
            0,    0,    'C',  'r',  'i', 't', 'e', 'r', 'i', 'a', 0, 'K', 'r', 'i', 't', 'e', 'r', 'i', 'e', 'n', 0};
        return wxMsgCatalog::CreateFromData(
            wxScopedCharBuffer::CreateNonOwned(reinterpret_cast<const char*>(mo), sizeof(mo)), domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override {
        wxArrayString languages;
        languages.Add(wxS("de"));
        return languages;
    }
};

/// The process translates through that catalogue until the scope ends, and
/// then translates nothing again (the translations object is the process's
/// until it is replaced, so it cannot be handed back).
[[nodiscard]] inline Restore TranslateCriteria() {
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLoader(new CriteriaCatalogue);
    translations->SetLanguage(wxS("de"));
    translations->AddCatalog(wxS("orvex"));
    return Restore([] { wxTranslations::Set(nullptr); });
}

} // namespace testseam
