// The quote-file service on the real engine against quote_peer, which
// answers 4629 and 4631 from the files of a folder: a 60,000-byte file in
// three block requests, cached with its MD5 and served from the cache
// next time, names with folders cached in a sub-folder, and downloads that
// are short, overlong or do not match their MD5 answered with an error and
// never cached; names that could leave the cache folder are never cached.
#include "SessionManager/HQFileSvc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "SessionManager/LocalCfg.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/support/ZipMaker.h"

namespace {

using namespace qim::mobile;

class HQFileSvcTest : public CoreRoadTest {
protected:
    // The peer serving the folder "served/" (with the fault on 4629 or 4631),
    // the core, a logged-in "HQSession" and its service.
    void Start(const std::string& infoFault = "", const std::string& blockFault = "") {
        m_served = Home() + "served/";
        mkdir(m_served.c_str(), 0755);
        mkdir((m_served + "sub").c_str(), 0755);
        std::string scenario = "cluster 1\nfunc 4629 files=" + m_served +
                               (infoFault.empty() ? "" : " fault=" + infoFault) +
                               "\nfunc 4631 files=" + m_served +
                               (blockFault.empty() ? "" : " fault=" + blockFault) + "\n";
        StartPeer(scenario);
        StartCore();
        m_pSession = NewSession("HQSession");
        ASSERT_NE(m_pSession, nullptr);
        LogIn(m_pSession);
        m_core.GetDataModel()->RegisterService(CHQFileSvc::GetClassRecord());
        m_pService = m_core.CreateService(ClientOf(m_pSession), "HQFileSvc");
        ASSERT_NE(m_pService, nullptr);
        Drain();
        m_taken.clear();
    }
    // Asks for the file and waits for its answer.
    TakenMsg Fetch(const std::string& name, uint64_t nReqNo) {
        EXPECT_EQ(m_pService->SetOpt("DownFile", name.c_str(), 7, static_cast<int>(nReqNo)), 0);
        EXPECT_EQ(m_pService->SendRequest(nReqNo, "", 0), 0);
        TakenMsg msg;
        EXPECT_TRUE(WaitMsg(m_pSession, SMK_JobAnswer, &msg)) << name;
        EXPECT_EQ(msg.nJobData, nReqNo);
        return msg;
    }
    // Redirects of the function in the peer's journal.
    int Requests(uint16_t nFunction) {
        int n = 0;
        for (const peer::JournalEntry& e : m_peer.Journal()) {
            if (e.option.size() >= 2 && (static_cast<uint8_t>(e.option[0]) |
                                         static_cast<uint8_t>(e.option[1]) << 8) == nFunction)
                ++n;
        }
        return n;
    }
    std::string Cache() const { return Home() + "tmp/HQFileCache/"; }

    std::string m_served;
    ISession* m_pSession = nullptr;
    IDataService* m_pService = nullptr;
};

TEST_F(HQFileSvcTest, DownloadsInBlocksCachesAndServesFromTheCache) {
    Start();
    const std::string table = zipmaker::Bytes(60000, 5);
    const std::string nested = "a file in a folder";
    ASSERT_TRUE(ScratchDir::Write(m_served + "table.bin", table));
    ASSERT_TRUE(ScratchDir::Write(m_served + "sub/n.txt", nested));

    TakenMsg msg = Fetch("table.bin", 501);
    EXPECT_EQ(msg.strClass, "CTAJob_InetTQL");
    EXPECT_EQ(msg.nErrType, 0);
    EXPECT_EQ(msg.strBody, table);
    EXPECT_EQ(Requests(4629), 1);
    EXPECT_EQ(Requests(4631), 3);  // 30,000, 30,000, then 0 bytes
    EXPECT_EQ(ScratchDir::Read(Cache() + "table.bin"), table);

    // Again: the same MD5 and length, so no block is asked for.
    msg = Fetch("table.bin", 502);
    EXPECT_EQ(msg.strBody, table);
    EXPECT_EQ(Requests(4629), 2);
    EXPECT_EQ(Requests(4631), 3);

    // A cache file of another length: downloaded again.
    ASSERT_TRUE(ScratchDir::Write(Cache() + "table.bin", "cut"));
    msg = Fetch("table.bin", 503);
    EXPECT_EQ(msg.strBody, table);
    EXPECT_EQ(Requests(4631), 6);

    // A name with "/": a sub-folder of the cache, recorded under "|".
    msg = Fetch("sub/n.txt", 504);
    EXPECT_EQ(msg.strBody, nested);
    EXPECT_EQ(ScratchDir::Read(Cache() + "sub/n.txt"), nested);
    EXPECT_NE(ScratchDir::Read(Home() + "tmp/HQFileInfo.json").find("sub|n.txt"),
              std::string::npos);

    // A file the server does not have.
    msg = Fetch("missing.bin", 505);
    EXPECT_EQ(msg.nErrType, -1);
}

TEST_F(HQFileSvcTest, NamesThatLeaveTheCacheAreServedButNeverCached) {
    Start();
    ASSERT_TRUE(ScratchDir::Write(Home() + "up.bin", "one level up"));
    ASSERT_TRUE(ScratchDir::Write(m_served + "abs.bin", "absolute"));
    struct Case {
        const char* pszName;
        const char* pszBody;
    } cases[] = {
        {"../up.bin", "one level up"},
        {"/abs.bin", "absolute"},
        {"sub/../../up.bin", "one level up"},
    };
    uint64_t nReqNo = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        TakenMsg msg = Fetch(c.pszName, ++nReqNo);
        EXPECT_EQ(msg.strBody, c.pszBody);
    }
    EXPECT_FALSE(ScratchDir::Exists(Home() + "tmp/up.bin"));
    EXPECT_FALSE(ScratchDir::Exists(Home() + "tmp/HQFileCache/up.bin"));
    EXPECT_FALSE(ScratchDir::Exists(Home() + "tmp/HQFileCache/abs.bin"));
    EXPECT_EQ(ScratchDir::Read(Home() + "tmp/HQFileInfo.json").find("up.bin"), std::string::npos);
    EXPECT_FALSE(CHQFileSvc::IsCacheableName("a//b"));
    EXPECT_FALSE(CHQFileSvc::IsCacheableName("./a"));
    EXPECT_TRUE(CHQFileSvc::IsCacheableName("a/b.c"));
}

// Each fault: an error answer, nothing cached or recorded.
class HQFileFaultTest : public HQFileSvcTest,
                        public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
};

TEST_P(HQFileFaultTest, RefusedAndNeverCached) {
    Start(GetParam().first, GetParam().second);
    ASSERT_TRUE(ScratchDir::Write(m_served + "f.bin", zipmaker::Bytes(45000, 8)));
    TakenMsg msg = Fetch("f.bin", 700);
    EXPECT_EQ(msg.strClass, "CTAJob_InetTQL");
    EXPECT_EQ(msg.nErrType, -1);
    EXPECT_FALSE(ScratchDir::Exists(Cache() + "f.bin"));
    EXPECT_EQ(ScratchDir::Read(Home() + "tmp/HQFileInfo.json").find("f.bin"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HQFileFaultTest,
    ::testing::Values(std::make_pair("md5", ""),      // the file does not match the MD5 given
                      std::make_pair("", "flip"),     // one byte changed in transit
                      std::make_pair("", "short"),    // a block answer shorter than its fields
                      std::make_pair("", "overlong")  // a block claiming more than its body
                      ));

}  // namespace
