// The quotes page (made for "Custom" items whose ID is "HQCOMBO"): a tab
// page for the page's own item on the left (its children are the tabs,
// usually zone quote pages) and the stock-information column, 350 points
// wide, on the right (QimComboPage.h).
//
// A "GGVIEW" that reaches the page (a list in a tab announcing the selected
// security: the tab page passes it up to this page) goes unchanged to the
// column; every other message is dropped, and none goes further up. The
// main window's jump to a ranking zone (SwithViewWithZoneID) is passed to
// the tab page.
//
// Title: on will-appear "MSG_GGHQ_TITLE" with {"ZQNAME": "", "ZQVIEWFLAG":
// "0"}; on did-appear the title position (the column's left edge) is set on
// the application delegate, then {"ZQNAME": "", "ZQVIEWFLAG": "2",
// "DGTLFLAG": "0"}.
//
// Ownership and threads: QimComboPage.h.
//
// Selector                                  Method
// initWithDelegate:qimItem:param:           QimHqComboController(init)
// loadView, viewDidLoad                     LoadView, ViewDidLoad
// viewWillAppear, viewDidAppear             ViewWillAppear, ViewDidAppear
// changeScheme, OnPushVC:, UpdateGgTitlex   changeScheme, OnPushVC, UpdateGgTitlex
// SwithViewWithZoneID:                      SwithViewWithZoneID
// isFlipped, ActiveController               IsFlipped of its view, ActiveController
// m_gginfovc, m_tabvc                       m_gginfovc, m_tabvc
#pragma once

#include <string>
#include <vector>

#include "ui/pages/QimComboPage.h"
#include "ui/shell/sdk/QimMasterPages.h"

class QimHqComboController : public QimComboPage, public IQimMasterPage {
public:
    static constexpr const char* kClassName = "QimHqComboController";

    explicit QimHqComboController(const QimPageInit& init);

    std::string ClassName() const override;
    void OnPushVC(const platform::CValue& msg) override;
    void UpdateGgTitlex() override;
    void SwithViewWithZoneID(const std::string& zone) override;

    QimMacBaseViewController* m_gginfovc() const { return m_pInfo.get(); }
    QimMacBaseViewController* m_tabvc() const { return m_pTab.get(); }

protected:
    void ViewDidLoad() override;
    void ViewWillAppear() override;
    void ViewDidAppear() override;
    std::vector<QimMacBaseViewController*> SubPages() const override;

private:
    tk::TRef<QimMacBaseViewController> m_pInfo;
    tk::TRef<QimMacBaseViewController> m_pTab;
};
