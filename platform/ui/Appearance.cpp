/*
 * Holds the desktop's dark flag and title-bar action in globals; only a change of the flag is
 * broadcast.
 */
#include "platform/ui/Appearance.h"

#include "platform/ui/MainThread.h"
#include "platform/ui/NotificationCenter.h"

namespace tk {

namespace {
bool g_bDark = false;  // main thread only
ETitleBarDoubleClick g_nDoubleClick = kTitleBarDoubleClickZoom;
}  // namespace

bool IsDarkAppearance() {
    return g_bDark;
}

void SetDarkAppearance(bool bDark) {
    TK_CHECK_MAIN_THREAD();
    if (bDark == g_bDark) return;
    // Stored before the post, so an observer that calls IsDarkAppearance already reads the new
    // value.
    g_bDark = bDark;
    CNotificationCenter::Default().Post(kAppearanceChangedNotification, nullptr, {{"dark", bDark}});
}

ETitleBarDoubleClick TitleBarDoubleClickAction() {
    return g_nDoubleClick;
}

void SetTitleBarDoubleClickAction(ETitleBarDoubleClick nAction) {
    TK_CHECK_MAIN_THREAD();
    g_nDoubleClick = nAction;
}

}  // namespace tk
