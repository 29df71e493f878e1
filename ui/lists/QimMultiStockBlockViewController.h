// QimMultiStockBlockViewController: the block ranking page. On the left a
// table of blocks (the block list kind of QimMultiStockDataSource, function
// 4657) with their change, rise speed and leading stock; on the right the
// member list of the block last selected, a QimMultiStockViewController
// whose zone this page replaces whenever the user selects another block.
//
// The block table is driven by the mouse and its scroll position: no keys,
// no paging notifications, no empty-list label, no content measuring (each
// column as wide as its layout says). While the page is on screen it asks
// again every nHQReflushTime seconds (with bautoRefHq on) and on every
// movement of its scroll position; going off screen stops the timer and
// empties the rows. An answer keeps the selected block by its code.
//
// Selecting a block with the mouse writes it to the recently viewed list
// once per change ("MSG_OPER_SYSTEM" with "MSG_HISTORY"), broadcasts it in
// the multi-window mode ("MSG_HQ_DWKP") and, for another block than the
// member list shows, hands the member list the zone of its members
// (MemberZone: domain from GetCfgDomain, sorted by change, descending, 30
// rows). A double click opens the block's stock page. Header clicks sort
// by change or rise speed, alternating descending and ascending; the name,
// code and leading-stock columns do not sort. The right-click menu is the
// own-stock menu of the quote tables (QimZXGTableMenu).
//
// clang-format off
// Selector                                  Method
// initWithDelegate:stockType:               QimMultiStockBlockViewController(sdk, zone)
// tableView, scrollView, multiStockItems    tableView, scrollView, multiStockItems
// menu, rightView                           menu, rightView
// m_tableViewWidth, setM_tableViewWidth:    m_tableViewWidth, setM_tableViewWidth
// fetchInfo, OnTime, changeScheme           fetchInfo, OnTime, changeScheme
// RefreshView, ResetSelRow                  RefreshView, ResetSelRow
// myBoundsChangeNotificationHandler:        myBoundsChangeNotificationHandler
// doubleClickRow:                           doubleClickRow
// numberOfRowsInTableView:                  NumberOfRows
// tableView:heightOfRow:                    HeightOfRow
// tableView:viewForTableColumn:row:         ViewForColumn
// tableView:rowViewForRow:                  RowViewForRow
// tableView:shouldSelectRow:                ShouldSelectRow
// tableView:mouseDownInHeaderOfTableColumn: MouseDownInHeaderOfColumn
// ResetMenu:                                ResetMenu
// clang-format on
//
// Ownership: the page owns its table, scroll view, source, member list,
// menu and timer; vcdelegate is not retained; the service object is not
// owned. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/ViewController.h"
#include "ui/lists/QimMultiStockDataSource.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/lists/QimStockSectionCell.h"
#include "ui/lists/QimZXGTableMenu.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/SkinScrollView.h"

class ColourInfo;
class CustomSetting;
class PositionInfo;
class QIMCoreSDKDelegate;
class QimVCProtocol;

