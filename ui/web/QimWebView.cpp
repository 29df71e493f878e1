/*
 * Hands wheel events on to the gate after the page has had them, and keeps a record of scripts and
 * page texts while there is no engine.
 */
#include "ui/web/QimWebView.h"

#include "platform/ThreadCheck.h"
#include "ui/widgets/NSRightClickSelTableView.h"

QimWebView::QimWebView(const tk::CRect& frame) : tk::CWebView(frame) {}

void QimWebView::ScrollWheel(const tk::CEvent& e) {
    tk::CWebView::ScrollWheel(e);
    if (m_pScrollGate != nullptr) m_pScrollGate->scrollWheelIt(e);
}

void QimWebView::RunScript(const std::string& strScript) {
    TK_CHECK_MAIN_THREAD();
    if (!HasEngine()) {
        m_scripts.push_back(strScript);
        return;
    }
    EvaluateScript(strScript, nullptr);
}

void QimWebView::LoadPageText(const std::string& strHtml, const std::string& strBaseUrl) {
    TK_CHECK_MAIN_THREAD();
    // Unlike RunScript this does not return after recording; the load is passed on either way.
    if (!HasEngine()) m_texts.push_back(strHtml);
    LoadHtmlString(strHtml, strBaseUrl);
}
