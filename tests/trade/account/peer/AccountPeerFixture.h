// The account pages against trading_peer's demo centre: the centre started
// (--market), the demo account logged in and installed as the trade core's
// active client, the settings of a broker, and a shown window for the form;
// the calls of a function read back from the peer's journal.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/Window.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

class AccountBridgeSdk : public FakeSdkDelegate {
public:
    SessionMgrBridge* GetSessionMgr() override { return bridge; }
    SessionMgrBridge* bridge = nullptr;  // not owned
};

class AccountPeerTest : public ClientInfoPeerTest {
protected:
    static constexpr const char* kDict = "trading_market_dict.xml";

    void TearDown() override {
        if (m_pForm) m_pForm->RemoveFromSuperview();
        m_pForm = nullptr;
        if (m_window) m_window->Close();
        m_window = nullptr;
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_custom.reset();
        m_pShared.reset();
        ClientInfoPeerTest::TearDown();
    }

    // The centre and the logged-in account, with the broker's settings.
    void StartAccount(const std::string& broker, std::vector<std::string> options) {
        Start(std::move(options));
        client->m_bconlogflag = true;
        m_sdk.bridge = m_bridge.get();
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_custom = QimCore::sharedInstanceios(&m_sdk)->GetCustomSetting();
        m_custom->setM_qsjc(broker);
        QimJyCoreV2::SetSharedInstance(core.get());
    }
    // The form in a shown window of its size (the fixture keeps it).
    void Show(tk::CView* pForm) {
        m_pForm = pForm;
        m_window = tk::MakeRef<tk::CWindow>(tk::CRect(tk::CPoint(), pForm->Frame().size));
        m_window->ContentView()->AddSubview(pForm);
        m_window->MakeKeyAndOrderFront();
    }

    // The calls of the function the peer received, oldest first.
    std::vector<std::unique_ptr<tradingpeer::RequestSet>> CallsOf(int nFunction) {
        std::vector<std::unique_ptr<tradingpeer::RequestSet>> calls;
        for (const peer::JournalEntry& e : m_trading.Journal()) {
            if (e.Command() != tradingpeer::kFunctionCallCommand) continue;
            if (e.option.size() < 4 || e.body.size() < 4) continue;
            const auto* pOption = reinterpret_cast<const uint8_t*>(e.option.data());
            if (pOption[1] != 0 || peer::Get16(pOption + 2) != nFunction) continue;
            const size_t nLength = peer::Get32(reinterpret_cast<const uint8_t*>(e.body.data()));
            calls.push_back(std::make_unique<tradingpeer::RequestSet>(
                tradecore_test::PeerDictionary(kDict).pDict.get(), static_cast<WORD>(nFunction),
                e.body.substr(4, std::min(nLength, e.body.size() - 4))));
        }
        return calls;
    }

    std::unique_ptr<platform::CSharedObjects> m_pShared;
    AccountBridgeSdk m_sdk;
    std::shared_ptr<CustomSetting> m_custom;
    tk::TRef<tk::CView> m_pForm;
    tk::TRef<tk::CWindow> m_window;
};
