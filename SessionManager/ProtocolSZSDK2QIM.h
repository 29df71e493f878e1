// Level-2 quotes of Shanghai securities from an outside vendor's kit that
// runs in the interface layer. The service "ProtocolSZSDK2QIMSrc" sits on
// every session's job road: tick, queue and level-2 snapshot requests of a
// handled security become JSON requests posted as local notifications; the
// vendor's JSON answers ("SetAnsData") and pushes ("SetPushData") come back
// as the quote records of the core; the quote server's combined and
// field-mask answers are kept and answered again with the latest snapshot
// merged in.
//
// The converters and merges below are free functions without state, so
// that tests, benchmarks and fuzzers reach them directly. Every record they
// build is complete for its length; counts are clamped to their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/DataServiceBase.h"
#include "SessionManager/SessionManager.h"
#include "base/sys/SysApi.h"

struct JsonNode;

namespace qim::mobile {

using L2Bytes = std::vector<BYTE>;

constexpr int kL2MaxQueueSizes = 50;  // order sizes kept per side
constexpr int kL2QueueRecordSize = 242;
constexpr int kL2SnapHeadSize = 99;
constexpr int kL2AttachSize = 120;

// Market 1: codes beginning '8' or outside 1000..989999; market 0: codes
// beginning "39".
bool IsIndexCode(int nMarket, const char* pszCode);
int GetPriceDecimals(int nMarket, const char* pszCode);

// The records of the vendor's "Data" (pReq: the job's request body, read
// as zero beyond its length).
L2Bytes L2MinuteAnswer(JsonNode* hData, const BYTE* pReq, int nReqLen);
L2Bytes L2TickAnswer(JsonNode* hData, const BYTE* pReq, int nReqLen);
// hHQInfo given (a push): prices from it and the counts from the arrays;
// else the counts from "buy1Num" and "sell1Num".
L2Bytes L2QueueRecord(JsonNode* hData, int nMarket, const char* pszCode, JsonNode* hHQInfo);
// The values of a level-2 snapshot (the object of a 4680 "Data" text) that
// the records and the merge use: members missing, of another type or not
// finite read as 0; array elements as the array's members do.
struct L2SnapValues {
    int nTime = 0;  // the last six digits of "datetime"
    double fPreClose = 0, fOpen = 0, fHigh = 0, fLow = 0, fLast = 0;
    double fVolume = 0, fAmount = 0, fOpenInterest = 0, fAfterHours = 0;
    double fAvgBuy = 0, fAvgSell = 0, fTotalBuy = 0, fTotalSell = 0;
    std::vector<double> buyPrices, buyVolumes, sellPrices, sellVolumes;
};
// From the parsed object (null: all 0).
L2SnapValues L2SnapValuesOf(JsonNode* hSnap);
// From the text: a flat object of plain members is read in one pass,
// anything else is parsed as JSON and read as L2SnapValuesOf reads it; both
// give the same values.
L2SnapValues L2SnapValuesOfText(const char* pszText);
// The one-pass reading alone: false (pOut unspecified) for a text it leaves
// to the JSON parser.
bool L2ReadFlatSnapText(const char* pszText, L2SnapValues* pOut);

// nLevels levels; volumes rounded (answers) or truncated (pushes).
L2Bytes L2SnapshotRecord(const L2SnapValues& snap, int nMarket, const char* pszCode, int nLevels,
                         bool bRound);
// hSnap: the parsed object of a 4680 "Data" text.
L2Bytes L2SnapshotRecord(JsonNode* hSnap, int nMarket, const char* pszCode, int nLevels,
                         bool bRound);

// The snapshot merged into a kept combined quote (section 0 and the level
// block, only when the answer holds them); the vendor's values (when given)
// add the average and total bid/ask values.
void MergeL2Into4650(L2Bytes& ans4650, const L2Bytes& snap, const L2SnapValues* pVendor);
void MergeL2Into4650(L2Bytes& ans4650, const L2Bytes& snap, JsonNode* hVendor);
inline void MergeL2Into4650(L2Bytes& ans4650, const L2Bytes& snap, std::nullptr_t) {
    MergeL2Into4650(ans4650, snap, static_cast<const L2SnapValues*>(nullptr));
}
// The snapshot and the combined quote merged into the value slots that a
// kept field-mask answer holds.
void MergeL2Into4651(L2Bytes& ans4651, const L2Bytes& snap, const L2Bytes& ans4650);

// The kept answers and waiting jobs of one handled security.
struct CL2StockCache {
    L2Bytes ans4650, ans4651;
    std::vector<IJobPtr> wait4650, wait4651;
    int64_t tAns4650 = 0, tAns4651 = 0;
    bool bFly4650 = false, bFly4651 = false;
    L2Bytes snap;
    int64_t tSnap = 0;
    bool bSnapRequested = false;
    std::string strCode;
    int16_t nMarket = 0;
};

class CProtocolSZSDK2QIMSrc : public CDataServiceBase {
public:
    CProtocolSZSDK2QIMSrc(IMBClient* pClient, IAppCore* pAppCore);
    ~CProtocolSZSDK2QIMSrc() override;

    // "SetAnsData" (text), "SetPushData" (text, code, market).
    int SetOptV(const char* pszKey, va_list args) override;
    int GetOpt(const char* pszKey, ...) override;
    int OnSendBefore(ISession* pSession, HookEvent* pEvent) override;
    int OnRecvAfter(ISession* pSession, HookEvent* pEvent) override;
    int OnJobAns(ISession*, HookEvent*) override { return 0; }
    static const ServiceClassRecord* GetClassRecord();

    bool IsL2Job(qim::verav::IJob* pJob, int nMarket, const char* pszCode);
    void SetAnsData(const char* pszText);
    int SetPushData(const char* pszText, const char* pszCode, int nMarket);
    bool UsesL2() const { return m_bUseSZYL2; }
    // Jobs waiting for the vendor, and whether a request of the function
    // (4650 or 4651) for the security is at the server (for tests and
    // diagnostics).
    int VendorJobCount();
    bool IsFlying(const char* pszCode, int nMarket, int nFuncID);

private:
    struct VendorJob {
        ISessionPtr pSession;
        IJobPtr pJob;
        L2Bytes req;
    };
    struct FollowedJob {
        int nFuncID;
        L2Bytes req;
    };

    void SendPushHQReq(ISession* pSession, const char* pszCode, int nMarket);
    // OnSendBefore's two roads (its result): a request the vendor answers,
    // posted as a notice and kept until its answer; and a 4650 or 4651
    // answered from the kept level-2 data, held behind one at the server,
    // or followed to the server.
    int SendToVendor(ISession* pSession, qim::verav::IJob* pJob, int nFunc, const BYTE* pBody,
                     int nLen);
    int SendWithKeptL2(ISession* pSession, qim::verav::IJob* pJob, int nFunc, const BYTE* pBody,
                       int nLen);
    CL2StockCache* FindStock(const char* pszCode, int nMarket, bool bCreate);
    static void Answer(ISession* pSession, qim::verav::IJob* pJob, const L2Bytes& body);

    bool m_bUseSZYL2 = false;
    bool m_bHooked = false;
    CRITICAL_SECTION m_csLock;  // recursive; guards the tables and the stocks
    std::map<qim::verav::IJob*, FollowedJob> m_mapFollowed;
    std::map<uint64_t, VendorJob> m_mapVendor;
    std::map<std::string, std::unique_ptr<CL2StockCache>> m_mapStocks;
};

}  // namespace qim::mobile
