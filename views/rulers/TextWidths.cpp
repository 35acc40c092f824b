/*
 * Measures many one-line texts in one font, shaping them directly with Pango rather than building
 * a layout per text wherever the text allows it. MeasureTextWidths fetches the window's Pango
 * context and the font's description, builds one Shaper for the whole batch, sorts each text with
 * KindOf, then either shapes it and converts Pango units to pixels, or falls back to GetTextExtent
 * for texts with control or line-break characters or when no shaper could be built. Shaper caches
 * the single runs that "A" and "0" itemize into, so printable ASCII texts skip itemizing when one
 * font covers all of ASCII, and it reuses one glyph string for every text.
 */
#include "views/rulers/TextWidths.h"

#include "platform/ToolkitFunction.h"

#include <wx/font.h>
#include <wx/fontutil.h>
#include <wx/window.h>

#include <cstring>
#include <memory>
#include <pango/pango.h>

namespace {

// tick fires at indices 0, 256, 512 and so on, so a batch of 1000 texts calls it four times.
constexpr size_t kTickEvery = 256;

// The fallback measure; the height is asked for but unused.
int ExtentWidth(const wxWindow& window, const wxFont& font, const wxString& text) {
    int width = 0;
    int height = 0;
    window.GetTextExtent(text, &width, &height, nullptr, nullptr, &font);
    return width;
}

// Plain holds non-ASCII text that must be itemized; the two ASCII kinds pick the cached Latin or
// common run; NeedsLayout goes to GetTextExtent.
enum class TextKind { Plain, PrintableAscii, AsciiWithoutLetter, NeedsLayout };

TextKind KindOf(const wxString& text) {
    bool ascii = true;
    bool letter = false;
    for (const wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        // A layout breaks lines and expands tabs; shaping alone does neither.
        if (code < 0x20 || code == 0x7F || code == 0x85 || code == 0x2028 || code == 0x2029)
            return TextKind::NeedsLayout;
        // Setting bit 0x20 folds case, so 'A' (0x41) becomes 'a' (0x61); punctuation such as '['
        // (0x5B) becomes '{' (0x7B) and stays outside the range.
        if (code > 0x7F)
            ascii = false;
        else if ((code | 0x20) >= 'a' && (code | 0x20) <= 'z')
            letter = true;
    }
    // Any non-ASCII character makes the text Plain, even when it also has letters.
    if (!ascii)
        return TextKind::Plain;
    return letter ? TextKind::PrintableAscii : TextKind::AsciiWithoutLetter;
}

// The window's own text context.
PangoContext* WindowContext(const wxWindow& window) {
    using GetContext = PangoContext* (*)(void* widget);
    static const auto getContext = FindToolkitFunction<GetContext>("gtk_widget_get_pango_context");
    return getContext && window.GetHandle() ? getContext(window.GetHandle()) : nullptr;
}

// Shapes one-line texts in one font, as a layout on the context would.
class Shaper {
public:
    Shaper(PangoContext* context, const PangoFontDescription* description)
        : context_(context), attributes_(pango_attr_list_new()), glyphs_(pango_glyph_string_new()) {
        // A new attribute covers the whole text, so every itemize call sees the font description.
        pango_attr_list_insert(attributes_, pango_attr_font_desc_new(description));
        // A layout rounds each glyph to whole pixels when its context does.
        if (pango_context_get_round_glyph_positions(context_))
            flags_ = PANGO_SHAPE_ROUND_POSITIONS;
        // Probe texts: "A" itemizes to a Latin-script run and "0" to a common-script run.
        latin_ = SingleRun("A");
        common_ = SingleRun("0");
        // Both cached runs are kept only if they share one font that has every printable ASCII
        // character; otherwise both are freed and every text is itemized.
        if (!latin_ || !common_ || latin_->analysis.font != common_->analysis.font || !CoversAscii(latin_)) {
            Free(latin_);
            Free(common_);
        }
    }
    ~Shaper() {
        Free(latin_);
        Free(common_);
        pango_glyph_string_free(glyphs_);
        pango_attr_list_unref(attributes_);
    }
    // Copying is deleted because the destructor frees the Pango objects this instance owns.
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    /// The width of the text in Pango units.
    int Width(const wxString& text, TextKind kind) {
        // Pango offsets and lengths count UTF-8 bytes, not characters.
        const wxScopedCharBuffer utf8 = text.utf8_str();
        const char* bytes = utf8.data();
        const int length = static_cast<int>(utf8.length());
        // Printable ASCII in a font that has all of it is one run in that
        // font: Latin with a letter, else common. Finding the runs is a
        // third of the work, and most names are such texts.
        const PangoItem* run = kind == TextKind::PrintableAscii       ? latin_
                               : kind == TextKind::AsciiWithoutLetter ? common_
                                                                      : nullptr;
        // The cached run's analysis serves the whole text, from offset 0 to its full length.
        if (run)
            return RunWidth(bytes, 0, length, length, run->analysis);
        // Itemizing splits the text by script and font; each item's width is shaped and summed,
        // and the item is freed once used.
        GList* items = pango_itemize(context_, bytes, 0, length, attributes_, nullptr);
        int width = 0;
        for (GList* node = items; node; node = node->next) {
            auto* item = static_cast<PangoItem*>(node->data);
            width += RunWidth(bytes, item->offset, item->length, length, item->analysis);
            pango_item_free(item);
        }
        g_list_free(items);
        return width;
    }

private:
    int RunWidth(const char* text, int offset, int runLength, int length, const PangoAnalysis& analysis) {
        // Shapes one run while passing the whole text as context, overwriting glyphs_ from the
        // previous call; the width is in Pango units.
        pango_shape_with_flags(text + offset, runLength, text, length, &analysis, glyphs_, flags_);
        return pango_glyph_string_get_width(glyphs_);
    }

