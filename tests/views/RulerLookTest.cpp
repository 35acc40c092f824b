// How rulers, the side panel and the About box look at the screen's scale
// and on a dark theme. The binary runs twice: under GDK_SCALE=2 (HiDpi tests)
// and under GTK_THEME=Adwaita:dark (DarkTheme tests).
#include "RulerTestSupport.h"

#include "dialogs/WinAbout.h"
#include "model/Model.h"
#include "views/rulers/MeasurementEditorPane.h"
#include "views/ModelController.h"
#include "views/rulers/RulerSidePanel.h"
#include "views/shared/UiDrawing.h"
#include "views/WinGenerateMeasurements.h"

#include <wx/artprov.h>
#include <wx/aui/auibook.h>
#include <wx/grid.h>
#include <wx/imaglist.h>
#include <wx/stattext.h>

#include <algorithm>
#include <map>

namespace {

using namespace rulertest;
using namespace xmltest;
using viewtest::ControlledModel;

using guitest::Contrast;
using guitest::Luminance;
using guitest::StrongestContrast;

class Look : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, wxS("Look"), wxPoint(0, 0), wxSize(600, 400));
        frame->SetClientSize(600, 400);
        frame->Show();
        guitest::Settle();
        rulerMenu = TrimmedRulerMenu();
        m = std::make_unique<ControlledModel>(wxS("Look"));
        Model& model = *m->model;
        alpha = AddAlternative(model, wxS("Alpha"));
        Alternative* beta = AddAlternative(model, wxS("Beta"));
        Criterion* cost = AddCriterion(model, m->Root(), wxS("Cost"));
        rating = AddMeasurement(model, cost, wxS("Ratings"), MeasurementRating, false, nullptr,
                                {{alpha, 23.0}, {beta, 77.0}});
        Criterion* quality = AddCriterion(model, m->Root(), wxS("Quality"));
        std::vector<Criterion*> children;
        for (const wchar_t* child : {L"Q1", L"Q2", L"Q3"})
            children.push_back(AddCriterion(model, quality, child));
        weighting = AddMeasurement(model, quality, wxS("Criteria Weights"), MeasurementCriteriaWeighting, false,
                                   nullptr, {{children[0], 20.0}, {children[1], 30.0}, {children[2], 50.0}});
        model.SetWeightsStale(false);
    }
    void TearDown() override {
        if (m)
            m->controller.SetNotebook(nullptr);
        frame->Destroy();
        guitest::Settle();
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<wxMenu> rulerMenu;
    std::unique_ptr<ControlledModel> m;
    Alternative* alpha = nullptr;
    Measurement* rating = nullptr;
    Measurement* weighting = nullptr;
};

