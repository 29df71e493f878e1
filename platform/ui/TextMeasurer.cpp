/*
 * Shortens text with an ellipsis and picks font sizes by measuring candidates with the measurer
 * the caller passes in. Both truncations list the character ends first and then search for the
 * number of characters to keep. The measurer installed for the whole toolkit is a separate matter:
 * one shared pointer that TextMeasurer reads and SetTextMeasurer replaces.
 */
#include "platform/ui/TextMeasurer.h"

#include <vector>

#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Utf8.h"

namespace tk {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";  // "…"

ITextMeasurer*& Installed() {
    static ITextMeasurer* s_pMeasurer = nullptr;
    return s_pMeasurer;
}

}  // namespace

std::string TruncateTail(ITextMeasurer& m, const std::string& strUtf8, const CFontDesc& font,
                         double fWidth) {
    if (m.MeasureLine(strUtf8, font).width <= fWidth) return strUtf8;
    // Character boundaries, then the longest prefix that fits with the
    // ellipsis (widths grow with the prefix, so a binary search serves).
    std::vector<size_t> ends;
    // ends[n - 1] is the byte length of the first n characters. NextChar moves at least one byte
    // even on malformed text, so the loop ends.
    for (size_t i = 0; i < strUtf8.size();) {
        NextChar(strUtf8, &i);
        ends.push_back(i);
    }
    size_t lo = 0, hi = ends.size();  // prefixes of lo characters fit
    if (m.MeasureLine(kEllipsis, font).width > fWidth) return std::string();
    while (lo < hi) {
        // Rounded up so that lo = mid makes progress: with lo 3 and hi 4, rounding down would try
        // 3 for ever.
        size_t mid = (lo + hi + 1) / 2;
        std::string s = strUtf8.substr(0, ends[mid - 1]) + kEllipsis;
        if (m.MeasureLine(s, font).width <= fWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    return (lo ? strUtf8.substr(0, ends[lo - 1]) : std::string()) + kEllipsis;
}

CStyledText TruncateStyledTail(ITextMeasurer& m, const CStyledText& text, double fWidth) {
    if (m.MeasureStyledText(text, 0).width <= fWidth) return text;
    const std::string& str = text.Text();
    std::vector<size_t> ends;
    for (size_t i = 0; i < str.size();) {
        NextChar(str, &i);
        ends.push_back(i);
    }
    // The prefix of n characters and the ellipsis in the style of its last
    // character (the first character's for none).
    auto Cut = [&](size_t n) {
        size_t nBytes = n ? ends[n - 1] : 0;
        CStyledText s = text.Substring(0, nBytes);
        // Looks up the last byte kept; nBytes itself could already lie in the next run, with
        // another style.
        const CTextRun* pRun = text.RunAt(nBytes ? nBytes - 1 : 0);
        s.Append(kEllipsis, pRun->font, pRun->color);
        return s;
    };
    // Settles the case of no characters kept, so the search can start from lo = 0 as a known fit.
    if (m.MeasureStyledText(Cut(0), 0).width > fWidth) return CStyledText();
    size_t lo = 0, hi = ends.size();
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (m.MeasureStyledText(Cut(mid), 0).width <= fWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    return Cut(lo);
}

double FitFontSize(ITextMeasurer& m, const std::string& strUtf8, const CFontDesc& font,
                   double fMaxWidth, int nFrom, int nDownTo, double fFallback, EFitRule nRule) {
    // Going down from nFrom, the first fit is also the largest. A width of exactly fMaxWidth
    // passes only under kFitAtMost.
    for (int n = nFrom; n >= nDownTo; --n) {
        double w = m.MeasureLine(strUtf8, font.WithSize(n)).width;
        if (nRule == kFitAtMost ? w <= fMaxWidth : w < fMaxWidth) return n;
    }
    return fFallback;
}

ITextMeasurer& TextMeasurer() {
    if (ITextMeasurer* p = Installed()) return *p;
    platform::CheckFailed(__PRETTY_FUNCTION__, "with no text measurer installed");
    // The fake is returned but not installed, so the next call fails the check again.
    static CFakeTextMeasurer s_fake;  // what a refused call measures with
    return s_fake;
}

void SetTextMeasurer(ITextMeasurer* pMeasurer) {
    Installed() = pMeasurer;
}

}  // namespace tk
