// Periods, security classes and the view's queries.
#include <algorithm>
#include <array>

#include "formula/MainCalcInterface.h"
#include "platform/ThreadCheck.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

namespace {

bool PeriodIs(int32_t nPeriod, std::initializer_list<EFxtPeriod> periods) {
    return std::any_of(periods.begin(), periods.end(),
                       [nPeriod](EFxtPeriod e) { return static_cast<int32_t>(e) == nPeriod; });
}

}  // namespace

bool EQimFxtView::IsMinutePeriod() const {
    using P = EFxtPeriod;
    return PeriodIs(periodIndex, {P::k5Min, P::k15Min, P::k30Min, P::k60Min, P::k1Min, P::kNMin});
}

bool EQimFxtView::IsDayPeriod() const {
    return periodIndex >= static_cast<int32_t>(EFxtPeriod::kDay) && !IsMinutePeriod() &&
           periodIndex <= static_cast<int32_t>(EFxtPeriod::kYear);
}

bool EQimFxtView::IsFqPeriod() const {
    using P = EFxtPeriod;
    return !m_bhideftflag && m_bhasfqlabel &&
           PeriodIs(periodIndex, {P::kDay, P::kWeek, P::kMonth, P::kQuarter, P::kYear});
}

bool EQimFxtView::IsCqcxPeriod() const {
    using P = EFxtPeriod;
    return m_custom && m_custom->bfxt_cqcx() != 0 && QimQuoteHosts::IsHsjSc(m_nsetcode) &&
           PeriodIs(periodIndex, {P::kDay, P::kWeek, P::kMonth});
}

bool EQimFxtView::IsLayPeriod() const {
    if (m_bnolayflag) return false;
    using P = EFxtPeriod;
    return PeriodIs(periodIndex, {P::kDay, P::kWeek, P::kMonth}) && m_custom &&
           m_custom->blayzs_gnflag() != 0 &&
           (QimQuoteHosts::IsHsjSc(m_nsetcode) ||
            ((m_gglb == "HKGG" || m_gglb == "SBGG") && m_custom->m_bgggzlayflag() != 0));
}

int32_t EQimFxtView::GetCursor() const {
    int32_t n = m_DrawNum;
    int32_t s = 0;
    if (m_fklineoffset > 0 && m_LeftNum > 0) {
        s = -1;
        if (!m_bzoomflag) ++n;
    } else if (m_fklineoffset < 0 && !m_bzoomflag) {
        ++n;
    }
    const int32_t nBars = static_cast<int32_t>(m_AnalyseData.size());
    int32_t i = s;
    while (i < n && m_LeftNum >= 0 && nBars > m_LeftNum + i)
        ++i;
    return m_LeftNum + std::max(i, 1) - 1;
}

bool EQimFxtView::IsPtInRect(const tk::CPoint& pt, const tk::CRect& rect) {
    constexpr double kMinSide = 0.0001;
    if (rect.size.width < kMinSide || rect.size.height < kMinSide) return false;
    return pt.x >= rect.origin.x && pt.x <= rect.origin.x + rect.size.width &&
           pt.y >= rect.origin.y && pt.y <= rect.origin.y + rect.size.height;
}

int16_t EQimFxtView::getMarketTypeFromSetCode(int16_t nSetcode) const {
    constexpr int16_t kMainland = 100, kHk = 101, kOther = 102, kUs = 103;
    if (nSetcode == 70) return m_zqdm.rfind("US", 0) == 0 ? kUs : kHk;
    bool bFlag = true;
    if (m_nsetcode >= 10 && m_nsetcode <= 20)
        bFlag = !m_zqdm.empty() && (m_zqdm[0] == '0' || m_zqdm[0] == '6' || m_zqdm[0] == '3');
    if (nSetcode == 12) return bFlag ? kMainland : 105;
    if (nSetcode >= 13 && nSetcode <= 20) return bFlag ? kMainland : kOther;
    if (nSetcode == 10 || nSetcode == 11) return bFlag ? kMainland : 104;
    const uint16_t m = static_cast<uint16_t>(nSetcode);
    if (m > 76) return kOther;
    auto in = [m](std::initializer_list<std::array<uint16_t, 2>> ranges) {
        return std::any_of(ranges.begin(), ranges.end(), [m](const std::array<uint16_t, 2>& r) {
            return m >= r[0] && m <= r[1];
        });
    };
    if (in({{0, 1}, {4, 9}, {33, 34}, {38, 38}, {44, 44}, {56, 58}})) return kMainland;
    if (in({{22, 22}, {27, 27}, {31, 32}, {43, 43}, {48, 49}, {71, 71}})) return kHk;
    if (in({{37, 37}, {40, 41}, {74, 76}})) return kUs;
    return kOther;
}

void EQimFxtView::ReInitInfo(const std::string& zqdm, const std::string& zqmc, int32_t nSetcode) {
    TK_CHECK_MAIN_THREAD();
    if (zqdm == m_zqdm && nSetcode == m_nsetcode) return;
    m_zqdm = zqdm;
    m_zqmc = zqmc;
    m_nsetcode = nSetcode;
    m_zsname.clear();
    m_zscode.clear();
    m_nzssetcode = 0;
    const int16_t nMarket = static_cast<int16_t>(nSetcode);
    m_gglb = m_SDKDelegate != nullptr ? std::string(m_SDKDelegate->GetBreedTypeStr2(nMarket, zqdm))
                                      : std::string();
    m_fvolunit = 1;
    if (!zqdm.empty() && m_tcalc != nullptr)
        m_fvolunit = std::max(1.0F, m_tcalc->GetVolUnitOfSecurity(nMarket, zqdm.c_str()));
    cleanDataAndZb();
}

void EQimFxtView::cleanDataAndZb() {
    ResetFlags();
    InitDrawNum();
    m_ReadNum = 0;
    {
        std::lock_guard<std::mutex> lock(dataCondition);
        m_AnalyseData.clear();
        m_nZoomfreshConunt = 0;
    }
    for (auto* pArr :
         {&m_ZbData, &m_ZbDataMid, &m_ZbDataTop, &m_ZbDataf3, &m_ZbDataf4, &m_ZbDataf5})
        pArr->clear();
}

void EQimFxtView::ResetFlags() {
    for (int32_t* p :
         {&m_nlastfqflag, &m_nlastfqflag2, &m_nlastfqflag3, &m_nlastfqindex, &m_nlastperiodindex,
          &m_nlastmulnum, &m_nlastperiod, &m_nlastperiod3, &m_nlastperiod4, &m_fmaxtot_lastperiod,
          &m_fmaxtot_lastfqflag, &m_fmintot_lastperiod, &m_fmintot_lastfqflag})
        *p = -1;
    for (float* p : {&m_maxchipprice, &m_minchipprice, &m_maxprice_tot, &m_minprice_tot})
        *p = FxtInvalidValue();
}

float EQimFxtView::Get5Rate(float fValue) {
    return EQimZstView::Get5Rate(fValue);
}
