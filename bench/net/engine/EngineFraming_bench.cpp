// The family-11 framing of an engine peer: a request of 1, 16 or 60 KB
// built, compressed and enciphered (Blowfish with the packet key, cipher 2,
// or triple DES, cipher 3), then read back as an answer (deciphered and
// inflated), against zlib's compress2 and uncompress with OpenSSL's EVP
// Blowfish or triple DES on the same bytes. Both sides start from the plain
// body and end with it decoded.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ScratchHome.h"
#include "bench/support/TextBody.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TAJob.h"
#include "net/engine/base/TAPeer.h"
#include "net/transport/skep/SkepTypes.h"
#include "tests/support/OpenSslOracle.h"

namespace {

constexpr char kDesKey[] = "frame-des-key";
constexpr char kDesKey24[] = "0123456789abcdefghijklmn";
constexpr WORD kCommand = 9803;
constexpr size_t kSlack = 1024;

std::vector<BYTE> Body(size_t n) {
    return benchsupport::TextBody(n);
}

// An engine peer with the packet key and the triple-DES key, never connected.
struct Framing {
    Framing() {
        pFacade = CTAEngine::CreateInstance(nullptr, 0, BenchScratchHome(), "");
        pEngine = static_cast<qim::verav::Engine*>(pFacade)->GetEngine();
        pEngine->AddCluster(1, false);
        char szError[128];
        if (!pFacade->StartupEx(szError, sizeof(szError))) return;
        pClient = pEngine->CreateClient("CT_INET", 1);
        pPeer = pClient != nullptr ? pEngine->NewPeer(pClient) : nullptr;
        if (pPeer != nullptr) pPeer->SetDesKey(kDesKey, 3);
    }
    qim::verav::IEngine* pFacade = nullptr;
    CTAEngine* pEngine = nullptr;
    CTAClient* pClient = nullptr;
    CTAPeer* pPeer = nullptr;
};

Framing& Get() {
    static Framing s_framing;
    return s_framing;
}

// Encode as a request, decode as an answer; false on a failure.
bool RoundTrip(Framing& f, const std::vector<BYTE>& body, int nCipher) {
    SKEP_TRANSACTION* pTrans = f.pPeer->NewRequest(0, kCommand, kTARequestBufferClass, 0,
                                                   TACipherModeOf(nCipher == 2 ? 1 : 0));
    if (pTrans == nullptr) return false;
    SKEP_MSG* pReq = pTrans->m_pReqMsg;
    if (nCipher == 3) pReq->m_pBuf[0] = static_cast<BYTE>((3 << 6) | kTAFamilyInet);
    BYTE* pBody = nullptr;
    DWORD nCapacity = 0;
    if (!CTABinaryJob::LocateRequest(f.pPeer, pReq, nullptr, nullptr, &pBody, &nCapacity) ||
        nCapacity < body.size()) {
        f.pPeer->FreeTransaction(pTrans);
        return false;
    }
    std::memcpy(pBody, body.data(), body.size());
    pReq->nLength = static_cast<DWORD>(pBody - pReq->m_pBuf + body.size());
    pTrans->wFlags = SKEPF_COMPRESS;
    bool bOk = f.pPeer->EncodeRequest(pTrans, pReq) != FALSE;
    SKEP_MSG* pAnswer = bOk ? f.pEngine->NewMsg(SPBUFT_NULL) : nullptr;
    if (pAnswer != nullptr && f.pEngine->GrowMsgBuffer(pAnswer, pReq->nLength, 0)) {
        std::memcpy(pAnswer->m_pBuf, pReq->m_pBuf, pReq->nLength);
        pAnswer->nLength = pReq->nLength;
        bOk = f.pPeer->DecodeAnswer(nullptr, pAnswer) != FALSE;
        DWORD nOption = 0, nBody = 0;
        BYTE *pOption = nullptr, *pPlain = nullptr;
        bOk = bOk &&
              CTAFamily::LocateAnswer(kTAFamilyInet, pAnswer->m_pBuf, pAnswer->nLength, &nOption,
                                      &nBody, &pOption, &pPlain) &&
              nBody == body.size();
        benchmark::DoNotOptimize(pPlain);
    } else {
        bOk = false;
    }
    if (pAnswer != nullptr) f.pEngine->FreeMsgChain(&pAnswer);
    f.pPeer->FreeTransaction(pTrans);
    return bOk;
}

void Ours(benchmark::State& state, int nCipher) {
    Framing& f = Get();
    if (f.pPeer == nullptr) state.SkipWithError("no peer");
    const std::vector<BYTE> body = Body(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        if (!RoundTrip(f, body, nCipher)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Ref(benchmark::State& state, const char* pszCipher, const uint8_t* pKey, size_t nKey,
         size_t nUnit) {
    const std::vector<BYTE> body = Body(static_cast<size_t>(state.range(0)));
    oracle::EcbCipher encipher(pszCipher, pKey, nKey, true);
    oracle::EcbCipher decipher(pszCipher, pKey, nKey, false);
    if (!encipher.Ready() || !decipher.Ready()) state.SkipWithError("no cipher");
    std::vector<BYTE> buffer(body.size() + kSlack);
    std::vector<BYTE> packed(compressBound(body.size()) + kSlack);
    std::vector<BYTE> plain(body.size() + kSlack);
    for (auto _ : state) {
        std::memcpy(buffer.data(), body.data(), body.size());
        uLongf nPacked = packed.size();
        compress2(packed.data(), &nPacked, buffer.data(), body.size(), Z_DEFAULT_COMPRESSION);
        size_t nWhole = (nPacked + nUnit - 1) / nUnit * nUnit;
        std::memset(packed.data() + nPacked, 0, nWhole - nPacked);
        encipher.Run(packed.data(), nWhole, packed.data());
        decipher.Run(packed.data(), nWhole, packed.data());
        uLongf nPlain = plain.size();
        uncompress(plain.data(), &nPlain, packed.data(), nWhole);
        if (nPlain != body.size()) {
            state.SkipWithError("round trip failed");
            break;
        }
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_FrameBlowfish_Ours(benchmark::State& state) {
    Ours(state, 2);
}

void BM_FrameBlowfish_Ref(benchmark::State& state) {
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    Ref(state, "BF-ECB", reinterpret_cast<const uint8_t*>(szKey), std::strlen(szKey), 8);
}

void BM_FrameDes3_Ours(benchmark::State& state) {
    Ours(state, 3);
}

void BM_FrameDes3_Ref(benchmark::State& state) {
    // Triple DES in 48-byte units, as the peer enciphers them.
    Ref(state, "DES-EDE3-ECB", reinterpret_cast<const uint8_t*>(kDesKey24), 24, 48);
}

}  // namespace

BENCHMARK(BM_FrameBlowfish_Ours)->Arg(1 << 10)->Arg(16 << 10)->Arg(60 << 10)->Repetitions(3);
BENCHMARK(BM_FrameBlowfish_Ref)->Arg(1 << 10)->Arg(16 << 10)->Arg(60 << 10)->Repetitions(3);
BENCHMARK(BM_FrameDes3_Ours)->Arg(1 << 10)->Arg(16 << 10)->Arg(60 << 10)->Repetitions(3);
BENCHMARK(BM_FrameDes3_Ref)->Arg(1 << 10)->Arg(16 << 10)->Arg(60 << 10)->Repetitions(3);
