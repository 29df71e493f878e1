// HTTP downloads of 50 MB from http_peer over loopback, with Content-Length
// and chunked: CWebSocket on a one-thread multiplexed-socket model against
// libcurl fetching the same URL into a buffer. Real time: the server is
// another process.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

#include "base/rsm/SysRSManager.h"
#include "net/transport/WebSocket.h"
#include "tests/support/PeerProcess.h"

namespace {

// Times whole downloads of one fixed size from a shared peer process, once through CWebSocket and
// once through libcurl. Both build the same URL from Peer and Path, and both reject a pass whose
// body is not exactly kDownload bytes, so a short transfer never counts as a fast one. The
// benchmark argument picks the framing: 0 for a stated length, 1 for chunked.
constexpr size_t kDownload = 50u << 20;

PeerProcess& Peer() {
    // Started by the first caller, ahead of its timed loop, and shared by every later run. It is
    // held by pointer and never deleted, so no destructor runs at exit.
    static PeerProcess* s_pPeer = [] {
        auto* p = new PeerProcess();
        p->Start(QIM_HTTP_PEER);
        return p;
    }();
    return *s_pPeer;
}

// The size is part of the path, for example "/len/52428800" or "/chunkedlen/52428800".
std::string Path(bool bChunked) {
    return (bChunked ? "/chunkedlen/" : "/len/") + std::to_string(kDownload);
}

void BM_Download_Ours(benchmark::State& state) {
    bool bChunked = state.range(0) != 0;
    CSysRSManager manager(nullptr);
    CPlexSockModel model(&manager, 1);
    if (!model.Startup()) {
        state.SkipWithError("no model");
        return;
    }
    CWebSocket web(&model, 10, 10, 10);
    // The limit of 64 MB has to stay above the 50 MB body; raise it together with kDownload.
    web.SetAnswerLimit(64u << 20);
    std::string url = "http://127.0.0.1:" + std::to_string(Peer().Port());
    std::string path = Path(bChunked);
    for (auto _ : state) {
        TClibArray<BYTE> answer;
        int nCode = web.GetPlain(nullptr, url.c_str(), path.c_str(), nullptr, answer);
        if (nCode != 0 || static_cast<size_t>(answer.GetSize()) != kDownload) {
            state.SkipWithError("the download failed");
            // Leaves by break rather than return, so that the model is still shut down below.
            break;
        }
    }
    model.Shutdown();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kDownload));
}

size_t Append(char* p, size_t nSize, size_t nCount, void* pUser) {
    static_cast<std::string*>(pUser)->append(p, nSize * nCount);
    // libcurl takes any count other than the one it passed in as a write error and aborts the
    // transfer.
    return nSize * nCount;
}

void BM_Download_Ref(benchmark::State& state) {
    bool bChunked = state.range(0) != 0;
    std::string url = "http://127.0.0.1:" + std::to_string(Peer().Port()) + Path(bChunked);
    CURL* pCurl = curl_easy_init();
    for (auto _ : state) {
        std::string body;
        curl_easy_setopt(pCurl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &Append);
        // The body is a new string in each pass, so its address has to be set again before every
        // transfer.
        curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(pCurl, CURLOPT_FORBID_REUSE, 1L);  // a connection per call, as ours
        CURLcode nCode = curl_easy_perform(pCurl);
        if (nCode != CURLE_OK || body.size() != kDownload) {
            state.SkipWithError(curl_easy_strerror(nCode));
            break;
        }
    }
    curl_easy_cleanup(pCurl);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kDownload));
}

}  // namespace

BENCHMARK(BM_Download_Ours)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Download_Ref)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
