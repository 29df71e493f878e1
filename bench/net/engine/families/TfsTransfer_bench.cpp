// A 50 MB file through the file service of tfs_peer: CTAJob_TFSDownLoad,
// CTAJob_TFSDownLoadEx and CTAJob_TFSUpLoadEx through the engine's INET
// client (session steps done once), against a plain socket to the same peer
// process moving the same bytes in one stream.
//
// What the reference does is what both sides of the file service must do
// with the file, without the service's framing, blocks and job steps: the
// peer reads the file and digests it (the download header announces the
// digest) and the client writes what it receives to a new file while it
// digests it with OpenSSL's EVP MD5, then compares the digests; for the
// upload the client digests the file, then reads and sends it, and the peer
// digests what it received and stores it beside the name and renames it.
// File blocks travel without the session cipher in the service too.
//
// The peer's block is 32 KiB, and the engine's request buffer 64 KiB, so
// that an upload block is the peer's 32 KiB rather than the default
// buffer's 3.5 KiB. Real time: the work happens on the engine's threads and
// in the peer process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "bench/support/ScratchHome.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/families/TAClientMC.h"
#include "tests/peers/common/InetClient.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/support/KeyedPeer.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/ScratchDir.h"

using qim::verav::IJob;

namespace {

constexpr size_t kFileSize = 50 * 1000 * 1000;
constexpr size_t kPeerBlock = 32768;
constexpr size_t kChunk = 65536;
const char kRemoteDown[] = "down.bin";
const char kRemoteUp[] = "up.bin";

std::string PacketKey() {
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    return szKey;
}

std::string FileBytes() {
    std::string data(kFileSize, '\0');
    uint32_t n = 0x12345678;
    for (size_t i = 0; i < data.size(); i += 4) {
        n = n * 1664525 + 1013904223;  // varied bytes, as a real file's
        for (size_t j = 0; j < 4 && i + j < data.size(); ++j)
            data[i + j] = static_cast<char>(n >> (8 * j));
    }
    return data;
}

std::string HexUpper(const unsigned char* p, unsigned int n) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned int i = 0; i < n; ++i) {
        hex.push_back(kDigits[p[i] >> 4]);
        hex.push_back(kDigits[p[i] & 15]);
    }
    return hex;
}

// tfs_peer with the file in its root, and an engine whose INET client went
// through its session steps.
class Session {
public:
    static Session& Get() {
        static Session s_session;
        return s_session;
    }
    // The engine ends before the scratch folders and their 150 MB go.
    ~Session() {
        if (m_pClient != nullptr) m_pClient->Release();
        if (m_pSync != nullptr) m_pSync->Release();
        if (m_pFacade != nullptr) {
            m_pFacade->ShutDown(5);
            m_pFacade->Release();
        }
    }
    bool Ready() const { return m_bReady; }
    qim::verav::IEngine* Facade() { return m_pFacade; }
    qim::verav::IClient* Client() { return m_pClient; }
    qim::verav::IJobQueue* Sync() { return m_pSync; }
    unsigned short PlainPort() const { return m_peer.Port(1); }
    std::string Local(const char* pszName) const { return m_local / pszName; }
    std::string Remote(const char* pszName) const { return m_root / pszName; }

private:
    Session() {
        const std::string data = FileBytes();
        if (KeyedPeer::KeyFolder().empty() || m_root.Path().empty() || m_local.Path().empty() ||
            !ScratchDir::Write(Remote(kRemoteDown), data) ||
            !ScratchDir::Write(Local(kRemoteUp), data)) {
            return;
        }
        // No request journal: a line per block would be most of the peer's time.
        if (!m_peer.Start(QIM_TFS_PEER,
                          {"--packet-key=" + PacketKey(), "--idle=600", "--listeners=1",
                           "--keydir=" + KeyedPeer::KeyFolder(), "--files=" + m_root.Path(),
                           "--file-block=" + std::to_string(kPeerBlock)})) {
            return;
        }
        const std::string config =
            "<TAEngine><HeartBeat TimeSpan=\"60\"/><Packet ReqSegmentSize=\"65536\"/>"
            "<CertRoot><Root Path=\"" +
            KeyedPeer::KeyFolder() +
            "\"/></CertRoot><ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" "
            "Addr=\"127.0.0.1\" Port=\"" +
            std::to_string(m_peer.Port(0)) + "\"/></Cluster></ClusterGroup></TAEngine>";
        m_pFacade = CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()),
                                              BenchScratchHome(), "");
        char szError[128] = "";
        if (m_pFacade == nullptr || !m_pFacade->StartupEx(szError, sizeof(szError))) return;
        m_pSync = m_pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
        m_pClient = m_pFacade->CreateClient("CT_INET", 1);
        auto* pMC = dynamic_cast<CTAClientMC*>(m_pClient);
        if (pMC == nullptr) return;
        m_pClient->Set("HaveBalance", 0);
        m_pClient->Set("IdentityInfo", "dev1", "build7", 40, "1.2.3", 7, 1, 2, 1, 0, "qim", "", "");
        m_pClient->Set("LoginID", "");
        pMC->Connect();
        for (int i = 0; i < 6000 && pMC->GetStepState() != CTAClientMC::kStepReady; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_bReady = pMC->GetStepState() == CTAClientMC::kStepReady;
    }

    ScratchDir m_root;
    ScratchDir m_local;
    PeerProcess m_peer;
    qim::verav::IEngine* m_pFacade = nullptr;
    qim::verav::IJobQueue* m_pSync = nullptr;
    qim::verav::IClient* m_pClient = nullptr;
    bool m_bReady = false;
};

