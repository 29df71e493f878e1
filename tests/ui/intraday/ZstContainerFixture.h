// The set-up of the intraday container's tests: the chart view's set-up
// (ZstViewFixture.h: the shipped home, the hub, the fake main loop on the
// headless backend) plus quote_peer on 127.0.0.1 with its two channel
// clusters, the host table with the real channels over it, and a shell
// whose channels are those. Answers the tests compare come from the peer's
// answer journal or its record builders, never from the container's
// readers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/support/QuotePeer.h"
#include "tests/ui/intraday/ZstViewFixture.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/intraday/QimZstView.h"
#include "ui/quote/QimQuoteHosts.h"

class ZstShell : public FakeSdkDelegate {
public:
    QimQuoteHosts* hosts = nullptr;  // not owned
    int nSfFetches = 0;
    IQimGgChartKeys* pZstKeys = nullptr;
    IQimGgChartKeys* pFxtKeys = nullptr;

    EComm* pHqComm() override { return hosts ? hosts->GetHqHostComm() : nullptr; }
    EComm* psfHqComm() override { return hosts ? hosts->GetsfHqHostComm2() : nullptr; }
    // Counts the fetches that would schedule the extended login prompt.
    EComm* GetsfHqHostComm() override {
        ++nSfFetches;
        return psfHqComm();
    }
    bool IsHsjSc(int32_t nMarket) override { return QimQuoteHosts::IsHsjSc(nMarket); }
    void setM_ggzstDelegate(IQimGgChartKeys* p) override { pZstKeys = p; }
    void setM_ggfxtDelegate(IQimGgChartKeys* p) override { pFxtKeys = p; }
};

// A security dictionary.
platform::CValue Secu(int64_t nMarket, const std::string& code, const std::string& name = "");
platform::CValue ListOf(const platform::CValue& secu);

class ZstContainerTest : public ZstViewTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // quote_peer with its channel clusters and the lines (options added),
    // the host table over it, the gates as asked.
    void StartPeer(const std::string& lines, const std::vector<std::string>& options = {},
                   bool bSfGate = true);
    tk::TRef<QimZstView> MakeContainer(double fWidth = 800, double fHeight = 500);
    // Runs the posted work until the condition holds (20 s at most).
    bool Await(const std::function<bool()>& cond);
    // Runs the posted work for a while of real time (for what must not
    // happen).
    void Settle(int nMilliseconds = 300);
    std::vector<peer::JournalEntry> Requests(uint16_t nFunction) {
        return peer.ChannelRequests(nFunction);
    }

    tk::CRunLoopMainThread mainThread;
    ResolverTable names;
    LoopbackOnly filter;
    QuotePeer peer;
    std::unique_ptr<QimQuoteHosts> hosts;
    ZstShell shell;

private:
    platform::IClock* m_pOldClock = nullptr;
    platform::IMainThread* m_pOldMain = nullptr;
};
