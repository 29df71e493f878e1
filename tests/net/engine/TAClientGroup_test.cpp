#include "net/engine/TAClientGroup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "base/clib/ValueText.h"
#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/families/TAClientMC.h"
#include "tests/support/InetPeer.h"
#include "tests/support/TestEngine.h"

using qim::verav::IClient;
using qim::verav::IJobQueue;

namespace {

// An engine whose INetGroup names clients of one cluster on an inet_peer
// (password "secret"); the groups are given as Host elements.
class ClientGroupTest : public ::testing::Test {
protected:
    void Start(const std::string& hosts) {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        m_pPeer = std::make_unique<InetPeer>();
        ASSERT_TRUE(m_pPeer->Start({std::string("--packet-key=") + szKey}));
        const std::string config =
            "<TAEngine><CertRoot><Root Path=\"" + InetPeer::KeyFolder() +
            "\"/></CertRoot><ClusterGroup><Cluster ID=\"3\"><Host ID=\"1\" Name=\"q\" "
            "Addr=\"127.0.0.1\" Port=\"" +
            std::to_string(m_pPeer->Port()) + "\"/></Cluster></ClusterGroup><INetGroup>" + hosts +
            "</INetGroup></TAEngine>";
        m_pFacade = MakeTestEngine(config);
        ASSERT_NE(m_pFacade, nullptr);
        m_pEngine = dynamic_cast<qim::verav::Engine*>(m_pFacade)->GetEngine();
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
    }
    void TearDown() override {
        EndTestEngine(m_pFacade);
        if (m_pPeer != nullptr) m_pPeer->Stop();
    }
    // The group's client once its steps ended (ready or not), or null.
    IClient* WaitForClient(const char* pszGroup) {
        for (int i = 0; i < 500; ++i) {
            if (IClient* p = m_pFacade->QueryClient(pszGroup)) return p;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }

    std::unique_ptr<InetPeer> m_pPeer;
    qim::verav::IEngine* m_pFacade = nullptr;
    CTAEngine* m_pEngine = nullptr;
};

TEST_F(ClientGroupTest, ConfiguredClientConnectsAndServesItsGroup) {
    Start(
        "<Host UniqueName=\"quote\" ClusterID=\"3\" Device=\"dev9\" BuildName=\"b2\" "
        "ClientType=\"41\" ClientVer=\"2.3.4\" EntryPointID=\"0x10007\" EncryptLv=\"2\" "
        "WeakAlgoRirm=\"yes\" LoginID=\"nobody\" LoginPass=\"wrong\" AID=\"alice\" "
        "PSWD=\"secret\" BTYPE=\"1\" ATYPE=\"2\" SID=\"s\" UID=\"u1\"/>"
        // The same unique name again: ignored.
        "<Host UniqueName=\"quote\" ClusterID=\"3\" Device=\"other\"/>"
        // No unique name: skipped.
        "<Host ClusterID=\"3\" Device=\"nameless\"/>"
        // Not ready: the peer refuses its password.
        "<Host UniqueName=\"locked\" AID=\"alice\" PSWD=\"nope\" BTYPE=\"1\" ATYPE=\"2\"/>");
    IClient* pClient = WaitForClient("quote");
    ASSERT_NE(pClient, nullptr);
    auto* pMC = dynamic_cast<CTAClientMC*>(pClient);
    ASSERT_NE(pMC, nullptr);
    EXPECT_TRUE(pMC->IsReady());
    EXPECT_EQ(pMC->GetClusterId(), 3u);
    CTAIdentity* pId = pMC->GetIdentity();
    EXPECT_STREQ(pId->GetDevice(), "dev9");
    EXPECT_STREQ(pId->GetBuildName(), "b2");
    EXPECT_STREQ(pId->GetOEMName(), "qim");
    EXPECT_STREQ(pId->GetLoginID(), "alice");
    EXPECT_EQ(pId->m_wClientType, 41);
    EXPECT_EQ(pId->m_nClientVer, clibStrToVersionEx("2.3.4"));
    EXPECT_EQ(pId->m_wEntryPointID, 7);  // the low 16 bits
    EXPECT_FALSE(pId->m_bWeakAlgoRirm);  // only "YES" exactly
    // Each query adds one caller reference.
    IClient* pAgain = m_pFacade->QueryClient("quote");
    EXPECT_EQ(pAgain, pClient);
    pAgain->Release();
    pClient->Release();

    EXPECT_EQ(m_pFacade->QueryClient("nameless"), nullptr);
    EXPECT_EQ(m_pFacade->QueryClient("unknown"), nullptr);
    EXPECT_EQ(m_pFacade->QueryClient(nullptr), nullptr);
    // The locked client ends its steps closed and is never handed out.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(m_pFacade->QueryClient("locked"), nullptr);
}

}  // namespace
