// The candlestick chart's bar detail box.
#include "ui/candle/DataFxtDetailComponent.h"

#include <cmath>
#include <cstdio>

#include "platform/ThreadCheck.h"
#include "platform/ui/Font.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr double kInset = 5;
constexpr double kTitleWidth = 50;
// Divisors for the units 亿 (a hundred million) and 万 (ten thousand) that end the volume and amount
// texts.
constexpr double kYi = 100000000;
constexpr double kWan = 10000;

// Selects the periods whose bars show a time of day next to the date. The initial showType 4 is
// not among them, so such a box shows year, month and day.
bool IsMinutePeriod(int32_t n) {
    return (n >= 0 && n <= 3) || n == 7 || n == 8;
}

}  // namespace

DataFxtDetailComponent::DataFxtDetailComponent(const tk::CRect& frame, QIMCoreSDKDelegateios* pSdk)
    : tk::CView(frame),
      titleArray{"时间",   "开盘价", "最高价", "最低价", "收盘价", "成交量",
                 "成交额", "涨跌",   "振幅",   "换手率", "流通股"},
      m_SDKDelegateios(pSdk) {
    // Without a hub both pointers stay null, so each use of them tests first.
    if (pSdk != nullptr) {
        m_custom = pSdk->GetCustomSetting();
        m_ColourInfo = pSdk->GetColorInfo();
    }
}

// Stores both bars together, because RowValues and PriceColour measure the bar against the
// previous one. Drawing happens later from these copies. setCurrInfo and setShowType request no
// redraw themselves, so call them before this method if the new bar is to be drawn with them.
void DataFxtDetailComponent::showDetail(const Analyse_Unit& bar, const Analyse_Unit& pre) {
    TK_CHECK_MAIN_THREAD();
    analyseInfo = bar.deepCopy();
    analyseInfoEx = pre.deepCopy();
    SetNeedsDisplay();
}

tk::CTextStyle DataFxtDetailComponent::getAttributes(const std::string& font, double fSize,
                                                     const tk::CColor& colour, int32_t nAlign) {
    (void)font;  // the system font whatever the name
    tk::CTextStyle style;
    style.font = tk::SystemFont(fSize);
    style.color = colour;
    style.nAlign = nAlign == 1 ? tk::kAlignRight : tk::kAlignLeft;
    style.nLineBreak = tk::kBreakTruncateTail;
    return style;
}

std::string DataFxtDetailComponent::getTimeFromMinute(int32_t nSeconds) {
    char buf[16];
    // Takes seconds despite the name: 34200 gives 34200 / 3600 = 9 and 1800 / 60 = 30, so "09:30".
    std::snprintf(buf, sizeof buf, "%02i:%02i", nSeconds / 3600, nSeconds % 3600 / 60);
    return buf;
}

std::string DataFxtDetailComponent::getDateFromMinute(int32_t nDate, int32_t nType) {
    // The date is split as the decimal digits yyyymmdd, and smaller numbers give "-". 20240315
    // becomes "2024/3/15" for a type above 0 and "3/15" otherwise, without zero padding.
    if (nDate < 999999) return "-";
    char buf[32];
    if (nType > 0)
        std::snprintf(buf, sizeof buf, "%i/%i/%i", nDate / 10000, nDate % 10000 / 100, nDate % 100);
    else
        std::snprintf(buf, sizeof buf, "%i/%i", nDate % 10000 / 100, nDate % 100);
    return buf;
}

// Gives no colour without a scheme or a previous bar; DrawRect then falls back to black. A price
// equal to the previous close gets the level colour.
std::optional<tk::CColor> DataFxtDetailComponent::PriceColour(float fValue) const {
    if (!m_ColourInfo || !analyseInfoEx) return std::nullopt;
    const float p = analyseInfoEx->closep;
    if (fValue > p) return m_ColourInfo->GGK_Up();
    if (fValue < p) return m_ColourInfo->GGK_Down();
    return m_ColourInfo->GGK_Level();
}