bool RunJob(const char* pszClass, const std::string& remote, const std::string& local,
            bool bUpload) {
    Session& s = Session::Get();
    IJob* pJob = s.Facade()->CreateJob(s.Client(), pszClass, 0, 0, nullptr, s.Sync());
    if (pJob == nullptr) return false;
    if (bUpload)
        pJob->Set("TFSParam", remote.c_str(), local.c_str(), 1);
    else
        pJob->Set("TFSParam", remote.c_str(), local.c_str());
    pJob->Execute();
    int nType = -1;
    pJob->Get("ErrType", &nType);
    pJob->Release();
    return nType == 0;
}

void Download(benchmark::State& state, const char* pszClass) {
    Session& s = Session::Get();
    if (!s.Ready()) state.SkipWithError("no session");
    const std::string local = s.Local("down.bin");
    for (auto _ : state) {
        std::remove(local.c_str());
        if (!RunJob(pszClass, kRemoteDown, local, false)) {
            state.SkipWithError("download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_TfsDownload_Ours(benchmark::State& state) {
    Download(state, "CTAJob_TFSDownLoad");
}

void BM_TfsDownloadEx_Ours(benchmark::State& state) {
    Download(state, "CTAJob_TFSDownLoadEx");
}

void BM_TfsUpload_Ours(benchmark::State& state) {
    Session& s = Session::Get();
    if (!s.Ready()) state.SkipWithError("no session");
    for (auto _ : state) {
        if (!RunJob("CTAJob_TFSUpLoadEx", kRemoteUp, s.Local(kRemoteUp), true)) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

// The plain transfers (tfs_peer's plain listener).

std::string PlainHead(char cOp, const std::string& remote) {
    std::string head(1, cOp);
    peer::Append16(&head, static_cast<uint16_t>(remote.size()));
    return head + remote;
}

bool PlainDownload(peer::InetClient& plain, const std::string& local) {
    std::string answer, chunk;
    if (!plain.SendBytes(PlainHead('G', kRemoteDown)) || !plain.RecvBytes(1 + 32 + 8, &answer) ||
        answer[0] != 0) {
        return false;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(answer.data());
    const uint64_t nSize = peer::Get32(p + 33) | static_cast<uint64_t>(peer::Get32(p + 37)) << 32;
    const int fd = open(local.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    EVP_MD_CTX* pCtx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(pCtx, EVP_md5(), nullptr);
    bool bOk = true;
    for (uint64_t nDone = 0; bOk && nDone < nSize;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, nSize - nDone));
        bOk = plain.RecvBytes(n, &chunk) && write(fd, chunk.data(), n) == static_cast<ssize_t>(n);
        EVP_DigestUpdate(pCtx, chunk.data(), n);
        nDone += n;
    }
    unsigned char ab[EVP_MAX_MD_SIZE];
    unsigned int nDigest = 0;
    EVP_DigestFinal_ex(pCtx, ab, &nDigest);
    EVP_MD_CTX_free(pCtx);
    bOk = close(fd) == 0 && bOk;
    return bOk && HexUpper(ab, nDigest) == answer.substr(1, 32);
}

bool PlainUpload(peer::InetClient& plain, const std::string& local) {
    const int fd = open(local.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string chunk(kChunk, '\0');
    EVP_MD_CTX* pCtx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(pCtx, EVP_md5(), nullptr);
    uint64_t nSize = 0;
    for (ssize_t n; (n = read(fd, chunk.data(), chunk.size())) > 0; nSize += static_cast<size_t>(n))
        EVP_DigestUpdate(pCtx, chunk.data(), static_cast<size_t>(n));
    unsigned char ab[EVP_MAX_MD_SIZE];
    unsigned int nDigest = 0;
    EVP_DigestFinal_ex(pCtx, ab, &nDigest);
    EVP_MD_CTX_free(pCtx);
    std::string head = PlainHead('P', kRemoteUp) + HexUpper(ab, nDigest);
    peer::Append32(&head, static_cast<uint32_t>(nSize));
    peer::Append32(&head, static_cast<uint32_t>(nSize >> 32));
    bool bOk = lseek(fd, 0, SEEK_SET) == 0 && plain.SendBytes(head);
    for (ssize_t n; bOk && (n = read(fd, chunk.data(), chunk.size())) > 0;)
        bOk = plain.SendBytes(chunk.substr(0, static_cast<size_t>(n)));
    close(fd);
    std::string answer;
    return bOk && plain.RecvBytes(1, &answer) && answer[0] == 0;
}

void PlainCase(benchmark::State& state, bool bUpload) {
    Session& s = Session::Get();
    if (!s.Ready()) state.SkipWithError("no session");
    peer::InetClient plain;
    plain.SetWaitMs(30000);
    if (!plain.Connect(s.PlainPort())) state.SkipWithError("no plain connection");
    const std::string local = s.Local(bUpload ? kRemoteUp : "plain.bin");
    for (auto _ : state) {
        if (!bUpload) std::remove(local.c_str());
        if (!(bUpload ? PlainUpload(plain, local) : PlainDownload(plain, local))) {
            state.SkipWithError("plain transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_TfsDownload_Ref(benchmark::State& state) {
    PlainCase(state, false);
}

void BM_TfsDownloadEx_Ref(benchmark::State& state) {
    PlainCase(state, false);
}

void BM_TfsUpload_Ref(benchmark::State& state) {
    PlainCase(state, true);
}

}  // namespace

BENCHMARK(BM_TfsDownload_Ours)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TfsDownload_Ref)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TfsDownloadEx_Ours)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TfsDownloadEx_Ref)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TfsUpload_Ours)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TfsUpload_Ref)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
