// The set-up the intraday benchmarks share, once per process: the toolkit's
// run loop on the system clock as the main thread, a scratch home with the
// shipped home folder, the black scheme, the quote hub made on a host that
// serves the skin's images and the real market rules, and the headless
// backend (Pango text).
#pragma once

#include <cstdint>
#include <memory>

#include "bench/ui/widgets/WidgetBenchWorld.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/WindowHost.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/skin/QimColorSet.h"

namespace zstbench {

// The minutes of a Shanghai day: 09:30 to 11:30 and 13:01 to 15:00.
constexpr int kMinutes = 241;

// The time of the day's minute i (0 .. kMinutes - 1), in minutes since
// midnight.
constexpr int16_t ShanghaiMinute(int i) {
    return static_cast<int16_t>(i <= 120 ? 570 + i : 780 + (i - 120));
}

// The hub's host: the skin's images and the real market rules.
class CBenchHost : public widgetbench::CSkinHost {
public:
    bool IsHsjSc(int32_t nMarket) override { return QimQuoteHosts::IsHsjSc(nMarket); }
};

// The process's scene: loop, main thread, home, hub and backend.
struct CScene {
    CScene() {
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
    tk::CRunLoop loop{&platform::CSystemClock::Instance()};
    tk::CRunLoopMainThread mainThread;
    std::unique_ptr<ScratchHome> home;
    std::unique_ptr<platform::CSharedObjects> shared;  // the hub and the colour sets
    CBenchHost host;
    tk::CHeadlessBackend backend;
    QimCore* pCore = nullptr;
};

inline CScene& Scene() {
    static CScene* s_pScene = new CScene;  // lives for the run: the hub keeps the host
    return *s_pScene;
}

inline QimCore* Core() {
    return Scene().pCore;
}

}  // namespace zstbench
