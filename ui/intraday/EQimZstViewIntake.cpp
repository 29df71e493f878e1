// The minute intake of the intraday chart view: the live day, a past day
// and the overlaid index, the view's data state they write, the market
// type of a market number and the small text helpers the other steps use.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/TextConv.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/timecfgInfo.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/intraday/ZstIntakeMath.h"
#include "ui/intraday/ZstShared.h"
#include "ui/shell/sdk/QimNSViewEx.h"
#include "ui/util/BreedType.h"

namespace {

// The market that is shown as market 1.
constexpr int32_t kMarketShownAsShanghai = 44;
// Below this width the industry caption has no room.
constexpr int32_t kIndustryCaptionMinWidth = 340;
// The subview of the "周期" label that holds its triangle.
constexpr int kZqTriangleTag = EQimZstView::kTagZqTriangle;
// The history day range starts from these, so a day without a usable
// minute keeps them.
constexpr float kNoHigh = 0;
constexpr float kNoLow = 999999;
// A minute priced at or below this does not count towards the high and low of a past day.
constexpr float kUsableMinutePrice = 0.001F;
// The delay of Hong Kong quotes on an account without real-time ones.
constexpr int32_t kDelayedHkMinutes = 15;

float FiniteOr0(float f) {
    return std::isfinite(f) ? f : 0.0F;
}

// A quote as the view keeps it: a private copy in which a price or amount
// that is not a finite number reads as 0, the "no value" every step
// already handles, so no NaN or infinity reaches a scale or a text.
EQimSinHqInfo QuoteCopy(const EQimSinHqInfo& info) {
    // The copy is private because the callers go on to change it, for example its market number or
    // its day range.
    EQimSinHqInfo copy = info.deepCopy();
    // Only the fields listed here are cleaned; a new price or amount field has to be added to the
    // list to be covered.
    for (float EQimSinHqInfo::*pField :
         {&EQimSinHqInfo::closeP,        &EQimSinHqInfo::openP, &EQimSinHqInfo::maxP,
          &EQimSinHqInfo::minP,          &EQimSinHqInfo::nowP,  &EQimSinHqInfo::volume,
          &EQimSinHqInfo::amount,        &EQimSinHqInfo::zaf,   &EQimSinHqInfo::zad,
          &EQimSinHqInfo::jjjz,          &EQimSinHqInfo::lead,  &EQimSinHqInfo::faverage,
          &EQimSinHqInfo::fjj,           &EQimSinHqInfo::fztj,  &EQimSinHqInfo::fdtj,
          &EQimSinHqInfo::ActiveCapital, &EQimSinHqInfo::J_zgb, &EQimSinHqInfo::J_jly,
          &EQimSinHqInfo::J_jzc,         &EQimSinHqInfo::J_syl, &EQimSinHqInfo::J_zsz})
        copy.*pField = FiniteOr0(copy.*pField);
    return copy;
}

// Replaces the stored minutes by the given ones, in their order; a price
// that is not a finite number is stored as 0 (no trade in that minute).
void FiniteMinutes(std::vector<Minute_Unit>* pMinutes) {
    for (Minute_Unit& unit : *pMinutes) {
        unit.now = FiniteOr0(unit.now);
        unit.average = FiniteOr0(unit.average);
        unit.lead = FiniteOr0(unit.lead);
        unit.zaf = FiniteOr0(unit.zaf);
    }
}

void StoreMinutes(std::vector<Minute_Unit>* pStore, const std::vector<Minute_Unit>& minutes) {
    // Copied first and cleaned afterwards, so the caller's minutes stay as they were.
    pStore->assign(minutes.begin(), minutes.end());
    FiniteMinutes(pStore);
}

// The same for minutes the caller gives up: moved in, not copied.
void StoreMinutes(std::vector<Minute_Unit>* pStore, std::vector<Minute_Unit>&& minutes) {
    FiniteMinutes(&minutes);
    *pStore = std::move(minutes);
}

// One bar per minute, each with the date given.
void RebuildBars(std::vector<Analyse_Unit>* pBars, const std::vector<Minute_Unit>& minutes,
                 int32_t nDate) {
    pBars->clear();
    pBars->reserve(minutes.size());
    for (const Minute_Unit& minute : minutes) {
        // A volume at or above the limit is stored as 0. The four prices of a bar are all the
        // minute's price, so a bar has no height of its own.
        const float fVolume =
            minute.nowvol < kMinuteVolumeLimit ? static_cast<float>(minute.nowvol) : 0.0F;
        pBars->push_back(Analyse_Unit{.date = nDate,
                                      .time = minute.minute,
                                      .openp = minute.now,
                                      .highp = minute.now,
                                      .lowp = minute.now,
                                      .closep = minute.now,
                                      .volumn = fVolume});
    }
}

// The industry caption; bBrokerTest: hidden outside the broker layout too.
void SetIndustryCaption(EQimZstView& view, bool bBrokerTest) {
    const auto Show = [&view](bool bShow) {
        for (NSLabelEx* pLabel : {view.hyTitle.get(), view.hyValue.get()})
            if (pLabel != nullptr) pLabel->setAlpha(bShow ? 1.0F : 0.0F);
    };
    // Reads currInfo without a test, so a quote must have been stored before the call.
    const EQimSinHqInfo& info = *view.currInfo;
    if (info.zsflag || view.viewWidth < kIndustryCaptionMinWidth ||
        (bBrokerTest && !view.m_bbrkfmode)) {
        Show(false);
        return;
    }
    // A number past the end of the names is hidden as number 0 is.
    const int32_t nHy = info.J_hy;
    // Industry numbers count from 1: number 1 is the first name, and with 50 names number 51 is
    // hidden.
    if (nHy <= 0 || static_cast<size_t>(nHy) > view.hyTitleArray.size()) {
        Show(false);
        return;
    }
    Show(true);
    // An entry without a name shows a blank.
    const std::string& name = view.hyTitleArray[static_cast<size_t>(nHy) - 1];
    if (view.hyValue) view.hyValue->setText(name.empty() || name == "(null)" ? " " : name);
}

}  // namespace

