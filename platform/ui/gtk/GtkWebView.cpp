// Web views as WebKitGTK widgets placed over their toolkit views.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/WebView.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "platform/ui/gtk/GtkWindowHost.h"
#include "platform/ui/gtk/WebKitLib.h"

namespace tk {

namespace {

// The engine's functions; only called once a host exists, which needs them.
const CWebKitLib& Wk() {
    return *WebKitLib();
}

// The engine's own cast macros call its type functions, which are not linked.
template <typename T>
WebKitWebView* AsWebView(T* p) {
    return reinterpret_cast<WebKitWebView*>(p);
}

// Serialises the value of the script it is given as the page's own
// JSON.stringify would (its key order), strings and undefined as they are.
constexpr const char* kSerialiseOpen =
    "((v) => typeof v === 'string' || v === undefined ? v : JSON.stringify(v))((\n";
constexpr const char* kSerialiseClose = "\n))";

// Whether the script is one expression, so that it can be the argument of
// the serialising function. Checked in a context of our own (no page script
// runs, and the page's Content-Security-Policy does not apply); a function
// or class declaration and a block stay statements.
bool IsOneExpression(const std::string& strScript) {
    size_t nStart = strScript.find_first_not_of(" \t\r\n");
    if (nStart == std::string::npos) return false;
    for (const char* pszStatement : {"function", "async function", "class", "{"})
        if (strScript.compare(nStart, std::strlen(pszStatement), pszStatement) == 0) return false;
    static JSCContext* s_pSyntax = Wk().jsc_context_new();  // lives for the process
    std::string strWrapped = std::string("(\n") + strScript + "\n)";
    return Wk().jsc_context_check_syntax(s_pSyntax, strWrapped.c_str(), gssize(strWrapped.size()),
                                         JSC_CHECK_SYNTAX_MODE_SCRIPT, nullptr, 1,
                                         nullptr) == JSC_CHECK_SYNTAX_RESULT_SUCCESS;
}

EWebNavigationType NavigationType(WebKitNavigationType t) {
    switch (t) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
            return kWebNavigationLinkClicked;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
            return kWebNavigationFormSubmitted;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
            return kWebNavigationBackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD:
            return kWebNavigationReload;
        default:
            return kWebNavigationOther;
    }
}

class CGtkWebViewHost : public IWebViewHost {
public:
    explicit CGtkWebViewHost(CWebView* pView) : m_pView(pView) {
        m_pWidget = GTK_WIDGET(g_object_ref_sink(Wk().webkit_web_view_new()));
        WebKitSettings* s = Wk().webkit_web_view_get_settings(AsWebView(m_pWidget));
        // Pages open windows only through the new-window policy.
        Wk().webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
        g_signal_connect(m_pWidget, "decide-policy", G_CALLBACK(DecidePolicy), this);
        g_signal_connect(m_pWidget, "create", G_CALLBACK(Create), this);
        g_signal_connect(m_pWidget, "load-changed", G_CALLBACK(LoadChanged), this);
        g_signal_connect(m_pWidget, "load-failed", G_CALLBACK(LoadFailed), this);
        g_signal_connect(m_pWidget, "web-process-terminated", G_CALLBACK(ProcessEnded), this);
        g_signal_connect(m_pWidget, "notify::title", G_CALLBACK(TitleChanged), this);
        g_signal_connect(m_pWidget, "context-menu", G_CALLBACK(ContextMenu), this);
        g_signal_connect(m_pWidget, "script-dialog", G_CALLBACK(ScriptDialog), this);
        // The page scrolls itself; the toolkit view hears of the wheel too,
        // so that it can pass it on (to a scrolling container around it).
        GtkEventController* pScroll = gtk_event_controller_scroll_new(GtkEventControllerScrollFlags(
            GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES | GTK_EVENT_CONTROLLER_SCROLL_DISCRETE));
        gtk_event_controller_set_propagation_phase(pScroll, GTK_PHASE_CAPTURE);
        g_signal_connect(pScroll, "scroll", G_CALLBACK(Scroll), this);
        gtk_widget_add_controller(m_pWidget, pScroll);
        gtk_widget_set_visible(m_pWidget, FALSE);
    }

