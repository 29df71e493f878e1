/*
 * Builds configuration objects and data services on first request and keeps them until the model
 * is destroyed, so callers hold plain pointers and delete nothing. Start-up fills two factory maps
 * through the registration lists; later a request looks in the client's own service map first,
 * then for a factory, and stores what the factory returns. One recursive lock guards the live
 * objects, but registration takes no lock and must be over before other threads ask for services.
 * The result texts and the placing rule for session hooks stand apart from the model and share no
 * state with it.
 */
#include "SessionManager/AppCore.h"

#include <array>
#include <cstring>
#include <vector>

#include "SessionManager/CfgService.h"
#include "SessionManager/CryptoService.h"
#include "SessionManager/DataCache.h"
#include "SessionManager/DataService_FW.h"
#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/DataService_FWPush.h"
#include "SessionManager/DataService_HQ.h"
#include "SessionManager/DataService_Util.h"
#include "SessionManager/FileSecurityMag.h"
#include "SessionManager/HQDataMaintain.h"
#include "SessionManager/HQFileSvc.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/PageReqPartition.h"
#include "SessionManager/ProtocolSZSDK2QIM.h"
#include "SessionManager/UpgradeService.h"
#include "SessionManager/XLog.h"
#include "base/clib/PathFunc.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"

namespace qim::mobile {

// clang-format off
const CoreResultCode g_aCoreResultCode[kCoreResultCount] = {
    {0, 0, "\xb3\xc9\xb9\xa6"},                                          // 成功
    {1, -1, "\xca\xa7\xb0\xdc"},                                         // 失败
    {2, -2, "\xb5\xc8\xb4\xfd\xcd\xea\xb3\xc9"},                         // 等待完成
    {3, -3, "\xb4\xb4\xbd\xa8\xca\xa7\xb0\xdc"},                         // 创建失败
    {4, -4, "\xbf\xd5\xd6\xb8\xd5\xeb"},                                 // 空指针
    {5, -5, "\xce\xde\xb4\xcb\xb4\xed\xce\xf3\xd0\xc5\xcf\xa2"},         // 无此错误信息
    {6, -6, "\xc4\xda\xb4\xe6\xc9\xea\xc7\xeb\xca\xa7\xb0\xdc"},         // 内存申请失败
    {7, -11, "\xc7\xeb\xc7\xf3\xb3\xac\xca\xb1" "!"},                    // 请求超时!
    {8, -12, "\xb4\xed\xce\xf3\xb5\xc4\xd6\xb8\xd5\xeb" "!"},            // 错误的指针!
    {9, -1001, "Client" "\xb6\xd4\xcf\xf3\xb4\xb4\xbd\xa8\xca\xa7\xb0\xdc"},  // Client对象创建失败
    {10, -1002, "\xca\xb5\xc0\xfd\xb4\xb4\xbd\xa8\xca\xa7\xb0\xdc"},     // 实例创建失败
    {11, -1003, "\xc6\xf4\xb6\xaf\xca\xa7\xb0\xdc"},                     // 启动失败
    {12, -1004, "\xb4\xb4\xbd\xa8" "JOB" "\xca\xa7\xb0\xdc"},            // 创建JOB失败
    {13, -1005, "\xb4\xb4\xbd\xa8\xc1\xac\xbd\xd3" "JOB" "\xca\xa7\xb0\xdc"},  // 创建连接JOB失败
    {14, -1501, "\xca\xc2\xbc\xfe\xd7\xb4\xcc\xac\xb2\xe9\xd5\xd2\xca\xa7\xb0\xdc"},  // 事件状态查找失败
    {15, -1502, "\xb7\xb5\xbb\xd8\xd6\xb5\xd7\xb4\xcc\xac\xb2\xe9\xd5\xd2\xca\xa7\xb0\xdc"},  // 返回值状态查找失败
    {16, -1503, "\xd4\xa4\xd4\xcb\xd0\xd0\xd7\xb4\xcc\xac\xb4\xed\xce\xf3"},  // 预运行状态错误
    {17, -1504, "\xbb\xa5\xb3\xe2\xd7\xb4\xcc\xac\xd6\xd8\xc8\xeb"},     // 互斥状态重入
    {18, -1505, "\xca\xc2\xbc\xfe\xd7\xb4\xcc\xac\xb4\xed\xce\xf3"},     // 事件状态错误
    {19, -1506, "\xd5\xfd\xd4\xda\xb5\xc7\xc2\xbd" "," "\xc7\xeb\xc9\xd4\xba\xf3"},  // 正在登陆,请稍后
    {20, -1507, "\xce\xb4\xb3\xf5\xca\xbc\xbb\xaf"},                     // 未初始化
    {21, -1508, "\xd6\xd8\xc1\xac"},                                     // 重连
    {22, -1701, "\xbc\xd3\xd4\xd8\xc5\xe4\xd6\xc3\xca\xa7\xb0\xdc"},     // 加载配置失败
    {23, -1702, "\xb1\xa3\xb4\xe6\xc5\xe4\xd6\xc3\xca\xa7\xb0\xdc"},     // 保存配置失败
};
// clang-format on

const char* CoreResultText(int nIndex) {
    // The absolute value, taken without overflow for the most negative index.
    unsigned nAbs = nIndex < 0 ? 0u - static_cast<unsigned>(nIndex) : static_cast<unsigned>(nIndex);
    // The argument is a row index, not a result code: -3 gives row 3, while -1001 becomes 1001,
    // lies past the last row 23 and gives the text of row 5.
    if (nAbs >= static_cast<unsigned>(kCoreResultCount)) nAbs = kCoreNoMessage;
    // Points at constant GBK bytes: the caller does not free them and has to convert them where
    // UTF-8 is expected.
    return g_aCoreResultCode[nAbs].pszText;
}

CEventHookBase::CEventHookBase(const char* pszName, int nType) {
    SetHook(pszName, nType);
}

void CEventHookBase::SetHook(const char* pszName, int nType) {
    // A null name is stored as an empty one. The name goes in as an argument, not as the format,
    // so a percent sign in it stays plain text.
    clibSafeSprintf(m_szHookName, sizeof(m_szHookName), "%s", pszName ? pszName : "");
    m_nHookType = nType;
}

CCfgHookBase::CCfgHookBase(const char* pszName) {
    clibSafeSprintf(m_szHookName, sizeof(m_szHookName), "%s", pszName ? pszName : "");
}

// With types 0, 1, 2 in the list, a new type 0 looks for a 1 and gets index 1, behind the existing
// 0. A new type 2 looks for a 3, finds none and goes to the end. The sum is taken in 64 bits so
// that the largest int does not overflow.
int EventHookInsertIndex(IEventHook* const* ppHooks, int nCount, int nNewType) {
    for (int i = 0; i < nCount; ++i) {
        // Exactly one more: a type-0 hook does not go before a type-2 hook.
        if (static_cast<int64_t>(ppHooks[i]->GetHookType()) == static_cast<int64_t>(nNewType) + 1)
            return i;
    }
    return nCount;
}

// Hooks are compared by address, so two hooks with the same name and type can both be in the list.
int InsertEventHook(TClibArray<void*>& arHooks, IEventHook* pHook) {
    if (pHook == nullptr) return -1;
    int nCount = arHooks.GetSize();
    for (int i = 0; i < nCount; ++i)
        if (arHooks[i] == pHook) return -1;
    // The cast holds only because each entry was an IEventHook* when it became void*. An object
    // with several bases, such as CMBClient, must be converted to IEventHook* first, or its stored
    // address would point at the wrong part.
    int nAt = EventHookInsertIndex(reinterpret_cast<IEventHook* const*>(arHooks.GetData()), nCount,
                                   pHook->GetHookType());
    arHooks.InsertAt(nAt, pHook);
    return nAt;
}

// ---- The data model -------------------------------------------------------

namespace {

constexpr int kMapBlockSize = 10;
constexpr UINT kServiceBuckets = 17;
constexpr int kExtSize = 8;  // the extension: at most 7 characters

// GBK log texts.
constexpr char kMsgCfgCreated[] =
    "\xb4\xb4\xbd\xa8"
    "(%s)"
    "\xc5\xe4\xd6\xc3";  // 创建(%s)配置
constexpr char kMsgCfgReleased[] =
    "\xca\xcd\xb7\xc5"
    "(%s)"
    "\xc5\xe4\xd6\xc3";  // 释放(%s)配置
constexpr char kMsgClientAdded[] =
    "\xcc\xed\xbc\xd3"
    "(%p)"
    "\xca\xfd\xbe\xdd\xc4\xa3\xd0\xcd\xb9\xdc\xc0\xed";  // 添加(%p)数据模型管理
constexpr char kMsgServiceFailed[] =
    "\xb4\xb4\xbd\xa8\xca\xfd\xbe\xdd\xb7\xfe\xce\xf1"
    "(%s)"
    "\xca\xa7\xb0\xdc";  // 创建数据服务(%s)失败
// Takes the service pointer first and the name second; the arguments at the call must keep that
// order.
constexpr char kMsgServiceCreated[] =
    "\xb4\xb4\xbd\xa8"
    "(%p)"
    "\xca\xfd\xbe\xdd\xb7\xfe\xce\xf1"
    "(%s)";  // 创建(%p)数据服务(%s)

// The caller owns the new object. The type is passed on to the constructor as well, since one
// class can serve several types.
ILocalCfg* NewCfg(int nType, const char* pszPath, bool bEncrypted, bool bNoSave) {
    switch (nType) {
        case CfgType_Xml:
            return new CCfgXML(nType, pszPath, bEncrypted, bNoSave);
        case CfgType_INI:
            return new CCfgINI(nType, pszPath, bEncrypted, bNoSave);
        // Both types share a class; only the nType it receives tells them apart.
        case CfgType_Json:
        case CfgType_MemCache:
            return new CCfgJson(nType, pszPath, bEncrypted, bNoSave);
        default:  // above 3, and negative types
            return new CCfgOther(nType, pszPath, bEncrypted, bNoSave);
    }
}

}  // namespace

CDataModel::CDataModel(IAppCore* pAppCore)
    : m_pIAppCore(pAppCore),
      m_mapServices(kMapBlockSize, 0),
      m_mapCfgs(kMapBlockSize, 0),
      m_mapClassByClass(kMapBlockSize, 0),
      m_mapClassByService(kMapBlockSize, 0) {
    CORE_VERIFY_TEXT(m_pIAppCore != nullptr, "m_pIAppCore!=NULL");
    // Recursive because a service constructor, run while the lock is held, may open configurations
    // or create other services on the same thread.
    clibInitCriticalSection(TRUE, &m_lock);
}

CDataModel::~CDataModel() {
    // Services first: their destructors may still use configurations. They
    // are deleted outside the model's lock, as they call back into the core
    // (hooks, timers), whose lock is held while the model is called.
    std::vector<CNameMap*> serviceMaps;
    {
        CAutoLock lock(&m_lock);
        TClibPosition pos = m_mapServices.GetStartPosition();
        while (pos != nullptr) {
            void* pClient = nullptr;
            void* pMap = nullptr;
            m_mapServices.GetNextAssoc(pos, pClient, pMap);
            serviceMaps.push_back(static_cast<CNameMap*>(pMap));
        }
        // With the outer map empty, a lookup can no longer hand out a service that is about to be
        // deleted below.
        m_mapServices.RemoveAll();
    }
    for (CNameMap* pServices : serviceMaps) {
        TClibPosition posService = pServices->GetStartPosition();
        while (posService != nullptr) {
            TClibStr strName;
            void* pService = nullptr;
            // Moves the position on before the service is deleted. Only the service goes here; the
            // map being walked keeps its entries until the walk is over.
            pServices->GetNextAssoc(posService, strName, pService);
            delete static_cast<IDataService*>(pService);
        }
        delete pServices;
    }
    {
        CAutoLock lock(&m_lock);
        TClibPosition pos = m_mapCfgs.GetStartPosition();
        while (pos != nullptr) {
            TClibStr strPath;
            void* pCfg = nullptr;
            m_mapCfgs.GetNextAssoc(pos, strPath, pCfg);
            auto* pILocalCfg = static_cast<ILocalCfg*>(pCfg);
            CORE_VERIFY_TEXT(pILocalCfg != nullptr, "thepILocalCfg!=NULL");
            if (pILocalCfg == nullptr) continue;
            // The hooks belong to whoever registered them, so the configuration lets go of them
            // before it is deleted.
            pILocalCfg->ClearCfgHook();
            delete pILocalCfg;
        }
        m_mapCfgs.RemoveAll();
    }
    // Comes after the scoped locks above have ended, as each of them still has to leave this
    // section.
    DeleteCriticalSection(&m_lock);
}

ILocalCfg* CDataModel::OpenCfg(const char* pszPath, int nType, BOOL bNoSave) {
    if (pszPath == nullptr) return nullptr;
    CAutoLock lock(&m_lock);
    void* pFound = nullptr;
    if (m_mapCfgs.Lookup(pszPath, pFound)) return static_cast<ILocalCfg*>(pFound);
    char szExt[kExtSize] = "";
    clibGetFileExt(pszPath, szExt, sizeof(szExt));
    // Encryption follows from the file name alone: "a.dax" is opened as encrypted, "a.DAX" and
    // "a.json" are not. An unusually long extension cannot match.
    bool bEncrypted = std::strcmp(szExt, "dax") == 0;  // case-sensitive
    // Made and stored under the same lock as the lookup, so two threads opening one path get the
    // same object.
    ILocalCfg* pCfg = NewCfg(nType, pszPath, bEncrypted, bNoSave != FALSE);
    m_mapCfgs.SetAt(pszPath, pCfg);
    XLOG(XLOG_NOTICE, 0, kMsgCfgCreated, pszPath);
    return pCfg;
}

// Does not create anything: null means the path was not opened through this model. A configuration
// closed with CloseCfg is still found.
ILocalCfg* CDataModel::FindCfg(const char* pszPath) {
    if (pszPath == nullptr) return nullptr;
    CAutoLock lock(&m_lock);
    void* pFound = nullptr;
    return m_mapCfgs.Lookup(pszPath, pFound) ? static_cast<ILocalCfg*>(pFound) : nullptr;
}

void CDataModel::CloseCfg(const char* pszPath) {
    if (pszPath == nullptr) return;
    CAutoLock lock(&m_lock);
    void* pFound = nullptr;
    if (!m_mapCfgs.Lookup(pszPath, pFound) || pFound == nullptr) return;
    // The entry stays in the map because callers keep the raw pointer OpenCfg gave them; deleting
    // the object here would leave those pointers dangling.
    static_cast<ILocalCfg*>(pFound)->Close();
    XLOG(XLOG_NOTICE, 0, kMsgCfgReleased, pszPath);
}

// Keeps the record's address, not a copy, so the record must outlive the model. The const_cast
// only fits it into a void* map; it is read back as const.
void CDataModel::RegisterService(const ServiceClassRecord* pRecord) {
    if (pRecord == nullptr) return;
    // Start-up only, before any concurrent use; a later record replaces an
    // earlier one of the same name.
    if (pRecord->pszClassName != nullptr)
        m_mapClassByClass.SetAt(pRecord->pszClassName, const_cast<ServiceClassRecord*>(pRecord));
    if (pRecord->pszServiceName != nullptr)
        m_mapClassByService.SetAt(pRecord->pszServiceName,
                                  const_cast<ServiceClassRecord*>(pRecord));
}

// Runs with the lock held by CreateService. "CfgService" is found in the first map and
// "CCfgService" in the second; the second is also tried when the first factory returns null.
IDataService* CDataModel::MakeService(IMBClient* pClient, const char* pszName) {
    void* pRecord = nullptr;
    IDataService* pService = nullptr;
    if (m_mapClassByService.Lookup(pszName, pRecord) && pRecord != nullptr)
        pService = static_cast<const ServiceClassRecord*>(pRecord)->pfnCreate(pClient, m_pIAppCore);
    if (pService == nullptr && m_mapClassByClass.Lookup(pszName, pRecord) && pRecord != nullptr)
        pService = static_cast<const ServiceClassRecord*>(pRecord)->pfnCreate(pClient, m_pIAppCore);
    return pService;
}

IDataService* CDataModel::CreateService(IMBClient* pClient, const char* pszName) {
    if (pszName == nullptr) return nullptr;
    CAutoLock lock(&m_lock);
    void* pMap = nullptr;
    if (!m_mapServices.Lookup(pClient, pMap) || pMap == nullptr) {
        XLOG(XLOG_INFO, 0, kMsgClientAdded, static_cast<void*>(pClient));
        auto* pNew = new CNameMap(kMapBlockSize, 0);
        // Sized while the map is still empty, before any service is stored in it.
        pNew->InitHashTable(kServiceBuckets, false);
        // The outer map holds a pointer to the inner one, so pServices below stays valid even if a
        // factory makes the outer map grow. The inner map stays even when the requested name turns
        // out to be unknown.
        m_mapServices.SetAt(pClient, pNew);
        pMap = pNew;
    }
    auto* pServices = static_cast<CNameMap*>(pMap);
    void* pFound = nullptr;
    if (pServices->Lookup(pszName, pFound)) {
        if (pFound == nullptr) XLOG(XLOG_NOTICE, 0, kMsgServiceFailed, pszName);
        return static_cast<IDataService*>(pFound);
    }
    // A failed creation stores nothing, so the next request tries again.
    IDataService* pService = MakeService(pClient, pszName);
    if (pService != nullptr) {
        // Stored only after the factory has returned. A service constructor must therefore not ask
        // for its own name and client: it would not be found, and the factory would be entered
        // again.
        pServices->SetAt(pszName, pService);
        XLOG(XLOG_NOTICE, 0, kMsgServiceCreated, static_cast<void*>(pService), pszName);
    }
    return pService;
}

// A session that belongs to no client gives a null client, and so the process-wide instance rather
// than a failure. The client is looked up before the model's lock is taken here.
IDataService* CDataModel::CreateServiceBySession(ISession* pSession, const char* pszName) {
    IMBClient* pClient =
        m_pIAppCore != nullptr ? m_pIAppCore->FindClientBySession(pSession) : nullptr;
    return CreateService(pClient, pszName);
}

// Shared walk for registering and unregistering; pfnPass selects which ILocalCfg operation gets
// the hook. Configurations closed with CloseCfg are still in the map and are reached too.
void CDataModel::PassCfgHook(ICfgHook* pHook, void (ILocalCfg::*pfnPass)(ICfgHook*)) {
    CAutoLock lock(&m_lock);
    TClibPosition pos = m_mapCfgs.GetStartPosition();
    while (pos != nullptr) {
        TClibStr strPath;
        void* pCfg = nullptr;
        m_mapCfgs.GetNextAssoc(pos, strPath, pCfg);
        CORE_VERIFY_TEXT(pCfg != nullptr, "thepILocalCfg!=NULL");
        if (pCfg != nullptr) (static_cast<ILocalCfg*>(pCfg)->*pfnPass)(pHook);
    }
}

// The result is 0 even when no configuration is open and the hook was therefore handed to none.
int CDataModel::RegCfgHook(ICfgHook* pHook) {
    PassCfgHook(pHook, &ILocalCfg::RegCfgHook);
    return 0;
}

// Walks the configurations present now, which can include some opened after the hook was
// registered and so never given it by RegCfgHook.
int CDataModel::UnRegCfgHook(ICfgHook* pHook) {
    PassCfgHook(pHook, &ILocalCfg::UnRegCfgHook);
    return 0;
}

// ---- Registration lists ---------------------------------------------------

namespace {

template <size_t N>
void RegisterAll(IAppCore* pAppCore, const std::array<const ServiceClassRecord*, N>& records) {
    for (const ServiceClassRecord* pRecord : records) {
        // A null core or a core without a data model makes the whole list a silent no-op, so the
        // lists have to run after the model exists.
        IDataModel* pModel = pAppCore != nullptr ? pAppCore->GetDataModel() : nullptr;
        if (pModel != nullptr) pModel->RegisterService(pRecord);
    }
}

}  // namespace

// Each list names its records in the order the core registers them; a
// record joins when its service class is built.
void RegisterUtilServices(IAppCore* pAppCore) {
    // The array size must grow with the list: more records than the size do not compile, while
    // missing ones become null entries, which RegisterService ignores.
    RegisterAll(pAppCore, std::array<const ServiceClassRecord*, 10>{
                              CCfgService::GetClassRecord(),
                              CUpgradeService::GetClassRecord(),
                              CCryptoService::GetClassRecord(),
                              CErrorService::GetClassRecord(),
                              CTPConTestSvc::GetClassRecord(),
                              CFileSecurityMagSvc::GetClassRecord(),
                              CDataCache::GetClassRecord(),
                              CCacheUserInfo::GetClassRecord(),
                              CHQRightCtrl::GetClassRecord(),
                              CMoreLinkSvc::GetClassRecord(),
                          });
}

// Only records are stored here; each service is constructed later, at the first request for its
// name.
void RegisterFWServices(IAppCore* pAppCore) {
    RegisterAll(pAppCore, std::array<const ServiceClassRecord*, 5>{
                              CCloudSvc::GetClassRecord(),
                              CSelfStockDS::GetClassRecord(),
                              CBehaviorAnalysisSvc::GetClassRecord(),
                              CPushMsgBackSvc::GetClassRecord(),
                              CTPMSvc::GetClassRecord(),
                          });
}

// The three lists fill the same two maps, so a name used in more than one of them resolves to the
// record registered last.
void RegisterHQServices(IAppCore* pAppCore) {
    RegisterAll(pAppCore, std::array<const ServiceClassRecord*, 6>{
                              CHQDataService::GetClassRecord(),
                              CHQDataMaintainSvr::GetClassRecord(),
                              CExchangeRateSvc::GetClassRecord(),
                              CHQFileSvc::GetClassRecord(),
                              CProtocolSZSDK2QIMSrc::GetClassRecord(),
                              CPageReqPartitionSvc::GetClassRecord(),
                          });
}

}  // namespace qim::mobile
