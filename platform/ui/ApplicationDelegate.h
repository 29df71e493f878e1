// What the program hears of the application's life: launching finished,
// termination is under way, and whether closing the last window ends the
// program. CApplication calls it (SetApplicationDelegate); main thread only.
#pragma once

namespace tk {

class IApplicationDelegate {
public:
    virtual ~IApplicationDelegate() = default;
    // Once, from CApplication::FinishLaunching.
    virtual void ApplicationDidFinishLaunching() {}
    // Once, from the first CApplication::Terminate, before the main loop
    // stops. Windows, timers and the loop are still there.
    virtual void ApplicationWillTerminate() {}
    // Asked when the last visible window has closed; true ends the program
    // (CApplication::Terminate).
    virtual bool ApplicationShouldTerminateAfterLastWindowClosed() { return false; }
};

}  // namespace tk
