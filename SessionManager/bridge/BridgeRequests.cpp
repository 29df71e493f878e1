// The request road: request numbers, the table of pending requests and the
// generic calls.
#include <cinttypes>
#include <cstdio>

#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/WipeText.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "ui/util/TextCodec.h"

namespace qim::bridge {

namespace {
// The GBK form of a request text: converted up to the first character GBK
// cannot hold (the strict converter opens one per call and gives nothing
// when it cannot).
std::optional<std::string> ToGbk(const std::string& strText) {
    return UTF8ToGBK(strText);
}

// The engine's file jobs read local names as GB18030; the interface's are
// UTF-8, so a name out of ASCII would land under another name. None for a
// name that is not UTF-8.
std::optional<std::string> LocalFileName(const std::string& strUtf8) {
    std::string strName;
    if (!platform::EncodeText(strUtf8, platform::TextEncoding::kGb18030, &strName))
        return std::nullopt;
    return strName;
}

bool IsFileSessionType(int nType) {
    return nType == 0 || nType == 2 || nType == 6 || nType == 7 || nType == 9 || nType > 2999;
}
}  // namespace

void SessionMgrBridge::Store(uint32_t nReqNo, SessionCallParamPtr cb) {
    // A nil record keeps no entry: its answer is dropped.
    if (cb == nullptr) return;
    m_dictJobCB[std::to_string(static_cast<int>(nReqNo))] = std::move(cb);
}

SessionCallParamPtr SessionMgrBridge::SelfCall(void (SessionMgrBridge::*pfn)(CValue*, CValue*),
                                               CValue param) {
    return SessionCallParam::MakeCall(
        [weak = weak_from_this(), pfn](CValue* pAnswer, CValue* pParam) {
            if (std::shared_ptr<SessionMgrBridge> self = weak.lock())
                (self.get()->*pfn)(pAnswer, pParam);
        },
        std::move(param));
}

long SessionMgrBridge::SendNamed(const std::string& strName, const std::string& strBody, int nType,
                                 int nJobType, SessionCallParamPtr cb) {
    if (!TakesNamedAnswers(nType)) return 0;
    const uint32_t nReqNo = NextJobIndex();
    if (!Mgr().CallTQL(strName, strBody, nReqNo, nType, nJobType)) return 0;
    Store(nReqNo, std::move(cb));
    return 1;
}

long SessionMgrBridge::CallTQL(const std::string& strName, const std::string& strOption, int nType,
                               SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (strName.empty() || strOption.empty()) return 0;
    return SendNamed(strName, strOption, nType, 5, std::move(cb));
}

long SessionMgrBridge::CallTQLGBK(const std::string& strName, const std::string& strOption,
                                  int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (strName.empty() || strOption.empty()) return 0;
    std::optional<std::string> gbk = ToGbk(strOption);
    if (!gbk) return 0;
    return SendNamed(strName, *gbk, nType, 5, std::move(cb));
}

long SessionMgrBridge::LoginTQL(const std::string& strName, const std::string& strOption, int nType,
                                SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (strName.empty() || strOption.empty()) return 0;
    return SendNamed(strName, strOption, nType, 2, std::move(cb));
}

long SessionMgrBridge::LoginTQLGBK(const std::string& strName, const std::string& strOption,
                                   int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (strName.empty() || strOption.empty()) return 0;
    std::optional<std::string> gbk = ToGbk(strOption);
    if (!gbk) return 0;
    return SendNamed(strName, *gbk, nType, 2, std::move(cb));
}

long SessionMgrBridge::CallTQCheck(const std::string& strName, const std::string& strOption,
                                   SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return SendNamed(strName, strOption, 2, 2, std::move(cb));
}

long SessionMgrBridge::CallTQLData(const std::string& strName, const CValue& data, int nType,
                                   SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (strName.empty() || data.AsText().empty() || !TakesNamedAnswers(nType)) return 0;
    const uint32_t nReqNo = NextJobIndex();
    if (!Mgr().CallTQLData(strName, data.AsText(), nReqNo, nType)) return 0;
    Store(nReqNo, std::move(cb));
    return 1;
}

long SessionMgrBridge::CallTQL(const std::string& strName, const std::string& strOption,
                               const HQCacheReqParam& req, uint8_t bIsGetCache, int nType,
                               SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (strName.empty() || strOption.empty() || !TakesNamedAnswers(nType)) return 0;
    const uint32_t nReqNo = NextJobIndex();
    char szCache[160];
    std::snprintf(szCache, sizeof(szCache),
                  "{\"PageID\":\"%" PRIu64 "\",\"BatchID\":%" PRIu64 ",\"ViewID\":\"%" PRIu64
                  "\",\"GetCache\":\"%i\"}",
                  req.pageID, req.batchID, req.viewID, bIsGetCache != 0 ? 1 : 0);
    if (!Mgr().CallTQLEx(strName, strOption, szCache, nReqNo, nType)) return 0;
    Store(nReqNo, std::move(cb));
    return 1;
}

long SessionMgrBridge::CallRaw(uint64_t nCmdNo, const std::string& strEntry, const CValue& data,
                               int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    const uint32_t nReqNo = NextJobIndex();
    if (!Mgr().CallRaw(nCmdNo, strEntry, data.AsText(), nReqNo, nType)) return 0;
    Store(nReqNo, std::move(cb));
    return 1;
}

long SessionMgrBridge::DownLoadFile(const std::string& strLocal, const std::string& strRemote,
                                    int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (!IsFileSessionType(nType) || strLocal.empty() || strRemote.empty()) return 0;
    const std::optional<std::string> local = LocalFileName(strLocal);
    if (!local) return 0;
    const uint32_t nReqNo = NextJobIndex();
    if (!Mgr().DownLoadFile(*local, strRemote, nReqNo, nType)) return 0;
    Store(nReqNo, std::move(cb));
    return 1;
}

long SessionMgrBridge::UpLoadFile(const std::string& strLocal, const std::string& strRemote,
                                  int64_t nCover, int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (!IsFileSessionType(nType) || strLocal.empty() || strRemote.empty()) return 0;
    const std::optional<std::string> local = LocalFileName(strLocal);
    if (!local) return 0;
    const uint32_t nReqNo = NextJobIndex();
    if (!Mgr().UpLoadFile(*local, strRemote, static_cast<int>(nCover & 0xFF), nReqNo, nType))
        return 0;
    Store(nReqNo, std::move(cb));
    return 1;
}

long SessionMgrBridge::CallHQStream(const std::string& strName, const CValue& data, int nType,
                                    SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (m_szcloudesdkNotify != nullptr &&
        m_szcloudesdkNotify->RespondsTo("DelegateHQStream:Data:SessionType:CallBackParam:")) {
        return m_szcloudesdkNotify->DelegateHQStream(strName, data, nType, cb);
    }
    return CallTQLData(strName, data, nType, std::move(cb));
}

long SessionMgrBridge::Call5xHCheck(uint64_t nFuncID, const std::string& strData, int nType,
                                    SessionCallParamPtr cb, int nStage) {
    TK_CHECK_MAIN_THREAD({});
    if (strData.empty()) return 0;
    std::optional<std::string> gbk = ToGbk(strData);
    if (!gbk) return 0;
    TWipeOnExit wipe(gbk);  // a trading call's text may hold a password
    const uint32_t nReqNo = NextJobIndex();
    if (!Mgr().Call5xHCheck(static_cast<uint16_t>(nFuncID), *gbk, nReqNo, nType, 2, nStage))
        return 0;
    Store(nReqNo, std::move(cb));
    return 1;
}

long SessionMgrBridge::Call5xHJob(uint64_t nFuncID, const std::string& strData, int nType,
                                  SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (strData.empty()) return 0;
    std::optional<std::string> gbk = ToGbk(strData);
    if (!gbk) return 0;
    TWipeOnExit wipe(gbk);
    const uint32_t nReqNo = NextJobIndex();
    if (!Mgr().Call5xHJob(static_cast<uint16_t>(nFuncID), *gbk, nReqNo, nType, 5)) return 0;
    Store(nReqNo, std::move(cb));
    return 1;
}

long SessionMgrBridge::Call5xhSSLShake(int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    const uint32_t nReqNo = NextJobIndex();
    if (!Mgr().Call5xhSSLShake(nReqNo, nType)) return 0;
    Store(nReqNo, std::move(cb));
    return 1;
}

long SessionMgrBridge::Call5xhSSLTouch(int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    const uint32_t nReqNo = NextJobIndex();
    if (!Mgr().Call5xhSSLTouch(nReqNo, nType)) return 0;
    Store(nReqNo, std::move(cb));
    return 1;
}

}  // namespace qim::bridge
