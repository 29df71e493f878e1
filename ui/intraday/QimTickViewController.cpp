/*
 * Handles the trade list of one security on top of the shared page. Choosing a security or a timer
 * tick leads to FetchMmpInfo, which records the market it sends; the reply passes through OnAnswer
 * to OnHQTickRecive, which checks it against the shown security before the panel gets the ticks.
 * Bid/ask answers can be given to the same panel through OnHQMmpRecive.
 */
#include "ui/intraday/QimTickViewController.h"

#include "SessionManager/XLog.h"
#include "ui/config/ConfigValues.h"
#include "ui/intraday/TickAnswer.h"
#include "ui/quote/QimBytes.h"
#include "ui/shell/sdk/QimPageMessage.h"

void QimTickViewController::ConfigurePanel(DataFulltickComponent& panel) {
    panel.bonlytickflag = true;
    panel.m_bablevel2flag = false;
    panel.bsmallonlytickflag = true;
    panel.m_bsmallpktickflag = true;
    panel.m_bqimvertmode = true;
    panel.SetAlphaValue(1.0);
    panel.m_npktickindex = 0;
    panel.bLevel2 = false;
    panel.mySetcode = 0;
}

uint16_t QimTickViewController::Function() const {
    return kTickFunction;
}

void QimTickViewController::InitWithGGInfos(const platform::CValue& arr) {
    bool bSame = false;
    if (!TakeSecurity(arr, &bSame)) return;
    // The name is stored even when the security is the same, and reaches the panel with the next
    // tick answer.
    m_zqname = arr.At(0).Get(qimmsg::kZqName).AsText();
    if (bSame) {
        OnTimeExec();
        return;
    }
    if (m_etick) {
        m_etick->showTick2();
        m_etick->InitWithGGInfos(arr);
    }
    OnTimeExec();
}

void QimTickViewController::FetchMmpInfo() {
    if (m_zqdm.empty()) return;
    // The returned breed is not needed, but the call refreshes m_bggL2flag, which ShowMmpAnswer
    // reads for this page.
    ResetL2flag();
    m_nsentsetcode = MarketField(false);
    Send(TickRequest(m_nsentsetcode, m_zqdm, 0, kWantedTicks));
}

void QimTickViewController::OnHQTickRecive(const platform::CValue& answer,
                                           const platform::CValue&) {
    if (qimcfg::EntryInteger(answer.Get("ERR_CODE")) != 0) return;
    const std::string& data = answer.Get("KEY_DATA").AsText();
    if (data.empty()) return;
    const std::span<const uint8_t> body = QimByteSpan(data);
    // The body is read twice. This pass serves only the checks on header, market and code; the
    // ticks shown come from the second pass, made once the answer is known to belong to the shown
    // security.
    const TickAnswer header = ReadTickAnswer(body, m_setcode, {}, false);
    if (!header.bWhole) {
        XLOG(qim::mobile::XLOG_WARN, 0, "tick answer of %zu bytes dropped: no whole header",
             data.size());
        return;
    }
    if (!IsShown(header.nMarket, header.code)) return;
    // The flag bytes by the page's market (the panel's Hong Kong type is the
    // same list); the after-hours rule by the breed, asked once.
    const TickAnswer a = ReadTickAnswer(body, m_setcode, Breed());
    if (!m_etick) return;
    m_etick->mySetcode = static_cast<int16_t>(m_setcode);
    m_etick->m_zqname = m_zqname;
    m_etick->m_zqdm = m_zqdm;
    m_etick->showTick(a.ticks);
}

bool QimTickViewController::OnHQMmpRecive(const platform::CValue& answer, const platform::CValue&) {
    return ShowMmpAnswer(answer, true);
}

bool QimTickViewController::isKCBPHFlag(const TickInfo& tick) {
    // The rule is applied to a copy, so the caller's tick keeps its flags.
    TickInfo t = tick;
    t.inOutFlag = 0;
    t.ApplyAfterHoursRule(true);
    return t.nphflag != 0;
}

void QimTickViewController::ShowDividflag(bool bFlag) {
    // The panel's field has the opposite sense: true here stores false.
    if (m_etick) m_etick->m_bnotickdividflag = !bFlag;
}

void QimTickViewController::UpdateXsflag(int32_t nDecimals, const std::string& code,
                                         int32_t nSetcode) {
    if (m_etick && code == m_zqdm && nSetcode == m_setcode) m_etick->UpdateXsflag(nDecimals);
}
