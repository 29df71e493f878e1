// Kept quote data against direct loops over plain arrays:
// - push path: a quote record merged into a kept security with 240 minutes
//   and 5,000 ticks (snapshot merge, tick derivation and append, minute
//   update, field-mask refresh), each record one trade more, against a loop
//   doing the same byte copies, tick append and minute update; as
//   "KnownLayout", every step of a push written straight for this stock and
//   layout; as "SameWork", the same steps as general as the kept security
//   must be (answers of any shape from the network, stocks of any kind);
// - kept ticks: the 20 newest ticks of a kept security answered for a
//   request (lookup, copy, length rule), against a loop copying the same
//   bytes and applying the same rule (and, as "SameWork", the same after the
//   same keyed lookup under the same two locks).
// The records go in as 4680 answers: the same merge as a push, without the
// push mode's timers (no core here).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "SessionManager/HQDataMaintain.h"
#include "SessionManager/HQHelpers.h"
#include "SessionManager/HQRecords.h"
#include "SessionManager/HQTimeTable.h"
#include "SessionManager/WallClock.h"
#include "SessionManager/XLog.h"

using namespace qim::mobile;

namespace {

constexpr int kMinutes = 240;
constexpr int kTicks = 5000;
constexpr int kLevels = 5;
constexpr int kTail = 20;

template <typename T>
void Put(std::vector<BYTE>& v, size_t n, T x) {
    std::memcpy(v.data() + n, &x, sizeof x);
}

std::vector<BYTE> CombAnswer() {
    std::vector<BYTE> a(96 + 120 + 20 * kLevels, 0);
    a[0] = 1;
    a[5] = kLevels;
    Put<int16_t>(a, 8, 1);
    std::memcpy(a.data() + 10, "600000", 6);
    Put<int32_t>(a, 96, 20991231);  // never stale
    Put<float>(a, 96 + 28, 10.5f);
    Put<int32_t>(a, 96 + 36, 1000);
    return a;
}

std::vector<BYTE> Record(int nVol) {
    std::vector<BYTE> r(99 + 20 * kLevels, 0);
    Put<int16_t>(r, 0, 1);
    std::memcpy(r.data() + 2, "600000", 6);
    r[24] = kLevels;
    Put<float>(r, 59, 10.5f + (nVol % 7) * 0.01f);
    Put<int32_t>(r, 67, nVol);
    return r;
}

std::vector<BYTE> Minutes() {
    std::vector<BYTE> a(35 + 18 * kMinutes + 120, 0);
    a[28] = 1;
    Put<uint16_t>(a, 33, kMinutes);
    for (int i = 0; i < kMinutes; ++i)
        Put<int32_t>(a, 35 + 18 * i + 10, 4);
    return a;
}

std::vector<BYTE> Ticks() {
    std::vector<BYTE> a(39 + 18 * kTicks + 120, 0);
    a[28] = 1;
    Put<uint16_t>(a, 29, kTicks);
    Put<int32_t>(a, 35, kTicks);
    return a;
}

std::vector<BYTE> Mask() {
    std::vector<BYTE> a(94 + 12, 0);
    Put<uint32_t>(a, 0, 0x31);  // Close, Now, Vol
    return a;
}

// One kept security for every repetition, given its answers again at the
// start of each (its buffers keep their capacity, as the direct loop's do);
// the records then move its volume on.
CMaintainData* KeptStock() {
    XLogSetLevel(-1);
    static CMaintainData* pStock = [] {
        CMaintainData* p = new CMaintainData(nullptr, nullptr, "600000", 1);
        p->AddRef();
        return p;
    }();
    pStock->ClearData();
    std::vector<BYTE> req(48, 0);
    const std::vector<BYTE> comb = CombAnswer();
    pStock->GetNewHq(req.data(), comb.data() + 8, comb.data() + 96, comb.data(),
                     static_cast<int>(comb.size()), 4650);
    const std::vector<BYTE> minutes = Minutes();
    pStock->SetZST(req.data(), minutes.data(), static_cast<int>(minutes.size()));
    const std::vector<BYTE> ticks = Ticks();
    pStock->SetTick(req.data(), ticks.data(), static_cast<int>(ticks.size()));
    const std::vector<BYTE> mask = Mask();
    pStock->SetCombHQData(req.data(), 48, mask.data(), static_cast<int>(mask.size()));
    return pStock;
}

void BM_PushPath_Ours(benchmark::State& state) {
    CMaintainData* pStock = KeptStock();
    int nVol = 1000;
    std::vector<std::vector<BYTE>> records;
    for (int i = 0; i < 64; ++i)
        records.push_back(Record(0));
    size_t k = 0;
    for (auto _ : state) {
        std::vector<BYTE>& r = records[k++ % records.size()];
        Put<int32_t>(r, 67, ++nVol);
        pStock->OnPushData(r.data(), static_cast<int>(r.size()), kHQFuncRefresh);
    }
    state.counters["ticks"] = static_cast<double>(nVol - 1000 + kTicks);
}
// A fixed count: the tick count (16 bits) stays below its limit.
BENCHMARK(BM_PushPath_Ours)->Iterations(50000);

// The same byte copies on plain arrays: the record's fields and levels
// written into the kept answer in place, the snapshot copied, a tick
// appended, the last minute and three mask values updated. Its arrays, like
// the kept security, last across repetitions and start each one from the
// same answers.
void BM_PushPath_Ref(benchmark::State& state) {
    static std::vector<BYTE> kept, snap(120), ticks, minutes, mask;
    const auto reset = [](std::vector<BYTE>& v, const std::vector<BYTE>& from) {
        v.assign(from.begin(), from.end());  // keeps the capacity
    };
    reset(kept, CombAnswer());
    reset(ticks, Ticks());
    reset(minutes, Minutes());
    reset(mask, Mask());
    int nVol = 1000;
    int nLastVol = 1000;
    int64_t nSum = 0;
    for (int i = 0; i + 1 < kMinutes; ++i) {
        int32_t v;
        std::memcpy(&v, minutes.data() + 35 + 18 * i + 10, 4);
        nSum += v;
    }
    std::vector<BYTE> r = Record(0);
    for (auto _ : state) {
        Put<int32_t>(r, 67, ++nVol);
        BYTE* s = kept.data() + 96;
        std::memcpy(s + 12, r.data() + 43, 16);
        std::memcpy(s + 28, r.data() + 59, 4);
        std::memcpy(s + 36, r.data() + 67, 4);
        std::memcpy(s + 54, r.data() + 71, 4);
        std::memcpy(s + 40, r.data() + 75, 4);
        std::memcpy(s + 4, r.data() + 35, 8);
        std::memcpy(kept.data() + kept.size() - 20 * kLevels, r.data() + 99, 20 * kLevels);
        std::memcpy(snap.data(), kept.data() + 96, 120);
        int32_t nNow;
        std::memcpy(&nNow, snap.data() + 36, 4);
        const size_t nCount = (ticks.size() - 39 - 120) / 18;
        ticks.resize(ticks.size() + 18);
        BYTE* t = ticks.data() + 39 + 18 * nCount;
        Put<int32_t>(ticks, 39 + 18 * nCount + 8, nNow - nLastVol);
        std::memcpy(t + 4, snap.data() + 28, 4);
        std::memset(ticks.data() + ticks.size() - 120, 0, 120);
        nLastVol = nNow;
        // The last minute's volume: the day's volume less the earlier
        // minutes', kept as a running sum.
        BYTE* m = minutes.data() + 35 + 18 * (kMinutes - 1);
        std::memcpy(m + 2, snap.data() + 28, 4);
        std::memcpy(m + 6, snap.data() + 94, 4);
        const int32_t nMinuteVol = static_cast<int32_t>(nNow - nSum);
        std::memcpy(m + 10, &nMinuteVol, 4);
        std::memcpy(mask.data() + 94, snap.data() + 12, 4);
        std::memcpy(mask.data() + 98, snap.data() + 28, 4);
        std::memcpy(mask.data() + 102, snap.data() + 36, 4);
        benchmark::DoNotOptimize(kept.data());
        benchmark::DoNotOptimize(ticks.data());
        benchmark::DoNotOptimize(minutes.data());
        benchmark::DoNotOptimize(mask.data());
    }
}
BENCHMARK(BM_PushPath_Ref)->Iterations(50000);

// All the steps of a push to a kept security, written straight on plain
// arrays and one struct for this one stock and the answers' known layout
// (the floor of code that knows both): the record's length checked; under
// a recursive mutex (pushes and readers on other threads share the
// security) every field the merge takes written into the kept answer in
// place, levels included; the snapshot copied and the attach block
// refreshed from it; the mask's set bits walked for their snapshot values;
// the new-trade and new-tick rules; the tick made (clock read once, time of
// day at the market), appended with the attach block written after it and
// both counts; the minute's index found from the day's sessions and the
// last minute updated (its volume from a running sum of the earlier ones).
struct PlainStock {
    std::vector<BYTE> kept, snap = std::vector<BYTE>(120), attach = std::vector<BYTE>(120);
    std::vector<BYTE> ticks, minutes, mask;
    int32_t nLastVol = 0, nLastRest = 0;
    double fLastVol = 0;
    float fLastPrice = 0;
    int64_t nMinuteSum = 0;
    HQTimeSession sessions[3] = {};
    int nSessions = 0;
    // What the general form tests on every push; this stock's values.
    bool bInfoSet = true, bFloatVolume = false, bAfterHours = false, bOtherMarket = false;
    bool bMarketClock = true, bStale = false;
    int nSetcode = 1, nLX = 0;
    int64_t nClockOffset = 0;
};

// The record's fields into the kept snapshot, and the attach block's from
// the snapshot, as both straight forms write them.
inline void MergeFields(BYTE* s, const BYTE* rec) {
    std::memcpy(s + kHQSnapClose, rec + kHQRecClose, 16);
    if (HQGetFloat(rec, kHQRecNow) > 0.00009f) std::memcpy(s + kHQSnapNow, rec + kHQRecNow, 4);
    std::memcpy(s + kHQSnapValue32, rec + kHQRecValue32, 4);
    std::memcpy(s + kHQSnapVol, rec + kHQRecVol, 4);
    std::memcpy(s + kHQSnapRestVol, rec + kHQRecRestVol, 4);
    std::memcpy(s + kHQSnapVolume, rec + kHQRecVolume, 4);
    std::memcpy(s + kHQSnapValue74, rec + kHQRecValue74, 4);
    std::memcpy(s + kHQSnapValue66, rec + kHQRecValue66, 4);
    s[kHQSnapDirection] = rec[kHQRecBytes];
    s[kHQSnapByte53] = rec[kHQRecBytes + 1];
    s[kHQSnapByte118] = rec[kHQRecBytes + 2];
    std::memcpy(s + kHQSnapPHVolume, rec + kHQRecPHVolume, 4);
    std::memcpy(s + kHQSnapTime, rec + kHQRecTime, 4);
    std::memcpy(s + kHQSnapItemNum, rec + kHQRecItemNum, 4);
}

inline void RefreshAttachFrom(BYTE* a, const BYTE* sn) {
    std::memcpy(a + 56, sn + kHQSnapDate, 8);
    std::memcpy(a + 64, sn + kHQSnapClose, 16);
    std::memcpy(a + 80, sn + kHQSnapNow, 8);
    std::memcpy(a + 88, sn + kHQSnapVol, 4);
    std::memcpy(a + 92, sn + kHQSnapVolume, 4);
    std::memcpy(a + 108, sn + kHQSnapValue90, 4);
    std::memcpy(a + 112, sn + kHQSnapAverage, 4);
}

int PlainMinuteIndex(const PlainStock& p, int64_t tMarket) {
    const int t = static_cast<int>(((tMarket % 86400) + 86400) % 86400 / 60 + kUtcToMarket / 60);
    if (p.nSessions <= 0 || t <= p.sessions[0].nStart) return 1;
    int nPassed = 0;
    for (int i = 0; i < p.nSessions; ++i) {
        if (t < p.sessions[i].nStart) return nPassed;
        if (t < p.sessions[i].nEnd) return nPassed + (t - p.sessions[i].nStart) + 1;
        nPassed += p.sessions[i].nEnd - p.sessions[i].nStart;
    }
    return nPassed;
}

void ResetPlain(PlainStock& p) {
    const auto reset = [](std::vector<BYTE>& v, const std::vector<BYTE>& from) {
        v.assign(from.begin(), from.end());  // keeps the capacity
    };
    reset(p.kept, CombAnswer());
    reset(p.ticks, Ticks());
    reset(p.minutes, Minutes());
    reset(p.mask, Mask());
    std::memcpy(p.snap.data(), p.kept.data() + kHQCombHeadSize, kHQSnapSize);
    p.nLastVol = HQGetInt(p.snap.data(), kHQSnapVol);
    p.fLastVol = p.nLastVol;
    p.fLastPrice = HQGetFloat(p.snap.data(), kHQSnapNow);
    p.nLastRest = HQGetInt(p.snap.data(), kHQSnapRestVol);
    p.nMinuteSum = 0;
    for (int i = 0; i + 1 < kMinutes; ++i)
        p.nMinuteSum += HQGetInt(p.minutes.data(), kHQMinAnsEntries + kHQMinuteSize * i + 10);
    const HQTimeEntry& entry = HQProcessTimeTable().FindTimeEntry(1, "600000");
    p.nSessions = std::min<int>(entry.nSessions, 3);
    std::memcpy(p.sessions, entry.sessions, sizeof p.sessions);
    // Where each of the mask's 64 bits takes its value in the snapshot; the
    // kept answer's mask asks for snapshot values only.
}

void BM_PushPath_RefKnownLayout(benchmark::State& state) {
    static PlainStock p;
    ResetPlain(p);
    static constexpr int8_t kSnapAt[64] = {12, 16, 20, 24, 28, 36, 86, 40, 44, 48};
    int nVol = 1000;
    std::vector<BYTE> r = Record(0);
    std::recursive_mutex stockLock;
    for (auto _ : state) {
        Put<int32_t>(r, 67, ++nVol);
        if (r.size() != static_cast<size_t>(kHQRecHeadSize + kHQLevelSize * r[kHQRecLevels]))
            continue;
        std::lock_guard<std::recursive_mutex> stock(stockLock);
        const BYTE* rec = r.data();
        BYTE* s = p.kept.data() + kHQCombHeadSize;
        MergeFields(s, rec);
        std::memcpy(p.kept.data() + p.kept.size() - kHQLevelSize * kLevels, rec + kHQRecHeadSize,
                    kHQLevelSize * kLevels);
        BYTE* sn = p.snap.data();
        std::memcpy(sn, s, kHQSnapSize);
        BYTE* a = p.attach.data();
        RefreshAttachFrom(a, sn);
        uint64_t nBits = (static_cast<uint64_t>(HQGetDword(p.mask.data(), kHQMaskAnsHigh)) << 32) |
                         HQGetDword(p.mask.data(), kHQMaskAnsLow);
        for (BYTE* v = p.mask.data() + kHQMaskAnsValues; nBits != 0; nBits &= nBits - 1, v += 4)
            std::memcpy(v, sn + kSnapAt[std::countr_zero(nBits)], 4);
        const int32_t nNow = HQGetInt(sn, kHQSnapVol);
        const int32_t nRest = HQGetInt(sn, kHQSnapRestVol);
        const float fNow = HQGetFloat(sn, kHQSnapNow);
        if (nNow < p.nLastVol || (nNow == p.nLastVol && nRest == p.nLastRest)) continue;
        const int64_t tMarket = static_cast<int64_t>(std::time(nullptr));
        const double fVol = nRest >= 1 && nRest <= 99 ? nNow + nRest / 100.0 : nNow;
        if (fNow > 0.0001f && (fVol > p.fLastVol + 0.0001 || nRest != p.nLastRest)) {
            const size_t nCount = HQGetWord(p.ticks.data(), kHQTickAnsCount);
            const size_t nAt = kHQTickAnsEntries + kHQTickSize * nCount;
            p.ticks.resize(nAt + kHQTickSize + kHQAttachSize);
            BYTE* t = p.ticks.data() + nAt;
            HQPut<int32_t>(t, 0,
                           static_cast<int32_t>((tMarket % 86400 + 86400) % 86400) + kUtcToMarket);
            HQPut<float>(t, 4, fNow);
            HQPut<int32_t>(t, 8, nNow - p.nLastVol);
            HQPut<int32_t>(t, 12, 0);
            HQPut<int16_t>(t, 16, static_cast<int8_t>(sn[kHQSnapDirection]));
            std::memcpy(t + kHQTickSize, a, kHQAttachSize);
            HQPut<uint16_t>(p.ticks.data(), kHQTickAnsCount, static_cast<uint16_t>(nCount + 1));
            HQPut<int32_t>(p.ticks.data(), kHQTickAnsCount2, static_cast<int32_t>(nCount + 1));
            p.nLastVol = nNow;
            p.fLastVol = fVol;
            p.fLastPrice = fNow;
            p.nLastRest = nRest;
        }
        const int nMinutes = HQGetWord(p.minutes.data(), kHQMinAnsCount);
        const int nIndex = PlainMinuteIndex(p, tMarket);
        benchmark::DoNotOptimize(nIndex);  // within the minutes held: none added
        BYTE* m = p.minutes.data() + kHQMinAnsEntries + kHQMinuteSize * (nMinutes - 1);
        std::memcpy(m + 2, sn + kHQSnapNow, 4);
        std::memcpy(m + 6, sn + kHQSnapAverage, 4);
        HQPut<int32_t>(m, 10, static_cast<int32_t>(std::max<int64_t>(0, nNow - p.nMinuteSum)));
        std::memcpy(m + 14, sn + kHQSnapValue32, 4);
        benchmark::DoNotOptimize(p.kept.data());
        benchmark::DoNotOptimize(p.ticks.data());
        benchmark::DoNotOptimize(p.minutes.data());
        benchmark::DoNotOptimize(p.mask.data());
    }
}
BENCHMARK(BM_PushPath_RefKnownLayout)->Iterations(50000);

// The same steps as general as the kept security must be, still written
// straight in one function: the answers come from the network, and the
// stock may be of any kind. So the record's length rule and its level
// count; the kept answers' shapes (sections, levels, entries, attach
// blocks) read from their counts and every offset checked against their
// lengths; each mask bit's source looked up and dispatched on (snapshot,
// sections, levels, byte 94); the volume rules with their after-hours,
// float-volume and other-market cases, the late market's close and the
// 16-bit tick count; the day's stale flag and minutes added when the index
// passes the kept ones; the threshold of each log line tested. It writes no
// log and sends no notice (no listener here), as the kept security in this
// benchmark.
enum PlainSource : int8_t {
    kFromNone,
    kFromSnap,
    kFromSec80,
    kFromSec240,
    kFromLevel,
    kFromByte94
};
struct PlainMaskBit {
    PlainSource source;
    int8_t nOffset;
};
constexpr PlainMaskBit kPlainMaskBits[64] = {
    {kFromSnap, 12},
    {kFromSnap, 16},
    {kFromSnap, 20},
    {kFromSnap, 24},
    {kFromSnap, 28},
    {kFromSnap, 36},
    {kFromSnap, 86},
    {kFromSnap, 40},
    {kFromSnap, 44},
    {kFromSnap, 48},
    {},
    {},
    {},
    {},
    {},
    {},
    {kFromSec80, 32},
    {kFromLevel, 0},
    {kFromLevel, 10},
    {},
    {kFromSnap, 4},
    {},
    {},
    {kFromSnap, 78},
    {kFromLevel, 4},
    {kFromLevel, 14},
    {kFromSec240, 24},
    {kFromSnap, 90},
    {},
    {kFromSec80, 42},
    {},
    {},
    {},
    {},
    {},
    {},
    {kFromSnap, 58},
    {kFromSec240, 28},
    {kFromSnap, 94},
    {kFromSnap, 66},
    {kFromSec240, 48},
    {},
    {},
    {},
    {},
    {},
    {kFromSnap, 114},
    {kFromSnap, 102},
    {kFromSec240, 72},
    {kFromSec240, 76},
    {},
    {},
    {},
    {},
    {},
    {kFromSec240, 68},
    {kFromSec240, 52},
    {kFromSec240, 56},
    {kFromByte94, 0},
    {kFromSec240, 60},
    {kFromSec240, 64},
    {kFromSec240, 44},
    {},
    {},
};

bool LogOn(int nLevel) {
    return g_XLog.GetLevel() >= nLevel;
}

[[gnu::noinline]] void PlainPush(PlainStock& p, std::recursive_mutex& lock, const BYTE* rec,
                                 int nLen) {
    if (rec == nullptr || nLen < 35 || nLen != kHQRecHeadSize + kHQLevelSize * rec[kHQRecLevels])
        return;
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!p.bInfoSet) return;
    BYTE* a = p.kept.data();
    const int nAnsLen = static_cast<int>(p.kept.size());
    if (nAnsLen < kHQCombHeadSize + kHQSnapSize || a[kHQCombCountSnap] != 1) return;
    const int nKeptLevels = a[kHQCombCountLevels];
    const int nPushLevels = rec[kHQRecLevels];
    if (nKeptLevels != nPushLevels && p.nLX == 1 && !p.bFloatVolume) return;
    // The merge.
    BYTE* s = a + kHQCombHeadSize;
    MergeFields(s, rec);
    if (LogOn(XLOG_DEBUG)) benchmark::DoNotOptimize(s);
    if (nPushLevels > 0 && nKeptLevels > 0 && !p.bFloatVolume) {
        const int nCopy =
            std::min({nPushLevels, nKeptLevels, (nLen - kHQRecHeadSize) / kHQLevelSize});
        if (nKeptLevels * kHQLevelSize <= nAnsLen - kHQCombHeadSize && nCopy > 0)
            std::memcpy(a + nAnsLen - nKeptLevels * kHQLevelSize, rec + kHQRecHeadSize,
                        static_cast<size_t>(nCopy) * kHQLevelSize);
        if (LogOn(XLOG_DEBUG)) benchmark::DoNotOptimize(nCopy);
    }
    if (nPushLevels != 0 && nPushLevels != 5 && nPushLevels != 10 && LogOn(XLOG_WARN))
        benchmark::DoNotOptimize(nPushLevels);
    // The snapshot and the attach block.
    BYTE* sn = p.snap.data();
    std::memcpy(sn, s, kHQSnapSize);
    if (LogOn(XLOG_DEBUG)) benchmark::DoNotOptimize(sn);
    BYTE* at = p.attach.data();
    at[45] = p.bFloatVolume ? 1 : 0;
    RefreshAttachFrom(at, sn);
    // The mask, its sources found from the kept answer's counts.
    const int nShape =
        kHQCombHeadSize + kHQSnapSize * a[kHQCombCountSnap] + kHQSection80Size * a[kHQCombCount80] +
        kHQSection240Size * (a[kHQCombCount240a] + a[kHQCombCount240b] + a[kHQCombCount240c]) +
        kHQLevelSize * nKeptLevels;
    const int nMaskLen = static_cast<int>(p.mask.size());
    if (nMaskLen >= kHQMaskAnsValues && nShape <= nAnsLen) {
        const BYTE* pSec80 = a[kHQCombCount80] > 0
                                 ? a + kHQCombHeadSize + kHQSnapSize * a[kHQCombCountSnap]
                                 : nullptr;
        const BYTE* pSec240 =
            a[kHQCombCount240c] > 0
                ? a + kHQCombHeadSize + kHQSnapSize * a[kHQCombCountSnap] +
                      kHQSection80Size * a[kHQCombCount80] +
                      kHQSection240Size * (a[kHQCombCount240a] + a[kHQCombCount240b])
                : nullptr;
        const BYTE* pLevel = nKeptLevels > 0 ? a + nShape - kHQLevelSize * nKeptLevels : nullptr;
        BYTE* m = p.mask.data();
        uint64_t nBits = (static_cast<uint64_t>(HQGetDword(m, kHQMaskAnsHigh)) << 32) |
                         HQGetDword(m, kHQMaskAnsLow);
        for (int nAt = kHQMaskAnsValues; nBits != 0 && nAt + 4 <= nMaskLen;
             nBits &= nBits - 1, nAt += 4) {
            const PlainMaskBit b = kPlainMaskBits[std::countr_zero(nBits)];
            const BYTE* pFrom = nullptr;
            switch (b.source) {
                case kFromSnap:
                    pFrom = sn + b.nOffset;
                    break;
                case kFromSec80:
                    pFrom = pSec80 != nullptr ? pSec80 + b.nOffset : nullptr;
                    break;
                case kFromSec240:
                    pFrom = pSec240 != nullptr ? pSec240 + b.nOffset : nullptr;
                    break;
                case kFromLevel:
                    pFrom = pLevel != nullptr ? pLevel + b.nOffset : nullptr;
                    break;
                case kFromByte94:
                    HQPut<uint32_t>(m, nAt, a[kHQCombByte94]);
                    break;
                case kFromNone:
                    break;
            }
            if (pFrom != nullptr) std::memcpy(m + nAt, pFrom, 4);
        }
    }
    // The new-trade rule.
    const int32_t nVol = HQGetInt(sn, kHQSnapVol);
    const int32_t nRest = HQGetInt(sn, kHQSnapRestVol);
    const float fPH = HQGetFloat(sn, kHQSnapPHVolume);
    const bool bRest = nRest >= 1 && nRest <= 99;
    const int32_t nIntVol = p.bAfterHours && fPH / 100.0 > 0
                                ? nVol + static_cast<int32_t>(std::min(fPH / 100.0, 1e9))
                                : nVol;
    const double fVol = p.bAfterHours ? fPH / 100.0 + nVol + (bRest ? nRest / 100.0 : 0.0)
                        : !p.bOtherMarket && bRest ? nVol + nRest / 100.0
                                                   : nVol;
    if (p.bFloatVolume) {
        if (p.fLastVol + 0.0001 > HQGetFloat(sn, kHQSnapVolume) / 10000.0) return;
    } else if (nIntVol < p.nLastVol || (nIntVol == p.nLastVol && nRest == p.nLastRest) ||
               (nVol == 0 && nRest == p.nLastRest)) {
        return;
    }
    const int64_t tMarket = static_cast<int64_t>(std::time(nullptr)) + p.nClockOffset;
    // The new-tick rule, the tick and its append.
    const float fNow = HQGetFloat(sn, kHQSnapNow);
    bool bTick = fNow >= 0.0001f && (HQGetShort(a + kHQCombInfo, 0) != 44);
    if (bTick)
        bTick = (nVol == p.nLastVol && nRest != p.nLastRest) || fVol > p.fLastVol + 0.0001 ||
                (p.nSetcode <= 1 && std::fabs(fNow - p.fLastPrice) > 0.0001);
    if (bTick) {
        const int nTime = p.bOtherMarket ? 0
                          : p.bMarketClock
                              ? static_cast<int>((tMarket % 86400 + 86400) % 86400) + kUtcToMarket
                              : 0;
        const int32_t nTickVol = p.bOtherMarket
                                     ? static_cast<int32_t>(fVol - p.fLastVol)
                                     : static_cast<int32_t>(int64_t{nIntVol} - p.nLastVol);
        const int16_t nFlag = p.bAfterHours && fPH > 0.00009f
                                  ? int16_t{5}
                                  : static_cast<int16_t>(static_cast<int8_t>(sn[kHQSnapDirection]));
        p.fLastVol = fVol;
        p.nLastVol = nIntVol;
        p.fLastPrice = fNow;
        p.nLastRest = nRest;
        const int nCount = HQGetWord(p.ticks.data(), kHQTickAnsCount);
        const bool bAppend =
            ((nTickVol >= 0 && nTickVol != nVol) || nCount == 0) && nCount < 0xFFFF;
        if (LogOn(bAppend ? XLOG_DEBUG : XLOG_WARN)) benchmark::DoNotOptimize(nTime);
        if (bAppend) {
            const bool bAttach = p.ticks[kHQTickAnsAttach] == 1;
            const size_t nEntryAt = kHQTickAnsEntries + static_cast<size_t>(kHQTickSize) * nCount;
            p.ticks.resize(nEntryAt + kHQTickSize + (bAttach ? kHQAttachSize : 0));
            BYTE* t = p.ticks.data() + nEntryAt;
            HQPut<int32_t>(t, 0, nTime);
            HQPut<float>(t, 4, fNow);
            HQPut<int32_t>(t, 8, nTickVol);
            HQPut<int32_t>(t, 12, 0);
            HQPut<int16_t>(t, 16, nFlag);
            if (bAttach) std::memcpy(t + kHQTickSize, at, kHQAttachSize);
            HQPut<uint16_t>(p.ticks.data(), kHQTickAnsCount, static_cast<uint16_t>(nCount + 1));
            HQPut<int32_t>(p.ticks.data(), kHQTickAnsCount2, nCount + 1);
            if (LogOn(XLOG_DEBUG)) benchmark::DoNotOptimize(t);
        }
    }
    // The minutes: the index from the day's sessions, minutes added up to
    // it, the last one updated.
    std::vector<BYTE>& z = p.minutes;
    if (z.size() < static_cast<size_t>(kHQMinAnsEntries)) return;
    int nTotal = 0;
    for (int i = 0; i < p.nSessions; ++i)
        nTotal += p.sessions[i].nEnd - p.sessions[i].nStart;
    const int b = p.bStale ? nTotal : PlainMinuteIndex(p, tMarket);
    const int c = HQGetWord(z.data(), kHQMinAnsCount);
    const bool bAttach = z[kHQMinAnsAttach] == 1;
    if (z.size() < kHQMinAnsEntries + static_cast<size_t>(kHQMinuteSize) * c) return;
    int nCount = c;
    if (b > c && b <= 0xFFFF) {
        BYTE ref[kHQMinuteSize] = {};
        if (c > 0)
            std::memcpy(ref, z.data() + kHQMinAnsEntries + kHQMinuteSize * (c - 1), kHQMinuteSize);
        z.resize(kHQMinAnsEntries + static_cast<size_t>(kHQMinuteSize) * b +
                 (bAttach ? kHQAttachSize : 0));
        for (int i = c; i < b; ++i) {
            BYTE* e = z.data() + kHQMinAnsEntries + kHQMinuteSize * i;
            HQPut<int16_t>(e, 0, static_cast<int16_t>(HQGetShort(ref, 0) + (i - c) + 1));
            std::memcpy(e + 2, ref + 2, 8);
            HQPut<int32_t>(e, 10, 0);
            std::memcpy(e + 14, ref + 14, 4);
        }
        if (bAttach)
            std::memcpy(z.data() + kHQMinAnsEntries + kHQMinuteSize * b, at, kHQAttachSize);
        HQPut<uint16_t>(z.data(), kHQMinAnsCount, static_cast<uint16_t>(b));
        nCount = b;
    }
    if (nCount > 0) {
        BYTE* e = z.data() + kHQMinAnsEntries + kHQMinuteSize * (nCount - 1);
        std::memcpy(e + 2, sn + kHQSnapNow, 4);
        std::memcpy(e + 6, sn + kHQSnapAverage, 4);
        const double fMinuteVol =
            p.bFloatVolume && p.nSetcode <= 1
                ? std::max(0.0, HQGetFloat(sn, kHQSnapVolume) / 10000.0 - p.nMinuteSum / 100.0) *
                      100
                : nVol - static_cast<double>(p.nMinuteSum);
        HQPut<int32_t>(
            e, 10, fMinuteVol > 0 ? static_cast<int32_t>(std::min(fMinuteVol, 2147483647.0)) : 0);
        std::memcpy(e + 14, sn + kHQSnapValue32, 4);
    }
}

