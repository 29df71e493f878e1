// GBK <-> UTF-8 and GBK -> UTF-16 over 10 MB of text, against the C
// library's iconv.
#include <iconv.h>

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "base/clib/CodePage.h"

namespace {

constexpr size_t kTextBytes = 10 * 1024 * 1024;

// Mostly Chinese characters of the common GB2312 block, a fifth ASCII, as
// quote and trading texts are.
const std::string& GbkText() {
    // Built once, on the first call. The benchmarks call this while preparing arguments for
    // RunOurs or RunIconv, so the generation falls outside the timed loops.
    static const std::string text = [] {
        std::string s;
        s.reserve(kTextBytes);
        // The fixed seed gives the same text on each run with the same standard library.
        std::mt19937 rng(936);
        std::uniform_int_distribution<int> pick(0, 99);
        std::uniform_int_distribution<int> lead(0xB0, 0xD7);
        // The last GB2312 row used, 0xD7, has characters only up to trail byte 0xF9. Stopping
        // there for all rows keeps each pair a defined character; an undefined one could make
        // iconv fail.
        std::uniform_int_distribution<int> trail(0xA1, 0xF9);
        std::uniform_int_distribution<int> ascii(0x20, 0x7E);
        // Room for two bytes is required before each step, so the text never passes the reserved
        // size and never ends in half a character. It may end one byte short.
        while (s.size() + 2 <= kTextBytes) {
            // The fifth counts characters, not bytes: ASCII takes about one byte in nine.
            if (pick(rng) < 20) {
                s += static_cast<char>(ascii(rng));
            } else {
                s += static_cast<char>(lead(rng));
                s += static_cast<char>(trail(rng));
            }
        }
        return s;
    }();
    return text;
}

const std::string& Utf8Text() {
    static const std::string text = [] {
        const std::string& gbk = GbkText();
        // A two-byte GBK character becomes three bytes in UTF-8 and ASCII stays at one, so 3/2 of
        // the input size is enough; the 16 bytes are spare.
        std::string s(gbk.size() * 3 / 2 + 16, '\0');
        int n = clibGbkToUtf8(gbk.data(), static_cast<int>(gbk.size()), s.data(),
                              static_cast<int>(s.size()));
        // Cuts the zero filler off, so the reverse conversion reads only converted text.
        s.resize(static_cast<size_t>(n));
        return s;
    }();
    return text;
}

void RunIconv(benchmark::State& state, const char* to, const char* from, const std::string& in,
              size_t nOut) {
    iconv_t cd = iconv_open(to, from);
    // iconv_open reports failure as -1 cast to iconv_t, not as null.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv cannot convert");
        return;
    }
    std::vector<char> out(nOut);
    for (auto _ : state) {
        // iconv moves both pointers and lowers both counts as it works, so all four are set afresh
        // for each pass.
        char* pIn = const_cast<char*>(in.data());
        size_t nIn = in.size();
        char* pOut = out.data();
        size_t nLeft = out.size();
        // A call without input puts the descriptor back into its initial shift state.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // The result -1 covers malformed input, a cut-off character and a full output buffer.
        // Leaving by break, not return, still reaches iconv_close.
        if (iconv(cd, &pIn, &nIn, &pOut, &nLeft) == static_cast<size_t>(-1)) {
            state.SkipWithError("iconv failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// nOut counts elements of TOut, not bytes, while RunIconv takes bytes. That is why the UTF-16 pair
// passes size() here and size() * 2 there.
template <typename TOut, typename Fn>
void RunOurs(benchmark::State& state, Fn fn, const std::string& in, size_t nOut) {
    std::vector<TOut> out(nOut);
    for (auto _ : state) {
        int n = fn(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(nOut));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void BM_GbkToUtf8_Ours(benchmark::State& state) {
    RunOurs<char>(state, clibGbkToUtf8, GbkText(), GbkText().size() * 2);
}
void BM_GbkToUtf8_Ref(benchmark::State& state) {
    RunIconv(state, "UTF-8", "CP936", GbkText(), GbkText().size() * 2);
}
void BM_Utf8ToGbk_Ours(benchmark::State& state) {
    // Going back to GBK never lengthens this text, so the input size is enough for the output.
    RunOurs<char>(state, clibUtf8ToGbk, Utf8Text(), Utf8Text().size());
}
void BM_Utf8ToGbk_Ref(benchmark::State& state) {
    RunIconv(state, "CP936", "UTF-8", Utf8Text(), Utf8Text().size());
}
void BM_GbkToUcs2_Ours(benchmark::State& state) {
    RunOurs<WCHAR>(state, clibGbkToUcs2, GbkText(), GbkText().size());
}
void BM_GbkToUcs2_Ref(benchmark::State& state) {
    // Naming the byte order keeps iconv from putting a byte order mark in front.
    RunIconv(state, "UTF-16LE", "CP936", GbkText(), GbkText().size() * 2);
}

BENCHMARK(BM_GbkToUtf8_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GbkToUtf8_Ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToGbk_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToGbk_Ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GbkToUcs2_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GbkToUcs2_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
