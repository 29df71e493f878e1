// A 20 MB package fetched in 61,440-byte ranges from http_peer, report only:
// the range downloader (each next range queued from inside the notification,
// with the 50 ms pause between two jobs that its worker keeps) against
// libcurl fetching the same ranges over one kept-alive connection. The
// counter "pause_share" is the part of our time that the pauses take.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "SessionManager/HttpDownFile.h"
#include "tests/net/support/HttpPeer.h"
#include "tests/support/ScratchDir.h"

namespace {

using qim::mobile::CDownNotify;
using qim::mobile::CHttpDownFile;

constexpr int kPackageBytes = 20 << 20;
constexpr int kRange = 61440;
constexpr int kPauseMs = 50;

class CPeerFixture {
public:
    CPeerFixture() {
        std::string data(kPackageBytes, '\0');
        unsigned x = 1;
        for (char& ch : data) {
            x = x * 1103515245u + 12345u;
            ch = static_cast<char>(x >> 16);
        }
        ScratchDir::Write(m_dir / "pkg.bin", data);
        m_bOk = m_peer.Start({"files=" + m_dir.Path()});
        m_host = "127.0.0.1:" + std::to_string(m_peer.Port(0));
    }
    bool Ok() const { return m_bOk; }
    const std::string& Host() const { return m_host; }

private:
    ScratchDir m_dir;
    HttpPeer m_peer;
    bool m_bOk = false;
    std::string m_host;
};

CPeerFixture& Fixture() {
    static CPeerFixture s_fixture;
    return s_fixture;
}

// Chains the ranges until the whole package arrived or a range failed.
class Chain : public CDownNotify {
public:
    void RangeNotify(int, const char* pszPath, int nStatus, const char*, int nTotal, const BYTE*,
                     int nLength) override {
        std::lock_guard<std::mutex> lock(m_lock);
        if (nStatus != 206) {
            m_bDone = m_bFailed = true;
        } else {
            m_nGot += nLength;
            if (m_nGot < nTotal) {
                m_pDown->AddRangeJob(Fixture().Host().c_str(), pszPath, m_nGot, kRange);
            } else {
                m_bDone = true;
            }
        }
        m_cond.notify_all();
    }
    bool Run(CHttpDownFile* pDown) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_pDown = pDown;
        m_nGot = 0;
        m_bDone = m_bFailed = false;
        pDown->AddRangeJob(Fixture().Host().c_str(), "/files/pkg.bin", 0, kRange);
        m_cond.wait(lock, [this] { return m_bDone; });
        return !m_bFailed && m_nGot == kPackageBytes;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cond;
    CHttpDownFile* m_pDown = nullptr;
    int m_nGot = 0;
    bool m_bDone = false, m_bFailed = false;
};

void BM_HttpRanges20MB_Ours(benchmark::State& state) {
    if (!Fixture().Ok()) return state.SkipWithError("no http_peer");
    CSysRSManager manager(nullptr);
    Chain chain;
    CHttpDownFile down(&chain, &manager, 0);
    double fSeconds = 0;
    for (auto _ : state) {
        auto tStart = std::chrono::steady_clock::now();
        if (!chain.Run(&down)) state.SkipWithError("download failed");
        fSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count();
    }
    const double fJobs = (kPackageBytes + kRange - 1) / kRange;
    state.counters["pause_share"] =
        fSeconds > 0 ? fJobs * kPauseMs / 1000.0 * state.iterations() / fSeconds : 0;
}
BENCHMARK(BM_HttpRanges20MB_Ours)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t Count(char*, size_t nSize, size_t nItems, void* pUser) {
    *static_cast<size_t*>(pUser) += nSize * nItems;
    return nSize * nItems;
}

void BM_HttpRanges20MB_Ref(benchmark::State& state) {
    if (!Fixture().Ok()) return state.SkipWithError("no http_peer");
    CURL* pCurl = curl_easy_init();
    const std::string url = "http://" + Fixture().Host() + "/files/pkg.bin";
    curl_easy_setopt(pCurl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &Count);
    for (auto _ : state) {
        size_t nGot = 0;
        curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, &nGot);
        for (int nOffset = 0; nOffset < kPackageBytes; nOffset += kRange) {
            std::string range =
                std::to_string(nOffset) + "-" + std::to_string(nOffset + kRange - 1);
            curl_easy_setopt(pCurl, CURLOPT_RANGE, range.c_str());
            if (curl_easy_perform(pCurl) != CURLE_OK) {
                state.SkipWithError("curl failed");
                break;
            }
        }
        if (nGot != static_cast<size_t>(kPackageBytes)) state.SkipWithError("short");
    }
    curl_easy_cleanup(pCurl);
}
BENCHMARK(BM_HttpRanges20MB_Ref)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
