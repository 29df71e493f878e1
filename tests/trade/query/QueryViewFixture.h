// The query view's set-up: a scratch home, the fake main loop, the shared
// objects, the quote hub on a service object that answers the platform
// prefix rule, the user settings with the broker code, and a trade core
// whose logged-in sessions the tests choose.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/SharedObjects.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/ZHInfo.h"
#include "trade/query/ETradeUserInfoView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

// The shell's prefix rule: the argument for BRKE, the argument or BRKC for
// every other broker.
class QuerySdk : public FakeSdkDelegate {
public:
    std::string qsjc;
    bool IsPcKcbMode(bool bFlag) override {
        if (qsjc == "BRKE") return bFlag;
        return bFlag || qsjc == "BRKC";
    }
};

class QueryViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pShared = std::make_unique<platform::CSharedObjects>();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        ASSERT_NE(pHub, nullptr);
        m_custom = pHub->GetCustomSetting();
        ASSERT_TRUE(m_custom);
        Broker("QIM");
        const std::string home = m_home.Home();
        m_core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{home, home});
        QimJyCoreV2::SetSharedInstance(m_core.get());
    }
    void TearDown() override {
        m_loop.Loop().RunPending();
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_core.reset();
        m_custom.reset();
        m_loop.Loop().RunPending();
        m_pShared.reset();
    }

    void Broker(const std::string& qsjc) {
        m_sdk.qsjc = qsjc;
        m_custom->setM_qsjc(qsjc);
    }

    // A logged-in session of host type nCredit (0 ordinary, 1 credit).
    QimTC50ClientInfoPtr Login(int nCredit, int32_t nSession) {
        auto client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = nSession;
        client->m_bconlogflag = true;
        ZHInfo main;
        main.account = nCredit == 1 ? "880001" : "100001";
        main.xyjyflag = nCredit;
        client->setMainzjzh(main);
        EXPECT_TRUE(m_core->AddClient(client));
        return client;
    }

    // A view of the tags, W × H (400 × 300 unless given).
    tk::TRef<ETradeUserInfoView> View(int32_t tag, int32_t tag2, int32_t host = 0,
                                      bool check = false, double W = 400, double H = 300) {
        return tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, W, H), &m_sdk, tag, tag2, host,
                                               check);
    }

    ScratchHome m_home;
    FakeMainLoop m_loop;
    FakeMeasurerScope m_measurer;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    QuerySdk m_sdk;
    std::shared_ptr<CustomSetting> m_custom;
    std::unique_ptr<QimJyCoreV2> m_core;
};

inline std::string RectText(const tk::CRect& r) {
    return "{" + std::to_string(int(r.origin.x)) + ", " + std::to_string(int(r.origin.y)) + ", " +
           std::to_string(int(r.size.width)) + ", " + std::to_string(int(r.size.height)) + "}";
}
inline std::string RectText(const std::optional<tk::CRect>& r) {
    return r ? RectText(*r) : std::string("none");
}