class QimMultiStockBlockViewController : public tk::CViewController,
                                         public tk::ITableViewDataSource,
                                         public tk::ITableViewDelegate,
                                         public TableMenuDelegate {
public:
    static constexpr int64_t kDefaultTableWidth = 325;
    // Added to the block table's width for the scroll view (the scroller).
    static constexpr double kScrollExtra = 25;
    static constexpr double kCellFontSize = 15;
    static constexpr double kMemberBorder = 0.5;
    // The member list's zone.
    static constexpr const char* kMemberZoneName = "QimCfgZS";
    static constexpr const char* kMemberSortColID = "14";
    static constexpr const char* kMemberSortType = "1";
    static constexpr const char* kMemberMask = "2147597567";
    static constexpr const char* kMemberShowNum = "30";

    QimMultiStockBlockViewController(QIMCoreSDKDelegate* pAppDelegate,
                                     QimStockSectionCellPtr cellData);
    ~QimMultiStockBlockViewController() override;
    QimMultiStockBlockViewController(const QimMultiStockBlockViewController&) = delete;
    QimMultiStockBlockViewController& operator=(const QimMultiStockBlockViewController&) = delete;

    // The zone of a block's members: the domain of GetCfgDomain for the code
    // and market ("-1" without a code), the block zone's host type.
    static QimStockSectionCellPtr MemberZone(const std::string& code, int32_t nMarket,
                                             const std::string& hostType);

    // --- Parts, made on first use ----------------------------------------------
    NSRightClickSelTableView* tableView();
    // Null until the page first came on screen.
    SkinScrollView* scrollView() const { return m_pScroll.get(); }
    QimMultiStockDataSource* multiStockItems();
    tk::CMenu* menu();
    // The member list; each access hands it this page's vcdelegate.
    QimMultiStockViewController* rightView();
    const QimStockSectionCellPtr& cellData() const { return m_cellData; }

    // --- Set by the container before the page comes on screen ------------------
    int64_t m_tableViewWidth() const { return m_nTableViewWidth; }
    void setM_tableViewWidth(int64_t n) { m_nTableViewWidth = n; }
    void setM_bdwkpflag(bool b) { m_bdwkpflag = b; }

    // --- Cycle ------------------------------------------------------------------
    void fetchInfo();
    void OnTime();
    void changeScheme();
    void RefreshView() {}
    void ResetSelRow();
    void myBoundsChangeNotificationHandler(const tk::CNotification& n);
    void doubleClickRow();
    void initTableViewColumns();
    // Title and arrow of a column for the sort type (0 none, 1 ↓, 2 ↑).
    void setColumnName(tk::CTableColumn* pColumn, int64_t nSortType);

    // --- Table data source and delegate ------------------------------------------
    int NumberOfRows(tk::CTableView*) override;
    double HeightOfRow(tk::CTableView*, int nRow) override;
    tk::TRef<tk::CView> ViewForColumn(tk::CTableView*, tk::CTableColumn* pColumn,
                                      int nRow) override;
    tk::TRef<tk::CTableRowView> RowViewForRow(tk::CTableView*, int nRow) override;
    bool ShouldSelectRow(tk::CTableView*, int nRow) override;
    void MouseDownInHeaderOfColumn(tk::CTableView*, tk::CTableColumn* pColumn) override;
    tk::CMenu* MenuForRow(tk::CTableView*, int nRow) override;
    void ResetMenu(int nRow) override;

    // --- State --------------------------------------------------------------------
    bool IsOnScreen() const { return m_bOnScreen; }
    tk::CTableColumn* m_lastSelectedColumn() const { return m_pLastSelectedColumn.get(); }
    tk::CTimer* refreshTimer() const { return m_pTimer.get(); }
    // The view holding the member list's view, with its border.
    tk::CView* memberFrame() const { return m_pMemberFrame.get(); }

    QimVCProtocol* vcdelegate = nullptr;          // not retained
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    int64_t selectRow = -1;
    std::string selzqdm;          // the block last given to the member list
    std::string m_strzqdm_mssel;  // the selected block
    bool m_bdwkpflag = false;

protected:
    void LoadView() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;

private:
    struct CRowKey {
        std::string code;
        int32_t nMarket = 0;
    };
    CRowKey KeyOfRow(size_t nRow) const;
    const ZXGColumn* DescriptionOf(const tk::CTableColumn* pColumn) const;
    bool IsVisible() const;
    void BuildScrollView();
    void OnAnswer();
    void StartTimer();
    void StopTimer();
    QimZXGTableMenu& ZxgMenu();

    QimStockSectionCellPtr m_cellData;
    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<PositionInfo> m_posInfo;
    std::shared_ptr<ColourInfo> m_colorInfo;
    tk::TRef<NSRightClickSelTableView> m_pTable;
    tk::TRef<SkinScrollView> m_pScroll;
    tk::TRef<tk::CView> m_pMemberFrame;
    tk::TRef<QimMultiStockViewController> m_pRightView;
    tk::TRef<tk::CTableColumn> m_pLastSelectedColumn;
    std::unique_ptr<QimMultiStockDataSource> m_pItems;
    std::unique_ptr<QimZXGTableMenu> m_pZxgMenu;
    std::shared_ptr<tk::CTimer> m_pTimer;
    int64_t m_nTableViewWidth = kDefaultTableWidth;
    int64_t m_nSortColID = 0;
    int64_t m_nShowNum = 0;
    double m_fLastOriginX = 0;
    double m_fLastOriginY = 0;
    int32_t m_nMsSelMarket = 0;  // of m_strzqdm_mssel
    int32_t m_nSelMarket = 0;    // of selzqdm
    bool m_bOnScreen = false;
};
