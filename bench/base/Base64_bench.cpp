// Base64 of 64 MB: ours against OpenSSL's block coder (the reference).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <random>
#include <vector>

#include "base/clib/Base64.h"

namespace {

constexpr int kDataSize = 64 << 20;  // 64 MB, a multiple of 3
constexpr int kTextSize = (kDataSize + 2) / 3 * 4;

const std::vector<unsigned char>& Data() {
    static const std::vector<unsigned char> data = [] {
        std::vector<unsigned char> v(kDataSize);
        std::mt19937 rng(1);
        for (auto& b : v)
            b = static_cast<unsigned char>(rng());
        return v;
    }();
    return data;
}

const std::vector<char>& Text() {
    static const std::vector<char> text = [] {
        std::vector<char> t(kTextSize + 1);
        clibBase64Encode(Data().data(), kDataSize, t.data(), kTextSize + 1);
        return t;
    }();
    return text;
}

// The inputs are built before the timed loops.
void BM_Base64Encode_Ours(benchmark::State& state) {
    Data();
    std::vector<char> out(kTextSize + 1);
    for (auto _ : state) {
        int n = clibBase64Encode(Data().data(), kDataSize, out.data(), kTextSize + 1);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * kDataSize);
}

void BM_Base64Encode_Ref(benchmark::State& state) {
    Data();
    std::vector<unsigned char> out(kTextSize + 1);
    for (auto _ : state) {
        int n = EVP_EncodeBlock(out.data(), Data().data(), kDataSize);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * kDataSize);
}

void BM_Base64Decode_Ours(benchmark::State& state) {
    Text();
    std::vector<unsigned char> out(kDataSize + 1);
    for (auto _ : state) {
        int n = clibBase64Decode(Text().data(), out.data(), kDataSize + 1);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * kDataSize);
}

void BM_Base64Decode_Ref(benchmark::State& state) {
    Text();
    std::vector<unsigned char> out(kDataSize + 3);
    const unsigned char* pText = reinterpret_cast<const unsigned char*>(Text().data());
    for (auto _ : state) {
        int n = EVP_DecodeBlock(out.data(), pText, kTextSize);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * kDataSize);
}

}  // namespace

BENCHMARK(BM_Base64Encode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Encode_Ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Decode_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Decode_Ref)->Unit(benchmark::kMillisecond);
