// Frames per second of the main window under the GTK backend: the scene of
// the repaint benchmark shown on the display (run it under xvfb-run), the
// whole window invalidated again as soon as each frame has been painted,
// for two seconds after a warm-up. Prints the window's size, the frames and
// the rate.
#include <cstdio>
#include <string>

#include "bench/support/GtkFrameRate.h"
#include "bench/ui/shell/mainwin/MainWindowScene.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/gtk/GtkBackend.h"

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
        } else if (const auto rate = benchsupport::MeasureFrameRate(pWindow, pHost)) {
            const tk::CSize size = pWindow->ContentSize();
            std::printf("main window %.0f x %.0f under GTK: %d frames in %.2f s, %.1f fps\n",
                        size.width, size.height, rate->nFrames, rate->fSeconds,
                        rate->nFrames / rate->fSeconds);
            nStatus = 0;
        } else {
            std::fprintf(stderr, "ui_shell_mainwin_fps: no frame within %.0f s\n",
                         benchsupport::kFrameLimit);
        }
    }
    platform::SetMainThread(pOldMain);
    return nStatus;
}
