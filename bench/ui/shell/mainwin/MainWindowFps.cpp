// Frames per second of the main window under the GTK backend: the scene of
// the repaint benchmark shown on the display (run it under xvfb-run), the
// whole window invalidated again as soon as each frame has been painted,
// for two seconds after a warm-up. Prints the window's size, the frames and
// the rate.
#include <cstdio>
#include <string>

#include "bench/ui/shell/mainwin/MainWindowScene.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "platform/ui/gtk/GtkWindowHost.h"

namespace {

constexpr double kWarmUp = 0.5;   // seconds
constexpr double kMeasure = 2.0;  // seconds
constexpr double kFrameLimit = 5.0;

// Asks for a whole new frame and runs the loop until it has been painted;
// false when none came within kFrameLimit seconds.
bool NextFrame(tk::CWindow* pWindow, tk::CGtkWindowHost* pHost) {
    tk::CRunLoop& loop = tk::CRunLoop::Main();
    const int n = pHost->DrawCount();
    pWindow->Invalidate(tk::CRect(tk::CPoint(), pWindow->ContentSize()));
    return loop.RunUntil([&] { return pHost->DrawCount() > n; }, loop.Now() + kFrameLimit);
}

}  // namespace

int main() {
    std::string strError;
    if (tk::CGtkBackend::Open(&strError) == nullptr) {
        std::fprintf(stderr, "ui_shell_mainwin_fps: %s\n", strError.c_str());
        return 1;
    }
    tk::CRunLoopMainThread mainThread;
    platform::IMainThread* pOldMain = platform::SetMainThread(&mainThread);
    int nStatus = 1;
    {
        mainwinbench::CMainWindowScene scene;
        tk::CWindow* pWindow = scene.Window();
        auto* pHost = pWindow ? tk::CGtkWindowHost::Of(pWindow) : nullptr;
        if (!scene.Ready() || pHost == nullptr) {
            std::fprintf(stderr, "ui_shell_mainwin_fps: the main window was not built\n");
        } else {
            tk::CRunLoop& loop = tk::CRunLoop::Main();
            const double fWarm = loop.Now() + kWarmUp;
            bool bOk = true;
            while (bOk && loop.Now() < fWarm)
                bOk = NextFrame(pWindow, pHost);
            int nFrames = 0;
            const double fStart = loop.Now();
            while (bOk && loop.Now() - fStart < kMeasure) {
                bOk = NextFrame(pWindow, pHost);
                nFrames += bOk;
            }
            const double fElapsed = loop.Now() - fStart;
            if (bOk) {
                const tk::CSize size = pWindow->ContentSize();
                std::printf("main window %.0f x %.0f under GTK: %d frames in %.2f s, %.1f fps\n",
                            size.width, size.height, nFrames, fElapsed, nFrames / fElapsed);
                nStatus = 0;
            } else {
                std::fprintf(stderr, "ui_shell_mainwin_fps: no frame within %.0f s\n", kFrameLimit);
            }
        }
    }
    platform::SetMainThread(pOldMain);
    return nStatus;
}
