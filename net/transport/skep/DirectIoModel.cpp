// The members of the synchronous connectors that take a session model:
// they copy the model's proxy chain. They live here, above the transport,
// so that the transport never reads a session model.
#include "net/transport/DirectIo.h"
#include "net/transport/SiteAccess.h"
#include "net/transport/SiteFinder.h"
#include "net/transport/skep/SkepCliModel.h"

void CDirectIo::CopyProxySettings(CSkepCliModel* pModel) {
    m_nOwner = reinterpret_cast<DWORD_PTR>(pModel);
    if (pModel == nullptr) return;
    const SKEP_PEEROPT& opt = pModel->m_PeerOpt;
    SetProxy(opt.m_naProxyType[0], opt.m_szaProxyServer[0], opt.m_waProxyPort[0],
             opt.m_baProxyAuth[0], opt.m_szaProxyUser[0], opt.m_szaProxyPassword[0]);
    SetProxyDomain(opt.m_szProxyDomain);
    SetProxyDNS(opt.bProxyResolves);
    SetProxyExclude(opt.m_szProxyExclude);
    SetQimProxy(opt.m_naProxyType[1], opt.m_szaProxyServer[1], opt.m_waProxyPort[1]);
}

void CWebSiteFinder::Setup(CSkepCliModel* pModel, const char* pszPath, const char* pszMethod,
                           const char* pszHostValue) {
    CopyProxySettings(pModel);
    SetRequest(pszPath, pszMethod, pszHostValue);
}

void CSiteAccess::Setup(CSkepCliModel* pModel, const char* pszHost, WORD nPort, int nKind) {
    CopyProxySettings(pModel);
    SetSite(pszHost, nPort, nKind);
}

void CWebSiteAccess::Setup(CSkepCliModel* pModel, const char* pszHost, WORD nPort, int nKind,
                           const char* pszPath, const char* pszMethod, const char* pszHostValue) {
    CSiteAccess::Setup(pModel, pszHost, nPort, nKind);
    SetRequest(pszPath, pszMethod, pszHostValue);
}
