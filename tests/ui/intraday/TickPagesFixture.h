// The set-up of the tick and bid/ask pages' tests: the binary's quote hub
// (ZstViewFixture.h), and per case a shell whose channels are those of a
// host table over quote_peer's two channel listeners on 127.0.0.1, the
// toolkit's run loop on a fake clock as the main thread and current clock,
// the headless backend and a window to show the pages in. The pages are
// made by the page class table, as the shell makes them.
//
// Answers the cases build come from the peer-side builders
// (tests/peers/common/IntradayAnswers.h), never from the pages' readers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/QuotePeer.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/intraday/QimMmpViewController.h"
#include "ui/intraday/QimTickViewController.h"
#include "ui/quote/QimQuoteHosts.h"

class QimCore;

// The pages' shell: the channels of the host table, the main host's
// markets; asking for the extended channel is counted (its login prompt).
class PagesShell : public FakeSdkDelegate {
public:
    QimQuoteHosts* hosts = nullptr;  // not owned
    int nSfFetches = 0;

    EComm* GetHqHostComm() override { return hosts ? hosts->GetHqHostComm() : nullptr; }
    EComm* GetsfHqHostComm2() override { return hosts ? hosts->GetsfHqHostComm2() : nullptr; }
    EComm* GetsfHqHostComm() override {
        ++nSfFetches;
        return GetsfHqHostComm2();
    }
    bool IsHsjSc(int32_t nMarket) override { return QimQuoteHosts::IsHsjSc(nMarket); }
};

// A security dictionary array as containers hand it.
platform::CValue Security(int32_t nMarket, const std::string& code, const std::string& name = "");

class TickPagesTest : public ::testing::Test {
protected:
    static constexpr int kMainListener = 0;
    static constexpr int kSfListener = 1;

    void SetUp() override;
    void TearDown() override;

    // quote_peer with a channel cluster for each channel and the scenario
    // lines; the host table over it; the gates as asked.
    void StartPeer(const std::string& lines, bool bMainGate = true, bool bSfGate = true);
    // A page made by the class table, its view loaded (not shown).
    tk::TRef<QimTickViewController> TickPage();
    tk::TRef<QimMmpViewController> MmpPage();
    // Shows the page's view in the window (its appearance).
    void Show(QimPanelPage& page);
    // Runs the posted work until the condition holds (20 s at most); the
    // fake clock does not move meanwhile.
    bool Await(const std::function<bool()>& cond);
    // Moves the fake clock and runs what became due.
    void Advance(double fSeconds);
    // Hands the page a delivery as its channel would.
    static void Deliver(QimPanelPage& page, int32_t nFunc, int32_t nStat, const std::string& body);
    static QimCore& Hub();

    FakeMainLoop loop;
    tk::CRunLoopMainThread mainThread;
    HeadlessScope headless;
    FakeMeasurerScope measurer;
    ResolverTable names;
    LoopbackOnly filter;
    QuotePeer peer;
    std::unique_ptr<QimQuoteHosts> hosts;
    PagesShell shell;
    std::unique_ptr<HeadlessWindow> window;

private:
    platform::IClock* m_pOldClock = nullptr;
    platform::IMainThread* m_pOldMain = nullptr;
};
