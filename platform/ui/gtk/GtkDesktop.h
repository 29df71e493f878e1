// The desktop's preferences that the toolkit follows under GTK: what a
// double-click on a window's title bar does (GtkSettings
// "gtk-titlebar-double-click") and whether the desktop asks for a dark
// appearance (GtkSettings "gtk-application-prefer-dark-theme", or the
// "color-scheme" key of org.gnome.desktop.interface being "prefer-dark"
// where that schema is installed). Read when watching starts and again at
// every change, into tk::SetTitleBarDoubleClickAction and
// tk::SetDarkAppearance. Nothing here starts a daemon: GSettings reads
// through whatever backend GLib has (dconf, or memory). Main thread only.
#pragma once

#include "platform/ui/Appearance.h"

namespace tk::gtkdesktop {

// Starts following the preferences (once for the process; later calls
// read them again). The backend calls it when it opens.
void WatchDesktopSettings();

// The toolkit's action for a value of "gtk-titlebar-double-click"; null
// counts as none.
ETitleBarDoubleClick DoubleClickActionFor(const char* pszSetting);

}  // namespace tk::gtkdesktop
