// The system font by size and weight, and text measuring and drawing with a
// font and a colour that may be missing (the system font of 12 points,
// black). Measuring goes through tk::TextMeasurer(): the bounding size of the
// text wrapped in a box 310 points wide (or the given width), of unlimited
// height, with the font's leading counted; the empty text measures 0 × 0
// without asking the measurer. The version argument is the system version
// the caller read from the settings; text is measured and drawn one way on
// this platform whatever it is. Main thread only.
#pragma once

#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

class QimNSFont {
public:
    // The bold system font of that size when bBold is set, else the regular.
    static tk::CFontDesc qimFontOfSize(double fSize, bool bBold);

    QimNSFont() = delete;
};

class QimNSString {
public:
    static constexpr double kMeasureWidth = 310;
    static constexpr double kDefaultFontSize = 12;

    static tk::CSize sizeWithMyFont(const std::string& strText, const tk::CFontDesc* pFont,
                                    float fIosVersion);
    static tk::CSize sizeWithMyFont3(const std::string& strText, const tk::CFontDesc* pFont,
                                     float fIosVersion, double fMaxWidth);

    // Draws the text in the rectangle (word-wrapped, left-aligned unless
    // told otherwise) and returns sizeWithMyFont's size.
    static tk::CSize drawInMyRect(const std::string& strText, tk::IDrawContext& ctx,
                                  const tk::CRect& rect, const tk::CFontDesc* pFont,
                                  float fIosVersion, const tk::CColor* pColor);
    static tk::CSize drawInMyRect(const std::string& strText, tk::IDrawContext& ctx,
                                  const tk::CRect& rect, const tk::CFontDesc* pFont,
                                  tk::ELineBreak nLineBreak, float fIosVersion,
                                  const tk::CColor* pColor);
    static tk::CSize drawInMyRect(const std::string& strText, tk::IDrawContext& ctx,
                                  const tk::CRect& rect, const tk::CFontDesc* pFont,
                                  tk::ELineBreak nLineBreak, tk::ETextAlign nAlign,
                                  float fIosVersion, const tk::CColor* pColor);
    // Draws the text on one line from the point; returns sizeWithMyFont's size.
    static tk::CSize drawAtMyPoint(const std::string& strText, tk::IDrawContext& ctx, tk::CPoint pt,
                                   const tk::CFontDesc* pFont, float fIosVersion,
                                   const tk::CColor* pColor);

    QimNSString() = delete;
};
