// The hub's test set-up, played as the program's start plays it: a scratch
// home holding the shipped home files and resources, the real core bridge
// (started against quote_peer when a case needs the core), the host table
// over the bridge's host file with its two channels, and the shell's
// service object over both. MakeHub makes a hub of the case's own and runs
// the two configuration steps as the process-wide hub's first call does.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "tests/SessionManager/bridge/BridgeFixture.h"
#include "tests/ui/quote/hub/support/HubServices.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"

class HubTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        namespace fs = std::filesystem;
        m_resources = m_home / "resources/";
        fs::create_directories(m_resources);
        m_home.Set("QIM_RESOURCE_DIR", m_resources);
        const std::string root = QIM_SOURCE_ROOT;
        fs::copy(root + "/resources/bundle", m_resources, fs::copy_options::recursive);
        fs::copy(root + "/resources/home", QimUtil::GetHomePath(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        m_hub.reset();
        m_services.reset();
        QimQuoteHosts::SetShared(nullptr);
        m_hosts.reset();
        // Notices still posted reach channels that are gone: run them off.
        m_loop.RunPending();
        BridgeTest::TearDown();
    }

    // The host table over the bridge's host file and host sets, with its
    // two channels, as the program's configuration makes it.
    void MakeHosts() {
        std::weak_ptr<SessionMgrBridge> wBridge = m_bridge;
        m_hosts = std::make_unique<QimQuoteHosts>(
            [wBridge] {
                auto p = wBridge.lock();
                return p ? p->GetVeravXML() : std::string();
            },
            [wBridge] {
                auto p = wBridge.lock();
                return p ? p->GetVeravSetJson() : CValue();
            });
        QimQuoteHosts::SetShared(m_hosts.get());
        m_hosts->LoadVeRAVXml();
        m_hosts->MakeChannels();
    }

    // A hub of the case's own, configured with the service object.
    QimCore& MakeHub() {
        if (!m_services) m_services = std::make_unique<HubServices>(m_bridge, m_hosts.get());
        m_hub = std::make_unique<QimCore>();
        m_hub->setMaccoresdk(m_services.get());
        m_hub->InitAfterCfg();
        m_hub->InitEGetData(m_hub.get());
        return *m_hub;
    }

    std::string m_resources;
    std::unique_ptr<QimQuoteHosts> m_hosts;
    std::unique_ptr<HubServices> m_services;
    std::unique_ptr<QimCore> m_hub;
};
