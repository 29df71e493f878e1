// The set-up of the stock pages' tests: one scratch home for the binary with
// the shipped home folder (skins, colour and size tables, settings files)
// and the black scheme; per case the toolkit's run loop on a fake clock as
// the main thread and current clock, the headless backend, the fake text
// measurer, a window, and an owner of the shared objects of its own, so the
// quote hub is made afresh by the case's first page on the case's shell.
// StartPeer starts quote_peer with its two channel clusters on 127.0.0.1
// and the host table over it first, so that the hub's bid/ask fetches go
// through those channels.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/SharedObjects.h"
#include "platform/Value.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/QuotePeer.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/util/skin/QimSkinImages.h"

class QimCore;
class IQimFxtView;
class QimFxtView;

// The pages' shell: the channels of the host table, the main host's
// markets.
class StockShell : public FakeSdkDelegate {
public:
    QimQuoteHosts* hosts = nullptr;  // not owned
    EComm* pHqComm() override { return hosts ? hosts->GetHqHostComm() : nullptr; }
    EComm* psfHqComm() override { return hosts ? hosts->GetsfHqHostComm2() : nullptr; }
    // Counted: asking for it is what schedules the extended host's login.
    EComm* GetsfHqHostComm() override {
        ++nSfAsked;
        return psfHqComm();
    }
    int nSfAsked = 0;
    EComm* GetHqHostComm() override { return pHqComm(); }
    // The staged skins' images, for the cases that set the flag.
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override {
        return bSkinImages ? QimSkinImages::GetQimSkinImg2(folder, name) : nullptr;
    }
    bool bSkinImages = false;
    EComm* GetsfHqHostComm2() override { return psfHqComm(); }
    bool IsHsjSc(int32_t nMarket) override { return QimQuoteHosts::IsHsjSc(nMarket); }
    // The core bridge, without a core: its requests are not sent, its
    // answer entry points decode what a test hands them.
    SessionMgrBridge* GetSessionMgr() override { return &bridge; }
    SessionMgrBridge bridge;
};

// A one-element array of a security dictionary, as hosts hand it.
platform::CValue Security(int64_t nMarket, const std::string& code, const std::string& name = "");

// A page item of the layout with the template name, type and item ID.
platform::CValue PageItem(const std::string& templateName, const std::string& type,
                          const std::string& itemID);

// The candlestick library's container, as the program's start installs it.
QimFxtView* FxtChart(const tk::TRef<IQimFxtView>& p);

class StockTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // quote_peer with a channel cluster for each channel and the scenario
    // lines, and the host table over it (both gates open).
    void StartPeer(const std::string& lines);
    // quote_peer in market mode (its generated market at the clock,
    // "HH:MM:SS") and the host table over it.
    void StartMarketPeer(const std::string& clock = "10:30:00");
    // The case's hub, made on first use on the case's shell.
    QimCore& Hub();
    // A page of the class table, as the shell's factory makes it.
    tk::TRef<QimMacBaseViewController> MakePage(const std::string& className);
    // Shows the page's view in the window with the frame.
    void Show(QimMacBaseViewController& page, const tk::CRect& frame);
    // Moves the fake clock and runs what became due.
    void Advance(double fSeconds);
    // Runs the posted work until the condition holds (20 s at most).
    bool Await(const std::function<bool()>& cond) { return loop.RunUntil(cond); }

    FakeMainLoop loop;
    tk::CRunLoopMainThread mainThread;
    HeadlessScope headless;
    FakeMeasurerScope measurer;
    ResolverTable names;
    LoopbackOnly filter;
    QuotePeer peer;
    std::unique_ptr<QimQuoteHosts> hosts;
    StockShell shell;
    std::unique_ptr<platform::CSharedObjects> shared;
    std::unique_ptr<HeadlessWindow> window;

private:
    platform::IClock* m_pOldClock = nullptr;
    platform::IMainThread* m_pOldMain = nullptr;
};
