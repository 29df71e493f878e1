// Packet bodies encoded and decoded by a session peer (zlib, then the
// session cipher: Blowfish through the cipher factory's framing, no digests)
// against zlib's compress and uncompress followed by Blowfish-ECB through
// OpenSSL's EVP on the same bytes. Both sides first copy the body into the
// buffer they work in, as a packet's buffer is filled before it is encoded.
// The peer keeps its zlib streams per thread; compress and uncompress make
// theirs for every call, which is most of their time on small bodies.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/TextBody.h"
#include "net/transport/skep/SkepPeer.h"
#include "tests/net/support/TestEngine.h"
#include "tests/support/OpenSslOracle.h"

namespace {

// Times the encoding and decoding of one text body at several sizes, by a CSkepPeer and by zlib
// plus an OpenSSL cipher under the same key. Keys, ciphers and, for decoding, the encoded input
// are prepared before the loops. Encoding and decoding work in place, so each pass first copies
// its input afresh. Throughput counts plain bytes in both directions, so the rates compare
// whatever the compressed size.
constexpr BYTE kCipherBlowfish = 9;
constexpr char kSessionKey[] = "0123456789abcdef";
// Room for a body that grows. For 64 KB zlib's worst case is 65569 bytes, 65576 once rounded up to
// whole cipher blocks, well within 65536 + 1024.
constexpr size_t kSlack = 1024;

std::vector<BYTE> Body(size_t n) {
    return benchsupport::TextBody(n);
}

// A peer keyed with the session key, on a model that is never started.
struct Keyed {
    // Members are initialised in the order they are declared, and each needs the one before it:
    // the model uses the resources and the peer uses the model. Keep that order.
    Keyed() : model(resources.Get(), 1, false), pPeer(new CTestPeer(model.Get())) {
        pPeer->SetSecurity(1, 0, kCipherBlowfish, 0, 0, 0, 0, nullptr);
        pPeer->GenerateKeyPair();
        BYTE ab[256] = {};
        std::memcpy(ab, kSessionKey, sizeof(kSessionKey) - 1);
        // The peer acts as both ends: the key is encrypted in place with its own public key, and
        // the result, n bytes long, goes back in through SetSessionKey. The array is larger than
        // the key because the encrypted form needs more room.
        int n = pPeer->OwnPublicEncrypt(ab, sizeof(kSessionKey) - 1, sizeof(ab));
        bReady = n > 0 && pPeer->SetSessionKey(ab, n);
    }
    // This body runs before the members are destroyed, so the peer is released while its model
    // still exists.
    ~Keyed() { pPeer->Release(nullptr, 0); }
    TestResources resources;
    TestModel model;
    CTestPeer* pPeer;
    bool bReady = false;
};

Keyed& Peer() {
    // Built once, on first use, and shared by the encode and decode benchmarks, so the key pair is
    // generated a single time.
    static Keyed s_keyed;
    return s_keyed;
}

void BM_EncodeBody_Ours(benchmark::State& state) {
    const std::vector<BYTE> plain = Body(static_cast<size_t>(state.range(0)));
    std::vector<BYTE> buffer(plain.size() + kSlack);
    CSkepPeer* pPeer = Peer().pPeer;
    // An error set before the loop makes the loop below run no passes.
    if (!Peer().bReady) state.SkipWithError("no session key");
    for (auto _ : state) {
        std::memcpy(buffer.data(), plain.data(), plain.size());
        // Declared inside the loop because EncodeBody gets their addresses; each pass must start
        // from the same values.
        int nZ = 0, nCipher = SKEPB_SESSION, nOut = 0;
        if (!pPeer->EncodeBody(buffer.data(), static_cast<int>(plain.size()),
                               static_cast<int>(buffer.size()), SKEPF_COMPRESS, &nZ, &nCipher,
                               &nOut)) {
            state.SkipWithError("encode failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_EncodeBody_Ref(benchmark::State& state) {
    const std::vector<BYTE> plain = Body(static_cast<size_t>(state.range(0)));
    std::vector<BYTE> buffer(plain.size() + kSlack);
    std::vector<BYTE> packed(plain.size() + kSlack);
    // Made outside the loop, so setting up the key is not part of the time.
    oracle::EcbCipher cipher("BF-ECB", reinterpret_cast<const uint8_t*>(kSessionKey),
                             sizeof(kSessionKey) - 1, true);
    if (!cipher.Ready()) state.SkipWithError("no BF-ECB");
    for (auto _ : state) {
        std::memcpy(buffer.data(), plain.data(), plain.size());
        // Capacity going in, compressed length coming out, so it has to be set again for each
        // pass.
        uLongf nPacked = packed.size();
        compress(packed.data(), &nPacked, buffer.data(), plain.size());
        // Blowfish works on blocks of 8 bytes, so the length is rounded up: 13 becomes 16, and 16
        // stays 16. The gap, 3 bytes in the first case, is zeroed before encryption.
        size_t nWhole = (nPacked + 7) / 8 * 8;
        std::memset(packed.data() + nPacked, 0, nWhole - nPacked);
        cipher.Run(packed.data(), nWhole, packed.data());
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_DecodeBody_Ours(benchmark::State& state) {
    const std::vector<BYTE> plain = Body(static_cast<size_t>(state.range(0)));
    std::vector<BYTE> encoded(plain.size() + kSlack);
    std::memcpy(encoded.data(), plain.data(), plain.size());
    CSkepPeer* pPeer = Peer().pPeer;
    // nZ, nCipher and nOut describe the encoded body; the loop passes them to DecodeBody just as
    // EncodeBody left them.
    int nZ = 0, nCipher = SKEPB_SESSION, nOut = 0;
    if (!Peer().bReady || !pPeer->EncodeBody(encoded.data(), static_cast<int>(plain.size()),
                                             static_cast<int>(encoded.size()), SKEPF_COMPRESS, &nZ,
                                             &nCipher, &nOut)) {
        state.SkipWithError("encode failed");
    }
    // As large as the encoding buffer, not just nOut bytes, since the decoded body is larger than
    // a well compressed one.
    std::vector<BYTE> buffer(encoded.size());
    for (auto _ : state) {
        std::memcpy(buffer.data(), encoded.data(), static_cast<size_t>(nOut));
        int nPlain = 0;
        if (!pPeer->DecodeBody(buffer.data(), nOut, static_cast<int>(buffer.size()), nZ, nCipher,
                               &nPlain)) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_DecodeBody_Ref(benchmark::State& state) {
    const std::vector<BYTE> plain = Body(static_cast<size_t>(state.range(0)));
    std::vector<BYTE> encoded(plain.size() + kSlack);
    uLongf nPacked = encoded.size();
    compress(encoded.data(), &nPacked, plain.data(), plain.size());
    // Only the cipher uses the rounded length. The loop gives uncompress nPacked, so the padding
    // never reaches zlib.
    size_t nWhole = (nPacked + 7) / 8 * 8;
    oracle::EcbCipher encipher("BF-ECB", reinterpret_cast<const uint8_t*>(kSessionKey),
                               sizeof(kSessionKey) - 1, true);
    oracle::EcbCipher decipher("BF-ECB", reinterpret_cast<const uint8_t*>(kSessionKey),
                               sizeof(kSessionKey) - 1, false);
    if (!encipher.Ready() || !decipher.Ready()) state.SkipWithError("no BF-ECB");
    encipher.Run(encoded.data(), nWhole, encoded.data());
    std::vector<BYTE> buffer(encoded.size());
    std::vector<BYTE> unpacked(plain.size() + kSlack);
    for (auto _ : state) {
        std::memcpy(buffer.data(), encoded.data(), nWhole);
        decipher.Run(buffer.data(), nWhole, buffer.data());
        // uncompress replaces the capacity with the decoded size, so it is restored in every pass.
        uLongf nPlain = unpacked.size();
        uncompress(unpacked.data(), &nPlain, buffer.data(), nPacked);
        benchmark::DoNotOptimize(unpacked.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

// Bodies of 1, 16 and 64 KB, each case repeated three times.
BENCHMARK(BM_EncodeBody_Ours)->Arg(1 << 10)->Arg(16 << 10)->Arg(64 << 10)->Repetitions(3);
BENCHMARK(BM_EncodeBody_Ref)->Arg(1 << 10)->Arg(16 << 10)->Arg(64 << 10)->Repetitions(3);
BENCHMARK(BM_DecodeBody_Ours)->Arg(1 << 10)->Arg(16 << 10)->Arg(64 << 10)->Repetitions(3);
BENCHMARK(BM_DecodeBody_Ref)->Arg(1 << 10)->Arg(16 << 10)->Arg(64 << 10)->Repetitions(3);
