// CExchangeRateSvc: three exchange rates from the last prices of the rate
// securities, kept in "datacache.json" across restarts.
#include <strings.h>

#include <cmath>
#include <cstring>

#include "SessionManager/HQDataMaintain.h"
#include "SessionManager/HQRecords.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/WallClock.h"
#include "SessionManager/XLog.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/Clock.h"

namespace qim::mobile {

using qim::verav::IJob;

namespace {

// CExchangeRateSvc 行情登陆成功
constexpr const char kMsgLogin[] =
    "CExchangeRateSvc \xd0\xd0\xc7\xe9\xb5\xc7\xc2\xbd\xb3\xc9\xb9\xa6";
// 不支持Key-->%s
constexpr const char kMsgUnknownKey[] = "\xb2\xbb\xd6\xa7\xb3\xd6Key-->%s";

constexpr const char kSection[] = "ExchangeRate";
constexpr float kDefaultUSD = 6.8f;
constexpr float kDefaultHKD = 7.76f;
// The smallest value accepted as a rate. A missing key is read as 0 and so falls below it, which
// sends the constructor on to its next source.
constexpr float kRateEps = 0.0001f;
// In seconds, tested with a plain less-than. After a refresh at second 1000, a login at 2800 sends
// nothing and one at 2801 asks again.
constexpr int64_t kRefreshGap = 1801;
constexpr int kRatePrice = 124;  // the snapshot's last price
constexpr int kRateClose = 108;  // its previous close

const ServiceClassRecord kExchangeRateRecord = {"CExchangeRateSvc", "ExchangeRateSvc",
                                                &CreateServiceOf<CExchangeRateSvc>};

}  // namespace

const ServiceClassRecord* CExchangeRateSvc::GetClassRecord() {
    return &kExchangeRateRecord;
}

// Takes the USD and HKD rates from the cache file, then from the system settings, then from the
// defaults above, so both are non-zero before the hook is added. HK2RMB has no such fallbacks:
// when the cache lacks it, it is computed from the other two.
CExchangeRateSvc::CExchangeRateSvc(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "ExchangeRateSvc", kServiceHookMiddle) {
    if (pAppCore != nullptr)
        m_pCacheCfg =
            pAppCore->OpenCfg("datacache.json", CfgType_Json, pAppCore->GetTmpPath().Str(), FALSE);
    CORE_VERIFY_TEXT(m_pCacheCfg != nullptr, "m_pCacheCfg!= NULL");
    ILocalCfg* pSys = pAppCore != nullptr ? pAppCore->GetSystemCfg() : nullptr;
    float fUSD = 0;
    float fHKD = 0;
    float fHK2RMB = 0;
    if (m_pCacheCfg != nullptr) {
        m_tLastRefresh.store(static_cast<int64_t>(
            m_pCacheCfg->GetFloatDef(kSection, "LastRefresh", 0.0f, -1, FALSE)));
        fUSD = m_pCacheCfg->GetFloatDef(kSection, "USD_RATE", 0.0f, -1, FALSE);
        fHKD = m_pCacheCfg->GetFloatDef(kSection, "HKD_RATE", 0.0f, -1, FALSE);
        fHK2RMB = m_pCacheCfg->GetFloatDef(kSection, "HK2RMB", 0.0f, -1, FALSE);
    }
    // Written as a negated comparison so that a NaN, for which each ordered comparison is false,
    // counts as missing too.
    if (!(fUSD >= kRateEps) && pSys != nullptr)
        fUSD = pSys->GetFloatDef("Public", "USD_RATE", 0.0f, -1, FALSE);
    if (!(fUSD >= kRateEps)) fUSD = kDefaultUSD;
    if (!(fHKD >= kRateEps) && pSys != nullptr)
        fHKD = pSys->GetFloatDef("Public", "HKD_RATE", 0.0f, -1, FALSE);
    if (!(fHKD >= kRateEps)) fHKD = kDefaultHKD;
    m_fUSDRate.store(fUSD);
    m_fHKDRate.store(fHKD);
    m_fHK2RMB.store(fHK2RMB);
    // Must follow the stores above, since ComputeHK2RMB reads the members and not the locals.
    if (!(fHK2RMB >= kRateEps)) ComputeHK2RMB();
    if (pAppCore != nullptr) pAppCore->AddGlobalEventHook(this);
}

CExchangeRateSvc::~CExchangeRateSvc() {
    if (GetAppCore() != nullptr) GetAppCore()->DelGlobalEventHook(this);
}

void CExchangeRateSvc::ComputeHK2RMB() {
    // The quotient, product and sum in single precision, the division by
    // 10000 in double precision.
    const float fScaled = m_fUSDRate.load() / m_fHKDRate.load() * 10000.0f + 0.503f;
    const float fValue = static_cast<float>(std::trunc(fScaled) / 10000.0);
    m_fHK2RMB.store(fValue);
    if (m_pCacheCfg != nullptr) m_pCacheCfg->SetFloat(kSection, "HK2RMB", fValue, -1, TRUE);
}

int CExchangeRateSvc::GetOptV(const char* pszKey, va_list args) {
    if (std::strcmp(pszKey, "GetHK2RMBRate") == 0) {
        // The caller must pass a float*, as the variable arguments carry no type. A null pointer
        // is taken from the list and ignored.
        if (float* p = va_arg(args, float*)) *p = m_fHK2RMB.load();
        return 0;
    }
    XLOG(XLOG_NOTICE, 0, kMsgUnknownKey, pszKey);
    return 0;
}

// Sends one combined-quote request for a rate security. The session must not be null. The answer
// arrives in OnJobData, which recognises the security by its code, so a new code here needs a
// branch there.
void CExchangeRateSvc::RequestRate(ISession* pSession, const char* pszCode, int nSetcode) {
    BYTE req[kHQReqCombHQSize] = {};
    HQPut<uint16_t>(req, 0, kHQFuncCombHQ);
    HQPut<int16_t>(req, kHQReqMarket, static_cast<int16_t>(nSetcode));
    // The buffer is zeroed and at most kHQCodeSize - 1 characters are copied, so the code field
    // keeps its closing NUL.
    std::strncpy(reinterpret_cast<char*>(req + kHQReqCode), pszCode, kHQCodeSize - 1);
    req[kHQReqCombHQFlag] = 1;
    const IJobPtr pJob = IJobPtr::Adopt(pSession->CreateJob("CTAJob_Redirect", 0, 5));
    if (pJob == nullptr) return;
    pJob->Set("ReqNo", static_cast<int>(kHQFuncCombHQ));
    pJob->Set("Body", req, static_cast<int>(sizeof req));
    pJob->Set("Target", 1);
    SendJob(pJob.Get(), 0);
}

int CExchangeRateSvc::OnSessionLoginSuccess(ISession* pSession) {
    IAppCore* pCore = GetAppCore();
    IMBClient* pClient = pCore != nullptr ? pCore->FindClientBySession(pSession) : nullptr;
    if (pClient == nullptr || pSession == nullptr) return 0;
    if (strcasecmp(pClient->GetSessionName().Str(), "HQSession") != 0) return 0;
    XLOG(XLOG_INFO, 0, "%s", kMsgLogin);
    SetOpt("SetCurClient", pClient);
    const int64_t tNow = WallNow();
    const int64_t tLast = m_tLastRefresh.load();
    // A last refresh of 0 means that none was recorded, and the request goes out whatever the
    // clock says.
    if (tLast != 0 && tNow - tLast < kRefreshGap) return 0;
    ILocalCfg* pSys = pCore->GetSystemCfg();
    const int nRMBHK =
        pSys != nullptr ? pSys->GetIntDef("Public", "UserRMBHKExchange", -1, -1, FALSE) : -1;
    const int nHKDCNY =
        pSys != nullptr ? pSys->GetIntDef("Public", "UserHKDCNYExchange", -1, -1, FALSE) : -1;
    // Either setting replaces the two-rate calculation with one security whose price OnJobData
    // stores directly as HK2RMB. When both are 1, the first wins.
    if (nRMBHK == 1) {
        RequestRate(pSession, "5_RMBHK", 38);
    } else if (nHKDCNY == 1) {
        RequestRate(pSession, "HKDCNY", 101);
    } else {
        RequestRate(pSession, "111000", 10);
        RequestRate(pSession, "111010", 10);
    }
    // Stamped when the requests are made, not when they are answered, so another login within the
    // gap does not repeat them.
    m_tLastRefresh.store(tNow);
    if (m_pCacheCfg != nullptr)
        m_pCacheCfg->SetFloat(kSection, "LastRefresh", static_cast<float>(tNow), -1, TRUE);
    return 0;
}

void CExchangeRateSvc::OnJobData(IJob* pJob, const char*, const char*, const BYTE* pBody,
                                 int nLength, uint64_t) {
    if (pBody == nullptr || nLength <= 0 || pBody[0] != 1) return;
    // The code and prices are read only from an answer of the right length.
    if (!CheckAnsLen(pJob, kHQFuncCombHQ, nullptr, 0, pBody, nLength)) return;
    char szCode[kHQCodeSize + 1] = "";
    // szCode is one byte longer than the field and starts zeroed, so a code that fills the field
    // is still terminated for strcmp.
    std::memcpy(szCode, pBody + kHQCombCode, kHQCodeSize);
    float fPrice = HQGetFloat(pBody, kRatePrice);
    // Without a usable last price, the previous close stands in for it.
    if (fPrice < kRateEps) fPrice = HQGetFloat(pBody, kRateClose);
    // Infinity would pass the lower bound, so finiteness is tested as well.
    const bool bPrice = fPrice >= kRateEps && std::isfinite(fPrice);
    if (std::strcmp(szCode, "111000") == 0) {
        // An unusable price leaves the old rate in place. The answer is still counted below, so
        // the pair completes with whatever rate is held.
        if (bPrice) m_fUSDRate.store(fPrice);
        if (m_pCacheCfg != nullptr)
            m_pCacheCfg->SetFloat(kSection, "USD_RATE", m_fUSDRate.load(), -1, TRUE);
        ++m_nRateCount;
    } else if (std::strcmp(szCode, "111010") == 0) {
        if (bPrice) m_fHKDRate.store(fPrice);
        if (m_pCacheCfg != nullptr)
            m_pCacheCfg->SetFloat(kSection, "HKD_RATE", m_fHKDRate.load(), -1, TRUE);
        ++m_nRateCount;
    } else if (std::strcmp(szCode, "HKDCNY") == 0 || std::strcmp(szCode, "5_RMBHK") == 0) {
        if (bPrice) m_fHK2RMB.store(fPrice);
        if (m_pCacheCfg != nullptr)
            m_pCacheCfg->SetFloat(kSection, "HK2RMB", m_fHK2RMB.load(), -1, TRUE);
    }
    // The two securities' answers may come in either order. The first raises the count to 1, the
    // second to 2, and then the quotient is taken and the count starts again for the next refresh.
    if (m_nRateCount.load() == 2) {
        ComputeHK2RMB();
        m_nRateCount.store(0);
    }
}

}  // namespace qim::mobile
