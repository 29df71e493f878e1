// The figures of the minute under the cross-hair: in the broker layout the
// detail box and the title labels, otherwise the price pane's captions; the
// volume also goes to the cross-hair window.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/ui/Font.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/DataDetailComponent.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

// Writes the price, change, average and volume of one minute into the labels, coloured by
// comparison with a reference price. showzstDetail checks the index and hands it to one of two
// writers, one for the broker layout and one for the ordinary captions. Both take the reference
// from FigReference and the volume text from FigVolume, and end by offering the volume to the
// cross-hair window. Both may also write to the minute itself: one without a traded price gets the
// reference as its average.
constexpr float kFigTraded = 0.00001F;
constexpr int32_t kFigDayMinutes = 240;
constexpr int32_t kFigDays = 5;
// One above the limit, because the rules compare with less-than: 100000 is still printed in full.
constexpr uint32_t kFigSmallVolume = 100001;
constexpr uint32_t kFigYiVolume = 100000001;
// The units as whole numbers: the volume rules divide in integers.
constexpr uint32_t kFigWan = static_cast<uint32_t>(zst::kWan);
constexpr uint32_t kFigYi = static_cast<uint32_t>(zst::kYi);
constexpr int16_t kFigTypeDomestic = 100;
constexpr int16_t kFigTypeHk = 101;
constexpr int16_t kFigTypeFutures = 102;
constexpr int16_t kFigTypeForeign = 103;
constexpr int16_t kFigTypeLast = 105;
constexpr int kFigSmallest = 9;
constexpr double kFigFallback = 8;
constexpr int kFigPriceFrom = 38;
constexpr int kFigChangeFrom = 14;
constexpr double kFigBigPrice = 28;
constexpr double kFigBigChange = 14;
// The broker layout's title labels.
constexpr size_t kFigPrice = 10;
constexpr size_t kFigChange = 14;
constexpr size_t kFigPercent = 15;
constexpr size_t kFigArrow = 16;

// Rule F: a float in 亿 or 万 with fewer decimals as it grows.
std::string FigRuleF(uint32_t v) {
    const float x = static_cast<float>(v);
    const bool bYi = x >= static_cast<float>(kFigYi);
    const float y = bYi ? x / static_cast<float>(kFigYi) : x / static_cast<float>(kFigWan);
    // The decimals follow the size of the quotient before rounding: 12345 gives 1.23万, 123456
    // gives 12.3万 and 1234567 gives 123万. Just under a limit the text can round up to it, as 99960
    // gives 10.00万.
    const char* pszFormat = y < 10    ? (bYi ? "%.2f亿" : "%.2f万")
                            : y < 100 ? (bYi ? "%.1f亿" : "%.1f万")
                                      : (bYi ? "%.0f亿" : "%.0f万");
    return zst::Format(pszFormat, y);
}

// Rule W: whole units, or whole 万 above 100000.
std::string FigRuleW(uint32_t v) {
    // The division drops the remainder: 100001 gives 10万 and 199999 gives 19万.
    return v < kFigSmallVolume ? std::to_string(v) : std::to_string(v / kFigWan) + "万";
}

// Rule Y: whole 亿 above 100000000, else rule W.
std::string FigRuleY(uint32_t v) {
    // Exactly 100000000 still falls to the smaller unit and reads 10000万; one more reads 1亿.
    return v >= kFigYiVolume ? std::to_string(v / kFigYi) + "亿" : FigRuleW(v);
}

// The volume text of a market type; none outside 100 to 105.
std::optional<std::string> FigVolume(int16_t nType, bool bIndex, uint32_t v) {
    // No value means the market type has no volume rule, which the callers treat differently: the
    // broker layout blanks the volume, the ordinary captions keep the text they had.
    if (nType < kFigTypeDomestic || nType > kFigTypeLast) return std::nullopt;
    if (nType == kFigTypeFutures) return FigRuleW(v);
    if (nType == kFigTypeDomestic) return bIndex ? FigRuleF(v) : FigRuleW(v);
    if (nType == kFigTypeHk || nType == kFigTypeForeign) return bIndex ? FigRuleF(v) : FigRuleY(v);
    return FigRuleF(v);
}

std::optional<tk::CColor> FigColour(const EQimZstView& v, float f, float fReference) {
    // Without a configuration source there is no colour at all, which differs from the level
    // colour of a price equal to its reference.
    if (!v.eGetData) return std::nullopt;
    const tagEQIMCLRCFG& cfg = v.eGetData->Colorcfg();
    return EQimGetData::GetNSColor(f > fReference   ? cfg.HQ_KPCOLOR
                                   : f < fReference ? cfg.HQ_KNCOLOR
                                                    : cfg.HQ_LEVELCOLOR);
}

// The largest system font from nFrom down to 9 points that fits the label
// less 2, else 8 points.
void FigFit(NSLabelEx& label, int nFrom) {
    const double f = tk::FitFontSize(tk::TextMeasurer(), label.text(), tk::SystemFont(nFrom),
                                     label.Frame().size.width - 2, nFrom, kFigSmallest,
                                     kFigFallback, tk::kFitAtMost);
    label.setFont(tk::SystemFont(f));
}

