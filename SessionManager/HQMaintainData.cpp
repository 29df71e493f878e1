// CMaintainData: one security's kept quote answers, their refresh by timers
// or pushes, and the derivation of ticks, minutes, the last bar and the
// field-mask values from each new snapshot.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include "SessionManager/HQDataMaintain.h"
#include "SessionManager/HQMerge.h"
#include "SessionManager/HQRecords.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/SessionManager.h"
#include "SessionManager/WallClock.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "data/ix/IXCommon.h"
#include "net/engine/base/TAInterfaces.h"
#include "platform/Clock.h"

namespace qim::mobile {

using qim::verav::IJob;

namespace {

// 通知走势图更新
constexpr const char kMsgZST[] = "\xcd\xa8\xd6\xaa\xd7\xdf\xca\xc6\xcd\xbc\xb8\xfc\xd0\xc2";
// 掩码行情数据更新
constexpr const char kMsgCombHQ[] =
    "\xd1\xda\xc2\xeb\xd0\xd0\xc7\xe9\xca\xfd\xbe\xdd\xb8\xfc\xd0\xc2";
// 基本行情数据更新
constexpr const char kMsgHQInfo[] =
    "\xbb\xf9\xb1\xbe\xd0\xd0\xc7\xe9\xca\xfd\xbe\xdd\xb8\xfc\xd0\xc2";
// 通知分笔数据更新
constexpr const char kMsgTick[] =
    "\xcd\xa8\xd6\xaa\xb7\xd6\xb1\xca\xca\xfd\xbe\xdd\xb8\xfc\xd0\xc2";
// 通知买卖队列数据更新
constexpr const char kMsgQueue[] =
    "\xcd\xa8\xd6\xaa\xc2\xf2\xc2\xf4\xb6\xd3\xc1\xd0\xca\xfd\xbe\xdd\xb8\xfc\xd0\xc2";
// 10s没有接到行情推送,切换到刷新模式
constexpr const char kMsgNoPush[] =
    "10s\xc3\xbb\xd3\xd0\xbd\xd3\xb5\xbd\xd0\xd0\xc7\xe9\xcd\xc6\xcb\xcd,"
    "\xc7\xd0\xbb\xbb\xb5\xbd\xcb\xa2\xd0\xc2\xc4\xa3\xca\xbd";
// 定时发送4680行情更新
constexpr const char kMsgTimed4680[] =
    "\xb6\xa8\xca\xb1\xb7\xa2\xcb\xcd"
    "4680\xd0\xd0\xc7\xe9\xb8\xfc\xd0\xc2";
// 发送行情更新
constexpr const char kMsgSendRefresh[] = "\xb7\xa2\xcb\xcd\xd0\xd0\xc7\xe9\xb8\xfc\xd0\xc2";
// 个股推送行情订阅(bHQInfoSet=%d,bTickSet=%d,nHQMaintainMode=%d,GapTime=%d)
constexpr const char kMsgSubscribe[] =
    "\xb8\xf6\xb9\xc9\xcd\xc6\xcb\xcd\xd0\xd0\xc7\xe9\xb6\xa9\xd4\xc4"
    "(bHQInfoSet=%d,bTickSet=%d,nHQMaintainMode=%d,GapTime=%d)";
// 上证云行情订阅
constexpr const char kMsgSZYL2[] = "\xc9\xcf\xd6\xa4\xd4\xc6\xd0\xd0\xc7\xe9\xb6\xa9\xd4\xc4";
// 推送行情订阅应答
constexpr const char kMsgSubAns[] =
    "\xcd\xc6\xcb\xcd\xd0\xd0\xc7\xe9\xb6\xa9\xd4\xc4\xd3\xa6\xb4\xf0";
// 推送行情订阅失败,切换为刷新行情
constexpr const char kMsgSubFailed[] =
    "\xcd\xc6\xcb\xcd\xd0\xd0\xc7\xe9\xb6\xa9\xd4\xc4\xca\xa7\xb0\xdc,"
    "\xc7\xd0\xbb\xbb\xce\xaa\xcb\xa2\xd0\xc2\xd0\xd0\xc7\xe9";
// 接到的推送数据和原始行情数据盘口个数不一致(%d,%d)
constexpr const char kMsgLevelsDiffer[] =
    "\xbd\xd3\xb5\xbd\xb5\xc4\xcd\xc6\xcb\xcd\xca\xfd\xbe\xdd\xba\xcd\xd4\xad\xca\xbc\xd0\xd0"
    "\xc7\xe9\xca\xfd\xbe\xdd\xc5\xcc\xbf\xda\xb8\xf6\xca\xfd\xb2\xbb\xd2\xbb\xd6\xc2(%d,%d)";
// 推送数据比4680刷新慢,切换行情
constexpr const char kMsgPushSlow[] =
    "\xcd\xc6\xcb\xcd\xca\xfd\xbe\xdd\xb1\xc8"
    "4680\xcb\xa2\xd0\xc2\xc2\xfd,\xc7\xd0\xbb\xbb\xd0\xd0\xc7\xe9";
// 补全分钟线个数=%d
constexpr const char kMsgFillMinutes[] =
    "\xb2\xb9\xc8\xab\xb7\xd6\xd6\xd3\xcf\xdf\xb8\xf6\xca\xfd=%d";

constexpr int kTimerCommon = 2;
constexpr int kTimerMode1 = 2;
constexpr int kTimerComb = 10;
constexpr int kTimerRefreshStart = 1;
constexpr int kTimerRefreshSwitch = 2;
constexpr int kTimerRenew = 60;
constexpr int kNoPushSeconds = 10;
// Shorter than the 60 of the renewal timer, so a renewal passes the gap test in SubscribePush
// while requests arriving soon after a subscription are dropped.
constexpr int kSubscribeGap = 55;
constexpr int kFillGap = 2;
[[maybe_unused]] constexpr int kSnapCopySize = 116;  // what path B leaves to pushes starts at 44
// Path B copies the snapshot from this byte to its end; bytes 0 to 43 stay as path A last stored
// them.
constexpr int kPathBSnapFrom = 44;
constexpr int kFxtOpen = 8;
constexpr int kFxtHigh = 12;
constexpr int kFxtLow = 16;
constexpr int kFxtClose = 20;
constexpr int kFxtVolume = 28;
constexpr int kMinVolume = 10;  // minute entry: Minute 0, Now 2, Average 6, NowVol 10, value 14
constexpr int kMinNow = 2;
constexpr int kMinAverage = 6;
constexpr int kMinValue = 14;
constexpr int kLateMarket = 44;
constexpr int kLateMinute = 920;  // 15:20
// A minute of the day, 15:30. FillMinutesAt makes it the end of the last session for the
// repurchase codes and adds kRepoExtra minutes to the day's total.
constexpr int kRepoClose = 930;
constexpr int kRepoExtra = 30;
constexpr double kEps = 0.0001;
constexpr float kNowEps = 0.00009f;

struct tm LocalTm(int64_t t) {
    time_t tt = static_cast<time_t>(t);
    struct tm tmv {};
    localtime_r(&tt, &tmv);
    return tmv;
}

// A volume difference as an integer: floats from the network may be NaN or
// out of range, which a plain conversion cannot take.
int32_t VolumeToInt(double f) {
    // Only NaN differs from itself. The clamp below then keeps the value inside int32_t: 3e9
    // becomes 2000000000.
    if (!(f == f)) return 0;
    return static_cast<int32_t>(std::clamp(f, -2e9, 2e9));
}

// Seconds since midnight UTC (time_t has no leap seconds): what gmtime
// gives as hour, minute and second, without its cost on every record.
int UtcSecondsOfDay(int64_t t) {
    // The second modulo brings times before 1970 into range: -1 gives -1 + 86400 = 86399, the last
    // second of a day.
    return static_cast<int>(((t % 86400) + 86400) % 86400);
}

int LocalDate(int64_t t) {
    struct tm tmv = LocalTm(t);
    // The decimal form yyyymmdd compares like the date itself, which AdoptSnapshot uses to
    // recognise a snapshot from an earlier day: 20240304 is less than 20240305.
    return (tmv.tm_year + 1900) * 10000 + (tmv.tm_mon + 1) * 100 + tmv.tm_mday;
}

void Put16(std::vector<BYTE>& v, int nOffset, int nValue) {
    HQPut<uint16_t>(v.data(), nOffset, static_cast<uint16_t>(nValue));
}

}  // namespace

// ---- Creation and lifetime ------------------------------------------------

CMaintainData::CMaintainData(CHQDataMaintainSvr* pOwner, IAppCore* pAppCore, const char* pszCode,
                             int nSetcode)
    : m_pOwner(pOwner),
      m_pAppCore(pAppCore),
      m_info(kHQCombInfoSize, 0),
      m_snap(kHQSnapSize, 0),
      m_attach(kHQAttachSize, 0),
      m_strCode(pszCode != nullptr ? pszCode : ""),
      m_nSetcode(nSetcode),
      m_bAfterHours(IsAfterHoursKind(m_strCode.Str(), nSetcode)),
      m_tLastPush(WallNow()) {
    // The lock is initialised before any timer is set, because OnTimer takes it. The timers come
    // last, when the mode and all other fields they depend on have their values.
    clibInitCriticalSection(TRUE, &m_dataLock);
    m_bOtherMarket = nSetcode > 1;
    ILocalCfg* pCfg = pAppCore != nullptr ? pAppCore->GetSystemCfg() : nullptr;
    int nMode = pCfg != nullptr ? pCfg->GetIntDef("HQ", "HQMaintainMode", -1, -1, FALSE) : -1;
    // A configured value of 3 or more falls back to refreshing, while smaller ones are taken as
    // they are, including the -1 that stands for a missing setting or configuration.
    m_nHQMaintainMode = nMode < 3 ? nMode : kHQModeRefresh;
    XLOG(XLOG_INFO, 0, "Create CMaintainData Code=%s,SetCode=%d,Mode=%d", m_strCode.Str(),
         m_nSetcode, m_nHQMaintainMode);
    if (m_pAppCore == nullptr) return;
    const int nMode0 = m_nHQMaintainMode;
    // The mode decides which timers exist: refreshing gets the combined and the quote timer,
    // pushing the combined and the renewal timer, timed mode its own. The common timer runs in
    // every mode. The mode can change later, so OnTimer checks it again for each timer.
    if (nMode0 == kHQModeRefresh || nMode0 == kHQModePush)
        m_nTimer10s = m_pAppCore->SetTimer(kTimerComb, this, true);
    if (nMode0 == kHQModeRefresh)
        m_nTimerRefresh = m_pAppCore->SetTimer(kTimerRefreshStart, this, true);
    m_nTimer2s = m_pAppCore->SetTimer(kTimerCommon, this, true);
    if (nMode0 == kHQModeTimedComb) m_nTimerMode1 = m_pAppCore->SetTimer(kTimerMode1, this, true);
    if (nMode0 == kHQModePush) m_nTimer60s = m_pAppCore->SetTimer(kTimerRenew, this, true);
}

CMaintainData::~CMaintainData() {
    XLOG(XLOG_INFO, 0, "~Create CMaintainData Code=%s,SetCode=%d,Mode=%d", m_strCode.Str(),
         m_nSetcode, m_nHQMaintainMode);
    if (m_pAppCore != nullptr) {
        // The timers go before the lock is deleted, since OnTimer would otherwise enter a lock
        // that no longer exists.
        for (uint32_t nId : {m_nTimer10s, m_nTimerRefresh, m_nTimer2s, m_nTimerMode1, m_nTimer60s})
            m_pAppCore->KillTimer(nId);
    }
    DeleteCriticalSection(&m_dataLock);
}

int CMaintainData::AddRef() {
    return ++m_nRef;
}

int CMaintainData::Release() {
    // The count is copied to a local first, because after the delete the member can no longer be
    // read for the return value.
    const int n = --m_nRef;
    if (n == 0) delete this;
    return n;
}

void CMaintainData::ClearData() {
    // Only flags are cleared; the kept bytes and requests stay. The getters of these answers then
    // return 0, SetZST and SetTick accept an answer again, and the next snapshot on path A starts
    // the volume counting anew. The bars and the queue are not affected.
    CAutoLock lock(&m_dataLock);
    m_bHQInfoSet = false;
    m_bZSTSet = false;
    m_bTickSet = false;
    m_bMaskSet = false;
}

int CMaintainData::GetMode() {
    CAutoLock lock(&m_dataLock);
    return m_nHQMaintainMode;
}

bool CMaintainData::IsHQInfoSet() {
    CAutoLock lock(&m_dataLock);
    return m_bHQInfoSet;
}

bool CMaintainData::IsTickSet() {
    CAutoLock lock(&m_dataLock);
    return m_bTickSet;
}

bool CMaintainData::IsZSTSet() {
    CAutoLock lock(&m_dataLock);
    return m_bZSTSet;
}

int64_t CMaintainData::MarketAt(int64_t tWall) const {
    // Shifts the device's clock by the offset the owner holds. Without an owner the wall time is
    // used unchanged.
    return tWall + (m_pOwner != nullptr ? m_pOwner->GetClockOffset() : 0);
}

bool CMaintainData::IsAfterHours() const {
    return m_bAfterHours;
}

// ---- Keeping answers --------------------------------------------------------

void CMaintainData::StoreRequest(int nFuncID, const BYTE* pReq, int nLen) {
    if (pReq == nullptr || nLen <= 0) return;
    // The copy is made before the lock is taken and swapped in under it. As req is declared before
    // the lock, the replaced buffer is also freed after the lock is released.
    std::vector<BYTE> req(pReq, pReq + nLen);
    CAutoLock lock(&m_dataLock);
    switch (nFuncID) {
        case kHQFuncCombHQ:
            m_reqComb.swap(req);
            break;
        case kHQFuncMaskHQ:
            m_reqMask.swap(req);
            break;
        case kHQFuncMinute:
            m_reqZST.swap(req);
            break;
        case kHQFuncBars:
            m_reqFXT.swap(req);
            break;
        case kHQFuncTicks:
            m_reqTick.swap(req);
            break;
        default:
            break;
    }
}

std::vector<BYTE> CMaintainData::GetRequest(int nFuncID) {
    // The vector is returned by value, so the caller's copy is complete before the lock is
    // released and later changes do not reach it.
    CAutoLock lock(&m_dataLock);
    switch (nFuncID) {
        case kHQFuncCombHQ:
            return m_reqComb;
        case kHQFuncMaskHQ:
            return m_reqMask;
        case kHQFuncMinute:
            return m_reqZST;
        case kHQFuncBars:
            return m_reqFXT;
        case kHQFuncTicks:
            return m_reqTick;
        default:
            return {};
    }
}

void CMaintainData::SetZST(const BYTE* pReq, const BYTE* pAns, int nLen) {
    if (pAns == nullptr || nLen < kHQMinAnsEntries) return;
    bool bSubscribe = false;
    {
        CAutoLock lock(&m_dataLock);
        // The first answer stays until ClearData or SwitchToRefresh clears the flag. A later one
        // would overwrite minutes that FillMinutesAt has added since.
        if (m_bZSTSet) return;
        // No length is passed for the request, so the caller must supply at least kHQReqMinuteSize
        // bytes.
        if (pReq != nullptr) m_reqZST.assign(pReq, pReq + kHQReqMinuteSize);
        m_ansZST.assign(pAns, pAns + nLen);
        // The running sum in MinuteVolumeUnder belongs to the entries just replaced and has to
        // start again with the new ones.
        m_nMinuteSumCount = 0;
        m_nMinuteSum = 0;
        // The attach block is the tail of the answer, so it is found from the end, and the length
        // check makes sure it does not overlap the head.
        if (pAns[kHQMinAnsAttach] == 1 && nLen >= kHQMinAnsEntries + kHQAttachSize)
            std::memcpy(m_attach.data(), pAns + nLen - kHQAttachSize, kHQAttachSize);
        m_bZSTSet = true;
        bSubscribe = m_nHQMaintainMode == kHQModePush;
    }
    // Runs after the lock's scope has ended, as SubscribePush takes the lock itself and calls the
    // owner. It sends nothing until the snapshot is there as well, so the order in which the
    // answers arrive does not matter.
    if (bSubscribe && m_pOwner != nullptr)
        SubscribePush(m_pOwner->GetLX(), m_strCode.Str(), m_nSetcode, false);
}

void CMaintainData::SetTick(const BYTE* pReq, const BYTE* pAns, int nLen) {
    if (pAns == nullptr || nLen < kHQTickAnsEntries) return;
    bool bSubscribe = false;
    {
        CAutoLock lock(&m_dataLock);
        // As with the minutes, ticks appended since the first answer must not be lost to a second
        // one. The request, if given, must hold kHQReqTicksSize bytes.
        if (m_bTickSet) return;
        if (pReq != nullptr) m_reqTick.assign(pReq, pReq + kHQReqTicksSize);
        m_ansTick.assign(pAns, pAns + nLen);
        if (pAns[kHQTickAnsAttach] == 1 && nLen >= kHQTickAnsEntries + kHQAttachSize)
            std::memcpy(m_attach.data(), pAns + nLen - kHQAttachSize, kHQAttachSize);
        m_bTickSet = true;
        bSubscribe = m_nHQMaintainMode == kHQModePush;
    }
    if (bSubscribe && m_pOwner != nullptr)
        SubscribePush(m_pOwner->GetLX(), m_strCode.Str(), m_nSetcode, false);
}

void CMaintainData::SetFXT(const BYTE* pReq, const BYTE* pAns, int nLen) {
    if (pAns == nullptr || nLen < kHQBarAnsEntries) return;
    CAutoLock lock(&m_dataLock);
    // Unlike minutes and ticks, bars are replaced by every new answer, so a change of the
    // requested bars takes effect at once. The request needs at least kHQReqBarsSize bytes.
    if (pReq != nullptr) m_reqFXT.assign(pReq, pReq + kHQReqBarsSize);
    m_ansFXT.assign(pAns, pAns + nLen);
    m_bFXTSet = true;
}

void CMaintainData::SetCombHQData(const BYTE* pReq, int nReqLen, const BYTE* pAns, int nAnsLen) {
    if (pAns == nullptr || nAnsLen <= 0) return;
    CAutoLock lock(&m_dataLock);
    // While an answer is kept, a shorter one is ignored together with its request: with 400 bytes
    // kept, 300 change nothing and 400 replace them. Request and answer thus stay a matching pair.
    if (m_bMaskSet && nAnsLen < static_cast<int>(m_ansMask.size())) return;
    if (pReq != nullptr && nReqLen > 0) m_reqMask.assign(pReq, pReq + nReqLen);
    m_ansMask.assign(pAns, pAns + nAnsLen);
    m_bMaskSet = true;
}

void CMaintainData::SetQueue(const BYTE* pRecord, int nLen) {
    // A record whose counts pass its length would be handed out as it is.
    if (!CheckAnsLen(nullptr, kHQPushQueue, nullptr, 0, pRecord, nLen)) return;
    {
        CAutoLock lock(&m_dataLock);
        m_queue.assign(pRecord, pRecord + nLen);
    }
    Notify("QueueUpdate", kMsgQueue);
}

// ---- Reading kept data --------------------------------------------------------

int CMaintainData::CopyKept(const std::vector<BYTE>& kept, bool bSet, BYTE* pBuffer,
                            int nCapacity) {
    // Returns the full length even when nothing was copied, so a null buffer asks for the size.
    // With 500 bytes kept and room for 400 the result is 500 and the buffer is untouched; the
    // caller has to compare the result with its capacity. The caller of this function holds
    // m_dataLock while it reads.
    if (!bSet) return 0;
    const int nLen = static_cast<int>(kept.size());
    if (pBuffer != nullptr && nCapacity >= nLen && nLen > 0)
        std::memcpy(pBuffer, kept.data(), kept.size());
    return nLen;
}

int CMaintainData::CopyKept(const std::vector<BYTE>& kept, bool bSet, TClibArray<BYTE>& array) {
    // An answer that is not set leaves the array as it was, so the caller must go by the returned
    // 0 and not by the array's size.
    if (!bSet) return 0;
    const int nLen = static_cast<int>(kept.size());
    array.SetSize(nLen);
    if (nLen > 0) std::memcpy(array.GetData(), kept.data(), kept.size());
    return nLen;
}

int CMaintainData::GetHQInfo(BYTE* pBuffer, int nCapacity) {
    CAutoLock lock(&m_dataLock);
    return CopyKept(m_ansComb, m_bHQInfoSet, pBuffer, nCapacity);
}
int CMaintainData::GetHQInfo(TClibArray<BYTE>& array) {
    CAutoLock lock(&m_dataLock);
    return CopyKept(m_ansComb, m_bHQInfoSet, array);
}
int CMaintainData::GetZST(BYTE* pBuffer, int nCapacity) {
    CAutoLock lock(&m_dataLock);
    return CopyKept(m_ansZST, m_bZSTSet, pBuffer, nCapacity);
}
int CMaintainData::GetZST(TClibArray<BYTE>& array) {
    CAutoLock lock(&m_dataLock);
    return CopyKept(m_ansZST, m_bZSTSet, array);
}
int CMaintainData::GetTick(BYTE* pBuffer, int nCapacity) {
    CAutoLock lock(&m_dataLock);
    return CopyKept(m_ansTick, m_bTickSet, pBuffer, nCapacity);
}
int CMaintainData::GetFXT(BYTE* pBuffer, int nCapacity) {
    CAutoLock lock(&m_dataLock);
    return CopyKept(m_ansFXT, m_bFXTSet, pBuffer, nCapacity);
}
int CMaintainData::GetFXT(TClibArray<BYTE>& array) {
    CAutoLock lock(&m_dataLock);
    return CopyKept(m_ansFXT, m_bFXTSet, array);
}
int CMaintainData::GetCombHQ(BYTE* pBuffer, int nCapacity) {
    CAutoLock lock(&m_dataLock);
    return CopyKept(m_ansMask, m_bMaskSet, pBuffer, nCapacity);
}
int CMaintainData::GetCombHQ(TClibArray<BYTE>& array) {
    CAutoLock lock(&m_dataLock);
    return CopyKept(m_ansMask, m_bMaskSet, array);
}
int CMaintainData::GetQueue(TClibArray<BYTE>& array) {
    CAutoLock lock(&m_dataLock);
    // The queue has no flag of its own; a non-empty record counts as set.
    return CopyKept(m_queue, !m_queue.empty(), array);
}

int CMaintainData::GetTick(const BYTE* pReq, int nReqLen, TClibArray<BYTE>& array) {
    CAutoLock lock(&m_dataLock);
    if (!m_bTickSet) return 0;
    const int nKept = HQGetWord(m_ansTick.data(), kHQTickAnsCount);
    // A request too short to hold the attach flag cannot ask for a part, so it gets the whole
    // answer.
    if (pReq == nullptr || nReqLen <= kHQReqTicksAttach) return CopyKept(m_ansTick, true, array);
    const int nWanted = HQGetWord(pReq, kHQReqTicksWanted);
    // When at least as many ticks are wanted as are kept, the answer goes out unchanged, with or
    // without its own attach block, whatever the request's flag says.
    if (nWanted >= nKept) return CopyKept(m_ansTick, true, array);
    const bool bAttach = pReq[kHQReqTicksAttach] == 1;
    // A part is built afresh: the kept head, the newest nWanted entries and, if the request asks
    // for it, the attach block.
    const int nLen = kHQTickAnsEntries + kHQTickSize * nWanted + (bAttach ? kHQAttachSize : 0);
    array.SetSize(nLen);
    BYTE* p = array.GetData();
    std::memcpy(p, m_ansTick.data(), kHQTickAnsEntries);
    // The head was copied with the count of all kept ticks. It is stored in two places, a word and
    // an integer, and both must match the entries that follow.
    HQPut<uint16_t>(p, kHQTickAnsCount, static_cast<uint16_t>(nWanted));
    HQPut<int32_t>(p, kHQTickAnsCount2, nWanted);
    p[kHQTickAnsAttach] = bAttach ? 1 : 0;
    // Ticks are kept oldest first, so the newest are at the end: with 100 kept and 30 wanted the
    // copy starts after the first 70.
    std::memcpy(p + kHQTickAnsEntries,
                m_ansTick.data() + kHQTickAnsEntries + kHQTickSize * (nKept - nWanted),
                static_cast<size_t>(kHQTickSize) * nWanted);
    if (bAttach)
        std::memcpy(p + kHQTickAnsEntries + kHQTickSize * nWanted, m_attach.data(), kHQAttachSize);
    return nLen;
}

// ---- Notifications and requests -------------------------------------------------

void CMaintainData::Notify(const char* pszOperType, const char* pszMessage) {
    // Called without m_dataLock held: callers release it first, so whoever handles the notice can
    // read the new data through the getters.
    if (m_pOwner != nullptr)
        m_pOwner->PostHQNotify("HQDataNotify", pszMessage, pszOperType, m_strCode.Str(),
                               m_nSetcode);
}

void CMaintainData::SendRedirect(int nFuncID, const BYTE* pBody, int nLen, bool bSelfSend) {
    if (m_pOwner == nullptr) return;
    IMBClientPtr pClient = m_pOwner->TakeClient();
    const ISessionPtr pSession =
        ISessionPtr::Share(pClient != nullptr ? pClient->GetSession() : nullptr);
    // Once the session is shared the client is no longer needed, so its reference is dropped
    // before the job is created. Without an owner, session or job the request is dropped silently,
    // and in refresh mode the next timer asks again.
    pClient.Reset();
    if (pSession == nullptr) return;
    if (const IJobPtr pJob = IJobPtr::Adopt(pSession->CreateJob("CTAJob_Redirect", 0, 5))) {
        pJob->Set("ReqNo", nFuncID);
        pJob->Set("Body", pBody, nLen);
        if (bSelfSend) pJob->Set("JobDataString", "{\"SelfSend\":\"1\"}");
        pJob->Set("Target", GetRedirectTarget(m_pOwner->GetLX(), m_nSetcode));
        pSession->SendJob(pJob.Get());
    }
}

void CMaintainData::EnsureRefreshTimer(int nInterval) {
    // Under m_dataLock.
    if (m_nTimerRefresh == 0 && m_pAppCore != nullptr)
        m_nTimerRefresh = m_pAppCore->SetTimer(nInterval, this, true);
}

// Order matters here. The mode changes first, so a quote push arriving meanwhile is no longer
// merged; then minutes and ticks are requested anew, and last the push subscription is cancelled.
// The lock is taken in short scopes and is not held while anything is sent.
void CMaintainData::SwitchToRefresh() {
    std::vector<BYTE> reqZST, reqTick;
    {
        CAutoLock lock(&m_dataLock);
        m_nHQMaintainMode = kHQModeRefresh;
        EnsureRefreshTimer(kTimerRefreshSwitch);
        // Without clearing the flag SetZST would ignore the answer to the request sent below.
        m_bZSTSet = false;
        reqZST.assign(m_reqZST.begin(), m_reqZST.end());
    }
    if (reqZST.empty()) return;
    {
        const IMBClientPtr pClient = m_pOwner != nullptr ? m_pOwner->TakeClient() : IMBClientPtr();
        // With no session to send on, the function ends before the tick flag is cleared, so the
        // ticks collected so far can still be read.
        if (pClient == nullptr || pClient->GetSession() == nullptr) return;
    }
    SendRedirect(kHQFuncMinute, reqZST.data(), static_cast<int>(reqZST.size()), true);
    XLOG(XLOG_INFO, 0, "%s", kMsgSendRefresh);
    {
        CAutoLock lock(&m_dataLock);
        m_bTickSet = false;
        if (m_reqTick.size() >= static_cast<size_t>(kHQReqTicksSize)) {
            // The start position is set back to 0 in the kept request itself, so later uses of it
            // ask from the same position.
            HQPut<int32_t>(m_reqTick.data(), kHQReqTicksStart, 0);
            reqTick.assign(m_reqTick.begin(), m_reqTick.end());
        }
    }
    if (reqTick.empty()) return;
    SendRedirect(kHQFuncTicks, reqTick.data(), kHQReqTicksSize, true);
    XLOG(XLOG_INFO, 0, "%s", kMsgSendRefresh);
    char szCode[kHQCodeSize + 1] = "";
    // The code field may fill all its bytes without a terminator; the extra zeroed byte of szCode
    // supplies one. The owner is not null here, since the client was obtained from it above.
    std::memcpy(szCode, reqTick.data() + kHQReqCode, kHQCodeSize);
    SubscribePush(m_pOwner->GetLX(), szCode, HQGetShort(reqTick.data(), kHQReqMarket), true);
}

void CMaintainData::SendCombHQRefresh(const BYTE* pReq) {
    // OnTimer passes null when the kept request is shorter than kHQReqCombHQSize, so a partial
    // request is not sent.
    if (pReq == nullptr) return;
    SendRedirect(kHQFuncCombHQ, pReq, kHQReqCombHQSize, true);
    XLOG(XLOG_INFO, 0, "%s", kMsgSendRefresh);
}

void CMaintainData::SendQuoteRefresh() {
    BYTE req[kHQReqRefreshSize] = {};
    HQPut<uint16_t>(req, 0, kHQFuncRefresh);
    HQPut<int16_t>(req, kHQReqMarket, static_cast<int16_t>(m_nSetcode));
    // One byte less than the field is copied into a zeroed request, so even a code of full length
    // ends with a zero.
    std::strncpy(reinterpret_cast<char*>(req + kHQReqCode), m_strCode.Str(), kHQCodeSize - 1);
    req[kHQReqRefreshLevels] = m_pOwner != nullptr && m_pOwner->GetLX() == 1 ? 10 : 5;
    SendRedirect(kHQFuncRefresh, req, kHQReqRefreshSize, false);
}

// The row names the object's own security; the code and market given
// identify the caller's request only.
void CMaintainData::SubscribePush(int nLX, const char*, int, bool bIfUnSubscribe) {
    if (m_pOwner == nullptr) return;
    const int64_t tNow = WallNow();
    {
        CAutoLock lock(&m_dataLock);
        XLOG(XLOG_INFO, 0, kMsgSubscribe, m_bHQInfoSet ? 1 : 0, m_bTickSet ? 1 : 0,
             m_nHQMaintainMode, static_cast<int>(tNow - m_tLastSubscribe));
        // A subscription needs the snapshot, ticks or float volumes, push mode and 55 seconds
        // since the last one: a second call after 20 seconds is dropped, the renewal after 60
        // passes. Cancelling skips all of this, because SwitchToRefresh has already left push mode
        // when it cancels.
        if (!bIfUnSubscribe &&
            (!m_bHQInfoSet || !(m_bTickSet || m_bFloatVolume) || m_nHQMaintainMode != kHQModePush ||
             tNow - m_tLastSubscribe < kSubscribeGap))
            return;
    }
    const int nTarget = GetRedirectTarget(nLX, m_nSetcode);
    // For these securities the owner posts a notice and no job is sent. m_tLastSubscribe stays as
    // it was, so the gap does not hold back the next notice.
    if (m_pOwner->IsSZYL2Stock(nTarget, m_nSetcode, m_strCode.Str())) {
        m_pOwner->PostHQNotify("SZYL2Subscribe", kMsgSZYL2, "SZYL2Subscribe", m_strCode.Str(),
                               m_nSetcode);
        return;
    }
    HQSubscribeRow row;
    row.strCode = m_strCode.Str();
    row.strSC = std::to_string(m_nSetcode);
    row.nLX = nLX;
    row.nOperType = bIfUnSubscribe ? 0 : 1;
    row.nPushType = 3;
    char szKey[64];
    MakeHQStockKey(m_strCode.Str(), m_nSetcode, szKey, sizeof szKey);
    // The time is noted only when the job was accepted, so a failed attempt can be repeated
    // without waiting for the gap. The lock is taken again just for this, after the send.
    if (m_pOwner->SendSubscribeJob(BuildHQSubscribeRequest({row}), szKey)) {
        CAutoLock lock(&m_dataLock);
        m_tLastSubscribe = tNow;
    }
}

void CMaintainData::OnSubscribeAns(int nErrType, const BYTE* pBody, int nLen) {
    XLOG(XLOG_INFO, 0, "%s", kMsgSubAns);
    int nReturn = 0;
    if (nErrType == 0) {
        std::vector<char> text(pBody != nullptr && nLen > 0 ? pBody : nullptr,
                               pBody != nullptr && nLen > 0 ? pBody + nLen : nullptr);
        // The added zero lies beyond the length given to the reader and merely ends the text. An
        // empty body is not read at all and counts as a refusal.
        text.push_back('\0');
        CIXCommon answer;
        if (nLen > 0 && answer.CreateStructToHostRead("FastHQ.Subscribe", text.data(),
                                                      static_cast<DWORD>(nLen)))
            nReturn = answer.GetReturnNo();
        else
            nReturn = -1;  // no answer data set: not subscribed
    }
    if (nErrType == 0 && nReturn == 0) return;
    CAutoLock lock(&m_dataLock);
    // Either kind of failure, transport or answer, leaves push mode. Unlike SwitchToRefresh this
    // keeps minutes and ticks and requests nothing, as the quote timer now brings the new
    // snapshots.
    m_nHQMaintainMode = kHQModeRefresh;
    EnsureRefreshTimer(kTimerRefreshSwitch);
    XLOG(XLOG_WARN, 0, "%s", kMsgSubFailed);
}

// ---- Timers ------------------------------------------------------------------------

void CMaintainData::OnTimer(uint32_t nTimerId) {
    // Securities with a market number above 1 get no timed refresh, filling of minutes or renewal;
    // their data changes through the answers and pushes handed in.
    if (m_bOtherMarket) return;
    std::vector<BYTE> req;
    bool bHQInfoSet = false;
    bool bZSTSet = false;
    int nMode = 0;
    {
        // State and request are copied under the lock and used after it is released, because the
        // branches below send jobs and post notices. Each branch compares the mode again, since a
        // timer set for one mode keeps running after a switch.
        CAutoLock lock(&m_dataLock);
        bHQInfoSet = m_bHQInfoSet;
        bZSTSet = m_bZSTSet;
        nMode = m_nHQMaintainMode;
        if (bHQInfoSet) req = m_reqComb;
    }
    if (nTimerId == m_nTimer2s) {
        if (!bHQInfoSet || !bZSTSet) return;
        // Minutes pass without trades too, so the chart is carried on from the clock here. The
        // unforced form does nothing if a fill has just taken place.
        if (FillMinutes(false)) Notify("ZSTUpdate", kMsgZST);
        int64_t tLastPush = 0;
        {
            CAutoLock lock(&m_dataLock);
            tLastPush = m_tLastPush;
        }
        // Ten seconds without a quote push are tolerated, the eleventh leads to refreshing.
        // m_tLastPush starts at the creation time, so the same wait applies before the first push.
        if (nMode == kHQModePush && WallNow() - tLastPush > kNoPushSeconds) {
            XLOG(XLOG_WARN, 0, "%s", kMsgNoPush);
            SwitchToRefresh();
        }
    } else if (nTimerId == m_nTimerMode1 && nMode == kHQModeTimedComb && bHQInfoSet) {
        SendCombHQRefresh(req.size() >= static_cast<size_t>(kHQReqCombHQSize) ? req.data()
                                                                              : nullptr);
    } else if (nTimerId == m_nTimer10s && (nMode == kHQModeRefresh || nMode == kHQModePush) &&
               bHQInfoSet) {
        SendCombHQRefresh(req.size() >= static_cast<size_t>(kHQReqCombHQSize) ? req.data()
                                                                              : nullptr);
    } else if (nTimerId == m_nTimerRefresh && nMode == kHQModeRefresh) {
        SendQuoteRefresh();
        XLOG(XLOG_INFO, 0, "%s", kMsgTimed4680);
    } else if (nTimerId == m_nTimer60s && nMode == kHQModePush && bHQInfoSet) {
        SubscribePush(m_pOwner != nullptr ? m_pOwner->GetLX() : 0, m_strCode.Str(), m_nSetcode,
                      false);
    }
}

// ---- Merging -----------------------------------------------------------------------

void CMaintainData::OnPushData(const BYTE* pRecord, int nLen, int nKind) {
    // Consumed either way: a record that fails its length rule is logged
    // there and changes nothing.
    if (!CheckAnsLen(nullptr, nKind, nullptr, 0, pRecord, nLen)) return;
    // The lock is held from here through the merge, and NewHqUnder releases it before notices go
    // out. Pushes that arrive before a first snapshot are dropped, as there is nothing to merge
    // them into.
    CAutoLock lock(&m_dataLock);
    if (!m_bHQInfoSet) return;
    if (nKind == kHQPushQuote) {
        // The time is noted before the remaining checks, so a quote push that is not merged still
        // shows that the connection delivers and holds off the switch in OnTimer. Outside push
        // mode quote pushes go no further, while other kinds are still merged.
        m_tLastPush = WallNow();
        if (m_nHQMaintainMode != kHQModePush) return;
    }
    const int nAnsLen = static_cast<int>(m_ansComb.size());
    if (nAnsLen < kHQCombHeadSize) return;
    const int nKeptLevels = m_ansComb[kHQCombCountLevels];
    const int nPushLevels = pRecord[kHQRecLevels];
    const int nLX = m_pOwner != nullptr ? m_pOwner->GetLX() : 0;
    // When LX is 1 and volumes are whole numbers, a record with another number of levels than the
    // kept answer is refused: 10 kept and 5 pushed leave the kept book alone. In the other cases
    // MergePush receives both.
    if (nKeptLevels != nPushLevels && nLX == 1 && !m_bFloatVolume) {
        XLOG(XLOG_WARN, 0, kMsgLevelsDiffer, nKeptLevels, nPushLevels);
        return;
    }
    // The kept answer is merged in place: the merged answer replaces it as
    // a whole, and one that would not be kept (no snapshot, too short) is
    // left untouched.
    if (nAnsLen < kHQCombHeadSize + kHQSnapSize || m_ansComb[kHQCombCountSnap] != 1) return;
    BYTE* pAns = m_ansComb.data();
    MergePush(pAns, nAnsLen, pRecord, nLen, m_bFloatVolume);
    // The pointers lead into m_ansComb itself, which is why AdoptSnapshot compares addresses
    // before assigning. The merged snapshot then takes the same way as one from an answer.
    NewHqUnder(lock, nullptr, pAns + kHQCombInfo, pAns + kHQCombHeadSize, pAns, nAnsLen, nKind);
}

void CMaintainData::RefreshAttach() {
    // Under m_dataLock.
    BYTE* a = m_attach.data();
    // Must follow the copy into m_snap. The block is appended to tick and minute answers whenever
    // they grow, so it has to carry the current snapshot. Bytes not written here keep what the
    // last stored answer brought.
    const BYTE* s = m_snap.data();
    a[45] = m_bFloatVolume ? 1 : 0;
    std::memcpy(a + 56, s + kHQSnapDate, 8);    // HQDate, HQTime
    std::memcpy(a + 64, s + kHQSnapClose, 16);  // Close, Open, High, Low
    std::memcpy(a + 80, s + kHQSnapNow, 8);     // Now, value 32
    std::memcpy(a + 88, s + kHQSnapVol, 4);
    std::memcpy(a + 92, s + kHQSnapVolume, 4);
    std::memcpy(a + 108, s + kHQSnapValue90, 4);
    std::memcpy(a + 112, s + kHQSnapAverage, 4);
}

void CMaintainData::GetNewHq(const BYTE* pReq, const BYTE* pInfo, const BYTE* pSnap,
                             const BYTE* pAns, int nLen, int nKind) {
    // The entry for callers that do not hold the lock. The lock object is handed on because
    // NewHqUnder releases it before it subscribes or notifies.
    CAutoLock lock(&m_dataLock);
    NewHqUnder(lock, pReq, pInfo, pSnap, pAns, nLen, nKind);
}

// The steps it takes on every push (adopting the snapshot, the trade and
// tick rules, the tick, the minutes) are always inlined into it: their calls
// were a tenth of a push's time.
void CMaintainData::NewHqUnder(CAutoLock& lock, const BYTE* pReq, const BYTE* pInfo,
                               const BYTE* pSnap, const BYTE* pAns, int nLen, int nKind) {
    if (pSnap == nullptr || pAns == nullptr || nLen < kHQCombHeadSize + kHQSnapSize) return;
    const int nLevels = pAns[kHQCombCountLevels];
    // The answer to a combined refresh takes path B once a snapshot is kept and the mode is
    // refreshing or pushing: quotes then come in faster by another way, and the slower answer only
    // adds what they do not bring. A first answer takes path A in any mode.
    const bool bPathB = nKind == kHQFuncCombHQ && m_bHQInfoSet &&
                        (m_nHQMaintainMode == kHQModeRefresh || m_nHQMaintainMode == kHQModePush);
    if (bPathB) {
        MergeIntoKept(lock, pSnap, pAns, nLen, nLevels);
        return;
    }
    // Path A.
    bool bAfterHours = false;
    // Comes first on path A, since the attach block, the mask values and the trade rules below all
    // read the snapshot and kept answer that it stores.
    const bool bSubscribe = AdoptSnapshot(pReq, pInfo, pSnap, pAns, nLen, &bAfterHours);
    RefreshAttach();
    const bool bMask = m_bMaskSet;
    if (bMask)
        RefreshCombHQ(m_ansMask.data(), static_cast<int>(m_ansMask.size()), m_snap.data(),
                      m_ansComb.data(), nLen);
    if (bSubscribe) {
        // SubscribePush takes the lock itself and sends, so it is released around the call.
        // Another thread may store a snapshot meanwhile; the trade rules therefore read the
        // members after the lock is back.
        lock.Unlock();
        SubscribePush(m_pOwner != nullptr ? m_pOwner->GetLX() : 0, m_strCode.Str(), m_nSetcode,
                      false);
        lock.Lock(&m_dataLock);
    }
    bool bSwitch = false;
    // Has to run before MakeTickAt, which moves the last volumes to this snapshot; asked
    // afterwards, the same snapshot would no longer look like a trade.
    const bool bNewTrade = IsNewTradeUnder(nKind, bAfterHours, &bSwitch);
    bool bTick = false;
    if (bNewTrade) {
        // One clock read for the whole merge.
        const int64_t tWall = WallNow();
        if (m_bTickSet && HasNewTickUnder()) {
            AppendTick(MakeTickAt(tWall));
            bTick = true;
        }
        if (m_bFXTSet) UpdateLastBarUnder();
        // Forced, so a trade updates the last minute at once, however recent the previous fill is.
        FillMinutesAt(true, tWall);
    }
    lock.Unlock();
    // The switch was only noted under the lock, because SwitchToRefresh takes it several times and
    // sends requests between.
    if (bSwitch) {
        XLOG(XLOG_WARN, 0, "%s", kMsgPushSlow);
        SwitchToRefresh();
    }
    // Without a new trade the snapshot is still stored and readable, but nobody is notified.
    if (!bNewTrade) return;
    if (bMask) Notify("CombHQUpdate", kMsgCombHQ);
    if (nLevels > 0) Notify("HQINFOUpdate", kMsgHQInfo);
    if (bTick) Notify("TickUpdate", kMsgTick);
    Notify("ZSTUpdate", kMsgZST);
}

void CMaintainData::MergeIntoKept(CAutoLock& lock, const BYTE* pSnap, const BYTE* pAns, int nLen,
                                  int nLevels) {
    if (m_ansComb.size() > static_cast<size_t>(kHQCombByte94))
        m_ansComb[kHQCombByte94] = pAns[kHQCombByte94];
    // The snapshot exists twice, in m_snap and inside the kept answer. Both receive the same
    // bytes, so that GetHQInfo and the derived values agree. The last volumes are not touched, so
    // the next snapshot on path A is still measured against the last tick.
    std::memcpy(m_snap.data() + kPathBSnapFrom, pSnap + kPathBSnapFrom,
                kHQSnapSize - kPathBSnapFrom);
    if (m_ansComb.size() >= static_cast<size_t>(kHQCombHeadSize + kHQSnapSize) &&
        m_ansComb[kHQCombCountSnap] == 1)
        std::memcpy(m_ansComb.data() + kHQCombHeadSize + kPathBSnapFrom, pSnap + kPathBSnapFrom,
                    kHQSnapSize - kPathBSnapFrom);
    if (pAns[kHQCombCountSnap] == 1 && pAns[kHQCombCount80] == 1)
        m_sec80.assign(pAns + kHQCombHeadSize + kHQSnapSize,
                       pAns + kHQCombHeadSize + kHQSnapSize + kHQSection80Size);
    const int nKept = static_cast<int>(m_ansComb.size());
    if (pAns[kHQCombCount240c] > 0 && nKept >= kHQCombHeadSize && m_ansComb[kHQCombCount240c] > 0) {
        // The section's place depends on the counts in each answer's own head, so it is computed
        // separately for both, and each offset is checked against its own length before the copy.
        const int nFrom = CombHQSection240cOffset(pAns);
        const int nTo = CombHQSection240cOffset(m_ansComb.data());
        if (nFrom + kHQSection240Size <= nLen && nTo + kHQSection240Size <= nKept)
            std::memcpy(m_ansComb.data() + nTo, pAns + nFrom, kHQSection240Size);
    }
    // After the merges above, because the mask values are taken from the stored snapshot and
    // answer.
    if (m_bMaskSet)
        RefreshCombHQ(m_ansMask.data(), static_cast<int>(m_ansMask.size()), m_snap.data(),
                      m_ansComb.data(), nKept);
    lock.Unlock();
    Notify("CombHQUpdate", kMsgCombHQ);
    if (nLevels > 0) Notify("HQINFOUpdate", kMsgHQInfo);
    Notify("ZSTUpdate", kMsgZST);
}

[[gnu::always_inline]] inline bool CMaintainData::AdoptSnapshot(const BYTE* pReq, const BYTE* pInfo,
                                                                const BYTE* pSnap, const BYTE* pAns,
                                                                int nLen, bool* pbAfterHours) {
    std::memcpy(m_snap.data(), pSnap, kHQSnapSize);
    XLOG(XLOG_DEBUG, 0,
         "NewHq:[Time:%d:%d,Now:%f,NowVol:%d;CJBS:%d,Volume=%f,PHVolume=%f,LastVol=%d,"
         "fLastVol=%f,LastRestVol=%d]",
         HQGetInt(pSnap, kHQSnapTime) / 10000, HQGetInt(pSnap, kHQSnapTime) / 100 % 100,
         HQGetFloat(pSnap, kHQSnapNow), HQGetInt(pSnap, kHQSnapVol), HQGetInt(pSnap, kHQSnapCJBS),
         HQGetFloat(pSnap, kHQSnapVolume), HQGetFloat(pSnap, kHQSnapPHVolume), m_nLastVol,
         m_fLastVol, m_nLastRestVol);
    if (pAns != m_ansComb.data()) m_ansComb.assign(pAns, pAns + nLen);  // else merged in place
    if (pInfo != nullptr) std::memcpy(m_info.data(), pInfo, kHQCombInfoSize);
    const bool bAfterHours = IsAfterHours();
    *pbAfterHours = bAfterHours;
    // Until both snapshot and ticks are kept, each snapshot becomes the base itself.
    // IsNewTradeUnder then finds no difference and reports no trade; with ticks kept, MakeTickAt
    // moves the base instead.
    if (!(m_bHQInfoSet && m_bTickSet)) {
        m_bOtherMarket = m_nSetcode > 1;
        m_bFloatVolume = pAns[kHQCombFloatVol] != 0;
        m_fLastPrice = HQGetFloat(pSnap, kHQSnapNow);
        m_nLastVol = GetIntVolume(pSnap, bAfterHours);
        // Float volumes are held in units of 10000: 25000 in the snapshot becomes 2.5. The other
        // comparisons with m_fLastVol divide in the same way.
        m_fLastVol = m_bFloatVolume ? HQGetFloat(pSnap, kHQSnapVolume) / 10000.0
                                    : GetFloatVolume(pSnap, bAfterHours, m_nSetcode > 1);
        m_nLastRestVol = HQGetInt(pSnap, kHQSnapRestVol);
    }
    bool bSubscribe = false;
    if (!m_bHQInfoSet) {
        m_bHQInfoSet = true;
        // The request for later refreshes is the caller's, if given, with its flags and levels set
        // for the object's own use. A given request must hold kHQReqCombHQSize bytes; without one
        // the rest stays zero.
        m_reqComb.assign(kHQReqCombHQSize, 0);
        if (pReq != nullptr) std::memcpy(m_reqComb.data(), pReq, kHQReqCombHQSize);
        m_reqComb[kHQReqCombHQFlag] = 1;
        m_reqComb[kHQReqCombHQKept] = 1;
        m_reqComb[kHQReqCombHQLevels] = m_pOwner != nullptr && m_pOwner->GetLX() == 1 ? 10 : 5;
        // A first snapshot dated before today means that today's data has not begun. The flags
        // make GetMinuteIndexAt answer with the full day, so the chart shows that earlier day to
        // its end.
        if (HQGetInt(pSnap, kHQSnapDate) < LocalDate(WallNow())) {
            m_bStaleFirst = true;
            m_bStaleSecond = true;
        }
        bSubscribe = m_nHQMaintainMode == kHQModePush;
    }
    if (pAns[kHQCombCountSnap] == 1 && pAns[kHQCombCount80] == 1 &&
        nLen >= kHQCombHeadSize + kHQSnapSize + kHQSection80Size)
        m_sec80.assign(pAns + kHQCombHeadSize + kHQSnapSize,
                       pAns + kHQCombHeadSize + kHQSnapSize + kHQSection80Size);
    return bSubscribe;
}

[[gnu::always_inline]] inline bool CMaintainData::IsNewTradeUnder(int nKind, bool bAfterHours,
                                                                  bool* pbSwitch) {
    const BYTE* s = m_snap.data();
    const int32_t nVol = HQGetInt(s, kHQSnapVol);
    const int32_t nRest = HQGetInt(s, kHQSnapRestVol);
    bool bNewTrade = true;
    bool& bSwitch = *pbSwitch;
    if (!m_bFloatVolume) {
        const int32_t nV = GetIntVolume(s, bAfterHours);
        // Not a trade when the volume went back, when volume and rest are both unchanged, or when
        // there is no volume and the rest is the same. From a last volume of 1000 and rest of 5,
        // 1000 with 7 and 1001 count as new, 1000 with 5 and 990 do not.
        if (nV < m_nLastVol || (nV == m_nLastVol && nRest == m_nLastRestVol) ||
            (nVol == 0 && nRest == m_nLastRestVol)) {
            bNewTrade = false;
            // A push at least two behind the last volume shows that refreshing is ahead. The
            // unsigned difference cannot overflow, and the upper bound excludes a push that is
            // ahead: from 1000, a push of 998 gives 2 and switches, 999 gives 1 and 1001 gives
            // 0xFFFFFFFF, and neither does.
            if (nKind == kHQPushQuote &&
                static_cast<uint32_t>(m_nLastVol) - static_cast<uint32_t>(nVol) >= 2 &&
                static_cast<uint32_t>(m_nLastVol) - static_cast<uint32_t>(nVol) < 0x80000000u)
                bSwitch = true;
        }
    } else if (m_fLastVol + kEps > HQGetFloat(s, kHQSnapVolume) / 10000.0) {
        // The sum must have grown by about 0.0001, which is one unit of the snapshot's volume
        // before the division by 10000; rounding noise below that is no trade.
        bNewTrade = false;
    }
    return bNewTrade;
}

bool CMaintainData::HasNewTick() {
    CAutoLock lock(&m_dataLock);
    return HasNewTickUnder();
}

[[gnu::always_inline]] inline bool CMaintainData::HasNewTickUnder() {
    const BYTE* s = m_snap.data();
    const int nMarket = HQGetShort(m_info.data(), 0);
    // For this market, read from the info block, ticks end with the minute 15:20; from 15:21 on
    // the test fails by the device's local time.
    if (nMarket == kLateMarket) {
        struct tm tmv = LocalTm(WallNow());
        if (tmv.tm_hour * 60 + tmv.tm_min > kLateMinute) return false;
    }
    const float fNow = HQGetFloat(s, kHQSnapNow);
    // A snapshot without a price, as before the first trade, must not leave a tick at price 0.
    if (fNow < kEps) return false;
    const int32_t nVol = HQGetInt(s, kHQSnapVol);
    const int32_t nRest = HQGetInt(s, kHQSnapRestVol);
    // A changed rest with an unchanged volume counts as a tick of its own, before the volumes are
    // compared.
    if (nVol == m_nLastVol && nRest != m_nLastRestVol) return true;
    if (m_bFloatVolume) {
        if (HQGetFloat(s, kHQSnapVolume) / 10000.0 > m_fLastVol + kEps) return true;
    } else if (GetFloatVolume(s, IsAfterHours(), m_bOtherMarket) > m_fLastVol + kEps) {
        return true;
    }
    // For markets 0 and 1 a price that moved by more than 0.0001 is enough, even if the volume did
    // not grow.
    return m_nSetcode <= 1 && std::fabs(fNow - m_fLastPrice) > kEps;
}

HQTick CMaintainData::MakeTick() {
    CAutoLock lock(&m_dataLock);
    // Not a mere read: making a tick moves the last volume and price to the current snapshot, so a
    // second call on the same snapshot gives a volume of 0.
    return MakeTickAt(WallNow());
}

[[gnu::always_inline]] inline HQTick CMaintainData::MakeTickAt(int64_t tWall) {
    const BYTE* s = m_snap.data();
    HQTick tick{};
    if (m_bOtherMarket) {
        tick.nTime = 0;
    } else if (m_bMarketClock) {
        tick.nTime = UtcSecondsOfDay(MarketAt(tWall)) + kUtcToMarket;
    } else {
        struct tm tmv = LocalTm(tWall);
        // The device's clock is used to the full minute only: 09:31:45 gives 32400 + 1860 = 34260.
        tick.nTime = tmv.tm_hour * 3600 + tmv.tm_min * 60;
    }
    const float fNow = HQGetFloat(s, kHQSnapNow);
    tick.fPrice = fNow;
    const bool bAfterHours = IsAfterHours();
    if (m_bFloatVolume) {
        const double fVolume = HQGetFloat(s, kHQSnapVolume) / 10000.0;
        // The difference is taken before the base moves on, and its fraction is cut: from 2.5 to
        // 4.0 the tick's volume is 1. This branch returns with the fixed flag 2 and does not look
        // at the direction.
        tick.nVolume = VolumeToInt(fVolume - m_fLastVol);
        m_fLastVol = fVolume;
        m_nLastVol = HQGetInt(s, kHQSnapVol);
        m_fLastPrice = fNow;
        tick.nFlag = 2;
        return tick;
    }
    // Other markets count through the float volume, markets 0 and 1 through whole numbers,
    // subtracted in 64 bits so that extreme values do not overflow on the way.
    if (m_bOtherMarket)
        tick.nVolume = VolumeToInt(GetFloatVolume(s, bAfterHours, true) - m_fLastVol);
    else
        tick.nVolume =
            static_cast<int32_t>(static_cast<int64_t>(GetIntVolume(s, bAfterHours)) - m_nLastVol);
    // The base moves only after the tick's volume is computed, and all four values move together,
    // because IsNewTradeUnder and HasNewTickUnder compare with them on the next snapshot.
    m_fLastVol = GetFloatVolume(s, bAfterHours, m_bOtherMarket);
    m_nLastVol = GetIntVolume(s, bAfterHours);
    m_fLastPrice = fNow;
    m_nLastRestVol = HQGetInt(s, kHQSnapRestVol);
    // The flag 5 marks a tick of an after-hours security once its after-hours volume is above
    // zero; all others carry the snapshot's direction.
    tick.nFlag = bAfterHours && HQGetFloat(s, kHQSnapPHVolume) > kNowEps
                     ? 5
                     : static_cast<int8_t>(s[kHQSnapDirection]);
    return tick;
}

[[gnu::always_inline]] inline void CMaintainData::AppendTick(const HQTick& tick) {
    // Under m_dataLock, with ticks kept.
    const int32_t nVol = HQGetInt(m_snap.data(), kHQSnapVol);
    const int nCount = HQGetWord(m_ansTick.data(), kHQTickAnsCount);
    // The time text only for a log line that is written.
    char szTime[32] = "";
    // A volume equal to the day's total means that no earlier volume was known, so such a tick is
    // taken only as the first entry. With a total of 5000, a last volume of 4900 gives 100 and is
    // appended, a last volume of 0 gives 5000 and is refused. The count is a 16-bit word, which
    // sets the upper limit.
    const bool bAppend =
        ((tick.nVolume >= 0 && tick.nVolume != nVol) || nCount == 0) && nCount < 0xFFFF;
    if (g_XLog.Enabled(bAppend ? XLOG_DEBUG : XLOG_WARN)) {
        struct tm tmv = LocalTm(WallNow());
        clibSafeSprintf(szTime, sizeof szTime, "%04d-%02d-%02d %02d:%02d:%02d", tmv.tm_year + 1900,
                        tmv.tm_mon + 1, tmv.tm_mday, tick.nTime / 3600, tick.nTime / 60 % 60,
                        tick.nTime % 60);
    }
    if (!bAppend) {
        XLOG(XLOG_WARN, 0, "Tick Err:[Time:%s,Now:%f,NowVol:%d;VolInStock_dif:%d,Flag=%d]", szTime,
             tick.fPrice, tick.nVolume, nVol, tick.nFlag);
        XLOG(XLOG_WARN, 0, "Tick Err:[LastpRICE=%f,LastVolume=%f,Num=%d]", m_fLastPrice, m_fLastVol,
             nCount);
        XLOG(XLOG_WARN, 0, "Tick Err Hq:[Time:%d:%d,Now:%f,NowVol:%d;CJBS:%d,Volume=%f]",
             HQGetInt(m_snap.data(), kHQSnapTime) / 10000,
             HQGetInt(m_snap.data(), kHQSnapTime) / 100 % 100,
             HQGetFloat(m_snap.data(), kHQSnapNow), nVol, HQGetInt(m_snap.data(), kHQSnapCJBS),
             HQGetFloat(m_snap.data(), kHQSnapVolume));
        return;
    }
    const bool bAttach = m_ansTick[kHQTickAnsAttach] == 1;
    // The new entry starts where the attach block stood, directly after the last tick; the block
    // moves back by one entry.
    const size_t nEntryAt = kHQTickAnsEntries + static_cast<size_t>(kHQTickSize) * nCount;
    // Entries, then the attach block rewritten after the new last entry; the
    // vector's growth keeps appends amortised.
    BYTE entry[kHQTickSize];
    HQPut<int32_t>(entry, 0, tick.nTime);
    HQPut<float>(entry, 4, tick.fPrice);
    HQPut<int32_t>(entry, 8, tick.nVolume);
    HQPut<int32_t>(entry, 12, 0);
    HQPut<int16_t>(entry, 16, tick.nFlag);
    // Drops the old block and makes room for the entry and the new one in
    // one step; the capacity stays.
    m_ansTick.resize(nEntryAt + kHQTickSize + (bAttach ? kHQAttachSize : 0));
    std::memcpy(m_ansTick.data() + nEntryAt, entry, kHQTickSize);
    if (bAttach)
        std::memcpy(m_ansTick.data() + nEntryAt + kHQTickSize, m_attach.data(), kHQAttachSize);
    // Both counts are raised after the entry is in place; GetTick relies on them to find the
    // newest entries.
    Put16(m_ansTick, kHQTickAnsCount, nCount + 1);
    HQPut<int32_t>(m_ansTick.data(), kHQTickAnsCount2, nCount + 1);
    XLOG(XLOG_DEBUG, 0, "Tick:[Time:%s,Now:%f,NowVol:%d;VolInStock_dif:%d,Flag=%d]", szTime,
         tick.fPrice, tick.nVolume, nVol, tick.nFlag);
}

// ---- Minutes and bars -------------------------------------------------------------------

int CMaintainData::GetMinuteIndex(const HQTimeEntry& entry) {
    return GetMinuteIndexAt(entry, WallNow());
}

[[gnu::always_inline]] inline int CMaintainData::GetMinuteIndexAt(const HQTimeEntry& entry,
                                                                  int64_t tWall) {
    // At most three sessions are read, even if the entry claims more. Their lengths add up to the
    // trading minutes of the day.
    const int nSessions = std::min<int>(entry.nSessions, 3);
    int nTotal = 0;
    for (int i = 0; i < nSessions; ++i)
        nTotal += entry.sessions[i].nEnd - entry.sessions[i].nStart;
    const int64_t t = MarketAt(tWall);
    int nMinute = 0;
    if (m_nSetcode == 0 || m_nSetcode == 1) {
        // With data from an earlier day the clock says nothing about its minutes, so the day
        // counts as complete.
        if (m_bStaleFirst) return nTotal;
        nMinute = UtcSecondsOfDay(t) / 60 + kUtcToMarket / 60;
    } else {
        if (m_bStaleSecond) return nTotal;
        struct tm tmv = LocalTm(t);
        nMinute = tmv.tm_hour * 60 + tmv.tm_min;
        // For a day that closes after midnight, early hours belong to the previous evening's
        // sessions: with an open at 1260 and a close at 1590, 01:00 is 60 + 1440 = 1500.
        if (entry.nClose > 1440 && nMinute < entry.nOpen) nMinute += 1440;
    }
    return CountTradeMinutes(nMinute, entry.sessions, nSessions);
}

double CMaintainData::GetMinuteVolume() {
    CAutoLock lock(&m_dataLock);
    return MinuteVolumeUnder();
}

[[gnu::always_inline]] inline double CMaintainData::MinuteVolumeUnder() {
    // The last minute's volume is the day's volume less that of all earlier minutes: with 100 and
    // 250 before it and a total of 400, the last one gets 50. The result may be negative for
    // whole-number volumes; FillMinutesAt writes 0 then.
    int nCount = 0;
    if (m_ansZST.size() >= static_cast<size_t>(kHQMinAnsEntries)) {
        // Never past the entries the kept answer holds.
        const int nHeld = static_cast<int>((m_ansZST.size() - kHQMinAnsEntries) / kHQMinuteSize);
        nCount = std::min<int>(HQGetWord(m_ansZST.data(), kHQMinAnsCount), nHeld);
    }
    // All entries but the last: a running sum, since an entry that is no
    // longer the last never changes (a new answer starts it again).
    const int nPrefix = std::max(0, nCount - 1);
    // With fewer entries than already summed the sum covers too much and is built again from the
    // first entry.
    if (m_nMinuteSumCount > nPrefix) {
        m_nMinuteSumCount = 0;
        m_nMinuteSum = 0;
    }
    const BYTE* pEntry =
        m_ansZST.data() + kHQMinAnsEntries + kHQMinuteSize * m_nMinuteSumCount + kMinVolume;
    for (; m_nMinuteSumCount < nPrefix; ++m_nMinuteSumCount, pEntry += kHQMinuteSize)
        m_nMinuteSum += HQGetInt(pEntry, 0);
    const double fSum = static_cast<double>(m_nMinuteSum);
    // The snapshot's float volume and the minute sum differ in scale and are brought together
    // first: 5000000 / 10000 = 500 less 30000 / 100 = 300 leaves 200, times 100 gives 20000.
    if (m_bFloatVolume && (m_nSetcode == 0 || m_nSetcode == 1))
        return std::max(0.0, HQGetFloat(m_snap.data(), kHQSnapVolume) / 10000.0 - fSum / 100) * 100;
    return HQGetInt(m_snap.data(), kHQSnapVol) - fSum;
}

bool CMaintainData::FillMinutes(bool bForced) {
    // Read before the lock is taken, so waiting for it does not shift the time that the fill is
    // based on.
    const int64_t tNow = WallNow();
    CAutoLock lock(&m_dataLock);
    return FillMinutesAt(bForced, tNow);
}

[[gnu::always_inline]] inline bool CMaintainData::FillMinutesAt(bool bForced, int64_t tNow) {
    if (!m_bZSTSet || m_ansZST.size() < static_cast<size_t>(kHQMinAnsEntries)) return false;
    // Limits the timer's calls: 2 seconds after the last fill are still too early, 3 are enough.
    // Forced fills set the same time and so also postpone the next unforced one.
    if (!bForced && tNow - m_tLastFill <= kFillGap) return false;
    // The table is read before any stock exists and only read afterwards;
    // the entry, with the repurchase codes' longer day, is found once.
    if (!m_bTimeEntry) {
        m_timeEntry = HQProcessTimeTable().FindTimeEntry(m_nSetcode, m_strCode.Str());
        const char* pszCode = m_strCode.Str();
        if ((m_nSetcode == 1 && std::strncmp(pszCode, "204", 3) == 0) ||
            (m_nSetcode == 0 && std::strncmp(pszCode, "131", 3) == 0)) {
            if (m_timeEntry.nSessions > 0) {
                m_timeEntry.sessions[m_timeEntry.nSessions - 1].nEnd = kRepoClose;
                m_timeEntry.nTotal = static_cast<uint16_t>(m_timeEntry.nTotal + kRepoExtra);
            }
        }
        m_bTimeEntry = true;
    }
    // b is the number of minutes the clock has reached, c the number kept. If b is not larger, no
    // entry is added and only the last one is brought up to date.
    const int b = GetMinuteIndexAt(m_timeEntry, tNow);
    const int c = HQGetWord(m_ansZST.data(), kHQMinAnsCount);
    const bool bAttach = m_ansZST[kHQMinAnsAttach] == 1;
    // The entries the answer really holds (a short kept answer adds none).
    const size_t nNeed = kHQMinAnsEntries + static_cast<size_t>(kHQMinuteSize) * c;
    if (m_ansZST.size() < nNeed) return false;
    // The entry to continue from is copied out, as the resize below may move the buffer it lies
    // in.
    BYTE ref[kHQMinuteSize] = {};
    if (c == 0) {
        const int nTime = HQGetInt(m_snap.data(), kHQSnapTime);
        // With no minute kept yet the snapshot's time serves as the start: 93015 gives 9 * 60 + 30
        // = 570, and the first added entry gets 571.
        HQPut<int16_t>(ref, 0, static_cast<int16_t>(nTime / 10000 * 60 + nTime / 100 % 100));
    } else {
        std::memcpy(ref, m_ansZST.data() + kHQMinAnsEntries + kHQMinuteSize * (c - 1),
                    kHQMinuteSize);
    }
    int nCount = c;
    const bool bAppended = b > c && b <= 0xFFFF;
    if (bAppended) {
        XLOG(XLOG_NOTICE, 0, kMsgFillMinutes, b - c);
        // Grows to the final size in one step. New entries overwrite the old attach block, which
        // is written again behind the last of them.
        m_ansZST.resize(kHQMinAnsEntries + static_cast<size_t>(kHQMinuteSize) * b +
                        (bAttach ? kHQAttachSize : 0));
        const int nRefMinute = HQGetShort(ref, 0);
        // Missing minutes repeat price, average and value of the last entry with no volume. With c
        // = 10, b = 12 and a last minute of 600, the entries 601 and 602 are added.
        for (int i = c; i < b; ++i) {
            BYTE* p = m_ansZST.data() + kHQMinAnsEntries + kHQMinuteSize * i;
            HQPut<int16_t>(p, 0, static_cast<int16_t>(nRefMinute + (i - c) + 1));
            std::memcpy(p + kMinNow, ref + kMinNow, 8);  // Now, Average
            HQPut<int32_t>(p, kMinVolume, 0);
            std::memcpy(p + kMinValue, ref + kMinValue, 4);
        }
        if (bAttach)
            std::memcpy(m_ansZST.data() + kHQMinAnsEntries + kHQMinuteSize * b, m_attach.data(),
                        kHQAttachSize);
        // The count is stored before MinuteVolumeUnder runs, because that reads it to tell which
        // entry is the last.
        Put16(m_ansZST, kHQMinAnsCount, b);
        nCount = b;
    }
    // The last entry follows the snapshot on every fill, whether or not it was just added. Its
    // volume is recomputed from the day's total, so repeated fills do not add up.
    if (nCount > 0) {
        BYTE* p = m_ansZST.data() + kHQMinAnsEntries + kHQMinuteSize * (nCount - 1);
        std::memcpy(p + kMinNow, m_snap.data() + kHQSnapNow, 4);
        std::memcpy(p + kMinAverage, m_snap.data() + kHQSnapAverage, 4);
        const double fVolume = MinuteVolumeUnder();
        HQPut<int32_t>(p, kMinVolume,
                       fVolume > 0 ? static_cast<int32_t>(std::min(fVolume, 2147483647.0)) : 0);
        std::memcpy(p + kMinValue, m_snap.data() + kHQSnapValue32, 4);
        if (bAppended && g_XLog.Enabled(XLOG_DEBUG)) {
            for (int i = 0; i < nCount; ++i) {
                const BYTE* e = m_ansZST.data() + kHQMinAnsEntries + kHQMinuteSize * i;
                XLOG(XLOG_DEBUG, 0, "ZST:[Minute:%d,Now:%f,Average:%f;NowVol:%d;AllVol:%d]",
                     HQGetShort(e, 0), HQGetFloat(e, kMinNow), HQGetFloat(e, kMinAverage),
                     HQGetInt(e, kMinVolume), HQGetInt(m_snap.data(), kHQSnapVol));
            }
        }
    }
    m_tLastFill = tNow;
    // True means that a fill ran, not that minutes were added, so the timer's caller also notifies
    // when only the last entry was refreshed.
    return true;
}

void CMaintainData::UpdateLastBar() {
    CAutoLock lock(&m_dataLock);
    UpdateLastBarUnder();
}

void CMaintainData::UpdateLastBarUnder() {
    if (!m_bFXTSet || m_ansFXT.size() < static_cast<size_t>(kHQBarAnsEntries)) return;
    const int nCount = HQGetWord(m_ansFXT.data(), kHQBarAnsCount);
    // The count comes from the answer, so it is checked against the bytes held before the last bar
    // is addressed.
    if (nCount <= 0 ||
        m_ansFXT.size() < kHQBarAnsEntries + static_cast<size_t>(kHQBarSize) * nCount)
        return;
    BYTE* bar = m_ansFXT.data() + kHQBarAnsEntries + kHQBarSize * (nCount - 1);
    const BYTE* s = m_snap.data();
    const float O = HQGetFloat(s, kHQSnapOpen);
    const float H = HQGetFloat(s, kHQSnapHigh);
    const float L = HQGetFloat(s, kHQSnapLow);
    const float N = HQGetFloat(s, kHQSnapNow);
    float fOpen, fHigh, fLow, fClose;
    if (N > kEps && O > kEps && H > kEps && L > kEps) {
        fOpen = O;
        fClose = N;
        // The current price widens the range if the snapshot's high or low does not include it: a
        // high of 10.2 with a price of 10.3 gives 10.3.
        fHigh = std::max(H, N);
        fLow = std::min(L, N);
    } else {
        // Missing prices are replaced by the open or, without one, by the previous bar's close
        // when at least three bars are kept. With no prices yet and a previous close of 10.5, all
        // four become 10.5, a flat bar instead of a fall to 0.
        float f = 0;
        if (O > kEps)
            f = O;
        else if (nCount >= 3)
            f = HQGetFloat(m_ansFXT.data(),
                           kHQBarAnsEntries + kHQBarSize * (nCount - 2) + kFxtClose);
        fOpen = O > kEps ? O : f;
        fClose = N > kEps ? N : f;
        // The substitutes are compared as well, so the high is not below and the low not above the
        // open and close.
        fHigh = std::max({H > kEps ? H : f, fOpen, fClose});
        fLow = std::min({L > kEps ? L : f, fOpen, fClose});
    }
    HQPut<float>(bar, kFxtOpen, fOpen);
    HQPut<float>(bar, kFxtHigh, fHigh);
    HQPut<float>(bar, kFxtLow, fLow);
    HQPut<float>(bar, kFxtClose, fClose);
    int64_t nVolume = HQGetInt(s, kHQSnapVol);
    if (m_ansComb.size() > static_cast<size_t>(kHQCombUnitFlag + 0) &&
        m_ansComb[kHQCombUnitFlag] != 0) {
        const float fUnit = HQGetFloat(m_ansComb.data(), kHQCombBarUnit);
        // Only the whole part of the unit counts, and a unit that is no finite number counts as 0:
        // 1200 with a unit of 100.7 gives 120000. The product is formed as a double and clamped,
        // so it fits the bar's 32-bit field.
        const double fWhole = std::trunc(std::isfinite(fUnit) ? fUnit : 0.0f);
        nVolume = static_cast<int64_t>(std::clamp(nVolume * fWhole, -2147483648.0, 2147483647.0));
    }
    HQPut<int32_t>(bar, kFxtVolume, static_cast<int32_t>(nVolume));
}

}  // namespace qim::mobile
