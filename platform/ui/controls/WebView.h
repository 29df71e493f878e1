// A view that shows a web page through the backend's web engine: load an
// HTML text or an address, run scripts, and decide through a policy
// delegate whether a navigation goes ahead (pages call the program through
// addresses of schemes of its own, which the delegate takes and ignores)
// and what becomes of a request for a new window. Without a web engine
// (headless) loads fail with an error and scripts return none.
//
// Ownership: the delegates are not owned; the engine view is owned and
// follows the view's place in its window. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "platform/ui/controls/NativeHostedView.h"

namespace tk {

class CWebView;
class IWebViewHost;

enum EWebPolicy : int { kWebPolicyUse = 0, kWebPolicyIgnore = 1 };
enum EWebNavigationType : int {
    kWebNavigationLinkClicked = 0,
    kWebNavigationFormSubmitted = 1,
    kWebNavigationBackForward = 2,
    kWebNavigationReload = 3,
    kWebNavigationOther = 5,
};

class IWebPolicyDelegate {
public:
    virtual ~IWebPolicyDelegate() = default;
    // Whether a navigation of the page (or one of its frames) goes ahead.
    virtual EWebPolicy DecidePolicyForNavigation(CWebView*, const std::string& /*strUrl*/,
                                                 EWebNavigationType /*nType*/,
                                                 bool /*bMainFrame*/) {
        return kWebPolicyUse;
    }
    // A page asked for a new window (a link with a target, window.open):
    // kWebPolicyUse loads the address in this view, kWebPolicyIgnore drops it.
    virtual EWebPolicy DecidePolicyForNewWindow(CWebView*, const std::string& /*strUrl*/,
                                                const std::string& /*strFrameName*/) {
        return kWebPolicyIgnore;
    }
};

class IWebFrameLoadDelegate {
public:
    virtual ~IWebFrameLoadDelegate() = default;
    virtual void DidStartLoad(CWebView*) {}
    virtual void DidFinishLoad(CWebView*) {}
    virtual void DidFailLoad(CWebView*, const std::string& /*strError*/) {}
    virtual void DidReceiveTitle(CWebView*, const std::string& /*strTitle*/) {}
};

class IWebUIDelegate {
public:
    virtual ~IWebUIDelegate() = default;
    // Whether the page's context menu may show.
    virtual bool AllowsContextMenu(CWebView*) { return true; }
    // The page called alert(strMessage): true when the delegate shows it
    // (the page goes on at once), false for the engine's own dialog.
    virtual bool RunScriptAlert(CWebView*, const std::string& /*strMessage*/) { return false; }
};

class CWebView : public CNativeHostedView {
public:
    explicit CWebView(const CRect& frame = CRect());
    ~CWebView() override;

    bool IsFlipped() const override { return true; }
    // Whether a web engine backs the view.
    bool HasEngine() const { return bool(m_pHost); }
    // Starts clearing the website data of all web views (cookies, disk and
    // memory caches, the sites' stores); fnDone (may be null) hears when it
    // is done, as IControlServices::ClearWebsiteData says. Without an
    // engine it reports success at once.
    static void ClearWebsiteData(std::function<void(bool bOk, const std::string&)> fnDone);

    void LoadHtmlString(const std::string& strHtml, const std::string& strBaseUrl = std::string());
    void LoadUrl(const std::string& strUrl);
    void Reload();
    void StopLoading();
    const std::string& Url() const { return m_strUrl; }
    const std::string& Title() const { return m_strTitle; }
    bool IsLoading() const { return m_bLoading; }

    // Runs a script in the page; fnDone gets its value as text, or false and
    // the error. A string comes as it is and undefined as "". Another value
    // of a script that is one expression comes as the JSON text the page's
    // own JSON.stringify makes of it (the page's key order): the expression
    // is evaluated as the argument of a small serialising function. A
    // script that is not one expression (statements, a declaration) runs as
    // it is, and a value other than a string comes as JSON text made by the
    // engine, whose key order may differ from the page's.
    void EvaluateScript(const std::string& strScript,
                        std::function<void(bool bOk, const std::string&)> fnDone);
    // The same, waiting (the main loop runs meanwhile) at most fTimeout
    // seconds; "" with *pOk false on an error or time-out.
    std::string EvaluateScriptAndWait(const std::string& strScript, double fTimeout = 5,
                                      bool* pOk = nullptr);

    const std::string& CustomUserAgent() const { return m_strAgent; }
    void SetCustomUserAgent(const std::string& s);
    // The agent the engine sends (the custom one when set).
    std::string UserAgent() const;
    // Whether the pages' own scripts run (on by default). Off, markup still
    // renders; EvaluateScript still runs the program's own scripts.
    bool ScriptsEnabled() const { return m_bScripts; }
    void SetScriptsEnabled(bool bEnabled);

    IWebPolicyDelegate* PolicyDelegate() const { return m_pPolicy; }
    void SetPolicyDelegate(IWebPolicyDelegate* p) { m_pPolicy = p; }
    IWebFrameLoadDelegate* FrameLoadDelegate() const { return m_pFrameLoad; }
    void SetFrameLoadDelegate(IWebFrameLoadDelegate* p) { m_pFrameLoad = p; }
    IWebUIDelegate* UIDelegate() const { return m_pUI; }
    void SetUIDelegate(IWebUIDelegate* p) { m_pUI = p; }
    // The colour shown where the page draws no background of its own, and
    // between loads (white by default; alpha kept, so a clear colour shows
    // the views under the web view).
    const CColor& BackgroundColor() const { return m_background; }
    void SetBackgroundColor(const CColor& c);

    // --- reports of the engine (the backend calls these) ---
    EWebPolicy DecideNavigation(const std::string& strUrl, EWebNavigationType nType,
                                bool bMainFrame);
    EWebPolicy DecideNewWindow(const std::string& strUrl, const std::string& strFrameName);
    void LoadStarted(const std::string& strUrl);
    void LoadFinished();
    void LoadFailed(const std::string& strError);
    void TitleChanged(const std::string& strTitle);
    // The page's alert(): whether the UI delegate took it.
    bool ScriptAlert(const std::string& strMessage);

    void ViewDidMoveToWindow() override;
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;

protected:
    bool PlaceNative(const CRect& rWindow, bool bShow) override;

private:
    void FailWithoutEngine();

    std::unique_ptr<IWebViewHost> m_pHost;
    IWebPolicyDelegate* m_pPolicy = nullptr;        // not owned
    IWebFrameLoadDelegate* m_pFrameLoad = nullptr;  // not owned
    IWebUIDelegate* m_pUI = nullptr;                // not owned
    std::string m_strUrl;
    std::string m_strTitle;
    std::string m_strAgent;
    CColor m_background = CColor::White(1);
    bool m_bLoading = false;
    bool m_bScripts = true;
};

}  // namespace tk
