// HQRecords: the binary quote records the core reads and builds, by function
// number — request heads, answer layouts, the push records — and the
// answer-length rule every kept or served answer passes first.
//
// Every record is little-endian without padding; a "code" is a GBK text of
// 22 bytes, NUL-terminated and NUL-padded; the market number is a signed
// 16-bit value; prices are 32-bit floats. Bytes not named here are carried
// unchanged. The functions take no lock and keep no state: any thread.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/sys/SysApi.h"

namespace qim::verav {
class IJob;
}

namespace qim::mobile {

// Function numbers of the quote requests and the push kinds.
enum {
    kHQFuncCombHQ = 4650,     // combined quote
    kHQFuncMaskHQ = 4651,     // field-mask quote
    kHQFuncMinute = 4653,     // minute line
    kHQFuncBars = 4654,       // bars
    kHQFuncTicks = 4655,      // ticks
    kHQFuncQueue = 4671,      // bid/ask queue
    kHQFuncRefresh = 4680,    // quote refresh
    kHQPushQuote = 111,       // quote push (the 4680 record)
    kHQPushQueue = 112,       // queue push (the 4671 record)
    kHQRedirectPushKind = 23  // job event kind of a push
};

constexpr int kHQCodeSize = 22;  // the code field
constexpr int kHQNameSize = 44;  // the security name field

// Request head A (4650, 4653-4655, 4668-4671, 4674, 4679).
constexpr int kHQReqMarket = 2;
constexpr int kHQReqCode = 4;
constexpr int kHQReqHeadSize = kHQReqCode + kHQCodeSize;  // 26

// Request lengths and fields beyond head A.
constexpr int kHQReqCombHQSize = 42;
constexpr int kHQReqCombHQFlag = 26;    // set to 1 on every request passed
constexpr int kHQReqCombHQKept = 27;    // 1 in the kept copy
constexpr int kHQReqCombHQLevels = 31;  // levels wanted (10 or 5)
constexpr int kHQReqMaskSize = 48;
constexpr int kHQReqMaskLow = 2;  // low word, then high word
constexpr int kHQReqMaskCount = 22;
constexpr int kHQReqMaskMarket = 24;
constexpr int kHQReqMaskCode = 26;
constexpr int kHQReqMinuteSize = 40;
constexpr int kHQReqMinuteDate = 26;
constexpr int kHQReqMinuteAttach = 30;
constexpr int kHQReqBarsSize = 48;
constexpr int kHQReqBarsPeriod = 26;
constexpr int kHQReqTicksSize = 46;
constexpr int kHQReqTicksDate = 26;
constexpr int kHQReqTicksStart = 30;
constexpr int kHQReqTicksWanted = 34;
constexpr int kHQReqTicksAttach = 36;
constexpr int kHQReqRefreshSize = 37;
constexpr int kHQReqRefreshLevels = 26;

// Combined-quote answer (4650): six section counts, the fixed information
// from 8, the sections from 96 in count order.
constexpr int kHQCombCountSnap = 0;
constexpr int kHQCombCount80 = 1;
constexpr int kHQCombCount240a = 2;
constexpr int kHQCombCount240b = 3;
constexpr int kHQCombCount240c = 4;
constexpr int kHQCombCountLevels = 5;
constexpr int kHQCombInfo = 8;  // the fixed information (88 bytes)
constexpr int kHQCombInfoSize = 88;
constexpr int kHQCombMarket = 8;
constexpr int kHQCombCode = 10;
constexpr int kHQCombName = 32;
constexpr int kHQCombByte76 = 76;
constexpr int kHQCombBarUnit = 77;  // float
constexpr int kHQCombUnitFlag = 85;
constexpr int kHQCombFloatVol = 86;
constexpr int kHQCombByte89 = 89;
constexpr int kHQCombByte94 = 94;
constexpr int kHQCombHeadSize = 96;  // the snapshot starts here
constexpr int kHQSnapSize = 120;
constexpr int kHQSection80Size = 80;
constexpr int kHQSection240Size = 240;
constexpr int kHQLevelSize = 20;

// Quote snapshot (120 bytes).
constexpr int kHQSnapDate = 0;
constexpr int kHQSnapTime = 4;
constexpr int kHQSnapItemNum = 8;
constexpr int kHQSnapClose = 12;
constexpr int kHQSnapOpen = 16;
constexpr int kHQSnapHigh = 20;
constexpr int kHQSnapLow = 24;
constexpr int kHQSnapNow = 28;
constexpr int kHQSnapValue32 = 32;
constexpr int kHQSnapVol = 36;
constexpr int kHQSnapVolume = 40;
constexpr int kHQSnapDirection = 52;
constexpr int kHQSnapByte53 = 53;
constexpr int kHQSnapRestVol = 54;
constexpr int kHQSnapValue66 = 66;
constexpr int kHQSnapValue74 = 74;
constexpr int kHQSnapCJBS = 82;
constexpr int kHQSnapValue90 = 90;
constexpr int kHQSnapAverage = 94;
constexpr int kHQSnapPHVolume = 114;
constexpr int kHQSnapByte118 = 118;

// Field-mask answer (4651).
constexpr int kHQMaskAnsLow = 0;
constexpr int kHQMaskAnsHigh = 4;
constexpr int kHQMaskAnsOne = 20;
constexpr int kHQMaskAnsCount = 24;
constexpr int kHQMaskAnsMarket = 26;
constexpr int kHQMaskAnsCode = 28;
constexpr int kHQMaskAnsName = 50;
constexpr int kHQMaskAnsValues = 94;

// Minute-line answer (4653).
constexpr int kHQMinAnsDate = 24;
constexpr int kHQMinAnsAttach = 28;
constexpr int kHQMinAnsRefPrice = 29;
constexpr int kHQMinAnsCount = 33;
constexpr int kHQMinAnsEntries = 35;
constexpr int kHQMinuteSize = 18;  // Minute 2, Now 4, Average 4, NowVol 4, value 4

// Bar answer (4654).
constexpr int kHQBarAnsAttach = 26;
constexpr int kHQBarAnsCount = 27;
constexpr int kHQBarAnsEntries = 33;
constexpr int kHQBarSize = 36;

// Tick answer (4655).
constexpr int kHQTickAnsDate = 24;
constexpr int kHQTickAnsAttach = 28;
constexpr int kHQTickAnsCount = 29;
constexpr int kHQTickAnsStart = 31;
constexpr int kHQTickAnsCount2 = 35;
constexpr int kHQTickAnsEntries = 39;
constexpr int kHQTickSize = 18;  // time 4, price 4, volume 4, value 4, flag 2

constexpr int kHQAttachSize = 120;  // after minute or tick entries

// Quote record (push 111 and the 4680 answer).
constexpr int kHQRecLevels = 24;  // has_bspnum
constexpr int kHQRecTime = 35;
constexpr int kHQRecItemNum = 39;
constexpr int kHQRecClose = 43;  // Close, Open, High, Low
constexpr int kHQRecNow = 59;
constexpr int kHQRecValue32 = 63;
constexpr int kHQRecVol = 67;
constexpr int kHQRecRestVol = 71;
constexpr int kHQRecVolume = 75;
constexpr int kHQRecValue74 = 79;
constexpr int kHQRecValue66 = 83;
constexpr int kHQRecBytes = 87;  // snapshot bytes 52, 53, 118
constexpr int kHQRecPHVolume = 90;
constexpr int kHQRecHeadSize = 99;  // the levels follow

// Queue record (push 112 and the 4671 answer).
constexpr int kHQQueueBid = 28;
constexpr int kHQQueueAsk = 32;
constexpr int kHQQueueBuyNum = 36;
constexpr int kHQQueueSellNum = 38;
constexpr int kHQQueueHeadSize = 40;  // 16-bit order sizes follow

// Unaligned little-endian reads and writes at an offset the caller checked.
inline int16_t HQGetShort(const BYTE* p, int nOffset) {
    int16_t v;
    std::memcpy(&v, p + nOffset, sizeof v);
    return v;
}
inline uint16_t HQGetWord(const BYTE* p, int nOffset) {
    uint16_t v;
    std::memcpy(&v, p + nOffset, sizeof v);
    return v;
}
inline int32_t HQGetInt(const BYTE* p, int nOffset) {
    int32_t v;
    std::memcpy(&v, p + nOffset, sizeof v);
    return v;
}
inline uint32_t HQGetDword(const BYTE* p, int nOffset) {
    uint32_t v;
    std::memcpy(&v, p + nOffset, sizeof v);
    return v;
}
inline float HQGetFloat(const BYTE* p, int nOffset) {
    float v;
    std::memcpy(&v, p + nOffset, sizeof v);
    return v;
}
template <typename T>
inline void HQPut(BYTE* p, int nOffset, T value) {
    std::memcpy(p + nOffset, &value, sizeof value);
}

// The length a combined-quote answer must have by its six section counts
// (the caller checked that the six bytes are there).
int CombHQLength(const BYTE* pAns);
// Where a combined-quote answer's byte-4 group of 240-byte sections starts.
int CombHQSection240cOffset(const BYTE* pAns);

// Whether an answer (or a push record) may be kept or served: the length
// rule of its function (4650, 4651, 4653, 4654, 4655 and 4680; the quote
// push 111 by the 4680 rule; the queue push 112 at least 40 bytes and 40 +
// 2 × (buy1num + sell1num)); every other function passes. A rejected answer
// is logged with the code and market of the request when a request of
// nReqLen bytes is given (null: none), the job (only printed) and the answer
// in hexadecimal. A null answer or a negative length is rejected.
bool CheckAnsLen(qim::verav::IJob* pJob, int nFuncID, const BYTE* pReq, int nReqLen,
                 const BYTE* pAns, int nAnsLen);

// The "Target" of a redirected quote job: server type 1 gives 4, 3 gives 3,
// any other 1 for market numbers of 2 and more, else 0.
int GetRedirectTarget(int nLX, int nSetcode);

// The key of a security in the core: "code,market".
void MakeHQStockKey(const char* pszCode, int nSetcode, char* pszKey, int nSize);

}  // namespace qim::mobile
