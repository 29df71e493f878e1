// The trading idle lock: the timer on the main run loop, locking, unlocking
// and the activity clock. The idle time is measured on the monotonic clock,
// so a change of the system clock neither locks early nor keeps trading
// unlocked past the limit; m_lastTradeOperationTime keeps wall seconds for
// its readers.
#include "platform/ThreadCheck.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "trade/core/QimJyCoreV2.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/config/CustomSetting.h"

void QimJyCoreV2::ScheduleFirstRun() {
    const platform::TWeakPtr<QimJyCoreV2> alive(this);
    m_pTimer = tk::CRunLoop::Main().ScheduleTimer(1.0, false, [this, alive](tk::CTimer&) {
        if (alive.Get()) OnTime();
    });
}

void QimJyCoreV2::OnTime() {
    TK_CHECK_MAIN_THREAD();
    if (!m_bnewmacflag) return;
    const platform::TWeakPtr<QimJyCoreV2> alive(this);
    m_pTimer = tk::CRunLoop::Main().ScheduleTimer(5.0, false, [this, alive](tk::CTimer&) {
        if (alive.Get()) OnTime();
    });
    tk::CRunLoop& loop = tk::CRunLoop::Main();
    if (!m_clientinfos.empty()) {
        const float fIdle = static_cast<float>(loop.Now() - m_fLastOper);
        const float fLimit =
            static_cast<float>(ControllerCustomSetting::sharedInstance().nJYLockTime()) * 60.0f;
        if (fIdle >= fLimit) LockTrade();
    } else {
        m_bLocked = false;
        m_nLastOperWall = loop.Clock().WallSeconds();
        m_fLastOper = loop.Now();
    }
}

void QimJyCoreV2::UpdateOperTime() {
    TK_CHECK_MAIN_THREAD();
    // Only stores: called from every input handler.
    const tk::CRunLoop& loop = tk::CRunLoop::Main();
    m_nLastOperWall = loop.Clock().WallSeconds();
    m_fLastOper = loop.Now();
}

void QimJyCoreV2::FlushTradeLockTime() {
    TK_CHECK_MAIN_THREAD();
    if (m_bnewmacflag && !m_bLocked) UpdateOperTime();
}

void QimJyCoreV2::LockTrade() {
    TK_CHECK_MAIN_THREAD();
    if (m_pCustom) m_pCustom->setM_bjylockflag(1);
    m_bLocked = true;
    tk::CNotificationCenter::Default().Post("MSG_JY_LOCKED");
    PopToRoot();
}

bool QimJyCoreV2::UnLock(const std::string& typed, const QimTC50ClientInfo* pClient) {
    TK_CHECK_MAIN_THREAD(false);
    if (pClient != nullptr && pClient->inputsave.hostType != 99 &&
        !pClient->inputsave.passwordHolder().Matches(typed)) {
        return false;
    }
    m_bLocked = false;
    UpdateOperTime();
    return true;
}

void QimJyCoreV2::OnUnlock() {
    TK_CHECK_MAIN_THREAD();
    if (m_pCustom) m_pCustom->setM_bjylockflag(0);
    m_bLocked = false;
    UpdateOperTime();
}

bool QimJyCoreV2::CheckTradePassword(const std::string& typed) {
    TK_CHECK_MAIN_THREAD(false);
    // Every client is compared, a match does not end the loop early.
    bool bMatch = false;
    for (const QimTC50ClientInfoPtr& p : m_clientinfos)
        bMatch |= p->inputsave.passwordHolder().Matches(typed);
    return bMatch;
}
