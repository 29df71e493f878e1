// What the login window's screen tests share: the shell as far as the
// window asks it (the skin's pictures, the calls that end or pass the
// login), the points where the screen must equal the headless drawing of
// the page, and a view's centre in pixels of the window's content.
#pragma once

#include <string>
#include <vector>

#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "trade/login/QimTradeLoginForm.h"
#include "trade/login/QimTradeLoginWindowController.h"
#include "ui/util/skin/QimSkinImages.h"

namespace logintest {

class StartShell : public FakeSdkDelegate {
public:
    std::vector<std::string> calls;
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& set, const std::string& name) override {
        return QimSkinImages::GetQimSkinImg2(set, name);
    }
    void TerminateApplication() override { calls.push_back("terminate"); }
    void ShowMainWindow() override { calls.push_back("ShowMainWindow"); }
};

// The centre of a subview in pixels of the window's content (top left;
// the window's y grows upwards).
inline void CentreOf(tk::CView* pView, int* px, int* py) {
    const tk::CRect r = pView->ConvertRectToView(pView->Bounds(), nullptr);
    *px = static_cast<int>(r.origin.x + r.size.width / 2);
    *py =
        static_cast<int>(QimTradeLoginWindowController::kHeight - (r.origin.y + r.size.height / 2));
}

// A point beside a view's centre: the banner, the mode buttons, the row
// labels, the code's picture and the bottom buttons.
struct ScreenPoint {
    const char* pszName;
    tk::CView* pView;
    int dx, dy;
};
inline std::vector<ScreenPoint> ScreenPoints(QimTradeLoginForm* form) {
    return {
        {"banner band", form->picture.get(), -200, 17},
        {"banner name", form->picture.get(), 0, 0},
        {"trade mode button", form->tradeButtonnew.get(), -30, 0},
        {"quotes button", form->hqButton.get(), -30, 0},
        {"row 1 label", form->View()->ViewWithTag(1910), 40, 0},
        {"row 3 label", form->View()->ViewWithTag(1911), 40, 0},
        {"code picture", form->m_yzmview.get(), -38, 0},
        {"settings button", form->txSetButton.get(), -30, 0},
        {"login button", form->m_loginbutton.get(), -30, 0},
        {"cancel button", form->cancelButton.get(), -30, 0},
    };
}

}  // namespace logintest
