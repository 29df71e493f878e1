// Construction and the parts shared by the search and the session start.
#include "trade/login/QimTradeLoginHq.h"

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "trade/login/QimTradeLoginFace.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"

QimTradeLoginHq::QimTradeLoginHq(QIMCoreSDKDelegate* pShell, IQimTradeLoginFace* pFace,
                                 QimQuoteHosts* pHosts)
    : m_pShell(pShell), m_pFace(pFace), m_pHosts(pHosts) {
    if (m_pHosts) {
        g_pHqComm = m_pHosts->GetHqHostComm();
        g_psfHqComm = m_pHosts->GetsfHqHostComm2();
    }
    if (g_pHqComm) m_nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
    if (g_psfHqComm) m_nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
    // The page's cluster table, once: the host settings first, then the
    // host table's reader over the engine configuration.
    if (qim::bridge::SessionMgrBridge* pBridge = Bridge())
        m_dicServerConfig = pBridge->GetVeravSetJson();
    if (m_pHosts) {
        if (!m_dicServerConfig.IsNull()) m_pHosts->setDicServerConfig(m_dicServerConfig.DeepCopy());
        m_pHosts->LoadVeRAVXml();
        m_clusters = m_pHosts->m_dicClusterGroup();
    }
}

QimTradeLoginHq::~QimTradeLoginHq() = default;

qim::bridge::SessionMgrBridge* QimTradeLoginHq::Bridge() const {
    return m_pShell != nullptr ? m_pShell->GetSessionMgr() : nullptr;
}
