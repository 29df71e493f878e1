#include "platform/ui/Appearance.h"

#include "platform/ui/MainThread.h"
#include "platform/ui/NotificationCenter.h"

namespace tk {

namespace {
bool g_bDark = false;  // main thread only
}  // namespace

bool IsDarkAppearance() {
    return g_bDark;
}

void SetDarkAppearance(bool bDark) {
    TK_CHECK_MAIN_THREAD();
    if (bDark == g_bDark) return;
    g_bDark = bDark;
    CNotificationCenter::Default().Post(kAppearanceChangedNotification, nullptr, {{"dark", bDark}});
}

}  // namespace tk
