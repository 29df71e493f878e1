// The answer side: every handler wakes on the main thread, drains its
// session's queue and turns each message into a call: the connect callback,
// the answer callback of the request number, a push receiver or a local
// notification's receiver.
#include <cstdio>
#include <cstring>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/NotificationPost.h"
#include "platform/ThreadCheck.h"
#include "ui/util/IXCommon.h"

namespace qim::bridge {

using qim::mobile::SessionMsg;
using qim::verav::IJob;

namespace {

// 未知错误
constexpr char kUnknownError[] = "\xe6\x9c\xaa\xe7\x9f\xa5\xe9\x94\x99\xe8\xaf\xaf";

// Job classes a handler may take.
enum : unsigned {
    kClassInetTQL = 1,
    kClassRedirectRaw = 2,
    kClassFile = 4,
    kClassTC50 = 8,
    kClassSecureLink = 16,
};

std::optional<std::string> Gb18030(std::string_view bytes) {
    std::string out;
    if (!platform::DecodeText(bytes, platform::TextEncoding::kGb18030, &out)) return std::nullopt;
    return out;
}

// A GB18030 character takes at most four bytes.
constexpr size_t kMaxCharBytes = 4;

// An error text as UTF-8: the longest start of its GB18030 bytes that
// converts, so that a message cut inside a character (a buffer on the way
// cut it by bytes) or holding a stray byte keeps what came before. A start
// converts when it ends between two characters and before the first bad
// byte. Characters being at most four bytes long, one of the starts n-3..n
// converts for every n up to three past the last converting start and for
// none beyond, so a binary search over n finds that start.
std::string ErrorText(std::string_view bytes) {
    if (std::optional<std::string> text = Gb18030(bytes)) return *text;
    auto longestNear = [&](size_t n) -> std::optional<std::string> {
        for (size_t nBack = 0; nBack < kMaxCharBytes && nBack <= n; ++nBack) {
            if (std::optional<std::string> text = Gb18030(bytes.substr(0, n - nBack))) return text;
        }
        return std::nullopt;
    };
    size_t nLow = 0;  // longestNear(nLow) converts: the empty start does
    size_t nHigh = bytes.size() - 1;
    while (nLow < nHigh) {
        const size_t nMid = nLow + (nHigh - nLow + 1) / 2;
        if (longestNear(nMid)) {
            nLow = nMid;
        } else {
            nHigh = nMid - 1;
        }
    }
    return longestNear(nLow).value_or(std::string());
}

std::string BodyOf(IJob* pJob) {
    const BYTE* p = nullptr;
    int n = 0;
    pJob->Get("Body", &p, &n);
    return p != nullptr && n > 0 ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
}

bool IsOneOf(const std::string& str, std::initializer_list<const char*> names) {
    for (const char* psz : names)
        if (str == psz) return true;
    return false;
}

bool IsUpgradeOrOwnStock(const std::string& strName) {
    return IsOneOf(strName, {"Local:UPDS_Start", "Local:UPDS_progress", "Local:UPDS_Done",
                             "Local:UpgradeService", "Local:SelfStockDS"});
}

// What the job says, read once.
struct JobFacts {
    int nJobType = 0;
    std::string strClass;
    uint32_t nJobData = 0;
    int nErrType = 0;
    int nErrCode = 0;
    bool bHasErrInfo = false;
    std::string strErrInfo;  // GB18030 bytes
};

JobFacts ReadFacts(IJob* pJob) {
    JobFacts f;
    pJob->Get("JobType", &f.nJobType);
    const char* pszClass = nullptr;
    pJob->Get("ObjClsName", &pszClass);
    f.strClass = TextOrEmpty(pszClass);
    DWORD_PTR nData = 0;
    pJob->Get("JobData", &nData);
    f.nJobData = static_cast<uint32_t>(nData);
    pJob->Get("ErrType", &f.nErrType);
    pJob->Get("ErrCode", &f.nErrCode);
    const char* pszErr = nullptr;
    pJob->Get("ErrInfo", &pszErr);
    f.strErrInfo = TextOrEmpty(pszErr);
    // A clean answer carries an empty error text: no "ERR_INFO" then.
    f.bHasErrInfo =
        pszErr != nullptr && (!f.strErrInfo.empty() || f.nErrType != 0 || f.nErrCode != 0);
    return f;
}

CValue AnswerDict(const JobFacts& f) {
    CValue dict = CValue::Dictionary();
    dict.Set("ERR_CODE", CValue::Integer(f.nErrCode));
    dict.Set("ERR_TYPE", CValue::Integer(f.nErrType));
    if (f.bHasErrInfo) {
        const std::string text = ErrorText(f.strErrInfo);
        dict.Set("ERR_INFO", CValue::Text(!text.empty() ? text : kUnknownError));
    }
    return dict;
}

}  // namespace

struct SessionMgrBridge::HandlerRules {
    enum Connect {
        kConnectCB,
        kTPSer,
        kTPSer2,
        kTPSerMulti,
        kTPSer2Multi,
        kTPMulti,
        kQimMulti,
        kTCMulti
    };
    const char* pszName;
    Connect eConnect;
    bool bAnonymousLogin;
    bool bLogEvent;
    bool bKickout;
    bool bNeedJobType5;
    bool bAbortLogin;
    PushNotifyParam SessionMgrBridge::*pPush;
    bool bPushSessionId;
    unsigned nClasses;
    bool bRawNeedsResponds;
    bool bLocalNames;
    bool bQuote;
};

namespace {
using R = SessionMgrBridge::HandlerRules;
const R kHQ{
    "OnHQNotify", R::kConnectCB, true,    true, true,
    true,         false,         nullptr, true, kClassInetTQL | kClassRedirectRaw | kClassFile,
    true,         true,          true};
const R kTQ{"OnTQNotify", R::kConnectCB, false,   false, false,
            false,        true,          nullptr, false, kClassInetTQL | kClassFile,
            false,        false,         false};
const R kZX{
    "OnZXNotify", R::kConnectCB, true,    true,  true,
    false,        false,         nullptr, false, kClassInetTQL | kClassRedirectRaw | kClassFile,
    true,         true,          false};
const R kJY{"OnJY5xHNotify", R::kConnectCB, false,   false, false,
            false,           true,          nullptr, false, kClassTC50 | kClassSecureLink,
            false,           false,         false};
const R kTPJY{"OnTPJYNotify", R::kConnectCB, false,         false, false, false, false,
              nullptr,        false,         kClassInetTQL, false, true,  false};
const R kCTP{"OnCTPNotify", R::kConnectCB, true,    false, false,
             false,         false,         nullptr, false, kClassInetTQL | kClassRedirectRaw,
             false,         true,          false};
// The multi-session handlers: the trading kind as the trading session's,
// the generic kind as the quote session's without its job-type gate, the TC
// kind as the broker trading sessions'.
const R kTPMulti{
    "OnTPMultiJYNotify", R::kTPMulti, false, false, false, false, false, nullptr, false,
    kClassInetTQL,       false,       true,  false};
const R kQimMulti{"OnQimMultiSessionNotify",
                  R::kQimMulti,
                  false,
                  false,
                  true,
                  false,
                  false,
                  nullptr,
                  true,
                  kClassInetTQL | kClassRedirectRaw | kClassFile,
                  true,
                  true,
                  true};
const R kTCMulti{
    "OnTCMultiJYNotify",           R::kTCMulti, false, false, false, false, true, nullptr, false,
    kClassTC50 | kClassSecureLink, false,       false, false};
const R kTPSer{"OnTPSerNotify", R::kTPSer, false,   false, false,
               false,           true,      nullptr, true,  kClassInetTQL | kClassFile,
               false,           true,      false};

// The rules of the handler a session of the type is connected with; null
// for a type that names no session.
const R* RulesOfType(int nType) {
    switch (nType) {
        case 0:
            return &kHQ;
        case 2:
            return &kTQ;
        case 3:
        case 4:
            return &kJY;
        case 5:
            return &kTPJY;
        case 6:
        case 7:
            return &kTPSer;
        case 8:
            return &kCTP;
        case 9:
            return &kZX;
        default:
            break;
    }
    if (nType >= 1000 && nType < 2000) return &kTPMulti;
    if (nType >= 2000 && nType < 3000) return &kTCMulti;
    if (nType >= 3000 && nType < 5000) return &kTPSer;
    if (nType >= 5000) return &kQimMulti;
    return nullptr;
}
}  // namespace

bool SessionMgrBridge::TakesNamedAnswers(int nType) {
    const R* pRules = RulesOfType(nType);
    return pRules == nullptr || (pRules->nClasses & kClassInetTQL) != 0;
}

void SessionMgrBridge::OnHQNotify(int) {
    TK_CHECK_MAIN_THREAD();
    R rules = kHQ;
    rules.pPush = &SessionMgrBridge::m_hqCB;
    Drain(0, rules);
}

void SessionMgrBridge::OnTQNotify(int) {
    TK_CHECK_MAIN_THREAD();
    R rules = kTQ;
    rules.pPush = &SessionMgrBridge::m_tqCB;
    Drain(2, rules);
}

void SessionMgrBridge::OnZXNotify(int) {
    TK_CHECK_MAIN_THREAD();
    Drain(9, kZX);
}

void SessionMgrBridge::OnJY5xHNotify(int) {
    TK_CHECK_MAIN_THREAD();
    Drain(3, kJY);
}

void SessionMgrBridge::OnXY5xHNotify(int) {
    TK_CHECK_MAIN_THREAD();
    R rules = kJY;
    rules.pszName = "OnXY5xHNotify";
    Drain(4, rules);
}

void SessionMgrBridge::OnTPJYNotify(int) {
    TK_CHECK_MAIN_THREAD();
    Drain(5, kTPJY);
}

void SessionMgrBridge::OnCTPNotify(int nType) {
    TK_CHECK_MAIN_THREAD();
    R rules = kCTP;
    rules.pPush = &SessionMgrBridge::m_ctpCB;
    Drain(nType, rules);
}

void SessionMgrBridge::OnTPSerNotify(int) {
    TK_CHECK_MAIN_THREAD();
    R rules = kTPSer;
    rules.pPush = &SessionMgrBridge::m_tpserCB;
    Drain(6, rules);
}

void SessionMgrBridge::OnTPSer2Notify(int) {
    TK_CHECK_MAIN_THREAD();
    R rules = kTPSer;
    rules.pszName = "OnTPSer2Notify";
    rules.eConnect = R::kTPSer2;
    rules.pPush = &SessionMgrBridge::m_tpser2CB;
    Drain(7, rules);
}

void SessionMgrBridge::OnTPSerMultiNotify(int nType) {
    TK_CHECK_MAIN_THREAD();
    R rules = kTPSer;
    rules.pszName = "OnTPSerMultiNotify";
    rules.eConnect = R::kTPSerMulti;
    rules.pPush = &SessionMgrBridge::m_tpserCB;
    Drain(nType, rules);
}

void SessionMgrBridge::OnTPSer2MultiNotify(int nType) {
    TK_CHECK_MAIN_THREAD();
    R rules = kTPSer;
    rules.pszName = "OnTPSer2MultiNotify";
    rules.eConnect = R::kTPSer2Multi;
    rules.pPush = &SessionMgrBridge::m_tpser2CB;
    Drain(nType, rules);
}

void SessionMgrBridge::OnTPMultiJYNotify(int nType) {
    TK_CHECK_MAIN_THREAD();
    Drain(nType, kTPMulti);
}

void SessionMgrBridge::OnQimMultiSessionNotify(int nType) {
    TK_CHECK_MAIN_THREAD();
    R rules = kQimMulti;
    rules.pPush = &SessionMgrBridge::m_hqCB;
    Drain(nType, rules);
}

void SessionMgrBridge::OnTCMultiJYNotify(int nType) {
    TK_CHECK_MAIN_THREAD();
    Drain(nType, kTCMulti);
}

void SessionMgrBridge::Drain(int nType, const HandlerRules& rules) {
    qim::mobile::ISessionManager* pManager = Mgr().SessionManager();
    if (pManager == nullptr || pManager->IsExiting()) return;
    // Hold the bridge: a callback may drop the interface's last reference.
    std::shared_ptr<SessionMgrBridge> self = shared_from_this();
    SessionMsg msg;
    while (Mgr().GetMsg(nType, &msg)) {
        if (msg.pJob == nullptr) continue;
        const qim::mobile::IJobPtr job = qim::mobile::IJobPtr::Adopt(msg.pJob);
        HandleMsg(nType, rules, msg);
    }
}

void SessionMgrBridge::ConnectEvent(int nType, const HandlerRules& rules, CValue* pValue) {
    switch (rules.eConnect) {
        case HandlerRules::kConnectCB:
            if (SessionCallParamPtr cb = ConnectCB(nType)) {
                if (cb->Sel) cb->Sel(pValue, nullptr);
            }
            break;
        case HandlerRules::kTPSer:
            OnTPSerConnected(pValue);
            break;
        case HandlerRules::kTPSer2:
            OnTPSer2Connected(pValue);
            break;
        case HandlerRules::kTPSerMulti:
            OnTPSerMultiConnected(pValue, nType);
            break;
        case HandlerRules::kTPSer2Multi:
            OnTPSer2MultiConnected(pValue, nType);
            break;
        case HandlerRules::kTPMulti:
            OnTPMultiJYConnected(pValue, nType);
            break;
        case HandlerRules::kQimMulti:
            OnQimMultiSessionConnected(pValue, nType);
            break;
        case HandlerRules::kTCMulti:
            TCMultiConnectEvent(pValue, nType);
            break;
    }
}

void SessionMgrBridge::HandleMsg(int nType, const HandlerRules& rules, SessionMsg& msg) {
    IJob* pJob = msg.pJob;
    switch (msg.nKind) {
        case qim::mobile::SMK_Disconnected: {
            const char* pszErr = nullptr;
            pJob->Get("ErrInfo", &pszErr);
            CValue value = CValue::Text(pszErr != nullptr ? ErrorText(pszErr) : std::string());
            ConnectEvent(nType, rules, pszErr != nullptr ? &value : nullptr);
            return;
        }
        case qim::mobile::SMK_Kickout: {
            if (!rules.bKickout) return;
            CValue value = CValue::Text("E_PKickout");
            ConnectEvent(nType, rules, &value);
            return;
        }
        case qim::mobile::SMK_Connected:
        case qim::mobile::SMK_Reconnected:
            if (rules.bLogEvent)
                XLOG(qim::mobile::XLOG_INFO, 0, "%s Event=%d", rules.pszName, msg.nKind);
            if (rules.bAnonymousLogin)
                Mgr().CommitSessionLogin(msg.pSession, "guest", "guest", "Branch", 0);
            if (rules.bQuote && m_szcloudesdkNotify != nullptr) Mgr().GetSZSDK2Source();
            ConnectEvent(nType, rules, nullptr);
            SendWaitingRedirects(nType);
            return;
        case qim::mobile::SMK_Push:
        case qim::mobile::SMK_JobAnswer: {
            if (rules.bNeedJobType5) {
                int nJobType = 0;
                pJob->Get("JobType", &nJobType);
                if (nJobType != 5) return;
            }
            if (msg.nKind == qim::mobile::SMK_Push) {
                Push(nType, rules, pJob);
            } else {
                Answer(nType, rules, msg);
            }
            return;
        }
        default:
            return;
    }
}

void SessionMgrBridge::Push(int nType, const HandlerRules& rules, IJob* pJob) {
    int nPushType = 0;
    pJob->Get("PushType", &nPushType);
    const BYTE* pData = nullptr;
    DWORD nData = 0;
    pJob->Get("PushTQL", &pData, &nData);
    CValue push = CValue::Dictionary();
    if (rules.bQuote && (nPushType == 111 || nPushType == 113 || nPushType == 114)) {
        // The push data of every type (the job's "Body" of a routed push
        // holds the routed packet, not the data).
        std::string bytes;
        if (pData != nullptr) bytes.assign(reinterpret_cast<const char*>(pData), nData);
        // The first two bytes belong to the quote servers.
        if (bytes.size() < 3) return;
        const PushNotifyParam& target = nPushType == 111 ? m_hqCB : m_HQStreamCB;
        std::shared_ptr<PushNotifyProtocol> p = target.Responding("OnPushNotify:Param:");
        if (p == nullptr) return;
        push.Set("PUSH_DATA", CValue::Bytes(bytes.substr(2)));
        push.Set("PUSH_TYPE", CValue::Integer(nPushType));
        push.Set("KEY_SESSIONID", CValue::Integer(nType));
        if (nPushType == 111) {
            const char* pszView = nullptr;
            pJob->Get("JobDataString", &pszView);
            if (pszView != nullptr && *pszView != '\0') {
                if (std::optional<std::string> view = Gb18030(pszView))
                    push.Set("PUSH_VIEWID", CValue::Text(*view));
            }
        }
        p->OnPushNotify(push, target.Param);
        return;
    }
    if (rules.pPush == nullptr) return;
    const PushNotifyParam& target = this->*rules.pPush;
    std::shared_ptr<PushNotifyProtocol> p = target.Responding("OnPushNotify:Param:");
    if (p == nullptr) return;
    std::optional<std::string> text;
    if (pData != nullptr && nData >= 1 && nData <= 65535)
        text = Gb18030(std::string_view(reinterpret_cast<const char*>(pData), nData));
    push.Set("PUSH_DATA", CValue::Text(text.value_or("")));
    push.Set("PUSH_TYPE", CValue::Integer(nPushType));
    if (rules.bPushSessionId) push.Set("KEY_SESSIONID", CValue::Integer(nType));
    p->OnPushNotify(push, target.Param);
}

void SessionMgrBridge::Answer(int nType, const HandlerRules& rules, SessionMsg& msg) {
    IJob* pJob = msg.pJob;
    const JobFacts f = ReadFacts(pJob);
    if (rules.bAbortLogin && f.nJobType == 2 && f.nErrType != 0 && msg.pSession != nullptr)
        msg.pSession->AbortLoginOperator();
    const std::string strKey = std::to_string(static_cast<int>(f.nJobData));
    // True when the request number had a callback.
    auto deliver = [&](CValue& dict, bool bNeedResponds) {
        auto it = m_dictJobCB.find(strKey);
        if (it == m_dictJobCB.end()) return false;
        SessionCallParamPtr cb = it->second;
        // Off the table first: the callback may send the next request.
        m_dictJobCB.erase(it);
        if (bNeedResponds && !cb->RespondsToSelector()) return true;
        if (cb->Sel) cb->Sel(&dict, &cb->Param);
        return true;
    };
    // A TC trading answer of -5 / 4 tells the window its account was logged
    // out elsewhere, when the window asked for that.
    auto tcKickout = [&](bool bFound) {
        if (rules.eConnect != HandlerRules::kTCMulti || !bFound || !m_bCheckAnsIXErrorType ||
            f.nErrCode != -5 || f.nErrType != 4)
            return;
        platform::INotificationPoster* pPoster = platform::GetNotificationPoster();
        if (pPoster == nullptr) return;
        CValue info = CValue::Dictionary();
        info.Set("TC_KICKOUT_KEY_SESSIONID", CValue::Integer(nType));
        if (const std::string text = ErrorText(f.strErrInfo); !text.empty())
            info.Set("ERR_INFO", CValue::Text(text));
        pPoster->PostNotification("MSG_TC_KICKOUT", info);
    };
    const std::string& c = f.strClass;
    if (c == "CTAJob_InetTQL" && (rules.nClasses & kClassInetTQL) != 0) {
        CValue dict = AnswerDict(f);
        const std::string strBody = BodyOf(pJob);
        const char* pszJobData = nullptr;
        pJob->Get("JobDataString", &pszJobData);
        const bool bRaw =
            (rules.bQuote || nType >= 5000) && TextOrEmpty(pszJobData) == "CallINetDataJob";
        if (!strBody.empty()) {
            if (bRaw) {
                dict.Set("KEY_DATA", CValue::Bytes(strBody));
            } else if (std::optional<std::string> text = Gb18030(strBody)) {
                dict.Set("KEY_DATA", CValue::Text(*text));
            }
        }
        const char* pszName = nullptr;
        pJob->Get("Name", &pszName);
        if (RouteLocal(nType, rules, TextOrEmpty(pszName), dict)) return;
        // A generic session's calls are checked for a refusal of rights
        // once their own callback has the answer.
        if (deliver(dict, false) && rules.eConnect == HandlerRules::kQimMulti)
            QimMultiSessionAuthCheck(nType, dict);
    } else if ((c == "CTAJob_Redirect" || c == "CTAJob_RAW") &&
               (rules.nClasses & kClassRedirectRaw) != 0) {
        if (m_dictJobCB.count(strKey) == 0) return;
        CValue dict = AnswerDict(f);
        const std::string strBody = BodyOf(pJob);
        if (!strBody.empty()) dict.Set("KEY_DATA", CValue::Bytes(strBody));
        deliver(dict, rules.bRawNeedsResponds);
    } else if ((c == "CTAJob_TFSDownLoadEx" || c == "CTAJob_TFSUpLoadEx") &&
               (rules.nClasses & kClassFile) != 0) {
        CValue dict = AnswerDict(f);
        char szPath[513] = {};
        int nPath = 0;
        pJob->Get("TFSServerPath", szPath, &nPath);
        if (nPath > 0 && nPath <= 512) {
            if (std::optional<std::string> text = Gb18030(std::string_view(szPath, nPath)))
                if (!text->empty()) dict.Set("KEY_DATA", CValue::Text(*text));
        }
        deliver(dict, false);
    } else if ((rules.nClasses & kClassTC50) != 0 &&
               IsOneOf(c, {"CTAJob_TC50_FuncCall", "CTAJob_TC50_Login", "CTAJob_TC50_SimpCall",
                           "CTAJob_TC50_MultiPageCall"})) {
        CValue dict = AnswerDict(f);
        CIXCommon* pResult = nullptr;
        pJob->Get("ResultSet", &pResult);
        if (pResult != nullptr) dict.Set("KEY_DATA", CValue::Text(GetIXString(pResult)));
        tcKickout(deliver(dict, false));
    } else if ((rules.nClasses & kClassTC50) != 0 &&
               IsOneOf(c, {"CTAJob_TC50_MOBIX", "CTAJob_TC50_Login_MOBIX",
                           "CTAJob_TC50_SimpCall_MOBIX"})) {
        CValue dict = AnswerDict(f);
        const std::string strBody = BodyOf(pJob);
        if (!strBody.empty()) {
            if (std::optional<std::string> text = Gb18030(strBody))
                dict.Set("KEY_DATA", CValue::Text(*text));
        }
        tcKickout(deliver(dict, false));
    } else if ((rules.nClasses & kClassSecureLink) != 0 &&
               IsOneOf(c, {"CTAJob_5xhSSLShake", "CTAJob_5xhSSLTouch"})) {
        CValue dict = AnswerDict(f);
        deliver(dict, false);
    }
}

bool SessionMgrBridge::RouteLocal(int nType, const HandlerRules& rules, const std::string& strName,
                                  CValue& dict) {
    if (strName.rfind("Local:", 0) != 0 || !rules.bLocalNames) return false;
    const bool bUpgrade = IsUpgradeOrOwnStock(strName);
    const bool bQuoteName =
        rules.bQuote && IsOneOf(strName, {"Local:CacheNotify", "Local:HQDataNotify",
                                          "Local:ConnectOk", "Local:ProtocolSZSDK2QIMSrc"});
    if (!bUpgrade && !bQuoteName) return false;
    dict.Set("KEY_SESSIONID", CValue::Integer(nType));
    if (strName == "Local:UPDS_Start") {
        if (auto p = m_updateCB.Responding("OnStart:Param:")) p->OnStart(dict, m_updateCB.Param);
    } else if (strName == "Local:UPDS_progress") {
        if (auto p = m_updateCB.Responding("OnProcess:Param:"))
            p->OnProcess(dict, m_updateCB.Param);
    } else if (strName == "Local:UPDS_Done" || strName == "Local:UpgradeService") {
        if (auto p = m_updateCB.Responding("OnUpdateDone:Param:"))
            p->OnUpdateDone(dict, m_updateCB.Param);
    } else if (strName == "Local:SelfStockDS") {
        if (auto p = m_selfstockCB.Responding("OnSelfStockDone:Param:"))
            p->OnSelfStockDone(dict, m_selfstockCB.Param);
        if (platform::INotificationPoster* pPoster = platform::GetNotificationPoster())
            pPoster->PostNotification("MSG_ZXG_SYNC_RESULT", dict);
    } else if (strName == "Local:ConnectOk") {
        if (auto p = m_msgNotifyCB.Responding("OnSessionMsgLevel2ConnectOK:Param:")) {
            CValue empty = CValue::Dictionary();
            p->OnSessionMsgLevel2ConnectOK(empty, m_msgNotifyCB.Param);
        }
    } else {
        const CValue* pData = dict.Find("KEY_DATA");
        QuoteLocal(strName, pData != nullptr ? pData->AsText() : std::string());
    }
    return true;
}

namespace {

int64_t NumberOf(const CValue& dict, const char* pszKey) {
    const CValue& v = dict.Get(pszKey);
    if (v.Kind() == platform::ValueKind::kText) return std::atoll(v.AsText().c_str());
    return v.AsInteger();
}

}  // namespace

void SessionMgrBridge::QuoteLocal(const std::string& strName, const std::string& strBody) {
    CValue notice = ReadQuoteNotice(strBody);
    if (!notice.IsDictionary()) return;
    const std::string strOper = notice.Get("OperType").AsText();
    if (strName == "Local:ProtocolSZSDK2QIMSrc") {
        if (m_szcloudesdkNotify != nullptr) m_szcloudesdkNotify->DelegateCall(notice);
        return;
    }
    if (strName == "Local:CacheNotify") {
        const int64_t nPage = NumberOf(notice, "PageID");
        if (strOper == "ViewRefresh") {
            auto p = m_hqcacheCB.Responding("OnHQViewRefresh:Param:");
            if (p == nullptr || static_cast<int64_t>(m_hqcacheCB.pageID) != nPage) return;
            CValue req = CValue::Dictionary();
            req.Set("pageID", CValue::Integer(static_cast<int32_t>(nPage)));
            req.Set("viewID", CValue::Integer(static_cast<int32_t>(NumberOf(notice, "ViewID"))));
            req.Set("batchID", CValue::Integer(static_cast<int32_t>(NumberOf(notice, "BatchID"))));
            p->OnHQViewRefresh(req, m_hqcacheCB.Param);
        } else if (strOper == "UpdateTime") {
            auto p = m_hqcacheCB.Responding("OnHQUpdateTime:PageID:Param:");
            if (p == nullptr || static_cast<int64_t>(m_hqcacheCB.pageID) != nPage) return;
            p->OnHQUpdateTime(notice.Get("UpdateTime"), static_cast<int32_t>(nPage),
                              m_hqcacheCB.Param);
        }
        return;
    }
    // "Local:HQDataNotify"
    struct Kind {
        const char* pszOper;
        const char* pszSelector;
        void (HQCacheNotifyProtocol::*pfn)(const CValue&, int, const CValue&);
    };
    static const Kind kKinds[] = {
        {"TickUpdate", "OnTickUpdate:Setcode:Param:", &HQCacheNotifyProtocol::OnTickUpdate},
        {"ZSTUpdate", "OnZSTUpdate:Setcode:Param:", &HQCacheNotifyProtocol::OnZSTUpdate},
        {"CombHQUpdate", "OnCombHQUpdate:Setcode:Param:", &HQCacheNotifyProtocol::OnCombHQUpdate},
        {"HQINFOUpdate", "OnHQInfoUpdate:Setcode:Param:", &HQCacheNotifyProtocol::OnHQInfoUpdate},
        {"QueueUpdate", "OnQueueUpdate:Setcode:Param:", &HQCacheNotifyProtocol::OnQueueUpdate},
    };
    for (const Kind& k : kKinds) {
        if (strOper != k.pszOper) continue;
        if (auto p = m_hqcacheCB.Responding(k.pszSelector))
            ((*p).*k.pfn)(notice.Get("Code"), static_cast<int32_t>(NumberOf(notice, "SetCode")),
                          m_hqcacheCB.Param);
        return;
    }
}

void SessionMgrBridge::OnIOCtrlNotify(const CValue& args) {
    TK_CHECK_MAIN_THREAD();
    qim::mobile::ISessionManager* pManager = Mgr().SessionManager();
    if (pManager != nullptr && pManager->IsExiting()) return;
    if (!args.IsArray() || args.Count() != 2) return;
    const int64_t nCode = args.At(0).AsInteger();
    auto p = m_ioctrlNotify.lock();
    if (nCode == 100) {
        ResetZXGCache();
        if (p != nullptr && p->RespondsTo("OnIOCtrlNotify:Data:Param:"))
            p->OnIOCtrlNotify(100, args.At(1), nullptr);
    } else if (nCode == 101) {
        if (p != nullptr && p->RespondsTo("OnShowToast:Param:"))
            p->OnShowToast(args.At(1), nullptr);
    }
}

}  // namespace qim::bridge
