// What the controls need of the platform, supplied by a backend: the
// system clipboard, file dialogs and a web engine. Without services (the
// headless backend) the general pasteboard stays inside the process, file
// panels answer through a responder that tests install (cancel otherwise),
// web views have no engine: their loads fail with a clear error, and there
// is no website data to clear. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

namespace tk {

class CView;
class CSavePanel;
class CTextView;
class ITextViewHost;
class CWebView;
class CWindow;

// The system clipboard behind the general pasteboard (text only).
class IClipboardHost {
public:
    virtual ~IClipboardHost() = default;
    // Puts the text on the system clipboard.
    virtual void SetText(const std::string& strUtf8) = 0;
    // The clipboard's text; false when it holds none (or only a kind of
    // data other than text) or cannot be read in time.
    virtual bool GetText(std::string* pText) = 0;
    // A number that changes whenever another program takes the clipboard.
    virtual long ChangeCount() = 0;
};

// One web engine view, placed over its CWebView.
class IWebViewHost {
public:
    virtual ~IWebViewHost() = default;
    virtual void LoadHtml(const std::string& strHtml, const std::string& strBaseUrl) = 0;
    virtual void LoadUrl(const std::string& strUrl) = 0;
    virtual void Reload() = 0;
    virtual void StopLoading() = 0;
    // Runs the script in the page; fnDone gets the result as text (as
    // CWebView::EvaluateScript says) or the error when bOk is false.
    virtual void EvaluateScript(const std::string& strScript,
                                std::function<void(bool bOk, const std::string&)> fnDone) = 0;
    virtual void SetUserAgent(const std::string& strAgent) = 0;
    // Whether the pages' own scripts run (EvaluateScript runs regardless).
    // The base ignores it.
    virtual void SetScriptsEnabled(bool bEnabled) { (void)bEnabled; }
    // What the engine shows where the page draws no background of its own
    // (and between loads); alpha kept, 0 shows the views under it.
    virtual void SetBackgroundColor(const CColor& color) = 0;
    virtual std::string UserAgent() = 0;
    // The view's place in its window (window coordinates) and whether it
    // shows; an empty rectangle or a view outside a window hides it.
    virtual void Place(const CRect& rWindow, bool bVisible) = 0;
};

class IControlServices {
public:
    virtual ~IControlServices() = default;
    // Null: the general pasteboard stays in the process.
    virtual IClipboardHost* Clipboard() { return nullptr; }
    // Null: no web engine.
    virtual std::unique_ptr<IWebViewHost> CreateWebViewHost(CWebView*) { return nullptr; }
    // Null: the text view draws and edits by itself (TextView.h).
    virtual std::unique_ptr<ITextViewHost> CreateTextViewHost(CTextView*);
    // Runs the platform's file dialog for the panel (its settings say what
    // may be chosen) and fills in the chosen paths; returns true when the
    // user confirmed. False from a backend without dialogs.
    virtual bool RunFilePanel(CSavePanel&, CWindow* /*pParent*/, std::vector<std::string>*) {
        return false;
    }
    // Starts clearing what the web engine keeps of websites for all web
    // views: cookies, disk and memory caches and the sites' other stores.
    // fnDone (may be null) runs on the main thread when the engine is done,
    // with the engine's error text when bOk is false. Without an engine
    // there is nothing to clear: fnDone runs before the call returns.
    virtual void ClearWebsiteData(std::function<void(bool bOk, const std::string&)> fnDone) {
        if (fnDone) fnDone(true, std::string());
    }
    // Hands an address ("http:", "https:", "mailto:", "file:" ...) to the
    // desktop's default application for it; false when it cannot be
    // handed over (no such service here, or the desktop refused at once).
    virtual bool OpenInDefaultApp(const std::string& strUri) {
        (void)strUri;
        return false;
    }
};

// Where a native view laid over view goes (window coordinates, the visible
// part of the view) and whether it shows: only while the view is in a
// visible window, neither it nor an ancestor is hidden or transparent, and
// some of it is visible.
bool NativeViewPlacement(const CView& view, CRect* pRect);

// The services in force (not owned); null when none are installed.
IControlServices* ControlServices();
void SetControlServices(IControlServices* pServices);

}  // namespace tk
