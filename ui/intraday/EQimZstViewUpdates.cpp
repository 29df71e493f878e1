// The chart view's title and quote updates: the stock page's title and
// quote-snapshot messages, the snapshot handed to the formula engine, the
// live minute followed from that snapshot, and the view's two refreshes and
// the emptied caption.
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/Clock.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/ZstDelegate.h"
#include "ui/intraday/ZstIndicatorCalc.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSViewEx.h"

namespace {

// The after-hours statuses that show the after-hours button.
bool IsAfterHoursStatus(int32_t nStatus) {
    return nStatus == 5 || nStatus == 7 || nStatus == 11;
}

// The caption's badge images.
constexpr int kBadgeTags[] = {EQimZstView::kTagFlagUs,  EQimZstView::kTagFlagHk,
                              EQimZstView::kTagFlagQ,   EQimZstView::kTagFlagNewest,
                              EQimZstView::kTagFlagNew, EQimZstView::kTagFlagR};

// Hour and minute of the local wall clock.
bool LocalHourMinute(int32_t* pHour, int32_t* pMinute) {
    const time_t t = static_cast<time_t>(platform::CurrentClock().WallSeconds());
    struct tm local = {};
    if (localtime_r(&t, &local) == nullptr) return false;
    *pHour = local.tm_hour;
    *pMinute = local.tm_min;
    return true;
}

}  // namespace

void EQimZstView::OnGgHqTitle(const tk::CNotification& n) {
    if (!currInfo || n.userInfo.empty()) return;
    if (static_cast<int32_t>(n.Number("ZQVIEWFLAG")) != 1) return;
    if (n.Text("ZQCODE") != currInfo->gpcode.value_or("") ||
        static_cast<int32_t>(n.Number("ZQSETCODE")) != currInfo->setcode)
        return;
    m_nksszt = static_cast<int32_t>(n.Number("KSSZT"));
    if (!m_kcbphview) return;
    const bool bShow =
        m_bkcbflag && !m_bhisflag && m_bshowkcbphflag && IsAfterHoursStatus(m_nksszt);
    if (bShow) {
        if (m_kcbphview->AlphaValue() == 0) {
            m_kcbphview->SetAlpha(1);
            QimNSViewEx::bringSubviewToFront(*this, m_kcbphview.get());
        }
    } else if (m_kcbphview->AlphaValue() == 1) {
        m_kcbphview->SetAlpha(0);
        QimNSViewEx::sendSubviewToBack(*this, m_kcbphview.get());
    }
}

void EQimZstView::OnHqBaseInfo(const tk::CNotification& n) {
    const auto* pInfo = static_cast<const EQimSinHqInfo*>(n.object);
    if (pInfo == nullptr) return;
    const std::string code = pInfo->gpcode.value_or("");
    if (code != m_zqdm || pInfo->setcode != m_nsetcode) return;

    // The notification's object is shared with the other observers: the
    // formula engine gets a copy of its own, completed before it is
    // published.
    auto pSnapshot = std::make_shared<EQimSinHqInfo>(pInfo->deepCopy());
    if (m_SDKDelegate != nullptr)
        pSnapshot->stocktype =
            m_SDKDelegate->GetStockType(static_cast<int16_t>(pInfo->setcode), code.c_str());
    ZstSetCalcSnapshot(std::move(pSnapshot));

    // The live day follows the snapshot by a minute; a gap reloads it.
    if (!currInfo || m_bhisflag || m_bduorzst || m_delegate == nullptr) return;
    int32_t nHour = 0;
    int32_t nMinute = 0;
    if (!LocalHourMinute(&nHour, &nMinute)) return;
    if (!refreshMinute(*pInfo, nHour, nMinute)) m_delegate->Refresh();
}

void EQimZstView::RefreshNow() {
    calIt();
    Display();
}

void EQimZstView::cleanTitle() {
    for (const tk::TRef<NSLabelEx>& pLabel : titleArray) {
        if (!pLabel) continue;
        pLabel->setText("");
        pLabel->SetFrame(tk::CRect());
    }
    for (NSLabelEx* pLabel : {lOpen.get(), lHigh.get(), lLow.get(), lClose.get()})
        if (pLabel != nullptr) pLabel->setText("");
    for (int nTag : kBadgeTags)
        if (tk::CView* pBadge = ViewWithTag(nTag)) pBadge->SetAlpha(0);
}

void EQimZstView::UpdateAll() {
    if (m_bhisflag || m_bqimvertmode_hisflag) return;
    if (!m_bheriflag) {
        // Not owned: forgotten, not released.
        m_mmpview = nullptr;
        m_segview = nullptr;
        m_tickview = nullptr;
        m_bhavemmpflag = false;
        cleanTitle();
    }
    BeginUpdate();
    Display();
}