void BM_PushPath_RefSameWork(benchmark::State& state) {
    static PlainStock p;
    ResetPlain(p);
    int nVol = 1000;
    std::vector<BYTE> r = Record(0);
    std::recursive_mutex lock;
    for (auto _ : state) {
        Put<int32_t>(r, 67, ++nVol);
        PlainPush(p, lock, r.data(), static_cast<int>(r.size()));
        benchmark::DoNotOptimize(p.kept.data());
        benchmark::DoNotOptimize(p.ticks.data());
        benchmark::DoNotOptimize(p.minutes.data());
        benchmark::DoNotOptimize(p.mask.data());
    }
}
BENCHMARK(BM_PushPath_RefSameWork)->Iterations(50000);

std::vector<BYTE> TailRequest() {
    std::vector<BYTE> r(46, 0);
    Put<uint16_t>(r, 0, 4655);
    Put<int16_t>(r, 2, 1);
    std::memcpy(r.data() + 4, "600000", 6);
    Put<uint16_t>(r, 34, kTail);
    r[36] = 1;
    return r;
}

// The newest ticks of kept answered for req into *pAns, and the length
// rule applied to the answer.
void CopyTail(const std::vector<BYTE>& kept, const std::vector<BYTE>& attach,
              const std::vector<BYTE>& req, std::vector<BYTE>* pAns) {
    std::vector<BYTE>& ans = *pAns;
    uint16_t nWanted;
    std::memcpy(&nWanted, req.data() + 34, 2);
    ans.resize(39 + 18 * nWanted + 120);
    std::memcpy(ans.data(), kept.data(), 39);
    std::memcpy(ans.data() + 29, &nWanted, 2);
    std::memcpy(ans.data() + 39, kept.data() + 39 + 18 * (kTicks - nWanted), 18 * nWanted);
    std::memcpy(ans.data() + 39 + 18 * nWanted, attach.data(), 120);
    uint16_t nCount;
    std::memcpy(&nCount, ans.data() + 29, 2);
    bool bRight = ans.size() == 39u + 120u * ans[28] + 18u * nCount;
    benchmark::DoNotOptimize(bRight);
}

