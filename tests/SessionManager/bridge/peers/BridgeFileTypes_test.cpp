// File transfers by session type against tfs_peer, which serves the clusters
// of the quote (0), information (2), news (9) and trading (5) sessions, and
// those of the user-service sessions (6, 7 and the numbered 3000 + n), which
// log in with its account check: the types that take transfers download and
// upload through their own handlers; the trading session, open on the same
// server, sends nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/support/TfsPeer.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

bool IsFileCall(const peer::JournalEntry& e) {
    return e.Command() == 9803 && e.option.rfind("QIMDFS.", 0) == 0;
}

// 1703 bytes (two blocks of 1000 and a part) that no shifted copy matches.
std::string TransferBytes() {
    std::string data(1703, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 11 + 5);
    return data;
}

class BridgeFileTypesTest : public BridgeTest {
protected:
    void TearDown() override {
        SessionMgr::DestroyInstance();
        m_tfs.Stop();
        BridgeTest::TearDown();
    }

    // The peer's "f.bin" down on the session type and back up under a name
    // of its own (and of the round's): both answered without error, the
    // bytes the same on both sides, the calls on the type's own listener.
    void Transfer(int nType, int nListener, const std::string& data,
                  const std::string& round = "") {
        SCOPED_TRACE(nType);
        const std::string name = std::to_string(nType) + round + ".bin";
        const std::string local = m_local / ("f" + name);
        auto down = std::make_shared<Recorder>();
        ASSERT_EQ(m_bridge->DownLoadFile(local, "f.bin", nType, RecordTo(down)), 1);
        ASSERT_TRUE(RunUntil([&] { return !down->calls.empty(); }));
        EXPECT_EQ(down->calls[0].first.Get("ERR_TYPE").AsInteger(), 0)
            << down->calls[0].first.Get("ERR_INFO").AsText();
        EXPECT_TRUE(ScratchDir::Read(local) == data);
        const std::string remote = "up" + name;
        auto up = std::make_shared<Recorder>();
        ASSERT_EQ(m_bridge->UpLoadFile(local, remote, 1, nType, RecordTo(up)), 1);
        ASSERT_TRUE(RunUntil([&] { return !up->calls.empty(); }));
        EXPECT_EQ(up->calls[0].first.Get("ERR_TYPE").AsInteger(), 0)
            << up->calls[0].first.Get("ERR_INFO").AsText();
        EXPECT_TRUE(ScratchDir::Read(m_tfs.FilesRoot() + remote) == data);
        bool bOnItsListener = false;
        for (const peer::JournalEntry& e : m_tfs.Journal())
            bOnItsListener |= IsFileCall(e) && e.nListener == nListener;
        EXPECT_TRUE(bOnItsListener);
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

    const std::string data = TransferBytes();
    ASSERT_TRUE(ScratchDir::Write(m_tfs.FilesRoot() + "f.bin", data));
    for (int nType : {0, 2, 9})
        Transfer(nType, listener[nType], data);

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

// The user-service sessions, each logged in by the bridge's own login of
// its kind, transfer through their handlers. The second user-service kinds
// (7 and 3000 + n) keep an idle-closing link unless "TPSer2LongCon" asks for
// a lasting one; the transfers go either way.
class BridgeUserFileTypesTest : public BridgeFileTypesTest,
                                public testing::WithParamInterface<const char*> {};

TEST_P(BridgeUserFileTypesTest, UserServiceSessionsTransferThroughTheirHandlers) {
    const bool bLong = std::string(GetParam()).find("TPSer2LongCon=1") != std::string::npos;
    struct Kind {
        int nType;
        const char* cluster;
        int nConnOption;  // 64 closes an idle link, 16 keeps it
        std::function<int64_t(SessionCallParamPtr)> login;
    };
    SessionMgrBridge& b = *m_bridge;
    const Kind kinds[] = {
        {6, "60", 16,
         [&](SessionCallParamPtr cb) {
             CValue dict = CValue::Dictionary();
             dict.Set("TOKEN", CValue::Text("tok-acct"));
             return b.TPSerLoginWithDict(dict, std::move(cb), "60");
         }},
        {7, "61", bLong ? 16 : 64,
         [&](SessionCallParamPtr cb) { return b.TPSer2Login("", std::move(cb), "61"); }},
        {3000, "62", bLong ? 16 : 64,
         [&](SessionCallParamPtr cb) { return b.TPSer2MultiLogin("", std::move(cb), "62"); }},
    };
    ASSERT_TRUE(m_tfs.Start({PacketKeyOption(), "--file-block=1000"}, 3));
    std::string xml;
    for (size_t i = 0; i < std::size(kinds); ++i)
        xml += ClusterXml(kinds[i].cluster, m_tfs.Port(i));
    WriteHosts(xml);
    WriteConfig(std::string("[Frame]\n") + GetParam());
    ASSERT_TRUE(m_bridge->Init("7.05"));
    SessionMgr& mgr = SessionMgr::Instance();
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.nType);
        auto rec = std::make_shared<Recorder>();
        ASSERT_EQ(k.login(RecordTo(rec)), k.nType);
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        EXPECT_EQ(rec->calls[0].first.Get("ERR_CODE").AsInteger(), 0)
            << rec->calls[0].first.Get("ERR_INFO").AsText();
        ASSERT_TRUE(RunUntil([&] { return mgr.GetSession(k.nType)->IsLoginOK(); }));
        char szOption[16] = {};
        mgr.GetSession(k.nType)->GetOpt("ConnOption", szOption, static_cast<int>(sizeof(szOption)));
        EXPECT_EQ(std::atoi(szOption), k.nConnOption);
    }

