// File transfers by session type against tfs_peer, which serves the clusters
// of the quote (0), information (2), news (9) and trading (5) sessions:
// the types that take transfers download and upload through their own
// handlers; the trading session, open on the same server, sends nothing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/support/TfsPeer.h"

namespace {

bool IsFileCall(const peer::JournalEntry& e) {
    return e.Command() == 9803 && e.option.rfind("QIMDFS.", 0) == 0;
}

class BridgeFileTypesTest : public BridgeTest {
protected:
    void TearDown() override {
        SessionMgr::DestroyInstance();
        m_tfs.Stop();
        BridgeTest::TearDown();
    }

    TfsPeer m_tfs;
    ScratchDir m_local;
};

TEST_F(BridgeFileTypesTest, TransfersGoOnlyOnTheirSessionTypes) {
    const std::map<int, std::string> clusters = {{0, "100"}, {2, "101"}, {9, "500"}, {5, "202"}};
    ASSERT_TRUE(m_tfs.Start({PacketKeyOption(), "--file-block=1000"}, 4));
    std::string xml;
    std::map<int, int> listener;
    int nListener = 0;
    for (const auto& [nType, cluster] : clusters) {
        listener[nType] = nListener;
        xml += ClusterXml(cluster, m_tfs.Port(static_cast<size_t>(nListener++)));
    }
    WriteHosts(xml);
    WriteConfig("[Frame]\n");
    ASSERT_TRUE(m_bridge->Init("7.05"));
    SessionMgr& mgr = SessionMgr::Instance();
    for (int nType : {0, 2, 9}) {
        auto rec = std::make_shared<Recorder>();
        ASSERT_TRUE(m_bridge->ConnectSession(nType, RecordTo(rec)));
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); })) << nType;
        ASSERT_TRUE(rec->calls[0].bNil) << nType;
    }
    ASSERT_TRUE(m_bridge->ConnectSession(5, nullptr, "202"));
    ASSERT_TRUE(mgr.CommitSessionLogin(mgr.GetSession(2), "user", "user", "Branch", 0));
    for (int nType : {0, 9})
        ASSERT_TRUE(RunUntil([&] { return mgr.GetSession(nType)->IsLoginOK(); })) << nType;

    std::string data(1703, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 11 + 5);
    ASSERT_TRUE(ScratchDir::Write(m_tfs.FilesRoot() + "f.bin", data));
    for (int nType : {0, 2, 9}) {
        SCOPED_TRACE(nType);
        const std::string local = m_local / ("f" + std::to_string(nType) + ".bin");
        auto down = std::make_shared<Recorder>();
        ASSERT_EQ(m_bridge->DownLoadFile(local, "f.bin", nType, RecordTo(down)), 1);
        ASSERT_TRUE(RunUntil([&] { return !down->calls.empty(); }));
        EXPECT_EQ(down->calls[0].first.Get("ERR_TYPE").AsInteger(), 0)
            << down->calls[0].first.Get("ERR_INFO").AsText();
        EXPECT_TRUE(ScratchDir::Read(local) == data);
        const std::string remote = "up" + std::to_string(nType) + ".bin";
        auto up = std::make_shared<Recorder>();
        ASSERT_EQ(m_bridge->UpLoadFile(local, remote, 1, nType, RecordTo(up)), 1);
        ASSERT_TRUE(RunUntil([&] { return !up->calls.empty(); }));
        EXPECT_EQ(up->calls[0].first.Get("ERR_TYPE").AsInteger(), 0)
            << up->calls[0].first.Get("ERR_INFO").AsText();
        EXPECT_TRUE(ScratchDir::Read(m_tfs.FilesRoot() + remote) == data);
        bool bOnItsListener = false;
        for (const peer::JournalEntry& e : m_tfs.Journal())
            bOnItsListener |= IsFileCall(e) && e.nListener == listener[nType];
        EXPECT_TRUE(bOnItsListener);
    }

    // The trading session is open on the same server: its transfers are
    // refused before a number is taken, and nothing reaches the server.
    ASSERT_TRUE(mgr.HasSession(5));
    const uint32_t nIndex = m_bridge->LastJobIndex();
    auto none = std::make_shared<Recorder>();
    EXPECT_EQ(m_bridge->DownLoadFile(m_local / "t.bin", "f.bin", 5, RecordTo(none)), 0);
    EXPECT_EQ(m_bridge->UpLoadFile(m_local / "f0.bin", "t.bin", 1, 5, RecordTo(none)), 0);
    EXPECT_EQ(m_bridge->LastJobIndex(), nIndex);
    m_loop.RunPending();
    for (const peer::JournalEntry& e : m_tfs.Journal())
        EXPECT_FALSE(IsFileCall(e) && e.nListener == listener[5]) << e.option;
    EXPECT_TRUE(none->calls.empty());
}

}  // namespace
