// A formula editor without hub or engine for the bridge's fuzz target and
// benchmark: the run's shared objects, main loop and main thread, a fake
// text measurer, and the editor showing the editing page. All live for the
// run.
#pragma once

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "ui/indicators/EQimWebGsDetailController.h"

namespace gseditscene {

inline EQimWebGsDetailController& Editor() {
    static tk::CFakeTextMeasurer s_measurer;
    static tk::TRef<EQimWebGsDetailController> s_pView = [] {
        new platform::CSharedObjects();
        tk::CRunLoop::SetMain(new tk::CRunLoop(&platform::CSystemClock::Instance()));
        platform::SetMainThread(new tk::CRunLoopMainThread());
        tk::SetTextMeasurer(&s_measurer);
        auto p = tk::MakeRef<EQimWebGsDetailController>(tk::CRect(0, 0, 400, 500), nullptr, -1,
                                                        false, false);
        p->LoadHtml(EQimWebGsDetailController::EditAddress());
        return p;
    }();
    return *s_pView;
}

}  // namespace gseditscene