// At scale 2 the ruler's labels are drawn with twice the pixels, not drawn
// at scale 1 and doubled: a doubled picture is made of 2 x 2 blocks of one
// colour each, and real glyphs at scale 2 are not.
TEST_F(Look, HiDpiRulerDrawsItsTextAtTheScreensScale) {
    auto* ruler = new RatingProbe(frame, rulerMenu.get(), false);
    ruler->SetSize(600, 250);
    ruler->SetModel(m->model.get());
    ruler->SetMeasurement(rating);
    ruler->SetOwner(&m->controller.GetCommands());
    guitest::PumpUntil([ruler] { return ruler->GetScaleWidth() > 0; }, "the ruler's size");
    guitest::Settle();
    ASSERT_EQ(2.0, ruler->GetContentScaleFactor()) << "run with GDK_SCALE=2";

    // The window's own paint path: its context has the window's scale.
    wxBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateWithDIPSize(wxSize(600, 250), 2.0, 24));
    {
        wxMemoryDC dc(bitmap);
        ruler->OnDraw(dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    ASSERT_EQ(1200, image.GetWidth());
    guitest::SaveImage(image, wxS("hidpi_ruler"));

    Position* label = ruler->FindPositionByItemID(alpha->GetID());
    ASSERT_NE(nullptr, label);
    const RulerRect rect = ruler->LabelRect(label);
    int inked = 0;
    int mixed = 0;
    int top = image.GetHeight();
    int bottom = -1;
    for (int y = 2 * rect.y; y + 1 < 2 * (rect.y + rect.height); y += 2) {
        for (int x = 2 * rect.x; x + 1 < 2 * (rect.x + rect.width); x += 2) {
            const wxColour a = Pixel(image, x, y), b = Pixel(image, x + 1, y);
            const wxColour c = Pixel(image, x, y + 1), d = Pixel(image, x + 1, y + 1);
            const bool ink = Luminance(a) < 0.5 || Luminance(b) < 0.5 || Luminance(c) < 0.5 || Luminance(d) < 0.5;
            if (!ink)
                continue;
            ++inked;
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
            if (!(a == b && a == c && a == d))
                ++mixed;
        }
    }
    ASSERT_GT(inked, 10) << "no label text found";
    EXPECT_GT(mixed, inked / 4) << mixed << " of " << inked << " inked blocks are not plain 2 x 2 blocks";
    // And the glyphs are twice as tall as the text's logical height says.
    EXPECT_GE(bottom - top + 1, rect.height) << top << ".." << bottom;
}

// On a dark theme the ruler, its side panel with the weighting pie, and the
// About box take the theme's colours, and every text and mark on them stands
// out: text as readable text must, bars and lines as shapes must. The
// ruler's own colours stay wherever they still stand out.
TEST_F(Look, DarkThemeRulerPieAndAboutTakeTheThemesColours) {
    ASSERT_TRUE(UiDrawing::IsDarkTheme()) << "run with GTK_THEME=Adwaita:dark";
    const wxColour paper = UiDrawing::PaperColour();
    ASSERT_EQ(*wxWHITE, UiDrawing::BlackOrWhiteOn(paper)) << "the theme's window colour is no dark one";

    const RulerPalette palette = RulerPalette::ForTheme();
    EXPECT_EQ(paper, palette.paper);
    struct Ink {
        const char* what;
        wxColour colour;
        double least;
    };
    const Ink inks[] = {
        {"ink", palette.ink, 7.0},
        {"read-only ink", palette.inactiveInk, 4.5},
        {"end labels", palette.endLabel, 4.5},
        {"ticks", palette.faint, 1.5},
        {"range", palette.range, 3.0},
        {"read-only range", palette.readOnlyRange, 3.0},
        {"value bar below", palette.valueLow, 3.0},
        {"value bar above", palette.valueHigh, 3.0},
        {"value marker", palette.marker, 3.0},
    };
    for (const Ink& ink : inks)
        EXPECT_GE(Contrast(ink.colour, paper), ink.least) << ink.what;
    // Red and green stand out on the dark paper as they are; the blue did not.
    EXPECT_EQ(wxColour(255, 0, 0), palette.range);
    EXPECT_EQ(wxColour(38, 169, 76), palette.valueHigh);
    EXPECT_NE(wxColour(48, 78, 159), palette.valueLow);

    // The About box: the theme's background and text, the logo on white.
    wxImage about;
    wxRect plate;
    wxRect version;
    wxColour aboutBackground;
    guitest::ModalScript boxes;
    boxes.Then([&](wxDialog* box) {
        box->CallAfter([&, box] {
            about = guitest::ClientImage(box);
            aboutBackground = box->GetBackgroundColour();
            if (wxWindow* logo = box->FindWindow(wxID_STATIC))
                plate = logo->GetParent()->GetRect();
            if (wxWindow* line = box->FindWindow(WinAbout::ID_VERSION_TEXT))
                version = line->GetRect();
            box->EndModal(wxID_CLOSE);
        });
        return wxID_NONE; // shown for real
    });
    { WinAbout box(frame, nullptr, true); }
    ASSERT_TRUE(about.IsOk());
    guitest::SaveImage(about, wxS("dark_about"));
    EXPECT_EQ(*wxWHITE, UiDrawing::BlackOrWhiteOn(Pixel(about, 1, 1))) << "a light About box";
    EXPECT_EQ(aboutBackground, Pixel(about, 1, 1));
    ASSERT_FALSE(version.IsEmpty());
    EXPECT_GE(StrongestContrast(about, version, aboutBackground), 4.5);
    ASSERT_FALSE(plate.IsEmpty());
    EXPECT_EQ(*wxWHITE, Pixel(about, plate.x + 1, plate.y + 1)) << "the logo's plate";

    auto* notebook = new wxAuiNotebook(frame, 108);
    frame->SendSizeEvent();
    wxImageList icons(16, 16, true, 17);
    for (int i = 0; i < 17; ++i)
        icons.Add(wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_OTHER, wxSize(16, 16)));
    m->controller.SetFrame(frame);
    m->controller.SetNotebook(notebook);
    m->controller.SetItemIcons(&icons);
    auto open = [&](Measurement* measurement) {
        EXPECT_TRUE(m->controller.OpenEditor(measurement, true));
        guitest::PumpUntil(
            [&] { return m->controller.GetCurrentEditor() && m->controller.GetCurrentEditor()->GetScaleWidth() > 0; },
            "the ruler's size");
        guitest::Settle();
        return m->controller.GetCurrentEditor();
    };

    // The rating's ruler: dark paper, and its labels readable on it.
    RulerView* ruler = open(rating);
    ASSERT_NE(nullptr, ruler);
    guitest::SaveScreenshot(frame, wxS("dark_ruler"));
    // The whole ruler, labels below the fold too.
    const wxImage drawn = Paint(ruler, ruler->GetVirtualSize().x, ruler->GetVirtualSize().y);
    EXPECT_EQ(paper, Pixel(drawn, 2, 2));
    int labels = 0;
    for (Position* position : ruler->GetPositions()) {
        if (!position->IsShown() || !ruler->HasLabel(position))
            continue;
        ++labels;
        const RulerRect rect = ruler->LabelRect(position);
        EXPECT_GE(StrongestContrast(drawn, wxRect(rect.x, rect.y, rect.width, rect.height), paper), 7.0)
            << position->GetItemName();
    }
    EXPECT_GT(labels, 0);

    // The weighting's page: the side panel right of its grid and round the
    // pie is the paper too, and the percentages stand out from the grid.
    ASSERT_NE(nullptr, open(weighting));
    auto* pane = wxDynamicCast(notebook->GetCurrentPage(), MeasurementEditorPane);
    ASSERT_NE(nullptr, pane);
    RulerSidePanel* panel = pane->GetSidePanel();
    ASSERT_NE(nullptr, panel);
    WeightPieChart* chart = panel->GetPieChart();
    ASSERT_TRUE(chart && chart->IsShown());
    const wxImage side = guitest::ClientImage(panel);
    guitest::SaveImage(side, wxS("dark_pie"));
    ASSERT_TRUE(side.IsOk());
    EXPECT_EQ(paper, Pixel(side, side.GetWidth() - 3, side.GetHeight() / 2)) << "the panel's right half";
    const wxRect chartRect = chart->GetRect();
    EXPECT_EQ(paper, Pixel(side, chartRect.x + 1, chartRect.y + 1)) << "round the pie";
    EXPECT_GE(Contrast(WeightPieChart::OutlinePen().GetColour(), paper), 4.5);
    wxGrid* grid = panel->GetGrid();
    ASSERT_GT(grid->GetNumberRows(), 0);
    const wxColour background = grid->GetCellBackgroundColour(0, 2);
    for (int row = 0; row < grid->GetNumberRows(); ++row)
        EXPECT_GE(Contrast(grid->GetCellTextColour(row, 2), background), 4.5) << "row " << row;
    m->controller.SetItemIcons(nullptr);
}