std::optional<double> DataFxtDetailComponent::Capital() const {
    const bool bTq = m_custom && m_custom->bvolTQ() != 0;
    // The bar's own fSettle comes first, with its sign dropped, unless bvolTQ is set; the snapshot
    // is the fallback. Both thresholds keep a value near zero from becoming the divisor of the
    // turnover rate.
    if (!bTq && analyseInfo && std::fabs(analyseInfo->fSettle) > 0.00001F)
        return std::fabs(analyseInfo->fSettle);
    if (currInfo && currInfo->ActiveCapital > 0.00001F) return currInfo->ActiveCapital;
    return std::nullopt;
}

std::vector<std::string> DataFxtDetailComponent::RowValues() const {
    // One text per title, all empty at first. The fixed indexes up to 10 here and the colour table
    // in DrawRect rely on titleArray keeping its eleven entries in this order.
    std::vector<std::string> rows(titleArray.size());
    if (!analyseInfo || !analyseInfoEx) return rows;
    const Analyse_Unit& a = *analyseInfo;
    const float P = analyseInfoEx->closep;
    // Three decimals unless the snapshot asks for two, so also when there is no snapshot.
    const int32_t nDecimals = currInfo && currInfo->xsflag == 2 ? 2 : 3;
    const char* F = nDecimals == 2 ? "%.2f" : "%.3f";
    const bool bIndex = currInfo && currInfo->zsflag;
    // Row 0: minute bars carry their minute of the day.
    if (IsMinutePeriod(showType)) {
        char t[16];
        // Here time counts minutes, unlike the argument of getTimeFromMinute: 570 gives "09:30".
        std::snprintf(t, sizeof t, "%02i:%02i", a.time / 60, a.time % 60);
        rows[0] = getDateFromMinute(a.date, 0) + " " + t;
    } else {
        rows[0] = getDateFromMinute(a.date, 1);
    }
    rows[1] = zst::Format(F, a.openp);
    rows[2] = zst::Format(F, a.highp);
    rows[3] = zst::Format(F, a.lowp);
    rows[4] = zst::Format(F, a.closep);
    double v = a.volumn;
    // Indices keep the raw volume. For others 25,000,000 becomes 250,000 and prints as "25.0万";
    // below 100,000 the number is printed in full, so 1,234,500 gives "12345".
    if (!bIndex) v /= 100;
    if (v >= kYi)
        rows[5] = zst::Format("%.1f亿", v / kYi);
    else if (v >= 100000)
        rows[5] = zst::Format("%.1f万", v / kWan);
    else if (v > 0)
        rows[5] = zst::Format("%.0f", v);
    else
        rows[5] = "0";
    const double amount = a.amount;
    if (amount >= kYi) {
        // Decimals shrink as the number grows, to keep the text short: an amount of 1,234,560,000
        // is 12.3456 and prints as "12.35亿".
        const double b = amount / kYi;
        if (b >= 10000)
            rows[6] = zst::Format("%.2f万亿", b / 10000);
        else if (b >= 1000)
            rows[6] = zst::Format("%.0f亿", b);
        else if (b >= 100)
            rows[6] = zst::Format("%.1f亿", b);
        else
            rows[6] = zst::Format("%.2f亿", b);
    } else {
        const double c = amount / kWan;
        if (c >= 1000)
            rows[6] = zst::Format("%.0f万", c);
        else if (c > 100)
            rows[6] = zst::Format("%.1f万", c);
        else
            rows[6] = zst::Format("%.2f万", c);
    }
    // A previous close that is not above 0 divides nothing.
    if (P > 0) {
        // Both percentages are relative to the previous close, the amplitude too. With closes of
        // 10.50 after 10.00 and two decimals the text is "0.50(5.00%)".
        rows[7] =
            zst::Format(F, a.closep - P) + "(" + zst::Format(F, (a.closep - P) * 100 / P) + "%)";
        rows[8] = zst::Format(F, a.highp - a.lowp) + "(" +
                  zst::Format(F, (a.highp - a.lowp) * 100 / P) + "%)";
    }
    // For an index the last two rows stay empty, so only their titles are drawn.
    if (!bIndex) {
        const std::optional<double> C = Capital();
        // Capital is in units of 10,000 shares and is scaled up to match the undivided volume:
        // 5,000,000 traded on a capital of 50,000 is 0.01, shown as "1.00%". Without a capital the
        // rows read "0.00%" and "0万".
        const double t = C ? a.volumn / (*C * 10000) : 0;
        rows[9] = zst::Format("%.2f", 100 * t) + "%";
        const double c = C.value_or(0);
        // As c already counts 万, dividing by 10,000 gives 亿: 50,000 prints as "5.00亿", while
        // exactly 10,000 still prints as "10000万".
        if (c > 1000000)
            rows[10] = zst::Format("%.0f亿", c / 10000);
        else if (c > 100000)
            rows[10] = zst::Format("%.1f亿", c / 10000);
        else if (c > 10000)
            rows[10] = zst::Format("%.2f亿", c / 10000);
        else
            rows[10] = zst::Format("%.0f万", c);
    }
    return rows;
}

