// The caption bar: shortening with "...", and what it paints where.
#include "app/CaptionBar.h"

#include "GuiTestSupport.h"
#include "WindowCapture.h"
#include "app/MainWindowTexts.h"
#include "views/shared/UiDrawing.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

namespace {

// Every character is 10 pixels wide, so "..." is 30.
bool TenPerChar(const wxString& text, wxArrayInt& widths) {
    // Fills widths with the running width after each character, so "abc" gives 10, 20, 30 and the
    // last entry is the whole text's width; returning true reports that the widths were measured.
    widths.clear();
    for (size_t i = 1; i <= text.length(); ++i)
        widths.push_back(static_cast<int>(10 * i));
    return true;
}

// FitText always ends with "..." and keeps the longest prefix whose width plus the ellipsis is
// strictly less than the bar width. For width 100, six characters give 60 + 30 = 90, which fits,
// while seven give 100, which does not. Widths 30 and 0, and the empty text, leave only the
// ellipsis.
TEST(CaptionBarFitText, KeepsTheLongestPrefixThatFitsWithTheEllipsis) {
    struct Case {
        const wchar_t* text;
        int width;
        const wchar_t* fitted;
    };
    const Case cases[] = {
        {L"abcdefghij", 100, L"abcdef..."}, // 60 + 30 < 100
        {L"abcdefghij", 90, L"abcde..."},   // 60 + 30 is not less than 90
        {L"abcdefghij", 30, L"..."},        // not even one character
        {L"abcdefghij", 0, L"..."},
        {L"abcdefghij", 1000, L"abcdefghij..."}, // at most the whole text
        {L"", 100, L"..."},
    };
    // Each failure names the text and width of its case, so one bad row in the table can be told
    // from the others.
    for (const Case& c : cases)
        EXPECT_EQ(wxString(c.fitted), CaptionBar::FitText(c.text, c.width, TenPerChar)) << c.text << " in " << c.width;
}

// A 600 by 120 frame holds the bar at the top of a vertical sizer, and a stretch spacer takes the
// rest of the height. The bar therefore keeps its own height while it spans the full width.
class CaptionBarPaint : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Caption"), wxPoint(30, 30), wxSize(600, 120));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        bar = new CaptionBar(frame);
        sizer->Add(bar, 0, wxEXPAND);
        sizer->AddStretchSpacer();
        frame->SetSizer(sizer);
        frame->Show();
        guitest::Settle();
    }
    void TearDown() override {
        // The pointer is kept because Destroy is deferred: pumping until the frame leaves
        // wxTopLevelWindows means the next test never starts with a leftover frame.
        wxWindow* doomed = frame;
        frame->Destroy();
        guitest::PumpUntil([&] { return !wxTopLevelWindows.Find(doomed); });
        guitest::Settle();
    }

    void Resize(int width) {
        // Only the width changes between tests; the client height stays 100.
        frame->SetClientSize(width, 100);
        frame->Layout();
        guitest::Settle();
    }
    // The bar's client area as painted, saved beside the other pictures.
    wxImage Capture(const wxString& name) {
        // Settling first lets any pending repaint finish before the pixels are read.
        guitest::Settle();
        const wxImage image = capture::ClientImage(bar);
        capture::SavePng(image, name);
        return image;
    }
    // Leftmost and rightmost columns holding a light (text) pixel; -1 when none.
    static std::pair<int, int> TextColumns(const wxImage& image) {
        // Scans column by column and stops each column at its first pixel whose red and green are
        // both above 200. The blue channel is not tested.
        int first = -1, last = -1;
        for (int x = 0; x < image.GetWidth(); ++x)
            for (int y = 0; y < image.GetHeight(); ++y)
                if (image.GetRed(x, y) > 200 && image.GetGreen(x, y) > 200) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }

    wxFrame* frame = nullptr;
    CaptionBar* bar = nullptr;
};

TEST_F(CaptionBarPaint, StartsWithNoModelOpenedAndThirtyPixelsHigh) {
    EXPECT_EQ(wxString(UiTexts::NoModelOpened), bar->GetLeftText());
    EXPECT_TRUE(bar->GetRightText().empty());
    EXPECT_EQ(30, bar->GetSize().GetHeight());
    EXPECT_EQ(wxS("panel"), bar->GetName());
}

// Every pixel inside a 3 pixel inset must match BlueColour exactly. ASSERT stops at the first
// mismatch and reports its x,y.
TEST_F(CaptionBarPaint, EmptyTextsPaintOnlyTheBlueBar) {
    bar->SetText(wxString(), wxString());
    const wxImage image = Capture(wxS("caption_bar_empty"));
    const wxColour& blue = UiDrawing::BlueColour();
    // The theme rounds the sunken border into the corners; the rest is ours.
    for (int x = 3; x < image.GetWidth() - 3; ++x)
        for (int y = 3; y < image.GetHeight() - 3; ++y)
            ASSERT_TRUE(image.GetRed(x, y) == blue.Red() && image.GetGreen(x, y) == blue.Green() &&
                        image.GetBlue(x, y) == blue.Blue())
                << x << "," << y;
}

// The left text must start 5 to 8 pixels in, and the right text must end 6 to 10 pixels before the
// right edge.
TEST_F(CaptionBarPaint, BothTextsSitAtTheirMarginsWhenTheyFit) {
    bar->SetText(wxS("House purchase"), wxS("Owner"));
    const wxImage image = Capture(wxS("caption_bar_two_texts"));
    const auto [first, last] = TextColumns(image);
    const int w = image.GetWidth();
    EXPECT_GE(first, 5);
    EXPECT_LE(first, 8);
    EXPECT_LE(last, w - 6);
    EXPECT_GE(last, w - 10);
}

TEST_F(CaptionBarPaint, NarrowBarDrawsOneShortenedTextFromTheLeft) {
    const wxString left = wxS("A model name far too long for a narrow window");
    bar->SetText(left, wxS("Right"));
    Resize(220);
    const int w = bar->GetClientSize().GetWidth();
    // The two texts are joined with two spaces and fitted to the client width as one string.
    const wxString fitted = bar->FitText(left + wxS("  Right"), w);
    EXPECT_TRUE(fitted.EndsWith(wxS("...")));
    // Three BeforeLast calls strip the three dots, so what is left must be a prefix of the left
    // text.
    EXPECT_TRUE(left.StartsWith(fitted.BeforeLast(wxS('.')).BeforeLast(wxS('.')).BeforeLast(wxS('.'))));
    const wxImage image = Capture(wxS("caption_bar_narrow"));
    const auto [first, last] = TextColumns(image);
    EXPECT_GE(first, 5);
    EXPECT_LE(first, 8);
    // Nothing light may be painted at or past the client width.
    EXPECT_LT(last, w);

    // With no left text the joined text is still centred in the bar's height.
    bar->SetText(wxString(), wxS("Only a right text that is much too long to fit"));
    const wxImage alone = Capture(wxS("caption_bar_right_only_narrow"));
    int top = -1, bottom = -1;
    for (int y = 0; y < alone.GetHeight(); ++y)
        for (int x = 0; x < alone.GetWidth(); ++x)
            if (alone.GetRed(x, y) > 200 && alone.GetGreen(x, y) > 200) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    ASSERT_GE(top, 0);
    EXPECT_LE(bottom, alone.GetHeight() - 3);
    // The margin above the text must be within 6 pixels of the margin below it. In a 30 pixel bar,
    // rows 9 to 20 give margins of 9 and 9.
    EXPECT_NEAR(top, alone.GetHeight() - 1 - bottom, 6);
}

} // namespace