// The Generate dialog's warning keeps its red, light enough to read on the
// dark dialog.
TEST_F(Look, DarkThemeGenerateWarningIsReadable) {
    ASSERT_TRUE(UiDrawing::IsDarkTheme()) << "run with GTK_THEME=Adwaita:dark";
    wxImage shot;
    wxRect warning;
    wxColour ink;
    guitest::ModalScript boxes;
    boxes.Then([&](wxDialog* box) {
        box->CallAfter([&, box] {
            guitest::PumpUntil([box] { return box->IsShownOnScreen(); }, "the dialog shown");
            guitest::Settle();
            for (wxWindow* child : box->GetChildren())
                if (auto* text = dynamic_cast<wxStaticText*>(child);
                    text && text->GetLabel() == wxS("Warning: this operation cannot be undone.")) {
                    warning = text->GetRect();
                    ink = text->GetForegroundColour();
                }
            shot = guitest::ClientImage(box);
            box->EndModal(WinGenerateMeasurements::ID_CANCEL);
        });
        return wxID_NONE; // shown for real
    });
    {
        WinGenerateMeasurements dialog(frame, WinGenerateMeasurements::ID_DIALOG,
                                       wxS("Generate Ratings And Weightings"));
        dialog.ShowModal();
    }
    ASSERT_TRUE(shot.IsOk());
    guitest::SaveImage(shot, wxS("dark_generate"));
    ASSERT_FALSE(warning.IsEmpty());
    // The dialog's own colour is what most of the line's pixels show.
    std::map<unsigned long, int> counts;
    for (int y = warning.y; y <= warning.GetBottom(); ++y)
        for (int x = warning.x; x <= warning.GetRight(); ++x)
            ++counts[Pixel(shot, x, y).GetRGB()];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    wxColour background;
    background.SetRGB(static_cast<wxUint32>(most->first));
    EXPECT_EQ(*wxWHITE, UiDrawing::BlackOrWhiteOn(background)) << "a dark dialog";
    EXPECT_GE(Contrast(ink, background), 4.5);
    EXPECT_GE(StrongestContrast(shot, warning, background), 4.5);
    EXPECT_GT(ink.Red(), ink.Green() + 40) << "still a red";
}

} // namespace
