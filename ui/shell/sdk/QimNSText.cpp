#include "ui/shell/sdk/QimNSText.h"

#include "platform/ui/TextMeasurer.h"

namespace {

tk::CFontDesc FontOrDefault(const tk::CFontDesc* pFont) {
    return pFont != nullptr ? *pFont : tk::SystemFont(QimNSString::kDefaultFontSize);
}

tk::CColor ColorOrDefault(const tk::CColor* pColor) {
    return pColor != nullptr ? *pColor : tk::CColor::Black();
}

}  // namespace

tk::CFontDesc QimNSFont::qimFontOfSize(double fSize, bool bBold) {
    return bBold ? tk::BoldSystemFont(fSize) : tk::SystemFont(fSize);
}

tk::CSize QimNSString::sizeWithMyFont(const std::string& strText, const tk::CFontDesc* pFont,
                                      float fIosVersion) {
    return sizeWithMyFont3(strText, pFont, fIosVersion, kMeasureWidth);
}

tk::CSize QimNSString::sizeWithMyFont3(const std::string& strText, const tk::CFontDesc* pFont,
                                       float /*fIosVersion*/, double fMaxWidth) {
    if (strText.empty()) return tk::CSize{0, 0};
    return tk::TextMeasurer().MeasureText(strText, FontOrDefault(pFont), fMaxWidth);
}

tk::CSize QimNSString::drawInMyRect(const std::string& strText, tk::IDrawContext& ctx,
                                    const tk::CRect& rect, const tk::CFontDesc* pFont,
                                    float fIosVersion, const tk::CColor* pColor) {
    return drawInMyRect(strText, ctx, rect, pFont, tk::kBreakWordWrap, tk::kAlignLeft, fIosVersion,
                        pColor);
}

tk::CSize QimNSString::drawInMyRect(const std::string& strText, tk::IDrawContext& ctx,
                                    const tk::CRect& rect, const tk::CFontDesc* pFont,
                                    tk::ELineBreak nLineBreak, float fIosVersion,
                                    const tk::CColor* pColor) {
    return drawInMyRect(strText, ctx, rect, pFont, nLineBreak, tk::kAlignLeft, fIosVersion, pColor);
}

tk::CSize QimNSString::drawInMyRect(const std::string& strText, tk::IDrawContext& ctx,
                                    const tk::CRect& rect, const tk::CFontDesc* pFont,
                                    tk::ELineBreak nLineBreak, tk::ETextAlign nAlign,
                                    float fIosVersion, const tk::CColor* pColor) {
    tk::CTextStyle style;
    style.font = FontOrDefault(pFont);
    style.color = ColorOrDefault(pColor);
    style.nAlign = nAlign;
    style.nLineBreak = nLineBreak;
    ctx.DrawText(strText, rect, style);
    return sizeWithMyFont(strText, pFont, fIosVersion);
}

tk::CSize QimNSString::drawAtMyPoint(const std::string& strText, tk::IDrawContext& ctx,
                                     tk::CPoint pt, const tk::CFontDesc* pFont, float fIosVersion,
                                     const tk::CColor* pColor) {
    ctx.DrawTextAtPoint(strText, pt, FontOrDefault(pFont), ColorOrDefault(pColor));
    return sizeWithMyFont(strText, pFont, fIosVersion);
}
