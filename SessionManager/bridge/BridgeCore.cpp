// Start-up, the heartbeat, the process-wide settings and the sessions.
#include <cstdio>

#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "SessionManager/bridge/TerminalInfo.h"
#include "platform/MainThread.h"
#include "platform/ThreadCheck.h"
#include "ui/util/BreedType.h"
#include "ui/util/IXCommon.h"

namespace qim::bridge {

SessionMgrBridge::SessionMgrBridge() = default;

SessionMgrBridge::~SessionMgrBridge() {
    m_nJobCurIndex = 0;
}

bool SessionMgrBridge::Init(const std::string& strVersion) {
    TK_CHECK_MAIN_THREAD({});
    const bool bStarted = Mgr().Init(strVersion);
    if (bStarted) {
        qim::mobile::SCoreBridgeHooks hooks;
        hooks.fnMachInfo = [] { return SessionMgr::Instance().AppCore().GetMachInfoFlag(); };
        // Only an address literal goes into login texts. The sessions are
        // the main thread's: other threads get the empty text.
        hooks.fnInternetIP = [](int nType) {
            platform::IMainThread* pMain = platform::GetMainThread();
            if (pMain == nullptr || !pMain->IsMainThread()) return TClibStr();
            return TClibStr(SessionMgrBridge::InternetAddressOf(nType).c_str());
        };
        InstallTerminalInfoHooks(&hooks);
        MoveProxyPasswordToKeychain();
        qim::mobile::CoreSetBridgeHooks(hooks);
        if (platform::IMainThread* pMain = platform::GetMainThread()) {
            std::weak_ptr<SessionMgrBridge> wSelf = weak_from_this();
            pMain->PostAfterDelay(1.0, [wSelf] {
                if (auto p = wSelf.lock()) p->OnTimer();
            });
        }
    }
    LoadBreedGroupTable(GetBreedGroupTable());
    return bStarted;
}

void SessionMgrBridge::OnTimer() {
    TK_CHECK_MAIN_THREAD();
    Mgr().RunMainTimers();
    if (platform::IMainThread* pMain = platform::GetMainThread()) {
        // The bridge going away ends its chain.
        std::weak_ptr<SessionMgrBridge> wSelf = weak_from_this();
        pMain->PostAfterDelay(1.0, [wSelf] {
            if (auto p = wSelf.lock()) p->OnTimer();
        });
    }
}

void SessionMgrBridge::SetOEMData(const CValue& dict) {
    TK_CHECK_MAIN_THREAD();
    m_OEMDataDict = dict.IsDictionary() ? dict.DeepCopy() : CValue::Dictionary();
    const CValue* pFlag = m_OEMDataDict.Find("OEM_KEY_USE_OLD_UPDATE_FLAG");
    if (pFlag == nullptr) return;
    int64_t n = pFlag->Kind() == platform::ValueKind::kText ? std::atoll(pFlag->AsText().c_str())
                                                            : pFlag->AsInteger();
    if (n > 0) Mgr().SetOEMUseOldUpdate();
}

void SessionMgrBridge::SetInterNetIp(const std::string& str) {
    TK_CHECK_MAIN_THREAD();
    Mgr().SetInternetIP(str);
}

void SessionMgrBridge::SetMultiQsInfo(const std::string& strTag, int nQSID) {
    TK_CHECK_MAIN_THREAD();
    Mgr().SetMultiQsInfo(strTag, nQSID);
}

void SessionMgrBridge::SetZXGUseDocumentDir(bool b) {
    TK_CHECK_MAIN_THREAD();
    Mgr().AppInfo().SetUseDocuments(b);
}

std::string SessionMgrBridge::GetZxgPath() {
    TK_CHECK_MAIN_THREAD({});
    return Mgr().AppInfo().GetUserPath().Str();
}

void SessionMgrBridge::SetBrkbFxcpflag(bool b) {
    TK_CHECK_MAIN_THREAD();
    Mgr().SetBrkbFxcpflag(b);
}

void SessionMgrBridge::OnSysWillTerminate() {
    TK_CHECK_MAIN_THREAD();
    if (qim::mobile::ISessionManager* p = Mgr().SessionManager()) p->SetExiting();
}

int32_t SessionMgrBridge::GetMachFlag2() {
    TK_CHECK_MAIN_THREAD({});
    return Mgr().AppCore().GetMachInfoFlag();
}

void SessionMgrBridge::SetEnableHQSessionPushData(bool b) {
    TK_CHECK_MAIN_THREAD();
    Mgr().SetEnableHQPushData(b ? 1 : 0);
}

void SessionMgrBridge::SetIOCtrlNotify(std::weak_ptr<IBridgeNotify> p) {
    TK_CHECK_MAIN_THREAD();
    m_ioctrlNotify = std::move(p);
    std::weak_ptr<SessionMgrBridge> wSelf = weak_from_this();
    Mgr().AppInfo().SetNotifyTarget([wSelf](const platform::CValue& args) {
        if (auto pSelf = wSelf.lock()) pSelf->OnIOCtrlNotify(args);
    });
}

// --- Sessions ------------------------------------------------------------------

namespace {
// The handler of a fixed session type; null for the others.
NotifyHandler FixedHandler(int nType) {
    switch (nType) {
        case 0:
            return &SessionMgrBridge::OnHQNotify;
        case 2:
            return &SessionMgrBridge::OnTQNotify;
        case 3:
            return &SessionMgrBridge::OnJY5xHNotify;
        case 4:
            return &SessionMgrBridge::OnXY5xHNotify;
        case 5:
            return &SessionMgrBridge::OnTPJYNotify;
        case 8:
            return &SessionMgrBridge::OnCTPNotify;
        case 9:
            return &SessionMgrBridge::OnZXNotify;
        default:
            return nullptr;
    }
}
}  // namespace

bool SessionMgrBridge::ConnectSession(int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    SessionTypeInfo info;
    const char* pszCluster =
        DescribeSessionType(nType, &info) && info.pszCluster != nullptr ? info.pszCluster : "";
    return ConnectSession(nType, std::move(cb), pszCluster);
}

bool SessionMgrBridge::ConnectSession(int nType, SessionCallParamPtr cb,
                                      const std::string& strClusterID) {
    TK_CHECK_MAIN_THREAD({});
    const std::string strKey = std::to_string(nType);
    if (m_dictConnectCB.count(strKey) != 0) return true;
    if (cb != nullptr) m_dictConnectCB[strKey] = std::move(cb);
    NotifyHandler pfn = FixedHandler(nType);
    if (pfn == nullptr) return false;
    if (Mgr().ConnectSession(shared_from_this(), pfn, nType, strClusterID)) return true;
    // Nothing was opened: a kept callback would make every later connect
    // answer true for a session that does not exist.
    m_dictConnectCB.erase(strKey);
    return false;
}

void SessionMgrBridge::DisConnectSession(int nType) {
    TK_CHECK_MAIN_THREAD();
    Mgr().DisConnectSession(nType);
}

void SessionMgrBridge::ActivationSession(int nType) {
    TK_CHECK_MAIN_THREAD();
    Mgr().ActivationSession(nType);
}

void SessionMgrBridge::ReConnectSession(int nType) {
    TK_CHECK_MAIN_THREAD();
    Mgr().ReConnectSession(nType);
}

int64_t SessionMgrBridge::GetCurentConnectID(int nType) {
    TK_CHECK_MAIN_THREAD({});
    return Mgr().GetCurentConnectID(nType);
}

int64_t SessionMgrBridge::GetGroupID(int nType) {
    TK_CHECK_MAIN_THREAD({});
    return Mgr().GetGroupID(nType);
}

bool SessionMgrBridge::SetGroupID(int nType, int64_t nClusterID) {
    TK_CHECK_MAIN_THREAD({});
    return Mgr().SetGroupID(nType, static_cast<int>(nClusterID));
}

void SessionMgrBridge::ChangeUserState(bool bBackground) {
    IXCommon ix;
    ix.WriteInit("NsSvc:ChangeUserState", 2048);
    ix.SetItemValue("State", std::string(bBackground ? "0" : "1"), 0);
    ix.AddEOL();
    ix.SetEOR();
    OptText text = ix.GetIXStr(TextEncoding::kUtf8);
    auto cb = SelfCall(bBackground ? &SessionMgrBridge::OnEnterBackgroundReceive
                                   : &SessionMgrBridge::OnEnterForegroundReceive);
    CallTQL("NsSvc:ChangeUserState", text.value_or(""), 6, cb);
}

void SessionMgrBridge::EnterBackground() {
    TK_CHECK_MAIN_THREAD();
    m_bEnterBackground = true;
    ChangeUserState(true);
}

void SessionMgrBridge::EnterForeground() {
    TK_CHECK_MAIN_THREAD();
    m_bEnterBackground = false;
    ChangeUserState(false);
}

void SessionMgrBridge::QuitFixed(int nType) {
    m_dictConnectCB.erase(std::to_string(nType));
    DropWaitingRedirects(nType);
    Mgr().QuitSession(nType);
}

void SessionMgrBridge::HQQuit() {
    TK_CHECK_MAIN_THREAD();
    QuitFixed(0);
}

void SessionMgrBridge::HQ2Quit() {
    TK_CHECK_MAIN_THREAD();
    QuitFixed(0);
}

bool SessionMgrBridge::HasHQ2Session() const {
    TK_CHECK_MAIN_THREAD({});
    return m_dictConnectCB.count("0") != 0;
}

void SessionMgrBridge::CTPQuit() {
    TK_CHECK_MAIN_THREAD();
    QuitFixed(8);
}

void SessionMgrBridge::ZXQuit() {
    TK_CHECK_MAIN_THREAD();
    QuitFixed(9);
}

SessionCallParamPtr SessionMgrBridge::ConnectCB(int nType) const {
    auto it = m_dictConnectCB.find(std::to_string(nType));
    return it == m_dictConnectCB.end() ? nullptr : it->second;
}

}  // namespace qim::bridge