void BM_KeptTicks_Ours(benchmark::State& state) {
    XLogSetLevel(-1);
    CHQDataMaintainSvr svc(nullptr, nullptr);
    svc.SubscribeStock("600000", 1, 2, "");
    {
        const CMaintainDataPtr stock = svc.FindStock("600000", 1);
        std::vector<BYTE> req(46, 0);
        const std::vector<BYTE> ticks = Ticks();
        stock->SetTick(req.data(), ticks.data(), static_cast<int>(ticks.size()));
    }
    const std::vector<BYTE> req = TailRequest();
    TClibArray<BYTE> ans;
    for (auto _ : state) {
        char szCode[kHQCodeSize + 1];
        int nSetcode = 0;
        GetHQReqStockCode(kHQFuncCombHQ, req.data(), 46, szCode, sizeof szCode, &nSetcode);
        const int nLen = svc.ReadKept(szCode, nSetcode, kHQFuncTicks, req.data(), 46, ans);
        bool bRight = CheckAnsLen(nullptr, kHQFuncTicks, req.data(), 46, ans.GetData(), nLen);
        benchmark::DoNotOptimize(bRight);
    }
}
BENCHMARK(BM_KeptTicks_Ours);

// The same work on plain arrays: the ticks copied, the count and block
// set, the length rule applied.
void BM_KeptTicks_Ref(benchmark::State& state) {
    const std::vector<BYTE> kept = Ticks();
    std::vector<BYTE> attach(120, 0);
    const std::vector<BYTE> req = TailRequest();
    std::vector<BYTE> ans;
    for (auto _ : state) {
        CopyTail(kept, attach, req, &ans);
        benchmark::DoNotOptimize(ans.data());
    }
}
BENCHMARK(BM_KeptTicks_Ref);

