// The value pass of the intraday chart view: the price-pane range with the
// volume, open-interest and call-auction scales (calZB2), the axis texts
// and captions made from them (calIt), and the short value texts the
// legends share (formatVol, GetJsHq).
//
// Every price text takes the quote's decimals as a precision (HubDecimals:
// 2 outside 0 to 5), never as part of a format. No scale field is left a
// NaN or an infinity: a value that overflows reads as 0, the "no price"
// scale.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/util/QimUtil.h"

namespace {

// Market types of getMarketTypeFromSetCode.
constexpr int16_t kTypeDomestic = 100;
constexpr int16_t kTypeHongKong = 101;
constexpr int16_t kTypeFutures = 102;
constexpr int16_t kTypeLargeUnit = 104;
constexpr int16_t kTypeLargeUnit2 = 105;

// A quote price is usable above this (compared in double precision).
constexpr double kUsableScale = 0.00001;
constexpr double kSmallScaleVolume = 100000;
constexpr float kMinRightBlank = 35;
constexpr float kAxisLabelWidth = 150;
constexpr float kNoticeWidth = 190;
constexpr int kOverlayMarkerTag = 7420;
constexpr int kVolumeCaptionTag = 1;
constexpr int kIndexWholePrice = 1000;

bool Usable(double f) {
    return std::isfinite(f) && f > kUsableScale;
}

double Fin(double f) {
    return std::isfinite(f) ? f : 0.0;
}

// The value as a scale field: 0 when it is not a finite float.
float ToField(double f) {
    return std::isfinite(f) && std::fabs(f) <= FLT_MAX ? static_cast<float>(f) : 0.0F;
}

// "%.1f" of the value over the unit, with the unit's character.
std::string InUnit(double f, double fUnit, const char* pszUnit) {
    return zst::Format("%.1f", f / fUnit) + pszUnit;
}

void SetText(QimLabelBase* pLabel, const std::string& text) {
    if (pLabel != nullptr) pLabel->setText(text);
}

void SetAlpha(tk::CView* pView, float fAlpha) {
    if (pView != nullptr) pView->SetAlpha(fAlpha);
}

void SetLabelFrame(NSLabelEx* pLabel, const tk::CRect& frame, long nAlignment) {
    if (pLabel == nullptr) return;
    pLabel->SetFrame(frame);
    pLabel->setAlignment(nAlignment);
}

tk::CSize Measure(const std::string& text, const tk::CFontDesc* pFont, float fVersion) {
    return QimNSString::sizeWithMyFont(text, pFont, fVersion);
}

// The label's font: the largest of the sizes in which its text is at most
// its width − 2 wide, else the fallback.
void FitLabelFont(NSLabelEx* pLabel, std::initializer_list<double> sizes, double fFallback,
                  float fVersion) {
    if (pLabel == nullptr) return;
    const double fRoom = std::trunc(pLabel->Frame().size.width) - 2;
    for (double fSize : sizes) {
        const tk::CFontDesc font = QimNSFont::qimFontOfSize(fSize, false);
        if (Measure(pLabel->text(), &font, fVersion).width <= fRoom) {
            pLabel->setFont(font);
            return;
        }
    }
    pLabel->setFont(QimNSFont::qimFontOfSize(fFallback, false));
}

// Places the overlay label's marker 5 points in from its right edge,
// centred vertically, in front.
void PlaceOverlayMarker(NSLabelEx& label) {
    tk::CView* pMarker = label.ViewWithTag(kOverlayMarkerTag);
    if (pMarker == nullptr) return;
    const tk::CRect r = pMarker->Frame();
    const tk::CRect l = label.Frame();
    pMarker->SetFrame(tk::CRect(l.size.width - r.size.width - 5,
                                (l.size.height - r.size.height) * 0.5, r.size.width,
                                r.size.height));
    QimNSViewEx::bringSubviewToFront(label, pMarker);
}

// The caption label with tag 1 among the caption row ("成交量 ").
NSLabelEx* VolumeCaption(EQimZstView& view) {
    for (const tk::TRef<NSLabelEx>& label : view.titleArray)
        if (label && label->Tag() == kVolumeCaptionTag) return label.get();
    return nullptr;
}

tk::CColor UpDownColour(const EQimZstView& view, double f, double fReference) {
    if (!view.eGetData) return tk::CColor::Black();
    const tagEQIMCLRCFG& cfg = view.eGetData->Colorcfg();
    return EQimGetData::GetNSColor(f > fReference   ? cfg.HQ_KPCOLOR
                                   : f < fReference ? cfg.HQ_KNCOLOR
                                                    : cfg.HQ_LEVELCOLOR);
}

// The notice of a quote delay or of the data provider in CCLLabel
// (markets of types 101 and 103 to 105).
void WriteNotice(EQimZstView& view, int16_t nType) {
    NSLabelEx* pLabel = view.CCLLabel.get();
    const EQimSinHqInfo& q = *view.currInfo;
    const float fVersion = view.eGetData ? static_cast<float>(view.eGetData->fiosversion()) : 0.0F;
    const bool bBroker = view.m_custom && view.m_custom->bbrkfflag();
    bool bWritten = false;
    if (q.ndelaymin < 1) {
        if (view.m_custom && view.m_custom->m_nggqsflag() != 0 && view.m_appDelegate &&
            view.m_appDelegate->GetGgL2Hqflag() && nType == kTypeHongKong) {
            view.m_bysflag = true;
            SetText(pLabel, zst::F("行情由Qim公司提供"));
            bWritten = true;
        }
    } else {
        view.m_bysflag = true;
        char sz[200];
        if (view.eGetData && view.eGetData->m_nggqsflag() == 1 && nType == kTypeHongKong)
            std::snprintf(sz, sizeof(sz), "数据至少延时%lli分钟(行情由Qim公司提供)",
                          static_cast<long long>(q.ndelaymin));
        else
            std::snprintf(sz, sizeof(sz), "行情延时最少%lli分钟",
                          static_cast<long long>(q.ndelaymin));
        SetText(pLabel, bBroker ? zst::F(sz) : std::string());
        bWritten = true;
    }
    if (pLabel != nullptr) {
        if (bWritten) {
            pLabel->setAlpha(1.0F);
            FitLabelFont(pLabel, {10, 9}, 8, fVersion);
        }
        const tk::CRect r = pLabel->Frame();
        const float x = static_cast<float>(view.viewWidth) - 200 -
                        (view.m_bbrkfmode && view.m_bdynaMode ? view.m_nrightblank : 0);
        pLabel->SetFrame(tk::CRect(x, r.origin.y, kNoticeWidth, r.size.height));
    }
    SetAlpha(view.CCLValue.get(), 0);
}

// The captions of the last stored minute: time, price, average, change,
// and the volume with the open interest or the notice by market type.
void WriteLastMinuteCaptions(EQimZstView& view, const EQimSinHqInfo& q, int16_t nType,
                             int32_t nDecimals, double fClose) {
    const Minute_Unit& last = view.m_MinuteData.back();
    if (view.lTime) view.lTime->setText(view.getTimeFromMinute(last.minute));
    if (view.lNow) {
        view.lNow->setText(HubPriceText(Fin(last.now), nDecimals));
        view.lNow->setTextColor(UpDownColour(view, last.now, fClose));
    }
    if (view.lAve) {
        view.lAve->setText(HubPriceText(Fin(last.average), nDecimals));
        view.lAve->setTextColor(UpDownColour(view, last.average, fClose));
    }
    if (view.lZaf) {
        // Without a previous close there is no change to show.
        std::string zaf;
        if (fClose > kUsableScale && std::isfinite(last.now)) {
            const int32_t nZafDecimals = q.dataPreMac >= 0 && q.dataPreMac <= 3 ? 2 : 3;
            zaf = HubPriceText((last.now - fClose) * 100 / fClose, nZafDecimals) + "%";
        }
        view.lZaf->setText(zaf);
        view.lZaf->setTextColor(UpDownColour(view, last.now, fClose));
    }

    const uint32_t N = last.nowvol;
    const double fN = N;
    const bool bSmall = N < kSmallScaleVolume + 1;
    const auto Whole = [](double f) { return zst::Format("%.0f", f); };
    const auto Count = [](uint32_t n) { return std::to_string(n); };
    const auto Big = [&](std::string small) {
        return fN > zst::kYi ? InUnit(fN, zst::kYi, "亿")
               : bSmall      ? small
                             : InUnit(fN, zst::kWan, "万");
    };
    // Index volumes of type 100 count turnover in hundreds.
    const auto VolText = [&]() -> std::string {
        if (nType == kTypeDomestic && q.zsflag)
            return bSmall ? Whole(fN * 100) : InUnit(fN * 100, zst::kWan, "万");
        if (nType == kTypeDomestic || (nType == kTypeFutures && !q.zsflag))
            return bSmall ? Count(N) : InUnit(fN, zst::kWan, "万");
        return Big(q.zsflag ? Whole(fN) : Count(N));
    };
    const bool bNotice = nType != kTypeDomestic && nType != kTypeFutures;
    if (nType == kTypeFutures && view.CCLValue) {
        const int32_t I = last.volinstock;
        view.CCLValue->setText(zst::F(I <= kSmallScaleVolume
                                          ? std::to_string(I)
                                          : InUnit(static_cast<double>(I), zst::kWan, "万")));
    }
    if (nType == kTypeFutures && !q.zsflag) {
        SetText(view.CCLLabel.get(), zst::F("持仓量 "));
        SetAlpha(view.CCLLabel.get(), 1.0F);
        SetAlpha(view.CCLValue.get(), 1.0F);
    } else if (!bNotice) {
        SetAlpha(view.CCLLabel.get(), 0);
        SetAlpha(view.CCLValue.get(), 0);
    }
    if (NSLabelEx* pCaption = VolumeCaption(view))
        pCaption->setText(zst::F(q.zsflag && nType != kTypeFutures ? "成交额 " : "成交量 "));
    if (view.lVol) view.lVol->setText(zst::F(VolText()));
    if (bNotice) WriteNotice(view, nType);
}

}  // namespace

