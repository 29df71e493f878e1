/*
 * Fronts a web engine host: requests and settings go down to it, and its reports come back through
 * LoadStarted, LoadFinished, LoadFailed and TitleChanged, which update the state and then tell the
 * frame-load delegate. Settings are stored here as well as passed on, so they can be read or drawn
 * without a host. With no host, loads and scripts fail with a fixed message instead of staying
 * silent.
 */
#include "platform/ui/controls/WebView.h"

#include <algorithm>
#include <vector>

#include "platform/ui/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/ControlServices.h"

namespace tk {

namespace {

constexpr const char* kNoEngine = "no web engine in this backend";

}  // namespace

CWebView::CWebView(const CRect& frame) : CNativeHostedView(frame) {
    if (IControlServices* p = ControlServices()) m_pHost = p->CreateWebViewHost(this);
    // Gives the host the default colour, so it matches what DrawRect paints before the engine's
    // view covers it.
    if (m_pHost) m_pHost->SetBackgroundColor(m_background);
}

CWebView::~CWebView() {
    m_pHost.reset();
}

void CWebView::ClearWebsiteData(std::function<void(bool, const std::string&)> fnDone) {
    TK_CHECK_MAIN_THREAD();
    if (IControlServices* p = ControlServices()) {
        p->ClearWebsiteData(std::move(fnDone));
        return;
    }
    if (fnDone) fnDone(true, std::string());  // no engine, nothing kept
}

void CWebView::FailWithoutEngine() {
    m_bLoading = true;
    // Weak, so a pending failure does not keep the view alive; if the view is gone by then,
    // nothing is reported.
    TWeakRef<CWebView> weak(this);
    // Reported from the loop, as an engine would, never inside the call.
    CRunLoop::Main().Post([weak] {
        if (TRef<CWebView> p = weak.Get()) p->LoadFailed(kNoEngine);
    });
}

void CWebView::LoadHtmlString(const std::string& strHtml, const std::string& strBaseUrl) {
    TK_CHECK_MAIN_THREAD();
    // Set before the host is asked, so the address is already the new one while the load is
    // pending and also when it fails.
    m_strUrl = strBaseUrl.empty() ? "about:blank" : strBaseUrl;
    if (!m_pHost) return FailWithoutEngine();
    m_bLoading = true;
    m_pHost->LoadHtml(strHtml, strBaseUrl);
}

void CWebView::LoadUrl(const std::string& strUrl) {
    TK_CHECK_MAIN_THREAD();
    m_strUrl = strUrl;
    if (!m_pHost) return FailWithoutEngine();
    m_bLoading = true;
    m_pHost->LoadUrl(strUrl);
}

void CWebView::Reload() {
    TK_CHECK_MAIN_THREAD();
    if (m_pHost) m_pHost->Reload();
}

void CWebView::StopLoading() {
    TK_CHECK_MAIN_THREAD();
    if (m_pHost) m_pHost->StopLoading();
}

void CWebView::EvaluateScript(const std::string& strScript,
                              std::function<void(bool, const std::string&)> fnDone) {
    TK_CHECK_MAIN_THREAD();
    if (!m_pHost) {
        if (fnDone) fnDone(false, kNoEngine);
        return;
    }
    TWeakRef<CWebView> weak(this);
    m_pHost->EvaluateScript(strScript,
                            [weak, fnDone = std::move(fnDone)](bool bOk, const std::string& s) {
                                // The answer is dropped if the view went away while the script
                                // ran.
                                if (fnDone && weak.Get()) fnDone(bOk, s);
                            });
}

std::string CWebView::EvaluateScriptAndWait(const std::string& strScript, double fTimeout,
                                            bool* pOk) {
    TK_CHECK_MAIN_THREAD(std::string());
    // Shared with the callback because an answer may come after the timeout, when this function's
    // locals are gone.
    auto pState = std::make_shared<std::pair<int, std::string>>(
        0, std::string());  // 0 waiting, 1 ok, 2 failed
    EvaluateScript(strScript, [pState](bool bOk, const std::string& s) {
        pState->first = bOk ? 1 : 2;
        pState->second = s;
    });
    CRunLoop& loop = CRunLoop::Main();
    // Runs the main loop while waiting, so other events are handled and the view's state may
    // change before this returns. On timeout the state is still 0, which gives *pOk false and an
    // empty string. Without a host the callback has already run, so the condition holds from the
    // start.
    loop.RunUntil([&] { return pState->first != 0; }, loop.Now() + fTimeout);
    if (pOk) *pOk = pState->first == 1;
    return pState->first == 1 ? pState->second : std::string();
}

void CWebView::SetCustomUserAgent(const std::string& s) {
    TK_CHECK_MAIN_THREAD();
    m_strAgent = s;
    if (m_pHost) m_pHost->SetUserAgent(s);
}

void CWebView::SetScriptsEnabled(bool bEnabled) {
    TK_CHECK_MAIN_THREAD();
    m_bScripts = bEnabled;
    if (m_pHost) m_pHost->SetScriptsEnabled(bEnabled);
}

std::string CWebView::UserAgent() const {
    // An empty custom agent means none is set, and the host's own is given.
    if (!m_strAgent.empty()) return m_strAgent;
    return m_pHost ? m_pHost->UserAgent() : std::string();
}

void CWebView::SetBackgroundColor(const CColor& c) {
    TK_CHECK_MAIN_THREAD();
    m_background = c;
    if (m_pHost) m_pHost->SetBackgroundColor(c);
    SetNeedsDisplay();
}

bool CWebView::PlaceNative(const CRect& rWindow, bool bShow) {
    if (!m_pHost) return false;
    m_pHost->Place(rWindow, bShow);
    return true;
}

void CWebView::ViewDidMoveToWindow() {
    UpdatePlacement();
}

void CWebView::DrawRect(IDrawContext& ctx, const CRect& rDirty) {
    // Shown until the engine's view covers it, and where there is none.
    ctx.SetFillColor(m_background);
    ctx.FillRect(rDirty);
}

// Without a policy delegate, navigation goes ahead, while DecideNewWindow ignores requests for new
// windows.
EWebPolicy CWebView::DecideNavigation(const std::string& strUrl, EWebNavigationType nType,
                                      bool bMainFrame) {
    return m_pPolicy ? m_pPolicy->DecidePolicyForNavigation(this, strUrl, nType, bMainFrame)
                     : kWebPolicyUse;
}

EWebPolicy CWebView::DecideNewWindow(const std::string& strUrl, const std::string& strFrameName) {
    return m_pPolicy ? m_pPolicy->DecidePolicyForNewWindow(this, strUrl, strFrameName)
                     : kWebPolicyIgnore;
}

void CWebView::LoadStarted(const std::string& strUrl) {
    m_bLoading = true;
    // An empty address keeps the one stored when the load was requested.
    if (!strUrl.empty()) m_strUrl = strUrl;
    if (m_pFrameLoad) m_pFrameLoad->DidStartLoad(this);
}

void CWebView::LoadFinished() {
    // Cleared before the delegate is told, so a load it starts from the callback keeps its own
    // loading flag.
    m_bLoading = false;
    if (m_pFrameLoad) m_pFrameLoad->DidFinishLoad(this);
}

void CWebView::LoadFailed(const std::string& strError) {
    m_bLoading = false;
    if (m_pFrameLoad) m_pFrameLoad->DidFailLoad(this, strError);
}

void CWebView::TitleChanged(const std::string& strTitle) {
    m_strTitle = strTitle;
    if (m_pFrameLoad) m_pFrameLoad->DidReceiveTitle(this, strTitle);
}

bool CWebView::ScriptAlert(const std::string& strMessage) {
    // False without a UI delegate, or when the delegate itself returns false.
    return m_pUI && m_pUI->RunScriptAlert(this, strMessage);
}

}  // namespace tk