    // The one run a text is itemized into, or null when it is not one.
    PangoItem* SingleRun(const char* text) {
        GList* items = pango_itemize(context_, text, 0, static_cast<int>(strlen(text)), attributes_, nullptr);
        // No items or more than one gives null, with every item freed; a single item survives the
        // list's release and is owned by the caller.
        if (!items || items->next) {
            g_list_free_full(items, reinterpret_cast<GDestroyNotify>(pango_item_free));
            return nullptr;
        }
        auto* run = static_cast<PangoItem*>(items->data);
        g_list_free(items);
        return run;
    }

    // Checks every printable ASCII code, 0x20 through 0x7E.
    static bool CoversAscii(const PangoItem* run) {
        for (gunichar c = 0x20; c < 0x7F; ++c)
            if (!pango_font_has_char(run->analysis.font, c))
                return false;
        return true;
    }

    // Nulls the pointer, so the destructor does not free again what the constructor already freed.
    static void Free(PangoItem*& item) {
        if (item)
            pango_item_free(item);
        item = nullptr;
    }

    PangoContext* context_;
    PangoAttrList* attributes_;
    PangoGlyphString* glyphs_;
    PangoShapeFlags flags_ = PANGO_SHAPE_NONE;
    PangoItem* latin_ = nullptr;
    PangoItem* common_ = nullptr;
};

} // namespace

std::vector<int> MeasureTextWidths(const wxWindow& window, const wxFont& font,
                                   const std::vector<const wxString*>& texts, const std::function<void()>& tick) {
    std::vector<int> widths(texts.size(), 0);
    PangoContext* context = WindowContext(window);
    const wxNativeFontInfo* info = font.IsOk() ? font.GetNativeFontInfo() : nullptr;
    std::unique_ptr<Shaper> shaper;
    // Without a context, which needs the toolkit function and a native handle, or without a font
    // description, the shaper stays null and every text goes to GetTextExtent.
    if (context && info && info->description)
        shaper = std::make_unique<Shaper>(context, info->description);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (tick && i % kTickEvery == 0)
            tick();
        // Null and empty texts keep width 0 and are never measured.
        if (!texts[i] || texts[i]->empty())
            continue;
        const wxString& text = *texts[i];
        const TextKind kind = KindOf(text);
        // PANGO_PIXELS rounds Pango units (1024 per pixel) to the nearest pixel: 10752 units gives
        // (10752 + 512) >> 10 = 11.
        widths[i] = shaper && kind != TextKind::NeedsLayout ? PANGO_PIXELS(shaper->Width(text, kind))
                                                            : ExtentWidth(window, font, text);
    }
    return widths;
}
