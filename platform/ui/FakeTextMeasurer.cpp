/*
 * Measures text without a font, by adding up per-character advances and breaking lines greedily.
 * Measure cuts the text at newlines, turns each piece into CGlyph records, asking a callback for
 * the font size at each byte offset, and passes them to WrapParagraph, which adds to a shared line
 * count and widest width. The public methods differ in the callback, line height and width limit
 * they supply.
 */
#include "platform/ui/FakeTextMeasurer.h"

#include <strings.h>
#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/ui/Utf8.h"

namespace tk {

bool CFakeTextMeasurer::IsWide(char32_t ch) {
    return (ch >= 0x1100 && ch <= 0x115F) || (ch >= 0x2E80 && ch <= 0xA4CF && ch != 0x303F) ||
           (ch >= 0xAC00 && ch <= 0xD7A3) || (ch >= 0xF900 && ch <= 0xFAFF) ||
           (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0xFF00 && ch <= 0xFF60) ||
           (ch >= 0xFFE0 && ch <= 0xFFE6) || (ch >= 0x20000 && ch <= 0x3FFFD);
}

namespace {

struct CGlyph {
    double advance;
    bool bSpace;  // a break opportunity after it; hangs at a line end
    bool bWide;   // breaks are allowed on both sides
};

double Advance(char32_t ch, double fSize) {
    // A tab lands here as well: it has no width, yet Measure marks it as a space, so a line may
    // break after it.
    if (ch < 0x20 || ch == 0x7F) return 0;
    return (CFakeTextMeasurer::IsWide(ch) ? CFakeTextMeasurer::kWideAdvance
                                          : CFakeTextMeasurer::kNarrowAdvance) *
           fSize;
}

// Lays out one paragraph greedily; returns its line count and widest line.
void WrapParagraph(const std::vector<CGlyph>& g, double fMaxWidth, int* pLines, double* pWidth) {
    int nLines = 0;
    size_t i = 0;
    // The second condition gives an empty paragraph its one line.
    while (i < g.size() || nLines == 0) {
        double w = 0, wAtBreak = 0;
        size_t nBreak = 0;  // glyphs before the last break opportunity
        size_t j = i;
        for (; j < g.size(); ++j) {
            bool bBreakBefore = j > i && (g[j].bWide || g[j - 1].bWide || g[j - 1].bSpace);
            if (bBreakBefore) {
                nBreak = j;
                wAtBreak = w;
            }
            if (g[j].bSpace) {  // spaces hang, they never force a break
                w += g[j].advance;
                continue;
            }
            // A limit of zero or less turns wrapping off. Requiring j > i puts at least one glyph
            // on each line, however narrow the limit; without it the outer loop would never
            // advance.
            if (fMaxWidth > 0 && j > i && w + g[j].advance > fMaxWidth) break;
            w += g[j].advance;
        }
        size_t nEnd = j;
        double fLine = w;
        // With no break opportunity in the line, nEnd stays at j and the word is split there.
        if (j < g.size() && nBreak > i) {
            nEnd = nBreak;
            fLine = wAtBreak;
        }
        // Trailing spaces take no width.
        for (size_t k = nEnd; k > i && g[k - 1].bSpace; --k)
            fLine -= g[k - 1].advance;
        *pWidth = std::max(*pWidth, fLine);
        ++nLines;
        i = nEnd;
        if (i >= g.size()) break;
    }
    *pLines += nLines;
}

// Lays out text whose character at byte i has the font size fnSize(i);
// lines are fLineHeight high.
template <class F>
CSize Measure(const std::string& strUtf8, F&& fnSize, double fLineHeight, double fMaxWidth) {
    // Empty text has no height, while a lone newline measures as two empty lines.
    if (strUtf8.empty()) return {};
    int nLines = 0;
    double fWidth = 0;
    std::vector<CGlyph> para;
    for (size_t nStart = 0;;) {  // one paragraph per newline-separated piece
        size_t nNewline = strUtf8.find('\n', nStart);
        size_t nEnd = nNewline == std::string::npos ? strUtf8.size() : nNewline;
        para.clear();
        for (size_t i = nStart; i < nEnd;) {
            double fSize = fnSize(i);
            // The view stops at the newline, but i remains an offset into the whole string, as
            // fnSize expects.
            char32_t ch = NextChar(std::string_view(strUtf8.data(), nEnd), &i);
            para.push_back({Advance(ch, fSize), ch == U' ' || ch == U'\t' || ch == 0x3000,
                            CFakeTextMeasurer::IsWide(ch)});
        }
        WrapParagraph(para, fMaxWidth, &nLines, &fWidth);
        if (nNewline == std::string::npos) break;
        nStart = nNewline + 1;
    }
    return {fWidth, nLines * fLineHeight};
}

}  // namespace

CSize CFakeTextMeasurer::MeasureText(const std::string& strUtf8, const CFontDesc& font,
                                     double fMaxWidth) {
    return Measure(
        strUtf8, [&](size_t) { return font.size; }, (kAscent + kDescent) * font.size, fMaxWidth);
}

// Every character's first byte must lie in a run, because the result of RunAt is dereferenced.
CSize CFakeTextMeasurer::MeasureStyledText(const CStyledText& text, double fMaxWidth) {
    double fLargest = 0;
    for (const CTextRun& r : text.Runs())
        fLargest = std::max(fLargest, r.font.size);
    return Measure(
        text.Text(), [&](size_t i) { return text.RunAt(i)->font.size; },
        (kAscent + kDescent) * fLargest, fMaxWidth);
}

// The limit 0 turns off wrapping only; a newline in the text still starts another line.
CSize CFakeTextMeasurer::MeasureLine(const std::string& strUtf8, const CFontDesc& font) {
    return MeasureText(strUtf8, font, 0);
}

CFontMetrics CFakeTextMeasurer::Metrics(const CFontDesc& font) {
    return {kAscent * font.size, kDescent * font.size, 0, (kAscent + kDescent) * font.size};
}

bool CFakeTextMeasurer::HasFontFamily(const std::string& strFamily) {
    return std::any_of(m_families.begin(), m_families.end(), [&](const std::string& family) {
        return strcasecmp(family.c_str(), strFamily.c_str()) == 0;
    });
}

}  // namespace tk
