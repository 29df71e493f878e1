// Throughput of each own cipher and digest on 64 MB against OpenSSL's, where
// OpenSSL has the algorithm (the table of cases at the end).
#include <benchmark/benchmark.h>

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

// The function-local static is built by its lambda on the first call, and every case then shares
// that one buffer. The cipher cases encipher it in place, so a later case reads what earlier ones
// left, not the starting pattern. No result is checked here, only timed. The 64 bytes past
// kBufferBytes give the framed ciphers room for output longer than their input.
std::vector<BYTE>& Buffer() {
    static std::vector<BYTE> s_Buffer = [] {
        std::vector<BYTE> b(kBufferBytes + 64);
        // Without the shift the bytes would repeat every 256. With it, each 512-byte stretch is
        // offset by one more: byte 0 is 0, byte 2 is 262 & 0xFF = 6, and byte 512 is 1.
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<BYTE>(i * 131 + (i >> 9));
        return b;
    }();
    return s_Buffer;
}

// Cases take a prefix of this key: 8 bytes for DES-ECB, 16 for most ciphers, 24 for DES-EDE3.
// CDesCipher is given a text key instead, which is enough because outputs are not compared between
// the two sides.
const BYTE kKey[32] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB,
                       0xCC, 0xDD, 0xEE, 0xF1, 0x02, 0x13, 0x24, 0x35, 0x46, 0x57, 0x68,
                       0x79, 0x8A, 0x9B, 0xAC, 0xBD, 0xCE, 0xDF, 0xE0, 0xF3, 0x04};

// Called after the timing loop, once iterations() holds the final count. The product is formed in
// 64 bits because it soon outgrows 32: 100 iterations of 67108848 bytes make 6710884800.
void Finish(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(kBufferBytes));
}

// Ciphers: the whole buffer enciphered in place per iteration.

