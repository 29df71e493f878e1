#include "platform/ui/TextMeasurer.h"

#include <vector>

#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Utf8.h"

namespace tk {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";  // "…"
constexpr double kFontStep = 0.5;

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
    for (size_t i = 0; i < strUtf8.size();) {
        NextChar(strUtf8, &i);
        ends.push_back(i);
    }
    size_t lo = 0, hi = ends.size();  // prefixes of lo characters fit
    if (m.MeasureLine(kEllipsis, font).width > fWidth) return std::string();
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        std::string s = strUtf8.substr(0, ends[mid - 1]) + kEllipsis;
        if (m.MeasureLine(s, font).width <= fWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    return (lo ? strUtf8.substr(0, ends[lo - 1]) : std::string()) + kEllipsis;
}

CFontDesc FontToFit(ITextMeasurer& m, const std::string& strUtf8, const CFontDesc& font,
                    double fWidth, double fMinSize) {
    CFontDesc f = font;
    while (f.size - kFontStep >= fMinSize && m.MeasureLine(strUtf8, f).width > fWidth)
        f.size -= kFontStep;
    return f;
}

ITextMeasurer& TextMeasurer() {
    if (ITextMeasurer* p = Installed()) return *p;
    ToolkitCheckFailed(__PRETTY_FUNCTION__, "with no text measurer installed");
    static CFakeTextMeasurer s_fake;  // what a refused call measures with
    return s_fake;
}

void SetTextMeasurer(ITextMeasurer* pMeasurer) {
    Installed() = pMeasurer;
}

}  // namespace tk
