#include "model/Criterion.h"
#include "model/DecisionMaker.h"
#include "model/Measurement.h"
#include "model/ModelTexts.h"
#include "model/PermissionChecker.h"

#include "FakeCatalogue.h"

#include <gtest/gtest.h>
#include <wx/arrstr.h>
#include <wx/intl.h>
#include <wx/string.h>
#include <wx/translation.h>

namespace {

// The kind names as the items and the permission refusal show them: a
// table entry wired to the wrong kind shows up here.
TEST(TextConstants, ItemsAndRefusalsNameTheirKinds) {
    Alternative alternative(1, wxS("a"));
    Criterion criterion(2, wxS("c"), true);
    Measurement rating(3, wxS("r"), MeasurementRating, false);
    Measurement weighting(4, wxS("w"), MeasurementCriteriaWeighting, false);
    Measurement reference(5, wxS("rr"), MeasurementRating, true);
    Measurement dmWeighting(6, wxS("dw"), MeasurementDMWeighting, false);
    DecisionMaker decisionMaker(7, wxS("d"), 1);
    struct KindCase {
        const ModelItem* item;
        const wchar_t* name;
        const wchar_t* plural;
    };
    const KindCase cases[] = {
        {&alternative, L"Alternative", L"alternatives"},
        {&criterion, L"Criterion", L"criteria"},
        {&rating, L"Rating", L"ratings"},
        {&weighting, L"Weighting", L"weightings"},
        {&reference, L"Reference Rating", L"reference ratings"},
        {&dmWeighting, L"Decision Maker Weighting", L"decision maker weightings"},
        {&decisionMaker, L"Decision Maker", L"decision makers"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wxString(c.name), c.item->GetKindName()) << c.name;
        PermissionChecker checker;
        checker.SetRole(Role::None);
        EXPECT_FALSE(checker.CheckPermission(Operation::Edit, c.item->GetItemKind()));
        EXPECT_EQ(wxS("Permission error while attempting to edit ") + wxString(c.plural) + wxS("."),
                  checker.GetErrorText())
            << c.name;
    }
    // A plain item and the tree's "Weights" node name no kind.
    ModelItem plain(8, wxS("p"));
    EXPECT_EQ(wxString(), plain.GetKindName());
    PermissionChecker checker;
    checker.SetRole(Role::None);
    EXPECT_FALSE(checker.CheckPermission(Operation::Edit, ItemKindWeightsNode));
    EXPECT_EQ(wxS("You are not permitted to perform this operation."), checker.GetErrorText());
}

// A catalogue that translates "Criteria" is loaded after start-up; the
// constant keeps the English text.
TEST(TextConstants, LaterCatalogueDoesNotChangeTranslatedConstants) {
    const auto german = testseam::TranslateCriteria();
    ASSERT_EQ(wxString(wxS("Kriterien")), wxGetTranslation(wxS("Criteria")));
    EXPECT_EQ(wxString(L"Criteria"), wxString(UiTexts::Criteria));
}

} // namespace
