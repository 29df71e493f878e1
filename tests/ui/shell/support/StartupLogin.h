// The start-up login window passed as a login passes it, for tests of the
// main window that log in nowhere: the window that configuration shows
// first closes and the main window follows.
#pragma once

#include "platform/ui/RunLoop.h"
#include "trade/login/QimTradeLoginWindowController.h"

namespace shelltest {

// Waits up to fSeconds on the main loop for the login window on the screen,
// then passes it; false when it never showed.
inline bool PassStartupLogin(double fSeconds) {
    tk::CRunLoop& loop = tk::CRunLoop::Main();
    QimTradeLoginWindowController* pLogin = nullptr;
    const bool bShown = loop.RunUntil(
        [&] {
            pLogin = QimTradeLoginWindowController::sharedInstance();
            return pLogin != nullptr && pLogin->IsLoaded() && pLogin->window()->IsVisible();
        },
        loop.Now() + fSeconds);
    if (!bShown) return false;
    pLogin->OnLoginPass();
    return true;
}

}  // namespace shelltest
