// Named calls and the large answer through the engine against inet_peer,
// beside references on the same peer process:
//
// - one echo call of 256 bytes under the session cipher at a time: the
//   engine (job, queue, synchronous wake) against a plain blocking socket
//   that sends the same request encoded once and reads its answer, and
//   against the bare session peer of the engine's connection carrying the
//   same transaction to a caller of its own (no job, no queue);
// - 64 calls in flight on an asynchronous queue against 64 serial calls on
//   the plain socket;
// - the 1 MiB answer in 16 compressed, Blowfish-enciphered fragments against
//   the plain socket receiving the same bytes, deciphering each fragment
//   with OpenSSL's EVP Blowfish and inflating it with zlib's uncompress.
//
// Real time throughout: the work happens on the engine's threads and in the
// peer process.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/ScratchHome.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAJob.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/families/TAClientMC.h"
#include "tests/peers/common/InetClient.h"
#include "tests/peers/inet_peer/InetClientKeys.h"
#include "tests/support/InetPeer.h"
#include "tests/support/OpenSslOracle.h"

using namespace inetpeer;
using qim::verav::IJob;

namespace {

// The size is checked at both ends of a call: PlainEcho compares it with the answer header's nRaw,
// the engine cases with the length of the job's Body. It also has to fit the 16-bit nRaw and
// nPacked fields of the header built in Session.
constexpr size_t kEchoSize = 256;
constexpr int kInFlight = 64;
// inet_peer's default session parameters: cipher type 9, no digests, hash 7.
constexpr int kSessionCipherType = 9;
constexpr int kSessionHash = 7;

// Gives the text up to its terminating zero. The peer's command line, the plain socket's coder and
// the decipher of the big answer all take the key from here, so the sides agree on it.
std::string PacketKey() {
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    return szKey;
}

const std::string& EchoBody() {
    // Built once and then shared, so no case pays for filling it inside its timed loop. The
    // letters repeat every 26 bytes: index 25 is 'z', index 26 is 'a' again, and the last one,
    // 255, is 'v'.
    static const std::string s_body = [] {
        std::string body(kEchoSize, '\0');
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>('a' + i % 26);
        return body;
    }();
    return s_body;
}

// The length is given because the option holds zero bytes: built from the bare literal, the string
// would end after the 4 letters and lose the 2 zeros that follow them.
const std::string kEchoOption("echo\0\0", 6);

// One inet_peer, an engine whose INET client went through its connect
// steps (touch, key exchange), and a plain socket keyed the same way.
class Session {
public:
    // The first call runs the whole setup and later calls return the same object, so the cases
    // share one peer process, one engine and one plain socket. A setup that failed is not tried
    // again; Ready() then stays false for each case. The cases call this before their loops, which
    // keeps the setup out of the measured time.
    static Session& Get() {
        static Session s_session;
        return s_session;
    }
    bool Ready() const { return m_bReady; }
    qim::verav::IEngine* Facade() { return m_pFacade; }
    qim::verav::IClient* Client() { return m_pClient; }
    qim::verav::IJobQueue* Sync() { return m_pSync; }
    qim::verav::IJobQueue* Async() { return m_pAsync; }
    CTAClientMC* MC() { return m_pMC; }
    peer::InetClient& Plain() { return m_plain; }
    // The echo request under the plain socket's session cipher, whole.
    const std::string& EchoPacket() const { return m_echoPacket; }

private:
    // Each step needs the one before it, and a failure returns at once with m_bReady still false.
    // The flag is set in the last statement, so Ready() means that both the engine's client and
    // the plain socket hold a session and that the echo packet is built.
    Session() {
        const std::string key = PacketKey();
        // The peer keeps no request journal here: a line written and flushed
        // per request would be most of its service time.
        if (InetPeer::KeyFolder().empty() ||
            !m_peer.Start(QIM_INET_PEER, {"--packet-key=" + key, "--idle=600", "--listeners=1",
                                          "--keydir=" + InetPeer::KeyFolder()})) {
            return;
        }
        // Can only be put together after Start, since the port is read from the running peer. The
        // certificate root is the same folder the peer got as its key directory.
        std::string config = "<TAEngine><HeartBeat TimeSpan=\"60\"/><CertRoot><Root Path=\"" +
                             InetPeer::KeyFolder() +
                             "\"/></CertRoot><ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" "
                             "Addr=\"127.0.0.1\" Port=\"" +
                             std::to_string(m_peer.Port()) +
                             "\"/></Cluster></ClusterGroup></TAEngine>";
        m_pFacade = CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()),
                                              BenchScratchHome(), "");
        char szError[128] = "";
        if (m_pFacade == nullptr || !m_pFacade->StartupEx(szError, sizeof(szError))) return;
        // The two queues differ in the last argument. After Execute on the first, the caller reads
        // the answer straight from the job; jobs of the second are collected with
        // GetQueuedCompletionJob.
        m_pSync = m_pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
        m_pAsync = m_pFacade->CreateJobQueue("InFlight", nullptr, nullptr, 0, 0);
        m_pClient = m_pFacade->CreateClient("CT_INET", 1);
        m_pMC = dynamic_cast<CTAClientMC*>(m_pClient);
        if (m_pMC == nullptr) return;
        m_pClient->Set("HaveBalance", 0);
        m_pClient->Set("IdentityInfo", "dev1", "build7", 40, "1.2.3", 7, 1, 2, 1, 0, "qim", "", "");
        m_pMC->Connect();
        // Polls the connect steps every 10 ms for up to 6000 rounds, about 60 seconds. The loop
        // also ends when the rounds run out, so the state is tested once more below.
        for (int i = 0; i < 6000 && m_pMC->GetStepState() != CTAClientMC::kStepReady; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (m_pMC->GetStepState() != CTAClientMC::kStepReady) return;

        // The plain socket: touch, key exchange, then the session cipher.
        m_plain.Coder().SetPacketKey(key);
        peer::InetAnswer answer;
        KeyBlock block;
        // A type-0 key of the default size: the peer refuses smaller ones.
        KeyExchange exchange(0, peer::kDefaultKeySizeIndex);
        std::string body, sessionKey;
        // The order of the chain is the protocol: the touch answer carries the key block, its
        // server key goes into the exchange body, and the answer to that gives the session key.
        // The || stops at the first step that fails. The answer object is used for both replies,
        // so the key block has to be read out before the second Receive.
        if (!m_plain.Connect(m_peer.Port()) || m_plain.Send(kTouchCommand, "", TouchBody()) == 0 ||
            !m_plain.Receive(&answer) || !ReadKeyBlock(answer.body, &block) ||
            !exchange.Body(block.serverKey, key, &body) ||
            m_plain.Send(kKeyExchangeCommand, "", body, 0, peer::kCipherBlowfish) == 0 ||
            !m_plain.Receive(&answer) || !exchange.SessionKey(answer.body, &sessionKey) ||
            !m_plain.Coder().SetSession(kSessionCipherType, sessionKey, false, false,
                                        kSessionHash)) {
            return;
        }
        std::string packed;
        // Has to follow SetSession, because the body is encoded under the session cipher. The
        // result is kept and sent unchanged for each plain echo, so the socket cases spend no time
        // on encoding.
        if (!m_plain.Coder().Encode(EchoBody(), 0, peer::kCipherSession, &packed)) return;
        peer::InetHeader h;
        h.nTransId = 1;
        h.nCommand = kCallCommand;
        h.nCipher = peer::kCipherSession;
        h.nOptionLength = static_cast<uint8_t>(kEchoOption.size());
        // nRaw is the length before encoding and nPacked the length after it; the reader of a
        // packet needs nPacked to know how many bytes follow the option.
        h.nRaw = static_cast<uint16_t>(EchoBody().size());
        h.nPacked = static_cast<uint16_t>(packed.size());
        m_echoPacket = peer::InetPacket(h, kEchoOption, packed);
        m_bReady = true;
    }

