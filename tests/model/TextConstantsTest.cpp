#include "app/MainWindowTexts.h"
#include "dialogs/DialogTexts.h"
#include "model/ItemKindNames.h"
#include "model/ModelTexts.h"
#include "platform/ProductSettingsKeys.h"
#include "views/ViewTexts.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/intl.h>
#include <wx/string.h>
#include <wx/translation.h>

namespace {

struct TextCase {
    const wchar_t* actual;
    const wchar_t* expected;
};

TEST(TextConstants, RepresentativeTextsAreExact) {
    const TextCase cases[] = {
        {CommandLabels::NewModel, L"New model"},
        {CommandLabels::ShowHideOutputPane, L"Show/Hide Output Pane"},
        {CommandLabels::GenerateRatingsAndWeightings, L"Generate Ratings And Weightings"},
        {CommandLabels::GoToNextWeighting, L"Go To Next Weighting"},
        {UiTexts::ConfirmDeletePrefix, L"Are you sure you want to delete the "},
        {UiTexts::ConfirmMovePrefix, L"Are you sure you want to move the "},
        {UiTexts::CannotAddRatingToParent, L"Cannot add a rating to a criterion that already has child criteria.\nTo "
                                           L"add a rating, remove these child criteria first."},
        {UiTexts::InvalidNumber, L"The value you entered in not a valid number."},
        {UiTexts::ModelNameExistsEnterNew, L"A model by that name already exists.  Please enter a new name."},
        {UiTexts::LogAlternativeDeleted, L"Alternative \"%s\" deleted."},
        {UiTexts::LogItemRenamed, L"%s \"%s\" renamed to \"%s\"."},
        {UiTexts::LogNewItem, L"New %s '%s' added."},
        {UiTexts::TabCloseAllButThis, L"Close all but this"},
        {ProductSettingsKeys::InstanceCheckerName, L"NorvaneSystems:Orvex:VLM"},
        {ProductSettingsKeys::ModelConnectionsGroup, L"Settings/ModelConnections"},
        {ProductSettingsKeys::ReportsHValue, L"Settings/UI Settings/reportsh"},
        {ProductSettingsKeys::ExportFileFilter, L"Orvex Export File (*.orvexexp)|*.orvexexp|All Files (*.*)|*.*"},
        {ItemTypeNames::InvalidNameCharacters, L"\\/:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxString(c.expected), wxString(c.actual));
}

TEST(TextConstants, ApplicationTitleIsTheSingleUserEditionName) {
    EXPECT_EQ(wxString(L"Orvex UVR"), wxString(ProductSettingsKeys::AppName));
    EXPECT_EQ(wxString(ProductSettingsKeys::AppName), wxString(ProductSettingsKeys::AppTitle));
    EXPECT_EQ(wxString(L"3.7.0"), wxString(ProductSettingsKeys::Version));
}

TEST(TextConstants, ItemKindTablesFollowTheKindNumbers) {
    const wchar_t* names[] = {L"",
                              L"Alternative",
                              L"Criterion",
                              L"Rating",
                              L"Weighting",
                              L"Reference Rating",
                              L"Decision Maker Weighting",
                              L"Decision Maker",
                              L""};
    const wchar_t* plurals[] = {L"",
                                L"alternatives",
                                L"criteria",
                                L"ratings",
                                L"weightings",
                                L"reference ratings",
                                L"decision maker weightings",
                                L"decision makers",
                                L""};
    for (int kind = 0; kind < 9; ++kind) {
        EXPECT_EQ(wxString(names[kind]), wxString(ItemTypeNames::ItemKindNames[kind])) << kind;
        EXPECT_EQ(wxString(plurals[kind]), wxString(ItemTypeNames::ItemKindPluralNames[kind])) << kind;
    }
}

// A catalogue that translates "Criteria" is loaded after start-up; the
// constant keeps the English text.
class FakeCatalogue : public wxTranslationsLoader {
public:
    wxMsgCatalog* LoadCatalog(const wxString& domain, const wxString&) override {
        // Minimal .mo: one entry "Criteria" -> "Kriterien".
        static const unsigned char mo[] = {
            0xde, 0x12, 0x04, 0x95, 0,   0,   0,   0,   1,   0,   0, 0,   28,  0,   0,   0,   36,  0,   0,   0,   0,
            0,    0,    0,    44,   0,   0,   0,   8,   0,   0,   0, 44,  0,   0,   0,   9,   0,   0,   0,   53,  0,
            0,    0,    'C',  'r',  'i', 't', 'e', 'r', 'i', 'a', 0, 'K', 'r', 'i', 't', 'e', 'r', 'i', 'e', 'n', 0};
        return wxMsgCatalog::CreateFromData(
            wxScopedCharBuffer::CreateNonOwned(reinterpret_cast<const char*>(mo), sizeof(mo)), domain);
    }
    wxArrayString GetAvailableTranslations(const wxString&) const override {
        wxArrayString langs;
        langs.Add(wxS("de"));
        return langs;
    }
};

TEST(TextConstants, LaterCatalogueDoesNotChangeTranslatedConstants) {
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLoader(new FakeCatalogue);
    translations->SetLanguage(wxS("de"));
    ASSERT_TRUE(translations->AddCatalog(wxS("orvex")));
    ASSERT_EQ(wxString(wxS("Kriterien")), wxGetTranslation(wxS("Criteria")));
    EXPECT_EQ(wxString(L"Criteria"), wxString(UiTexts::Criteria));
    wxTranslations::Set(nullptr);
}

} // namespace
