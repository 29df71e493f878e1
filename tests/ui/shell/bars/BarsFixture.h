// The set-up of the frame bars' tests: one scratch home for the binary (the
// quote hub, which gives the colours and settings, is made once for the
// binary on it), a shell whose channels, tabs and title position the case sets,
// and a recorder that also keeps the blend modes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/DrawRecorder.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/config/ColourInfo.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/util/QimUtil.h"

// The shell as the bars see it: the channels of a host table the case made
// (none by default), the trading tab, the quote page's title position and
// the stock switches recorded.
class BarShell : public QimAppDelegate {
public:
    explicit BarShell(QimBundleInfo bundle = {})
        : QimAppDelegate(QimAppDelegateConfig{std::move(bundle), {}, {}, {}}) {}

    QimQuoteHosts* hosts = nullptr;  // not owned
    bool bTradeTab = false;
    float fTitleX = 0;
    int nSfFetches = 0;
    std::vector<std::pair<std::string, int32_t>> switched;

    EComm* pHqComm() override { return hosts ? hosts->GetHqHostComm() : nullptr; }
    EComm* psfHqComm() override { return hosts ? hosts->GetsfHqHostComm2() : nullptr; }
    EComm* GetsfHqHostComm() override {
        ++nSfFetches;
        return psfHqComm();
    }
    bool IsJyGnTab() override { return bTradeTab; }
    float GetGgTitlex() override { return fTitleX; }
    void SWitchGg(const std::string& code, int32_t nSetcode) override {
        switched.emplace_back(code, nSetcode);
    }
};

// One scratch home for the binary, with the shipped home files and
// resources; the hub is made on it at once, with a shell as its service
// object, and goes with that shell before the home does.
class BarsHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = MakeShippedHome();
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_pOwner = std::make_unique<BarShell>();
        m_pHub = QimCore::sharedInstanceios(m_pOwner.get());
    }
    void TearDown() override {
        m_pOwner.reset();
        m_pShared.reset();
        m_home.reset();
    }

    QimCore& Hub() { return *m_pHub; }

private:
    std::unique_ptr<ScratchHome> m_home;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::unique_ptr<BarShell> m_pOwner;  // the hub's service object
    QimCore* m_pHub = nullptr;           // m_pShared's
};

// Registered once for the binary, whichever file includes this first.
inline BarsHomeEnvironment* const g_pBarsEnvironment =
    static_cast<BarsHomeEnvironment*>(::testing::AddGlobalTestEnvironment(new BarsHomeEnvironment));

// The binary's hub (made by the environment).
inline QimCore& BarsHub() {
    return g_pBarsEnvironment->Hub();
}

inline const ColourInfo& BarsColours() {
    static std::shared_ptr<ColourInfo> s_pColours = BarsHub().GetColorInfo();
    return *s_pColours;
}

// A recorder that keeps SetBlendMode calls too.
class BlendRecorder : public tk::CDrawRecorder {
public:
    void SetBlendMode(tk::EBlendMode nMode) override { blends.push_back({nMode, Calls().size()}); }
    // The mode and the number of calls recorded before it.
    std::vector<std::pair<tk::EBlendMode, size_t>> blends;
};

// The DrawText calls of a recording: text, rectangle, size and colour.
struct DrawnText {
    std::string text;
    double x, y, w, h, fSize;
    tk::CColor color;
};

inline std::vector<DrawnText> DrawnTexts(const tk::CDrawRecorder& r) {
    std::vector<DrawnText> out;
    for (const tk::CDrawCall& c : r.Calls()) {
        if (c.op != "DrawText") continue;
        out.push_back({c.text,
                       c.args[0],
                       c.args[1],
                       c.args[2],
                       c.args[3],
                       c.args[4],
                       {c.args[8], c.args[9], c.args[10], c.args[11]}});
    }
    return out;
}
