#include "platform/ui/gtk/GtkBackend.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ui/Application.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/SavePanel.h"
#include "platform/ui/gtk/GtkDesktop.h"
#include "platform/ui/gtk/GtkMenuBar.h"
#include "platform/ui/gtk/GtkWindowHost.h"
#include "platform/ui/gtk/GtkX11.h"

namespace tk {

namespace {

CGtkBackend* g_pInstance = nullptr;     // main thread only
constexpr double kClipboardWait = 2.0;  // seconds a read of another program's clipboard may take

// Serves the toolkit's timers and posted tasks whenever the GLib context
// runs, also inside loops the toolkit did not start (GTK's own).
struct CLoopSource {
    GSource source;
    static gboolean Prepare(GSource*, int* pTimeout) {
        CRunLoop& loop = CRunLoop::Main();
        double fWait = loop.NextDeadline() - loop.Now();
        if (fWait <= 0) {
            *pTimeout = 0;
            return TRUE;
        }
        *pTimeout = std::isfinite(fWait) ? int(std::ceil(std::min(fWait, 86400.0) * 1000)) : -1;
        return FALSE;
    }
    static gboolean Check(GSource*) {
        CRunLoop& loop = CRunLoop::Main();
        return loop.NextDeadline() <= loop.Now();
    }
    static gboolean Dispatch(GSource*, GSourceFunc, gpointer) {
        CRunLoop::Main().RunPending();
        return G_SOURCE_CONTINUE;
    }
};

// The sources that take SIGINT and SIGTERM to the main loop; 0 once gone.
guint g_nSignalSources[2] = {0, 0};  // main thread only

// The first of the two signals ends the program the way a quit command
// does. Both sources go with it: once none is left GLib gives the signals
// their default action back, so a second one ends a termination that hangs.
gboolean OnTerminationSignal(gpointer p) {
    size_t nThis = size_t(GPOINTER_TO_UINT(p));
    for (size_t i = 0; i < 2; ++i) {
        if (i != nThis && g_nSignalSources[i]) g_source_remove(g_nSignalSources[i]);
        g_nSignalSources[i] = 0;
    }
    CApplication::Shared().Terminate();
    return G_SOURCE_REMOVE;
}

GSourceFuncs g_loopFuncs = {
    CLoopSource::Prepare, CLoopSource::Check, CLoopSource::Dispatch, nullptr, nullptr, nullptr};

// The system clipboard through GDK. Reading another program's text is
// asynchronous in GDK; the read waits for it in the main loop, a while at
// most.
class CGdkClipboard : public IClipboardHost {
public:
    CGdkClipboard() : m_pClipboard(gdk_display_get_clipboard(gdk_display_get_default())) {
        g_signal_connect(m_pClipboard, "changed", G_CALLBACK(Changed), this);
    }
    ~CGdkClipboard() override { g_signal_handlers_disconnect_by_data(m_pClipboard, this); }

    void SetText(const std::string& strUtf8) override {
        gdk_clipboard_set_text(m_pClipboard, strUtf8.c_str());
    }

    bool GetText(std::string* pText) override {
        GdkContentFormats* f = gdk_clipboard_get_formats(m_pClipboard);
        if (!gdk_content_formats_contain_gtype(f, G_TYPE_STRING) &&
            !gdk_content_formats_contain_mime_type(f, "text/plain;charset=utf-8") &&
            !gdk_content_formats_contain_mime_type(f, "text/plain"))
            return false;
        struct CRead {
            bool bDone = false;
            bool bOk = false;
            std::string text;
        };
        // The callback holds the state too: it may come after a timed-out wait.
        auto keep = std::make_shared<CRead>();
        gdk_clipboard_read_text_async(
            m_pClipboard, nullptr,
            [](GObject* o, GAsyncResult* r, gpointer p) {
                std::unique_ptr<std::shared_ptr<CRead>> pState(
                    static_cast<std::shared_ptr<CRead>*>(p));
                char* psz = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(o), r, nullptr);
                (*pState)->bDone = true;
                if (psz) {
                    (*pState)->bOk = true;
                    (*pState)->text = psz;
                    g_free(psz);
                }
            },
            new std::shared_ptr<CRead>(keep));
        CRunLoop& loop = CRunLoop::Main();
        loop.RunUntil([&] { return keep->bDone; }, loop.Now() + kClipboardWait);
        if (!keep->bOk) return false;
        *pText = keep->text;
        return true;
    }

    long ChangeCount() override { return m_nForeignChanges; }

private:
    static void Changed(GdkClipboard* c, gpointer p) {
        // Only another program's change counts: our own text is in the pasteboard already.
        if (!gdk_clipboard_is_local(c)) ++static_cast<CGdkClipboard*>(p)->m_nForeignChanges;
    }