// --- Value texts ------------------------------------------------------------

std::string EQimZstView::formatVol(float fVol) {
    const int16_t nType =
        getMarketTypeFromSetCode(static_cast<int16_t>(currInfo ? currInfo->setcode : 0));
    if (nType < kTypeDomestic || nType > kTypeLargeUnit2) return std::string();
    double fUnit = 1;
    if (!m_zqdm.empty() && m_tcalc != nullptr)
        fUnit = m_tcalc->GetVolUnitOfSecurity(
            static_cast<int16_t>(currInfo ? currInfo->setcode : 0), m_zqdm.c_str());
    double a = static_cast<float>(Fin(fUnit) * Fin(fVol));
    if (nType == kTypeDomestic && m_strbreedlb == "BREED_ZS") a /= 100;
    if (a > zst::kYi) return InUnit(a, zst::kYi, "亿");
    if (a > zst::kWan) return InUnit(a, zst::kWan, "万");
    return zst::Format("%.0f", a);
}

std::string EQimZstView::GetJsHq(int32_t nField) {
    const EQimSinHqInfo info = currInfo.value_or(EQimSinHqInfo::initWithInfo(EQimSinHqInfo()));
    if (nField == 16) return HubPriceText(Fin(info.fjj), HubDecimals(info.xsflag));
    if (nField != 9) return std::string();
    const double v = Fin(info.volume);
    if (v >= zst::kYi) return InUnit(v, zst::kYi, "亿");
    if (v >= kSmallScaleVolume) return InUnit(v, zst::kWan, "万");
    if (v > 0) return zst::Format("%.0f", v);
    return "0";
}

