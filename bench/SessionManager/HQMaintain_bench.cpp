// Kept quote data against direct loops over plain arrays:
// - push path: a quote record merged into a kept security with 240 minutes
//   and 5,000 ticks (snapshot merge, tick derivation and append, minute
//   update, field-mask refresh), each record one trade more, against a loop
//   doing the same byte copies, tick append and minute update;
// - kept ticks: the 20 newest ticks of a kept security answered for a
//   request (lookup, copy, length rule), against a loop copying the same
//   bytes and applying the same rule (and, as "SameWork", the same after the
//   same keyed lookup under the same two locks).
// The records go in as 4680 answers: the same merge as a push, without the
// push mode's timers (no core here).
#include <benchmark/benchmark.h>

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

// The same work on plain arrays: the kept answer copied, the record's
// fields and levels written into the copy, the copy kept, the snapshot
// copied, a tick appended, the last minute and three mask values updated.
// With bSameWork, also what the kept security, which pushes and readers on
// other threads share, cannot leave out: it checks the record's length,
// works under a recursive mutex and stamps the tick with the clock's time
// of day.
// Its arrays, like the kept security, last across repetitions and start
// each one from the same answers.
void PushPathDirect(benchmark::State& state, bool bSameWork) {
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
    std::recursive_mutex stockLock;
    for (auto _ : state) {
        Put<int32_t>(r, 67, ++nVol);
        std::unique_lock<std::recursive_mutex> stock(stockLock, std::defer_lock);
        if (bSameWork) {
            if (r.size() != 99u + 20u * r[24]) continue;
            stock.lock();
        }
        std::vector<BYTE> copy = kept;
        BYTE* s = copy.data() + 96;
        std::memcpy(s + 12, r.data() + 43, 16);
        std::memcpy(s + 28, r.data() + 59, 4);
        std::memcpy(s + 36, r.data() + 67, 4);
        std::memcpy(s + 54, r.data() + 71, 4);
        std::memcpy(s + 40, r.data() + 75, 4);
        std::memcpy(s + 4, r.data() + 35, 8);
        std::memcpy(copy.data() + copy.size() - 20 * kLevels, r.data() + 99, 20 * kLevels);
        kept.swap(copy);
        std::memcpy(snap.data(), kept.data() + 96, 120);
        int32_t nNow;
        std::memcpy(&nNow, snap.data() + 36, 4);
        const size_t nCount = (ticks.size() - 39 - 120) / 18;
        ticks.resize(ticks.size() + 18);
        BYTE* t = ticks.data() + 39 + 18 * nCount;
        if (bSameWork)
            Put<int32_t>(ticks, 39 + 18 * nCount, static_cast<int32_t>(std::time(nullptr) % 86400));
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
void BM_PushPath_Direct(benchmark::State& state) {
    PushPathDirect(state, false);
}
BENCHMARK(BM_PushPath_Direct)->Iterations(50000);
void BM_PushPath_DirectSameWork(benchmark::State& state) {
    PushPathDirect(state, true);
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