void DataFxtDetailComponent::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    (void)rDirty;
    const tk::CRect r = Bounds();
    const double W = r.size.width, H = r.size.height;
    ctx.SetShouldAntialias(false);
    if (m_ColourInfo && m_ColourInfo->GGHQ4_LabBackColor()) {
        ctx.SetFillColor(*m_ColourInfo->GGHQ4_LabBackColor());
        ctx.FillRect(r);
    }
    if (!analyseInfo) return;
    ctx.SetStrokeColor(QimColorSet::sharedInstance().GetColor("SCGrid", "GGDivideColor"));
    ctx.SetLineWidth(0.5);
    // One unit less in width and height keeps the right and top border lines inside the bounds.
    ctx.StrokeRect(tk::CRect(r.origin.x, r.origin.y, W - 1, H - 1));
    ctx.SetShouldAntialias(true);

    const tk::CColor black = tk::CColor::Black();
    auto scheme = [&](const std::optional<tk::CColor>& c) { return c.value_or(black); };
    const tk::CColor label = m_ColourInfo ? scheme(m_ColourInfo->GGHQ4_LabTxtColor()) : black;
    const tk::CColor level = m_ColourInfo ? scheme(m_ColourInfo->GGK_Level()) : black;
    const tk::CColor volume = m_ColourInfo ? scheme(m_ColourInfo->GGKPanKou_VolumeColor()) : black;
    const Analyse_Unit& a = *analyseInfo;
    const std::vector<std::string> values = RowValues();
    // Indexed by row like the titles and values. The change row takes the close's colour, so its
    // colour agrees with the sign of the change.
    const tk::CColor colours[] = {label,
                                  scheme(PriceColour(a.openp)),
                                  scheme(PriceColour(a.highp)),
                                  scheme(PriceColour(a.lowp)),
                                  scheme(PriceColour(a.closep)),
                                  volume,
                                  level,
                                  scheme(PriceColour(a.closep)),
                                  level,
                                  level,
                                  level};
    for (size_t i = 0; i < titleArray.size(); ++i) {
        // Row 0 is the top band because y grows upwards. With a height of 220 it starts at 200 and
        // row 10 at 0, so a lower box cuts off the last rows.
        const double y = H - kRowHeight - kRowHeight * static_cast<double>(i);
        ctx.DrawText(titleArray[i], tk::CRect(kInset, y, kTitleWidth, kRowHeight),
                     getAttributes("", kFontSize, label, 0));
        if (!values[i].empty())
            ctx.DrawText(values[i], tk::CRect(kInset, y, W - 2 * kInset, kRowHeight),
                         getAttributes("", kFontSize, colours[i], 1));
    }
}
