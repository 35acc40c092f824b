// The pictures as bundles: exactly the XPMs at 16 px, drawn anew (not
// pixel-doubled) at 32 px, and what the toolbar and the tree show at the
// screen's scale. The binary runs once at scale 1 and once at scale 2.
#include "app/MenuBar.h"
#include "rc/graphics/Bundles.h"
#include "views/shared/ItemIcons.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/bmpbndl.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Picture {
    const char* name;
    Images::Xpm xpm;
};

const Picture kPictures[] = {
    {"NewModel", Images::NewModel},
    {"OpenModel", Images::OpenModel},
    {"Save", Images::Save},
    {"SaveAll", Images::SaveAll},
    {"Cut", Images::Cut},
    {"Copy", Images::Copy},
    {"Paste", Images::Paste},
    {"Delete", Images::Delete},
    {"Alternative", Images::Alternative},
    {"Criterion", Images::Criterion},
    {"Rating", Images::Rating},
    {"Weighting", Images::Weighting},
    {"DMWeighting", Images::DMWeighting},
    {"ReferenceAlternative", Images::ReferenceAlternative},
    {"ReferenceRating", Images::ReferenceRating},
    {"GenerateMeasurement", Images::GenerateMeasurement},
    {"MeasurementPrev", Images::MeasurementPrev},
    {"MeasurementNext", Images::MeasurementNext},
    {"WeightingPrev", Images::WeightingPrev},
    {"WeightingNext", Images::WeightingNext},
    {"EditDecisionMakers", Images::EditDecisionMakers},
    {"Solve", Images::Solve},
    {"ModelRoot", Images::ModelRoot},
    {"Alternatives", Images::Alternatives},
    {"BranchCriterion", Images::BranchCriterion},
    {"ReadOnlyRating", Images::ReadOnlyRating},
    {"Weights", Images::Weights},
    {"ReadOnlyWeighting", Images::ReadOnlyWeighting},
    {"ReadOnlyDMWeighting", Images::ReadOnlyDMWeighting},
    {"ReferenceAlternatives", Images::ReferenceAlternatives},
    {"ReferenceRatings", Images::ReferenceRatings},
    {"DecisionMaker", Images::DecisionMaker},
    {"Edit", Images::Edit},
    {"NavigationPane", Images::NavigationPane},
    {"ContentPane", Images::ContentPane},
    {"OutputPane", Images::OutputPane},
    {"ReportLeafCriterion", Images::ReportLeafCriterion},
    {"ReportBranchCriterion", Images::ReportBranchCriterion},
    {"ReportRating", Images::ReportRating},
    {"ReportCylinder", Images::ReportCylinder},
    {"ReportDecisionMaker", Images::ReportDecisionMaker},
    {"AppIcon", Images::AppIcon},
};

// Colour and opacity of every pixel, so transparency counts too.
std::vector<unsigned> Pixels(const wxBitmap& bitmap) {
    wxImage image = bitmap.ConvertToImage();
    if (image.HasMask())
        image.InitAlpha();
    std::vector<unsigned> pixels;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned alpha = image.HasAlpha() ? image.GetAlpha(x, y) : 255;
            // A fully transparent pixel has no colour worth comparing.
            pixels.push_back(alpha == 0 ? 0
                                        : (alpha << 24) | (image.GetRed(x, y) << 16) | (image.GetGreen(x, y) << 8) |
                                              image.GetBlue(x, y));
        }
    return pixels;
}

// True when the bitmap is made of 2 x 2 blocks of one pixel each, which is
// what scaling a picture up by two without drawing it anew gives.
bool IsPixelDoubled(const wxBitmap& bitmap) {
    const std::vector<unsigned> pixels = Pixels(bitmap);
    const int width = bitmap.GetWidth();
    for (int y = 0; y + 1 < bitmap.GetHeight(); y += 2)
        for (int x = 0; x + 1 < width; x += 2) {
            const unsigned corner = pixels[y * width + x];
            if (pixels[y * width + x + 1] != corner || pixels[(y + 1) * width + x] != corner ||
                pixels[(y + 1) * width + x + 1] != corner)
                return false;
        }
    return true;
}

int OpaquePixels(const wxBitmap& bitmap) {
    int count = 0;
    for (unsigned pixel : Pixels(bitmap))
        count += (pixel >> 24) > 127 ? 1 : 0;
    return count;
}

