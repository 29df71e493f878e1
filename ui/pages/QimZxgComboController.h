// The own-stock page (made for "Custom" items whose ID is "ZXGCOMBO"): the
// own-stock list page (class QimZXGViewController) on the left and the
// stock-information column, 350 points wide, on the right (QimComboPage.h);
// both are made for the frame item "ZXGUNIT". Made for an item whose ID is
// "XTCSCOMBO" it is the host speed-test page: the list page alone, made for
// the page's own item and filling the page, shown by ShowTestView in the
// window runner the application delegate gave it (m_window).
//
// A "GGVIEW" that reaches the page (the list announcing the selected
// security) goes unchanged to the column; every other message, and every
// message in speed-test mode, is dropped; none goes further up.
//
// Title: on will-appear "MSG_GGHQ_TITLE" with {"ZQNAME": "", "ZQVIEWFLAG":
// "0"}; on did-appear the title position is set (the column's left edge; 0
// in speed-test mode), then, in normal mode and unless the page is shown
// in the first shared window runner, {"ZQNAME": "", "ZQVIEWFLAG": "2",
// "DGTLFLAG": "0"}.
//
// The page answers the group bar's and the window runner's delegate
// operations with operations that do nothing.
//
// Ownership: as QimComboPage.h; m_window is held weakly. Main thread only.
//
// Selector                                  Method
// initWithDelegate:qimItem:param:           QimZxgComboController(init)
// loadView, viewDidLoad                     LoadView, ViewDidLoad
// viewWillAppear, viewDidAppear             ViewWillAppear, ViewDidAppear
// changeScheme, OnPushVC:, UpdateGgTitlex   changeScheme, OnPushVC, UpdateGgTitlex
// GenXtCsVC, ShowTestView                   GenXtCsVC, ShowTestView
// segmentControlClick:index:                segmentControlClick
// segmentControlRightClickIndex:            segmentControlRightClickIndex
// OnCloseWindowController                   OnCloseWindowController
// isFlipped, ActiveController               IsFlipped of its view, ActiveController
// m_window, setM_window:                    m_window, setM_window
// m_zxgvc, m_gginfovc                       m_zxgvc, m_gginfovc
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/pages/QimComboPage.h"
#include "ui/pages/QimZXGSegmentCtrDelegate.h"
#include "ui/widgets/QimWindowController.h"
#include "ui/widgets/QimWndDelegate.h"

// What the own-stock page asks of its list page (QimZXGViewController); a
// list page without it (the empty page) is not asked.
class IQimZxgListPage {
public:
    virtual ~IQimZxgListPage() = default;
    // The width the speed-test form needs.
    virtual float GetXtcsWidth() = 0;
};

class QimZxgComboController : public QimComboPage,
                              public QimZXGSegmentCtrDelegate,
                              public QimWndDelegate {
public:
    static constexpr const char* kClassName = "QimZxgComboController";
    static constexpr const char* kListClass = "QimZXGViewController";
    static constexpr const char* kSpeedTestID = "XTCSCOMBO";
    static constexpr const char* kSpeedTestTitle = "主站测速";
    static constexpr float kSpeedTestMinWidth = 500;
    static constexpr float kSpeedTestHeight = 400;

    explicit QimZxgComboController(const QimPageInit& init);

    std::string ClassName() const override;
    void OnPushVC(const platform::CValue& msg) override;
    void UpdateGgTitlex() override;

    // Makes the list page for the page's own item when there is none, and
    // lets it fill the page.
    void GenXtCsVC();
    // Opens the speed test in m_window (nothing without one): the title,
    // the list page, a frame at least kSpeedTestMinWidth wide and
    // kSpeedTestHeight high, the page as the window's delegate.
    void ShowTestView();

    void segmentControlClick(QimFlatButton*, int64_t) override {}
    void segmentControlRightClickIndex(int64_t) override {}
    void OnCloseWindowController() override {}

    // Whether the page is the speed-test page.
    bool IsSpeedTest() const;
    QimWindowRunner* m_window() const { return m_pWindow.Get().get(); }
    void setM_window(QimWindowRunner* pWindow) { m_pWindow = pWindow; }
    QimMacBaseViewController* m_zxgvc() const { return m_pList.get(); }
    QimMacBaseViewController* m_gginfovc() const { return m_pInfo.get(); }

protected:
    void ViewDidLoad() override;
    void ViewWillAppear() override;
    void ViewDidAppear() override;
    std::vector<QimMacBaseViewController*> SubPages() const override;

private:
    tk::TRef<QimMacBaseViewController> m_pList;
    tk::TRef<QimMacBaseViewController> m_pInfo;  // none in speed-test mode
    tk::TWeakRef<QimWindowRunner> m_pWindow;
};
