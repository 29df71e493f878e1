// The order form's set-up: a scratch home, the fake main loop, an owner of
// the shared objects, the quote hub made on a service object that answers
// the platform prefix rule, and the user settings with the broker code.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/SharedObjects.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/order/ETradeWTView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"

// The shell's prefix rule: the argument for BRKE, the argument or BRKC for
// every other broker.
class OrderSdk : public FakeSdkDelegate {
public:
    std::string qsjc;
    bool IsPcKcbMode(bool bFlag) override {
        if (qsjc == "BRKE") return bFlag;
        return bFlag || qsjc == "BRKC";
    }
};

class OrderFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pShared = std::make_unique<platform::CSharedObjects>();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        ASSERT_NE(pHub, nullptr);
        m_custom = pHub->GetCustomSetting();
        ASSERT_TRUE(m_custom);
        Broker("QIM");
    }
    void TearDown() override {
        m_custom.reset();
        m_loop.Loop().RunPending();
        m_pShared.reset();
    }

    void Broker(const std::string& qsjc) {
        m_sdk.qsjc = qsjc;
        m_custom->setM_qsjc(qsjc);
    }

    // A form of the kind, 400 × 400 unless given.
    tk::TRef<ETradeWTView> Form(int32_t ntag, int32_t type, int32_t host = 0,
                                const std::string& itemID = "ComboJY_Buy2", int32_t sg = 0,
                                double W = 400, double H = 400) {
        return tk::MakeRef<ETradeWTView>(tk::CRect(0, 0, W, H), &m_sdk, ntag, type, host, itemID,
                                         sg);
    }

    // y of a 26-point control of row n at height H, and of a 22-point one.
    static double YRow(int n, double H = 400) { return H - 26 * n - 5; }
    static double YValue(int n, double H = 400) { return H - 26 * n - 3; }

    ScratchHome m_home;
    FakeMainLoop m_loop;
    FakeMeasurerScope m_measurer;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    OrderSdk m_sdk;
    std::shared_ptr<CustomSetting> m_custom;
};

inline bool SameRect(const tk::CRect& a, const tk::CRect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

inline std::string RectText(const tk::CRect& r) {
    return "{" + std::to_string(r.origin.x) + ", " + std::to_string(r.origin.y) + ", " +
           std::to_string(r.size.width) + ", " + std::to_string(r.size.height) + "}";
}
