// The full tick window taking a tick answer of 1000 Shanghai trades: the
// answer read, the rows kept, the list reloaded and scrolled to its end,
// which fills the rows on show (325 × 800 points, about forty rows of four
// labels each).
//
// The reference decodes the same records with memcpy into an array and
// writes the texts of the rows on show with snprintf: time, price, volume
// and mark.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ui/intraday/ZstBenchWorld.h"
#include "platform/Value.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/EMFullTickController.h"
#include "ui/intraday/TickAnswer.h"

namespace {

// Must fit an int16_t, because the answer's count at offset 29 is written and read at that width,
// and must be no less than the reference's count of shown rows.
constexpr int kTicks = 1000;
constexpr double kWidth = 325, kHeight = 800;

// Copies the value's bytes in host order. memcpy is used since offsets such as 29 and 35 are
// unaligned; the string must already reach nAt + sizeof(T), as nothing here grows it.
template <class T>
void Put(std::string* p, size_t nAt, T value) {
    std::memcpy(&(*p)[nAt], &value, sizeof(T));
}

// A 4655 answer for 600000 on market 1 with kTicks records.
std::string Answer() {
    // Sized once for the head and all records, and zero-filled, so every byte not set below reads
    // as zero, including the one after the six code digits.
    std::string body(kTickAnswerHead + TickInfo::kWireSize * kTicks, '\0');
    Put<int16_t>(&body, 0, 1);
    std::memcpy(&body[2], "600000", 6);
    Put<int16_t>(&body, 29, kTicks);
    Put<int32_t>(&body, 35, kTicks);
    for (int k = 0; k < kTicks; ++k) {
        const size_t at = kTickAnswerHead + TickInfo::kWireSize * static_cast<size_t>(k);
        // Seconds since midnight, one trade every three seconds from 09:30:00; the last, k = 999,
        // is 37197, or 10:19:57.
        Put<int32_t>(&body, at, 34200 + 3 * k);
        Put<float>(&body, at + 4, 10.0F + 0.01F * static_cast<float>(k % 10));
        // Reaches 10000 exactly at k = 270, so the last rows, the ones on show, have five-digit
        // volumes (36973 at the end).
        Put<uint32_t>(&body, at + 8, static_cast<uint32_t>(10 + 37 * k));
        Put<int32_t>(&body, at + 12, 0);
        Put<int16_t>(&body, at + 16, static_cast<int16_t>(k % 2));
    }
    return body;
}

tk::TRef<EMFullTickController> Window() {
    platform::CValue secu = platform::CValue::Dictionary();
    secu.Set("ZQCODE", platform::CValue::Text("600000"));
    secu.Set("ZQSETCODE", platform::CValue::Integer(1));
    secu.Set("ZQNAME", platform::CValue::Text("浦发银行"));
    // Lies within the 10.00 to 10.09 cycle of the trade prices, so they fall on both sides of the
    // close.
    secu.Set("CLOSEP", platform::CValue::Real(10.03));
    platform::CValue infos = platform::CValue::Array();
    infos.Append(secu);
    auto w = tk::MakeRef<EMFullTickController>(zstbench::Core());
    w->InitWithGGInfos(infos);
    w->SetWindowFrame(tk::CRect(0, 0, kWidth, kHeight));
    w->View()->SetFrame(tk::CRect(0, 0, kWidth, kHeight));
    return w;
}

void BM_FullTickAnswer_Ours(benchmark::State& state) {
    tk::TRef<EMFullTickController> w = Window();
    platform::CValue answer = platform::CValue::Dictionary();
    answer.Set("KEY_DATA", platform::CValue::Bytes(Answer()));
    // One untimed delivery first, so that the check below can stop the run if the answer is not
    // taken in full, rather than time a window that shows nothing.
    w->OnHQTickRecive(answer, platform::CValue());
    if (w->m_tickarr.size() != kTicks || w->m_etick->RowViewAtRow(kTicks - 1) == nullptr) {
        state.SkipWithError("the window did not show the answer's last row");
        return;
    }
    for (auto _ : state) {
        w->OnHQTickRecive(answer, platform::CValue());
        benchmark::DoNotOptimize(w->m_etick->RowViewAtRow(kTicks - 1));
    }
}
BENCHMARK(BM_FullTickAnswer_Ours)->Unit(benchmark::kMicrosecond);

// The fields are filled one by one from record offsets 0, 4, 8, 12 and 16, so the padding after
// flag never has to match the wire layout.
struct Tick {
    int32_t second;
    float price;
    uint32_t volume;
    int32_t change;
    int16_t flag;
};

void BM_FullTickAnswer_Ref(benchmark::State& state) {
    const std::string body = Answer();
    const double fRow = zstbench::Core()->GetPosInfo()->GGKPanKou_Font2() + 6;
    // Two rows beyond the whole ones cover those cut at the edges. With rows 20 high this gives
    // 42, so the text loop runs from 958 to 999.
    const int nShown = static_cast<int>(kHeight / fRow) + 2;
    std::vector<Tick> ticks;
    std::vector<std::string> texts;
    for (auto _ : state) {
        int16_t nCount = 0;
        std::memcpy(&nCount, &body[29], sizeof nCount);
        // clear keeps the capacity, so only the first pass grows the array and the reserve then
        // has no effect.
        ticks.clear();
        ticks.reserve(100);
        for (int k = 0; k < nCount; ++k) {
            const char* p = body.data() + kTickAnswerHead + TickInfo::kWireSize * k;
            Tick t;
            std::memcpy(&t.second, p, 4);
            std::memcpy(&t.price, p + 4, 4);
            std::memcpy(&t.volume, p + 8, 4);
            std::memcpy(&t.change, p + 12, 4);
            std::memcpy(&t.flag, p + 16, 2);
            ticks.push_back(t);
        }
        texts.clear();
        char sz[32];
        for (int r = nCount - nShown; r < nCount; ++r) {
            const Tick& t = ticks[static_cast<size_t>(r)];
            std::snprintf(sz, sizeof sz, "%02i:%02i", t.second / 3600, t.second / 60 % 60);
            texts.emplace_back(sz);
            std::snprintf(sz, sizeof sz, "%.2f", static_cast<double>(t.price));
            texts.emplace_back(sz);
            // 36973 is divided to 3.6973 and printed without decimals as 4万; 9999 would be printed
            // whole.
            if (t.volume >= 10000)
                std::snprintf(sz, sizeof sz, "%.0f万", t.volume / 10000.0);
            else
                std::snprintf(sz, sizeof sz, "%u", t.volume);
            texts.emplace_back(sz);
            texts.emplace_back(t.flag == 1 ? "S" : "B");
        }
        benchmark::DoNotOptimize(texts.data());
    }
}
BENCHMARK(BM_FullTickAnswer_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
