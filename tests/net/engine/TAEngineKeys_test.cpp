// Engine and client keys that reach into the session layer: the cluster key
// files, root certificates by name, and what a client tells of its current
// connection.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAClient.h"
#include "tests/support/InetPeer.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestEngine.h"

using qim::verav::IClient;
using qim::verav::IEngine;
using qim::verav::IJobQueue;

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(ClusterKeys, EveryClusterWithoutAKeyGetsTheOwnersOnlyCopy) {
    ScratchDir home;
    ASSERT_FALSE(home.Path().empty());
    IEngine* pFacade = MakeTestEngine(
        "<TAEngine><ClusterGroup><Cluster ID=\"1\"/><Cluster ID=\"2\"/><Cluster ID=\"3\"/>"
        "<Cluster ID=\"4\"/></ClusterGroup></TAEngine>",
        home.Path());
    ASSERT_NE(pFacade, nullptr);
    // 2 has a key; 3 an empty file; 4 a planted link to where no file is yet.
    ASSERT_TRUE(ScratchDir::Write(home / "2", "kept"));
    chmod((home / "2").c_str(), 0644);
    ASSERT_TRUE(ScratchDir::Write(home / "3", ""));
    chmod((home / "3").c_str(), 0644);
    ASSERT_EQ(symlink((home / "elsewhere").c_str(), (home / "4").c_str()), 0);

    pFacade->Set("ClusterPKIKey", 0, 2, 0);
    const std::string key = ScratchDir::Read(home / "1");
    ASSERT_GT(key.size(), 16u);
    for (const char* pszId : {"1", "3", "4"}) {
        SCOPED_TRACE(pszId);
        EXPECT_TRUE(ScratchDir::Read(home / pszId) == key);
        EXPECT_EQ(ModeOf(home / pszId), 0600u);
    }
    EXPECT_EQ(ScratchDir::Read(home / "2"), "kept");
    EXPECT_NE(access((home / "elsewhere").c_str(), F_OK), 0);      // the link was not followed
    EXPECT_NE(access((home / "ClusterPKIKey").c_str(), F_OK), 0);  // the generated file goes

    // Forced: every cluster gets a new key, the kept one too.
    pFacade->Set("ClusterPKIKey", 0, 2, 1);
    const std::string renewed = ScratchDir::Read(home / "2");
    EXPECT_NE(renewed, "kept");
    EXPECT_EQ(ScratchDir::Read(home / "1"), renewed);
    EXPECT_EQ(ModeOf(home / "2"), 0600u);
    EndTestEngine(pFacade);
}