// The same with what a service any thread may ask cannot leave out: the
// code and market read from the request, the stock found by its
// "code,market" key in a map under the service's recursive mutex, and the
// copy made under the stock's own recursive mutex.
void BM_KeptTicks_RefSameWork(benchmark::State& state) {
    const std::vector<BYTE> kept = Ticks();
    std::vector<BYTE> attach(120, 0);
    const std::vector<BYTE> req = TailRequest();
    std::vector<BYTE> ans;
    std::recursive_mutex serviceLock, stockLock;
    const std::map<std::string, const std::vector<BYTE>*, std::less<>> stocks = {
        {"600000,1", &kept}};
    for (auto _ : state) {
        const char* pCode = reinterpret_cast<const char*>(req.data() + 4);
        const size_t nCode = strnlen(pCode, kHQCodeSize);
        int16_t nMarket;
        std::memcpy(&nMarket, req.data() + 2, 2);
        char szKey[40];
        std::memcpy(szKey, pCode, nCode);
        szKey[nCode] = ',';
        const char* pKeyEnd = std::to_chars(szKey + nCode + 1, szKey + sizeof szKey, nMarket).ptr;
        std::lock_guard<std::recursive_mutex> service(serviceLock);
        const auto it = stocks.find(std::string_view(szKey, static_cast<size_t>(pKeyEnd - szKey)));
        if (it == stocks.end()) continue;
        std::lock_guard<std::recursive_mutex> stock(stockLock);
        CopyTail(*it->second, attach, req, &ans);
        benchmark::DoNotOptimize(ans.data());
    }
}
BENCHMARK(BM_KeptTicks_RefSameWork);

}  // namespace
