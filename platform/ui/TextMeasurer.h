// Measuring text: one interface with a Pango implementation (CPangoTextMeasurer,
// in platform/ui/cairo) and a deterministic one (CFakeTextMeasurer) for tests
// whose layout numbers depend on measured sizes. Sizes are in points and are
// not rounded. Main thread only.
#pragma once

#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/StyledText.h"

namespace tk {

struct CFontMetrics {
    double ascent = 0;      // above the baseline
    double descent = 0;     // below the baseline, positive
    double leading = 0;     // extra space between lines
    double lineHeight = 0;  // ascent + descent + leading
};

class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;

    // The size of the text set on one line (newlines still break lines).
    virtual CSize MeasureLine(const std::string& strUtf8, const CFontDesc& font) = 0;
    // The bounding size of the text wrapped at fMaxWidth (between words,
    // inside a word only when it alone is wider), height unlimited, lines
    // spaced with the font's leading. fMaxWidth <= 0: no wrapping. The empty
    // text measures 0 × 0.
    virtual CSize MeasureText(const std::string& strUtf8, const CFontDesc& font,
                              double fMaxWidth) = 0;
    // The same for styled text, each run measured in its own font.
    virtual CSize MeasureStyledText(const CStyledText& text, double fMaxWidth) = 0;
    virtual CFontMetrics Metrics(const CFontDesc& font) = 0;
    // Whether the text engine has a font family of that name (compared
    // without regard to case, as font names are).
    virtual bool HasFontFamily(const std::string& strFamily) = 0;
};

// The text as drawn with tail truncation into fWidth: itself when it fits on
// one line, else its longest prefix (whole characters) followed by "…" that
// fits; "" when not even "…" fits.
std::string TruncateTail(ITextMeasurer& m, const std::string& strUtf8, const CFontDesc& font,
                         double fWidth);

// The same for styled text: the longest prefix (whole characters) followed
// by "…" in the style of the last character kept (of the first character
// when none is kept).
CStyledText TruncateStyledTail(ITextMeasurer& m, const CStyledText& text, double fWidth);

// How a width compares with the room a fitted text has.
enum EFitRule : int {
    kFitStrictlyLess = 0,  // the width must be below the room
    kFitAtMost = 1,        // the width may equal the room
};

// Font fitting in whole points: tries the sizes nFrom, nFrom - 1, ...
// nDownTo of the font's family and weight in turn, measuring the text on one
// line, and returns the first size whose width fits fMaxWidth by the rule;
// fFallback, unmeasured, when none does (and when nFrom < nDownTo).
double FitFontSize(ITextMeasurer& m, const std::string& strUtf8, const CFontDesc& font,
                   double fMaxWidth, int nFrom, int nDownTo, double fFallback, EFitRule nRule);

// The measurer views use: the one a backend installed (or a test, such as a
// CFakeTextMeasurer). With none installed the call is a failed check (see
// MainThread.h; refused, it measures with a fake). The measurer is not
// owned; SetTextMeasurer(nullptr) removes it.
ITextMeasurer& TextMeasurer();
void SetTextMeasurer(ITextMeasurer* pMeasurer);

}  // namespace tk
