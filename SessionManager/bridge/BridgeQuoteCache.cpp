// Cached quote answers: the last answer the answer cache kept for one quote
// function, security and target, read at once and delivered on the next
// pass of the main loop, never before the request has returned.
#include <cstdio>

#include "SessionManager/bridge/QuoteRecords.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/MainThread.h"
#include "platform/ThreadCheck.h"

namespace qim::bridge {

namespace {
// 取缓存数据失败
constexpr char kCacheReadFailed[] =
    "\xe5\x8f\x96\xe7\xbc\x93\xe5\xad\x98\xe6\x95\xb0\xe6\x8d\xae\xe5\xa4\xb1\xe8\xb4\xa5";
constexpr int kCacheReadError = 100;
}  // namespace

std::optional<std::string> SessionMgr::GetHQCacheData(const std::string& strCode, int nSetcode,
                                                      int nTarget, int nFuncID) {
    qim::mobile::IDataService* pCache = m_appCore.CreateService(nullptr, "DataCache");
    if (pCache == nullptr) return std::nullopt;
    char szKey[kCacheKeySize];
    std::snprintf(szKey, sizeof(szKey), "%s,%d,%d", strCode.c_str(), nSetcode, nTarget);
    // The buffer serves other queries too: nothing of an earlier answer may
    // be taken for this one.
    m_scratch.assign(kScratchSize, 0);
    uint32_t nSize = kScratchSize;
    pCache->GetOpt("GetHQCacheData", nFuncID, szKey, m_scratch.data(), &nSize);
    if (nSize < 1 || nSize >= kScratchSize) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(m_scratch.data()), nSize);
}

long SessionMgrBridge::GetHQCacheData(const CValue& dict, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    std::optional<std::string> data = SessionMgr::Instance().GetHQCacheData(
        dict.Get("ZQCODE").AsText(), QuoteInt(dict.Get("ZQSETCODE")), QuoteInt(dict.Get("TARGET")),
        QuoteInt(dict.Get("FUNCID")));
    CValue answer = CValue::Dictionary();
    if (data && !data->empty()) {
        answer.Set("ERR_CODE", CValue::Integer(0));
        answer.Set("ERR_TYPE", CValue::Integer(0));
        answer.Set("KEY_DATA", CValue::Bytes(*data));
    } else {
        answer.Set("ERR_CODE", CValue::Integer(kCacheReadError));
        answer.Set("ERR_TYPE", CValue::Integer(kCacheReadError));
        answer.Set("ERR_INFO", CValue::Text(kCacheReadFailed));
    }
    if (platform::IMainThread* pMain = platform::GetMainThread()) {
        // The bridge is held until the delivery has run.
        std::shared_ptr<SessionMgrBridge> self = shared_from_this();
        pMain->PostAfterDelay(
            0, [self, cb, answer]() mutable { self->OnGetOptionInfoReceive(cb, answer); });
    }
    return 1;
}

void SessionMgrBridge::OnGetOptionInfoReceive(const SessionCallParamPtr& cb, CValue& answer) {
    TK_CHECK_MAIN_THREAD();
    CallCaller(&answer, cb);
}

}  // namespace qim::bridge