void EQimZstView::showMinute(const std::vector<Minute_Unit>& minutes, const EQimSinHqInfo* pInfo) {
    showMinute2(minutes, pInfo);
}

// Loads the live day. Without a quote, or while the view is in history or multi-day mode, it
// returns before changing anything. Otherwise it stores the quote, then the minutes, rebuilds the
// bars where the layout uses them, and finally recalculates and repaints.
void EQimZstView::showMinute2(const std::vector<Minute_Unit>& minutes, const EQimSinHqInfo* pInfo) {
    if (pInfo == nullptr || m_bhisflag || m_bduorzst) return;

    if (m_zqsegment) m_zqsegment->SelSegment(0);
    if (!isOpened && m_bheriflag) {
        for (tk::CView* pView :
             {static_cast<tk::CView*>(m_zqlabel.get()), static_cast<tk::CView*>(m_prelabel.get()),
              static_cast<tk::CView*>(m_nextlabel.get()),
              static_cast<tk::CView*>(m_zqsegment.get())})
            if (pView != nullptr) QimNSViewEx::bringSubviewToFront(*this, pView);
        if (m_zqlabel)
            QimNSViewEx::bringSubviewToFront(*m_zqlabel, m_zqlabel->ViewWithTag(kZqTriangleTag));
    }
    if (fxtbut) fxtbut->SetTitle(zst::F("K线"));
    if (hisdate) hisdate->setText("");

    dataFlag = true;
    ndate = 0;
    if (zstCross) zstCross->nxsflag = pInfo->xsflag;
    // Must be read before currInfo is assigned, since the first quote is what reveals pfullview
    // and sets the side icons.
    const bool bHadQuote = currInfo.has_value();
    currInfo = QuoteCopy(*pInfo);
    if (zstCross) zstCross->m_fclosep = currInfo->closeP;
    // A second copy, because currInfo is altered below: rawcurrInfo keeps the market number as
    // received even where currInfo's becomes 1.
    rawcurrInfo = QuoteCopy(*pInfo);

    // The new quote has just replaced rawcurrInfo, so the overlaid index remembered by
    // showMinute_LayZs is written back into it. Otherwise the choice would be lost with each
    // quote.
    if (!m_zscode.empty() && m_custom && m_custom->m_nautolayType_zst() > 0) {
        rawcurrInfo->zscode_zst = m_zscode;
        rawcurrInfo->zssetcode_zst = m_nzssetcode;
        currInfo->zsname_zst = m_zsname;
    }
    if (!bHadQuote) {
        if (pfullview) pfullview->setAlpha(1.0F);
        ShowLeftRightIcon3(m_nlrflag, m_nlrflag2);
    }
    // The overlay label is still transparent although the overlay now applies, so the layout is
    // run again to make room for it.
    if (m_custom && m_custom->blayzs_gnflag() && IsRightLay2() && m_laylabel &&
        m_laylabel->alpha() == 0.0F)
        OnReSize();

    m_fbaseprice = currInfo->closeP;
    if (m_cjllabel) m_cjllabel->setText("");
    // Runs before market 44 is rewritten to 1, so the breed type is worked out from the number as
    // received.
    m_strbreedlb = GetZBSys_BreedType(currInfo->gpcode.value_or(""), currInfo->setcode);
    if (!IsJhjjFlag2() && !isggl2flag()) zst::HideZero(m_jhjjlabel.get());

    if (currInfo->setcode == kMarketShownAsShanghai) currInfo->setcode = 1;
    // The flag is set unless the code starts with 0, 6 or 3, so an empty code sets it too.
    // getMarketTypeFromSetCode reads it for markets 10 to 20, which is why it is settled before
    // the type is asked for below. For other markets the former value stays.
    if (currInfo->setcode >= 10 && currInfo->setcode <= 20) {
        const std::string code = currInfo->gpcode.value_or("");
        const char c = code.empty() ? '\0' : code[0];
        m_bwpflag = !(c == '0' || c == '6' || c == '3');
    }

    // Taken before the store is replaced: only the change from no minutes to some minutes calls
    // for a new layout.
    const size_t nPrevious = m_MinuteData.size();
    {
        // Held just while the minutes are replaced and released before the layout, calculation and
        // paint steps.
        std::lock_guard<std::mutex> lock(dataCondition);
        StoreMinutes(&m_MinuteData, minutes);
        if (!m_MinuteData.empty()) m_bjhjjoverflag = true;
    }
    // The bars are made from the stored, already cleaned minutes. m_ZbData is emptied with them so
    // that nothing worked out for the former bars is left beside the new ones.
    if (m_bqimvertmode || m_bheriflag || m_bdpydflag) {
        RebuildBars(&m_AnalyseData, m_MinuteData, static_cast<int32_t>(timecfgInfo::Today()));
        m_DrawNum = static_cast<int32_t>(m_AnalyseData.size());
        m_LeftNum = 0;
        m_ZbData.clear();
    }
    if (nPrevious == 0 && !m_MinuteData.empty()) OnReSize();
    setTimeAxiesLabel();

    // For type 103 the last minute's volume is cleared. This comes after the bars are built, so
    // the last bar keeps the volume that the stored minute loses.
    if (getMarketTypeFromSetCode(static_cast<int16_t>(currInfo->setcode)) == 103 &&
        !m_MinuteData.empty())
        m_MinuteData.back().nowvol = 0;
    SetIndustryCaption(*this, true);

    // The calculation has to come before the paint, and after the last change to the minutes.
    calIt();
    if (m_cjllabel) m_cjllabel->setText("");
    Display();
}

