// The page placeholders over the real core bridge started on engine
// configurations: the quote session's host, else the first configured host
// of cluster "100", else the placeholders stay; the settings' flags.
#include <gtest/gtest.h>

#include <string>

#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/web/QimWebViewHelp.h"

namespace {

using qim::bridge::SessionMgr;

class SessionSdk : public FakeSdkDelegate {
public:
    SessionMgrBridge* pSession = nullptr;
    ControllerCustomSetting* pSettings = nullptr;
    SessionMgrBridge* GetSessionMgr() override { return pSession; }
    ControllerCustomSetting* GetControllerCustomSetting() override { return pSettings; }
};

class PagePlaceholderTest : public BridgeTest {
protected:
    // A core started on the engine configuration with these clusters.
    void StartOn(const std::string& clusters) {
        SessionMgr::DestroyInstance();
        SessionMgr::CreateInstance();
        m_bridge = std::make_shared<SessionMgrBridge>();
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/verav.xml",
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAEngine>"
                                      "<ClusterGroup>" +
                                          clusters + "</ClusterGroup></TAEngine>\n"));
        WriteConfig("[Frame]\n");
        ASSERT_TRUE(m_bridge->Init("7.05"));
        m_sdk.pSession = m_bridge.get();
    }
    SessionSdk m_sdk;
};

TEST_F(PagePlaceholderTest, QuoteHostFromTheSessionOrTheConfiguration) {
    const std::string url = "http://#HQIP#:#HQPORT#/a?s=#AUTOSYNCFLAG#&h=#STATUSHEIGHT#";
    struct Row {
        const char* pszName;
        std::string clusters;
        std::string expected;
    } rows[] = {
        // The quote session (type 0) not yet open stands on its cluster's
        // first host.
        {"quote session",
         "<Cluster ID=\"0\"><Host ID=\"0\" Name=\"q\" Addr=\"10.0.0.1\" Port=\"7709\"/></Cluster>"
         "<Cluster ID=\"100\"><Host ID=\"1\" Name=\"c\" Addr=\"10.0.0.9\" Port=\"7000\"/>"
         "</Cluster>",
         "http://10.0.0.1:7709/a?s=0&h=20"},
        {"configured hosts of cluster 100",
         "<Cluster ID=\"100\"><Host ID=\"1\" Name=\"c\" Addr=\"10.0.0.9\" Port=\"7000\"/>"
         "<Host ID=\"2\" Name=\"d\" Addr=\"10.0.0.8\" Port=\"7001\"/></Cluster>",
         "http://10.0.0.9:7000/a?s=0&h=20"},
        {"first configured host without port",
         "<Cluster ID=\"100\"><Host ID=\"1\" Name=\"c\" Addr=\"10.0.0.9\"/></Cluster>",
         "http://#HQIP#:#HQPORT#/a?s=0&h=20"},
        {"neither", "", "http://#HQIP#:#HQPORT#/a?s=0&h=20"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pszName);
        StartOn(r.clusters);
        EXPECT_EQ(QimWebViewHelp::modifyURL(url, &m_sdk), r.expected);
    }
    ControllerCustomSetting settings;
    m_sdk.pSettings = &settings;
    settings.setNCloudSyncType(2);
    EXPECT_EQ(QimWebViewHelp::modifyURL("#AUTOSYNCFLAG#", &m_sdk), "1");
    settings.setNCloudSyncType(1);
    EXPECT_EQ(QimWebViewHelp::modifyURL("#AUTOSYNCFLAG#", &m_sdk), "0");
}

}  // namespace