bool EQimZstView::IsJjzqflag() {
    for (const char* psz :
         {"JYSJJ", "ZQHG", "ABOTHER", "FUND", "BFUND", "SMFUND", "QSFUND", "QSBFUND"})
        if (m_gglb == psz) return true;
    return false;
}

// --- Price-pane range --------------------------------------------------------

void EQimZstView::calZB2() {
    static const EQimSinHqInfo kNoQuote = EQimSinHqInfo::initWithInfo(EQimSinHqInfo());
    const EQimSinHqInfo& q = currInfo ? *currInfo : kNoQuote;
    const double fClose = Fin(q.closeP);
    const double fMaxP = Fin(q.maxP);
    const double fMinP = Fin(q.minP);
    const bool bLimitScale = m_custom && m_custom->m_nzst_cordsys() == 1 && !m_bduorzst;
    const int16_t nType = getMarketTypeFromSetCode(static_cast<int16_t>(q.setcode));

    // 1. Initial bounds: the limit prices, or the day's high and low.
    double H = Usable(fMaxP) ? fMaxP : fClose;
    double L = Usable(fMinP) ? fMinP : fClose;
    if (bLimitScale) {
        if (Fin(q.fztj) >= 0.0001) H = q.fztj;
        if (Fin(q.fdtj) >= 0.0001) L = q.fdtj;
    }

    // 2. Traded minutes widen the range and give the volume and
    // open-interest extremes.
    // Every bound so far is a float value, so the extremes are taken in
    // float, which is exact.
    uint32_t V = 0;
    int32_t nCclMax = 0;
    int32_t nCclMin = 0;
    float fHigh = static_cast<float>(H);
    float fLow = static_cast<float>(L);
    for (size_t i = 0; i < m_MinuteData.size(); ++i) {
        const Minute_Unit& m = m_MinuteData[i];
        if (m.nowvol == 0 || !(m.now > static_cast<float>(kUsableScale)) || std::isinf(m.now))
            continue;
        if (m_bduorzst && (!FmlIsValid(m_fbaseprice) || !std::isfinite(m_fbaseprice)))
            m_fbaseprice = m.now;
        if (i == 0) nCclMin = m.volinstock;
        fHigh = std::max(fHigh, m.now);
        fLow = std::min(fLow, m.now);
        V = std::max(V, m.nowvol);
        nCclMax = std::max(nCclMax, m.volinstock);
        if (m.volinstock > 0 && m.volinstock < nCclMin) nCclMin = m.volinstock;
    }
    H = fHigh;
    L = fLow;

    // 3. Half-range about the close, with a floor by market.
    double D = std::max(std::fabs(H - fClose), std::fabs(L - fClose));
    double fFloor = q.zsflag ? 0.01 : 0.002;
    if (nType == kTypeLargeUnit) {
        const double r = L > 0.01 ? (H - L) / L : 0.01;
        fFloor = r >= 0.1 ? 0.01 : r >= 0.01 ? 0.0015 : r >= 0.0001 ? 0.00015 : r;
    }
    if (!(D > fClose * fFloor)) D = fClose * fFloor;

    // 4. Average repairs and the traded range. A value that is not a
    // finite number is repaired as a missing one.
    if (!m_MinuteData.empty() && !bLimitScale) {
        const double T = fClose * 0.15 + D;
        // Written as "not good" so that a NaN is bad too.
        const auto Far = [&](float f) { return !(f >= 0.001 && std::fabs(f - fClose) <= T); };
        Minute_Unit* const p = m_MinuteData.data();
        const size_t n = m_MinuteData.size();
        if (!(p[0].now >= 0.001) || std::isinf(p[0].now))
            p[0].now = p[0].average = static_cast<float>(fClose);
        if (Far(p[0].average)) p[0].average = static_cast<float>(fClose);
        for (size_t k = 1; k < n; ++k)
            if (Far(p[k].average)) p[k].average = p[k - 1].average;
        float fHi = std::max(p[0].now, p[0].average);
        float fLo = std::min(p[0].now, p[0].average);
        for (size_t k = 1; k < n; ++k) {
            Minute_Unit& m = p[k];
            if (!(m.now >= static_cast<float>(kUsableScale)) || std::isinf(m.now))
                m.now = p[k - 1].now;
            const float fLower = std::min(m.now, m.average);
            fHi = std::max({fHi, m.now, m.average});
            fLo = std::min(fLo, fLower);
            if (fLo <= 0) fLo = fLower;
        }
        H = fHi;
        L = fLo;
    }

    // 5. The close inside the range, the quote's extremes or first bid
    // before the first trade, and the range symmetric about the close.
    if (!m_bduorzst) {
        H = std::max(H, fClose);
        if (L <= 0 || L > fClose) L = fClose;
        if (!Usable(fMaxP) && !Usable(fMinP)) {
            const double fBid = q.buyP.empty() ? 0.0 : Fin(std::strtod(q.buyP[0].c_str(), nullptr));
            if (Usable(fBid)) {
                H = std::max(H, fBid);
                L = std::min(L, fBid);
            }
        } else {
            if (Usable(fMaxP) && fMaxP > H) H = fMaxP;
            if (Usable(fMinP) && fMinP < L) L = fMinP;
        }
        const double M = (H + L) / 2;
        if (M - fClose > 0.001)
            L = 2 * fClose - H;
        else if (M - fClose < -0.001)
            H = 2 * fClose - L;
    }

    // 6. The call auction's prices and volumes.
    if (IsJhjjFlag()) {
        double fMaxJhjj = 0;
        for (const std::vector<Jhjj_Unit>* pList : {&m_JhjjData, &m_SpjjData}) {
            for (const Jhjj_Unit& point : *pList) {
                if (std::isfinite(point.fPrice)) {
                    H = std::max<double>(H, point.fPrice);
                    L = std::min<double>(L, point.fPrice);
                }
                fMaxJhjj = std::max(fMaxJhjj, std::fabs(static_cast<double>(point.dwLeaveQty)) +
                                                  static_cast<double>(point.dwVolume));
            }
        }
        m_dmaxJhjjVol = ToField(fMaxJhjj * 1.2);
    }

    // 7. The axis step, at least one unit of the shown decimals.
    double fStep = (H - L) * 0.25;
    bool bForced = false;
    if (q.zsflag) {
        if (fStep < 1.0) {
            fStep = std::min(1.0, H * 0.01);
            bForced = true;
        }
    } else if (fStep < 0.01 && q.dataPreMac == 2) {
        fStep = 0.01;
        bForced = true;
    } else if (fStep < 0.001 && q.dataPreMac == 3) {
        fStep = 0.001;
        bForced = true;
    } else if (fStep < 0.0001 && q.dataPreMac == 4) {
        fStep = 0.0001;
        bForced = true;
    }
    m_dPriceStep = ToField(fStep);

    // 8. A forced step spans two steps each side of the close.
    if (bForced && nType != kTypeLargeUnit && !m_bduorzst && !bLimitScale) {
        H = fClose + 2 * fStep;
        L = fClose - 2 * fStep;
    }

    // 9. The overlaid index, scaled to this security's base price.
    if (!m_MinuteData_LayZs.empty() && m_custom && m_custom->m_nautolayType_zst() > 0 &&
        (m_bqimvertmode || m_custom->bbrkfflag() || m_bheriflag) && !m_bduorzst && !m_bhisflag &&
        IsRightLay()) {
        const auto Valid = [](float f) {
            return FmlIsValid(f) && std::isfinite(f) && f > kUsableScale;
        };
        const double B = m_fbaseprice;
        if (Valid(m_fbaseprice_layzs)) {
            const double fBase = m_fbaseprice_layzs;
            if (Valid(m_maxprice_layzs))
                H = std::max(H, B * ((m_maxprice_layzs - fBase) / fBase + 1));
            if (Valid(m_minprice_layzs))
                L = std::min(L, B * ((m_minprice_layzs - fBase) / fBase + 1));
        }
    }

    // 10. A bottom of 0 becomes one unit of the decimals.
    double fMax = H;
    double fMin = L;
    if (fMin < kUsableScale) {
        if (q.xsflag == 2) fMin = 0.01;
        if (q.xsflag == 3) fMin = 0.001;
        if (q.xsflag == 4) fMin = 0.0001;
    }

    // 11. Margins: half a percent in multi-day mode, else a flat side
    // mirrors the other.
    if (m_bduorzst) {
        fMax *= 1.005;
        fMin *= 0.995;
    } else {
        const double fUp = std::fabs(fMax - fClose);
        const double fDown = std::fabs(fClose - fMin);
        if (fUp < kUsableScale && fDown < kUsableScale) {
            fMax = fClose * 1.005;
            fMin = fClose * 0.995;
        } else if (fUp < kUsableScale && Usable(fClose)) {
            fMax = fClose * (fDown / fClose + 1);
        } else if (fDown < kUsableScale && Usable(fClose)) {
            fMin = fClose * (1 - fUp / fClose);
        }
    }

    // 12. Volume and open-interest scales.
    m_dMaxVol = ToField(V * 1.1 / (q.zsflag ? 100.0 : 1.0));
    m_dMaxCCL = ToField(nCclMax * 1.01);
    m_dMinCCL = ToField(nCclMin * 0.98);

    // 13. No price at all: no price scale.
    if (!Usable(fClose) && !Usable(Fin(q.nowP))) fMax = fMin = 0;
    m_dMaxPrice = ToField(fMax);
    m_dMinPrice = ToField(fMin);
    if (!std::isfinite(m_fbaseprice)) m_fbaseprice = 0;

    calZBFromTcalc();
}

