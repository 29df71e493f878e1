// The panorama page (made for "Custom" items whose ID is "QJKPCOMBO"):
// several pages at once in a grid of rows and cells. The children of the
// page's item whose ID is "ROW" are the rows, top to bottom (others are
// ignored); the children of a row are its cells, left to right, each an
// item the page factory makes a page from. A row's run tag holds its
// height share (field 1: a fraction of the page's height when above 0,
// else the page's height divided by the number of rows) and its ranking
// style (field 2 exactly 1: the row's tab pages draw their tabs in the
// ranking style).
//
// Placement: each cell but a row's last is the page's width divided by the
// row's cell count wide, the last reaches the page's right edge; each row
// but the last has its share of the height, the last reaches the bottom. A
// row without cells is skipped but counts among the rows. A cell the
// factory makes no page for is left out: the next cell is placed against
// the last cell made, and a row whose first cell is missing gives the next
// row no new upper neighbour. The grid is placed again whenever the page's
// view changes size.
//
// Messages that reach the page are dropped. The page's tab pages have it
// as their message parent; other cells have none. On appearance it posts
// "MSG_GGHQ_TITLE" with the item's title ("综合排名 - <title>" for a
// "ZHSORT" item) unless it is shown in the third shared window runner, as
// the ranking pop-up is; the title position is set to 0 unless it is that
// pop-up. The cells follow the page onto the screen and off it with the
// view tree.
//
// Ownership: the page owns its cell pages; m_window and the service object
// are not owned (m_window is held weakly). Main thread only.
//
// Selector                                  Method
// initWithDelegate:qimItem:param:           QimQjkpComboController(init)
// loadView, viewDidLoad                     LoadView, ViewDidLoad
// viewDidAppear                             ViewDidAppear
// changeScheme, OnPushVC:, UpdateGgTitlex   changeScheme, OnPushVC, UpdateGgTitlex
// IsRightZhSort:                            IsRightZhSort
// OnCloseWindowController                   OnCloseWindowController
// isFlipped, ActiveController               IsFlipped of its view, ActiveController
// m_window, setM_window:                    m_window, setM_window
// m_viewarr, m_nrownum                      m_viewarr, m_nrownum
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/RefObject.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/widgets/QimWindowController.h"
#include "ui/widgets/QimWndDelegate.h"

class QIMCoreSDKDelegate;

class QimQjkpComboController : public QimMacBaseViewController, public QimWndDelegate {
public:
    static constexpr const char* kClassName = "QimQjkpComboController";
    static constexpr const char* kRowID = "ROW";
    static constexpr const char* kRankingSubtitle = "ZHSORT";

    explicit QimQjkpComboController(const QimPageInit& init);

    static void ActiveController() {}
    std::string ClassName() const override;
    void changeScheme() override;
    void OnPushVC(const platform::CValue& msg) override;
    void UpdateGgTitlex() override;
    // Whether the item is the ranking of the market the action names.
    bool IsRightZhSort(const std::string& action) const;
    void OnCloseWindowController() override {}

    QimWindowRunner* m_window() const { return m_pWindow.Get().get(); }
    void setM_window(QimWindowRunner* pWindow) { m_pWindow = pWindow; }
    const std::vector<tk::TRef<QimMacBaseViewController>>& m_viewarr() const { return m_cells; }
    int64_t m_nrownum = 0;
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned

    // Places the cells in a page of the size (the view does it on every
    // change of its size).
    void LayOutGrid(const tk::CSize& size);

protected:
    void LoadView() override;
    void ViewDidLoad() override;
    void ViewDidAppear() override;

private:
    // Where a cell page goes: its row (r among the rows with cells), its
    // place in the row and the row's height share.
    struct CCell {
        int64_t nRow;
        size_t nColumn;
        size_t nColumns;
        double fShare;
    };

    bool IsRankingPopup() const;

    std::vector<tk::TRef<QimMacBaseViewController>> m_cells;
    std::vector<CCell> m_places;  // parallel to m_cells
    tk::TWeakRef<QimWindowRunner> m_pWindow;
};