void EQimZstView::showHisMinute(const std::vector<Minute_Unit>& minutes, const EQimSinHqInfo* pInfo,
                                int32_t nDate) {
    showHisMinute2(minutes, pInfo, nDate);
}

// Loads a past day, and only in history mode outside the multi-day view, so sethisflag must have
// been called first. Unlike the live path it accepts a missing quote and goes on with an empty
// one.
void EQimZstView::showHisMinute2(const std::vector<Minute_Unit>& minutes,
                                 const EQimSinHqInfo* pInfo, int32_t nDate) {
    if (!m_bhisflag || m_bduorzst) return;

    if (fxtbut) fxtbut->SetTitle(zst::F("返回"));
    if (hisdate) hisdate->setText(std::to_string(nDate));
    slideFlag = false;
    // Either part is enough: a quote without minutes still counts as data.
    dataFlag = !minutes.empty() || pInfo != nullptr;
    ndate = nDate;

    if (zstCross) zstCross->nxsflag = pInfo != nullptr ? pInfo->xsflag : 0;
    // A missing quote leaves an empty one: every value read from it is 0.
    currInfo = pInfo != nullptr ? QuoteCopy(*pInfo) : EQimSinHqInfo::initWithInfo(EQimSinHqInfo());
    if (zstCross) zstCross->m_fclosep = currInfo->closeP;
    if (currInfo->setcode == kMarketShownAsShanghai) currInfo->setcode = 1;
    const std::string code = currInfo->gpcode.value_or("");
    // A past day uses another rule than the live one: the flag depends only on a leading A, for
    // every market, and an empty code clears it.
    m_bwpflag = !code.empty() && code[0] == 'A';

    float fHigh = kNoHigh;
    float fLow = kNoLow;
    for (const Minute_Unit& minute : minutes) {
        // The negated comparison also skips NaN, which a plain "less or equal" test would let
        // through; the second test drops infinity.
        if (!(minute.now > kUsableMinutePrice) || !std::isfinite(minute.now)) continue;
        fHigh = std::max(fHigh, minute.now);
        fLow = std::min(fLow, minute.now);
    }
    // The range of the minutes replaces that of the quote. Prices 10.2, 0 and 9.8 give a high of
    // 10.2 and a low of 9.8, as the 0 is skipped. With no usable minute the high is 0 and the low
    // 999999.
    currInfo->maxP = fHigh;
    currInfo->minP = fLow;

    const size_t nPrevious = m_MinuteData.size();
    {
        std::lock_guard<std::mutex> lock(dataCondition);
        StoreMinutes(&m_MinuteData, minutes);
    }
    // m_bheriflag alone does not rebuild the bars here, unlike in showMinute2. The bars carry the
    // past day's date instead of today's.
    if (m_bqimvertmode || m_bdpydflag) {
        RebuildBars(&m_AnalyseData, m_MinuteData, nDate);
        m_DrawNum = static_cast<int32_t>(m_AnalyseData.size());
        m_LeftNum = 0;
        m_ZbData.clear();
    }
    if (nPrevious == 0 && !m_MinuteData.empty()) OnReSize();
    setTimeAxiesLabel();

    // An empty day ends here, because the steps below read the last minute with back().
    if (m_MinuteData.empty()) {
        calIt();
        Display();
        return;
    }
    const int16_t nType = getMarketTypeFromSetCode(static_cast<int16_t>(currInfo->setcode));
    if (nType == 103) m_MinuteData.back().nowvol = 0;
    SetIndustryCaption(*this, false);
    calIt();

    if (m_cjllabel) {
        std::string caption;
        // Outside this layout the caption stays empty, which also removes the text of an earlier
        // day.
        if (m_bqimvertmode_hisflag) {
            const std::string vol = formatVol(static_cast<float>(m_MinuteData.back().nowvol));
            const bool bBroker = m_custom && m_custom->bbrkfflag();
            // Quotes with zsflag set and types 104 and 105 are captioned as turnover, all others
            // as volume. The figure after it is the last stored minute's in both cases.
            if (currInfo->zsflag || nType == 104 || nType == 105)
                caption = bBroker ? "额: " + GetJsHq(9) + "   现额: " + vol : "成交额 " + vol;
            else
                caption =
                    bBroker ? "量: " + GetJsHq(9) + "   现手: " + vol : "成交量   现手 " + vol;
        }
        m_cjllabel->setText(caption);
    }
    Display();
}

