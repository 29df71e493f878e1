// Every built-in formula of group 0 over one million day bars, each run
// through a calculation object of the engine interface, single-threaded,
// with a host that answers as the candlestick chart does (its own security
// only; the quote statistics, capital by date, quote, security and extended
// information and quote date). One timed run per formula after a first run
// that compiles it and takes the buffers it keeps; the time per run is the
// time per million bars. Beside it, "peak_MiB" is the resident memory's
// high-water mark over both runs (reset before them) and "rss_MiB" the
// resident memory before them: the bars and the converted bar records.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "DayBars.h"
#include "formula/BuiltinFormulas.h"
#include "formula/FormulaTypes.h"
#include "formula/HostData.h"
#include "formula/IndexCalc.h"
#include "formula/MainCalcInterface.h"
#include "tests/formula/ChartRecords.h"

namespace {

using benchbars::HostBars;
using benchbars::kBars;

// ---- Host -------------------------------------------------------------------

std::vector<chart::Record>& TheRecords() {
    static std::vector<chart::Record> s_records = [] {
        const std::vector<HostBarRecord>& bars = HostBars();
        tag_BarRecord last = {};
        const HostBarRecord& host = bars.back();
        last.fOpen = host.fOpen;
        last.fHigh = host.fHigh;
        last.fLow = host.fLow;
        last.fClose = host.fClose;
        last.fVolume = host.fVolume;
        last.fAmount = host.fAmount;
        return chart::Records(last, bars[bars.size() - 2].fClose);
    }();
    return s_records;
}

// The chart's answers: nothing about other securities and no bars of other
// periods; the same capital at every date asked.
int32_t ChartCallback(const char* pszCode, int16_t nMarket, int16_t nKind, void* pBuffer,
                      int32_t nCount, uint64_t, uint64_t, uint8_t, uintptr_t nExtra) {
    if (pszCode == nullptr || std::strcmp(pszCode, "600000") != 0 || nMarket != 1) return 0;
    if (nKind == kFmlHostCapital) {
        if (pBuffer == nullptr || nExtra == 0 || nCount <= 0) return 0;
        auto* pf = static_cast<float*>(pBuffer);
        for (int32_t i = 0; i < nCount; ++i) {
            pf[2 * i] = chart::kTotal;
            pf[2 * i + 1] = chart::kCirculating;
        }
        return nCount;
    }
    for (const chart::Record& record : TheRecords()) {
        if (record.nKind != nKind) continue;
        if (pBuffer != nullptr) std::memcpy(pBuffer, record.bytes.data(), record.bytes.size());
        return 1;
    }
    return 0;
}

// ---- Memory -----------------------------------------------------------------

// A field of /proc/self/status in MiB ("VmHWM", "VmRSS"), 0 when unknown.
double StatusMiB(const char* pszField) {
    std::ifstream status("/proc/self/status");
    std::string line;
    size_t nLength = std::strlen(pszField);
    while (std::getline(status, line)) {
        if (line.compare(0, nLength, pszField) == 0 && line.size() > nLength &&
            line[nLength] == ':') {
            return std::stod(line.substr(nLength + 1)) / 1024.0;  // kB
        }
    }
    return 0.0;
}

// Lets the high-water mark start again from the present resident memory.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

// ---- Runs -------------------------------------------------------------------

CMainCalcInterface& Engine() {
    static CMainCalcInterface s_engine;
    return s_engine;
}

void RunBuiltin(benchmark::State& state, int nIndex) {
    CMainCalcInterface& engine = Engine();
    FmlSetDataCallback(&ChartCallback);
    tag_INDEXINFO* pRecord = engine.GetFormulaAt(0, nIndex);
    const tag_FmlBuiltinFormula* pEntry = FmlGetBuiltinFormula(nIndex);
    if (pRecord == nullptr || pEntry == nullptr ||
        std::strcmp(pRecord->acCode, pEntry->pszCode) != 0) {
        state.SkipWithError("not the built-in formula of that place");
        return;
    }
    // The chart writes each parameter's value for its period kind.
    for (int k = 0; k < pRecord->nParaNum; ++k) {
        for (int p = 0; p < kFmlPeriodKinds; ++p)
            pRecord->aPara[k].afValue[p] = pRecord->aPara[k].nDefault;
    }
    int nLines = pRecord->nLineNum > 0 ? pRecord->nLineNum : 1;
    CCalcBase* pCalc = engine.CreateIndexCalc(1);
    if (pCalc == nullptr) {
        state.SkipWithError("no calculation object");
        return;
    }
    const std::vector<HostBarRecord>& bars = HostBars();
    pCalc->SetData("600000", 1, 4, bars.data(), kBars, 0);
    float* apOutputs[kFmlMaxLines] = {};
    for (int j = 0; j < nLines; ++j)
        apOutputs[j] = pCalc->AllocResult(kBars);
    malloc_trim(0);
    double fBefore = StatusMiB("VmRSS");
    bool bPeak = ResetPeak();
    int nResult = pCalc->CalcByIndex(0, nIndex, apOutputs, 0);
    for (auto _ : state) {
        nResult |= pCalc->CalcByIndex(0, nIndex, apOutputs, 0);
        benchmark::DoNotOptimize(apOutputs[0][kBars - 1]);
    }
    double fPeak = StatusMiB("VmHWM");
    for (int j = 0; j < nLines; ++j)
        pCalc->FreeResult(apOutputs[j]);
    engine.ReleaseIndexCalc(&pCalc);
    FmlSetDataCallback(nullptr);
    malloc_trim(0);
    if (nResult != 0) state.SkipWithError("the formula did not run");
    state.counters["rss_MiB"] = fBefore;
    if (bPeak) state.counters["peak_MiB"] = fPeak;
    state.SetItemsProcessed(state.iterations() * kBars);
}

// The name of built-in formula n in the table: its code name, or "#<n>" for
// a code name written in GBK.
std::string NameOf(int n) {
    const tag_FmlBuiltinFormula* pEntry = FmlGetBuiltinFormula(n);
    std::string strCode = pEntry != nullptr ? pEntry->pszCode : "";
    bool bAscii = !strCode.empty();
    for (char c : strCode)
        bAscii =
            bAscii && static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
    if (bAscii) return strCode;
    std::string strName(1, '#');
    strName.append(std::to_string(n));
    return strName;
}

// Registers "BM_Builtin_Ours/<name>" for every built-in formula, in group order.
int RegisterBuiltins() {
    for (int n = 0; n < kFmlBuiltinCount; ++n) {
        std::string strName("BM_Builtin_Ours/");
        strName.append(NameOf(n));
        benchmark::RegisterBenchmark(strName.c_str(),
                                     [n](benchmark::State& state) { RunBuiltin(state, n); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    return 0;
}

const int g_nRegistered = RegisterBuiltins();

}  // namespace