// --- The value pass ------------------------------------------------------------

void EQimZstView::calIt() {
    const float fVersion = eGetData ? static_cast<float>(eGetData->fiosversion()) : 0.0F;
    const bool bBroker = m_custom && m_custom->bbrkfflag();
    static const EQimSinHqInfo kNoQuote = EQimSinHqInfo::initWithInfo(EQimSinHqInfo());

    // 1. The overlay caption.
    const bool bOverlay =
        !m_MinuteData_LayZs.empty() && m_custom && m_custom->m_nautolayType_zst() > 0 &&
        (m_bqimvertmode || bBroker || m_bheriflag) && !m_bduorzst && !m_bhisflag && IsRightLay();
    const float fSettingVersion = m_custom ? m_custom->fiosversion() : 0.0F;
    const std::string zsname = currInfo ? currInfo->zsname_zst.value_or("") : std::string();
    if (bOverlay && bBroker) {
        if (m_laylabel) {
            m_laylabel->setText(zsname);
            FitLabelFont(m_laylabel.get(), {11, 10, 9}, 8, fSettingVersion);
            PlaceOverlayMarker(*m_laylabel);
            QimNSViewEx::bringSubviewToFront(*this, m_laylabel.get());
        }
        SetText(m_zsnameLabel.get(), "");
    } else if (bOverlay) {
        if (m_zsnameLabel && m_laylabel) {
            const tk::CRect lay = m_laylabel->Frame();
            m_zsnameLabel->SetFrame(
                tk::CRect(lay.origin.x - 55, lay.origin.y, 45, lay.size.height));
            const bool bRoom =
                m_topzblabel && m_topzblabel->Frame().MaxX() + 5 <= lay.origin.x - 55;
            m_zsnameLabel->setText(bRoom ? "X " + zsname : "");
            FitLabelFont(m_zsnameLabel.get(), {11, 10, 9}, 8, fSettingVersion);
            m_zsnameLabel->setAlpha(1.0F);
            QimNSViewEx::bringSubviewToFront(*this, m_zsnameLabel.get());
            QimNSViewEx::bringSubviewToFront(*this, m_laylabel.get());
        }
    } else {
        SetText(m_zsnameLabel.get(), "");
        if (bBroker && m_laylabel) {
            m_laylabel->setText("叠加");
            PlaceOverlayMarker(*m_laylabel);
        }
        // Above the click-catcher only while that one is hidden (or not made).
        if (m_laylabel && (!m_alphaView || m_alphaView->Alpha() == 0.0F))
            QimNSViewEx::bringSubviewToFront(*this, m_laylabel.get());
    }

    // 2. Start of the pass.
    m_nlastrightblank = static_cast<int32_t>(m_nrightblank);
    m_nlastleftblank = m_nleftblank;
    const EQimSinHqInfo& q0 = currInfo ? *currInfo : kNoQuote;
    const int16_t nType = getMarketTypeFromSetCode(static_cast<int16_t>(q0.setcode));
    const bool bJhjj = IsJhjjFlag();
    const bool bNoPrice = !(Fin(q0.closeP) >= kUsableScale) && !(Fin(q0.nowP) >= kUsableScale);
    const bool bNoDpyd = IsNoDpydAxis();
    calZB2();
    // calZB2 reads the quote only; the copy may not move, but read it anew.
    const EQimSinHqInfo& q = currInfo ? *currInfo : kNoQuote;
    const double fClose = Fin(q.closeP);

    // 3. The price decimals; an index of 1000 points or more shows none.
    int32_t nDecimals = HubDecimals(q.dataPreMac);
    if (q.zsflag && m_dMaxPrice >= kIndexWholePrice) nDecimals = 0;
    const auto Price = [nDecimals](double f) { return HubPriceText(f, nDecimals); };
    const bool bNoChange = !(fClose > kUsableScale);
    const auto Change = [fClose](double f) {
        return zst::Format("%.2f%%", (f - fClose) * 100 / fClose);
    };

    // 4. Price axis texts; the middle changes are read back from the shown
    // prices, so a change always matches its price.
    const bool bHideTop = m_bnoaxisflag || m_dMaxPrice < kUsableScale || bNoPrice || bNoDpyd;
    const bool bHideBottom = m_bnoaxisflag || m_dMinPrice < kUsableScale || bNoPrice || bNoDpyd;
    const auto Shown = [](bool bHide, const std::string& text) { return bHide ? "" : text; };
    const auto ChangeOf = [&](bool bHide, const std::string& price) {
        return bHide || bNoChange ? std::string() : Change(std::strtof(price.c_str(), nullptr));
    };
    // A text no label shows is not made, but for the two that size the
    // right blank of the ordinary layout.
    const bool bSizing = !m_bbrkfmode;
    const std::string maxText =
        aMaxP || bSizing ? Shown(bHideTop, Price(m_dMaxPrice)) : std::string();
    SetText(aMaxP.get(), maxText);
    if (aMaxZf) aMaxZf->setText(bHideTop || bNoChange ? std::string() : Change(m_dMaxPrice));
    if (aHMidP || aHMidZf) {
        const std::string text = Shown(bHideTop, Price(m_dMaxPrice - (m_dMaxPrice - fClose) * 0.5));
        SetText(aHMidP.get(), text);
        SetText(aHMidZf.get(), ChangeOf(bHideTop, text));
    }
    if (aLMidP || aLMidZf) {
        const std::string text = Shown(bHideBottom, Price(fClose - (fClose - m_dMinPrice) * 0.5));
        SetText(aLMidP.get(), text);
        SetText(aLMidZf.get(), ChangeOf(bHideBottom, text));
    }
    if (aMinP || aMinZf) {
        const std::string text = Shown(bHideBottom, Price(m_dMinPrice));
        SetText(aMinP.get(), text);
        SetText(aMinZf.get(), ChangeOf(bHideBottom, text));
    }
    if (aBaseP) {
        // In double: the sum of two large prices overflows a float.
        const double fBase =
            m_bduorzst ? (static_cast<double>(m_dMinPrice) + m_dMaxPrice) * 0.5 : fClose;
        aBaseP->setText(
            Shown(fBase < kUsableScale || m_bnoaxisflag || bNoPrice || bNoDpyd || m_bsmallxcmode,
                  Price(fBase)));
    }

    // 5. Right blank from the top price.
    if (bSizing)
        m_nrightblank = std::max(kMinRightBlank,
                                 static_cast<float>(Measure(maxText, nullptr, fVersion).width + 5));

    // 6. Volume axis texts.
    const double V = m_dMaxVol;
    const bool bLargeUnits = nType != kTypeDomestic && nType != kTypeFutures;
    const bool bHideMaxV = m_bnoaxisflag || bNoDpyd || m_bheriflag || m_bdpydflag ||
                           m_bhideftflag || m_bsmallxcmode ||
                           (nType == kTypeDomestic && !(Fin(q.volume) > kUsableScale));
    const bool bHideMidV = m_bnoaxisflag || bNoDpyd || m_bhideftflag;
    std::string maxV;
    if ((aMaxV || bSizing) && !bHideMaxV)
        maxV = zst::F(bLargeUnits && V > zst::kYi ? InUnit(V, zst::kYi, "亿")
                      : V <= kSmallScaleVolume    ? zst::Format("%.0f", V)
                                                  : InUnit(V, zst::kWan, "万"));
    SetText(aMaxV.get(), maxV);
    if (aMidV) {
        std::string midV;
        if (!bHideMidV && bLargeUnits)
            midV = V > 2 * zst::kYi            ? InUnit(V, 2 * zst::kYi, "亿")
                   : V > 2 * kSmallScaleVolume ? InUnit(V, 2 * zst::kWan, "万")
                                               : zst::Format("%.0f", V * 0.5);
        else if (!bHideMidV)
            midV = V <= kSmallScaleVolume ? zst::Format("%.0f", V * 0.5)
                                          : InUnit(V, 2 * zst::kWan, "万");
        aMidV->setText(bHideMidV ? std::string() : zst::F(midV));
    }

    // 7. Right blank from the top volume.
    if (bSizing)
        m_nrightblank =
            std::max(m_nrightblank, static_cast<float>(Measure(maxV, nullptr, fVersion).width + 5));

    const float T = titleHeight;
    const float S = perSecHeight;
    const float Z = GetZtZbHeight();
    if (!m_bbrkfmode) {
        // 8. The axis labels in the right blank.
        const float x0 = std::trunc(static_cast<float>(viewWidth) - m_nrightblank + 2);
        const float w = m_nrightblank - 3;
        const float h = T;
        const float t = static_cast<float>(Measure("111", nullptr, fVersion).height);
        SetLabelFrame(aMaxP.get(), tk::CRect(x0, T * 0.5F + 7, w, h), 0);
        SetLabelFrame(aHMidP.get(), tk::CRect(x0, S + T * 0.5F, w, h), 0);
        SetLabelFrame(aBaseP.get(), tk::CRect(x0, Z * 0.5F + T * 0.5F, w, h), 0);
        SetLabelFrame(aLMidP.get(), tk::CRect(x0, 3 * S + T * 0.5F, w, h), 0);
        SetLabelFrame(aMinP.get(), tk::CRect(x0, Z + (T - t) * 0.5F, w, h), 0);
        SetLabelFrame(aMaxV.get(),
                      m_bqimvertmode || m_bdpydflag
                          ? tk::CRect()
                          : tk::CRect(x0, 2 * T + Z - (T - t) * 0.5F, w, h),
                      0);
        SetLabelFrame(aMidV.get(), tk::CRect(x0, 5 * S + 1.5F * T, w, h), 0);
        SetLabelFrame(aMinV.get(), tk::CRect(x0, 6 * S + 1.5F * T, w, h), 0);
        for (NSLabelEx* pLabel : {aBaseZf.get(), aMaxZf.get(), aMinZf.get(), aHMidZf.get(),
                                  aLMidZf.get(), afullTip.get()})
            zst::Place(pLabel, tk::CRect());
        SetText(afullTip.get(), "");
    } else {
        // 9. The axis texts inside the chart at its left edge.
        zst::Place(VolumeCaption(*this), tk::CRect());
        zst::Place(lVol.get(), tk::CRect());
        zst::Place(CCLValue.get(), tk::CRect());
        const tk::CFontDesc* pFont = aMaxP && aMaxP->font() ? &*aMaxP->font() : nullptr;
        const float h = static_cast<float>(Measure("11.11", pFont, fVersion).height);
        const float x1 = bJhjj ? std::trunc(mySecWidth * m_fbaserate + 7) : 7;
        const float x2 =
            std::trunc(static_cast<float>(viewWidth) - m_nrightblank - kAxisLabelWidth - 2);
        const float top = GetZtZbTop();
        const float bottom = GetZtZbBottom();
        zst::Place(aBaseP.get(), tk::CRect(x1, top + Z * 0.5F - h, kAxisLabelWidth, h));
        SetLabelFrame(aMaxP.get(), tk::CRect(x1, top + 1, kAxisLabelWidth, h), 0);
        SetLabelFrame(aMinP.get(), tk::CRect(x1, bottom - h, kAxisLabelWidth, h), 0);
        SetLabelFrame(aMaxV.get(),
                      m_bqimvertmode || m_bheriflag || m_bdpydflag
                          ? tk::CRect()
                          : tk::CRect(x1, GetZbTop(), kAxisLabelWidth, h),
                      0);
        SetLabelFrame(aMaxZf.get(), tk::CRect(x2, top + 1, kAxisLabelWidth, h), 1);
        SetLabelFrame(aMinZf.get(), tk::CRect(x2, bottom - h, kAxisLabelWidth, h), 1);
        const float xNotice =
            static_cast<float>(viewWidth) - 200 - (m_bdynaMode ? m_nrightblank : 0);
        if (m_custom && m_custom->b3zstfxtflag())
            zst::Place(CCLLabel.get(),
                       tk::CRect(xNotice, GetZbTop() + S - 19 + 1, kNoticeWidth, 19));
        else
            zst::Place(CCLLabel.get(), tk::CRect(xNotice, GetZbTop() + 2, kNoticeWidth, h));
        zst::Place(aMinV.get(), tk::CRect());
        if (m_bdynaMode) {
            SetText(afullTip.get(), "");
            zst::Place(afullTip.get(), tk::CRect());
        } else if (m_bnofulltipflag) {
            ClearFullTip();
        } else if (afullTip) {
            afullTip->setText("");
            const tk::CRect minFrame = aMinP ? aMinP->Frame() : tk::CRect();
            SetLabelFrame(afullTip.get(),
                          tk::CRect(static_cast<float>(viewWidth / 2 + m_nleftblank) - 75,
                                    minFrame.origin.y, kAxisLabelWidth, minFrame.size.height),
                          2);
        }
    }

    // 10. Section widths when a blank changed.
    if (m_nrightblank != static_cast<float>(m_nlastrightblank) ||
        m_nleftblank != m_nlastleftblank) {
        const float W = static_cast<float>(viewWidth - m_nleftblank) - m_nrightblank;
        // A strip of no width keeps the last widths: no division by 0.
        if (bJhjj && m_ftotalnum > 0 && std::isfinite(W / m_ftotalnum))
            mySecWidth = perSecWidth = W / m_ftotalnum;
        perSecWidth = W / 6;
        if (m_bdynaMode && !m_bbrkfmode && m_bhasfxtbut && fxtbut) {
            fxtbut->SetFrame(
                tk::CRect(static_cast<float>(viewWidth) - m_nrightblank, 2, m_nrightblank, T - 4));
            QimNSViewEx::bringSubviewToFront(*this, fxtbut.get());
        }
        if (zstCross) {
            zstCross->perRowHeight = perSecHeight;
            // The strip's width counts in the strip-based section width.
            zstCross->fjhjj_offset = bJhjj ? m_fbaserate * mySecWidth : 0;
            zstCross->SetFrame(CrossFrame(true));
        }
    }

    // 11. The cross-hair's minute while it is shown, else the captions of
    // the last minute.
    if (IsZstCrossflag()) {
        showCrossInfo(zstCross->xPos + static_cast<float>(m_nleftblank) +
                      (bJhjj ? m_fbaserate * mySecWidth : 0.0F));
        return;
    }
    if (!m_MinuteData.empty()) WriteLastMinuteCaptions(*this, q, nType, nDecimals, fClose);

    // 12. The broker layout shows its own caption.
    if (m_bbrkfmode) {
        for (QimLabelBase* pLabel :
             {static_cast<QimLabelBase*>(VolumeCaption(*this)),
              static_cast<QimLabelBase*>(CCLValue.get()), static_cast<QimLabelBase*>(lVol.get()),
              static_cast<QimLabelBase*>(lZaf.get()), static_cast<QimLabelBase*>(lAve.get()),
              static_cast<QimLabelBase*>(lNow.get())})
            SetText(pLabel, "");
        if (!m_bysflag) SetText(CCLLabel.get(), "");
    }

    // 13.
    AutoProcessTitle();
}
