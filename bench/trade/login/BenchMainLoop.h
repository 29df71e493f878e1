// The main loop of the quote login's benchmarks: one run loop on the system
// clock, installed as the main loop and the main thread once for the whole
// run, whichever benchmark asks first.
#pragma once

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"

inline tk::CRunLoop& BenchMainLoop() {
    struct Main {
        Main() {
            tk::CRunLoop::SetMain(&loop);
            platform::SetMainThread(&mainThread);
        }
        tk::CRunLoop loop{&platform::CSystemClock::Instance()};
        tk::CRunLoopMainThread mainThread;
    };
    static Main* s_pMain = new Main;  // lives for the run
    return s_pMain->loop;
}