// Takes the overlaid index's minutes and its own price scale. It ends without calIt or Display;
// ResetLayLabel does both.
void EQimZstView::showMinute_LayZs(const std::vector<Minute_Unit>& minutes,
                                   const EQimSinHqInfo* pInfo) {
    if (m_bhisflag || m_bduorzst) return;
    if (pInfo != nullptr)
        rawcurrInfo = QuoteCopy(*pInfo);
    else
        rawcurrInfo.reset();
    // rawcurrInfo has already been replaced or emptied at this point, even if the overlay turns
    // out not to apply.
    if (!rawcurrInfo || !IsRightLay()) return;

    // These three outlive the quote: showMinute2 writes them into the quotes that follow.
    m_nzssetcode = rawcurrInfo->zssetcode_zst;
    m_zscode = rawcurrInfo->zscode_zst.value_or("");
    m_zsname = rawcurrInfo->zsname_zst.value_or("");
    if (m_laylabel && m_laylabel->alpha() == 0.0F) OnReSize();
    m_maxprice_layzs = rawcurrInfo->maxP;
    m_minprice_layzs = rawcurrInfo->minP;
    m_fbaseprice_layzs = rawcurrInfo->closeP;
    m_fopenprice_layzs = rawcurrInfo->openP;
    // The lock is taken only after OnReSize and lasts to the end of the method, so it covers just
    // the storing of the minutes.
    std::lock_guard<std::mutex> lock(dataCondition);
    StoreMinutes(&m_MinuteData_LayZs, minutes);
}

