// The shell's one report of user activity: every user command (menu item,
// key, pop-up, dialog button) reports here first, and the shell's hook for
// the shared widgets reports here too. It restarts the trading idle clock
// of the installed trade core; nothing happens without one.
//
// Threads: main thread only.
#pragma once

void QimReportUserActivity();
