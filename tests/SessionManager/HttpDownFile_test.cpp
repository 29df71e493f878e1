// The HTTP range downloader against http_peer's byte-range mode: ranges
// chained from inside the notification over one kept connection, the Host
// header with its port, ETag or Last-Modified, "Connection: close" in mixed
// case, a stop with jobs queued, and answers refused before their bytes are
// handed on (no or bad Content-Length, a head that never ends, a body cut
// short, a whole file where a range was asked). The one-shot GET answers
// the client's code for a body cut short.
#include "SessionManager/HttpDownFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/transport/HttpAnswer.h"
#include "tests/net/support/HttpPeer.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ZipMaker.h"

namespace {

using qim::mobile::CDownNotify;
using qim::mobile::CHttpDownFile;

struct Result {
    int nJobId;
    std::string path;
    int nStatus;
    std::string etag;
    int nTotal;
    std::string data;
};

// Records every notification; with a chain set, asks for the next range of
// the file from inside the notification until the total is reached.
class Recorder : public CDownNotify {
public:
    void RangeNotify(int nJobId, const char* pszPath, int nStatus, const char* pszETag, int nTotal,
                     const BYTE* pData, int nLength) override {
        std::string data(reinterpret_cast<const char*>(pData), static_cast<size_t>(nLength));
        std::lock_guard<std::mutex> lock(m_lock);
        m_results.push_back({nJobId, pszPath, nStatus, pszETag, nTotal, data});
        if (m_pChain != nullptr && (nStatus == 206 || nStatus == 200)) {
            m_assembled += data;
            if (static_cast<int>(m_assembled.size()) < nTotal)
                m_pChain->AddRangeJob(m_host.c_str(), pszPath, static_cast<int>(m_assembled.size()),
                                      61440);
        }
        m_cond.notify_all();
    }
    // Waits until n results came (30 s at most).
    std::vector<Result> Wait(size_t n) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_cond.wait_for(lock, std::chrono::seconds(30), [&] { return m_results.size() >= n; });
        return m_results;
    }
    void Chain(CHttpDownFile* p, const std::string& host) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_pChain = p;
        m_host = host;
    }
    std::string Assembled() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_assembled;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cond;
    std::vector<Result> m_results;
    CHttpDownFile* m_pChain = nullptr;
    std::string m_host, m_assembled;
};

class HttpDownFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_file = zipmaker::Bytes(150000, 3);
        ASSERT_TRUE(ScratchDir::Write(m_dir / "pkg.bin", m_file));
        ASSERT_TRUE(m_peer.Start({"files=" + m_dir.Path()}));
        m_host = "127.0.0.1:" + std::to_string(m_peer.Port(0));
    }
    int Connections() {
        std::vector<std::string> lines = m_peer.Records(0);
        return static_cast<int>(std::count(lines.begin(), lines.end(), "CONN"));
    }

    ScratchDir m_dir;
    HttpPeer m_peer;
    CSysRSManager m_manager{nullptr};
    std::string m_file, m_host;
};

TEST_F(HttpDownFileTest, RangesChainedOverOneConnection) {
    Recorder recorder;
    {
        CHttpDownFile down(&recorder, &m_manager, 0);
        recorder.Chain(&down, m_host);
        int nId = down.AddRangeJob(m_host.c_str(), "/files/pkg.bin", 0, 61440);
        EXPECT_EQ(nId, 1);
        std::vector<Result> results = recorder.Wait(3);
        ASSERT_EQ(results.size(), 3u);
        EXPECT_EQ(results[0].nStatus, 206);
        EXPECT_EQ(results[0].etag, "\"len150000\"");
        EXPECT_EQ(results[0].nTotal, 150000);
        EXPECT_EQ(results[0].data, m_file.substr(0, 61440));
        EXPECT_EQ(results[2].nJobId, 3);
        EXPECT_EQ(recorder.Assembled(), m_file);
        EXPECT_EQ(down.GetLastStatus(), 206);
    }
    std::vector<std::string> lines = m_peer.Records(0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CONN"), 1);  // kept alive
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Host: " + m_host), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "REQ GET /files/pkg.bin HTTP/1.1"),
              lines.end());
}

