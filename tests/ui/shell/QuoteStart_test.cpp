/*
 * Checks the version text and then the whole quote start against a local peer process. The peer
 * comes up first because its ports go into the host file, which must be on disk before the
 * configuration is read. One request then travels over the main channel, and the peer's journal
 * tells which host it reached. The session manager has to exist before the start object and
 * outlive it.
 */
#include "ui/shell/QuoteStart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "SessionManager/bridge/SessionMgr.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "net/engine/base/PacketKey.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/quote/ChannelFixture.h"

namespace {

// The minor number is padded to two digits at least: 5 becomes "05", while 123 stays whole.
TEST(QuoteStart, VersionText) {
    EXPECT_EQ(qim::VersionText(1, 0), "1.00");
    EXPECT_EQ(qim::VersionText(7, 5), "7.05");
    EXPECT_EQ(qim::VersionText(2, 123), "2.123");
}

class QuoteStartTest : public ChannelTest {
protected:
    ScratchHome m_home;
};

// The program's start on a scratch home whose host file names quote_peer:
// the main channel it made connects to the cluster's default host at the
// first request and the answer arrives.
TEST_F(QuoteStartTest, MainChannelReachesTheConfiguredDefaultHost) {
    StartPeer("cluster 100 hosts=2 channel\ncluster 501\nchan 4650 text=answer\n");
    const std::string home = m_home.DataHome() + "qim/home/";
    mkdir(m_home.DataHome().c_str(), 0700);
    mkdir((m_home.DataHome() + "qim").c_str(), 0700);
    // mkdir makes no parents, so the levels are made one by one; the empty entry makes the home
    // folder itself before its subfolders.
    for (const char* psz : {"", "syscfg", "cert", "log", "tmp", "user"})
        mkdir((home + psz).c_str(), 0700);
    std::string clusters = m_peer.ClusterElements();
    // Host 2 is the default host of cluster 100.
    size_t nAt = clusters.find("<Cluster ID=\"100\"");
    ASSERT_NE(nAt, std::string::npos);
    // 17 is the length of the searched text, so the attribute lands right behind the ID's closing
    // quote.
    clusters.insert(nAt + 17, " DefHost=\"2\"");
    ASSERT_TRUE(
        ScratchDir::Write(home + "syscfg/verav.xml",
                          "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<TAEngine><ClusterGroup>" +
                              clusters + "</ClusterGroup></TAEngine>\n"));
    ASSERT_TRUE(ScratchDir::Write(home + "syscfg.json", "{\"Public\":{}}"));
    ASSERT_TRUE(ScratchDir::Write(home + "syscfg/qscfg.ini", "[Frame]\n"));

    qim::bridge::SessionMgr::CreateInstance();
    {
        qim::CQuoteStart start;
        ASSERT_TRUE(qim::StartQuoteConfiguration(&start, qim::VersionText(1, 0)));
        ASSERT_EQ(QimQuoteHosts::Shared(), start.hosts.get());
        ASSERT_EQ(start.hosts->m_dicClusterGroup().count("100"), 1u);
        // Taken from cluster 501, whose first host is the peer's "501.1" port.
        EXPECT_EQ(start.hosts->m_strcloudTp, "127.0.0.1:" + std::to_string(m_peer.Port("501.1")));
        EComm* pMain = start.hosts->GetHqHostComm();
        pMain->SetTimeoutPoll(0.02);
        Recorder r;
        // The receiver's number for the recorder goes out with the request, and the answer comes
        // back to the recorder through it.
        int16_t nObj = static_cast<int16_t>(pMain->areceiver()->SetWinobjs(&r));
        const std::string body = Body4650();
        EXPECT_TRUE(pMain->AsyncSendData2(body.data(), body.size(), nObj, 4650));
        ASSERT_TRUE(RunUntil([&] { return !r.got.empty(); }));
        EXPECT_EQ(r.got[0].nStat, 1);
        EXPECT_EQ(r.got[0].data, "answer");
        ASSERT_EQ(Journal().size(), 1u);
        // Listeners count from 0, so 1 is host 2: the DefHost attribute decided, not the order in
        // the file.
        EXPECT_EQ(Journal()[0].nListener, 1);
    }
    qim::bridge::SessionMgr::DestroyInstance();
}

}  // namespace