    ~CGtkWebViewHost() override {
        g_signal_handlers_disconnect_by_data(m_pWidget, this);
        Wk().webkit_web_view_stop_loading(AsWebView(m_pWidget));
        Unparent();
        g_object_unref(m_pWidget);
    }

    void LoadHtml(const std::string& strHtml, const std::string& strBaseUrl) override {
        m_strHtml = strHtml;
        m_strHtmlBase = strBaseUrl;
        m_bHtmlShown = true;
        Wk().webkit_web_view_load_html(AsWebView(m_pWidget), strHtml.c_str(),
                                       strBaseUrl.empty() ? nullptr : strBaseUrl.c_str());
    }
    void LoadUrl(const std::string& strUrl) override {
        m_bHtmlShown = false;
        m_strHtml.clear();
        Wk().webkit_web_view_load_uri(AsWebView(m_pWidget), strUrl.c_str());
    }
    void Reload() override { Wk().webkit_web_view_reload(AsWebView(m_pWidget)); }
    void StopLoading() override { Wk().webkit_web_view_stop_loading(AsWebView(m_pWidget)); }

    void EvaluateScript(const std::string& strScript,
                        std::function<void(bool, const std::string&)> fnDone) override {
        auto* pDone = new std::function<void(bool, const std::string&)>(std::move(fnDone));
        // An object would cross to this process as a dictionary and lose its
        // key order: the page serialises it when the script allows.
        std::string strRun =
            IsOneExpression(strScript) ? kSerialiseOpen + strScript + kSerialiseClose : strScript;
        Wk().webkit_web_view_evaluate_javascript(
            AsWebView(m_pWidget), strRun.c_str(), gssize(strRun.size()), nullptr, nullptr, nullptr,
            [](GObject* o, GAsyncResult* r, gpointer p) {
                std::unique_ptr<std::function<void(bool, const std::string&)>> fn(
                    static_cast<std::function<void(bool, const std::string&)>*>(p));
                GError* pError = nullptr;
                JSCValue* v =
                    Wk().webkit_web_view_evaluate_javascript_finish(AsWebView(o), r, &pError);
                bool bOk = v != nullptr;
                std::string s;
                if (v) {
                    char* psz = Wk().jsc_value_is_string(v)      ? Wk().jsc_value_to_string(v)
                                : Wk().jsc_value_is_undefined(v) ? g_strdup("")
                                                                 : Wk().jsc_value_to_json(v, 0);
                    if (psz) s = psz;
                    g_free(psz);
                    g_object_unref(v);
                } else if (pError) {
                    s = pError->message;
                }
                if (pError) g_error_free(pError);
                if (*fn) (*fn)(bOk, s);
            },
            pDone);
    }

    void SetUserAgent(const std::string& strAgent) override {
        WebKitSettings* s = Wk().webkit_web_view_get_settings(AsWebView(m_pWidget));
        Wk().webkit_settings_set_user_agent(s, strAgent.empty() ? nullptr : strAgent.c_str());
    }
    void SetScriptsEnabled(bool bEnabled) override {
        // Markup scripts (script elements, event attributes, "javascript:"
        // addresses) only: the program's own EvaluateScript keeps working,
        // which turning off "enable-javascript" as a whole would stop.
        WebKitSettings* s = Wk().webkit_web_view_get_settings(AsWebView(m_pWidget));
        Wk().webkit_settings_set_enable_javascript_markup(s, bEnabled);
    }
    std::string UserAgent() override {
        WebKitSettings* s = Wk().webkit_web_view_get_settings(AsWebView(m_pWidget));
        const char* psz = Wk().webkit_settings_get_user_agent(s);
        return psz ? psz : "";
    }

