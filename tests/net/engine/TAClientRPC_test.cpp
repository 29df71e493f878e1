/*
 * Follows RPC clients from the configuration text to a finished login. A group creates its own
 * clients, which connect by themselves, while a single client is opened by the job
 * CTAJob_OpenRPCEx. Both go through load query, touch, session key and login, and a failing step
 * ends the sequence, so counting the peer's requests per command shows how far a client got. Tests
 * that need several setups call TearDown themselves and clear the fixture's pointers before the
 * next Start.
 */
#include "net/engine/families/TAClientRPC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/net/engine/fixtures/RpcEngine.h"

using namespace rpctest;

namespace {

TEST(RpcGroupTest, EachHostGetsItsConnectionCountOfClientsSharingOneIdentity) {
    // This engine is never started, so nothing has to listen on ports 1 to 3.
    const std::string config =
        "<TAEngine><ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" Addr=\"127.0.0.1\" "
        "Port=\"1\" CN=\"2\"/><Host ID=\"2\" Addr=\"127.0.0.1\" Port=\"2\" CN=\"2\"/>"
        "<Host ID=\"3\" Addr=\"127.0.0.1\" Port=\"3\" CN=\"0\"/></Cluster></ClusterGroup>"
        "<RPCGroup><Host UniqueName=\"g\" ServerID=\"9\" Domain=\"D\" BalanceMode=\"7\"/>"
        "<Host UniqueName=\"g\" ServerID=\"10\"/></RPCGroup></TAEngine>";
    qim::verav::IEngine* pFacade =
        CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()), "", "");
    ASSERT_NE(pFacade, nullptr);
    CTAClientGroup* pGroup = EngineOf(pFacade)->FindClientGroup("g");
    ASSERT_NE(pGroup, nullptr);
    // Two hosts with CN 2 give two clients each and the host with CN 0 gives none: 2 + 2 + 0 = 4.
    ASSERT_EQ(pGroup->m_clients.size(), 4u);
    // There is one cluster per host, including the host without clients.
    EXPECT_EQ(pGroup->m_clusters.size(), 3u);
    // The 7 in the text is not taken over.
    EXPECT_EQ(pGroup->m_nBalanceMode, 0);
    EXPECT_EQ(pGroup->m_nKind, CTAClientGroup::kRpcGroup);
    std::vector<int> ports;
    for (CTAClient* pClient : pGroup->m_clients) {
        auto* pRpc = dynamic_cast<CTAClientRPC*>(pClient);
        ASSERT_NE(pRpc, nullptr);
        // Compares pointers: the clients share one identity object, not equal copies, so a change
        // to it reaches them all.
        EXPECT_EQ(pRpc->GetIdentity(), pGroup->m_clients[0]->GetIdentity());
        EXPECT_EQ(pRpc->m_nServerID, 9u);  // the second Host of the name is ignored
        EXPECT_EQ(pRpc->m_strDomain, "D");
        // The id is not the configured 1: the client points to a cluster of its group, not to the
        // one in ClusterGroup.
        EXPECT_EQ(pRpc->GetCluster()->GetId(), -1);
        ports.push_back(pRpc->GetCluster()->m_hosts.front().m_nPort);
    }
    // Clients of one host stand next to each other, in the order of the hosts in the text.
    EXPECT_EQ(ports, (std::vector<int>{1, 1, 2, 2}));
    // The text names no client type, so 120 is what the group sets by itself.
    EXPECT_EQ(pGroup->m_clients[0]->GetIdentity()->m_wClientType, 120);
    EXPECT_EQ(pFacade->QueryClient("g"), nullptr);  // nothing is ready
    EXPECT_EQ(pFacade->QueryClient("other"), nullptr);
    pFacade->ClearupEx();
    pFacade->Release();
}

