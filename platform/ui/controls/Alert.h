// Alerts: a message, an informative text, up to three buttons (the first
// is the default, clicked by Return; a button titled "取消" or "Cancel"
// is clicked by Esc) and an optional accessory view, shown in a window of
// their own. RunModal shows the alert and returns the result of the button
// clicked; BeginSheetModalForWindow attaches it to a window and returns at
// once, the completion getting the result later.
//
// Results: buttons added with AddButton give 1000, 1001, 1002 in order;
// an alert made by AlertWithMessage gives the older results 1 (default
// button), 0 (alternate) and -1 (other). Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Window.h"
#include "platform/ui/controls/Button.h"

namespace tk {

enum EAlertResult {
    kAlertFirstButtonReturn = 1000,
    kAlertSecondButtonReturn = 1001,
    kAlertThirdButtonReturn = 1002,
    kAlertDefaultReturn = 1,
    kAlertAlternateReturn = 0,
    kAlertOtherReturn = -1,
};

enum EAlertStyle : int {
    kAlertStyleWarning = 0,
    kAlertStyleInformational = 1,
    kAlertStyleCritical = 2
};

class CAlert : public CRefObject {
public:
    CAlert() = default;
    ~CAlert() override;
    // The older form: the default button first, then the alternate and the
    // other when their titles are not empty.
    static TRef<CAlert> AlertWithMessage(const std::string& strMessage,
                                         const std::string& strDefault,
                                         const std::string& strAlternate,
                                         const std::string& strOther,
                                         const std::string& strInformative);

    const std::string& MessageText() const { return m_strMessage; }
    void SetMessageText(const std::string& s) { m_strMessage = s; }
    const std::string& InformativeText() const { return m_strInformative; }
    void SetInformativeText(const std::string& s) { m_strInformative = s; }
    EAlertStyle AlertStyle() const { return m_nStyle; }
    void SetAlertStyle(EAlertStyle n) { m_nStyle = n; }
    // Adds a button (right to left on screen, in order); at most three.
    CButton* AddButton(const std::string& strTitle);
    const std::vector<TRef<CButton>>& Buttons() const { return m_buttons; }
    CView* AccessoryView() const { return m_pAccessory.get(); }
    void SetAccessoryView(CView* p) { m_pAccessory = p; }
    // The view that becomes first responder when the alert shows (an
    // accessory text field, say).
    void SetInitialFirstResponder(CView* p) { m_pInitialResponder = p; }

    // The alert's window, laid out on first use.
    CWindow* Window();
    int RunModal();
    void BeginSheetModalForWindow(CWindow* pParent, std::function<void(int)> fnDone);
    // Ends the alert as if the button of that result were clicked.
    void Finish(int nResult);
    bool IsShowing() const { return m_nMode != kIdle; }

private:
    enum { kIdle, kModal, kSheet };
    void Layout();
    int ResultOf(size_t nButton) const;

    std::string m_strMessage;
    std::string m_strInformative;
    std::vector<TRef<CButton>> m_buttons;
    TRef<CView> m_pAccessory;
    CView* m_pInitialResponder = nullptr;  // not owned: in the accessory
    TRef<CWindow> m_pWindow;
    CWindow* m_pParent = nullptr;  // not owned: the sheet's window
    EAlertStyle m_nStyle = kAlertStyleWarning;
    int m_nMode = kIdle;
    std::vector<int> m_results;  // one per button
};

}  // namespace tk
