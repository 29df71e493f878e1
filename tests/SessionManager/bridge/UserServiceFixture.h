// The bridge started with usersvc_peer beside quote_peer: the user-service
// peer is cluster 60 of the engine configuration, started with the engine's
// packet key.
#pragma once

#include "net/engine/base/PacketKey.h"
#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/support/UsersvcPeer.h"

class BridgeUserServiceTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        ASSERT_TRUE(m_users.Start({std::string("--packet-key=") + szKey}));
        StartPeer(QuotePeerScenario());
        ASSERT_TRUE(
            ScratchDir::Write(Home() + "syscfg/verav.xml",
                              "<?xml version=\"1.0\" encoding=\"gbk\"?>\n<TAEngine><CertRoot><Root "
                              "Path=\"cert/\"/></CertRoot><ClusterGroup>" +
                                  m_peer.ClusterElements() + m_users.ClusterElement("60") +
                                  "</ClusterGroup></TAEngine>\n"));
        WriteConfig("[Frame]\n");
        ASSERT_TRUE(m_bridge->Init("7.05"));
    }
    void TearDown() override {
        BridgeTest::TearDown();
        m_users.Stop();
    }
    // quote_peer's scenario: cluster 1 and whatever a test adds to it.
    virtual std::string QuotePeerScenario() { return "cluster 1\n"; }

    UsersvcPeer m_users;
};
