// Frames per second of the scrolled table under the GTK backend: the scene
// of the table benchmark in a window on the display (run it under
// xvfb-run), scrolled to the next page and invalidated as soon as each
// frame has been painted, for two seconds after a warm-up. Prints the
// window's size, the frames and the rate.
#include <cstdio>
#include <string>

#include "bench/ui/widgets/TableScene.h"
#include "bench/ui/widgets/WidgetBenchWorld.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "platform/ui/gtk/GtkWindowHost.h"

namespace {

constexpr double kWarmUp = 0.5;   // seconds
constexpr double kMeasure = 2.0;  // seconds
constexpr double kFrameLimit = 5.0;

// Scrolls to the next page and runs the loop until that frame has been
// painted; false when none came within kFrameLimit seconds.
bool NextFrame(tablebench::CTableScene& scene, int nPage, tk::CWindow* pWindow,
               tk::CGtkWindowHost* pHost) {
    tk::CRunLoop& loop = tk::CRunLoop::Main();
    const int n = pHost->DrawCount();
    scene.ScrollTo(nPage % tablebench::kPages);
    pWindow->Invalidate(tk::CRect(tk::CPoint(), pWindow->ContentSize()));
    return loop.RunUntil([&] { return pHost->DrawCount() > n; }, loop.Now() + kFrameLimit);
}

}  // namespace

int main() {
    std::string strError;
    if (tk::CGtkBackend::Open(&strError) == nullptr) {
        std::fprintf(stderr, "ui_widgets_table_fps: %s\n", strError.c_str());
        return 1;
    }
    tk::CRunLoopMainThread mainThread;
    platform::IMainThread* pOldMain = platform::SetMainThread(&mainThread);
    int nStatus = 1;
    widgetbench::Core();
    {
        tk::TRef<tk::CWindow> pWindow =
            tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, tablebench::kWidth, tablebench::kHeight));
        pWindow->MakeKeyAndOrderFront();
        tablebench::CTableScene scene(pWindow->ContentView());
        tk::CGtkWindowHost* pHost = tk::CGtkWindowHost::Of(pWindow.get());
        if (pHost == nullptr) {
            std::fprintf(stderr, "ui_widgets_table_fps: the window has no GTK host\n");
        } else {
            tk::CRunLoop& loop = tk::CRunLoop::Main();
            const double fWarm = loop.Now() + kWarmUp;
            bool bOk = true;
            int nPage = 0;
            while (bOk && loop.Now() < fWarm)
                bOk = NextFrame(scene, ++nPage, pWindow.get(), pHost);
            int nFrames = 0;
            const double fStart = loop.Now();
            while (bOk && loop.Now() - fStart < kMeasure) {
                bOk = NextFrame(scene, ++nPage, pWindow.get(), pHost);
                nFrames += bOk;
            }
            const double fElapsed = loop.Now() - fStart;
            if (bOk) {
                std::printf(
                    "table %.0f x %.0f under GTK, a page per frame: %d frames in %.2f s, "
                    "%.1f fps\n",
                    tablebench::kWidth, tablebench::kHeight, nFrames, fElapsed, nFrames / fElapsed);
                nStatus = 0;
            } else {
                std::fprintf(stderr, "ui_widgets_table_fps: no frame within %.0f s\n", kFrameLimit);
            }
        }
        pWindow->Close();
    }
    platform::SetMainThread(pOldMain);
    return nStatus;
}