double FigWidth(const EQimZstView& v, const NSLabelEx& label) {
    // A label without a font of its own is measured as system font at 12 points.
    const tk::CFontDesc font = label.font().value_or(tk::SystemFont(12));
    return QimNSString::sizeWithMyFont(label.text(), &font, v.m_custom->fiosversion()).width;
}

NSLabelEx* FigTitle(const EQimZstView& v, size_t n) {
    // Yields null when the title list is too short, so every caller has to test the pointer before
    // use.
    return n < v.titleArray.size() ? v.titleArray[n].get() : nullptr;
}

void FigSetVol(EQimZstView& v, const std::string& text) {
    if (v.IsZstCrossflag() && !v.m_bqimvertmode) v.zstCross->SetVol(text);
}

// The reference price of minute i: broker layout, or the ordinary one.
float FigReference(const EQimZstView& v, size_t i, bool bBroker) {
    const float fClose = v.currInfo ? v.currInfo->closeP : 0.0F;
    // A single day always compares with the previous close, or with 0 while no security
    // information is there.
    if (!v.m_bduorzst) return fClose;
    if (bBroker) {
        const auto L =
            static_cast<uint32_t>(v.m_5zstans.jyminlen > 0 ? v.m_5zstans.jyminlen : kFigDayMinutes);
        // A list longer than five days keeps to the last day's close.
        const size_t nDay = std::min<size_t>(static_cast<uint32_t>(i) / L, kFigDays - 1);
        return v.m_5zstans.fClose[nDay];
    }
    // In the ordinary multi-day view each minute compares with the average of the one before it.
    // The first has no predecessor and takes the first day's close, which also keeps i - 1 in
    // range.
    return i == 0 ? v.m_5zstans.fClose[0] : v.m_MinuteData[i - 1].average;
}

void FigBroker(EQimZstView& v, size_t i, int32_t nReal) {
    Minute_Unit& M = v.m_MinuteData[i];
    const float R = FigReference(v, i, true);
    // Changes the stored minute, not a copy, and runs before showDetail so that the box receives
    // the filled-in average.
    if (M.now < kFigTraded) M.average = R;
    const EQimSinHqInfo* q = v.currInfo ? &*v.currInfo : nullptr;
    const int32_t nXs = q ? q->xsflag : 0;
    if (v.detailComponent) v.detailComponent->showDetail(M, q && q->zsflag, nXs, R);

    const int32_t nDecimals = HubDecimals(nXs);
    const bool bBig = v.m_custom->bbrkfflag() && v.m_bheriflag;
    const std::optional<tk::CColor> colour = FigColour(v, M.now, R);
    if (NSLabelEx* pPrice = FigTitle(v, kFigPrice)) {
        pPrice->setTextColor(colour);
        pPrice->setText(HubPriceText(M.now, nDecimals));
        if (bBig) {
            pPrice->setFont(tk::BoldSystemFont(kFigBigPrice));
            tk::CRect r = pPrice->Frame();
            // Measured only after text and font are set, since the width depends on both. The
            // change label further down takes its position from this frame.
            r.size.width = FigWidth(v, *pPrice) + 10;
            pPrice->SetFrame(r);
        } else {
            FigFit(*pPrice, kFigPriceFrom);
        }
    }
    NSLabelEx* pChange = FigTitle(v, kFigChange);
    NSLabelEx* pPercent = FigTitle(v, kFigPercent);
    NSLabelEx* pArrow = FigTitle(v, kFigArrow);
    if (pChange) pChange->setTextColor(colour);
    // Colours are handed from label to label, so the percent label needs the change label, and the
    // arrow needs the percent label, to be recoloured.
    if (pPercent && pChange) pPercent->setTextColor(pChange->getTextColor());
    if (pArrow && pPercent) pArrow->setTextColor(pPercent->getTextColor());

    std::string P;
    // Guards the division: with a reference of practically zero there is no percentage. For a
    // price of 10.25 against 10.00 the change is 0.25 and the percentage 0.25 * 100 / 10 = 2.5.
    if (R > kFigTraded) P = HubPriceText((M.now - R) * 100 / R, 2) + "%";
    const std::string change = HubPriceText(M.now - R, nDecimals);
    const bool bUp = M.now > R;
    if (pChange) pChange->setText(bUp ? "+" + change : change);
    if (pPercent) pPercent->setText(bUp ? "+" + P : P);
    if (pArrow) pArrow->setText(bUp ? "▲" : M.now < R ? "▼" : "");
    if (pChange && pPercent) {
        if (bBig) {
            pChange->setFont(tk::SystemFont(kFigBigChange));
            pPercent->setFont(tk::SystemFont(kFigBigChange));
            NSLabelEx* pPrice = FigTitle(v, kFigPrice);
            const tk::CRect price = pPrice ? pPrice->Frame() : tk::CRect();
            tk::CRect c = pChange->Frame();
            // Lays the two labels side by side from the price label. With the price at 100 and a
            // change text 40 wide, the change starts at 90 with width 45 and the percentage at 90
            // + 45 + 2 = 137.
            c = tk::CRect(price.origin.x - 10, c.origin.y, FigWidth(v, *pChange) + 5,
                          c.size.height);
            pChange->SetFrame(c);
            pPercent->SetFrame(tk::CRect(c.origin.x + c.size.width + 2, c.origin.y,
                                         FigWidth(v, *pPercent) + 5, c.size.height));
        } else {
            FigFit(*pChange, kFigChangeFrom);
            FigFit(*pPercent, kFigChangeFrom);
        }
    }

    const int16_t nType = v.getMarketTypeFromSetCode(static_cast<int16_t>(q ? q->setcode : 0));
    std::optional<std::string> V = FigVolume(nType, q && q->zsflag, M.nowvol);
    // Past the last minute received the volume is not the cursor's.
    if (nReal >= static_cast<int32_t>(v.m_MinuteData.size())) V = std::string();
    // Also sends an empty text, so that the window does not keep the volume of the minute shown
    // before.
    FigSetVol(v, V.value_or(std::string()));
}

