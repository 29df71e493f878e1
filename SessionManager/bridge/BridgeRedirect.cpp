// Redirect jobs: a quote function's record sent through the core's session
// to the session's redirect target, with or without the job-data text the
// answer cache and the quote maintenance read; the level-1 adjustment of
// target and record; and the JSON-described tick request with its answer
// converter.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <optional>

#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/QuoteRecords.h"
#include "SessionManager/bridge/QuoteRequests.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "data/json/JsonTree.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/MainThread.h"
#include "platform/ThreadCheck.h"
#include "ui/util/QimUtil.h"

namespace qim::bridge {

namespace {
constexpr int kQuoteSessionType = 0;
// How long a request waits for the quote session it opened.
constexpr double kLoginWait = 15.0;
}  // namespace

using qim::mobile::IJobPtr;
using qim::mobile::ISession;
using qim::verav::IJob;

// --- Core side ---------------------------------------------------------------------

bool SessionMgr::CallRedirectJob(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge,
                                 const std::string& strRecord, unsigned nReqNo, int nType) {
    return CallRedirectJobEx(nFuncID, nTarget, nUseBridge, strRecord, nullptr, nReqNo, nType);
}

bool SessionMgr::CallRedirectJobEx(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge,
                                   const std::string& strRecord, const char* pszJobData,
                                   unsigned nReqNo, int nType) {
    ISession* pSession = nullptr;
    IJobPtr pJob = NewJob(nType, "CTAJob_Redirect", nReqNo, 5, &pSession);
    if (pJob == nullptr) return false;
    pJob->Set("ReqNo", static_cast<int>(nFuncID & 0xFFFF));
    pJob->Set("Target", static_cast<int>(nTarget & 0xFF));
    pJob->Set("UseBridge", nUseBridge != 0 ? 1 : 0);
    if (!strRecord.empty()) pJob->Set("Body", strRecord.data(), static_cast<int>(strRecord.size()));
    if (pszJobData != nullptr) pJob->Set("JobDataString", pszJobData);
    return SendAndRelease(pSession, std::move(pJob));
}

// --- Bridge side ---------------------------------------------------------------------

uint64_t SessionMgrBridge::ChangeTarget(uint64_t nTarget) const {
    TK_CHECK_MAIN_THREAD({});
    return nTarget == 4 && m_bForceTargetL1 ? 0 : nTarget;
}

int SessionMgrBridge::ChangeSessionType(int nType) const {
    TK_CHECK_MAIN_THREAD({});
    return nType == QimUtil::GetHQSession2() && m_bForceTargetL1 ? 0 : nType;
}

CValue SessionMgrBridge::ChangeHQInfoBspNum(uint64_t nTarget, uint64_t nFuncID,
                                            const CValue& data) const {
    TK_CHECK_MAIN_THREAD({});
    constexpr size_t kMarketAt = 2, kLevelsAt = 31;
    const std::string& bytes = data.AsText();
    if (nTarget != 4 || !m_bForceTargetL1 || nFuncID != kQuoteHQInfo || bytes.empty()) return data;
    CQuoteAnswer rec(bytes);
    const uint16_t nMarket = rec.U16(kMarketAt);
    if ((nMarket != 0 && nMarket != 1) || !rec.Has(kLevelsAt, 1) || rec.U8(kLevelsAt) != 10)
        return data;
    std::string copy = bytes;
    copy[kLevelsAt] = 5;
    return CValue::Bytes(copy);
}

long SessionMgrBridge::Redirect(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge,
                                const CValue& data, const char* pszJobData, int nType,
                                SessionCallParamPtr cb) {
    const uint32_t nReqNo = NextJobIndex();
    const uint64_t nSendTarget = ChangeTarget(nTarget);
    const int nSendType = ChangeSessionType(nType);
    const CValue record = ChangeHQInfoBspNum(nTarget, nFuncID, data);
    platform::IMainThread* pMain = platform::GetMainThread();
    // A bridge that no shared owner holds opens no session (the sessions
    // keep their bridge).
    std::weak_ptr<SessionMgrBridge> weak = weak_from_this();
    if (nSendType == kQuoteSessionType && pMain != nullptr && !weak.expired() &&
        SessionMgr::Instance().GetSession(nSendType) == nullptr) {
        // The program's start closes the quote session it opened for its
        // address probe: the first request that needs the session opens it
        // again (no connect callback is kept, so the quit calls and the
        // probe stay as they are) and goes out when the session has logged
        // in. A session quit meanwhile, or not logged in within the wait,
        // drops the request and its record.
        if (!ConnectSession(nSendType, nullptr)) return 0;
        Store(nReqNo, std::move(cb));
        m_waitingRedirects[nReqNo] = WaitingRedirect{
            nSendType,
            nFuncID,
            nSendTarget,
            nUseBridge,
            record.AsText(),
            pszJobData != nullptr ? std::optional<std::string>(pszJobData) : std::nullopt};
        pMain->PostAfterDelay(kLoginWait, [weak, nReqNo] {
            if (std::shared_ptr<SessionMgrBridge> pBridge = weak.lock())
                pBridge->DropWaitingRedirect(nReqNo);
        });
        // The session may have logged in while it was opened.
        SendWaitingRedirects(nSendType);
        return 1;
    }
    if (!SessionMgr::Instance().CallRedirectJobEx(nFuncID, nSendTarget, nUseBridge, record.AsText(),
                                                  pszJobData, nReqNo, nSendType))
        return 0;
    Store(nReqNo, std::move(cb));
    return 1;
}

void SessionMgrBridge::SendWaitingRedirects(int nType) {
    ISession* pSession = SessionMgr::Instance().GetSession(nType);
    if (pSession == nullptr || !pSession->IsLoginOK()) return;
    for (auto it = m_waitingRedirects.begin(); it != m_waitingRedirects.end();) {
        if (it->second.nType != nType) {
            ++it;
            continue;
        }
        const uint32_t nReqNo = it->first;
        const WaitingRedirect wait = std::move(it->second);
        it = m_waitingRedirects.erase(it);
        if (!SessionMgr::Instance().CallRedirectJobEx(
                wait.nFuncID, wait.nTarget, wait.nUseBridge, wait.strRecord,
                wait.jobData ? wait.jobData->c_str() : nullptr, nReqNo, wait.nType))
            m_dictJobCB.erase(std::to_string(static_cast<int>(nReqNo)));
    }
}

void SessionMgrBridge::DropWaitingRedirects(int nType) {
    for (auto it = m_waitingRedirects.begin(); it != m_waitingRedirects.end();) {
        if (it->second.nType != nType) {
            ++it;
            continue;
        }
        m_dictJobCB.erase(std::to_string(static_cast<int>(it->first)));
        it = m_waitingRedirects.erase(it);
    }
}

void SessionMgrBridge::DropWaitingRedirect(uint32_t nReqNo) {
    if (m_waitingRedirects.erase(nReqNo) != 0)
        m_dictJobCB.erase(std::to_string(static_cast<int>(nReqNo)));
}

long SessionMgrBridge::CallRedirectJob(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge,
                                       const CValue& data, int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    return Redirect(nFuncID, nTarget, nUseBridge, data, nullptr, nType, std::move(cb));
}

namespace {
std::string CacheJobData(const HQCacheReqParam& req, uint8_t bIsGetCache) {
    char sz[160];
    std::snprintf(sz, sizeof(sz),
                  "{\"PageID\":\"%" PRIu64 "\",\"BatchID\":%" PRIu64 ",\"ViewID\":\"%" PRIu64
                  "\",\"GetCache\":\"%i\"",
                  req.pageID, req.batchID, req.viewID, bIsGetCache != 0 ? 1 : 0);
    return sz;
}
}  // namespace

long SessionMgrBridge::CallRedirectJob(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge,
                                       const CValue& data, const HQCacheReqParam& req,
                                       uint8_t bIsGetCache, int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    const std::string strJobData = CacheJobData(req, bIsGetCache) + "}";
    return Redirect(nFuncID, nTarget, nUseBridge, data, strJobData.c_str(), nType, std::move(cb));
}

long SessionMgrBridge::CallRedirectJob(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge,
                                       const CValue& data, const HQCacheReqParam& req,
                                       uint8_t bIsGetCache,
                                       const std::optional<std::string>& operType, int nType,
                                       SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    // The operation's text goes in as it is, as the cache variant always
    // wrote it; a missing one reads "(null)".
    const std::string strJobData =
        CacheJobData(req, bIsGetCache) + ",\"OperType\":\"" + operType.value_or("(null)") + "\"}";
    return Redirect(nFuncID, nTarget, nUseBridge, data, strJobData.c_str(), nType, std::move(cb));
}

long SessionMgrBridge::CallRedirectJob(uint64_t nFuncID, uint64_t nTarget, uint64_t nUseBridge,
                                       const CValue& data, int nType, SessionCallParamPtr cb,
                                       uint8_t bIsUpdateHQDataMaintain) {
    TK_CHECK_MAIN_THREAD({});
    const char* pszJobData =
        bIsUpdateHQDataMaintain == 0 ? "{\"NoUpdate\":\"1\"}" : "{\"NoUpdate\":\"0\"}";
    return Redirect(nFuncID, nTarget, nUseBridge, data, pszJobData, nType, std::move(cb));
}

// --- The JSON-described tick request ---------------------------------------------------

std::string BuildTick2Request(const CValue& obj) {
    CQuoteRecord rec(kTick2RequestSize);
    rec.Put16(kQuoteTick2);
    rec.Put16(static_cast<uint16_t>(QuoteInt(obj.Get("setcode"))));
    rec.PutText(obj.Get("code").AsText(), kQuoteCodeSize);
    const uint8_t bReverse = static_cast<uint8_t>(QuoteInt(obj.Get("bReverse")));
    rec.Put8(bReverse);
    int32_t nStart = QuoteInt(obj.Get("startxh"));
    // Newest first from the end: -1 names the last tick.
    if (bReverse == 1 && nStart == 0) nStart = -1;
    rec.Put32(static_cast<uint32_t>(nStart));
    rec.Put16(static_cast<uint16_t>(QuoteInt(obj.Get("wantNum"))));
    return rec.Take();
}

namespace {

constexpr size_t kTickListHead = 35;
constexpr size_t kTickItem = 14;

// A member of an object, the object taking the node's reference.
void AddMember(JsonNode* hObject, const char* pszName, JsonNode* hValue) {
    CJsonRef value(hValue);
    if (value == nullptr) return;
    JsonSetKey(value, pszName);
    if (JsonAdoptChild(hObject, value)) value.Detach();
}

void AddElement(JsonNode* hArray, JsonNode* hValue) {
    CJsonRef value(hValue);
    if (value != nullptr && JsonAdoptChild(hArray, value)) value.Detach();
}

std::string OneLineJson(JsonNode* hRoot) {
    int nSize = 0;
    JsonWriteValueLayout(hRoot, 0, JSON_LAYOUT_PRETTY_ONE_LINE, nullptr, 0, &nSize, 65001);
    std::string out(static_cast<size_t>(nSize), '\0');
    int nPos = 0;
    if (!JsonWriteValueLayout(hRoot, 0, JSON_LAYOUT_PRETTY_ONE_LINE, out.data(), nSize, &nPos,
                              65001))
        return "{}";
    out.resize(static_cast<size_t>(nPos));
    return out;
}

}  // namespace

std::string Tick2AnswerJson(std::string_view bytes) {
    if (bytes.empty()) return "{}";
    CQuoteAnswer answer(bytes);
    CJsonRef hRoot(JsonCreateChild(nullptr, nullptr, JT_OBJECT));
    if (hRoot == nullptr) return "{}";
    const int nCount = answer.I16(33);
    AddMember(hRoot, "setcode", JsonCreateInt(answer.I16(0)));
    const std::string code = answer.Text(2, kQuoteCodeSize);
    AddMember(hRoot, "code", JsonCreateStringN(code.data(), static_cast<int>(code.size())));
    AddMember(hRoot, "maxTic2Seq", JsonCreateUInt(answer.U32(24)));
    AddMember(hRoot, "listItemArray_Count", JsonCreateInt(nCount));
    {
        CJsonRef hHead(JsonCreateChild(hRoot, "listHead", JT_ARRAY));
        for (const char* psz : {"Second", "Now", "NowVol", "Rest", "RestVol", "InOutFlag"})
            AddElement(hHead, JsonCreateString(psz));
    }
    CJsonRef hItems(JsonCreateChild(hRoot, "listItemArray", JT_ARRAY));
    // Items past the end of the bytes read as zeros, as the count says.
    for (int i = 0; i < nCount; ++i) {
        const std::string itemBytes = answer.Bytes(kTickListHead + kTickItem * i, kTickItem);
        CQuoteAnswer item(itemBytes);
        CJsonRef hRow(JsonCreateChild(hItems, nullptr, JT_ARRAY));
        AddElement(hRow, JsonCreateUInt(item.U32(0)));
        AddElement(hRow, JsonCreateInt(item.I32(4)));
        AddElement(hRow, JsonCreateInt(item.I32(8)));
        AddElement(hRow, JsonCreateInt(0));
        AddElement(hRow, JsonCreateInt(0));
        AddElement(hRow, JsonCreateInt(static_cast<int8_t>(item.U8(13))));
    }
    hItems.Reset();
    return OneLineJson(hRoot);
}

long SessionMgrBridge::CallPBJson(const std::string& strFunc, const std::string& strJson, int nType,
                                  SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (m_szcloudesdkNotify != nullptr) {
        if (!m_szcloudesdkNotify->RespondsTo("DelegateHQPBJson:JsonStr:SessionType:CallBackParam:"))
            return 0;
        return m_szcloudesdkNotify->DelegateHQPBJson(strFunc, strJson, nType, cb);
    }
    static constexpr std::string_view kSuffix = "PBZBCJ";
    if (strFunc.size() < kSuffix.size() ||
        strFunc.compare(strFunc.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return 0;
    const CValue obj = JsonTextToValue(strJson);
    // Only an object names the request's fields.
    if (!obj.IsDictionary()) return 0;
    return SendQuote(kQuoteTick2, static_cast<uint64_t>(QuoteInt(obj.Get("target"))), 0,
                     BuildTick2Request(obj), nType, std::move(cb),
                     &SessionMgrBridge::OnGetTick2Recive);
}

void SessionMgrBridge::OnGetTick2Recive(CValue* pDict, const SessionCallParamPtr& cb) {
    TK_CHECK_MAIN_THREAD();
    if (pDict != nullptr && pDict->IsDictionary()) {
        const CValue* pData = pDict->Find("KEY_DATA");
        const std::string bytes = pData != nullptr ? pData->AsText() : std::string();
        pDict->Set("KEY_DATA", CValue::Text(Tick2AnswerJson(bytes)));
    }
    CallCaller(pDict, cb);
}

}  // namespace qim::bridge
