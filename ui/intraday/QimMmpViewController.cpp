/*
 * Handles one security's order book on top of the shared page. A chosen security is taken by
 * TakeSecurity, the panel is set to it, and FetchMmpInfo sends the request; the reply returns
 * through OnAnswer to ShowMmpAnswer. The fetch records the market it sent, which the reply is
 * later matched against.
 */
#include "ui/intraday/QimMmpViewController.h"

#include "ui/config/ConfigValues.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimPageMessage.h"

namespace {

constexpr int32_t kFiveLevels = 5;
constexpr int32_t kTenLevels = 10;

}  // namespace

void QimMmpViewController::ConfigurePanel(DataFulltickComponent& panel) {
    panel.bonlymmpflag = true;
    panel.m_bqimvertmode = true;
    panel.SetAlphaValue(1.0);
    panel.m_bsmallpktickflag = false;
    panel.m_npktickindex = 0;
    panel.bLevel2 = false;
    panel.mySetcode = 0;
}

uint16_t QimMmpViewController::Function() const {
    return kHubMmpFunction;
}

void QimMmpViewController::InitWithGGInfos(const platform::CValue& arr) {
    bool bSame = false;
    if (!TakeSecurity(arr, &bSame)) return;
    // Choosing the shown security again only fetches, so the panel keeps its levels until the
    // answer comes.
    if (bSame) {
        OnTimeExec();
        return;
    }
    if (m_etick) {
        m_etick->m_zqdm = m_zqdm;
        m_etick->m_zqname = arr.At(0).Get(qimmsg::kZqName).AsText();
        m_etick->mySetcode = static_cast<int16_t>(m_setcode);
        m_etick->vcdelegate = vcdelegate;
        m_etick->showMmp2(2);
        m_etick->InitWithGGInfos(arr);
    }
    OnTimeExec();
}

void QimMmpViewController::FetchMmpInfo() {
    if (m_zqdm.empty()) return;
    // This comes first because it sets the level-2 flags read below.
    const std::string breed = ResetL2flag();
    const bool bL2Breed = breed == "AGG" || breed == "BGG" || breed == "KCB" || breed == "CYB" ||
                          breed == "ZQHG" || breed == "JYSJJ";
    // Either flag is enough, but only for these breeds: "KCB" with m_babLevel2 set asks for 10,
    // "HKGG" asks for 5 even with level-2 quotes.
    m_nmmpnum = bL2Breed && (m_bLevel2 || m_babLevel2) ? kTenLevels : kFiveLevels;
    if (m_etick) m_etick->bLevel2 = m_bLevel2;
    const bool bQsFlag = m_colordata && m_colordata->m_nggqsflag() == 1;
    m_nsentsetcode = MarketField(bQsFlag);
    Send(HubMmpRequest(m_nsentsetcode, m_zqdm, m_nmmpnum));
}

bool QimMmpViewController::OnHQMmpRecive(const platform::CValue& answer, const platform::CValue&) {
    return ShowMmpAnswer(answer, false);
}

void QimMmpViewController::UpdateZdxPrice(const platform::CValue& dict) {
    if (!m_etick) return;
    if (dict.Get(qimmsg::kZqCode).AsText() != m_zqdm ||
        qimcfg::EntryInteger(dict.Get(qimmsg::kZqSetCode)) != m_setcode)
        return;
    m_etick->m_zqdm = m_zqdm;
    m_etick->mySetcode = static_cast<int16_t>(m_setcode);
    m_etick->vcdelegate = vcdelegate;
    m_etick->UpdateZdxPrice(dict);
}

void QimMmpViewController::cleanscreen() {
    // With no code, timer ticks send nothing, late answers fail IsShown, and choosing the same
    // security again counts as a new choice.
    m_zqdm.clear();
    if (m_etick) m_etick->showMmp2(2);
}

void QimMmpViewController::ResetMenu(int32_t nMode) {
    if (m_etick) m_etick->ResetMenu(nMode);
}
