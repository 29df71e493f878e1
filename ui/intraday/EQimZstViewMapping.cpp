// Value-to-position mapping of the intraday chart view: prices, volumes,
// open interest and call-auction volumes to y, y back to a price, a minute
// index to x and a minute of the day to its clock text.
//
// Every y mapping answers a finite coordinate or, for a value it cannot
// place, the formula engine's invalid-value marker: the line walks stop at
// such a point, and no NaN or infinity ever reaches a drawing context.
#include <cmath>
#include <cstdio>

#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/intraday/ZstShared.h"

namespace {

// Days of the multi-day chart; a day length when neither the answer nor the
// session table gives one.
constexpr int32_t kMultiDayCount = 5;
constexpr int32_t kFallbackDayMinutes = 240;
// Extra minutes of the bond-repurchase extension.
constexpr int32_t kZqhgExtraMinutes = 30;
// Volumes of an index are handed in hundredfold.
constexpr float kIndexVolumeDivisor = 100.0F;
// A volume scale at or below this is empty.
constexpr float kEmptyVolumeScale = 0.0001F;

// A distance k from the top of a pane h high kept 1 point inside it: first
// raised to 1, then lowered to h - 1.
float ClampInside(float k, float h) {
    if (k < 1.0F) k = 1.0F;
    if (k > h - 1.0F) k = h - 1.0F;
    return k;
}

// The coordinate, or the invalid-value marker when it is not finite.
float Placed(float y) {
    return std::isfinite(y) ? y : FmlInvalidValue();
}

bool IsBondRepurchase(const std::string& zqlb) {
    return zqlb == "ZQHG" || zqlb == "ZQOTHER";
}

// Top of the price pane: the pane's own in the broker layout, the caption
// row's height in the others.
float PriceTop(EQimZstView& v) {
    return v.m_bbrkfmode ? v.GetZtZbTop() : v.titleHeight;
}

// Distance of a price from the price pane's top on the centred scale: the
// previous close on the middle, the upper half scaled by max - close, the
// lower by close - min. A half without range puts prices beyond the close on
// that half's edge.
float CentredOffset(const EQimZstView& v, float fValue, float h) {
    const float fMax = v.m_dMaxPrice;
    const float fMin = v.m_dMinPrice;
    const float c = v.currInfo ? v.currInfo->closeP : 0.0F;
    if (fMax == fMin || fValue == c) return h / 2.0F;
    if (fValue > c) {
        if (fMax == c) return 0.0F;
        return (fMax - fValue) / (fMax - c) * h * 0.5F;
    }
    if (c == fMin) return h;
    return h * 0.5F + 0.5F * (c - fValue) / (c - fMin) * h;
}

bool IsIndex(const EQimZstView& v) {
    return v.currInfo && v.currInfo->zsflag;
}

// y of a volume in the volume pane; an empty scale puts it on the bottom.
float VolumeY(EQimZstView& v, float fValue) {
    const float h = v.GetZbHeight();
    const float m = v.m_dMaxVol;
    const float fVol = IsIndex(v) ? fValue / kIndexVolumeDivisor : fValue;
    float k = h;
    if (m > kEmptyVolumeScale) k = (m - fVol) / m * h;
    return Placed(v.GetZbTop() + ClampInside(k, h));
}

// Length of a call-auction bar in a strip n high.
float StripBar(const EQimZstView& v, float fValue, float n) {
    float fVol = std::fabs(fValue);
    if (IsIndex(v)) fVol /= kIndexVolumeDivisor;
    float k = 0.0F;
    if (v.m_dmaxJhjjVol != 0.0F) k = fVol / v.m_dmaxJhjjVol * n;
    k = ClampInside(k, n);
    // A bar that cannot be measured is no bar.
    return std::isfinite(k) ? k : 0.0F;
}

// Trading minutes of the shown security's day, with the bond-repurchase
// extension; 0 without a container or a session record.
int32_t TradingMinutes(EQimZstView& v) {
    if (v.m_delegate == nullptr) return 0;
    int32_t n =
        v.m_delegate->getTimeDistanceWithMarketID(static_cast<uint8_t>(v.m_nsetcode), v.m_zqdm);
    if (IsBondRepurchase(v.m_zqlb) && v.m_custom && v.m_custom->m_bzqhg_plustime() != 0)
        n += kZqhgExtraMinutes;
    return n;
}

}  // namespace

float EQimZstView::getYFromValue(float fValue, int32_t pOrv) {
    if (std::isnan(fValue)) return pOrv < 0 ? 0.0F : FmlInvalidValue();
    if (pOrv > 0) {
        const float h = GetZtZbHeight();
        return Placed(ClampInside(CentredOffset(*this, fValue, h), h) + PriceTop(*this));
    }
    if (pOrv == 0) return VolumeY(*this, fValue);
    return StripBar(*this, fValue, -static_cast<float>(pOrv));
}

