/*
 * Measures texts by setting them in one reused Pango layout and converting the logical extents to
 * user units. Plain text passes through MeasureText, which looks in two hash maps and lays the
 * text out only when both miss; styled text goes to the layout every time. Font metrics have a map
 * of their own that is not trimmed. Both caches identify a font by the pointer PangoFontFor
 * returns. The layout and the maps are shared without a lock, hence the main thread checks.
 */
#include "platform/ui/cairo/PangoTextMeasurer.h"

#include <strings.h>

#include <functional>

#include "platform/ui/MainThread.h"
#include "platform/ui/cairo/PangoSupport.h"

namespace tk {

// Mixes in one field after another, the shifts making each step depend on the hash so far. It must
// cover no more than the fields operator== compares, or equal keys could land in different
// buckets.
size_t CPangoTextMeasurer::CKeyHash::operator()(const CKey& k) const {
    size_t h = std::hash<std::string>()(k.text);
    h ^= std::hash<const void*>()(k.pFont) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<double>()(k.fMaxWidth) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

CPangoTextMeasurer::CPangoTextMeasurer() {
    m_pContext = pango_font_map_create_context(pango_cairo_font_map_get_default());
    ApplyTextOptions(m_pContext);
    m_pLayout = pango_layout_new(m_pContext);
}

// Releases only what the constructor created; the default font map belongs to Pango.
CPangoTextMeasurer::~CPangoTextMeasurer() {
    g_object_unref(m_pLayout);
    g_object_unref(m_pContext);
}

CSize CPangoTextMeasurer::Layout(const std::string& strUtf8, const CFontDesc& font,
                                 double fMaxWidth) {
    SetUpLayout(m_pLayout, strUtf8.data(), int(strUtf8.size()), font, fMaxWidth);
    PangoRectangle logical;
    // Logical extents include line height and trailing spaces, which the ink rectangle would leave
    // out. A width of 15360 Pango units comes back as 15.
    pango_layout_get_extents(m_pLayout, nullptr, &logical);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

CSize CPangoTextMeasurer::MeasureText(const std::string& strUtf8, const CFontDesc& font,
                                      double fMaxWidth) {
    TK_CHECK_MAIN_THREAD(CSize());
    // Pango would give an empty layout the height of one line; here an empty text takes no room.
    if (strUtf8.empty()) return {};
    // Unwrapped requests thus share one entry, whether they pass 0 or -5. A NaN in the key would
    // never equal itself, so its entry could not be found again.
    if (!(fMaxWidth > 0)) fMaxWidth = 0;  // NaN and negatives: no wrapping
    CKey key{strUtf8, PangoFontFor(font), fMaxWidth};
    if (auto it = m_current.find(key); it != m_current.end()) return it->second;
    CSize size;
    // A hit in the old generation is entered into the current one as well, so texts still in use
    // outlive the next turnover. CachedCount counts such a text twice.
    if (auto it = m_previous.find(key); it != m_previous.end())
        size = it->second;
    else
        size = Layout(strUtf8, font, fMaxWidth);
    // On reaching 32768 entries the full map becomes the old generation, and clearing drops what
    // was the old one. The size was copied out beforehand, so it survives this.
    if (m_current.size() >= kGeneration) {
        m_previous.swap(m_current);
        m_current.clear();
    }
    m_current.emplace(std::move(key), size);
    return size;
}

CSize CPangoTextMeasurer::MeasureStyledText(const CStyledText& text, double fMaxWidth) {
    TK_CHECK_MAIN_THREAD(CSize());
    if (text.IsEmpty()) return {};
    // Alpha does not affect the extents, so 1 will do. Attributes left in the layout are cleared
    // by the next SetUpLayout.
    SetUpStyledLayout(m_pLayout, text, fMaxWidth > 0 ? fMaxWidth : 0, 1);
    PangoRectangle logical;
    pango_layout_get_extents(m_pLayout, nullptr, &logical);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

CSize CPangoTextMeasurer::MeasureLine(const std::string& strUtf8, const CFontDesc& font) {
    return MeasureText(strUtf8, font, 0);
}

CFontMetrics CPangoTextMeasurer::Metrics(const CFontDesc& font) {
    TK_CHECK_MAIN_THREAD(CFontMetrics());
    // Asking Pango loads the fonts of the language's sample text: far more
    // than a measurement, and every text drawn in a cell asks.
    const PangoFontDescription* pFont = PangoFontFor(font);
    auto it = m_metrics.find(pFont);
    if (it != m_metrics.end()) return it->second;
    // The null language makes Pango use the context's own.
    PangoFontMetrics* pMetrics = pango_context_get_metrics(m_pContext, pFont, nullptr);
    CFontMetrics m;
    m.ascent = double(pango_font_metrics_get_ascent(pMetrics)) / PANGO_SCALE;
    m.descent = double(pango_font_metrics_get_descent(pMetrics)) / PANGO_SCALE;
    double fHeight = m.ascent + m.descent;
#if PANGO_VERSION_CHECK(1, 44, 0)
    // With ascent 12, descent 3 and height 18, leading is 3 and lineHeight 18. A height of 14
    // would give leading 0 and lineHeight 15, so a line is never shorter than its ascent and
    // descent. A height of 0 leaves the plain sum in place.
    if (int h = pango_font_metrics_get_height(pMetrics); h > 0) fHeight = double(h) / PANGO_SCALE;
#endif
    pango_font_metrics_unref(pMetrics);
    m.leading = std::max(0.0, fHeight - m.ascent - m.descent);
    m.lineHeight = m.ascent + m.descent + m.leading;
    m_metrics.emplace(pFont, m);
    return m;
}

// Compares names without regard to case and stops at the first match.
bool CPangoTextMeasurer::HasFontFamily(const std::string& strFamily) {
    TK_CHECK_MAIN_THREAD(false);
    PangoFontFamily** ppFamilies = nullptr;
    int nFamilies = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &ppFamilies, &nFamilies);
    bool bFound = false;
    for (int i = 0; i < nFamilies && !bFound; ++i)
        bFound = strcasecmp(pango_font_family_get_name(ppFamilies[i]), strFamily.c_str()) == 0;
    // Only the array is ours to free; the families belong to the font map.
    g_free(ppFamilies);
    return bFound;
}

}  // namespace tk