template <int nMode>
void BM_OwnDes(benchmark::State& state) {
    // The object is made before the loop, so setting it up is not part of the measured time. The
    // same holds for the other own ciphers.
    CDesCipher des("benchmark key text", nMode);
    for (auto _ : state) {
        des.Encrypt(Buffer().data(), static_cast<int>(kBufferBytes));
        // Makes the compiler treat the buffer's bytes as observed, so it cannot drop or defer the
        // writes of an iteration whose output nothing reads.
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
        // Input and output are the same memory, so EncryptBuffer has to work in place. The
        // capacity passed is the full vector size, 64 bytes more than the input length.
        int n = cipher.EncryptBuffer(Buffer().data(), static_cast<int>(kBufferBytes),
                                     Buffer().data(), static_cast<int>(Buffer().size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void BM_OwnRc2(benchmark::State& state) {
    // 1024 is the same figure BM_OpenSslRc2 passes as nRc2Bits; change both together or the pair
    // no longer measures the same setting.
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

// nRc2Bits matters to the RC2 case alone; the others leave it at 0.
void RunOpenSslCipher(benchmark::State& state, const char* pszName, size_t nKey, int nRc2Bits = 0) {
    oracle::EcbCipher c(pszName, kKey, nKey, true, nRc2Bits);
    // An OpenSSL build or configuration may not offer an older cipher. Returning here reports the
    // case as an error instead of giving it a speed, and the remaining cases still run.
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
    // Two-key triple DES: 16 key bytes, the first 8 serving again for the third pass.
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
    // Sized from the module itself, so one runner serves digests of any length, and allocated
    // outside the loop so that the allocation is not timed.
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
    // clibMD5OfBuffer is a free function and not a THashModule, so this case has its own loop. 16
    // bytes is the size of an MD5 digest.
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
    // The standard SHA-1 starting state. It is set once and not reset between iterations, as only
    // the speed of the block function counts here.
    DWORD s[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    for (auto _ : state) {
        // The length is given in 64-byte blocks: 67108848 / 64 gives 1048575 whole blocks.
        Sha1BlocksPortable(s, Buffer().data(), kBufferBytes / 64, true);
        benchmark::DoNotOptimize(s);
    }
    Finish(state);
}
void BM_OwnSha224(benchmark::State& state) {
    // The flag picks the shorter digest of the family: true for SHA-224, false for SHA-256. TSHA4
    // below follows the same pattern with SHA-384 and SHA-512.
    TSHA2 h(true);
    RunHash(state, h);
}
void BM_OwnSha256(benchmark::State& state) {
    TSHA2 h(false);
    RunHash(state, h);
}
void BM_OwnSha256Portable(benchmark::State& state) {
    // The standard SHA-256 starting state, handled like the SHA-1 one above: the block function is
    // called directly, without a hash object.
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
        // The result object is created anew in each iteration, so its cost is inside the measured
        // time, whereas RunHash reuses one digest buffer.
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

// Each case as "BM_<Case>_Ours" and, where OpenSSL has the algorithm,
// "BM_<Case>_Ref", for the ratio printer; a reference two cases share runs
// under each name.
struct CCase {
    const char* pszName;
    void (*pfnOurs)(benchmark::State&);
    void (*pfnRef)(benchmark::State&);  // NULL: OpenSSL lacks the algorithm
};
// Modes 1 and 3 of CDesCipher are both set against three-key DES-EDE3, mode 2 against two-key
// DES-EDE. Names must stay unique, since they alone tell the registered cases apart.
const CCase kCases[] = {
    {"DesMode0", BM_OwnDes<0>, BM_OpenSslDes},
    {"DesMode1", BM_OwnDes<1>, BM_OpenSslDesEde3},
    {"DesMode2", BM_OwnDes<2>, BM_OpenSslDesEde},
    {"DesMode3", BM_OwnDes<3>, BM_OpenSslDesEde3},
    {"Blowfish", BM_OwnBlowfish, BM_OpenSslBlowfish},
    {"Rc2", BM_OwnRc2, BM_OpenSslRc2},
    {"Sm4", BM_OwnSm4, BM_OpenSslSm4},
    {"Rc5", BM_OwnRc5, nullptr},
    {"Rc6", BM_OwnRc6, nullptr},
    {"Idea", BM_OwnIdea, nullptr},
    {"Md2", BM_OwnMd2, nullptr},
    {"Md5", BM_OwnMd5, BM_OpenSslMd5},
    {"Md5Clib", BM_OwnClibMd5, BM_OpenSslMd5},
    {"Sha1Tsha", BM_OwnSha, BM_OpenSslSha1},
    {"Sha1", BM_OwnSha1, BM_OpenSslSha1},
    {"Sha1Portable", BM_OwnSha1Portable, BM_OpenSslSha1},
    {"Sha224", BM_OwnSha224, BM_OpenSslSha224},
    {"Sha256", BM_OwnSha256, BM_OpenSslSha256},
    {"Sha256Portable", BM_OwnSha256Portable, BM_OpenSslSha256},
    {"Sha384", BM_OwnSha384, BM_OpenSslSha384},
    {"Sha512", BM_OwnSha512, BM_OpenSslSha512},
    {"Sm3", BM_OwnSm3, BM_OpenSslSm3},
};

int Register() {
    for (const CCase& c : kCases) {
        const std::string strName = std::string("BM_") + c.pszName;
        // The joined name is a temporary that dies with this statement; the library keeps its own
        // copy. UseRealTime bases the rates on wall-clock time instead of CPU time.
        benchmark::RegisterBenchmark((strName + "_Ours").c_str(), c.pfnOurs)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        // A case without a reference gets its "_Ours" entry only, such as BM_Rc5_Ours. The 22
        // rows, 4 of them without a reference, thus register 40 benchmarks.
        if (c.pfnRef == nullptr) continue;
        benchmark::RegisterBenchmark((strName + "_Ref").c_str(), c.pfnRef)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return 0;
}

// The initializer exists for its side effect: it runs Register during static initialization, so
// the cases are known before main starts the benchmarks. The value itself is always 0.
const int g_nRegistered = Register();

}  // namespace