float EQimZstView::getYFromValue1(float fValue, int32_t pOrv, int32_t nDay) {
    (void)nDay;
    if (std::isnan(fValue)) return FmlInvalidValue();
    if (pOrv == 0) return VolumeY(*this, fValue);
    const float h = GetZtZbHeight();
    float k = h / 2.0F;
    if (m_dMaxPrice != m_dMinPrice) k = (m_dMaxPrice - fValue) / (m_dMaxPrice - m_dMinPrice) * h;
    return Placed(ClampInside(k, h) + PriceTop(*this));
}

float EQimZstView::getYFromValue9(float fValue, int32_t pOrv) {
    if (std::isnan(fValue)) return pOrv < 0 ? 0.0F : FmlInvalidValue();
    if (pOrv > 0) {
        // Height above the pane's bottom, unclamped: prices outside the
        // range land outside [0, h].
        const float h = GetZtZbHeight();
        return Placed(h - CentredOffset(*this, fValue, h));
    }
    if (pOrv == 0) return VolumeY(*this, fValue);
    return StripBar(*this, fValue, -static_cast<float>(pOrv));
}

float EQimZstView::getYFromValue11(float fValue, float fOrv) {
    if (std::isnan(fValue)) return 0.0F;
    return StripBar(*this, fValue, -fOrv);
}

float EQimZstView::getCCLYFromValue(float fValue) {
    if (std::isnan(fValue)) return FmlInvalidValue();
    const float h = GetZbHeight();
    float k = h;
    if (m_dMaxCCL != m_dMinCCL) k = (m_dMaxCCL - fValue) / (m_dMaxCCL - m_dMinCCL) * h;
    return Placed(GetZbTop() + ClampInside(k, h));
}

float EQimZstView::getYPriceFromValue(float fY) {
    if (std::isnan(fY)) return 0.0F;
    const double fMax = m_dMaxPrice;
    const double fMin = m_dMinPrice;
    const double c = currInfo ? currInfo->closeP : 0.0;
    const double half = static_cast<double>(GetZtZbHeight()) / 2.0;
    const double y = fY;
    double price = 0.0;
    if (fMax == fMin) {
        price = fMax;
    } else if (y == half) {
        price = c;
    } else if (y < half) {
        price = fMax - (y / half) * (fMax - c);
    } else {
        price = c - ((y - half) / half) * (c - fMin);
    }
    // A pane without height has no price for its y.
    const auto f = static_cast<float>(price);
    return std::isfinite(f) ? f : 0.0F;
}

float EQimZstView::getYPriceFromValue1(float fY, int32_t nDay) {
    (void)nDay;
    if (std::isnan(fY)) return 0.0F;
    if (m_dMaxPrice == m_dMinPrice) return std::isfinite(m_dMaxPrice) ? m_dMaxPrice : 0.0F;
    const float f = m_dMaxPrice - (m_dMaxPrice - m_dMinPrice) * (fY / GetZtZbHeight());
    return std::isfinite(f) ? f : 0.0F;
}

int32_t EQimZstView::GetZstDayMinLen() {
    if (m_5zstans.jyminlen > 0) return m_5zstans.jyminlen;
    const int32_t n = TradingMinutes(*this);
    return n > 0 ? n : kFallbackDayMinutes;
}

double EQimZstView::GetZstMinuteNum(bool bJhjj) {
    if (m_bduorzst) return static_cast<double>(kMultiDayCount) * GetZstDayMinLen();
    double n = TradingMinutes(*this);
    const int32_t nRate = m_custom ? m_custom->njhjjrate() : 0;
    // The strip's share: its minutes at the day's scale.
    if (bJhjj && nRate > 1) n += n / (nRate - 1);
    return n;
}

float EQimZstView::GetZstMinuteStep(bool bJhjj) {
    const float w =
        static_cast<float>(viewWidth) - static_cast<float>(m_nleftblank) - m_nrightblank;
    const double n = GetZstMinuteNum(bJhjj);
    const float step = n > 0.0 ? static_cast<float>(w / n) : w;
    return std::isfinite(step) ? step : 0.0F;
}

float EQimZstView::GetXFromMinuteIndex(int32_t nIndex, bool bJhjj) {
    return GetXFromMinuteIndex(nIndex, bJhjj, m_pos);
}

float EQimZstView::GetXFromMinuteIndex(int32_t nIndex, bool bJhjj, float fStep) {
    const float fLeft = static_cast<float>(m_nleftblank);
    float fStrip = bJhjj ? mySecWidth * m_fbaserate : 0.0F;
    if (!std::isfinite(fStrip)) fStrip = 0.0F;
    float d = static_cast<float>(nIndex) * fStep;
    if (!(d > 1.0F)) d = 1.0F;  // also a NaN step: minute 0's place
    float x = fLeft + d + fStrip;
    const float fCap = static_cast<float>(viewWidth) - m_nrightblank;
    if (std::isfinite(fCap) && !(x <= fCap)) x = fCap;
    return std::isfinite(x) ? x : fLeft;
}

std::string EQimZstView::getTimeFromMinute(int32_t nMinute) {
    return zst::MinuteText(nMinute);
}