TEST(EngineKeys, CertByNameFindsTheRootOfThatName) {
    const std::string folder = InetPeer::KeyFolder();
    ASSERT_FALSE(folder.empty());
    const std::string pfx = ScratchDir::Read(folder + "qim.pfx");
    ASSERT_FALSE(pfx.empty());
    // A relative root folder is below the engine home; an absolute one is
    // used as it stands, whatever the home.
    ScratchDir home;
    ASSERT_FALSE(home.Path().empty());
    ASSERT_EQ(mkdir((home / "roots").c_str(), 0700), 0);
    ASSERT_TRUE(ScratchDir::Write(home / "roots/qim.pfx", pfx));
    struct Case {
        const char* pszName;
        std::string home;
        std::string path;
    } kCases[] = {
        {"no home, absolute root", "", folder},
        {"a home, absolute root", home.Path(), folder},
        {"a home, root below it", home.Path(), "roots/"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        IEngine* pFacade = MakeTestEngine(
            "<TAEngine><CertRoot><Root Path=\"" + c.path + "\"/></CertRoot></TAEngine>", c.home);
        ASSERT_NE(pFacade, nullptr);
        for (const char* pszName : {"qim", "QIM"}) {
            SCOPED_TRACE(pszName);
            void* pEntry = nullptr;
            int nLength = 0;
            const void* pData = nullptr;
            pFacade->Get("CertByName", pszName, &pEntry, &nLength, &pData);
            EXPECT_NE(pEntry, nullptr);
            ASSERT_EQ(nLength, static_cast<int>(pfx.size()));
            ASSERT_NE(pData, nullptr);
            EXPECT_EQ(std::memcmp(pData, pfx.data(), pfx.size()), 0);
        }
        for (const char* pszName : {"unknown", static_cast<const char*>(nullptr)}) {
            void* pEntry = &pFacade;
            int nLength = -5;
            pFacade->Get("CertByName", pszName, &pEntry, &nLength, nullptr);
            EXPECT_EQ(pEntry, static_cast<void*>(&pFacade));
            EXPECT_EQ(nLength, -5);
        }
        EndTestEngine(pFacade);
    }
}

// A configured named-service client connected to an inet_peer.
class PeerKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        ASSERT_TRUE(m_peer.Start({std::string("--packet-key=") + szKey}));
        m_pFacade = MakeTestEngine(
            "<TAEngine><CertRoot><Root Path=\"" + InetPeer::KeyFolder() +
                "\"/></CertRoot><ClusterGroup><Cluster ID=\"1\"><Host ID=\"5\" Name=\"site5\" "
                "Addr=\"127.0.0.1\" Port=\"" +
                std::to_string(m_peer.Port()) +
                "\"/></Cluster></ClusterGroup><INetGroup><Host UniqueName=\"q\"/>"
                "</INetGroup></TAEngine>",
            "");
        ASSERT_NE(m_pFacade, nullptr);
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
        for (int i = 0; i < 500 && m_pClient == nullptr; ++i) {
            m_pClient = m_pFacade->QueryClient("q");
            if (m_pClient == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_NE(m_pClient, nullptr);
    }
    void TearDown() override {
        if (m_pClient != nullptr) m_pClient->Release();
        EndTestEngine(m_pFacade);
        m_peer.Stop();
    }
    InetPeer m_peer;
    IEngine* m_pFacade = nullptr;
    IClient* m_pClient = nullptr;
};

TEST_F(PeerKeysTest, TheCurrentConnectionIsDescribed) {
    char sz[64] = "";
    unsigned n = sizeof(sz);
    int nPort = 0, nHostId = 0;
    char szName[64] = "";
    unsigned nName = sizeof(szName);
    m_pClient->Get("CurrentConnectInfoEx", sz, &n, &nPort, &nHostId, szName, &nName);
    EXPECT_EQ(std::string(sz, n), "127.0.0.1");
    EXPECT_EQ(nPort, m_peer.Port());
    EXPECT_EQ(nHostId, 5);
    EXPECT_EQ(std::string(szName, nName), "site5");
    n = 4;  // text out: cut to the length given, no zero
    m_pClient->Get("CurrentConnectInfo", sz, &n, &nPort);
    EXPECT_EQ(n, 4u);

    n = sizeof(sz);
    m_pClient->Get("EthernetIp", sz, &n);
    EXPECT_EQ(std::string(sz, n), "127.0.0.1");
    n = sizeof(sz);
    m_pClient->Get("MAC", sz, &n);
    EXPECT_EQ(n, 12u);
    for (unsigned i = 0; i < n; ++i)
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(sz[i])) && !std::islower(sz[i]));

    m_pClient->Set("InternetIp", "198.51.100.7,8123");
    n = sizeof(sz);
    m_pClient->Get("InternetIp", sz, &n);
    EXPECT_EQ(std::string(sz, n), "198.51.100.7,8123");
}

TEST_F(PeerKeysTest, SessionParametersOfTheTouch) {
    // The peer announces key type 0, size index 2, session cipher 9.
    int an[5] = {-1, -1, -1, -1, -1};
    m_pClient->Get("NetworkSecurity", &an[0], &an[1], &an[2], &an[3], &an[4]);
    EXPECT_EQ(an[0], 0);
    EXPECT_EQ(an[1], 2);
    EXPECT_EQ(an[2], 9);
    EXPECT_EQ(an[3], 0);
    EXPECT_EQ(an[4], 0);
    char sz[32] = "";
    int nSize = sizeof(sz);
    m_pClient->Get("ServDesc", sz, &nSize);
    EXPECT_STREQ(sz, "(RSA-2)");
    EXPECT_EQ(nSize, 7);

    // Without a connection nothing is written.
    IClient* pIdle = m_pFacade->CreateClient("CT_INET", 1);
    ASSERT_NE(pIdle, nullptr);
    int nPort = -1;
    unsigned n = sizeof(sz);
    pIdle->Get("CurrentConnectInfo", sz, &n, &nPort);
    EXPECT_EQ(nPort, -1);
    EXPECT_EQ(n, sizeof(sz));
    nSize = sizeof(sz);
    std::strcpy(sz, "same");
    pIdle->Get("ServDesc", sz, &nSize);
    EXPECT_STREQ(sz, "same");
    pIdle->Release();
}

}  // namespace
