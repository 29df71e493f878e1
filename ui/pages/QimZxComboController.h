// The news page (made for "Custom" items whose ID is "ZXCOMBO"): a tab page
// for the page's own item, marked as a news page (m_bzixunflag, which the
// tab page hands to every page it makes), filling the page with its left,
// right and top edges and reaching 40 points below the page's bottom edge,
// so that its lowest 40 points lie outside the page.
//
// Every message that reaches the page is dropped. On did-appear the title
// position is set to 0 and "MSG_GGHQ_TITLE" is posted with {"ZQNAME":
// "资讯", "ZQVIEWFLAG": "0"}.
//
// Ownership and threads: QimComboPage.h.
//
// Selector                                  Method
// initWithDelegate:qimItem:param:           QimZxComboController(init)
// loadView, viewDidLoad, viewDidAppear      LoadView, ViewDidLoad, ViewDidAppear
// changeScheme, OnPushVC:, UpdateGgTitlex   changeScheme, OnPushVC, UpdateGgTitlex
// isFlipped, ActiveController               IsFlipped of its view, ActiveController
// m_tabvc                                   m_tabvc
#pragma once

#include <string>
#include <vector>

#include "ui/pages/QimComboPage.h"

class QimZxComboController : public QimComboPage {
public:
    static constexpr const char* kClassName = "QimZxComboController";
    // How far the tab page reaches below the page.
    static constexpr double kBelowBottom = 40;

    explicit QimZxComboController(const QimPageInit& init);

    std::string ClassName() const override;
    void OnPushVC(const platform::CValue& msg) override;
    void UpdateGgTitlex() override;

    QimMacBaseViewController* m_tabvc() const { return m_pTab.get(); }

protected:
    void ViewDidLoad() override;
    void ViewDidAppear() override;
    std::vector<QimMacBaseViewController*> SubPages() const override;

private:
    tk::TRef<QimMacBaseViewController> m_pTab;
};