    // Declared ahead of m_plain, and members are destroyed in reverse order, so the peer process
    // object outlives the socket connected to it.
    PeerProcess m_peer;
    qim::verav::IEngine* m_pFacade = nullptr;
    qim::verav::IJobQueue* m_pSync = nullptr;
    qim::verav::IJobQueue* m_pAsync = nullptr;
    qim::verav::IClient* m_pClient = nullptr;
    CTAClientMC* m_pMC = nullptr;
    peer::InetClient m_plain;
    std::string m_echoPacket;
    bool m_bReady = false;
};

// The queue passed in decides whether Execute is used as a waiting call or as one of many in
// flight. An empty body is not set at all, as in the "big" call, which sends only its name. The
// caller releases the returned job.
IJob* NewCall(qim::verav::IJobQueue* pQueue, const char* pszName, const std::string& body) {
    Session& s = Session::Get();
    IJob* pJob = s.Facade()->CreateJob(s.Client(), "CTAJob_InetTQL", 0, 0, nullptr, pQueue);
    if (pJob == nullptr) return nullptr;
    pJob->Set("Name", pszName);
    if (!body.empty()) pJob->Set("Body", body.data(), static_cast<int>(body.size()));
    return pJob;
}

// The length starts at -1, so a Get that leaves it untouched cannot be mistaken for an answer of
// the expected size, nor for an empty one.
int BodyLength(IJob* pJob) {
    const BYTE* p = nullptr;
    int n = -1;
    pJob->Get("Body", &p, &n);
    return n;
}

