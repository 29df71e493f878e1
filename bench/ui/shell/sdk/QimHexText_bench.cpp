// Hex text of 16 MB both ways against OpenSSL's coder: OPENSSL_buf2hexstr
// (which also writes a ":" between bytes) and OPENSSL_hexstr2buf reading the
// same plain digits ours reads.
#include <benchmark/benchmark.h>
#include <openssl/crypto.h>

#include <random>
#include <string>
#include <vector>

#include "ui/shell/sdk/QimHexText.h"

namespace {

// Times encoding and decoding of one shared random buffer of 16,777,216 bytes, each with a
// reference beside it. Input builds the bytes on first use and HexInput encodes them once; the
// benchmarks fetch both before their loops, so that work is not timed.
constexpr size_t kBytes = 16 << 20;

const std::vector<uint8_t>& Input() {
    static const std::vector<uint8_t> s_bytes = [] {
        std::vector<uint8_t> bytes(kBytes);
        // The fixed seed gives the same bytes on each run, which keeps timings comparable.
        std::mt19937 rng(146);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(rng());
        return bytes;
    }();
    return s_bytes;
}

const std::string& HexInput() {
    static const std::string s_hex = QimHexText::hexStringFromData(Input());
    return s_hex;
}

void BM_HexEncode_Ours(benchmark::State& state) {
    const std::vector<uint8_t>& in = Input();
    for (auto _ : state) {
        std::string hex = QimHexText::hexStringFromData(in);
        benchmark::DoNotOptimize(hex.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_HexEncode_Ours)->Unit(benchmark::kMillisecond);

void BM_HexEncode_Ref(benchmark::State& state) {
    const std::vector<uint8_t>& in = Input();
    for (auto _ : state) {
        char* psz = OPENSSL_buf2hexstr(in.data(), static_cast<long>(in.size()));
        benchmark::DoNotOptimize(psz);
        // The string belongs to the caller and must go back through OPENSSL_free. Freeing inside
        // the loop also matches our side, whose std::string is destroyed on each pass.
        OPENSSL_free(psz);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_HexEncode_Ref)->Unit(benchmark::kMillisecond);

void BM_HexDecode_Ours(benchmark::State& state) {
    const std::string& hex = HexInput();
    for (auto _ : state) {
        std::vector<uint8_t> bytes = QimHexText::dataForHexString(hex);
        benchmark::DoNotOptimize(bytes.data());
    }
    // Counts decoded bytes, not the hex digits read, so the rate compares directly with encoding.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_HexDecode_Ours)->Unit(benchmark::kMillisecond);

void BM_HexDecode_Ref(benchmark::State& state) {
    const std::string& hex = HexInput();
    for (auto _ : state) {
        long nLength = 0;
        // Reads up to the terminating zero, hence c_str; the decoded length comes back in nLength.
        unsigned char* p = OPENSSL_hexstr2buf(hex.c_str(), &nLength);
        benchmark::DoNotOptimize(p);
        OPENSSL_free(p);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_HexDecode_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