// Loads the multi-day view. The description and the minutes are both put into the view's day order
// before they are stored, so that a day's date, close and minutes stay matched.
void EQimZstView::show5Minute(const std::vector<Minute_Unit>& minutes, const mp_5zst_ans& info,
                              const EQimSinHqInfo* pInfo) {
    if (pInfo == nullptr) return;
    if (m_zqsegment) m_zqsegment->SelSegment(1);
    for (tk::CView* pView :
         {static_cast<tk::CView*>(m_zqlabel.get()), static_cast<tk::CView*>(m_prelabel.get()),
          static_cast<tk::CView*>(m_nextlabel.get()), static_cast<tk::CView*>(m_zqsegment.get())})
        if (pView != nullptr) QimNSViewEx::bringSubviewToFront(*this, pView);
    if (m_zqlabel)
        QimNSViewEx::bringSubviewToFront(*m_zqlabel, m_zqlabel->ViewWithTag(kZqTriangleTag));
    // The segment selection and the order of the views are already updated here, even when the
    // data is then refused.
    if (!m_bduorzst || m_bhisflag) return;

    if (m_cjllabel) m_cjllabel->setText("");
    // The description holds five days at most; a larger count reads as five.
    const int32_t nDays = std::min<int32_t>(info.recentnum, kZst5MaxDays);
    mp_5zst_ans ans = info;
    // A missing or negative day length gets the default, since the ordering of the minutes below
    // works with it.
    if (ans.jyminlen <= 0) ans.jyminlen = kZst5DefaultDayLen;
    // A negative count is stored as 0, and the loop below does not run for it.
    ans.recentnum = static_cast<int16_t>(std::max(nDays, 0));
    for (int32_t i = 0; i < nDays; ++i) {
        // The days are turned round: with three days, entry 0 takes the received entry 2, entry 1
        // stays and entry 2 takes entry 0. Reading from info and writing to ans keeps an entry
        // from being overwritten before it is read.
        ans.ldate[i] = info.ldate[nDays - 1 - i];
        ans.fClose[i] = FiniteOr0(info.fClose[nDays - 1 - i]);
    }
    if (hisdate) hisdate->setText("");
    dataFlag = true;
    ndate = 0;

    const bool bHadQuote = currInfo.has_value();
    currInfo = QuoteCopy(*pInfo);
    if (zstCross) zstCross->m_fclosep = currInfo->closeP;
    if (!bHadQuote && pfullview) pfullview->setAlpha(1.0F);
    if (currInfo->setcode == kMarketShownAsShanghai) currInfo->setcode = 1;
    if (zstCross) zstCross->nxsflag = pInfo->xsflag;
    if (currInfo->setcode >= 10 && currInfo->setcode <= 20) {
        const std::string code = currInfo->gpcode.value_or("");
        const char c = code.empty() ? '\0' : code[0];
        m_bwpflag = !(c == '0' || c == '6' || c == '3');
    }

    // Gives the positions of the received minutes in the order they are to be stored. It uses the
    // corrected day length, so it must follow the default set above.
    const std::vector<size_t> order = ZstFiveDayOrder(nDays, ans.jyminlen, minutes.size());
    std::vector<Minute_Unit> ordered;
    ordered.reserve(order.size());
    for (size_t nIndex : order)
        ordered.push_back(minutes[nIndex]);
    const size_t nPrevious = m_MinuteData.size();
    {
        // The description and the minutes change under one lock, so a reader holding it cannot
        // pair the new day count with the old minutes.
        std::lock_guard<std::mutex> lock(dataCondition);
        m_5zstans = ans;
        StoreMinutes(&m_MinuteData, std::move(ordered));
    }
    if (m_bqimvertmode || m_bheriflag) {
        // Every bar gets today's date, also those of the earlier days; the real dates are in
        // m_5zstans.
        RebuildBars(&m_AnalyseData, m_MinuteData, static_cast<int32_t>(timecfgInfo::Today()));
        m_DrawNum = static_cast<int32_t>(m_AnalyseData.size());
        m_LeftNum = 0;
        m_ZbData.clear();
    }
    if (nPrevious == 0 && !m_MinuteData.empty()) OnReSize();
    setTimeAxiesLabel();
    // Without minutes there is no last minute to adjust, so the calculation is skipped and only
    // the paint follows.
    if (!m_MinuteData.empty()) {
        if (getMarketTypeFromSetCode(static_cast<int16_t>(currInfo->setcode)) == 103)
            m_MinuteData.back().nowvol = 0;
        SetIndustryCaption(*this, true);
        calIt();
    }
    Display();
}

