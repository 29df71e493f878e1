// Throughput of each own cipher and digest on 64 MB against OpenSSL's, where
// OpenSSL has the algorithm. Pairs are named "Own/X" and "OpenSSL/X"; after
// the runs the ratio own / OpenSSL of the best runs is printed for every pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/clib/Md5.h"
#include "crypto/symmetric/Blowfish.h"
#include "crypto/symmetric/DesCipher.h"
#include "crypto/symmetric/Idea.h"
#include "crypto/symmetric/Md2.h"
#include "crypto/symmetric/Md5.h"
#include "crypto/symmetric/Rc2.h"
#include "crypto/symmetric/Rc5.h"
#include "crypto/symmetric/Rc6.h"
#include "crypto/symmetric/Sha.h"
#include "crypto/symmetric/Sha2.h"
#include "crypto/symmetric/Sm3.h"
#include "crypto/symmetric/Sm4.h"
#include "tests/support/OpenSslOracle.h"

namespace {

// 64 MB cut to whole 24- and 16-byte units.
constexpr size_t kBufferBytes = (64u << 20) / 48 * 48;

std::vector<BYTE>& Buffer() {
    static std::vector<BYTE> s_Buffer = [] {
        std::vector<BYTE> b(kBufferBytes + 64);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<BYTE>(i * 131 + (i >> 9));
        return b;
    }();
    return s_Buffer;
}

const BYTE kKey[32] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB,
                       0xCC, 0xDD, 0xEE, 0xF1, 0x02, 0x13, 0x24, 0x35, 0x46, 0x57, 0x68,
                       0x79, 0x8A, 0x9B, 0xAC, 0xBD, 0xCE, 0xDF, 0xE0, 0xF3, 0x04};

void Finish(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kBufferBytes));
}

// Ciphers: the whole buffer enciphered in place per iteration.

