// The fixed pixels of a ruler, shared by its core and its label layout.
#pragma once

/// The fixed geometry of a ruler in pixels; a compact ruler is shorter.
class RulerLayout {
public:
    explicit RulerLayout(bool compact = false) : compact_(compact) {}

    void SetCompact(bool compact) { compact_ = compact; }
    bool IsCompact() const { return compact_; }

    int TopMargin() const { return compact_ ? 20 : 45; }
    int TickLength() const { return 25; }
    int LeftMargin() const { return compact_ ? 30 : 50; }
    int BandHeight() const { return compact_ ? 20 : 80; }
    int ScaleLeft() const { return LeftMargin() + TickLength(); }
    int BandTop() const { return TickLength() + TopMargin() + 4; }
    int BandBottom() const { return BandTop() + BandHeight(); }
    int BarHeight() const { return 8; }
    int RangeBarTop() const { return BandBottom() + (TickLength() - BarHeight()) / 2; }
    int ValueBarTop() const { return BandTop() - (TickLength() + BarHeight()) / 2; }
    static int RowOffset(int row) { return 16 * row; }
    int SideMargins() const { return 160; }
    int ExtraVirtualWidth() const { return 400; }
    int ExtraVirtualHeight() const { return 150; }
    int MinimumScaleWidth() const { return compact_ ? 250 : 350; }

private:
    bool compact_;
};

/// A rectangle in unscrolled ruler pixels.
struct RulerRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    /// Right and bottom edges are the last pixels inside.
    int Right() const { return x + width - 1; }
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};