    void SetBackgroundColor(const CColor& c) override {
        GdkRGBA rgba{float(c.r), float(c.g), float(c.b), float(c.a)};
        Wk().webkit_web_view_set_background_color(AsWebView(m_pWidget), &rgba);
    }

    void Place(const CRect& rWindow, bool bVisible) override {
        CWindow* pWindow = m_pView->Window();
        CGtkWindowHost* pHost = CGtkWindowHost::Of(pWindow);
        GtkWidget* pOverlay = pHost ? pHost->Overlay() : nullptr;
        if (gtk_widget_get_parent(m_pWidget) != pOverlay) Unparent();
        if (!pOverlay) return;
        if (gtk_widget_get_parent(m_pWidget) != pOverlay) {
            // The overlay asks where its children go: this one fills exactly
            // the view's rectangle (a size request would only be a minimum).
            gtk_overlay_add_overlay(GTK_OVERLAY(pOverlay), m_pWidget);
            g_signal_connect(pOverlay, "get-child-position", G_CALLBACK(ChildPosition), this);
        }
        // GTK measures from the top left, in whole pixels.
        double fTop = pWindow->ContentSize().height - rWindow.MaxY();
        int x0 = int(std::lround(rWindow.MinX())), y0 = int(std::lround(fTop));
        m_place = {x0, y0, std::max(1, int(std::lround(rWindow.MaxX())) - x0),
                   std::max(1, int(std::lround(fTop + rWindow.Height())) - y0)};
        gtk_widget_set_visible(m_pWidget, bVisible);
        gtk_widget_queue_allocate(pOverlay);
    }

private:
    static gboolean ChildPosition(GtkOverlay*, GtkWidget* pChild, GdkRectangle* pAllocation,
                                  gpointer p) {
        auto* self = static_cast<CGtkWebViewHost*>(p);
        if (pChild != self->m_pWidget) return FALSE;  // another child: GTK places it
        *pAllocation = self->m_place;
        return TRUE;
    }

    // Takes the engine view out of the overlay it is in.
    void Unparent() {
        GtkWidget* pParent = gtk_widget_get_parent(m_pWidget);
        if (!pParent) return;
        g_signal_handlers_disconnect_by_data(pParent, this);
        gtk_overlay_remove_overlay(GTK_OVERLAY(pParent), m_pWidget);
    }

    static gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* d,
                                 WebKitPolicyDecisionType t, gpointer p) {
        auto* self = static_cast<CGtkWebViewHost*>(p);
        if (t == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            // What the view cannot show is dropped, not saved to a file
            // behind the user's back.
            auto* rd = reinterpret_cast<WebKitResponsePolicyDecision*>(d);
            if (Wk().webkit_response_policy_decision_is_mime_type_supported(rd))
                Wk().webkit_policy_decision_use(d);
            else
                Wk().webkit_policy_decision_ignore(d);
            return TRUE;
        }
        auto* nd = reinterpret_cast<WebKitNavigationPolicyDecision*>(d);
        WebKitNavigationAction* a =
            Wk().webkit_navigation_policy_decision_get_navigation_action(nd);
        WebKitURIRequest* req = Wk().webkit_navigation_action_get_request(a);
        std::string strUrl =
            Wk().webkit_uri_request_get_uri(req) ? Wk().webkit_uri_request_get_uri(req) : "";
        const char* pszFrame = Wk().webkit_navigation_action_get_frame_name(a);
        TRef<CWebView> keep(self->m_pView);
        if (t == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            EWebPolicy n = self->m_pView->DecideNewWindow(strUrl, pszFrame ? pszFrame : "");
            Wk().webkit_policy_decision_ignore(d);
            if (n == kWebPolicyUse) self->LoadUrl(strUrl);
            return TRUE;
        }
        EWebPolicy n = self->m_pView->DecideNavigation(
            strUrl, NavigationType(Wk().webkit_navigation_action_get_navigation_type(a)),
            pszFrame == nullptr || *pszFrame == 0);
        if (n == kWebPolicyUse)
            Wk().webkit_policy_decision_use(d);
        else
            Wk().webkit_policy_decision_ignore(d);
        return TRUE;
    }

