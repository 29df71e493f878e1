// The appearance of the desktop: dark or light. The backend (or a test) sets
// it; a change is broadcast on the default notification centre as
// kAppearanceChangedNotification with no object, on the main thread, so that
// windows and pages recolour themselves.
#pragma once

namespace tk {

inline constexpr const char* kAppearanceChangedNotification = "TkAppearanceChanged";

bool IsDarkAppearance();
// Stores the flag and posts the notification when it changed.
void SetDarkAppearance(bool bDark);

}  // namespace tk
