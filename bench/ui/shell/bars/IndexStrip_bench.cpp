// The index strip's answer beside its anchor: OnReceiveHq2 of an 80-row
// field-mask answer (mask 0x80000093: previous close, open, last price,
// turnover, decimals) into the strip's entries, against a direct loop
// reading the same fields with memcpy and formatting the same texts with
// snprintf into entries of its own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "ui/shell/WfBottomBarView.h"

namespace {

constexpr int kRows = 80;
// Five bits are set, and each row carries one four-byte value per set bit, hence the 5 * 4 in
// kRowSize.
constexpr uint32_t kMask = 0x80000093;
// The mask takes bytes 0 to 3 and the row count bytes 24 and 25, so rows start at 26. A row is 68
// bytes of market, code and name plus 20 of values, 88 in all: row 3 starts at 26 + 3 * 88 = 290.
constexpr size_t kHead = 26;
constexpr size_t kRowHead = 68;
constexpr size_t kRowSize = kRowHead + 5 * 4;

// Overwrites bytes in place and never grows the string, so nAt + n must lie within its size.
// Copying bytes also avoids alignment trouble: the first row's floats start at 94, which is not a
// multiple of 4.
void Put(std::string* p, size_t nAt, const void* pValue, size_t n) {
    std::memcpy(p->data() + nAt, pValue, n);
}

// The answer: rows of market 0 or 1, six-digit codes, ASCII names.
std::string Body() {
    // The zero fill matters: code and name are written below without their terminators, and the
    // zeros left behind end them.
    std::string body(kHead + kRows * kRowSize, '\0');
    Put(&body, 0, &kMask, 4);
    const uint16_t nCount = kRows;
    Put(&body, 24, &nCount, 2);
    for (int i = 0; i < kRows; ++i) {
        const size_t nAt = kHead + i * kRowSize;
        const int16_t nMarket = static_cast<int16_t>(i % 2);
        Put(&body, nAt, &nMarket, 2);
        char sz[32];
        std::snprintf(sz, sizeof(sz), "%06d", 399000 + i);
        Put(&body, nAt + 2, sz, std::strlen(sz));
        std::snprintf(sz, sizeof(sz), "INDEX%02d", i);
        Put(&body, nAt + 24, sz, std::strlen(sz));
        const float afValues[4] = {1000.0f + i, 1001.0f + i, 1010.5f + i, 123456789.0f * (i + 1)};
        Put(&body, nAt + kRowHead, afValues, sizeof(afValues));
        // Alternates 2 and 3, so both precisions get formatted: row 0's last price becomes
        // "1010.50", row 1's "1011.500".
        const uint32_t nDecimals = 2 + i % 2;
        Put(&body, nAt + kRowHead + 16, &nDecimals, 4);
    }
    return body;
}

struct Scene {
    Scene() {
        // The loop and the main thread are registered before the bar is created. Both are members,
        // so their addresses hold as long as the Scene does.
        tk::CRunLoop::SetMain(&loop);
        platform::SetMainThread(&mainThread);
        bar = tk::MakeRef<WfBottomBarView>(tk::CRect(0, 0, 1200, 30), nullptr);
        answer.Set("ERR_CODE", platform::CValue::Integer(0));
        answer.Set("KEY_DATA", platform::CValue::Text(body));
    }
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    // Initialised before the constructor's body runs, which hands it to the answer.
    std::string body = Body();
    tk::TRef<WfBottomBarView> bar;
    platform::CValue answer = platform::CValue::Dictionary();
};

Scene& TheScene() {
    static Scene* s_pScene = new Scene;  // lives for the run
    return *s_pScene;
}

void BM_IndexStripAnswer_Ours(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.bar->OnReceiveHq2(scene.answer, "0"));
    // Checked once after the timed loop, so that a run which did not keep all 80 rows is reported
    // as an error instead of a time.
    if (scene.bar->m_zshqdict().size() != kRows) state.SkipWithError("rows not read");
}

// The same texts by hand: fields copied out with memcpy, formatted with
// snprintf, kept in entries of the same shape.
void BM_IndexStripAnswer_Ref(benchmark::State& state) {
    const std::string body = Body();
    // Allocated outside the timed loop, so later iterations assign into existing strings and can
    // reuse their capacity.
    std::vector<WfZsEntry> entries(kRows);
    std::vector<std::string> keys(kRows);
    for (auto _ : state) {
        uint32_t nMask = 0;
        std::memcpy(&nMask, body.data(), 4);
        uint16_t nCount = 0;
        std::memcpy(&nCount, body.data() + 24, 2);
        // Bounded by the entries as well as by the count read from the answer, so a larger count
        // cannot write past the vectors.
        for (size_t i = 0; i < nCount && i < entries.size(); ++i) {
            const char* pRow = body.data() + kHead + i * kRowSize;
            int16_t nMarket = 0;
            std::memcpy(&nMarket, pRow, 2);
            // One byte longer than the 22 and 44 bytes copied, so a completely filled field still
            // ends in a zero.
            char szCode[23] = {}, szName[45] = {};
            std::memcpy(szCode, pRow + 2, 22);
            std::memcpy(szName, pRow + 24, 44);
            float afValues[4];
            std::memcpy(afValues, pRow + kRowHead, sizeof(afValues));
            uint32_t nDecimals = 2;
            std::memcpy(&nDecimals, pRow + kRowHead + 16, 4);
            // More than five decimals falls back to 2, which also bounds the precision passed to
            // snprintf below.
            if (nDecimals > 5) nDecimals = 2;
            WfZsEntry& e = entries[i];
            char sz[64];
            e.DOMAIN = "0";
            e.ZQCODE = szCode;
            std::snprintf(sz, sizeof(sz), "%i", nMarket);
            e.ZQSETCODE = sz;
            e.ZQNAME = szName;
            std::snprintf(sz, sizeof(sz), "%u", nDecimals);
            e.XSFLAG = sz;
            std::snprintf(sz, sizeof(sz), "%.*f", static_cast<int>(nDecimals), afValues[2]);
            e.NOW = sz;
            std::snprintf(sz, sizeof(sz), "%.*f", static_cast<int>(nDecimals), afValues[0]);
            e.CLOSE = sz;
            std::snprintf(sz, sizeof(sz), "%.2f", afValues[3]);
            e.AMOUNT = sz;
            // Market then code, as text: row 1 gives "1" + "399001" = "1399001".
            keys[i] = e.ZQSETCODE + e.ZQCODE;
        }
        benchmark::DoNotOptimize(entries.data());
        benchmark::DoNotOptimize(keys.data());
    }
}

}  // namespace

BENCHMARK(BM_IndexStripAnswer_Ours)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexStripAnswer_Ref)->Unit(benchmark::kMicrosecond);