    // window.open and the like: no new engine view; the policy decides.
    static GtkWidget* Create(WebKitWebView*, WebKitNavigationAction* a, gpointer p) {
        auto* self = static_cast<CGtkWebViewHost*>(p);
        WebKitURIRequest* req = Wk().webkit_navigation_action_get_request(a);
        std::string strUrl =
            Wk().webkit_uri_request_get_uri(req) ? Wk().webkit_uri_request_get_uri(req) : "";
        const char* pszFrame = Wk().webkit_navigation_action_get_frame_name(a);
        TRef<CWebView> keep(self->m_pView);
        if (self->m_pView->DecideNewWindow(strUrl, pszFrame ? pszFrame : "") == kWebPolicyUse)
            self->LoadUrl(strUrl);
        return nullptr;
    }

    static void LoadChanged(WebKitWebView* w, WebKitLoadEvent e, gpointer p) {
        auto* self = static_cast<CGtkWebViewHost*>(p);
        TRef<CWebView> keep(self->m_pView);
        if (e == WEBKIT_LOAD_STARTED) {
            const char* psz = Wk().webkit_web_view_get_uri(w);
            self->m_pView->LoadStarted(psz ? psz : "");
        } else if (e == WEBKIT_LOAD_FINISHED && !self->m_bFailed) {
            self->m_nLoadsAfterEnd = 0;
            self->m_pView->LoadFinished();
        }
        if (e == WEBKIT_LOAD_STARTED) self->m_bFailed = false;
    }