void FigOrdinary(EQimZstView& v, size_t i) {
    Minute_Unit& M = v.m_MinuteData[i];
    const float R = FigReference(v, i, false);
    if (M.now < kFigTraded) M.average = R;
    const EQimSinHqInfo* q = v.currInfo ? &*v.currInfo : nullptr;
    if (v.lTime) v.lTime->setText(v.getTimeFromMinute(M.minute));
    if (v.lNow) v.lNow->setTextColor(FigColour(v, M.now, R));
    if (v.lZaf) v.lZaf->setTextColor(FigColour(v, M.now, R));
    if (v.lAve) v.lAve->setTextColor(FigColour(v, M.average, R));

    const int32_t nPre = q ? q->dataPreMac : 0;
    // A decimal count outside 0 to 3 is not used: prices then get 3 decimals, and so does the
    // percentage, which otherwise has 2.
    const bool bKnownPre = nPre >= 0 && nPre <= 3;
    const int32_t nDecimals = bKnownPre ? nPre : 3;
    if (v.lNow) v.lNow->setText(HubPriceText(M.now, nDecimals));
    if (v.lAve) v.lAve->setText(HubPriceText(M.average, nDecimals));
    if (v.lZaf) {
        std::string zaf;
        if (R > kFigTraded) zaf = HubPriceText((M.now - R) * 100 / R, bKnownPre ? 2 : 3) + "%";
        v.lZaf->setText(zaf);
    }

    const int16_t nType = v.getMarketTypeFromSetCode(static_cast<int16_t>(q ? q->setcode : 0));
    const bool bIndex = q && q->zsflag;
    // For a market type without a volume rule the whole block is skipped and the volume and
    // CCLValue labels keep their text.
    if (std::optional<std::string> vol = FigVolume(nType, bIndex, M.nowvol)) {
        if (v.lVol) v.lVol->setText(nType == kFigTypeDomestic && bIndex ? *vol : zst::F(*vol));
        if (nType == kFigTypeFutures && v.CCLValue) {
            const int32_t n = M.volinstock;
            // Same limit as the volume: 100000 is printed in full, 250000 gives 25万. The cast to
            // unsigned is reached only by values above the limit, so a negative number is printed
            // as it is.
            v.CCLValue->setText(
                zst::F(n < static_cast<int32_t>(kFigSmallVolume)
                           ? std::to_string(n)
                           : std::to_string(static_cast<uint32_t>(n) / kFigWan) + "万"));
        }
    }
    // Takes the text back from the label, so the window shows exactly what the caption shows,
    // including a text kept from before.
    FigSetVol(v, v.lVol ? v.lVol->text() : std::string());
    // Comes last, when all the captions have their new text.
    v.AutoProcessTitle();
}

}  // namespace

void EQimZstView::showzstDetail(int32_t nIndex, int32_t nReal) {
    // A past day's chart leaves both the labels and detailShowFlag untouched.
    if (m_bhisflag) return;
    // Raises the box only on the first call after a dismissal, not on every pointer move.
    if (!detailShowFlag) {
        detailShowFlag = true;
        if (zstCross && detailComponent) zstCross->BringSubviewToFront(detailComponent);
    }
    const auto nCount = static_cast<int32_t>(m_MinuteData.size());
    // The broker writer indexes the list directly, so only an index inside it may pass.
    if (m_bbrkfmode && m_bdynaMode && nIndex >= 0 && nIndex < nCount) {
        FigBroker(*this, static_cast<size_t>(nIndex), nReal);
        return;
    }
    // Needed before the clamp below, whose upper limit would be -1 for an empty list.
    if (nCount == 0) return;
    FigOrdinary(*this, static_cast<size_t>(std::clamp(nIndex, 0, nCount - 1)));
}