TEST_F(RpcPeerTest, GroupClientConnectsThroughItsStepsWithExactBodies) {
    Start({});
    CTAClientRPC* pClient = Ready();
    ASSERT_NE(pClient, nullptr);
    EXPECT_EQ(pClient->GetStepState(), CTAClientRPC::kStepReady);
    auto load = Requests(kLoadCommand);
    ASSERT_EQ(load.size(), 1u);
    ASSERT_EQ(load[0].body.size(), 30u);
    EXPECT_EQ(load[0].body.substr(24, 2), std::string("\x78\0", 2));  // client type 120
    auto touch = Requests(rpctest::kCmdTouch);
    auto key = Requests(rpctest::kCmdSessionKey);
    auto login = Requests(rpctest::kCmdLogin);
    // The three counts are asserted before the first elements are used, since indexing an empty
    // vector is undefined.
    ASSERT_EQ(touch.size(), 1u);
    ASSERT_EQ(key.size(), 1u);
    ASSERT_EQ(login.size(), 1u);
    const std::string& t = touch[0].body;
    ASSERT_EQ(t.size(), kTouchBodySize);
    // The explicit length takes the closing zero into the comparison, so a longer name that merely
    // begins with these letters would fail.
    EXPECT_EQ(t.substr(0, 5), std::string("rdev\0", 5));
    // The address field starts at 16 and is 16 bytes long; an IPv4 address occupies its last four
    // bytes, from offset 28.
    EXPECT_EQ(t.substr(16 + 12, 4), std::string("\x7f\0\0\x01", 4));  // ::127.0.0.1
    EXPECT_EQ(t.substr(38, 7), std::string("rbuild\0", 7));
    EXPECT_EQ(t.substr(54, 2), std::string("\x78\0", 2));  // client type 120
    EXPECT_EQ(t[60], '\0');
    EXPECT_EQ(key[0].body.size(), kSessionKeyBodySize);
    // The session key tells the address the touch answer reported.
    EXPECT_EQ(key[0].body.substr(12, 4), std::string("\x7f\0\0\x01", 4));
    const std::string& l = login[0].body;
    ASSERT_EQ(l.size(), kLoginBodySize);
    // A 4-byte number, low byte first, is followed by the user at offset 4 and the password at 20,
    // which leaves 16 bytes for the user.
    EXPECT_EQ(l.substr(0, 4), std::string("\x03\0\0\0", 4));
    EXPECT_EQ(l.substr(4, 8), std::string("rpcuser\0", 8));
    EXPECT_EQ(l.substr(20, 8), std::string("rpcpass\0", 8));
    // Enciphered on the wire (EncryptLv 2: the packet key, as the family
    // has no key exchange).
    EXPECT_NE(static_cast<uint8_t>(login[0].header[0]) >> 6, 0);
}

