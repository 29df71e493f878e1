// Construction and the parts shared by the search and the session start.
#include "trade/login/QimTradeLoginHq.h"

#include "trade/login/QimTradeLoginFace.h"

QimTradeLoginHq::QimTradeLoginHq(QIMCoreSDKDelegate* pShell, IQimTradeLoginFace* pFace,
                                 QimQuoteHosts* pHosts)
    : m_pShell(pShell), m_pFace(pFace), m_pHosts(pHosts) {
    if (m_pHosts) {
        g_pHqComm = m_pHosts->GetHqHostComm();
        g_psfHqComm = m_pHosts->GetsfHqHostComm2();
    }
    if (g_pHqComm) m_nwindindex = g_pHqComm->areceiver()->SetWinobjs(this);
    if (g_psfHqComm) m_nsfwindindex = g_psfHqComm->areceiver()->SetWinobjs(this);
}

QimTradeLoginHq::~QimTradeLoginHq() {
    *m_pAlive = false;
}
