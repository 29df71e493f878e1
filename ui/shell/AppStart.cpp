#include "ui/shell/AppStart.h"

#include <cstdio>
#include <string>

#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/Window.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "ui/shell/QuoteStart.h"

namespace qim {

namespace {

constexpr double kMainWidth = 1024;
constexpr double kMainHeight = 622;

// Ends the main loop when the main window closes.
class CMainWindowDelegate : public tk::IWindowDelegate {
public:
    void WindowWillClose(tk::CWindow*) override { tk::CRunLoop::Main().Stop(); }
};

}  // namespace

int RunApplication() {
    std::string strError;
    if (tk::CGtkBackend::Open(&strError) == nullptr) {
        std::fprintf(stderr, "qim: %s; the program needs a graphical desktop to run.\n",
                     strError.c_str());
        return 1;
    }
    // The core posts to the main loop; the quote channels' notices too.
    tk::CRunLoopMainThread mainThread;
    platform::IMainThread* pOldMain = platform::SetMainThread(&mainThread);
    CQuoteStart quote;
    // A core that does not start leaves the quote side without hosts; the
    // window opens all the same.
    StartQuoteConfiguration(&quote, VersionText(QIM_VERSION_MAJOR, QIM_VERSION_MINOR));
    CMainWindowDelegate delegate;
    tk::TRef<tk::CWindow> pMain =
        tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kMainWidth, kMainHeight));
    pMain->SetTitle("qim");
    pMain->SetDelegate(&delegate);
    pMain->Center();
    pMain->MakeKeyAndOrderFront();
    tk::CRunLoop::Main().Run();
    pMain->SetDelegate(nullptr);
    quote.Stop();
    platform::SetMainThread(pOldMain);
    return 0;
}

}  // namespace qim
