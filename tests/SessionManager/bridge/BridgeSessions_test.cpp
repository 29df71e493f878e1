// Sessions through the bridge on the real core and engine against
// quote_peer: the table of session types, connect callbacks, quitting.
#include <gtest/gtest.h>

#include <cstring>

#include "SessionManager/AppCore.h"
#include "net/engine/base/TAInterfaces.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"

namespace {

using bridge_fixture::Recorder;
using bridge_fixture::RecordTo;

// A missing session, net client or value gives an empty string, because a std::string cannot be
// built from a null pointer; the comparison in the table then fails with readable text.
std::string ClientClass(qim::mobile::ISession* pSession) {
    qim::verav::IClient* pClient = pSession != nullptr ? pSession->GetNetClient() : nullptr;
    if (pClient == nullptr) return "";
    const char* psz = nullptr;
    pClient->Get("ObjClsName", &psz);
    return psz != nullptr ? psz : "";
}

// Needs a non-null session, unlike ClientClass; the table test asserts the pointer before calling
// this.
std::string BuildName(qim::mobile::ISession* pSession) {
    const char* psz = nullptr;
    if (qim::verav::IClient* pClient = pSession->GetNetClient()) pClient->Get("BuildName", &psz);
    return psz != nullptr ? psz : "";
}

// The first pass opens the rows one after another and leaves them open, so the sessions live side
// by side; the second quits them one at a time. Opening and quitting in one pass would no longer
// show that the types coexist.
TEST_F(BridgeTest, SessionTypesOpenWithTheirNamesClassesAndCaches) {
    Start("cluster 100\ncluster 101\ncluster 202\ncluster 500\ncluster 400\n",
          "[Public]\nBuildName=7.5\n[Frame]\n");
    SessionMgr& mgr = SessionMgr::Instance();
    struct Row {
        int nType;
        const char* pszCluster;  // null: the type's default
        const char* pszName;
        const char* pszClientClass;
        // -2 marks a row whose group is not compared; the -1 of the rows that fail to open is not
        // read, as the loop moves on before that check.
        int nGroup;
        const char* pszBuild;
        bool bCache;
        bool bOpens;
    };
    // From 1000 up, the number ending the name is the type less its thousands: 2999 - 2000 gives
    // "TCMultiJYSession999" and 4002 - 4000 gives "TPSerMultiSession2". These rows name their
    // cluster themselves, and among them "#L2" goes with cluster 400: 1000 and 2999 have it, 3001
    // on cluster 500 does not.
    const Row rows[] = {
        {0, nullptr, "HQSession", "CTAClientMC", 100, "iMac7.5", false, true},
        {2, nullptr, "TQSession", "CTAClientMC", 101, "iMac7.5", false, true},
        {3, nullptr, "JY5xHSession", "CTAClient5X", -2, "iMac7.5", false, true},
        {4, nullptr, "XY5xHSession", "CTAClient5X", -2, "iMac7.5", false, true},
        {5, nullptr, "TPJYSession", "CTAClientMC", 202, "iMac7.5", true, true},
        {9, nullptr, "ZXSession", "CTAClientMC", 500, "iMac7.5", false, true},
        {1000, "400", "TPMultiJYSession0", "CTAClientMC", 400, "iMac7.5#L2", true, true},
        {2999, "400", "TCMultiJYSession999", "CTAClient5X", 400, "iMac7.5#L2", false, true},
        {3001, "500", "TPSer2MultiSession1", "CTAClientMC", 500, "iMac7.5", false, true},
        {4002, "500", "TPSerMultiSession2", "CTAClientMC", 500, "iMac7.5", false, true},
        {5003, "500", "QimMultiSession3", "CTAClientMC", 500, "iMac7.5", false, true},
        // No engine family for "CT_CTP": the open fails, nothing is kept.
        {8, nullptr, "CTPSession", "", -1, "", false, false},
        // Types that name no session.
        {1, "100", "", "", -1, "", false, false},
        {10, "100", "", "", -1, "", false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.nType);
        qim::bridge::SessionTypeInfo info;
        const bool bKnown = qim::bridge::DescribeSessionType(r.nType, &info);
        // The row's own cluster wins, then the described default, then an empty string: type 0 has
        // none in its row and takes the default, while type 3001 passes "500".
        const std::string strCluster =
            r.pszCluster != nullptr ? r.pszCluster : (info.pszCluster ? info.pszCluster : "");
        const bool bOpened = mgr.ConnectSession(m_bridge, &SessionMgrBridge::OnTPSerMultiNotify,
                                                r.nType, strCluster);
        EXPECT_EQ(bOpened, r.bOpens);
        if (!r.bOpens) {
            EXPECT_FALSE(mgr.HasSession(r.nType));
            if (bKnown) {
                EXPECT_EQ(mgr.AppCore().GetClient(info.strName.c_str()), nullptr);
            }
            continue;
        }
        qim::mobile::ISession* pSession = mgr.GetSession(r.nType);
        ASSERT_NE(pSession, nullptr);
        EXPECT_STREQ(pSession->GetName(), r.pszName);
        EXPECT_NE(mgr.AppCore().GetClient(r.pszName), nullptr);
        EXPECT_EQ(ClientClass(pSession), r.pszClientClass);
        EXPECT_EQ(BuildName(pSession), r.pszBuild);
        EXPECT_EQ(mgr.GetTradeCache(r.nType) != nullptr, r.bCache);
        if (r.nGroup != -2) {
            EXPECT_EQ(mgr.GetGroupID(r.nType), r.nGroup);
        }
        // Opening an open type changes nothing.
        EXPECT_TRUE(mgr.ConnectSession(m_bridge, &SessionMgrBridge::OnTPSerMultiNotify, r.nType,
                                       strCluster));
    }
    // Quitting leaves no client, session or cache.
    for (const Row& r : rows) {
        if (!r.bOpens) continue;
        SCOPED_TRACE(r.nType);
        EXPECT_TRUE(mgr.QuitSession(r.nType));
        EXPECT_FALSE(mgr.HasSession(r.nType));
        EXPECT_EQ(mgr.GetTradeCache(r.nType), nullptr);
        EXPECT_EQ(mgr.AppCore().GetClient(r.pszName), nullptr);
        EXPECT_EQ(mgr.AppCore().GetSessionManager()->FindSession(r.pszName), nullptr);
        // A second quit finds nothing and returns false, and both id getters answer -1 for a type
        // without a session, so callers can tell "not open" from a real id.
        EXPECT_FALSE(mgr.QuitSession(r.nType));
        EXPECT_EQ(mgr.GetCurentConnectID(r.nType), -1);
        EXPECT_EQ(mgr.GetGroupID(r.nType), -1);
    }
}

TEST_F(BridgeTest, ConnectCallbacksGetNilOnLinkAndTheReasonOfAFailure) {
    Start("cluster 100\ncluster 500\n");
    auto rec = std::make_shared<Recorder>();
    ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(rec)));
    // A true result of the connect says only that the session was opened; the link is reported by
    // the callback, so the loop runs until the first call is recorded.
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    EXPECT_TRUE(rec->calls[0].bNil);
    EXPECT_TRUE(m_bridge->HasHQ2Session());
    EXPECT_GE(m_bridge->GetCurentConnectID(0), 1);
    // The link event recorded the anonymous login.
    qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(0);
    ASSERT_TRUE(RunUntil([&] { return pSession->IsLoginOK(); }));

    // A second connect keeps the first callback and opens nothing new.
    auto other = std::make_shared<Recorder>();
    EXPECT_TRUE(m_bridge->ConnectSession(0, RecordTo(other)));

    EXPECT_TRUE(other->calls.empty());

    // A lost link that cannot be made again: the callback gets the
    // session's reason as text.
    ASSERT_EQ(m_peer.Command("host 100.1 refuse=1000"), "ok");
    ASSERT_EQ(m_peer.Command("drop 100.1"), "ok 1");
    // The list already holds the nil of the first link, so the wait looks for a call that is not
    // nil rather than for a non-empty list.
    ASSERT_TRUE(RunUntil([&] {
        for (const Recorder::Call& c : rec->calls)
            if (!c.bNil) return true;
        return false;
    }));
    for (const Recorder::Call& c : rec->calls)
        EXPECT_NE(c.first.AsText(), "E_PKickout");

    // The information session takes kick-outs: "E_PKickout".
    auto zx = std::make_shared<Recorder>();
    ASSERT_TRUE(m_bridge->ConnectSession(9, RecordTo(zx)));
    ASSERT_TRUE(RunUntil([&] { return !zx->calls.empty(); }));
    EXPECT_TRUE(zx->calls[0].bNil);
    ASSERT_EQ(m_peer.Command("push 500.1 kick"), "ok 1");
    ASSERT_TRUE(RunUntil([&] {
        for (const Recorder::Call& c : zx->calls)
            if (!c.bNil && c.first.AsText() == "E_PKickout") return true;
        return false;
    }));
    m_bridge->ZXQuit();
    EXPECT_FALSE(SessionMgr::Instance().HasSession(9));

    m_bridge->HQQuit();
    EXPECT_FALSE(m_bridge->HasHQ2Session());
    EXPECT_FALSE(SessionMgr::Instance().HasSession(0));
}

