#include "rc/graphics/Bundles.h"

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>

#include "rc/graphics/OrvexLogo.xpm"

namespace Images {
namespace {

// The hand-drawn pictures are exact at 16 px; the drawing serves every other
// size, so a scale of 1 shows what it always did.
class PixelsAndVector : public wxBitmapBundleImpl {
public:
    PixelsAndVector(const wxBitmap& pixels, const wxBitmapBundle& vector) : pixels_(pixels), vector_(vector) {}

    wxSize GetDefaultSize() const override { return pixels_.GetSize(); }

    wxSize GetPreferredBitmapSizeAtScale(double scale) const override {
        return wxSize(wxRound(pixels_.GetWidth() * scale), wxRound(pixels_.GetHeight() * scale));
    }

    wxBitmap GetBitmap(const wxSize& size) override {
        if (size == pixels_.GetSize() || size == wxDefaultSize)
            return pixels_;
        return vector_.GetBitmap(size);
    }

private:
    wxBitmap pixels_;
    wxBitmapBundle vector_;
};

// Where a text's letters fall when drawn at the given pixel height from
// (0, 0); an empty box when nothing is drawn.
wxRect InkOf(const wxString& text, const wxFont& font) {
    wxBitmap canvas(1, 1);
    wxMemoryDC dc(canvas);
    dc.SetFont(font);
    const wxSize extent = dc.GetTextExtent(text);
    dc.SelectObject(wxNullBitmap);
    if (extent.x <= 0 || extent.y <= 0)
        return wxRect();
    canvas = wxBitmap(extent.x, extent.y, 24);
    dc.SelectObject(canvas);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(font);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(text, 0, 0);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = canvas.ConvertToImage();
    wxRect ink;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) < 160)
                ink = ink.IsEmpty() ? wxRect(x, y, 1, 1) : ink.Union(wxRect(x, y, 1, 1));
    return ink;
}

// Draws the text in the system's bold sans face so that its letters fill
// the box as wide as they do in the 1x picture, centred in its height.
void DrawFitted(wxDC& dc, const wxString& text, const wxColour& colour, const wxRect& box) {
    constexpr int kProbeHeight = 100;
    wxFont font(wxFontInfo().Family(wxFONTFAMILY_SWISS).Bold());
    font.SetPixelSize(wxSize(0, kProbeHeight));
    const wxRect probe = InkOf(text, font);
    if (probe.IsEmpty())
        return;
    const double factor = double(box.width) / probe.width;
    font.SetPixelSize(wxSize(0, wxRound(kProbeHeight * factor)));
    const wxRect ink = InkOf(text, font);
    if (ink.IsEmpty())
        return;
    dc.SetFont(font);
    dc.SetTextForeground(colour);
    dc.DrawText(text, box.x - ink.x + (box.width - ink.width) / 2, box.y - ink.y + (box.height - ink.height) / 2);
}

// The About logo at twice its size, drawn as the 1x picture is laid out:
// the emblem's vector drawing and the two lines of text in their boxes.
wxBitmap DrawLogoAtDouble(const wxSize& single) {
    wxBitmap logo(single.x * 2, single.y * 2, 24);
    wxMemoryDC dc(logo);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // The emblem's 48 px drawing sits at (2, 1) in the 1x picture.
    // Through an image, so a bitmap marked for the screen's scale is not
    // drawn at half its size.
    const wxBitmap emblem = wxBitmapBundle::FromSVG(EmblemVector(), wxSize(48, 48)).GetBitmap(wxSize(96, 96));
    if (emblem.IsOk())
        dc.DrawBitmap(wxBitmap(emblem.ConvertToImage()), 4, 2, true);
    DrawFitted(dc, wxS("Orvex"), wxColour(52, 78, 156), wxRect(120, 12, 260, 64));
    DrawFitted(dc, wxS("DECISION MODELLING"), wxColour(132, 131, 132), wxRect(122, 80, 292, 18));
    dc.SelectObject(wxNullBitmap);
    return logo;
}

} // namespace

wxBitmapBundle Logo() {
    const wxBitmap single(OrvexLogo_xpm);
    if (!single.IsOk())
        return wxBitmapBundle();
    return wxBitmapBundle::FromBitmaps(single, DrawLogoAtDouble(single.GetSize()));
}

wxBitmapBundle Bundle(Xpm picture) {
    const wxBitmap pixels(picture);
    const char* vector = VectorOf(picture);
    if (!pixels.IsOk() || !vector)
        return wxBitmapBundle::FromBitmap(pixels);
    const wxBitmapBundle drawn = wxBitmapBundle::FromSVG(vector, pixels.GetSize());
    if (!drawn.IsOk())
        return wxBitmapBundle::FromBitmap(pixels);
    return wxBitmapBundle::FromImpl(new PixelsAndVector(pixels, drawn));
}

wxVector<wxBitmapBundle> Bundles(const std::vector<Xpm>& pictures) {
    wxVector<wxBitmapBundle> bundles;
    bundles.reserve(pictures.size());
    for (Xpm picture : pictures)
        bundles.push_back(Bundle(picture));
    return bundles;
}

} // namespace Images
