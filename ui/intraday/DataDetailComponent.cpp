/*
 * Paints a box of captions with the figures of one minute beneath them, all computed at draw time
 * from the values showDetail stored. Captions and figures alternate down the box, each placed by
 * its distance from the top edge. DrawRect lays down background and border, then the captions,
 * then the figures if a minute has been given. An index drops one caption and its figure, and its
 * border is shortened to match.
 */
#include "ui/intraday/DataDetailComponent.h"

#include <cmath>

#include "platform/ui/DrawContext.h"
#include "platform/ui/Font.h"
#include "ui/config/ColourInfo.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr double kInset = 5;
// A caption and its figure take 20 points each, so captions repeat every 40.
constexpr double kRowStep = 40;
constexpr double kBorderWidth = 0.5;
// The index box leaves its last row out at the bottom.
constexpr double kIndexCut = 40;
constexpr float kAmountWan = 10000;

// One figure, collected first and drawn later, so that all of them go through the same
// right-aligned call.
struct DetailRow {
    double fBottom;  // from the top of the box: the row's bottom is h − fBottom
    std::string text;
    std::optional<tk::CColor> colour;
};

}  // namespace

DataDetailComponent::DataDetailComponent(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk)
    : tk::CView(frame) {
    // Only the captions common to both kinds; those for volume and amount depend on zsflag and are
    // added while drawing.
    titleArray = {"时间", "价位", "均价", "涨跌", "涨幅"};
    m_SDKDelegateios = pSdk;
    if (pSdk) m_ColourInfo = pSdk->GetColorInfo();
}

void DataDetailComponent::showDetail(const Minute_Unit& minute, bool bZsflag, int32_t nDataPre,
                                     float fClosep) {
    // The minute is copied, so the caller's may change or go away afterwards. Before the first
    // call the box shows captions alone.
    minuteInfo = minute;
    zsflag = bZsflag;
    dataPre = nDataPre;
    closep = fClosep;
    SetNeedsDisplay();
}

std::string DataDetailComponent::getTimeFromMinute(int32_t nMinute) {
    return zst::MinuteText(nMinute);
}

void DataDetailComponent::RightMouseDown(const tk::CEvent& e) {
    (void)e;
}

// Takes a price, not a difference, and compares it with closep. No scheme gives no colour, which
// is then drawn black.
std::optional<tk::CColor> DataDetailComponent::PriceColour(float fValue) const {
    if (!m_ColourInfo) return std::nullopt;
    if (fValue > closep) return m_ColourInfo->GGK_Up();
    if (fValue < closep) return m_ColourInfo->GGK_Down();
    return m_ColourInfo->GGK_Level();
}

void DataDetailComponent::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    (void)rDirty;
    // The rows stand on the whole box whatever part is redrawn.
    const tk::CRect r = Bounds();
    const double x = r.origin.x;
    const double y = r.origin.y;
    const double w = r.size.width;
    const double h = r.size.height;
    const std::optional<tk::CColor> labText =
        m_ColourInfo ? m_ColourInfo->GGHQ4_LabTxtColor() : std::nullopt;

    ctx.SaveGState();
    ctx.SetShouldAntialias(false);
    if (m_ColourInfo && m_ColourInfo->GGHQ4_LabBackColor()) {
        ctx.SetFillColor(*m_ColourInfo->GGHQ4_LabBackColor());
        ctx.FillRect(r);
    }
    ctx.SetStrokeColor(QimColorSet::sharedInstance().GetColor("SCGrid", "GGDivideColor"));
    ctx.SetLineWidth(kBorderWidth);
    // One point less in width and height keeps the right and top lines inside the box. For an
    // index the border starts 40 higher, under its last figure.
    ctx.StrokeRect(zsflag ? tk::CRect(x, y + kIndexCut, w - 1, h - kIndexCut - 1)
                          : tk::CRect(x, y, w - 1, h - 1));
    ctx.SetShouldAntialias(true);

    auto draw = [&](const std::string& text, double fBottom, const std::optional<tk::CColor>& c,
                    tk::ETextAlign nAlign) {
        tk::CTextStyle style;
        style.font = tk::SystemFont(kFontSize);
        style.color = c.value_or(tk::CColor::Black());
        style.nAlign = nAlign;
        style.nLineBreak = tk::kBreakTruncateTail;
        // In a box 280 high the first caption (20) lies at y = 260 to 280 and the time (40) just
        // below it, at 240 to 260.
        ctx.DrawText(text, tk::CRect(x + kInset, y + h - fBottom, w - 2 * kInset, kRowHeight),
                     style);
    };
    for (size_t i = 0; i < titleArray.size(); ++i)
        draw(titleArray[i], kRowHeight + kRowStep * static_cast<double>(i), labText,
             tk::kAlignLeft);
    if (zsflag) {
        draw("成交额", 220, labText, tk::kAlignLeft);
    } else {
        draw("成交量", 220, labText, tk::kAlignLeft);
        draw("成交额", 260, labText, tk::kAlignLeft);
    }

    if (minuteInfo) {
        const Minute_Unit& m = *minuteInfo;
        // Two decimals only when dataPre is exactly 2; every other value gives three.
        const int32_t nDecimals = dataPre == 2 ? 2 : 3;
        // Change and rate share this colour, since their sign follows from the same comparison of
        // now with closep. The average needs its own.
        const std::optional<tk::CColor> priceColour = PriceColour(m.now);
        const tk::CColor yellow = tk::CColor::Rgb(1, 1, 0);
        std::vector<DetailRow> rows = {
            {40, getTimeFromMinute(m.minute), labText},
            {80, HubPriceText(m.now, nDecimals), priceColour},
            {120, HubPriceText(m.average, nDecimals), PriceColour(m.average)},
            {160, HubPriceText(m.now - closep, nDecimals), priceColour},
        };
        // No rate against a reference that is not above 0.
        std::string rate;
        // With closep 10 and now 10.5 the rate is 0.5 * 100 / 10 = 5 percent. Otherwise the text
        // stays empty but its row is still added.
        if (closep > 0) rate = HubPriceText((m.now - closep) * 100 / closep, nDecimals) + "%";
        rows.push_back({200, rate, priceColour});
        if (zsflag) {
            rows.push_back({240, std::to_string(m.nowvol / 100) + "万", yellow});
        } else {
            rows.push_back({240, std::to_string(m.nowvol), yellow});
            // Computed in float from volume, price and a factor of 100. A volume of 50 at 12.6
            // gives 63000, shown as 6.3万; exactly 10000 is not above the limit and is shown in
            // full.
            const float a = static_cast<float>(m.nowvol) * m.now * 100;
            rows.push_back(
                {280,
                 a > kAmountWan ? zst::Format("%.1f万", a / kAmountWan) : zst::Format("%.1f", a),
                 yellow});
        }
        for (const DetailRow& row : rows)
            draw(row.text, row.fBottom, row.colour, tk::kAlignRight);
    }
    ctx.RestoreGState();
}