// The quote session asks for encryption level 0 and still checks its host's
// signature of the server key, against the root "HQ": on a forged, missing
// or foreign signature it touches the host again and again and never goes
// past the touch; only HQ2NOSIGN above 0 switches the check off.
struct SignatureCase {
    const char* pszTouch;
    const char* pszQsCfg;
    bool bConnects;
};

class QuoteSignatureTest : public BridgeTest, public ::testing::WithParamInterface<SignatureCase> {
protected:
    int CountRequests(WORD wCommand) const {
        int n = 0;
        for (const peer::JournalEntry& e : m_peer.Journal())
            n += e.Command() == wCommand ? 1 : 0;
        return n;
    }
};

TEST_P(QuoteSignatureTest, QuoteSessionChecksTheHostSignature) {
    constexpr WORD kLoad = 9900;
    constexpr WORD kTouch = 9901;
    const SignatureCase& c = GetParam();
    Start("cluster 100\n", c.pszQsCfg, {std::string("--touch=") + c.pszTouch});
    auto rec = std::make_shared<Recorder>();
    // True in the failing cases too: the signature is checked only after the session is open, so a
    // bad one shows in the callback, the login state and the peer's journal, not in this result.
    ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(rec)));
    qim::mobile::ISession* pSession = SessionMgr::Instance().GetSession(0);
    ASSERT_NE(pSession, nullptr);
    if (c.bConnects) {
        ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
        EXPECT_TRUE(rec->calls[0].bNil);
        EXPECT_TRUE(RunUntil([&] { return pSession->IsLoginOK(); }));
        return;
    }
    // A second touch: the first failed and the session tried again.
    ASSERT_TRUE(RunUntil([&] { return CountRequests(kTouch) >= 2; }));
    EXPECT_FALSE(pSession->IsLoginOK());
    // A failed attempt may already have reported its reason, so the list need not be empty; what
    // must not appear is nil, which would announce a link.
    for (const Recorder::Call& call : rec->calls)
        EXPECT_FALSE(call.bNil);
    // Load queries of the host search and touches: nothing past the touch.
    for (const peer::JournalEntry& e : m_peer.Journal())
        EXPECT_TRUE(e.Command() == kLoad || e.Command() == kTouch) << e.Command();
}

