// The chart view's command side: the period bar's clicks under the
// settings' busy guard, the cursor step the container drives, closing the
// cross-hair and the container hand-over.
#include <algorithm>

#include "platform/ThreadCheck.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/widgets/EFxtSegment.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

// Entries of the period segment bar after the two intraday ones.
constexpr int32_t kFirstPeriodEntry = 2;
constexpr int32_t kLastPeriodEntry = 8;

}  // namespace

void EQimFxtView::ResetQjtj() {
    m_bmachflag = false;
    m_fstartx = -1;
    m_fendx = -1;
}

void EQimFxtView::OnClick(int32_t nTag, int32_t nIndex) {
    TK_CHECK_MAIN_THREAD();
    (void)nTag;  // the period bar is the view's only segment bar
    // 1. One period change at a time; the lock is never held across it.
    if (m_custom && !m_custom->EnterBusy()) return;
    // 2.
    m_bjzflag = false;
    CloseFxtCrosss();
    ResetQjtj();
    // 3. The period label shows its caption until the bar is marked again.
    ShowZqCaption(m_bheriflag ? std::string("周期") : m_strzq);
    // 4.
    m_btouching = false;
    m_nlastreftime = 0;
    BringSubViews();
    auto hideCross = [this] {
        if (EQimCrossView* pCross = CrossView()) pCross->showFlag = false;
        HideHisViews();
    };
    auto period = [&](int32_t n) {
        ResetDrawNum();
        moveFlag = false;
        hideCross();
        periodIndex = n;
        m_ReadNum = 0;
        if (myDelegate != nullptr) myDelegate->changeFXTPara();
    };
    // 5.
    if (m_bvert_midzq && !m_bheriflag) {
        std::string label;
        if (!m_vertbreedsarr.empty() && nIndex >= 0 &&
            nIndex < static_cast<int32_t>(m_vertbreedsarr[0].size()))
            label = m_vertbreedsarr[0][static_cast<size_t>(nIndex)].html.value_or("");
        ResetPeriod(label, nIndex);
        ResetDrawNum();
        moveFlag = false;
        hideCross();
        m_ReadNum = 0;
        if (myDelegate != nullptr) myDelegate->changeFXTPara();
    } else if ((nIndex == 0 || nIndex == 1) && !m_bqimvertmode) {
        // The intraday hand-overs.
        ResetDrawNum();
        moveFlag = false;
        hideCross();
        m_ReadNum = 0;
        if (m_zqsegment) m_zqsegment->SelSegment(nIndex);
        if (m_delegate != nullptr) {
            if (nIndex == 0)
                m_delegate->switchToZst();
            else
                m_delegate->switchToZst2();
        }
    } else if (nIndex >= kFirstPeriodEntry && nIndex <= kLastPeriodEntry) {
        period(nIndex - kFirstPeriodEntry);
    }
    // 6.
    if (m_custom) m_custom->LeaveBusy();
    // 7. The bar shows the current period again.
    ResetZqSegment();
    BringSubViews();
}

bool EQimFxtView::MoveCursor(bool bLeft) {
    TK_CHECK_MAIN_THREAD(false);
    if (m_bqimvertmode) {
        if (bLeft)
            OnKLeft();
        else
            OnKRight();
        return true;
    }
    int32_t nNew;
    if (bLeft) {
        if (cursor < 2) return false;
        nNew = cursor - 1;
    } else {
        nNew = cursor + 1;
    }
    if (nNew >= static_cast<int32_t>(m_AnalyseData.size()) || nNew < 0) return false;
    cursor = nNew;
    EQimCrossView* pCross = CrossView();
    if (pCross != nullptr && pCross->showFlag) {
        const Analyse_Unit& bar = m_AnalyseData[static_cast<size_t>(cursor)];
        pCross->nhisdate = bar.date;
        pCross->xPos += bLeft ? -dPer : dPer;
        pCross->m_fyprice = bar.closep;
        auto* pDraw = dynamic_cast<DataFxtDrawViewEx*>(drawView.get());
        float y = (pDraw != nullptr ? pDraw->getYPos(bar.closep, 1) : 0) -
                  static_cast<float>(kLineRect.origin.y);
        if (!(y >= 0.5F)) y = 0.5F;
        y = std::min(y, static_cast<float>(kLineRect.size.height) - 0.5F);
        pCross->yPos = y;
        pCross->refreshShow();
        if (Alpha() == 1.0 && pDraw != nullptr) pDraw->ShowChipInfo(cursor - m_LeftNum);
        if (m_delegate != nullptr) m_delegate->switchToHisZst(bar.date);
    }
    return true;
}

void EQimFxtView::CloseFxtCrosss() {
    TK_CHECK_MAIN_THREAD();
    EQimCrossView* pCross = CrossView();
    if (pCross == nullptr || !pCross->showFlag) return;
    pCross->showFlag = false;
    HideHisViews();
    cursor = std::min(m_LeftNum + m_DrawNum - 1, m_ReadNum - 1);
    pCross->refreshShow();
    // The date labels, the cursor marker and the detail box come with the
    // chart's construction.
}

void EQimFxtView::SetFxtDelegate(FxtDelegate* pDelegate) {
    myDelegate = pDelegate;
    if (auto* pDraw = dynamic_cast<DataFxtDrawViewEx*>(drawView.get()))
        pDraw->m_delegate = pDelegate;
}

void EQimFxtView::CloseCmfb() {
    m_bmobilechipflag = false;
    m_bhideflag = true;
    OnCmfbImage();
}

void EQimFxtView::hisClickAction() {
    const int32_t n = static_cast<int32_t>(m_AnalyseData.size());
    if (cursor >= 1 && cursor <= n - 1 && m_delegate != nullptr)
        m_delegate->switchToHisZst(m_AnalyseData[static_cast<size_t>(cursor)].date);
}