// One packet as received, its body left coded; false on a failed read.
bool ReadPacket(peer::InetClient& plain, std::string* pHeader, std::string* pRest) {
    if (!plain.RecvBytes(peer::kInetHeaderSize, pHeader)) return false;
    peer::InetHeader h = peer::ReadInetHeader(reinterpret_cast<const uint8_t*>(pHeader->data()));
    // The option and the coded body arrive as one run of bytes, so the body starts nOptionLength
    // into *pRest. With an option of 6 bytes and a packed body of 256, 262 bytes are read. Reading
    // exactly this much leaves the socket at the start of the next header.
    return plain.RecvBytes(static_cast<size_t>(h.nOptionLength) + h.nPacked, pRest);
}

bool PlainEcho(peer::InetClient& plain, const std::string& packet, std::string* pHeader,
               std::string* pRest) {
    if (!plain.SendBytes(packet) || !ReadPacket(plain, pHeader, pRest)) return false;
    peer::InetHeader h = peer::ReadInetHeader(reinterpret_cast<const uint8_t*>(pHeader->data()));
    // Only the header is judged; the body has been read but stays coded. The time of this
    // reference therefore holds no deciphering of the answer.
    return h.nCommand == kCallCommand && h.nRaw == kEchoSize;
}

void BM_NamedCall_Ours(benchmark::State& state) {
    Session& s = Session::Get();
    // There is no return here because a benchmark skipped before its loop does not enter the loop
    // body; the statements after the loop still run.
    if (!s.Ready()) state.SkipWithError("no session");
    for (auto _ : state) {
        IJob* pJob = NewCall(s.Sync(), "echo", EchoBody());
        pJob->Execute();
        // The length is taken before Release, and the result is tested only after it, so a failed
        // echo gives its job back too.
        bool bOk = BodyLength(pJob) == static_cast<int>(kEchoSize);
        pJob->Release();
        if (!bOk) {
            state.SkipWithError("echo failed");
            break;
        }
    }
}

void BM_NamedCall_RefSocket(benchmark::State& state) {
    Session& s = Session::Get();
    if (!s.Ready()) state.SkipWithError("no session");
    std::string header, rest;
    for (auto _ : state) {
        if (!PlainEcho(s.Plain(), s.EchoPacket(), &header, &rest)) {
            state.SkipWithError("echo failed");
            break;
        }
    }
}

// A caller of its own on the engine's peer: the answer is decoded on the
// I/O thread and the waiting thread woken.
class BareCaller : public CSkepCaller {
public:
    explicit BareCaller(CSkepCliModel* pModel) { m_pCliModel = pModel; }
    void OnTransaction(IThdCtx*, CSkepPeer* pPeer, SKEP_TRANSACTION* pTrans) override {
        bool bOk = false;
        auto* pTAPeer = dynamic_cast<CTAPeer*>(pPeer);
        // A transaction that ends in another state skips the decoding and reports failure below,
        // which wakes the waiting thread at once instead of leaving it to its timeout.
        if (pTAPeer != nullptr && pTrans->nState == SKEPS_DONE) {
            SKEP_MSG* pAnswer = pTAPeer->TakeCompleteMessages(pTrans, FALSE);
            // The length counts the header and the option as well as the body, so it is compared
            // as a lower bound. The message chain is freed below whether or not decoding worked.
            bOk = pAnswer != nullptr && pTAPeer->DecodeAnswer(pTrans, pAnswer) &&
                  pAnswer->nLength >= peer::kInetHeaderSize + kEchoSize;
            m_pCliModel->FreeMsgChain(&pAnswer);
        }
        std::lock_guard<std::mutex> lock(m_lock);
        // 0 means still pending, 1 a good answer, -1 a failed one. It is written under the lock
        // that Wait holds while testing it, so the wake cannot fall between the test and the
        // sleep.
        m_nDone = bOk ? 1 : -1;
        m_wake.notify_one();
    }
    LONG AddRefCaller() override { return ++m_nRef; }
    LONG DelRefCaller() override { return --m_nRef; }
    // Reaching a count of zero frees nothing: the one instance is a function-local static and is
    // not owned by its references.
    void Delete() override {}
    // Has to run before SendRequest. Without it Wait would return at once on the result of the
    // previous call; run after the send, it could wipe out an answer that had already arrived.
    void Arm() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_nDone = 0;
    }
    bool Wait() {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate makes the wait ignore spurious wakes and return immediately when the
        // answer came first. After 5 seconds without one, m_nDone is still 0 and the call counts
        // as failed.
        m_wake.wait_for(lock, std::chrono::seconds(5), [this] { return m_nDone != 0; });
        return m_nDone > 0;
    }