TEST(PictureBundles, ExactAtTheirSizeAndDrawnAnewAtTwice) {
    for (const Picture& p : kPictures) {
        SCOPED_TRACE(p.name);
        const wxBitmap xpm(p.xpm);
        ASSERT_TRUE(xpm.IsOk());
        ASSERT_NE(nullptr, Images::VectorOf(p.xpm));
        wxBitmapBundle bundle = Images::Bundle(p.xpm);
        ASSERT_TRUE(bundle.IsOk());
        EXPECT_EQ(xpm.GetSize(), bundle.GetDefaultSize());
        EXPECT_EQ(Pixels(xpm), Pixels(bundle.GetBitmap(wxDefaultSize)));

        const wxSize twice = xpm.GetSize() * 2;
        const wxBitmap big = bundle.GetBitmap(twice);
        ASSERT_TRUE(big.IsOk());
        EXPECT_EQ(twice, big.GetSize());
        EXPECT_FALSE(IsPixelDoubled(big));
        // The drawing covers about as much as the picture does: a drawing
        // that failed to parse would be empty.
        const int covered = OpaquePixels(xpm) * 4;
        EXPECT_NEAR(covered, OpaquePixels(big), covered / 3);
    }
    // Unknown data has no drawing: the bundle is the picture alone.
    static const char* const kDot[] = {"1 1 1 1", "x c #FF0000", "x"};
    EXPECT_EQ(nullptr, Images::VectorOf(kDot));
    EXPECT_EQ(wxSize(1, 1), Images::Bundle(kDot).GetDefaultSize());
}

TEST(PictureBundles, TheLogoAtTwiceIsDrawnAnew) {
    wxBitmapBundle logo = Images::Logo();
    ASSERT_TRUE(logo.IsOk());
    EXPECT_EQ(wxSize(224, 51), logo.GetDefaultSize());
    const wxBitmap twice = logo.GetBitmap(wxSize(448, 102));
    ASSERT_TRUE(twice.IsOk());
    EXPECT_EQ(wxSize(448, 102), twice.GetSize());
    EXPECT_FALSE(IsPixelDoubled(twice));
    // The text's blue and the emblem's red are there, at about the places
    // the 1x picture has them.
    const wxImage image = twice.ConvertToImage();
    auto bluish = [&](int x, int y) {
        return image.GetBlue(x, y) > image.GetRed(x, y) + 60;
    };
    int blueInText = 0;
    for (int y = 12; y < 76; ++y)
        for (int x = 120; x < 380; ++x)
            blueInText += bluish(x, y) ? 1 : 0;
    EXPECT_GT(blueInText, 260 * 64 / 5);
    EXPECT_EQ(0, bluish(430, 30) ? 1 : 0);
    guitest::SaveImage(image, wxS("about_logo_2x"));
}

// The tools and tree nodes as the controls show them: at scale 1 the XPMs,
// at scale 2 the drawings at 32 px.
TEST(PictureBundles, ToolbarAndTreeAtTheScreensScale) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Pictures"), wxPoint(0, 0), wxSize(360, 480));
    wxToolBar* toolbar = BuildToolBar(frame);
    ASSERT_NE(nullptr, toolbar);
    auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_NO_LINES);
    tree->SetImages(CreateItemIconBundles());
    const wxTreeItemId root = tree->AddRoot(wxS("root"));
    for (int i = 0; i < ItemIconCount; ++i)
        tree->AppendItem(root, wxString::Format(wxS("Picture %d"), i), i);
    frame->Show();
    guitest::Settle();
    const double scale = frame->GetContentScaleFactor();
    const wxSize size(wxRound(16 * scale), wxRound(16 * scale));
    wxImage sheet(size.x * 22, size.y * 2);
    sheet.SetRGB(wxRect(sheet.GetSize()), 255, 255, 255);
    int column = 0;
    for (size_t i = 0; i < toolbar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = toolbar->GetToolByPos(static_cast<int>(i));
        if (!tool || tool->IsSeparator())
            continue;
        const wxBitmap shown = tool->GetNormalBitmapBundle().GetBitmapFor(toolbar);
        SCOPED_TRACE(tool->GetId());
        ASSERT_TRUE(shown.IsOk());
        if (scale == 1.0)
            EXPECT_EQ(Pixels(tool->GetNormalBitmapBundle().GetBitmap(wxDefaultSize)), Pixels(shown));
        else
            EXPECT_FALSE(IsPixelDoubled(shown));
        sheet.Paste(shown.ConvertToImage(), column++ * size.x, 0);
    }
    // What the tree draws a node's picture with.
    std::unique_ptr<wxImageList> xpms(CreateItemIconImageList());
    for (int i = 0; i < ItemIconCount; ++i) {
        SCOPED_TRACE(i);
        const wxBitmap shown = tree->GetImageBitmapFor(tree, i);
        ASSERT_TRUE(shown.IsOk());
        EXPECT_EQ(size, shown.GetSize());
        if (scale == 1.0)
            EXPECT_EQ(Pixels(xpms->GetBitmap(i)), Pixels(shown));
        else
            EXPECT_FALSE(IsPixelDoubled(shown));
        sheet.Paste(shown.ConvertToImage(), i * size.x, size.y);
    }
    const wxString suffix = scale == 1.0 ? wxS("scale1") : wxS("scale2");
    guitest::SaveImage(sheet, wxS("toolbar_tree_pictures_") + suffix);
    guitest::SaveScreenshot(frame, wxS("toolbar_tree_") + suffix);
    frame->Destroy();
    guitest::Settle();
}

} // namespace