// "badsig" stands twice with different settings: the last row shows that HQ2NOSIGN=1 lets the same
// signature connect. "otherkey" carries HQ2NOSIGN=0, so the mere presence of the key must not
// switch the check off.
INSTANTIATE_TEST_SUITE_P(Touches, QuoteSignatureTest,
                         ::testing::Values(SignatureCase{"normal", "[Frame]\n", true},
                                           SignatureCase{"badsig", "[Frame]\n", false},
                                           SignatureCase{"nosig", "[Frame]\n", false},
                                           SignatureCase{"otherkey", "[HQ]\nHQ2NOSIGN=0\n", false},
                                           SignatureCase{"badsig", "[HQ]\nHQ2NOSIGN=1\n", true}));

TEST_F(BridgeTest, ConnectOfATypeWithoutAFixedHandlerKeepsItsCallback) {
    Start("cluster 100\n");
    auto rec = std::make_shared<Recorder>();
    // The two identical calls differ in their result: the first opens nothing and returns false
    // but leaves the callback registered, and the second is answered by that kept callback with
    // true. For such a type, true does not prove that a session exists, as the last check shows.
    EXPECT_FALSE(m_bridge->ConnectSession(6, RecordTo(rec)));
    EXPECT_TRUE(m_bridge->ConnectSession(6, RecordTo(rec)));
    EXPECT_FALSE(SessionMgr::Instance().HasSession(6));
}