    GdkClipboard* m_pClipboard;  // the display's
    long m_nForeignChanges = 0;
};

}  // namespace

// Waits inside the GLib main context for the run loop: one iteration that
// blocks until an event, a wake-up or the deadline.
class CGtkBackend::CWaiter : public IRunLoopWaiter {
public:
    void Wait(double fDeadline) override {
        guint nTimer = 0;
        bool bFired = false;
        if (std::isfinite(fDeadline)) {
            double fWait = std::max(0.0, fDeadline - CRunLoop::Main().Now());
            nTimer = g_timeout_add_full(
                G_PRIORITY_DEFAULT, guint(std::ceil(std::min(fWait, 86400.0) * 1000)),
                [](gpointer p) {
                    *static_cast<bool*>(p) = true;
                    return gboolean(G_SOURCE_REMOVE);
                },
                &bFired, nullptr);
        }
        g_main_context_iteration(nullptr, TRUE);
        if (nTimer && !bFired) g_source_remove(nTimer);
    }
    void Wake() override { g_main_context_wakeup(nullptr); }
};

CGtkBackend::CGtkBackend() : m_pWaiter(std::make_unique<CWaiter>()) {}

CGtkBackend::~CGtkBackend() = default;

IRunLoopWaiter* CGtkBackend::Waiter() const {
    return m_pWaiter.get();
}

CGtkBackend* CGtkBackend::Instance() {
    return g_pInstance;
}

