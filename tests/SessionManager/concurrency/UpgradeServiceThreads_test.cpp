// The upgrade service between three threads: HTTP packages arrive on the
// downloader's worker, file-transfer answers on the engine's, and the
// caller sets options and asks again from its own. The caller that has
// taken the last "UPDS_Done" finds the service free; a service deleted
// while a range is in flight leaves nothing running behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "SessionManager/UpgradeService.h"
#include "base/clib/Md5.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/net/support/HttpPeer.h"

namespace {

using namespace qim::mobile;

std::string Md5Of(const std::string& data) {
    char szMD5[33];
    clibMD5HexOfBuffer(data.data(), static_cast<int>(data.size()), szMD5);
    return szMD5;
}

std::string Bytes(size_t n, int nSeed) {
    std::string out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>((i * 131 + static_cast<size_t>(nSeed) * 7 + i / 251) & 0xFF);
    return out;
}

class UpgradeThreadsTest : public CoreRoadTest {
protected:
    // A keyed session whose query lists an HTTP package and a file-transfer
    // package, both kept in the temporary folder.
    void StartRun() {
        ASSERT_TRUE(m_http.Start({"files=" + m_files.Path()}));
        m_served = Home() + "served/";
        mkdir(m_served.c_str(), 0755);
        m_web = Bytes(300000, 1);
        m_raw = Bytes(150000, 2);
        ASSERT_TRUE(ScratchDir::Write(m_files.Path() + "h.bin", m_web));
        ASSERT_TRUE(ScratchDir::Write(m_served + "r.bin", m_raw));
        const std::string url =
            "http://127.0.0.1:" + std::to_string(m_http.Port(0)) + "/files/h.bin";
        ASSERT_TRUE(ScratchDir::Write(
            Home() + "rows.txt",
            "PKGType=1|PKGName=h|PKGFileName=" + url + "|PKGMD5=" + Md5Of(m_web) +
                "|UnZipPath=|PKGSize=0|UpType=1|VersionST=1|URLType=2|UNZip=0\n"
                "PKGType=1|PKGName=r|PKGFileName=r.bin|PKGMD5=" +
                Md5Of(m_raw) + "|UnZipPath=|PKGSize=0|UpType=2|VersionST=1|URLType=0|UNZip=0\n"));
        StartPeer("cluster 1\ncall VersionAdm2:QueryUpgradeInfo rows=" + Home() +
                  "rows.txt\nfunc 9911 files=" + m_served + "\n");
        StartCore("{\"Public\":{\"HttpDownNoUserETag\":1}}");
        m_pSession = NewSession("HQSession");
        ASSERT_NE(m_pSession, nullptr);
        m_pSession->GetNetClient()->Set("EncryptLv", 2);
        LogIn(m_pSession);
        Drain();
        m_taken.clear();
    }
    void Ask(IDataService* pService, uint64_t nReqNo) {
        ASSERT_EQ(pService->SetOpt("Param", 0, "", "2.5"), 0);
        ASSERT_EQ(pService->SetOpt("ExpandParam", 1, 0), 0);
        ASSERT_EQ(pService->SendRequest(nReqNo, "", 0), 0);
    }
    bool WaitBody(const std::string& text) {
        for (int i = 0; i < 60; ++i) {
            TakenMsg msg;
            if (!WaitMsg(m_pSession, SMK_JobAnswer, &msg)) return false;
            if (msg.nErrType != 0) return false;
            if (msg.strBody.find(text) != std::string::npos) return true;
        }
        return false;
    }

    ScratchDir m_files;
    HttpPeer m_http;
    std::string m_served, m_web, m_raw;
    ISession* m_pSession = nullptr;
};

TEST_F(UpgradeThreadsTest, OptionsFromAnotherThreadAndFreeOnceDoneIsTaken) {
    StartRun();
    IDataService* pService = m_core.CreateService(ClientOf(m_pSession), "UpgradeService");
    ASSERT_NE(pService, nullptr);
    Ask(pService, 1);
    // The caller's thread keeps setting the options the run reads (to the
    // same values) while the blocks come in on the other two.
    std::atomic<bool> bDone{false};
    std::thread caller([&] {
        while (!bDone.load()) {
            EXPECT_EQ(pService->SetOpt("ExpandParam", 1, 0), 0);
            EXPECT_EQ(pService->SetOpt("Param", 0, "", "2.5"), 0);
            EXPECT_EQ(pService->GetOpt("Target"), 0);
            std::this_thread::yield();
        }
    });
    const bool bAll = WaitBody("AllDone");
    // Taken the end: the service is free at once.
    const int nNext = pService->SendRequest(2, "", 0);
    bDone = true;
    caller.join();
    ASSERT_TRUE(bAll);
    EXPECT_EQ(nNext, 0);
    EXPECT_EQ(ScratchDir::Read(Home() + "tmp/h.bin"), m_web);
    EXPECT_EQ(ScratchDir::Read(Home() + "tmp/r.bin"), m_raw);
    // The second run finds both packages again and ends as well.
    m_taken.clear();
    EXPECT_TRUE(WaitBody("AllDone"));
}

TEST_F(UpgradeThreadsTest, DeletedWhileARangeIsInFlight) {
    StartRun();
    auto* pService = new CUpgradeService(ClientOf(m_pSession), &m_core);
    Ask(pService, 3);
    ASSERT_TRUE(WaitBody("UPDS_progress"));
    delete pService;
    // Nothing of the run goes on: no further range is asked for and the
    // partial file stays as it was.
    const std::string partial = ScratchDir::Read(Home() + "tmp/h.bin");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(ScratchDir::Read(Home() + "tmp/h.bin"), partial);
}

}  // namespace