void EQimZstView::show5Minute_LayZs(const std::vector<Minute_Unit>& minutes,
                                    const mp_5zst_ans& info, const EQimSinHqInfo* pInfo) {
    (void)minutes, (void)info, (void)pInfo;
}

// Carries a single live quote into the stored day, by rewriting the last minute or adding one.
// False means that the view is in history mode or that the quote lies too far from the stored
// minutes to join them; true also covers the cases where nothing had to be stored.
bool EQimZstView::refreshMinute(const EQimSinHqInfo& info, int32_t nHour, int32_t nMinute) {
    if (m_bhisflag) return false;
    if (fxtbut) fxtbut->SetTitle(zst::F("K线"));
    // The quote is kept before the checks below, so it is current even if the minutes are left
    // alone.
    currInfo = QuoteCopy(info);
    if (zstCross) zstCross->m_fclosep = currInfo->closeP;
    if (m_delegate == nullptr) return true;

    const std::string code = currInfo->gpcode.value_or("");
    const int32_t nSetcode = currInfo->setcode;
    // n is the quote's place in the day counted from 1, so it can be compared with the number of
    // stored minutes.
    const int32_t n = m_delegate->getQimMinute(nHour, nMinute, nSetcode, code);
    const int32_t M = m_delegate->getMinuteFromFZ(n - 1, 1, nSetcode, code);
    const int32_t c = static_cast<int32_t>(m_MinuteData.size());
    // With no day loaded there is nothing to continue, and a quote placed before the last stored
    // minute must not rewrite it.
    if (c == 0 || n < c) return true;

    const bool bHs = nSetcode < 2;
    int32_t N = n;
    if (bHs) {
        // With 30 stored minutes, n = 30 rewrites the last one and n = 31 adds one, while n = 32
        // would leave a hole and is refused.
        if (n - c > 1) return false;
    } else if (n - c > 1) {
        // A Hong Kong quote of an account without real-time quotes is 15
        // minutes late.
        if (getMarketTypeFromSetCode(static_cast<int16_t>(nSetcode)) != 101 ||
            m_delegate->IsRealGgHq())
            return false;
        N = n - kDelayedHkMinutes;
        // With 100 stored minutes, n = 115 becomes 100 and rewrites the last one, and n = 116
        // becomes 101 and adds one. Any other place, before or after, is refused.
        if (N - c != 0 && N - c != 1) return false;
    }

    // Worked out from the stored minutes before they change, as both branches below need its
    // average and volume.
    const ZstLiveMinute live = ZstLiveMinuteOf(*currInfo, m_MinuteData, N);
    // A quote that counts less than the stored day is older than it:
    // storing it would take volume off the day (after the close, the last
    // minute's).
    if (live.bBehind) return true;
    if (N == c + 1) {
        Minute_Unit unit;
        unit.minute = static_cast<int16_t>(M - 1);
        unit.now = currInfo->nowP;
        unit.average = live.fAverage;
        unit.nowvol = live.nVolume;
        if (!bHs) unit.volinstock = static_cast<int32_t>(currInfo->volInstock);
        m_MinuteData.push_back(unit);
    } else {
        // The checks above leave only N equal to c here, so this is the last stored minute and the
        // index is in range.
        Minute_Unit& unit = m_MinuteData[static_cast<size_t>(N - 1)];
        unit.now = currInfo->nowP;
        unit.average = live.fAverage;
        unit.nowvol = live.nVolume;
        if (!bHs) unit.volinstock = static_cast<int32_t>(currInfo->volInstock);
    }
    calIt();
    Display();
    return true;
}

