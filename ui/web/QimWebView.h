// QimWebView: the web view of the program's pages. A wheel event scrolls the
// page first and then goes to the scroll gate (the page's container, which
// scrolls or resizes around the page).
//
// Answers of the page-script bridge run through RunScript. Without a web
// engine (headless) they cannot run, and the view keeps their texts in
// order instead, so that the bridge's answers can be read back; so are the
// texts of LoadPageText.
//
// Ownership: the gate is not owned. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls/WebView.h"

class QimScrollWheelDelegate;

class QimWebView : public tk::CWebView {
public:
    explicit QimWebView(const tk::CRect& frame = tk::CRect());

    QimScrollWheelDelegate* m_scrollgate() const { return m_pScrollGate; }
    void setM_scrollgate(QimScrollWheelDelegate* p) { m_pScrollGate = p; }

    void ScrollWheel(const tk::CEvent& e) override;

    // Loads the text as the page of the base address.
    void LoadPageText(const std::string& strHtml, const std::string& strBaseUrl);
    // The texts LoadPageText was given while the view had no engine.
    const std::vector<std::string>& RecordedPageTexts() const { return m_texts; }

    // Evaluates the script in the page; its result is not used.
    void RunScript(const std::string& strScript);
    // The scripts RunScript was given while the view had no engine.
    const std::vector<std::string>& RecordedScripts() const { return m_scripts; }
    void ClearRecordedScripts() { m_scripts.clear(); }

private:
    QimScrollWheelDelegate* m_pScrollGate = nullptr;  // not owned
    std::vector<std::string> m_scripts;
    std::vector<std::string> m_texts;
};
