// Start-up of the application: connects to the display, opens the main
// window and runs the main loop until the window is closed.
#pragma once

namespace qim {

// The process's exit status: 0 after the main window was closed, 1 when
// no display could be opened (the reason is written to standard error).
int RunApplication();

}  // namespace qim