TEST_F(RpcPeerTest, FailedStepClosesAndTheNextReadinessCheckStartsOver) {
    // The peer cuts its touch answer short, so the steps fail after the load query and before the
    // session key.
    Start({"--touch=short"});
    CTAClientGroup* pGroup = EngineOf(m_pFacade)->FindClientGroup("rpc");
    ASSERT_NE(pGroup, nullptr);
    auto* pClient = dynamic_cast<CTAClientRPC*>(pGroup->m_clients.at(0));
    ASSERT_NE(pClient, nullptr);
    // Polls for at most 500 times 10 ms, about 5 seconds, and returns the last state seen, so that
    // the caller's assertion fails on a timeout.
    auto waitIdle = [pClient] {
        for (int i = 0; i < 500 && pClient->GetStepState() != CTAClientRPC::kStepIdle; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return pClient->GetStepState();
    };
    ASSERT_EQ(waitIdle(), CTAClientRPC::kStepIdle);
    EXPECT_EQ(Requests(rpctest::kCmdTouch).size(), 1u);
    EXPECT_EQ(Requests(rpctest::kCmdSessionKey).size(), 0u);
    EXPECT_FALSE(pClient->IsReady());  // starts the steps again
    // This wait relies on IsReady having left the idle state before it returned; otherwise it
    // would end at once and the count below could still be 1.
    ASSERT_EQ(waitIdle(), CTAClientRPC::kStepIdle);
    EXPECT_EQ(Requests(rpctest::kCmdTouch).size(), 2u);
    // A stopped client stays as it is.
    pClient->Disconnect();
    EXPECT_FALSE(pClient->IsReady());
    EXPECT_EQ(pClient->GetStepState(), CTAClientRPC::kStepIdle);
}

// The log is opened once per process: this case runs in a child.
TEST_F(RpcPeerTest, LoginBytesNeverReachTheLog) {
    // Only the peer runs in this process. The engine is created in the child, as creating it here
    // would already open the log.
    StartPeer({});
    const std::string log = m_pPeer->Scratch() + "rpc.log";
    const std::string config =
        Config(kPlainRpcLogin + "<Log On=\"1\" Level=\"5\" Flush=\"1\" Path=\"" + log + "\"/>", "");
    // With this style the child is forked at the statement below, so it inherits the log path, the
    // configuration and the port of the running peer.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The child reports by its exit code alone: 0 needs a ready client, a log that names the login
    // job and no password in it. The job's name proves that the login was logged at all; without
    // it an empty log would pass. Leaving by _Exit skips destructors and exit handlers inherited
    // from the parent.
    EXPECT_EXIT(
        {
            qim::verav::IEngine* pFacade =
                CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()), "", "");
            char szError[128] = "";
            bool bOk = pFacade != nullptr && pFacade->StartupEx(szError, sizeof(szError));
            IClient* pClient = nullptr;
            for (int i = 0; bOk && i < 500 && pClient == nullptr; ++i) {
                pClient = pFacade->QueryClient("rpc");
                if (pClient == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::string text = ScratchDir::Read(log);
            std::_Exit(pClient != nullptr && text.find("CTAJob_RPCLogin") != std::string::npos &&
                               text.find("rpcpass") == std::string::npos
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The journal is read in the parent and shows the child's login, so the password did go out
    // while the log was written.
    EXPECT_EQ(Requests(rpctest::kCmdLogin).size(), 1u);
}

// The family has no key exchange: a login in clear or under the built-in
// packet key (cipher levels 0 to 2) is refused unless the setting allows it.
TEST_F(RpcPeerTest, LoginWithoutSessionKeyIsRefusedUnlessTheSettingAllowsIt) {
    for (bool bAllow : {false, true}) {
        for (int nLevel : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << bAllow << " level " << nLevel);
            // Every combination needs its own engine and peer, as the setting is part of the
            // configuration and the request counts must start from zero.
            TearDown();
            m_pClient = nullptr;
            m_pSync = nullptr;
            m_pFacade = nullptr;
            Start({}, bAllow ? kPlainRpcLogin : "", "<Host/>");
            IClient* pClient = m_pFacade->CreateClient("CT_RPC", 1);
            ASSERT_NE(pClient, nullptr);
            m_pClient = pClient;
            pClient->Set("IdentityInfo", "dev", "build", 120, "1.1.009", 0, 1, nLevel, 0, 0, "qim",
                         "rpcuser", "rpcpass");
            pClient->Set("ServerID", 3u);
            IJob* pJob = m_pFacade->CreateJob(pClient, "CTAJob_OpenRPCEx", 0, 0, nullptr, m_pSync);
            ASSERT_NE(pJob, nullptr);
            pJob->Execute();
            if (bAllow) {
                EXPECT_EQ(ErrCode(pJob), 0) << ErrText(pJob);
                ASSERT_EQ(Requests(rpctest::kCmdLogin).size(), 1u);
                // Only level 0 goes out in clear, which the top two bits of the first header byte
                // show as 0.
                if (nLevel == 0) {
                    EXPECT_EQ(static_cast<uint8_t>(Requests(rpctest::kCmdLogin)[0].header[0]) >> 6,
                              0);
                }
            } else {
                EXPECT_EQ(ErrCode(pJob), kTACodeInsecure);
                EXPECT_EQ(ErrText(pJob), kTATextNotAllowed);
                EXPECT_EQ(Requests(rpctest::kCmdLogin).size(), 0u);
                // The refusal comes after the session key step and before the login, so user and
                // password are not sent.
                EXPECT_EQ(Requests(rpctest::kCmdSessionKey).size(), 1u);
            }
            pJob->Release();
        }
    }
}

TEST_F(RpcPeerTest, ShortAnswersOfTheConnectStepsFailWithMalformed) {
    struct Case {
        const char* pszOption;
        // Also selects the expectation: 0 means the steps broke off on a malformed answer before
        // the login, 1 that the login was sent and the server refused it.
        size_t nLogins;
    } const kCases[] = {{"--load=short8", 0},
                        {"--touch=short", 0},
                        {"--touch=shortkey", 0},
                        {"--password=other", 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszOption);
        TearDown();
        m_pClient = nullptr;
        m_pSync = nullptr;
        m_pFacade = nullptr;
        // The plain login is allowed here; otherwise the last case would end with the engine's own
        // refusal before reaching the server.
        Start({c.pszOption}, kPlainRpcLogin, "<Host/>");
        m_pClient = m_pFacade->CreateClient("CT_RPC", 1);
        ASSERT_NE(m_pClient, nullptr);
        m_pClient->Set("IdentityInfo", "dev", "build", 120, "1.1.009", 0, 1, 2, 0, 0, "qim",
                       "rpcuser", "rpcpass");
        IJob* pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_OpenRPCEx", 0, 0, nullptr, m_pSync);
        ASSERT_NE(pJob, nullptr);
        pJob->Execute();
        int nType = 0;
        // The type tells an error reported by the server from one the engine finds itself.
        pJob->Get("ErrType", &nType);
        if (c.nLogins == 0) {
            EXPECT_EQ(ErrCode(pJob), kTACodeMalformed);
            EXPECT_EQ(ErrText(pJob), kTATextMalformed);
        } else {
            EXPECT_EQ(nType, kTAErrServer);
            EXPECT_EQ(ErrCode(pJob), kLoginRefused);
        }
        EXPECT_EQ(Requests(rpctest::kCmdLogin).size(), c.nLogins);
        pJob->Release();
    }
}

}  // namespace
