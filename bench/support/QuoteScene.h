// The scene the chart and list benchmarks share, once per process: the
// toolkit's run loop on the system clock as the main thread, a scratch home
// with the shipped home folder, the black scheme, the quote hub made on the
// benchmark's host, and the headless backend (Pango text); for the round
// trips, quote_peer with the host table over it, whose channels the host
// hands out.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/support/QuoteHostsOver.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/support/QuotePeer.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/quote/EComm.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/skin/QimColorSet.h"

namespace benchsupport {

// A host with the real market rules whose channels are those of a host
// table, once one is set (none before).
template <class TBase>
class TQuoteHost : public TBase {
public:
    bool IsHsjSc(int32_t nMarket) override { return QimQuoteHosts::IsHsjSc(nMarket); }
    EComm* pHqComm() override { return hosts ? hosts->GetHqHostComm() : nullptr; }
    EComm* psfHqComm() override { return hosts ? hosts->GetsfHqHostComm2() : nullptr; }
    EComm* GetsfHqHostComm() override { return psfHqComm(); }

    QimQuoteHosts* hosts = nullptr;  // not owned
};

// The process's scene: loop, main thread, home, hub on THost and backend.
template <class THost>
struct TQuoteScene {
    TQuoteScene() {
        tk::CRunLoop::SetMain(&loop);
        platform::SetMainThread(&mainThread);
        home = MakeShippedHome();
        UseShippedSkins(0);  // "black"
        shared = std::make_unique<platform::CSharedObjects>();
        pCore = QimCore::sharedInstanceios(&host);
        pCore->ChangeScheme(0);
        QimColorSet::sharedInstance();
        tk::SetBackend(&backend);
    }
    TQuoteScene(const TQuoteScene&) = delete;
    TQuoteScene& operator=(const TQuoteScene&) = delete;

    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    std::unique_ptr<ScratchHome> home;
    std::unique_ptr<platform::CSharedObjects> shared;  // the hub and the colour sets
    THost host;
    tk::CHeadlessBackend backend;
    QimCore* pCore = nullptr;
};

// quote_peer started on its configuration lines and the host table over it
// with the main channel logged in, set as the host's channels.
struct CPeerHosts {
    template <class THost>
    CPeerHosts(const std::string& lines, TQuoteHost<THost>& host) {
        if (!peer.Start(lines)) std::abort();
        hosts = QuoteHostsOver(peer.ClusterElements());
        host.hosts = hosts.get();
    }
    CPeerHosts(const CPeerHosts&) = delete;
    CPeerHosts& operator=(const CPeerHosts&) = delete;

    QuotePeer peer;
    std::unique_ptr<QimQuoteHosts> hosts;
};

}  // namespace benchsupport