// Only the overlay's minutes go. Its code, market and name stay, so showMinute2 still writes them
// into new quotes.
void EQimZstView::cleanlaydata() {
    std::lock_guard<std::mutex> lock(dataCondition);
    m_MinuteData_LayZs.clear();
}

void EQimZstView::ResetLayLabel() {
    calIt();
    Display();
}

// Decides which loader is accepted: showHisMinute2 needs the flag set, while showMinute2,
// show5Minute and refreshMinute need it clear. It must therefore be called before the data
// arrives; the stored minutes are not touched.
void EQimZstView::sethisflag(bool bFlag, const std::string& zqdm) {
    (void)zqdm;
    m_bhisflag = bFlag;
    if (fxtbut) fxtbut->SetTitle(zst::F(bFlag ? "返回" : "K线"));
}

bool EQimZstView::isggl2flag() {
    return m_bggl2flag && m_custom && m_custom->bggjjxwflag() && !m_bduorzst && !m_bhisflag &&
           m_bqimvertmode && !m_bqimvertmode_hisflag;
}

// Maps a market number to the type that selects the separator layout in DrawZstGrid. The special
// numbers come first, since their type also depends on the code or on m_bwpflag, which must
// already match the current quote.
int16_t EQimZstView::getMarketTypeFromSetCode(int16_t nSetcode) {
    if (nSetcode == 12) return m_bwpflag ? 105 : 100;
    if (nSetcode == 70) {
        // Market 70 is split by the code: one starting with US gives 103, anything else, including
        // a missing quote, gives 101.
        const std::string code = currInfo ? currInfo->gpcode.value_or("") : std::string();
        return code.size() >= 2 && code.compare(0, 2, "US") == 0 ? 103 : 101;
    }
    if (nSetcode >= 13 && nSetcode <= 20) return m_bwpflag ? 102 : 100;
    if (nSetcode == 10 || nSetcode == 11) return m_bwpflag ? 104 : 100;
    // Above 76 compared unsigned: negative numbers too.
    if (static_cast<uint16_t>(nSetcode) > 76) return 102;
    // Tested before the table below, so a number this test accepts gets 101 even if the table
    // lists it.
    if (IsHongKongQuoteMarket(nSetcode)) return 101;
    switch (nSetcode) {
        case 0:
        case 1:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 33:
        case 34:
        case 38:
        case 44:
        case 56:
        case 57:
        case 58:
            return 100;
        case 37:
        case 40:
        case 41:
        case 74:
        case 75:
        case 76:
            return 103;
        // Numbers up to 76 that are not listed above end here, with the same type as those beyond
        // 76.
        default:
            return 102;
    }
}

// Cuts the text at its first zero byte and returns it as UTF-8; spaces are kept. Missing or
// undecodable text gives an empty string.
std::string EQimZstView::trim(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::string();
    // Without a zero byte, find returns npos and substr takes the whole text.
    const std::string bytes = text->substr(0, text->find('\0'));
    // Codes arrive as UTF-8 (ASCII) or, from older answers, as GB18030.
    if (platform::IsValidUtf8(bytes)) return bytes;
    // Tried only after the UTF-8 test has failed, because plain ASCII is valid in both encodings
    // and needs no conversion.
    std::string utf8;
    return platform::DecodeText(bytes, platform::TextEncoding::kGb18030, &utf8) ? utf8
                                                                                : std::string();
}