    const std::string data = TransferBytes();
    ASSERT_TRUE(ScratchDir::Write(m_tfs.FilesRoot() + "f.bin", data));
    for (size_t i = 0; i < std::size(kinds); ++i)
        Transfer(kinds[i].nType, static_cast<int>(i), data);

    // An idle-closing link once closed (what the session's timer does after
    // its idle time) opens again for the next transfer, which goes once the
    // session has logged in anew.
    auto logins = [&](int nListener) {
        int n = 0;
        for (const peer::JournalEntry& e : m_tfs.Journal())
            n += e.nListener == nListener && e.option.rfind("ACL.checkuser", 0) == 0 ? 1 : 0;
        return n;
    };
    for (size_t i = 0; i < std::size(kinds); ++i) {
        if (kinds[i].nConnOption != 64) continue;
        SCOPED_TRACE(kinds[i].nType);
        const int nListener = static_cast<int>(i);
        const int nLogins = logins(nListener);
        qim::mobile::ISession* pSession = mgr.GetSession(kinds[i].nType);
        pSession->SetOpt("TODisCon");
        ASSERT_TRUE(RunUntil([&] {
            return pSession->GetState() == qim::mobile::SS_Dormant && !pSession->IsConnected();
        }));
        Transfer(kinds[i].nType, nListener, data, "-again");
        EXPECT_EQ(logins(nListener), nLogins + 1);

        // A transfer asked while the idle close is still under way waits for
        // the link to open again: the closing link does not fail it, nor does
        // the closed link's notice that comes while the next one is opening
        // (a few delays, so that the notice comes before, during and after
        // the transfer's own connect).
        int nRounds = 0;
        for (int nDelayMs : {0, 1, 2, 5, 10}) {
            SCOPED_TRACE(nDelayMs);
            pSession->SetOpt("TODisCon");
            std::this_thread::sleep_for(std::chrono::milliseconds(nDelayMs));
            Transfer(kinds[i].nType, nListener, data, "-closing" + std::to_string(nDelayMs));
            EXPECT_EQ(logins(nListener), nLogins + 2 + nRounds++);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LinkKinds, BridgeUserFileTypesTest,
                         testing::Values("", "TPSer2LongCon=1\n"));

}  // namespace
