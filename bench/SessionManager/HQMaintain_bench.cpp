// Kept quote data against direct loops over plain arrays:
// - push path: a quote record merged into a kept security with 240 minutes
//   and 5,000 ticks (snapshot merge, tick derivation and append, minute
//   update, field-mask refresh), each record one trade more, against a loop
//   doing the same byte copies, tick append and minute update (and, as
//   "SameWork", everything else the push must do as well, written straight);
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

void BM_PushPath_Kept(benchmark::State& state) {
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
BENCHMARK(BM_PushPath_Kept)->Iterations(50000);

// The same byte copies on plain arrays: the record's fields and levels
// written into the kept answer in place, the snapshot copied, a tick
// appended, the last minute and three mask values updated. Its arrays, like
// the kept security, last across repetitions and start each one from the
// same answers.
void BM_PushPath_Direct(benchmark::State& state) {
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
BENCHMARK(BM_PushPath_Direct)->Iterations(50000);

// All the work a push to a kept security does, written straight on plain
// arrays and one struct, for a stock of the first two markets with its
// volume in whole hands: the record's length checked; under a recursive
// mutex (pushes and readers on other threads share the security) every
// field the merge takes written into the kept answer in place, levels
// included; the snapshot copied and the attach block refreshed from it; the
// mask's set bits walked for their values; the new-trade and new-tick rules;
// the tick made (clock read once, time of day at the market), appended with
// the attach block written after it and both counts; the minute's index
// found from the day's sessions and the last minute updated (its volume
// from a running sum of the earlier ones). What it leaves out is only what
// this stock never takes: after-hours volume, other markets, the late
// market's close, bars, and the notices (no listener here).
struct PlainStock {
    std::vector<BYTE> kept, snap = std::vector<BYTE>(120), attach = std::vector<BYTE>(120);
    std::vector<BYTE> ticks, minutes, mask;
    int32_t nLastVol = 0, nLastRest = 0;
    double fLastVol = 0;
    float fLastPrice = 0;
    int64_t nMinuteSum = 0;
    HQTimeSession sessions[3] = {};
    int nSessions = 0;
};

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

void BM_PushPath_DirectSameWork(benchmark::State& state) {
    static PlainStock p;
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
        std::memcpy(p.kept.data() + p.kept.size() - kHQLevelSize * kLevels, rec + kHQRecHeadSize,
                    kHQLevelSize * kLevels);
        BYTE* sn = p.snap.data();
        std::memcpy(sn, s, kHQSnapSize);
        BYTE* a = p.attach.data();
        std::memcpy(a + 56, sn + kHQSnapDate, 8);
        std::memcpy(a + 64, sn + kHQSnapClose, 16);
        std::memcpy(a + 80, sn + kHQSnapNow, 8);
        std::memcpy(a + 88, sn + kHQSnapVol, 4);
        std::memcpy(a + 92, sn + kHQSnapVolume, 4);
        std::memcpy(a + 108, sn + kHQSnapValue90, 4);
        std::memcpy(a + 112, sn + kHQSnapAverage, 4);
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
BENCHMARK(BM_PushPath_DirectSameWork)->Iterations(50000);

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

void BM_KeptTicks_Service(benchmark::State& state) {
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
BENCHMARK(BM_KeptTicks_Service);

// The same work on plain arrays: the ticks copied, the count and block
// set, the length rule applied.
void BM_KeptTicks_Direct(benchmark::State& state) {
    const std::vector<BYTE> kept = Ticks();
    std::vector<BYTE> attach(120, 0);
    const std::vector<BYTE> req = TailRequest();
    std::vector<BYTE> ans;
    for (auto _ : state) {
        CopyTail(kept, attach, req, &ans);
        benchmark::DoNotOptimize(ans.data());
    }
}
BENCHMARK(BM_KeptTicks_Direct);

// The same with what a service any thread may ask cannot leave out: the
// code and market read from the request, the stock found by its
// "code,market" key in a map under the service's recursive mutex, and the
// copy made under the stock's own recursive mutex.
void BM_KeptTicks_DirectSameWork(benchmark::State& state) {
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
BENCHMARK(BM_KeptTicks_DirectSameWork);

}  // namespace