CGtkBackend* CGtkBackend::Open(std::string* pError) {
    if (g_pInstance) return g_pInstance;
    const char* pszX = std::getenv("DISPLAY");
    const char* pszWayland = std::getenv("WAYLAND_DISPLAY");
    if ((!pszX || !*pszX) && (!pszWayland || !*pszWayland)) {
        if (pError) *pError = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    if (!gtk_init_check()) {
        if (pError)
            *pError = std::string("cannot open the display ") +
                      (pszWayland && *pszWayland ? pszWayland : pszX);
        return nullptr;
    }
    auto* p = new CGtkBackend();  // lives for the process, as GTK does
    p->m_pClipboard = std::make_unique<CGdkClipboard>();
    GSource* pSource = g_source_new(&g_loopFuncs, sizeof(CLoopSource));
    g_source_set_can_recurse(pSource, TRUE);
    g_source_attach(pSource, nullptr);
    g_source_unref(pSource);
    CRunLoop::Main().SetWaiter(p->m_pWaiter.get());
    g_nSignalSources[0] = g_unix_signal_add_full(G_PRIORITY_DEFAULT, SIGINT, OnTerminationSignal,
                                                 GUINT_TO_POINTER(0u), nullptr);
    g_nSignalSources[1] = g_unix_signal_add_full(G_PRIORITY_DEFAULT, SIGTERM, OnTerminationSignal,
                                                 GUINT_TO_POINTER(1u), nullptr);
    g_pInstance = p;
    SetMainMenuObserver([] { CGtkMenuBar::RebuildAll(); });
    gtkx11::WatchConfigure(CGtkWindowHost::ServerMoved);
    SetBackend(p);
    SetControlServices(p);
    gtkdesktop::WatchDesktopSettings();
    return p;
}

std::unique_ptr<IWindowHost> CGtkBackend::CreateWindowHost(CWindow* pWindow) {
    return std::make_unique<CGtkWindowHost>(pWindow);
}

namespace {

// The main screen in the display's terms: its geometry (points, from the top
// left of the root window) and pixels per point.
struct CMainMonitor {
    GdkRectangle g{0, 0, 1920, 1080};
    int nScale = 1;
};

CMainMonitor MainMonitor() {
    CMainMonitor m;
    GdkDisplay* d = gdk_display_get_default();
    GListModel* monitors = d ? gdk_display_get_monitors(d) : nullptr;
    if (!monitors || g_list_model_get_n_items(monitors) == 0) return m;
    auto* p = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
    gdk_monitor_get_geometry(p, &m.g);
    m.nScale = std::max(1, gdk_monitor_get_scale_factor(p));
    g_object_unref(p);
    return m;
}

}  // namespace

CRect CGtkBackend::ScreenFrame() {
    CMainMonitor m = MainMonitor();
    return CRect(0, 0, m.g.width, m.g.height);
}

CRect CGtkBackend::VisibleScreenFrame() {
    CMainMonitor m = MainMonitor();
    GdkRectangle a;
    if (!gtkx11::WorkArea(&a)) return ScreenFrame();
    // The work area is in pixels of the whole root window; what of it lies
    // on the main screen counts.
    double x0 = std::max(double(a.x) / m.nScale, double(m.g.x));
    double y0 = std::max(double(a.y) / m.nScale, double(m.g.y));
    double x1 = std::min(double(a.x + a.width) / m.nScale, double(m.g.x + m.g.width));
    double y1 = std::min(double(a.y + a.height) / m.nScale, double(m.g.y + m.g.height));
    if (x1 <= x0 || y1 <= y0) return ScreenFrame();
    return CRect(x0 - m.g.x, m.g.y + m.g.height - y1, x1 - x0, y1 - y0);
}

bool CGtkBackend::PointerLocation(CPoint* pt) {
    int x = 0, y = 0;
    if (!gtkx11::PointerPosition(&x, &y)) return false;
    *pt = ScreenFromDisplay(x, y);
    return true;
}

CPoint CGtkBackend::ScreenFromDisplay(double x, double y) const {
    CMainMonitor m = MainMonitor();
    return {x / m.nScale - m.g.x, m.g.y + m.g.height - y / m.nScale};
}

void CGtkBackend::DisplayFromScreen(CPoint pt, double* px, double* py) const {
    CMainMonitor m = MainMonitor();
    *px = (pt.x + m.g.x) * m.nScale;
    *py = (m.g.y + m.g.height - pt.y) * m.nScale;
}

int CGtkBackend::DisplayScale() const {
    return MainMonitor().nScale;
}

bool CGtkBackend::RunFilePanel(CSavePanel& panel, CWindow* pParent,
                               std::vector<std::string>* pPaths) {
    const COpenPanel* pOpen =
        panel.IsOpenPanel() ? static_cast<const COpenPanel*>(&panel) : nullptr;
    GtkFileChooserAction action = !pOpen ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : (pOpen->CanChooseDirectories() && !pOpen->CanChooseFiles())
                                      ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                      : GTK_FILE_CHOOSER_ACTION_OPEN;
    CGtkWindowHost* pHost = CGtkWindowHost::Of(pParent);
    std::string strTitle = !panel.Title().empty() ? panel.Title() : panel.Message();
    GtkFileChooserNative* pDialog = gtk_file_chooser_native_new(
        strTitle.c_str(), pHost ? pHost->NativeWindow() : nullptr, action,
        panel.Prompt().empty() ? nullptr : panel.Prompt().c_str(), nullptr);
    GtkFileChooser* pChooser = GTK_FILE_CHOOSER(pDialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pDialog), TRUE);
    if (pOpen) gtk_file_chooser_set_select_multiple(pChooser, pOpen->AllowsMultipleSelection());
    gtk_file_chooser_set_create_folders(pChooser, panel.CanCreateDirectories());
    if (!panel.AllowedFileTypes().empty()) {
        GtkFileFilter* f = gtk_file_filter_new();
        for (const std::string& t : panel.AllowedFileTypes())
            gtk_file_filter_add_suffix(f, t.c_str());
        gtk_file_chooser_add_filter(pChooser, f);
        g_object_unref(f);
    }
    if (!panel.DirectoryPath().empty()) {
        GFile* dir = g_file_new_for_path(panel.DirectoryPath().c_str());
        gtk_file_chooser_set_current_folder(pChooser, dir, nullptr);
        g_object_unref(dir);
    }
    if (!pOpen && !panel.NameFieldStringValue().empty())
        gtk_file_chooser_set_current_name(pChooser, panel.NameFieldStringValue().c_str());
    int nResponse = 0;
    bool bDone = false;
    struct CWait {
        int* pResponse;
        bool* pDone;
    } wait{&nResponse, &bDone};
    gulong nHandler =
        g_signal_connect(pDialog, "response", G_CALLBACK(+[](GtkNativeDialog*, int n, gpointer p) {
                             auto* w = static_cast<CWait*>(p);
                             *w->pResponse = n;
                             *w->pDone = true;
                         }),
                         &wait);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(pDialog));
    // Termination while the dialog is up ends it as a cancel, so that the
    // stack unwinds to the main loop's run.
    CApplication& app = CApplication::Shared();
    bool bWasTerminating = app.IsTerminating();
    CRunLoop::Main().RunUntil([&] { return bDone || (!bWasTerminating && app.IsTerminating()); });
    g_signal_handler_disconnect(pDialog, nHandler);
    if (nResponse == GTK_RESPONSE_ACCEPT) {
        GListModel* files = gtk_file_chooser_get_files(pChooser);
        for (guint i = 0; files && i < g_list_model_get_n_items(files); ++i) {
            auto* f = static_cast<GFile*>(g_list_model_get_item(files, i));
            if (char* psz = g_file_get_path(f)) {
                pPaths->push_back(psz);
                g_free(psz);
            }
            g_object_unref(f);
        }
        if (files) g_object_unref(files);
    }
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(pDialog));
    g_object_unref(pDialog);
    return nResponse == GTK_RESPONSE_ACCEPT;
}

}  // namespace tk