private:
    std::atomic<LONG> m_nRef{1};
    std::mutex m_lock;
    std::condition_variable m_wake;
    int m_nDone = 0;
};

void BM_NamedCall_RefBarePeer(benchmark::State& state) {
    Session& s = Session::Get();
    if (!s.Ready()) state.SkipWithError("no session");
    auto* pPeer = s.Ready() ? dynamic_cast<CTAPeer*>(s.MC()->GetPeer(nullptr)) : nullptr;
    if (pPeer == nullptr) state.SkipWithError("no peer");
    // The session layer drops its reference after the delivery returns:
    // the caller outlives the case.
    static BareCaller caller(s.Ready() ? static_cast<qim::verav::Engine*>(s.Facade())->GetEngine()
                                       : nullptr);
    const int nEncryptLv = s.Ready() ? s.MC()->GetIdentity()->m_bEncryptLv : 0;
    for (auto _ : state) {
        SKEP_TRANSACTION* pTrans = pPeer->NewRequest(
            0, kCallCommand, 3, static_cast<DWORD>(kEchoOption.size()), TACipherModeOf(nEncryptLv));
        BYTE *pOption = nullptr, *pBody = nullptr;
        if (pTrans == nullptr || !CTABinaryJob::LocateRequest(pPeer, pTrans->m_pReqMsg, &pOption,
                                                              nullptr, &pBody, nullptr)) {
            state.SkipWithError("no transaction");
            break;
        }
        std::memcpy(pOption, kEchoOption.data(), kEchoOption.size());
        std::memcpy(pBody, EchoBody().data(), kEchoSize);
        // The message length is the distance from the start of the buffer to the body, plus the
        // body. If the body began 40 bytes in, the length would be 40 + 256 = 296.
        pTrans->m_pReqMsg->nLength =
            static_cast<DWORD>(pBody - pTrans->m_pReqMsg->m_pBuf) + static_cast<DWORD>(kEchoSize);
        pTrans->wFlags = 0;
        caller.Arm();
        if (!pPeer->SendRequest(pTrans, &caller) || !caller.Wait()) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    // Gives back the peer obtained once before the loop; the iterations share it.
    if (pPeer != nullptr) pPeer->Release(nullptr, 0);
}

void BM_Calls64InFlight_Ours(benchmark::State& state) {
    Session& s = Session::Get();
    if (!s.Ready()) state.SkipWithError("no session");
    std::vector<IJob*> jobs(kInFlight);
    for (auto _ : state) {
        // All 64 calls are started before the first one is collected, which is what puts them in
        // flight together.
        for (IJob*& pJob : jobs) {
            pJob = NewCall(s.Async(), "echo", EchoBody());
            pJob->Execute();
        }
        int nOk = 0;
        for (int i = 0; i < kInFlight; ++i) {
            int nError = 0;
            // Jobs are taken as the queue hands them out, so they are counted and not matched to
            // their slots. A null result ends the collection early, leaves nOk below 64 and so
            // fails the case.
            IJob* pGot = s.Async()->GetQueuedCompletionJob(10000, &nError);
            if (pGot == nullptr) break;
            nOk += BodyLength(pGot) == static_cast<int>(kEchoSize) ? 1 : 0;
            pGot->Release();
        }
        // Releases the pointers NewCall returned; the Release in the loop above belongs to the
        // pointer handed out by the queue.
        for (IJob* pJob : jobs)
            pJob->Release();
        if (nOk != kInFlight) {
            state.SkipWithError("calls failed");
            break;
        }
    }
    // One iteration is 64 calls, so the reported rate is calls per second, on the same scale as
    // the serial reference.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kInFlight);
}

void BM_Calls64InFlight_Ref(benchmark::State& state) {
    Session& s = Session::Get();
    if (!s.Ready()) state.SkipWithError("no session");
    std::string header, rest;
    for (auto _ : state) {
        // Each echo is read to its end before the next is sent, so one call at most is under way
        // on the socket.
        for (int i = 0; i < kInFlight; ++i) {
            if (!PlainEcho(s.Plain(), s.EchoPacket(), &header, &rest)) {
                state.SkipWithError("echo failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kInFlight);
}

// OpenSSL reads a Blowfish half most significant byte first, the peers
// least significant first: the 32-bit words are turned around EVP.
void SwapWords(uint8_t* p, size_t n) {
    // Bytes 01 02 03 04 become 04 03 02 01. A tail shorter than 4 bytes is left alone. The copies
    // through memcpy are needed because p follows an option of arbitrary length and may not be
    // aligned.
    for (size_t i = 0; i + 4 <= n; i += 4) {
        uint32_t w;
        std::memcpy(&w, p + i, 4);
        w = __builtin_bswap32(w);
        std::memcpy(p + i, &w, 4);
    }
}

void BM_BigAnswer_Ours(benchmark::State& state) {
    Session& s = Session::Get();
    if (!s.Ready()) state.SkipWithError("no session");
    for (auto _ : state) {
        IJob* pJob = NewCall(s.Sync(), "big", "");
        pJob->Execute();
        bool bOk = BodyLength(pJob) == kBigFragments * static_cast<int>(kBigFragmentSize);
        pJob->Release();
        if (!bOk) {
            state.SkipWithError("big answer failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigFragments *
                            static_cast<int64_t>(kBigFragmentSize));
}

void BM_BigAnswer_Ref(benchmark::State& state) {
    Session& s = Session::Get();
    if (!s.Ready()) state.SkipWithError("no session");
    const std::string key = PacketKey();
    // The big answer is deciphered under the packet key, not under the session key that the echo
    // packets use.
    oracle::EcbCipher decipher("BF-ECB", reinterpret_cast<const uint8_t*>(key.data()), key.size(),
                               false);
    if (!decipher.Ready()) state.SkipWithError("no BF-ECB");
    peer::InetHeader h;
    h.nTransId = 2;
    h.nCommand = kCallCommand;
    h.nOptionLength = 5;
    const std::string request = peer::InetPacket(h, std::string("big\0\0", 5), "");
    std::string header, rest;
    std::vector<uint8_t> plain(kBigFragmentSize);
    for (auto _ : state) {
        if (!s.Plain().SendBytes(request)) {
            state.SkipWithError("send failed");
            break;
        }
        size_t nTotal = 0;
        for (int i = 0; i < kBigFragments; ++i) {
            // Leaving the loop on a failed read or a failed inflate needs no report of its own:
            // nTotal then falls short and the check after the loop catches it.
            if (!ReadPacket(s.Plain(), &header, &rest)) break;
            peer::InetHeader a =
                peer::ReadInetHeader(reinterpret_cast<const uint8_t*>(header.data()));
            auto* p = reinterpret_cast<uint8_t*>(rest.data()) + a.nOptionLength;
            // Blowfish works on blocks of 8 bytes, so only whole blocks are deciphered: of 1003
            // packed bytes, 1000 are, and the last 3 are taken as they came. uncompress still gets
            // all 1003.
            const size_t nWhole = a.nPacked / 8 * 8;
            SwapWords(p, nWhole);
            decipher.Run(p, nWhole, p);
            SwapWords(p, nWhole);
            // uncompress reads this as the room in the buffer and overwrites it with the size
            // produced, so it has to be set again for each fragment.
            uLongf nPlain = plain.size();
            if (uncompress(plain.data(), &nPlain, p, a.nPacked) != Z_OK) break;
            nTotal += nPlain;
        }
        if (nTotal != kBigFragments * kBigFragmentSize) {
            state.SkipWithError("big answer failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigFragments *
                            static_cast<int64_t>(kBigFragmentSize));
}

}  // namespace

// Each case is run three times, and the library adds the mean, median and deviation of the runs.
// The repetitions reuse the one Session, so they measure calls on an established connection.
BENCHMARK(BM_NamedCall_Ours)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_NamedCall_RefSocket)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_NamedCall_RefBarePeer)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_Calls64InFlight_Ours)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_Calls64InFlight_Ref)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_BigAnswer_Ours)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_BigAnswer_Ref)->UseRealTime()->Repetitions(3);
