// The trade function bar's set-up: a scratch home, the fake main loop with
// its wall clock on 2024-03-15 10:00 in Shanghai, the quote hub on a service
// object with the user settings, and an owner that records the bar's clicks
// and answers the history flag it is given.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/RunLoop.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/query/ETradeFuncBarView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/skin/QimColorSet.h"

class BarOwner : public tk::CView, public barViewDelegate {
public:
    void getButtonClick(EBarClickTag nTag) override { clicks.push_back(static_cast<int>(nTag)); }
    bool IsLscxFlag() override { return bLscx; }
    bool IsGGTFlag() override { return false; }

    bool bLscx = false;
    std::vector<int> clicks;
};

// Closes each alert the bar runs modally with the next result (1 when the
// list is spent), polling on the main loop.
class BarAlertAnswerer {
public:
    explicit BarAlertAnswerer(ETradeFuncBarView& bar) : m_pState(std::make_shared<State>()) {
        m_pState->pBar = &bar;
        Poll(m_pState);
    }
    ~BarAlertAnswerer() {
        m_pState->bAlive = false;
        tk::CRunLoop::Main().CancelPerforms(m_pState.get());
    }
    BarAlertAnswerer(const BarAlertAnswerer&) = delete;
    BarAlertAnswerer& operator=(const BarAlertAnswerer&) = delete;
    int Answered() const { return m_pState->nAnswered; }

private:
    struct State {
        ETradeFuncBarView* pBar = nullptr;
        bool bAlive = true;
        int nAnswered = 0;
        std::chrono::steady_clock::time_point end =
            std::chrono::steady_clock::now() + std::chrono::seconds(60);
    };
    static void Poll(const std::shared_ptr<State>& pState) {
        tk::CRunLoop::Main().PerformAfterDelay(0.005, pState.get(), [pState] {
            if (!pState->bAlive || std::chrono::steady_clock::now() > pState->end) return;
            if (tk::CAlert* pAlert = pState->pBar->ShownAlert()) {
                ++pState->nAnswered;
                pAlert->Finish(1);
            }
            Poll(pState);
        });
    }
    std::shared_ptr<State> m_pState;
};

// TZ set for the scope, the old value put back.
class TzScope {
public:
    explicit TzScope(const char* pszZone) {
        if (const char* p = std::getenv("TZ")) m_saved = p;
        setenv("TZ", pszZone, 1);
        tzset();
    }
    ~TzScope() {
        if (m_saved) {
            setenv("TZ", m_saved->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    TzScope(const TzScope&) = delete;
    TzScope& operator=(const TzScope&) = delete;

private:
    std::optional<std::string> m_saved;
};

class FuncBarTest : public ::testing::Test {
protected:
    // 2024-03-15 10:00 in Shanghai (UTC+8).
    static constexpr int64_t kTodayMs = 1710468000000;
    static constexpr int32_t kToday = 20240315;

    void SetUp() override {
        m_loop.Clock().SetWallMs(kTodayMs);
        m_pShared = std::make_unique<platform::CSharedObjects>();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        ASSERT_NE(pHub, nullptr);
        m_custom = pHub->GetCustomSetting();
        ASSERT_TRUE(m_custom);
    }
    void TearDown() override {
        m_bars.clear();
        m_owners.clear();
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_core.reset();
        m_custom.reset();
        m_loop.Loop().RunPending();
        m_pShared.reset();
    }

    // A trade core with one ordinary logged-in client, installed.
    QimTC50ClientInfoPtr InstallClient() {
        m_core = std::make_unique<QimJyCoreV2>(QimJyCoreV2::Folders{m_home.Home(), m_docs.Path()});
        auto client = std::make_shared<QimTC50ClientInfo>();
        client->sessionid = 41;
        client->m_bconlogflag = true;
        EXPECT_TRUE(m_core->AddClient(client));
        QimJyCoreV2::SetSharedInstance(m_core.get());
        return client;
    }

    // A top bar of the show type laid out at W × H for the broker; the
    // owner answers bLscx.
    ETradeFuncBarView& Bar(int32_t nShowType, const std::string& broker = "QIM", bool bLscx = false,
                           int32_t nHost = 0, double W = 1200,
                           double H = ETradeFuncBarView::kBarHeight, bool bBottom = false) {
        m_custom->setM_qsjc(broker);
        auto owner = tk::MakeRef<BarOwner>();
        owner->bLscx = bLscx;
        const tk::CRect frame(0, 0, W, H);
        tk::TRef<ETradeFuncBarView> bar =
            bBottom ? ETradeFuncBarView::initWithData2(frame, &m_sdk, owner.get(), nHost, nShowType)
                    : ETradeFuncBarView::initWithData(frame, &m_sdk, owner.get(), nHost, nShowType);
        owner->AddSubview(bar);
        bar->SetFrame(frame);
        bar->resetbarView();
        m_owners.push_back(owner);
        m_bars.push_back(bar);
        return *bar;
    }
    BarOwner& OwnerOf(const ETradeFuncBarView& bar) {
        for (size_t i = 0; i < m_bars.size(); ++i)
            if (m_bars[i].get() == &bar) return *m_owners[i];
        ADD_FAILURE() << "no such bar";
        return *m_owners.front();
    }

    TzScope m_tz{"Asia/Shanghai"};
    ScratchHome m_home;
    ScratchDir m_docs;
    FakeMainLoop m_loop;
    FakeMeasurerScope m_measurer;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    FakeSdkDelegate m_sdk;
    std::shared_ptr<CustomSetting> m_custom;
    std::unique_ptr<QimJyCoreV2> m_core;
    std::vector<tk::TRef<BarOwner>> m_owners;
    std::vector<tk::TRef<ETradeFuncBarView>> m_bars;
};

inline std::string Text(const NSLabel* p) {
    return p == nullptr ? "<none>" : p->text();
}

inline std::string FrameText(const tk::CRect& r) {
    auto n = [](double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    return "(" + n(r.origin.x) + ", " + n(r.origin.y) + ", " + n(r.size.width) + ", " +
           n(r.size.height) + ")";
}
