// A text measurer that gives the same numbers on every machine: each
// character advances by a fixed fraction of the font size by its class, and
// lines are 1.25 font sizes high (styled text: of its largest font). Bold
// text measures as regular text.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/TextMeasurer.h"

namespace tk {

class CFakeTextMeasurer : public ITextMeasurer {
public:
    // Advances in font sizes.
    static constexpr double kWideAdvance = 1.0;    // CJK ideographs, kana, hangul, full-width forms
    static constexpr double kNarrowAdvance = 0.5;  // every other printing character
    static constexpr double kAscent = 1.0;         // in font sizes
    static constexpr double kDescent = 0.25;

    CSize MeasureLine(const std::string& strUtf8, const CFontDesc& font) override;
    CSize MeasureText(const std::string& strUtf8, const CFontDesc& font, double fMaxWidth) override;
    CSize MeasureStyledText(const CStyledText& text, double fMaxWidth) override;
    CFontMetrics Metrics(const CFontDesc& font) override;
    // The families of the list a test set (none by default).
    bool HasFontFamily(const std::string& strFamily) override;
    void SetFontFamilies(std::vector<std::string> families) { m_families = std::move(families); }

    // True for the characters that advance kWideAdvance.
    static bool IsWide(char32_t ch);

private:
    std::vector<std::string> m_families;
};

}  // namespace tk
