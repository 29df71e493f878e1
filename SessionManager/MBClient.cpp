#include <cstring>

#include "SessionManager/AppCore.h"
#include "SessionManager/AppInfo.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/FolderTree.h"
#include "base/clib/PathFunc.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"

namespace qim::mobile {

namespace {
constexpr int kUserPathMax = 259;
}  // namespace

CMBClient::CMBClient(IAppCore* pAppCore, int nFlags, const char* pszSessionName)
    : CEventHookBase(pszSessionName, 0), m_pIAPPCore(pAppCore), m_nFlags(nFlags) {
    clibInitCriticalSection(TRUE, &m_lock);
    CORE_VERIFY(m_pIAPPCore != NULL);
    ISessionManager* pManager = m_pIAPPCore != nullptr ? m_pIAPPCore->GetSessionManager() : nullptr;
    // Kept alive by the client: a session may outlive its manager's list.
    if (pManager != nullptr)
        m_pISession = ISessionPtr::Share(pManager->CreateSession(pszSessionName, true));
    CORE_VERIFY(m_pISession != nullptr);
    if (m_pISession != nullptr) {
        m_pISession->AddSessionEventHook(this);
    }
}

CMBClient::~CMBClient() {
    DeleteCriticalSection(&m_lock);
}

int CMBClient::AddRef() {
    return m_nRef.fetch_add(1) + 1;
}

int CMBClient::Release() {
    int n = m_nRef.fetch_sub(1) - 1;
    if (n != 0) return n;
    if (m_pISession != nullptr) {
        // The session may live on (deliveries hold it): the client's hook
        // leaves it first, so that it never calls a deleted client.
        m_pISession->DelSessionEventHook(this);
        ISessionManager* pManager = m_pISession->GetManager();
        if (pManager != nullptr) pManager->DestroySessionOf(m_pISession.Get());
        m_pISession.Reset();
    }
    delete this;
    return 0;
}

ISession* CMBClient::GetSession() {
    CORE_VERIFY(m_pISession != nullptr);
    return m_pISession.Get();
}

TClibStr CMBClient::GetUserPath() {
    TClibStr strQIMID = GetQIMID();
    CORE_VERIFY(strQIMID.GetLength() != 0);
    TClibStr strBase = m_pIAPPCore != nullptr ? m_pIAPPCore->GetUserPath() : TClibStr();
    // The id came from a login answer: it names one folder below the users'.
    TClibStr strName = UserFolderName(strQIMID.Str());
    char szPath[kUserPathMax + 1];
    clibSafeSprintf(szPath, sizeof(szPath), "%suser_%s/", strBase.Str(), strName.Str());
    return TClibStr(szPath);
}

ILocalCfg* CMBClient::OpenInUserFolder(const char* pszName, int nType, BOOL bNoSave) {
    IDataModel* pModel = m_pIAPPCore != nullptr ? m_pIAPPCore->GetDataModel() : nullptr;
    if (pModel == nullptr || pszName == nullptr) return nullptr;
    TClibStr strPath = GetUserPath() + pszName;
    return pModel->OpenCfg(strPath.Str(), nType, bNoSave);
}

ILocalCfg* CMBClient::GetUserSetCfg() {
    return OpenInUserFolder("userset.json", CfgType_Json, FALSE);
}

ILocalCfg* CMBClient::GetCacheCfg() {
    return OpenInUserFolder("cache.json", CfgType_Json, FALSE);
}

ILocalCfg* CMBClient::GetUserMemCacheCfg() {
    return OpenInUserFolder("memcache.json", CfgType_MemCache, FALSE);
}

ILocalCfg* CMBClient::OpenUserCfg(const char* pszName, int nType, BOOL bNoSave) {
    return OpenInUserFolder(pszName, nType, bNoSave);
}

void CMBClient::CloseUserCfg(const char* pszName) {
    IDataModel* pModel = m_pIAPPCore != nullptr ? m_pIAPPCore->GetDataModel() : nullptr;
    if (pModel == nullptr || pszName == nullptr) return;
    TClibStr strPath = GetUserPath() + pszName;
    pModel->CloseCfg(strPath.Str());
}

void CMBClient::AddEventHook(IEventHook* pHook) {
    if (m_pISession != nullptr) m_pISession->AddSessionEventHook(pHook);
}

void CMBClient::DelEventHook(IEventHook* pHook) {
    if (m_pISession != nullptr) m_pISession->DelSessionEventHook(pHook);
}

int CMBClient::RegCfgHook(const char* pszPath, ICfgHook* pHook) {
    IDataModel* pModel = m_pIAPPCore != nullptr ? m_pIAPPCore->GetDataModel() : nullptr;
    ILocalCfg* pCfg = pModel != nullptr ? pModel->FindCfg(pszPath) : nullptr;
    if (pCfg == nullptr) return 1;
    pCfg->RegCfgHook(pHook);
    return 0;
}

int CMBClient::UnRegCfgHook(const char* pszPath, ICfgHook* pHook) {
    IDataModel* pModel = m_pIAPPCore != nullptr ? m_pIAPPCore->GetDataModel() : nullptr;
    ILocalCfg* pCfg = pModel != nullptr ? pModel->FindCfg(pszPath) : nullptr;
    if (pCfg == nullptr) return 1;
    pCfg->UnRegCfgHook(pHook);
    return 0;
}

IDataService* CMBClient::CreateService(const char* pszName) {
    return m_pIAPPCore != nullptr ? m_pIAPPCore->CreateService(this, pszName) : nullptr;
}

void CMBClient::SetLoginInfo(const char* pszQIMID, const char* pszUserID, const char* pszBranchID,
                             int nQSID) {
    {
        CAutoLock lock(&m_lock);
        clibSafeSprintf(m_szQIMID, sizeof(m_szQIMID), "%s", pszQIMID != nullptr ? pszQIMID : "");
        clibSafeSprintf(m_szUserID, sizeof(m_szUserID), "%s",
                        pszUserID != nullptr ? pszUserID : "");
        clibSafeSprintf(m_szBranchID, sizeof(m_szBranchID), "%s",
                        pszBranchID != nullptr ? pszBranchID : "");
    }
    TClibStr strPath = GetUserPath();
    if (strPath.GetLength() != 0 && !PathFileExists(strPath.Str()))
        clibCreateDirectories(strPath.Str());
    {
        CAutoLock lock(&m_lock);
        m_nQSID = nQSID;
    }
    m_bLogin.store(true);
    TClibStr strQIMID = GetQIMID();
    if (m_pIAPPCore != nullptr) m_pIAPPCore->SetCurQIMID(strQIMID.Str());
}

int CMBClient::GetQSID() {
    CAutoLock lock(&m_lock);
    return m_nQSID;
}

TClibStr CMBClient::GetBranchID() {
    CAutoLock lock(&m_lock);
    return TClibStr(m_szBranchID);
}

TClibStr CMBClient::GetUserID() {
    CAutoLock lock(&m_lock);
    return TClibStr(m_szUserID);
}

TClibStr CMBClient::GetQIMID() {
    CAutoLock lock(&m_lock);
    return TClibStr(m_szQIMID);
}

TClibStr CMBClient::GetSessionName() {
    return TClibStr(m_pISession != nullptr ? m_pISession->GetName() : GetHookName());
}

int CMBClient::OnSendBefore(ISession* pSession, HookEvent*) {
    if (pSession != m_pISession) return 0;
    if (!pSession->IsLoginOK() || m_bLogin.load()) return 0;
    XLOG(XLOG_NOTICE, 0,
         "\xc7\xeb\xc9\xe8\xd6\xc3\xb1\xd8\xd0\xeb\xd0\xc5\xcf\xa2");  // 请设置必须信息
    return 1;
}

}  // namespace qim::mobile
