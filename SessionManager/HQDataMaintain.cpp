// CHQDataMaintainSvr: the quote maintenance service — its hooks on the job
// road, the kept stocks, the market clock and the list views' push
// subscriptions.
#include "SessionManager/HQDataMaintain.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "SessionManager/HQHelpers.h"
#include "SessionManager/HQRecords.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/WallClock.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/Sequence.h"
#include "base/sys/Lock.h"
#include "data/ix/IXCommon.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/Clock.h"

namespace qim::mobile {

using qim::verav::IJob;

namespace {

// 设置维护请求初始数据(Func=%d,CurRegStock=%s,ReqCode=%s,pIJob=%p)
constexpr const char kMsgRemember[] =
    "\xc9\xe8\xd6\xc3\xce\xac\xbb\xa4\xc7\xeb\xc7\xf3\xb3\xf5\xca\xbc\xca\xfd\xbe\xdd"
    "(Func=%d,CurRegStock=%s,ReqCode=%s,pIJob=%p)";
// 获取维护数据(Stock=%s;DataStr=%s,Func=%d)
constexpr const char kMsgFromKept[] =
    "\xbb\xf1\xc8\xa1\xce\xac\xbb\xa4\xca\xfd\xbe\xdd(Stock=%s;DataStr=%s,Func=%d)";
// 获取维护数据 CombHQ(Stock=%s;DataStr=%s,Func=%d)
constexpr const char kMsgFromKeptMask[] =
    "\xbb\xf1\xc8\xa1\xce\xac\xbb\xa4\xca\xfd\xbe\xdd CombHQ(Stock=%s;DataStr=%s,Func=%d)";
// 行情数据应答数据(ErrType=%d;Stock=%s,doMain=%d;Func=%d)
constexpr const char kMsgAnswer[] =
    "\xd0\xd0\xc7\xe9\xca\xfd\xbe\xdd\xd3\xa6\xb4\xf0\xca\xfd\xbe\xdd"
    "(ErrType=%d;Stock=%s,doMain=%d;Func=%d)";
// 设置维护应答初始数据(ErrType=%d;Stock=%s;Func=%d)
constexpr const char kMsgKeepAnswer[] =
    "\xc9\xe8\xd6\xc3\xce\xac\xbb\xa4\xd3\xa6\xb4\xf0\xb3\xf5\xca\xbc\xca\xfd\xbe\xdd"
    "(ErrType=%d;Stock=%s;Func=%d)";
// CHQDataMaintainSvr MoreSubscribeStock 发送数据 ViewID=%s,SubData=%s
constexpr const char kMsgMoreSent[] =
    "CHQDataMaintainSvr MoreSubscribeStock \xb7\xa2\xcb\xcd\xca\xfd\xbe\xdd ViewID=%s,SubData=%s";
// CHQDataMaintainSvr MoreSubscribeStock 多股订阅推送(DataStr=%s;SetCode=%s)
constexpr const char kMsgMoreForward[] =
    "CHQDataMaintainSvr MoreSubscribeStock "
    "\xb6\xe0\xb9\xc9\xb6\xa9\xd4\xc4\xcd\xc6\xcb\xcd(DataStr=%s;SetCode=%s)";
// CHQDataMaintainSvr 上证云推送数据 code=%s,Domain=%d
constexpr const char kMsgSZYL2Push[] =
    "CHQDataMaintainSvr \xc9\xcf\xd6\xa4\xd4\xc6\xcd\xc6\xcb\xcd\xca\xfd\xbe\xdd code=%s,Domain=%d";

// Code page 936 is GBK, the encoding of the Chinese text in the log formats above. JSON texts are
// parsed with it for both code page arguments.
constexpr UINT kJsonCodePage = 936;
constexpr DWORD kSubscribePkgOpt = 0x200;
// Both ends of the tick road use this bound: OnSendBefore answers from the kept ticks, and
// RememberRequest stores the request, when fewer than 100 ticks are wanted. A request for 99
// qualifies, one for 100 goes to the server and is not kept.
constexpr int kTicksFromKeptLimit = 100;
// The period value a bars request must carry to be stored by RememberRequest or answered by
// ReadKept. Bars of another period would otherwise overwrite or stand in for the daily ones.
constexpr int kDailyPeriod = 4;
// Compared with the low mask word read as a signed int, so all 32 bits set reads as -1.
constexpr int kMaskAll = -1;  // 0xFFFFFFFF
// Doubles as the job key of a subscription that belongs to no single stock. It holds no comma, so
// it can't equal a "code,market" key, and AnswerSubscription finds no stock for it.
constexpr const char kMoreKey[] = "MoreSubscribeStock";
constexpr const char kKeptView[] = "CMaintainData";
// Room a subscription request needs besides its values: the header and
// field names, then each row's separators and numbers.
constexpr size_t kSubscribeOverhead = 512;
constexpr size_t kSubscribeRowOverhead = 64;

const ServiceClassRecord kHQDataMaintainRecord = {"CHQDataMaintainSvr", "HQDataMaintainSvr",
                                                  &CreateServiceOf<CHQDataMaintainSvr>};

bool IsKey(const char* pszKey, const char* pszName) {
    return std::strcmp(pszKey, pszName) == 0;
}

// The gate for requests in OnSendBefore and for answers in OnJobAns. A function missing here
// passes through both hooks without being kept; one added here also needs its case in ReadKept,
// RememberRequest and KeepAnswer.
bool IsQuoteFunc(int nFuncID) {
    switch (nFuncID) {
        case kHQFuncCombHQ:
        case kHQFuncMaskHQ:
        case kHQFuncMinute:
        case kHQFuncBars:
        case kHQFuncTicks:
        case kHQFuncQueue:
        case kHQFuncRefresh:
            return true;
        default:
            return false;
    }
}

// A member of a JSON object: its text (numbers as their text) and whether
// it is there.
bool JsonMemberText(JsonNode* hObject, const char* pszName, std::string* pText) {
    // A text that failed to parse arrives here as null, so callers may pass a parse result on
    // without testing it first.
    if (hObject == nullptr || JsonGetType(hObject) != JT_OBJECT) return false;
    CJsonRef hChild(JsonGetChild(hObject, pszName, FALSE));
    if (hChild == nullptr) return false;
    // A member whose value is JSON null counts as absent, and *pText then keeps what the caller
    // put there. That lets MoreSubscribeStock leave the item's defaults in place.
    const bool bPresent = JsonGetType(hChild) != JT_NULL;
    if (bPresent && pText != nullptr) {
        const char* psz = JsonGetText(hChild, TRUE);
        *pText = psz != nullptr ? psz : "";
    }
    return bPresent;
}

bool JsonMemberIsOne(JsonNode* hObject, const char* pszName) {
    std::string text;
    // The number 1 and the text "1" both pass. Text that does not start with a number reads as 0
    // and so gives false, as does a missing member.
    return JsonMemberText(hObject, pszName, &text) && std::atoi(text.c_str()) == 1;
}

std::string KeyOf(const char* pszCode, int nSetcode) {
    // "code,market" as MakeHQStockKey writes it, without a format pass.
    std::string key = pszCode != nullptr ? pszCode : "";
    // For code "600000" and market 1 the key is "600000,1". StockKey and the keys built in GetOptV
    // and MoreSubscribeStock must give the same form, since the maps are searched by exact text.
    key += ',';
    key += std::to_string(nSetcode);
    return key;
}

// The security a record (push or answer) names at nMarket and nCode.
std::string RecordKey(const BYTE* p, int nLen, int nMarket, int nCode) {
    // The test covers the code field and what lies before it; a market field placed after the code
    // would not be covered. An empty result means the record is too short to name a security.
    if (p == nullptr || nLen < nCode + kHQCodeSize) return std::string();
    // One byte more than the field, zeroed beforehand: a code that fills its whole field carries
    // no terminator of its own.
    char szCode[kHQCodeSize + 1] = "";
    std::memcpy(szCode, p + nCode, kHQCodeSize);
    return KeyOf(szCode, HQGetShort(p, nMarket));
}

}  // namespace

// One table for the whole process, built at the first call. The service's constructor fills it
// from timecfg.ini, so a reader that comes earlier finds it as its own constructor left it.
CHQTimeTable& HQProcessTimeTable() {
    static CHQTimeTable table;
    return table;
}

// Turns the rows into the text body of one FastHQ.Subscribe request, one line per row. The calls
// must stay in this order: structure, package option, buffer, the rows with an end of line after
// each, then the end of the request.
std::string BuildHQSubscribeRequest(const std::vector<HQSubscribeRow>& rows) {
    // The buffer is sized beforehand from the rows. A row with code "600000" and market "1" counts
    // 2 * (6 + 1) + 64 = 78 bytes, so a request with that row alone gets 512 + 78 = 590. A longer
    // field added to the rows must be counted here too.
    size_t nCapacity = kSubscribeOverhead;
    for (const HQSubscribeRow& row : rows)
        nCapacity += 2 * (row.strCode.size() + row.strSC.size()) + kSubscribeRowOverhead;
    std::vector<char> buffer(nCapacity, '\0');
    CIXCommon request;
    request.CreateStructToNodeWrite("FastHQ.Subscribe", buffer.data(),
                                    static_cast<DWORD>(nCapacity));
    request.ModifyPkgOpt(kSubscribePkgOpt, 0);
    request.InitBuffer();
    for (const HQSubscribeRow& row : rows) {
        CORE_VERIFY_TEXT(request.SetItemValue("CODE", row.strCode.c_str()),
                         "IXReq.SetItemValue(\"CODE\", jsonItem[\"CODE\"].AsStr())");
        CORE_VERIFY_TEXT(request.SetItemValue("SC", row.strSC.c_str()),
                         "IXReq.SetItemValue(\"SC\", jsonItem[\"SC\"].AsStr())");
        CORE_VERIFY_TEXT(request.SetItemLongValue("LX", row.nLX),
                         "IXReq.SetItemLongValue(\"LX\", jsonItem[\"LX\"].AsInteger())");
        CORE_VERIFY_TEXT(request.SetItemLongValue("PkgType", 0),
                         "IXReq.SetItemLongValue(\"PkgType\", 0)");
        CORE_VERIFY_TEXT(request.SetItemLongValue("OperType", row.nOperType),
                         "IXReq.SetItemLongValue(\"OperType\", nOperType)");
        CORE_VERIFY_TEXT(request.SetItemLongValue("PushType", row.nPushType),
                         "IXReq.SetItemLongValue(\"PushType\", 1)");
        request.AddEOL();
    }
    CORE_VERIFY_TEXT(request.SetEOR(), "IXReq.SetEOR()");
    const char* pszText = request.GetBufferPtr();
    // Copied by length into a string of its own, because the buffer behind the request ends with
    // this function.
    return pszText != nullptr ? std::string(pszText, request.GetTextLength()) : std::string();
}

// ---- Construction -----------------------------------------------------------

const ServiceClassRecord* CHQDataMaintainSvr::GetClassRecord() {
    return &kHQDataMaintainRecord;
}

CHQDataMaintainSvr::CHQDataMaintainSvr(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "HQDataMaintainSvr", kServiceHookMiddle),
      m_tSyncLocal(WallNow()),
      m_tSyncServer(m_tSyncLocal) {
    // The mutex comes first: once the hook and the timer are registered below, calls that take it
    // can arrive.
    clibInitCriticalSection(TRUE, &m_lock);
    if (pAppCore == nullptr) return;
    TClibStr strPath = pAppCore->GetHomePath();
    strPath += "syscfg/timecfg.ini";
    HQProcessTimeTable().Read(strPath.Str());
    ILocalCfg* pCfg = pAppCore->GetSystemCfg();
    // The maintenance is off unless the setting is exactly 1; a missing setting reads as -1. When
    // off, neither the hook nor the timer is registered, and SetOptV ignores the single-stock
    // subscriptions.
    if (pCfg != nullptr && pCfg->GetIntDef("Public", "UseHQDataMaintain", -1, -1, FALSE) == 1) {
        m_bUseHQDataMaintain = true;
        pAppCore->AddGlobalEventHook(this);
        m_nTimer = SetServiceTimer(1, this);
    }
    if (pCfg != nullptr && pCfg->GetIntDef("Public", "UserSZYL2", -1, -1, FALSE) == 1) {
        // The level-2 conversion service, when this build has it.
        pAppCore->CreateService(pClient, "ProtocolSZSDK2QIMSrc");
        m_bUserSZYL2 = true;
    }
}

// Takes the service apart in the reverse sense: first no new events, then the maps emptied, then
// the timer stopped, and the mutex deleted last because the steps before may still need it.
CHQDataMaintainSvr::~CHQDataMaintainSvr() {
    if (m_bUseHQDataMaintain && GetAppCore() != nullptr) GetAppCore()->DelGlobalEventHook(this);
    decltype(m_mapStocks) stocks;
    ISessionPtr pSession;
    {
        CAutoLock lock(&m_lock);
        m_mapForward.clear();
        m_mapWanted.clear();
        m_mapSent.clear();
        // The stocks and the session are moved out under the mutex and released after it, so their
        // destructors do not run while the service mutex is held.
        stocks.swap(m_mapStocks);
        pSession = std::move(m_pHQSession);
    }
    if (m_nTimer != 0) KillServiceTimer(m_nTimer);
    for (auto& entry : stocks)
        entry.second.Reset();
    pSession.Reset();
    DeleteCriticalSection(&m_lock);
}

// ---- What the kept stocks use ----------------------------------------------------

bool CHQDataMaintainSvr::IsSZYL2Stock(int nTarget, int nSetcode, const char* pszCode) const {
    if (!m_bUserSZYL2 || nTarget != 4 || nSetcode != 1 || pszCode == nullptr) return false;
    if (pszCode[0] != '6' && pszCode[0] != '9') return false;
    // Accepts the values 1000 to 989999. "600000" gives 599000 and passes; "990000" gives 989000,
    // above 988999, and fails; a lone "6" gives -994 and fails.
    const long nValue = std::strtol(pszCode, nullptr, 10) - 1000;
    return nValue >= 0 && nValue <= 988999;
}

// Hands out a counted reference, so the caller can use the session after the mutex is released
// even if SetCurClient replaces it meanwhile.
ISessionPtr CHQDataMaintainSvr::TakeHQSession() {
    CAutoLock lock(&m_lock);
    return m_pHQSession;
}

// Sends a subscription body as a job of its own and notes whose it is. pszKey is the "code,market"
// of the stock that should get the answer; null files the job under the shared multi-stock key.
bool CHQDataMaintainSvr::SendSubscribeJob(const std::string& body, const char* pszKey) {
    const ISessionPtr pSession = TakeHQSession();
    if (pSession == nullptr) return false;
    const IJobPtr job = IJobPtr::Adopt(pSession->CreateJob("CTAJob_InetTQL", 0, 5));
    IJob* pJob = job.Get();
    if (pJob == nullptr) return false;
    pJob->Set("Name", "FastHQ.Subscribe");
    pJob->Set("Body", body.data(), static_cast<int>(body.size()));
    {
        CAutoLock lock(&m_lock);
        // Noted before the job is sent, because the answer may come on another thread before
        // SendJob returns. TakeAnsweredJob would then not find the job, and OnJobAns would not see
        // it as a subscription answer.
        m_mapSubscribeJobs[pJob] = pszKey != nullptr ? pszKey : kMoreKey;
    }
    if (pSession->SendJob(pJob) != 0) {
        // No answer will come to remove the note. Left behind, it could be matched by a later job
        // that happens to get the same address.
        CAutoLock lock(&m_lock);
        m_mapSubscribeJobs.erase(pJob);
    }
    return true;
}

void CHQDataMaintainSvr::PostHQNotify(const char* pszName, const char* pszErrInfo,
                                      const char* pszOperType, const char* pszCode, int nSetcode) {
    // The text outlives the inner scope, which drops the JSON nodes before the notification is
    // posted.
    TClibStr strBody;
    {
        CJsonRef hBody(JsonParseText("{}", kJsonCodePage, kJsonCodePage));
        if (hBody == nullptr) return;
        // The set copies the value: the new node's reference is ours to drop.
        JsonSetChild(hBody, "OperType", CJsonRef(JsonCreateString(pszOperType)));
        JsonSetChild(hBody, "Code", CJsonRef(JsonCreateString(pszCode != nullptr ? pszCode : "")));
        JsonSetChild(hBody, "SetCode", CJsonRef(JsonCreateInt(nSetcode)));
        JsonToText(hBody, TRUE, strBody);
    }
    PostLocalNotify(strBody.Str(), pszName, "0", 0, pszErrInfo, false);
}

namespace {

// "code,market" in a buffer of ours (this runs for every quote request); an
// empty view when the code is longer than any we keep.
std::string_view StockKey(char (&szKey)[kHQCodeSize + 16], const char* pszCode, int nSetcode) {
    // Counting stops one past the longest code, so a code of any length costs a bounded scan. An
    // empty code still gives a key such as ",1"; an empty view therefore means a code that is too
    // long and nothing else.
    size_t nCode = 0;
    while (pszCode != nullptr && nCode <= kHQCodeSize && pszCode[nCode] != '\0')
        ++nCode;
    if (nCode > kHQCodeSize) return {};
    std::memcpy(szKey, pszCode, nCode);
    szKey[nCode] = ',';
    // The 16 spare bytes hold the comma and the number: an int takes at most 11 characters with
    // its sign, so the conversion can't run out of room.
    const std::to_chars_result r = std::to_chars(szKey + nCode + 1, szKey + sizeof szKey, nSetcode);
    return std::string_view(szKey, static_cast<size_t>(r.ptr - szKey));
}

}  // namespace

// Builds the key on the stack and falls back to an allocated one for an overlong code. The result
// is a counted reference or null.
CMaintainDataPtr CHQDataMaintainSvr::FindStock(const char* pszCode, int nSetcode) {
    char szKey[kHQCodeSize + 16];
    const std::string_view key = StockKey(szKey, pszCode, nSetcode);
    if (key.empty()) return FindStockByKey(KeyOf(pszCode, nSetcode));
    return FindStockByKey(key);
}

// The caller must hold m_lock. The plain pointer is good only until the mutex is released, unless
// it is turned into a counted one first.
CMaintainData* CHQDataMaintainSvr::FindStockLocked(std::string_view key) {
    auto it = m_mapStocks.find(key);
    return it == m_mapStocks.end() ? nullptr : it->second.Get();
}

CMaintainDataPtr CHQDataMaintainSvr::FindStockByKey(std::string_view key) {
    CAutoLock lock(&m_lock);
    // The reference is taken while the mutex is still held; otherwise UnSubscribeStock could drop
    // the last one between the search and the return.
    return CMaintainDataPtr::Share(FindStockLocked(key));
}

// Copies the kept answer for a request into ans and returns its length. A result of 0 means there
// is nothing to give, and AnswerFromKept then lets the request go to the server.
int CHQDataMaintainSvr::ReadKept(const char* pszCode, int nSetcode, int nFuncID, const BYTE* pReq,
                                 int nReqLen, TClibArray<BYTE>& ans) {
    char szKey[kHQCodeSize + 16];
    std::string_view key = StockKey(szKey, pszCode, nSetcode);
    // Owns the characters of an overlong key. The view refers to them, so the string must be
    // declared outside the block and live as long as the search.
    std::string strLong;
    if (key.empty()) {
        strLong = KeyOf(pszCode, nSetcode);
        key = strLong;
    }
    // The map's reference lasts while the service mutex is held: the stock
    // leaves the map only under it. Its getters take its own data mutex,
    // which may be taken under the service mutex.
    CAutoLock lock(&m_lock);
    CMaintainData* pStock = FindStockLocked(key);
    if (pStock == nullptr) return 0;
    switch (nFuncID) {
        case kHQFuncCombHQ:
            return pStock->GetHQInfo(ans);
        case kHQFuncMaskHQ:
            return pStock->GetCombHQ(ans);
        case kHQFuncMinute:
            return pStock->GetZST(ans);
        case kHQFuncBars:
            if (nReqLen >= kHQReqBarsPeriod + 2 &&
                HQGetShort(pReq, kHQReqBarsPeriod) == kDailyPeriod)
                return pStock->GetFXT(ans);
            return 0;
        case kHQFuncTicks:
            return pStock->GetTick(pReq, nReqLen, ans);
        case kHQFuncQueue:
            return pStock->GetQueue(ans);
        default:
            return 0;
    }
}

// Passes the start or end of the single stock on to the other services that follow it. A pszKey
// other than "OneStockStart" is sent as "OneStockEnd".
void CHQDataMaintainSvr::TellOthers(const char* pszKey, const char* pszCode, int nSetcode, int nLX,
                                    const char* pszExtra) {
    IAppCore* pCore = GetAppCore();
    if (pCore == nullptr) return;
    for (const char* pszName : {"MoreLinkSvc", "PageReqPartitionSvc", "DataCache"}) {
        // The process-wide instance, which the core made at start when the
        // service is built; an unknown name gives null.
        IDataService* pService = pCore->CreateService(nullptr, pszName);
        if (pService == nullptr) continue;
        if (IsKey(pszKey, "OneStockStart"))
            pService->SetOpt("OneStockStart", pszCode, nSetcode, nLX,
                             pszExtra != nullptr ? pszExtra : "");
        else
            pService->SetOpt("OneStockEnd", pszCode, nSetcode);
    }
}

// ---- Options --------------------------------------------------------------------

int CHQDataMaintainSvr::SetOptV(const char* pszKey, va_list args) {
    if (IsKey(pszKey, "SubscribeStock") || IsKey(pszKey, "SubscribeStockEx")) {
        const char* pszCode = va_arg(args, const char*);
        const int nSetcode = va_arg(args, int);
        const int nLX = va_arg(args, int);
        // The plain key carries three arguments and the Ex key four. Reading a fourth that was not
        // passed is undefined, so the key decides before va_arg is called.
        const char* pszExtra = IsKey(pszKey, "SubscribeStockEx") ? va_arg(args, const char*) : "";
        if (m_bUseHQDataMaintain && pszCode != nullptr)
            SubscribeStock(pszCode, nSetcode, nLX, pszExtra);
        return 0;
    }
    if (IsKey(pszKey, "UnSubscribeStock")) {
        const char* pszCode = va_arg(args, const char*);
        const int nSetcode = va_arg(args, int);
        if (m_bUseHQDataMaintain && pszCode != nullptr) UnSubscribeStock(pszCode, nSetcode);
        return 0;
    }
    if (IsKey(pszKey, "MoreSubscribeStock")) {
        const char* pszView = va_arg(args, const char*);
        const char* pszData = va_arg(args, const char*);
        return MoreSubscribeStock(pszView, pszData);
    }
    if (IsKey(pszKey, "SetCurClient")) {
        va_list copy;
        // The client argument is read here and again by the base class. A va_list that has been
        // read can't be rewound, so the base gets a copy taken before the first read.
        va_copy(copy, args);
        IMBClient* pClient = va_arg(args, IMBClient*);
        // The old subscriptions are withdrawn while m_pHQSession is still the old session; after
        // the exchange below, the withdrawal would go to the new one. m_mapSent is left as it is,
        // so the call at the end can renew the same list there.
        ResubscribeAll(0);
        TClibStr strCode;
        int nSetcode = -1;
        {
            CAutoLock lock(&m_lock);
            strCode = m_strCurCode;
            nSetcode = m_nCurSetcode;
        }
        if (nSetcode >= 0 && strCode.GetLength() > 0) UnSubscribeStock(strCode.Str(), nSetcode);
        CDataServiceBase::SetOptV(pszKey, copy);
        va_end(copy);
        ISession* pNew = pClient != nullptr ? pClient->GetSession() : nullptr;
        ISessionPtr pOld;
        {
            CAutoLock lock(&m_lock);
            if (m_pHQSession != pNew) {
                // The old reference is moved out and dropped after the mutex is released, so the
                // session's destructor can't run under it. When the client brings the same
                // session, nothing changes hands.
                pOld = std::move(m_pHQSession);
                m_pHQSession = ISessionPtr::Share(pNew);
            }
        }
        pOld.Reset();
        ResubscribeAll(1);
        return 0;
    }
    if (IsKey(pszKey, "SetPushHQ") || IsKey(pszKey, "SetQueue")) {
        const BYTE* pRecord = va_arg(args, const BYTE*);
        const int nLen = va_arg(args, int);
        const int nKind = va_arg(args, int);
        // These records begin with the market in two bytes, followed by the code.
        const std::string key = RecordKey(pRecord, nLen, 0, 2);
        if (key.empty()) {
            // Too short to name a security: logged by the length rule.
            CheckAnsLen(nullptr, IsKey(pszKey, "SetQueue") ? kHQPushQueue : kHQPushQuote, nullptr,
                        0, pRecord, nLen);
            return 0;
        }
        const CMaintainDataPtr pStock = FindStockByKey(key);
        if (IsKey(pszKey, "SetPushHQ")) {
            XLOG(XLOG_INFO, 0, kMsgSZYL2Push, key.c_str(), HQGetShort(pRecord, 0));
            if (pStock != nullptr) pStock->OnPushData(pRecord, nLen, nKind);
        } else {
            if (nLen >= kHQQueueHeadSize)
                XLOG(XLOG_INFO, 0, "Recv 112 SetQueue buy1num=%d  sell1num=%d",
                     HQGetWord(pRecord, kHQQueueBuyNum), HQGetWord(pRecord, kHQQueueSellNum));
            if (pStock != nullptr) pStock->SetQueue(pRecord, nLen);
        }
        return 0;
    }
    return CDataServiceBase::SetOptV(pszKey, args);
}

int CHQDataMaintainSvr::GetOptV(const char* pszKey, va_list args) {
    const bool bZST = IsKey(pszKey, "GetZST");
    const bool bTick = IsKey(pszKey, "GetTick");
    const bool bFXT = IsKey(pszKey, "GetFXT");
    const bool bInfo = IsKey(pszKey, "GetHQInfo");
    const bool bMask = IsKey(pszKey, "GetCombHQ");
    // The five options share one path. The request names the security, and *pnLen is both the size
    // of the caller's buffer on entry and the length written on return. The option itself returns
    // 0 in each case, so the caller must look at *pnLen.
    if (bZST || bTick || bFXT || bInfo || bMask) {
        const BYTE* pReq = va_arg(args, const BYTE*);
        BYTE* pAns = va_arg(args, BYTE*);
        int* pnLen = va_arg(args, int*);
        if (pReq == nullptr || pAns == nullptr || pnLen == nullptr) {
            const char* pszCheck = bZST    ? "pZSTAns != NULL&&pZSTAns != NULL&&pnAnsLen != NULL"
                                   : bTick ? "pTickAns != NULL&&pTickAns != NULL&&pnAnsLen != NULL"
                                   : bFXT  ? "pFXTAns != NULL&&pFXTAns != NULL&&pnAnsLen != NULL"
                                           : "pReq != NULL&&pAns != NULL&&pnAnsLen != NULL";
            CORE_VERIFY_TEXT(false, pszCheck);
            return 0;
        }
        char szCode[kHQCodeSize + 1] = "";
        int nSetcode = 0;
        const int nFunc = bMask ? kHQFuncMaskHQ : kHQFuncCombHQ;
        // The caller passes no request length, so the least size for the layout is assumed. The
        // memory behind pReq must hold at least that much.
        const int nReqLen = bMask ? kHQReqMaskSize : kHQReqHeadSize;
        if (!GetHQReqStockCode(nFunc, pReq, nReqLen, szCode, sizeof szCode, &nSetcode)) return 0;
        const CMaintainDataPtr pStock = FindStock(szCode, nSetcode);
        // With no kept stock, *pnLen and the buffer stay as the caller set them.
        if (pStock == nullptr) return 0;
        *pnLen = bZST    ? pStock->GetZST(pAns, *pnLen)
                 : bTick ? pStock->GetTick(pAns, *pnLen)
                 : bFXT  ? pStock->GetFXT(pAns, *pnLen)
                 : bInfo ? pStock->GetHQInfo(pAns, *pnLen)
                         : pStock->GetCombHQ(pAns, *pnLen);
        return 0;
    }
    // The answers are reversed from what the names suggest: 0 is yes and 1 is no. The text is
    // "code,market"; the market is compared as text, so "600000,01" does not find the stock kept
    // as "600000,1".
    if (IsKey(pszKey, "IfSubscribeStock") || IsKey(pszKey, "IfCurPageStock")) {
        const char* pszText = va_arg(args, const char*);
        TClibArray<TClibStr> parts;
        SplitString(pszText, ",", parts);
        std::string code = parts.GetSize() > 0 ? std::string(parts[0].Str()).substr(0, 15) : "";
        std::string market = parts.GetSize() > 1 ? std::string(parts[1].Str()).substr(0, 15) : "";
        const std::string key = code + "," + market;
        CAutoLock lock(&m_lock);
        if (IsKey(pszKey, "IfSubscribeStock")) return m_mapStocks.count(key) != 0 ? 0 : 1;
        // With no current security, the answer is no, even when the page list names the stock.
        if (m_nCurSetcode < 0 && m_strCurCode.GetLength() == 0) return 1;
        if (key == KeyOf(m_strCurCode.Str(), m_nCurSetcode)) return 0;
        return m_setPage.count(key) != 0 ? 0 : 1;
    }
    if (IsKey(pszKey, "SubsrcibeNum")) {
        CAutoLock lock(&m_lock);
        return static_cast<int>(m_mapStocks.size());
    }
    if (IsKey(pszKey, "GetCurSetCode")) {
        CAutoLock lock(&m_lock);
        return m_nCurSetcode;
    }
    return CDataServiceBase::GetOptV(pszKey, args);
}

// ---- The current security -------------------------------------------------------

void CHQDataMaintainSvr::SubscribeStock(const char* pszCode, int nSetcode, int nLX,
                                        const char* pszExtra) {
    // Stored before any search, since OnSendBefore reads it through GetLX to choose the redirect
    // target of tick requests.
    m_nLX.store(nLX);
    const std::string key = KeyOf(pszCode, nSetcode);
    CMaintainDataPtr pStock = FindStock(pszCode, nSetcode);
    if (pStock == nullptr) {
        // Made outside the service mutex: its constructor reads the system
        // configuration and registers timers under the core's locks.
        CMaintainDataPtr pNew =
            CMaintainDataPtr::Share(new CMaintainData(this, GetAppCore(), pszCode, nSetcode));
        CAutoLock lock(&m_lock);
        // Searched again because the mutex was free while the stock was being made. Without this,
        // two callers could both insert, and the second would replace a stock the first is already
        // using.
        auto it = m_mapStocks.find(key);
        if (it != m_mapStocks.end()) {
            // Another caller kept it meanwhile.
            pStock = it->second;
        } else {
            m_strCurCode = pszCode;
            m_nCurSetcode = nSetcode;
            // Asks for the clock to be set from the next fitting quote of this security;
            // KeepAnswer reads the flag and SyncMarketClock clears it.
            m_bSyncClock = true;
            m_mapStocks[key] = std::move(pNew);
        }
        // When another caller won, pNew still holds the spare stock. The mutex is released first
        // so that its destructor runs outside it.
        lock.Unlock();
        pNew.Reset();
    }
    // A stock that was already kept has its push renewed, and the other services are not told
    // again. For a stock made just now pStock is still null, so control goes on to TellOthers.
    if (pStock != nullptr) {
        pStock->SubscribePush(nLX, pszCode, nSetcode, false);
        pStock.Reset();
        return;
    }
    TellOthers("OneStockStart", pszCode, nSetcode, nLX, pszExtra);
}

void CHQDataMaintainSvr::UnSubscribeStock(const char* pszCode, int nSetcode) {
    const std::string key = KeyOf(pszCode, nSetcode);
    CMaintainDataPtr pStock;
    {
        CAutoLock lock(&m_lock);
        auto it = m_mapStocks.find(key);
        if (it != m_mapStocks.end()) {
            // Moved out of the map under the mutex and used after it: from here on no search finds
            // the stock, while this reference keeps it alive for the withdrawal of its push.
            pStock = std::move(it->second);
            m_mapStocks.erase(it);
            m_strCurCode = "";
            m_nCurSetcode = -1;
        }
        // The page list is emptied even when the stock was not kept, and the other services are
        // told the end in that case too.
        m_setPage.clear();
    }
    if (pStock != nullptr) {
        pStock->SubscribePush(0, pszCode, nSetcode, true);
        pStock.Reset();
    }
    TellOthers("OneStockEnd", pszCode, nSetcode, 0, nullptr);
}

// Sets the offset between the local clock and the market's, in seconds. It starts from the
// session's server time and prefers the time in the quote when that is from today and close
// enough. pSnap must reach past the snapshot's date and time fields.
void CHQDataMaintainSvr::SyncMarketClock(const BYTE* pSnap) {
    {
        const IMBClientPtr pClient = TakeClient();
        CORE_VERIFY_TEXT(pClient != nullptr, "m_pIMBClient != NULL");
    }
    int64_t nServerNow = 0;
    if (const ISessionPtr pSession = TakeHQSession()) {
        char szNow[32] = "";
        pSession->GetOpt("ServerNow", szNow, static_cast<int>(sizeof szNow));
        nServerNow = std::atoll(szNow);
    }
    const int64_t tLocal = WallNow();
    // Without a session, or with a text that gives no number, the local time stands in and the
    // offset starts at 0.
    if (nServerNow == 0) nServerNow = tLocal;
    int64_t nOffset = nServerNow - tLocal;
    int64_t tServer = nServerNow;
    // Seconds since midnight in market time: the UTC time of day shifted by kUtcToMarket, so that
    // it can be compared with the time in the quote whatever zone the device is in.
    auto secondsOfDay = [](int64_t t) {
        time_t tt = static_cast<time_t>(t);
        struct tm tmv {};
        gmtime_r(&tt, &tmv);
        return tmv.tm_hour * 3600 + tmv.tm_min * 60 + tmv.tm_sec + kUtcToMarket;
    };
    const int nSTime = secondsOfDay(nServerNow);
    const int nLTime = secondsOfDay(tLocal);
    const int nHQTime = HQGetInt(pSnap, kHQSnapTime);
    const int nHQDate = HQGetInt(pSnap, kHQSnapDate);
    XLOG(XLOG_INFO, 0,
         "StartTimeServer=%d,TimeLocal=%d,OffSet=%d,LTime=%d,HQTime=%d,HQDate=%d,STime=%d",
         static_cast<int>(tServer), static_cast<int>(tLocal), static_cast<int>(nOffset), nLTime,
         nHQTime, nHQDate, nSTime);
    time_t tt = static_cast<time_t>(nServerNow);
    struct tm tmv {};
    localtime_r(&tt, &tmv);
    const int nServerDate = (tmv.tm_year + 1900) * 10000 + (tmv.tm_mon + 1) * 100 + tmv.tm_mday;
    if (nServerDate == nHQDate) {
        // The quote's time is packed as hhmmss. 93015 gives 9 * 3600 + 30 * 60 + 15 = 34215
        // seconds.
        const int nQ = nHQTime / 10000 * 3600 + nHQTime / 100 % 100 * 60 + nHQTime % 100;
        // With the quote at 34215 and the server at 34250 the gap is 35, so the quote's time is
        // taken; a local clock at 34200 then gives an offset of 15. After trading, a last quote at
        // 54000 against a server at 57600 is 3600 behind, and the server's offset stays. A quote
        // ahead of the server gives a negative gap and is taken.
        if (nSTime - nQ <= 59) {
            nOffset = nQ - nLTime;
            tServer = tLocal + nOffset;
            XLOG(XLOG_INFO, 0,
                 "StartTimeServer=%d,TimeLocal=%d,OffSet=%d,LTime=%d,HQTime=%d,HQDate=%d,Gap=%d,"
                 "STime=%d",
                 static_cast<int>(tServer), static_cast<int>(tLocal), static_cast<int>(nOffset),
                 nLTime, nHQTime, nHQDate, nSTime - nQ, nSTime);
        }
    }
    // The clock pair, the offset and the flag change together under the mutex, after the session
    // calls above were made without it.
    CAutoLock lock(&m_lock);
    m_tSyncLocal = tLocal;
    m_tSyncServer = tServer;
    m_nClockOffset.store(static_cast<int>(nOffset));
    m_bSyncClock = false;
}

void CHQDataMaintainSvr::AdoptSession(ISession* pSession) {
    if (pSession == nullptr) return;
    {
        CAutoLock lock(&m_lock);
        // The first session that carries a quote request is kept, and later ones do not replace
        // it. A change comes through SetCurClient.
        if (m_pHQSession != nullptr) return;
        m_pHQSession = ISessionPtr::Share(pSession);
    }
    AdoptClientOf(pSession);
}

// ---- The hooks -----------------------------------------------------------------------

int CHQDataMaintainSvr::OnSendBefore(ISession* pSession, HookEvent* pEvent) {
    if (!m_bUseHQDataMaintain) return 0;
    if (pEvent == nullptr || pEvent->pJob == nullptr) {
        CORE_VERIFY_TEXT(false, "pEvent->pIJob != NULL");
        return 0;
    }
    IJob* pJob = pEvent->pJob;
    const char* pszClass = nullptr;
    const BYTE* pBody = nullptr;
    int nLen = 0;
    pJob->Get("ObjClsName", &pszClass);
    pJob->Get("Body", &pBody, &nLen);
    if (pBody == nullptr || nLen <= 0) return 0;
    {
        CAutoLock lock(&m_lock);
        // Markets above 1 are left alone. With no current security the value is -1, which passes.
        if (m_nCurSetcode > 1) return 0;
    }
    if (pszClass == nullptr || !IsKey(pszClass, "CTAJob_Redirect")) return 0;
    int nFuncID = 0;
    pJob->Get("ReqNo", &nFuncID);
    const char* pszData = nullptr;
    pJob->Get("JobDataString", &pszData);
    bool bOperType = false;
    bool bSelfSend = false;
    if (pszData != nullptr && pszData[0] != '\0') {
        XLOG(XLOG_INFO, 0, "HQJobDataString=%s", pszData);
        CJsonRef hData(JsonParseText(pszData, kJsonCodePage, kJsonCodePage));
        // Such a request goes out untouched: it is neither answered from the kept data nor
        // remembered, so its answer does not change what is kept.
        const bool bPass = JsonMemberIsOne(hData, "CacheReq") || JsonMemberIsOne(hData, "NoUpdate");
        std::string oper;
        if (JsonMemberText(hData, "OperType", &oper)) {
            for (const char* psz :
                 {"GetZST", "GetFXT", "GetTICK", "GetHQInfo", "GetCombHQ", "GetQueue"})
                bOperType = bOperType || oper == psz;
        }
        // A self-sent request is not answered from the kept data unless it also names one of the
        // Get operations, but it is still remembered. Its answer can therefore refresh the kept
        // data.
        bSelfSend = JsonMemberIsOne(hData, "SelfSend");
        hData.Reset();
        if (bPass) return 0;
    }
    if (!IsQuoteFunc(nFuncID)) return 0;
    // Copies: the job's body is replaced below.
    std::vector<BYTE> req(pBody, pBody + nLen);
    bool bFromKept = false;
    // Without an operation name, these four functions may be answered from the kept data, and then
    // only after the tests below. Bars and queue requests are answered here just when the
    // operation is named.
    if (!bOperType && !bSelfSend &&
        (nFuncID == kHQFuncCombHQ || nFuncID == kHQFuncMaskHQ || nFuncID == kHQFuncMinute ||
         nFuncID == kHQFuncTicks)) {
        char szCode[kHQCodeSize + 1] = "";
        int nSetcode = 0;
        if (GetHQReqStockCode(nFuncID, req.data(), nLen, szCode, sizeof szCode, &nSetcode)) {
            if (const CMaintainDataPtr pStock = FindStock(szCode, nSetcode)) {
                switch (nFuncID) {
                    case kHQFuncCombHQ:
                        bFromKept = pStock->IsHQInfoSet();
                        break;
                    case kHQFuncMaskHQ: {
                        TClibArray<BYTE> tmp;
                        // There is no flag to ask for this record, so it is fetched into a scratch
                        // array, and a length above 0 means there is one.
                        bFromKept = pStock->GetCombHQ(tmp) > 0;
                        break;
                    }
                    case kHQFuncMinute:
                        // A request with a date in it asks for something other than the kept line
                        // and must go to the server. The length is tested first, so that the date
                        // field is read only when it is there.
                        bFromKept = pStock->IsZSTSet() && nLen >= kHQReqMinuteDate + 4 &&
                                    HQGetInt(req.data(), kHQReqMinuteDate) == 0;
                        break;
                    case kHQFuncTicks:
                        bFromKept =
                            pStock->IsTickSet() && nLen > kHQReqTicksAttach &&
                            HQGetWord(req.data(), kHQReqTicksWanted) < kTicksFromKeptLimit &&
                            HQGetInt(req.data(), kHQReqTicksDate) == 0 &&
                            !IsSZYL2Stock(GetRedirectTarget(GetLX(), nSetcode), nSetcode, szCode);
                        break;
                    default:
                        break;
                }
            }
        }
    } else if (bOperType && nFuncID != kHQFuncRefresh) {
        // The caller asked for kept data by name, so the tests of the first branch are skipped. If
        // nothing is kept, AnswerFromKept returns false and the request still goes out.
        bFromKept = true;
    }
    AdoptSession(pSession);
    if (bFromKept && AnswerFromKept(pSession, pJob, nFuncID, req.data(), nLen, bOperType)) return 1;
    RememberRequest(pJob, nFuncID, req.data(), nLen);
    return 0;
}

bool CHQDataMaintainSvr::AnswerFromKept(ISession* pSession, IJob* pJob, int nFuncID,
                                        const BYTE* pReq, int nReqLen, bool) {
    char szCode[kHQCodeSize + 1] = "";
    int nSetcode = 0;
    // Two layouts name the security in a request: that of the mask request, and the common head
    // that the other quote functions share.
    if (!GetHQReqStockCode(nFuncID == kHQFuncMaskHQ ? kHQFuncMaskHQ : kHQFuncCombHQ, pReq, nReqLen,
                           szCode, sizeof szCode, &nSetcode))
        return false;
    TClibArray<BYTE> ans;
    const int nLen = ReadKept(szCode, nSetcode, nFuncID, pReq, nReqLen, ans);
    if (nLen <= 0) return false;
    const char* pszData = nullptr;
    pJob->Get("JobDataString", &pszData);
    const std::string key = KeyOf(szCode, nSetcode);
    XLOG(XLOG_INFO, 0, nFuncID == kHQFuncMaskHQ ? kMsgFromKeptMask : kMsgFromKept, key.c_str(),
         pszData != nullptr ? pszData : "", nFuncID);
    // A queue record is checked by the push rule it was kept under.
    const int nRule = nFuncID == kHQFuncQueue ? kHQPushQueue : nFuncID;
    // Checked before the job's body is replaced. When this returns false, the job still holds its
    // request and can be sent as usual.
    if (!CheckAnsLen(pJob, nRule, pReq, nReqLen, ans.GetData(), nLen)) return false;
    pJob->Set("Body", ans.GetData(), nLen);
    // The job goes back through the session's message queue as an answer, so the requester gets it
    // by the same road as one from the server.
    SessionMsg msg;
    msg.nKind = SMK_JobAnswer;
    msg.pSession = pSession;
    msg.pJob = pJob;
    pSession->PostMsg(msg, 0);
    return true;
}

void CHQDataMaintainSvr::RememberRequest(IJob* pJob, int nFuncID, const BYTE* pReq, int nReqLen) {
    char szCode[kHQCodeSize + 1] = "";
    int nSetcode = 0;
    const bool bNamed = GetHQReqStockCode(nFuncID == kHQFuncMaskHQ ? kHQFuncMaskHQ : kHQFuncCombHQ,
                                          pReq, nReqLen, szCode, sizeof szCode, &nSetcode) != 0;
    {
        TClibStr strCur;
        {
            CAutoLock lock(&m_lock);
            strCur = m_strCurCode;
        }
        XLOG(XLOG_INFO, 0, kMsgRemember, nFuncID, strCur.Str(), szCode, static_cast<void*>(pJob));
    }
    // The request was logged above even when it names no security; beyond this point a name is
    // needed.
    if (!bNamed) return;
    CMaintainDataPtr pStock = FindStock(szCode, nSetcode);
    if (pStock == nullptr) return;
    bool bStore = false;
    switch (nFuncID) {
        case kHQFuncCombHQ:
            if (nReqLen >= kHQReqCombHQSize) {
                // A clear flag is set both in the job and in the stored copy, so what is sent and
                // what is kept as its request agree. The change is made on a copy, because pReq is
                // const and the caller's.
                if (pReq[kHQReqCombHQFlag] == 0) {
                    std::vector<BYTE> changed(pReq, pReq + nReqLen);
                    changed[kHQReqCombHQFlag] = 1;
                    pJob->Set("Body", changed.data(), nReqLen);
                    pStock->StoreRequest(nFuncID, changed.data(), kHQReqCombHQSize);
                } else {
                    pStock->StoreRequest(nFuncID, pReq, kHQReqCombHQSize);
                }
                bStore = true;
            }
            break;
        case kHQFuncMaskHQ:
            // Kept only when the request is for a single security and its low mask word has all
            // bits set. An answer with fewer fields would otherwise be served later to requests
            // that want more.
            if (nReqLen >= kHQReqMaskSize && HQGetShort(pReq, kHQReqMaskCount) == 1 &&
                HQGetInt(pReq, kHQReqMaskLow) == kMaskAll) {
                pStock->StoreRequest(nFuncID, pReq, nReqLen);
                bStore = true;
            }
            break;
        case kHQFuncMinute:
            if (nReqLen >= kHQReqMinuteSize) {
                pStock->StoreRequest(nFuncID, pReq, kHQReqMinuteSize);
                bStore = true;
            }
            break;
        case kHQFuncBars:
            if (nReqLen >= kHQReqBarsSize && HQGetShort(pReq, kHQReqBarsPeriod) == kDailyPeriod) {
                pStock->StoreRequest(nFuncID, pReq, kHQReqBarsSize);
                bStore = true;
            }
            break;
        case kHQFuncTicks:
            if (nReqLen >= kHQReqTicksSize &&
                HQGetWord(pReq, kHQReqTicksWanted) < kTicksFromKeptLimit) {
                pStock->StoreRequest(nFuncID, pReq, kHQReqTicksSize);
                bStore = true;
            }
            break;
        case kHQFuncRefresh:
            // Nothing to keep, but its answer is merged like a push.
            bStore = true;
            break;
        default:
            break;
    }
    pStock.Reset();
    // Requests that were not stored are not noted, so their answers pass OnJobAns without reaching
    // KeepAnswer.
    if (!bStore) return;
    CAutoLock lock(&m_lock);
    // The pointer serves as a key and is not followed. TakeAnsweredJob removes the entry when the
    // answer comes.
    m_mapPendingJobs[pJob] = nFuncID;
}

int CHQDataMaintainSvr::OnJobAns(ISession* pSession, HookEvent* pEvent) {
    if (!m_bUseHQDataMaintain) return 0;
    if (pEvent == nullptr || pEvent->pJob == nullptr) {
        CORE_VERIFY_TEXT(false, "pEvent->pIJob != NULL");
        return 0;
    }
    IJob* pJob = pEvent->pJob;
    const char* pszData = nullptr;
    pJob->Get("JobDataString", &pszData);
    // A push without job data comes from the server. The copies that OnPush posts for the views
    // carry a ViewID there, so they are not taken a second time; without this test each copy would
    // be forwarded again without end.
    if (pEvent->nKind == SMK_Push && (pszData == nullptr || pszData[0] == '\0'))
        return OnPush(pSession, pJob) ? 1 : 0;
    int nErrType = 0;
    const BYTE* pBody = nullptr;
    int nLen = 0;
    pJob->Get("ErrType", &nErrType);
    pJob->Get("Body", &pBody, &nLen);
    std::string subscribeKey;
    int nFuncID = 0;
    // Taken before the error is looked at, so a failed job leaves no entry behind either.
    TakeAnsweredJob(pJob, &subscribeKey, &nFuncID);
    if (!subscribeKey.empty()) {
        AnswerSubscription(subscribeKey, nErrType, pBody, nLen);
        // The service's own subscription jobs end here, with or without an error; no other
        // receiver needs their answers.
        return 1;
    }
    if (nErrType != 0 || !IsQuoteFunc(nFuncID)) return 0;
    if (pszData != nullptr && pszData[0] != '\0') {
        // An answer marked as coming from a cache is let through but not kept, so that it can't
        // replace newer data.
        const bool bCache = JsonMemberIsOne(
            CJsonRef(JsonParseText(pszData, kJsonCodePage, kJsonCodePage)), "CacheFlag");
        if (bCache) return 0;
    }
    TClibStr strCur;
    int nCurSetcode = -1;
    {
        CAutoLock lock(&m_lock);
        strCur = m_strCurCode;
        nCurSetcode = m_nCurSetcode;
    }
    XLOG(XLOG_INFO, 0, kMsgAnswer, nErrType, strCur.Str(), nCurSetcode, nFuncID);
    // An answer of the wrong length is consumed, so it reaches neither the kept data nor the
    // requester. KeepAnswer reads fields at fixed places and relies on this check having passed.
    if (!CheckAnsLen(pJob, nFuncID, nullptr, 0, pBody, nLen)) return 1;
    AdoptClientOf(pSession);
    if (pBody == nullptr || nLen <= 0) return 0;
    XLOG(XLOG_INFO, 0, kMsgKeepAnswer, nErrType, strCur.Str(), nFuncID);
    return KeepAnswer(nFuncID, pBody, nLen, strCur, nCurSetcode);
}

// Looks the job up among the subscriptions first and then among the remembered requests, and
// removes the entry it finds. An output with no match keeps the caller's value: an empty key or
// function 0.
void CHQDataMaintainSvr::TakeAnsweredJob(IJob* pJob, std::string* pSubscribeKey, int* pnFuncID) {
    CAutoLock lock(&m_lock);
    auto it = m_mapSubscribeJobs.find(pJob);
    if (it != m_mapSubscribeJobs.end()) {
        *pSubscribeKey = it->second;
        m_mapSubscribeJobs.erase(it);
    } else {
        auto itPending = m_mapPendingJobs.find(pJob);
        if (itPending != m_mapPendingJobs.end()) {
            *pnFuncID = itPending->second;
            m_mapPendingJobs.erase(itPending);
        }
    }
}

void CHQDataMaintainSvr::AnswerSubscription(const std::string& subscribeKey, int nErrType,
                                            const BYTE* pBody, int nLen) {
    // The key may be the shared multi-stock key, which names no stock; the answer is then dropped.
    if (const CMaintainDataPtr pStock = FindStockByKey(subscribeKey))
        pStock->OnSubscribeAns(nErrType, pBody, nLen);
}

// Hands a checked answer to the stock it names, together with the stored request it belongs to. It
// returns 1 for a refresh, which ends here, and 0 for the rest, which also go on to the requester.
int CHQDataMaintainSvr::KeepAnswer(int nFuncID, const BYTE* pBody, int nLen, const TClibStr& strCur,
                                   int nCurSetcode) {
    CMaintainDataPtr pStock;
    auto takeStock = [&](int nMarket, int nCode) {
        pStock = FindStockByKey(RecordKey(pBody, nLen, nMarket, nCode));
    };
    switch (nFuncID) {
        case kHQFuncCombHQ: {
            char szCode[kHQCodeSize + 1] = "";
            std::memcpy(szCode, pBody + kHQCombCode, kHQCodeSize);
            const bool bCurrent = std::strcmp(szCode, strCur.Str()) == 0 &&
                                  HQGetShort(pBody, kHQCombMarket) == nCurSetcode;
            // The full quote is taken for the current security alone, and it must hold exactly one
            // snapshot plus at least one of the two other parts.
            if (!bCurrent || (pBody[kHQCombCountLevels] == 0 && pBody[kHQCombFloatVol] == 0) ||
                pBody[kHQCombCountSnap] != 1)
                break;
            takeStock(kHQCombMarket, kHQCombCode);
            if (pStock == nullptr) break;
            bool bSync = false;
            {
                CAutoLock lock(&m_lock);
                bSync = m_bSyncClock;
            }
            // The clock is set from the snapshot that follows the head, before the quote is handed
            // to the stock.
            if (bSync) SyncMarketClock(pBody + kHQCombHeadSize);
            std::vector<BYTE> req = pStock->GetRequest(kHQFuncCombHQ);
            if (!req.empty()) {
                // GetNewHq is given a request of the full size; a shorter one is filled up with
                // zeros.
                req.resize(kHQReqCombHQSize, 0);
                pStock->GetNewHq(req.data(), pBody + kHQCombInfo, pBody + kHQCombHeadSize, pBody,
                                 CombHQLength(pBody), kHQFuncCombHQ);
            }
            break;
        }
        case kHQFuncMaskHQ: {
            takeStock(kHQMaskAnsMarket, kHQMaskAnsCode);
            if (pStock == nullptr) break;
            std::vector<BYTE> req = pStock->GetRequest(kHQFuncMaskHQ);
            if (req.size() >= static_cast<size_t>(kHQReqMaskSize) &&
                HQGetInt(req.data(), kHQReqMaskLow) == kMaskAll)
                pStock->SetCombHQData(req.data(), static_cast<int>(req.size()), pBody, nLen);
            break;
        }
        case kHQFuncMinute:
        case kHQFuncBars:
        case kHQFuncTicks: {
            takeStock(0, 2);
            if (pStock == nullptr) break;
            std::vector<BYTE> req = pStock->GetRequest(nFuncID);
            if (req.empty()) break;
            if (nFuncID == kHQFuncMinute) {
                pStock->SetZST(req.data(), pBody, nLen);
            } else if (nFuncID == kHQFuncBars) {
                pStock->SetFXT(req.data(), pBody, nLen);
            } else {
                // Ticks of an earlier day are not kept. A date of 0 counts as today, and today is
                // taken from the device's local time.
                const int nDate = HQGetInt(pBody, kHQTickAnsDate);
                time_t tt = static_cast<time_t>(WallNow());
                struct tm tmv {};
                localtime_r(&tt, &tmv);
                const int nToday =
                    (tmv.tm_year + 1900) * 10000 + (tmv.tm_mon + 1) * 100 + tmv.tm_mday;
                if (nDate == 0 || nDate == nToday) pStock->SetTick(req.data(), pBody, nLen);
            }
            break;
        }
        case kHQFuncRefresh:
            takeStock(0, 2);
            if (pStock != nullptr) pStock->OnPushData(pBody, nLen, kHQFuncRefresh);
            // A refresh is merged like a push and consumed, as no view waits for its raw record.
            return 1;
        default:
            break;
    }
    return 0;
}

// Returns false for push types that are not handled here, which leaves them to others. Quote and
// queue pushes are consumed, including those with an error or an empty body.
bool CHQDataMaintainSvr::OnPush(ISession* pSession, IJob* pJob) {
    DWORD nType = 0;
    pJob->Get("PushType", &nType);
    if (nType != static_cast<DWORD>(kHQPushQuote) && nType != static_cast<DWORD>(kHQPushQueue))
        return false;
    int nErrType = 0;
    pJob->Get("ErrType", &nErrType);
    const BYTE* pPush = nullptr;
    DWORD nPush = 0;
    pJob->Get("PushBody", &pPush, &nPush);
    if (nErrType != 0 || pPush == nullptr || nPush == 0) return true;
    CSequence seq(const_cast<BYTE*>(pPush), nPush, nPush);
    const BYTE* pRecord = nullptr;
    UINT nRecord = 0;
    // The body begins with a 16-bit length followed by the record; a body too short for its own
    // length is consumed without effect.
    if (!seq.ReadBlock16Ptr(&pRecord, &nRecord) || pRecord == nullptr) return true;
    const int nLen = static_cast<int>(nRecord);
    const int nKind = static_cast<int>(nType);
    // A record that fails its length rule is consumed and logged; it
    // changes nothing and reaches no view.
    if (!CheckAnsLen(pJob, nKind, nullptr, 0, pRecord, nLen)) return true;
    const std::string key = RecordKey(pRecord, nLen, 0, 2);
    CMaintainDataPtr pStock;
    std::vector<std::string> views;
    {
        // The stock and the list of views are copied in one hold of the mutex. The merging and
        // posting below run without it, while OnTimer may change the lists.
        CAutoLock lock(&m_lock);
        pStock = CMaintainDataPtr::Share(FindStockLocked(key));
        auto itViews = m_mapForward.find(key);
        if (itViews != m_mapForward.end())
            views.assign(itViews->second.begin(), itViews->second.end());
    }
    if (nKind == kHQPushQueue) {
        if (nLen >= kHQQueueHeadSize)
            XLOG(XLOG_INFO, 0, "Recv 112 PushData buy1num=%d  sell1num=%d",
                 HQGetWord(pRecord, kHQQueueBuyNum), HQGetWord(pRecord, kHQQueueSellNum));
        if (pStock != nullptr) pStock->SetQueue(pRecord, nLen);
    } else {
        if (nLen > kHQRecLevels) XLOG(XLOG_INFO, 0, "Recv 111 PushData ItemNum=%d ", pRecord[24]);
        // The stock is brought up to date before the views are told, so a view that reacts by
        // asking for kept data finds the new values.
        if (pStock != nullptr) pStock->OnPushData(pRecord, nLen, nKind);
    }
    pStock.Reset();
    if (views.empty()) return true;
    const char* pszClass = nullptr;
    DWORD_PTR nJobData = 0;
    pJob->Get("ObjClsName", &pszClass);
    pJob->Get("JobData", &nJobData);
    for (const std::string& view : views) {
        if (view.empty()) break;
        const IJobPtr pCopy =
            IJobPtr::Adopt(pSession->CreateJob(pszClass != nullptr ? pszClass : "", nJobData, 5));
        if (pCopy == nullptr) break;
        // The views get the whole push body, including the length before the record, so they can
        // read it like a push from the server.
        pCopy->Set("Body", pPush, static_cast<int>(nPush));
        pCopy->Set("PushType", nType);
        TClibStr strData;
        {
            CJsonRef hData(JsonParseText("{}", kJsonCodePage, kJsonCodePage));
            // Names the view the copy is meant for, and also marks it as a copy for OnJobAns.
            JsonSetChild(hData, "ViewID", CJsonRef(JsonCreateString(view.c_str())));
            JsonToText(hData, TRUE, strData);
        }
        pCopy->Set("JobDataString", strData.Str());
        XLOG(XLOG_INFO, 0, kMsgMoreForward, strData.Str(), key.c_str());
        SessionMsg msg;
        msg.nKind = SMK_Push;
        msg.pSession = pSession;
        msg.pJob = pCopy.Get();
        pSession->PostMsg(msg, 0);
    }
    return true;
}

int CHQDataMaintainSvr::OnSessionLoginSuccess(ISession* pSession) {
    bool bResubscribe = false;
    {
        CAutoLock lock(&m_lock);
        // Logins of other sessions do not concern the kept stocks.
        if (pSession == nullptr || pSession != m_pHQSession) return 0;
        for (auto& entry : m_mapStocks)
            entry.second->ClearData();
        bResubscribe = !m_mapSent.empty();
    }
    return bResubscribe ? ResubscribeAll(1) : 0;
}

// ---- Multi-stock subscriptions --------------------------------------------------------

int CHQDataMaintainSvr::MoreSubscribeStock(const char* pszViewID, const char* pszData) {
    const std::string view = pszViewID != nullptr ? pszViewID : "";
    XLOG(XLOG_INFO, 0, "CHQDataMaintainSvr MoreSubscribeStock ViewID=%s,SubData=%s", view.c_str(),
         pszData != nullptr ? pszData : "");
    std::vector<HQSubscribeItem> items;
    CJsonRef hData(JsonParseText(pszData != nullptr ? pszData : "", kJsonCodePage, kJsonCodePage));
    if (hData != nullptr && JsonGetType(hData) == JT_ARRAY) {
        const int nCount = JsonGetCount(hData);
        for (int i = 0; i < nCount; ++i) {
            CJsonRef hItem(JsonGetChildAt(hData, i, FALSE));
            HQSubscribeItem item;
            std::string text;
            JsonMemberText(hItem, "CODE", &item.strCode);
            JsonMemberText(hItem, "SC", &item.strSC);
            if (JsonMemberText(hItem, "LX", &text)) item.nLX = std::atoi(text.c_str());
            if (JsonMemberText(hItem, "PushFlag", &text))
                item.bPushFlagZero = std::atoi(text.c_str()) == 0;
            item.strViewID = view;
            hItem.Reset();
            items.push_back(item);
        }
    }
    hData.Reset();
    CAutoLock lock(&m_lock);
    if (view.rfind("GGVIEW", 0) == 0 || view.rfind("MaintainData", 0) == 0) {
        for (const HQSubscribeItem& item : items)
            m_setPage.insert(item.strCode + "," + std::to_string(std::atoi(item.strSC.c_str())));
        // These views record their page for IfCurPageStock and want no push of their own.
        if (view.rfind("GGVIEW", 0) == 0) return 0;
    }
    m_bMoreChanged = true;
    // This view's earlier wants only: "List1," must not match "List10,".
    const std::string prefix = view + ",";
    // The map is ordered, so the keys with this prefix lie side by side and the walk may stop at
    // the first one that differs.
    for (auto it = m_mapWanted.lower_bound(prefix);
         it != m_mapWanted.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = m_mapWanted.erase(it);
    for (const HQSubscribeItem& item : items) {
        if (item.strCode.empty()) continue;
        m_mapWanted[prefix + item.strCode + "," + std::to_string(std::atoi(item.strSC.c_str()))] =
            item;
    }
    // Each new list restarts the wait in OnTimer, so a quick run of changes, as in scrolling, ends
    // in one request.
    m_tLastMore = WallNow();
    return 0;
}

void CHQDataMaintainSvr::OnTimer(uint32_t) {
    std::vector<HQSubscribeRow> rows;
    std::string jobKey = kMoreKey;
    {
        CAutoLock lock(&m_lock);
        // Waits until more than a whole second has passed since the last list. Without a session
        // the flag stays set, so the change is sent by a later tick.
        if (!m_bMoreChanged || m_pHQSession == nullptr || WallNow() - m_tLastMore <= 1) return;
        m_bMoreChanged = false;
        std::vector<std::string> added, removed;
        for (const auto& entry : m_mapWanted)
            if (m_mapSent.count(entry.first) == 0) added.push_back(entry.first);
        for (const auto& entry : m_mapSent)
            if (m_mapWanted.count(entry.first) == 0) removed.push_back(entry.first);
        // The current security has its own subscription through SubscribeStock; the passes below
        // leave it out, so a list can't change or end that one.
        const std::string current = KeyOf(m_strCurCode.Str(), m_nCurSetcode);
        std::set<std::string> written;
        // The additions come before the removals. When one view takes up a stock in the same pass
        // in which another drops it, the forward list is not empty at the removal, and the push is
        // not withdrawn.
        for (const std::string& key : added) {
            // The first comma ends the view name: "List1,600000,1" gives "List1" and "600000,1". A
            // view name must therefore hold no comma itself.
            const size_t nComma = key.find(',');
            const std::string view = key.substr(0, nComma);
            const std::string security = key.substr(nComma + 1);
            if (m_nCurSetcode >= 0 && security == current) continue;
            XLOG(XLOG_INFO, 0, "CHQDataMaintainSvr MoreSubscribeStock Add strKey=%s", key.c_str());
            m_mapForward[security].insert(view);
            // A security goes into one request at most once, however many views take it up in this
            // pass.
            if (!written.insert(security).second) continue;
            const HQSubscribeItem& item = m_mapWanted[key];
            m_mapSent[key] = item;
            // Noted as sent and forwarded to the view, but no row is written for it.
            if (item.bPushFlagZero) continue;
            const bool bKept = item.strViewID == kKeptView;
            rows.push_back({item.strCode, item.strSC, item.nLX, 1, bKept ? 0 : 1});
            // The answer then goes to this stock through AnswerSubscription. A request has one job
            // key, so the last such row decides.
            if (bKept) jobKey = security;
        }
        for (const std::string& key : removed) {
            const size_t nComma = key.find(',');
            const std::string view = key.substr(0, nComma);
            const std::string security = key.substr(nComma + 1);
            if (m_nCurSetcode >= 0 && security == current) continue;
            // A copy, because the entry is erased on the next line and the row below still needs
            // its fields.
            const HQSubscribeItem item = m_mapSent[key];
            m_mapSent.erase(key);
            m_mapWanted.erase(key);
            XLOG(XLOG_INFO, 0, "CHQDataMaintainSvr MoreSubscribeStock UnAdd strKey=%s",
                 key.c_str());
            auto itSet = m_mapForward.find(security);
            if (itSet != m_mapForward.end()) {
                itSet->second.erase(view);
                // Other views still follow the security, so the server must go on pushing it. The
                // withdrawal is sent when the last one leaves.
                if (!itSet->second.empty()) continue;
                m_mapForward.erase(itSet);
            }
            if (!written.insert(security).second) continue;
            if (item.bPushFlagZero) {
                XLOG(XLOG_INFO, 0,
                     "CHQDataMaintainSvr MoreSubscribeStock UnAdd strKey=%s jsonValue=%s",
                     key.c_str(), item.strCode.c_str());
                continue;
            }
            rows.push_back({item.strCode, item.strSC, item.nLX, 0, 1});
        }
    }
    if (rows.empty()) return;
    const std::string body = BuildHQSubscribeRequest(rows);
    // Sent after the mutex is released; SendSubscribeJob takes it for itself where it needs it.
    SendSubscribeJob(body, jobKey.c_str());
    XLOG(XLOG_INFO, 0, kMsgMoreSent, kMoreKey, body.c_str());
}

// Sends the list in m_mapSent once more: 1 subscribes and 0 withdraws. The list itself is not
// changed, so a withdrawal can be followed by a renewal on another session.
int CHQDataMaintainSvr::ResubscribeAll(int nOperType) {
    std::vector<HQSubscribeRow> rows;
    std::string jobKey = kMoreKey;
    {
        CAutoLock lock(&m_lock);
        // Built again below when subscribing. On a withdrawal it stays empty, so a push still on
        // its way reaches no view.
        m_mapForward.clear();
        for (const auto& entry : m_mapSent) {
            const size_t nComma = entry.first.find(',');
            const std::string view = entry.first.substr(0, nComma);
            const std::string security = entry.first.substr(nComma + 1);
            if (nOperType == 1) {
                auto& views = m_mapForward[security];
                const bool bExisted = !views.empty();
                views.insert(view);
                // One row per security is enough when subscribing; the further views are just
                // added to its forward list.
                if (bExisted) continue;
            }
            const HQSubscribeItem& item = entry.second;
            if (item.bPushFlagZero) continue;
            const bool bKept = item.strViewID == kKeptView;
            rows.push_back({item.strCode, item.strSC, item.nLX, nOperType, bKept ? 3 : 1});
            if (bKept) jobKey = security;
        }
    }
    const std::string body = BuildHQSubscribeRequest(rows);
    SendSubscribeJob(body, jobKey.c_str());
    return 0;
}

}  // namespace qim::mobile