void BM_OwnDes(benchmark::State& state) {
    CDesCipher des("benchmark key text", static_cast<int>(state.range(0)));
    for (auto _ : state) {
        des.Encrypt(Buffer().data(), static_cast<int>(kBufferBytes));
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void BM_OwnBlowfish(benchmark::State& state) {
    CBlowfish bf(kKey, 16);
    for (auto _ : state) {
        bf.Encrypt(Buffer().data(), static_cast<int>(kBufferBytes));
        benchmark::ClobberMemory();
    }
    Finish(state);
}

template <class Cipher>
void RunFramed(benchmark::State& state, Cipher& cipher) {
    for (auto _ : state) {
        int n = cipher.EncryptBuffer(Buffer().data(), static_cast<int>(kBufferBytes),
                                     Buffer().data(), static_cast<int>(Buffer().size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void BM_OwnRc2(benchmark::State& state) {
    TRC2 c(kKey, 16, 1024);
    RunFramed(state, c);
}
void BM_OwnRc5(benchmark::State& state) {
    TRC5 c(kKey, 16, 12);
    RunFramed(state, c);
}
void BM_OwnRc6(benchmark::State& state) {
    TRC6 c(kKey, 16, 20);
    RunFramed(state, c);
}
void BM_OwnIdea(benchmark::State& state) {
    TIDEA c(kKey);
    RunFramed(state, c);
}
void BM_OwnSm4(benchmark::State& state) {
    TSM4 c(kKey, 16);
    RunFramed(state, c);
}

void RunOpenSslCipher(benchmark::State& state, const char* pszName, size_t nKey, int nRc2Bits = 0) {
    oracle::EcbCipher c(pszName, kKey, nKey, true, nRc2Bits);
    if (!c.Ready()) {
        state.SkipWithError("cipher not available");
        return;
    }
    for (auto _ : state) {
        c.Run(Buffer().data(), kBufferBytes, Buffer().data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void BM_OpenSslDes(benchmark::State& state) {
    RunOpenSslCipher(state, "DES-ECB", 8);
}
void BM_OpenSslDesEde(benchmark::State& state) {
    RunOpenSslCipher(state, "DES-EDE-ECB", 16);
}
void BM_OpenSslDesEde3(benchmark::State& state) {
    RunOpenSslCipher(state, "DES-EDE3-ECB", 24);
}
void BM_OpenSslBlowfish(benchmark::State& state) {
    RunOpenSslCipher(state, "BF-ECB", 16);
}
void BM_OpenSslRc2(benchmark::State& state) {
    RunOpenSslCipher(state, "RC2-ECB", 16, 1024);
}
void BM_OpenSslSm4(benchmark::State& state) {
    RunOpenSslCipher(state, "SM4-ECB", 16);
}

// Digests: the whole buffer per iteration.

void RunHash(benchmark::State& state, THashModule& h) {
    std::vector<BYTE> digest(static_cast<size_t>(h.DigestSize()));
    for (auto _ : state) {
        h.CalculateDigest(digest.data(), Buffer().data(), static_cast<UINT>(kBufferBytes));
        benchmark::DoNotOptimize(digest.data());
    }
    Finish(state);
}

void BM_OwnMd2(benchmark::State& state) {
    TMD2 h;
    RunHash(state, h);
}
void BM_OwnMd5(benchmark::State& state) {
    TMD5 h;
    RunHash(state, h);
}
void BM_OwnClibMd5(benchmark::State& state) {
    BYTE digest[16];
    for (auto _ : state) {
        clibMD5OfBuffer(Buffer().data(), static_cast<int>(kBufferBytes), digest);
        benchmark::DoNotOptimize(digest);
    }
    Finish(state);
}
void BM_OwnSha(benchmark::State& state) {
    TSHA h;
    RunHash(state, h);
}
void BM_OwnSha1(benchmark::State& state) {
    TSHA1 h;
    RunHash(state, h);
}
void BM_OwnSha1Portable(benchmark::State& state) {
    DWORD s[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    for (auto _ : state) {
        Sha1BlocksPortable(s, Buffer().data(), kBufferBytes / 64, true);
        benchmark::DoNotOptimize(s);
    }
    Finish(state);
}
void BM_OwnSha224(benchmark::State& state) {
    TSHA2 h(true);
    RunHash(state, h);
}
void BM_OwnSha256(benchmark::State& state) {
    TSHA2 h(false);
    RunHash(state, h);
}
void BM_OwnSha256Portable(benchmark::State& state) {
    DWORD s[8] = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au,
                  0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u};
    for (auto _ : state) {
        Sha256TransformPortable(s, Buffer().data(), kBufferBytes / 64);
        benchmark::DoNotOptimize(s);
    }
    Finish(state);
}
void BM_OwnSha384(benchmark::State& state) {
    TSHA4 h(true);
    RunHash(state, h);
}
void BM_OwnSha512(benchmark::State& state) {
    TSHA4 h(false);
    RunHash(state, h);
}
void BM_OwnSm3(benchmark::State& state) {
    TSM3 h;
    RunHash(state, h);
}

void RunOpenSslHash(benchmark::State& state, const char* pszName) {
    for (auto _ : state) {
        auto d = oracle::Digest(pszName, Buffer().data(), kBufferBytes);
        benchmark::DoNotOptimize(d.data());
    }
    Finish(state);
}

void BM_OpenSslMd5(benchmark::State& state) {
    RunOpenSslHash(state, "MD5");
}
void BM_OpenSslSha1(benchmark::State& state) {
    RunOpenSslHash(state, "SHA1");
}
void BM_OpenSslSha224(benchmark::State& state) {
    RunOpenSslHash(state, "SHA224");
}
void BM_OpenSslSha256(benchmark::State& state) {
    RunOpenSslHash(state, "SHA256");
}
void BM_OpenSslSha384(benchmark::State& state) {
    RunOpenSslHash(state, "SHA384");
}
void BM_OpenSslSha512(benchmark::State& state) {
    RunOpenSslHash(state, "SHA512");
}
void BM_OpenSslSm3(benchmark::State& state) {
    RunOpenSslHash(state, "SM3");
}

// Own benchmark name -> the OpenSSL benchmark it is compared with.
const std::pair<const char*, const char*> kPairs[] = {
    {"Own/DES mode 0", "OpenSSL/DES-ECB"},
    {"Own/DES mode 1", "OpenSSL/DES-EDE3-ECB"},
    {"Own/DES mode 2", "OpenSSL/DES-EDE-ECB"},
    {"Own/DES mode 3", "OpenSSL/DES-EDE3-ECB"},
    {"Own/Blowfish", "OpenSSL/BF-ECB"},
    {"Own/RC2", "OpenSSL/RC2-ECB"},
    {"Own/SM4", "OpenSSL/SM4-ECB"},
    {"Own/MD5 (TMD5)", "OpenSSL/MD5"},
    {"Own/MD5 (clibMD5)", "OpenSSL/MD5"},
    {"Own/SHA-1 (TSHA)", "OpenSSL/SHA1"},
    {"Own/SHA-1 (TSHA1)", "OpenSSL/SHA1"},
    {"Own/SHA-1 portable", "OpenSSL/SHA1"},
    {"Own/SHA-224", "OpenSSL/SHA224"},
    {"Own/SHA-256", "OpenSSL/SHA256"},
    {"Own/SHA-256 portable", "OpenSSL/SHA256"},
    {"Own/SHA-384", "OpenSSL/SHA384"},
    {"Own/SHA-512", "OpenSSL/SHA512"},
    {"Own/SM3", "OpenSSL/SM3"},
};

void Register() {
    auto Add = [](const char* pszName, void (*pfn)(benchmark::State&)) {
        // The machine is shared: the best of three runs is reported.
        return benchmark::RegisterBenchmark(pszName, pfn)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(3)
            ->DisplayAggregatesOnly(true)
            ->ComputeStatistics("max", [](const std::vector<double>& v) {
                return *std::max_element(v.begin(), v.end());
            });
    };
    const char* kDesNames[] = {"Own/DES mode 0", "Own/DES mode 1", "Own/DES mode 2",
                               "Own/DES mode 3"};
    for (int nMode = 0; nMode < 4; ++nMode)
        Add(kDesNames[nMode], BM_OwnDes)->Arg(nMode);
    Add("OpenSSL/DES-ECB", BM_OpenSslDes);
    Add("OpenSSL/DES-EDE-ECB", BM_OpenSslDesEde);
    Add("OpenSSL/DES-EDE3-ECB", BM_OpenSslDesEde3);
    Add("Own/Blowfish", BM_OwnBlowfish);
    Add("OpenSSL/BF-ECB", BM_OpenSslBlowfish);
    Add("Own/RC2", BM_OwnRc2);
    Add("OpenSSL/RC2-ECB", BM_OpenSslRc2);
    Add("Own/SM4", BM_OwnSm4);
    Add("OpenSSL/SM4-ECB", BM_OpenSslSm4);
    Add("Own/RC5", BM_OwnRc5);
    Add("Own/RC6", BM_OwnRc6);
    Add("Own/IDEA", BM_OwnIdea);
    Add("Own/MD2", BM_OwnMd2);
    Add("Own/MD5 (TMD5)", BM_OwnMd5);
    Add("Own/MD5 (clibMD5)", BM_OwnClibMd5);
    Add("OpenSSL/MD5", BM_OpenSslMd5);
    Add("Own/SHA-1 (TSHA)", BM_OwnSha);
    Add("Own/SHA-1 (TSHA1)", BM_OwnSha1);
    Add("Own/SHA-1 portable", BM_OwnSha1Portable);
    Add("OpenSSL/SHA1", BM_OpenSslSha1);
    Add("Own/SHA-224", BM_OwnSha224);
    Add("OpenSSL/SHA224", BM_OpenSslSha224);
    Add("Own/SHA-256", BM_OwnSha256);
    Add("Own/SHA-256 portable", BM_OwnSha256Portable);
    Add("OpenSSL/SHA256", BM_OpenSslSha256);
    Add("Own/SHA-384", BM_OwnSha384);
    Add("OpenSSL/SHA384", BM_OpenSslSha384);
    Add("Own/SHA-512", BM_OwnSha512);
    Add("OpenSSL/SHA512", BM_OpenSslSha512);
    Add("Own/SM3", BM_OwnSm3);
    Add("OpenSSL/SM3", BM_OpenSslSm3);
}

// Keeps the throughput of every run for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            auto it = run.counters.find("bytes_per_second");
            if (it == run.counters.end() || run.error_occurred) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "max") continue;
            std::string sName = run.run_name.function_name;
            m_Rates[sName] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf("\n%-22s %12s %12s %8s\n", "own vs OpenSSL", "own MB/s", "OpenSSL MB/s",
                    "ratio");
        for (const auto& [pszOwn, pszOther] : kPairs) {
            auto a = m_Rates.find(pszOwn), b = m_Rates.find(pszOther);
            if (a == m_Rates.end() || b == m_Rates.end() || b->second <= 0) continue;
            std::printf("%-22s %12.1f %12.1f %7.2fx\n", pszOwn + 4, a->second / 1e6,
                        b->second / 1e6, a->second / b->second);
        }
        for (const char* pszOnly : {"Own/RC5", "Own/RC6", "Own/IDEA", "Own/MD2"}) {
            auto a = m_Rates.find(pszOnly);
            if (a != m_Rates.end()) {
                std::printf("%-22s %12.1f %12s %8s\n", pszOnly + 4, a->second / 1e6, "-", "-");
            }
        }
    }

private:
    std::map<std::string, double> m_Rates;
};

}  // namespace

int main(int argc, char** argv) {
    oracle::LoadProviders();
    Register();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
