// Frames per second of the scrolled table under the GTK backend: the scene
// of the table benchmark in a window on the display (run it under
// xvfb-run), scrolled to the next page before each frame. Prints the
// window's size, the frames and the rate.
#include <cstdio>
#include <string>

#include "bench/support/GtkFrameRate.h"
#include "bench/ui/widgets/TableScene.h"
#include "bench/ui/widgets/WidgetBenchWorld.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/gtk/GtkBackend.h"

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
        int nPage = 0;
        const auto rate =
            pHost ? benchsupport::MeasureFrameRate(
                        pWindow.get(), pHost, [&] { scene.ScrollTo(++nPage % tablebench::kPages); })
                  : std::nullopt;
        if (rate) {
            std::printf(
                "table %.0f x %.0f under GTK, a page per frame: %d frames in %.2f s, "
                "%.1f fps\n",
                tablebench::kWidth, tablebench::kHeight, rate->nFrames, rate->fSeconds,
                rate->nFrames / rate->fSeconds);
            nStatus = 0;
        } else {
            std::fprintf(stderr, "ui_widgets_table_fps: no frame within %.0f s\n",
                         benchsupport::kFrameLimit);
        }
        pWindow->Close();
    }
    platform::SetMainThread(pOldMain);
    return nStatus;
}