    static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, char*, GError* pError, gpointer p) {
        auto* self = static_cast<CGtkWebViewHost*>(p);
        self->m_bFailed = true;
        TRef<CWebView> keep(self->m_pView);
        self->m_pView->LoadFailed(pError ? pError->message : "load failed");
        return FALSE;
    }

    // The page's process ended (it crashed, or passed the engine's memory
    // limit) and left the view blank: the page is loaded again, up to three
    // times (the engine may hand the page to a spare process that died with
    // it); when they all end before a load has finished, the load fails.
    static void ProcessEnded(WebKitWebView* w, WebKitWebProcessTerminationReason reason,
                             gpointer p) {
        auto* self = static_cast<CGtkWebViewHost*>(p);
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
        if (self->m_nLoadsAfterEnd < kLoadsAfterEnd) {
            ++self->m_nLoadsAfterEnd;
            self->LoadAgain(w);
            return;
        }
        TRef<CWebView> keep(self->m_pView);
        self->m_pView->LoadFailed(reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                                      ? "the page's process passed its memory limit"
                                      : "the page's process ended");
    }

    // What the view shows, loaded again: the engine's reload does nothing
    // once the page's process has ended, so the text or address is given
    // anew (the text while the view still shows it, not a page it led to).
    void LoadAgain(WebKitWebView* w) {
        const char* psz = Wk().webkit_web_view_get_uri(w);
        const std::string strUri = psz ? psz : "";
        if (m_bHtmlShown &&
            (strUri.empty() || strUri == "about:blank" || strUri == m_strHtmlBase)) {
            Wk().webkit_web_view_load_html(w, m_strHtml.c_str(),
                                           m_strHtmlBase.empty() ? nullptr : m_strHtmlBase.c_str());
        } else if (!strUri.empty()) {
            Wk().webkit_web_view_load_uri(w, strUri.c_str());
        }
    }

    static void TitleChanged(GObject* o, GParamSpec*, gpointer p) {
        auto* self = static_cast<CGtkWebViewHost*>(p);
        const char* psz = Wk().webkit_web_view_get_title(AsWebView(o));
        self->m_pView->TitleChanged(psz ? psz : "");
    }

    static gboolean Scroll(GtkEventControllerScroll*, double dx, double dy, gpointer p) {
        auto* self = static_cast<CGtkWebViewHost*>(p);
        CWindow* pWindow = self->m_pView->Window();
        if (!pWindow) return FALSE;
        CEvent e;
        e.nType = kEventScrollWheel;
        e.pWindow = pWindow;
        e.ptWindow = pWindow->MouseLocationOutsideOfEventStream();
        e.fTimestamp = CRunLoop::Main().Now();
        e.fDeltaX = dx;
        e.fDeltaY = -dy;  // GDK counts down as positive
        TRef<CWebView> keep(self->m_pView);
        self->m_pView->ScrollWheel(e);
        return FALSE;  // the page scrolls as well
    }

    static gboolean ContextMenu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*,
                                gpointer p) {
        auto* self = static_cast<CGtkWebViewHost*>(p);
        IWebUIDelegate* d = self->m_pView->UIDelegate();
        return d && !d->AllowsContextMenu(self->m_pView);  // TRUE: no menu
    }

    // alert() goes to the UI delegate when it takes it (the dialog counts
    // as closed at once); confirm, prompt and the rest keep the engine's.
    static gboolean ScriptDialog(WebKitWebView*, WebKitScriptDialog* pDialog, gpointer p) {
        if (Wk().webkit_script_dialog_get_dialog_type(pDialog) != WEBKIT_SCRIPT_DIALOG_ALERT)
            return FALSE;
        auto* self = static_cast<CGtkWebViewHost*>(p);
        const char* psz = Wk().webkit_script_dialog_get_message(pDialog);
        TRef<CWebView> keep(self->m_pView);
        return self->m_pView->ScriptAlert(psz ? psz : "") ? TRUE : FALSE;
    }

    CWebView* m_pView;                 // not owned; owns this host
    GtkWidget* m_pWidget;              // a reference of ours
    GdkRectangle m_place{0, 0, 1, 1};  // in the overlay, from its top left
    bool m_bFailed = false;
    static constexpr int kLoadsAfterEnd = 3;
    int m_nLoadsAfterEnd = 0;  // since the last load that finished
    // The text of the last LoadHtml, while it was the last load asked for.
    bool m_bHtmlShown = false;
    std::string m_strHtml;
    std::string m_strHtmlBase;
};

}  // namespace

std::unique_ptr<IWebViewHost> CGtkBackend::CreateWebViewHost(CWebView* pView) {
    if (!WebKitLib()) return nullptr;  // the view reports the missing engine
    return std::make_unique<CGtkWebViewHost>(pView);
}

void CGtkBackend::ClearWebsiteData(std::function<void(bool, const std::string&)> fnDone) {
    if (!WebKitLib()) {
        if (fnDone) fnDone(false, "no web engine");
        return;
    }
    // The web views use the default session (webkit_web_view_new).
    WebKitWebsiteDataManager* pManager = Wk().webkit_network_session_get_website_data_manager(
        Wk().webkit_network_session_get_default());
    using Done = std::function<void(bool, const std::string&)>;
    Wk().webkit_website_data_manager_clear(
        pManager, WEBKIT_WEBSITE_DATA_ALL, 0 /* all of it, however old */, nullptr,
        [](GObject* o, GAsyncResult* r, gpointer p) {
            std::unique_ptr<Done> fn(static_cast<Done*>(p));
            GError* pError = nullptr;
            bool bOk = Wk().webkit_website_data_manager_clear_finish(
                           reinterpret_cast<WebKitWebsiteDataManager*>(o), r, &pError) != FALSE;
            std::string strError = pError ? pError->message : "";
            if (pError) g_error_free(pError);
            if (*fn) (*fn)(bOk, strError);
        },
        new Done(std::move(fnDone)));
}

}  // namespace tk