TEST_F(HttpDownFileTest, LastModifiedCloseAndStop) {
    Recorder recorder;
    CHttpDownFile down(&recorder, &m_manager, 0);
    down.AddRangeJob(m_host.c_str(), "/files/pkg.bin?etag=0&close=1", 100, 10);
    std::vector<Result> results = recorder.Wait(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].etag, "Mon, 14 Dec 2026 10:00:00 GMT");
    EXPECT_EQ(results[0].data, m_file.substr(100, 10));
    // "Connection: cLoSe": the next job reconnects.
    down.AddRangeJob(m_host.c_str(), "/files/pkg.bin", 0, 10);
    results = recorder.Wait(2);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].nStatus, 206);
    EXPECT_EQ(Connections(), 2);

    // Stopped with jobs queued: they run after the next job is queued.
    down.Stop();
    EXPECT_TRUE(down.IsStopping());
    down.AddRangeJob(m_host.c_str(), "/files/pkg.bin", 10, 10);
    results = recorder.Wait(3);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2].data, m_file.substr(10, 10));
}

TEST_F(HttpDownFileTest, BadAnswersAreRefusedBeforeTheirBytesAreKept) {
    struct Case {
        const char* pszQuery;
        int nLength;
        int nStatus;
        const char* pszText;  // part of the failure text
    } cases[] = {
        {"fault=nolen", 100, -2, "Content-Length\xd7\xd6\xb6\xce"},
        {"fault=neglen", 100, -2, "Content-Length\xce\xde\xd0\xa7"},
        {"fault=hugelen", 100, -2, "Content-Length\xce\xde\xd0\xa7"},
        {"fault=whole", 61440, -2, "Content-Length\xce\xde\xd0\xa7"},  // 150,000 bytes
        {"fault=short", 61440, -1, "HeaderSize="},
        {"fault=nohead", 61440, -2, "\xca\xfd\xbe\xdd\xb0\xfc\xb9\xfd\xb4\xf3"},  // 数据包过大
    };
    Recorder recorder;
    CHttpDownFile down(&recorder, &m_manager, 0);
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszQuery);
        down.AddRangeJob(m_host.c_str(), (std::string("/files/pkg.bin?") + c.pszQuery).c_str(), 0,
                         c.nLength);
        std::vector<Result> results = recorder.Wait(++n);
        ASSERT_EQ(results.size(), n);
        EXPECT_EQ(results.back().nStatus, c.nStatus);
        EXPECT_EQ(results.back().nTotal, 0);
        EXPECT_NE(results.back().data.find(c.pszText), std::string::npos) << results.back().data;
    }
    // A missing file is an answer (404) like any other; the next range works.
    down.AddRangeJob(m_host.c_str(), "/files/none.bin", 0, 10);
    down.AddRangeJob(m_host.c_str(), "/files/pkg.bin", 5, 5);
    std::vector<Result> results = recorder.Wait(n + 2);
    ASSERT_EQ(results.size(), n + 2);
    EXPECT_EQ(results[n].nStatus, 404);
    EXPECT_EQ(results[n + 1].data, m_file.substr(5, 5));
}

TEST_F(HttpDownFileTest, OneShotGetAnswersTheLengthOrTheClientsCode) {
    TClibStr strResult;
    EXPECT_EQ(
        qim::mobile::HttpGetText(&m_manager, m_host.c_str(), "/len/150000", nullptr, strResult),
        150000);
    EXPECT_EQ(qim::mobile::HttpGetText(&m_manager, m_host.c_str(), "/short", nullptr, strResult),
              HTTP_TRUNCATED);
    int nPosted =
        qim::mobile::HttpPostText(&m_manager, m_host.c_str(), "/echo", nullptr, "x=1", strResult);
    EXPECT_EQ(nPosted, strResult.GetLength());
    EXPECT_NE(std::string(strResult.Str()).find("POST /echo"), std::string::npos);
}

}  // namespace