TEST_F(BridgeTest, SetGroupIDMovesTheSessionToTheCluster) {
    Start("cluster 100\ncluster 400\n");
    auto rec = std::make_shared<Recorder>();
    ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(rec)));
    ASSERT_TRUE(RunUntil([&] { return !rec->calls.empty(); }));
    EXPECT_EQ(m_bridge->GetGroupID(0), 100);
    EXPECT_TRUE(m_bridge->SetGroupID(0, 400));
    char sz[16] = "";
    // Read from the session's own option, which shows that the new cluster reached the session and
    // not only that the bridge's call returned true.
    SessionMgr::Instance().GetSession(0)->GetOpt("ClusterID", sz, static_cast<int>(sizeof(sz)));
    EXPECT_STREQ(sz, "400");
    EXPECT_FALSE(m_bridge->SetGroupID(2, 400));
    EXPECT_EQ(m_bridge->GetCurentConnectID(2), -1);
}

TEST_F(BridgeTest, BuildNameFitsItsField) {
    struct Case {
        const char* pszIni;
        int nCluster;
        const char* pszExpected;
    };
    const std::string strLong(40, 'b');
    const Case cases[] = {
        {"[Public]\nBuildName=7.5\n", 0, "iMac7.5"},
        {"[Public]\nBuildName=7.5\n", 400, "iMac7.5#L2"},
        {"[Public]\nBuildName_IOS=9.1\nBuildName=7.5\n", 0, "iMac9.1"},
        {"[Public]\n", 0, "iMac"},
        {"[Public]\n", 400, "iMac#L2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszIni);
        WriteConfig(c.pszIni);
        EXPECT_EQ(SessionMgr::BuildClientName(c.nCluster), c.pszExpected);
    }
    WriteConfig("[Public]\nBuildName=" + strLong + "\n");
    // The name holds at most 31 characters: 4 of "iMac" and 27 of the build text, or 4 + 24 + 3
    // when "#L2" follows. The build text is what gets cut, so the cluster's suffix survives a long
    // setting.
    EXPECT_EQ(SessionMgr::BuildClientName(0), "iMac" + strLong.substr(0, 27));
    EXPECT_EQ(SessionMgr::BuildClientName(400), "iMac" + strLong.substr(0, 24) + "#L2");
}

// The pieces number one more than the separators: "a&b&&c" has three and gives four pieces, one of
// them empty. Empty text therefore gives one empty piece, not an empty list, and positions stay
// fixed when a value is blank.
TEST(SplitText, KeepsEmptyPieces) {
    struct Case {
        const char* pszText;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a&b&&c", {"a", "b", "", "c"}},
        {"", {""}},
        {"a&", {"a", ""}},
        {"&a", {"", "a"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionMgr::SplitText(c.pszText, "&"), c.pieces) << c.pszText;
}

}  // namespace

namespace {

// A host that refuses every connection: after the engine's attempts (the
// session's half-minute window, on a fast wall clock) the connect callback
// gets the session's reason as text.
TEST_F(BridgeTest, RefusedHostGivesTheConnectCallbackItsReason) {
    // The clock is declared before the guard that points to it: locals are destroyed in reverse
    // order, so the guard goes first. Both come before Start, so that the session's window runs on
    // the fast clock from the beginning.
    FastWallClock fast;
    ClockGuard guard(&fast);
    Start("cluster 100\n");
    // Set before the connect, so that no attempt can succeed and the first recorded call has to be
    // the failure.
    ASSERT_EQ(m_peer.Command("host 100.1 refuse=1000"), "ok");
    auto rec = std::make_shared<Recorder>();
    ASSERT_TRUE(m_bridge->ConnectSession(0, RecordTo(rec)));
    ASSERT_TRUE(m_loop.RunUntil([&] { return !rec->calls.empty(); }, m_loop.Now() + 120.0));
    ASSERT_FALSE(rec->calls[0].bNil);
    EXPECT_FALSE(rec->calls[0].first.AsText().empty());
    EXPECT_NE(rec->calls[0].first.AsText(), "E_PKickout");
    EXPECT_FALSE(SessionMgr::Instance().GetSession(0)->IsLoginOK());
}

}  // namespace
