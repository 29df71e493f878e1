/*
 * Prepares Pango objects so that a text can be laid out from a known state, whatever the layout
 * held before. SetUpStyledLayout starts with SetUpLayout and then puts each run's font and colour
 * on top as attributes. Both take their fonts from PangoFontFor, which hands out one shared
 * description per family, size and weight. Those descriptions are kept for the process, so callers
 * may hold the pointers and compare them.
 */
#include "platform/ui/cairo/PangoSupport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/ui/MainThread.h"

namespace tk {

const PangoFontDescription* PangoFontFor(const CFontDesc& font) {
    TK_CHECK_MAIN_THREAD(nullptr);
    using Key = std::tuple<std::string, double, bool>;
    static std::map<Key, PangoFontDescription*> s_fonts;  // lives for the process
    // Every text drawn asks, mostly for the font asked for last: that one
    // is answered without building a key.
    static Key s_lastKey;
    static PangoFontDescription* s_pLast = nullptr;
    if (s_pLast && std::get<1>(s_lastKey) == font.size && std::get<2>(s_lastKey) == font.bold &&
        std::get<0>(s_lastKey) == font.ResolvedFamily())
        return s_pLast;
    // The requested size goes into the key as given, so 0 and 12 get separate descriptions
    // although both are set to 12 below.
    Key key{font.ResolvedFamily(), font.size, font.bold};
    auto it = s_fonts.find(key);
    if (it != s_fonts.end()) {
        s_lastKey = std::move(key);
        return s_pLast = it->second;
    }
    PangoFontDescription* p = pango_font_description_new();
    pango_font_description_set_family(p, font.ResolvedFamily().c_str());
    // Zero, negative sizes and sizes from 10000 up fall back to 12. Pango takes sizes in 1/1024
    // units, so 13 becomes 13312.
    double fSize = font.size > 0 && font.size < 10000 ? font.size : 12;
    pango_font_description_set_absolute_size(p, fSize * PANGO_SCALE);
    pango_font_description_set_weight(p, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // The map gets a copy of the key, since the next line moves the original into s_lastKey.
    s_fonts.emplace(key, p);
    s_lastKey = std::move(key);
    return s_pLast = p;
}

void ApplyTextOptions(PangoContext* pContext) {
    // Made on the first call and shared by every later one; Pango copies the options into the
    // context.
    static cairo_font_options_t* s_pOptions = [] {
        cairo_font_options_t* p = cairo_font_options_create();
        cairo_font_options_set_hint_style(p, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(p, CAIRO_HINT_METRICS_OFF);
        return p;
    }();
    pango_cairo_context_set_font_options(pContext, s_pOptions);
#if PANGO_VERSION_CHECK(1, 44, 0)
    // From 1.44 on Pango rounds glyph positions to whole units by default, which would spoil the
    // fractional widths that unhinted metrics give.
    pango_context_set_round_glyph_positions(pContext, FALSE);
#endif
}

void SetUpLayout(PangoLayout* pLayout, const char* pszUtf8, int nBytes, const CFontDesc& font,
                 double fMaxWidth) {
    pango_layout_set_font_description(pLayout, PangoFontFor(font));
    // Without this a reused layout would apply the runs of the styled text it held before.
    pango_layout_set_attributes(pLayout, nullptr);
    pango_layout_set_text(pLayout, pszUtf8, nBytes);
    pango_layout_set_ellipsize(pLayout, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_alignment(pLayout, PANGO_ALIGN_LEFT);
    pango_layout_set_justify(pLayout, FALSE);
    // Breaks between words, and inside a word only when it is too long for a line of its own.
    pango_layout_set_wrap(pLayout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_height(pLayout, -1);
    // A width of 100.5 becomes 102912 Pango units; -1 turns wrapping off.
    pango_layout_set_width(pLayout, fMaxWidth > 0 ? int(fMaxWidth * PANGO_SCALE) : -1);
}

void SetUpStyledLayout(PangoLayout* pLayout, const CStyledText& text, double fMaxWidth,
                       double fAlpha) {
    const std::string& str = text.Text();
    // The first run's font also serves bytes that no run covers.
    CFontDesc base = text.Runs().empty() ? CFontDesc() : text.Runs().front().font;
    SetUpLayout(pLayout, str.data(), int(str.size()), base, fMaxWidth);
    PangoAttrList* pList = pango_attr_list_new();
    // Maps 0..1 to Pango's 16-bit channels, clamping first so that the cast cannot wrap: 0.5 gives
    // 32768 and 1.2 gives 65535.
    auto Channel = [](double v) { return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); };
    for (const CTextRun& r : text.Runs()) {
        // A new attribute spans the whole text, so its byte range is set before the list takes
        // ownership of it.
        auto Add = [&](PangoAttribute* pAttr) {
            pAttr->start_index = guint(r.nStart);
            pAttr->end_index = guint(r.nStart + r.nLength);
            pango_attr_list_insert(pList, pAttr);
        };
        Add(pango_attr_font_desc_new(PangoFontFor(r.font)));
        Add(pango_attr_foreground_new(Channel(r.color.r), Channel(r.color.g), Channel(r.color.b)));
        // An alpha of 0 reads as "not set" to Pango, which would paint the
        // run opaque: the least alpha above it shows nothing either.
        Add(pango_attr_foreground_alpha_new(
            std::max<guint16>(1, Channel(r.color.a * std::clamp(fAlpha, 0.0, 1.0)))));
    }
    // The layout keeps its own reference to the list, so ours is dropped right after.
    pango_layout_set_attributes(pLayout, pList);
    pango_attr_list_unref(pList);
}

}  // namespace tk
