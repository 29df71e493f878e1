// QimMultiStockViewController: the page that shows one quote zone as a
// table, one row per security, the columns of the zone's layout. Ranking
// lists of the quote tabs, the watch panel's cells and the block page's
// member list are all this page in one of its modes.
//
// The page owns its table (made on first use), its scroll view (made when
// the page first comes on screen), its data source (QimMultiStockDataSource,
// made on first use with the service object and the zone) and a refresh
// timer on the main run loop. It asks for the rows that fit (GetViewShowRows)
// at the data source's start index; the answer rebuilds the columns (widths
// follow the widest text on show, except in the fixed-layout modes) when
// they changed, restores the selection by security and reloads the table
// (an answer of as many rows sets the cells on show again in place, without
// remaking them; a column rebuild goes over a table without rows, since
// each column change remakes them). While the page
// is on screen the timer asks again every nHQReflushTime seconds (with
// bautoRefHq on); going off screen stops the timer and empties the rows, so
// a page that comes back shows its empty state until its first answer.
//
// Paging: "MSG_HQ_PAGEDOWN" / "MSG_HQ_PAGEUP" with no object or this
// page's table (the keys through the application, the wheel through the
// table) move the start index by the rows held / the page size; a page past
// the end comes back empty, the source keeps its rows and the start index
// goes back, so the last page stays. Sorting: a press on a column header
// makes that column the sort column, descending; pressing it again cycles
// descending, ascending, none ("↓", "↑" after the title). The sort state
// lives in the zone record, shared with the source.
//
// Selection (QimMultiStockSelection.cpp) is kept by security across
// answers. A mouse selection announces the security to the container once
// per change ("GGVIEW" through vcdelegate's OnPushVC), writes it once to the
// recently viewed list ("MSG_OPER_SYSTEM" with "MSG_HISTORY"; never from the
// recently viewed zone itself) and, in the multi-window mode, broadcasts it
// ("MSG_HQ_DWKP") in place of "GGVIEW". Arrow keys move the selection within
// the rows held (never turning a page) and announce it; Enter and a double
// click open the stock page through the service object.
//
// Modes (set before the page first comes on screen): m_bzjllflag (fund-flow
// history), m_bobservflag (watch-panel cell), m_bzhsortflag (grouped
// tables), m_bcfgflag (configured list) take fixed column widths (130, then
// 80); m_bdwkpflag broadcasts instead of announcing; disableScroll caps the
// rows at the page size with rows 20 high and turns paging off; hideHeader
// drops the header.
//
// A row height below 1 in the layout metrics is taken as the fixed-size
// row height (20) when counting the rows that fit.
//
// clang-format off
// Selector                                  Method
// initWithDelegate:stockType:               QimMultiStockViewController(sdk, zone)
// tableView, scrollView, multiStockItems    tableView, scrollView, multiStockItems
// setCellData:, disableScroll, hideHeader   setCellData, disableScroll, hideHeader
// ExpandIt, FolderIt, RefreshIt             ExpandIt, FolderIt, RefreshIt
// RefreshView, changeScheme, fetchInfo      RefreshView, changeScheme, fetchInfo
// GetViewShowRows, GetColMaxWidth:          GetViewShowRows, GetColMaxWidth
// initTableViewColumns(2, 3)                initTableViewColumns
// setColumnName:withSortType:               setColumnName
// OnTime, OnTimeExec                        OnTime, OnTimeExec
// OnPageDown:, OnPageUp:                    OnPageDown, OnPageUp
// OnArrowDown:, OnArrowUp:, OnMsgEnter:     OnArrowDown, OnArrowUp, OnMsgEnter
// OnGgZjll:, OnZhSortSel:                   OnGgZjll, OnZhSortSel
// doubleClickRow:, OnDSelRow:, ResetSelRow  doubleClickRow, OnDSelRow, ResetSelRow
// OnMouseDown:                              OnMouseDown
// numberOfRowsInTableView:                  NumberOfRows
// tableView:heightOfRow:                    HeightOfRow
// tableView:viewForTableColumn:row:         ViewForColumn
// tableView:rowViewForRow:                  RowViewForRow
// tableView:shouldSelectRow:                ShouldSelectRow
// tableView:mouseDownInHeaderOfTableColumn: MouseDownInHeaderOfColumn
// ResetMenu:, scrollWheelIt:                ResetMenu, scrollWheelIt
// clang-format on
//
// Ownership: the page owns table, scroll view, label, source and timer;
// vcdelegate and m_obdelegate are not retained (their owners outlive the
// page or clear them); the service object is not owned. Notification
// observers stay registered for the page's life. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/ViewController.h"
#include "ui/lists/QimMultiStockDataSource.h"
#include "ui/lists/QimStockSectionCell.h"
#include "ui/lists/QimZXGTableMenu.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/SkinScrollView.h"

class ColourInfo;
class CustomSetting;
class PositionInfo;
class QIMCoreSDKDelegate;
class QimMultiStockViewController;
class QimVCProtocol;

// The watch panel, told of clicks in one of its tables.
class QimObserveDelegate {
public:
    virtual ~QimObserveDelegate() = default;
    virtual void OnClickObserve(QimMultiStockViewController* pPage) = 0;
};

class QimMultiStockViewController : public tk::CViewController,
                                    public tk::ITableViewDataSource,
                                    public tk::ITableViewDelegate,
                                    public TableMenuDelegate,
                                    public QimScrollWheelDelegate {
public:
    // Row height of the fixed-size mode, and of a layout without one.
    static constexpr double kFixedRowHeight = 20;
    // Column widths of the fixed-layout modes.
    static constexpr double kFixedFirstWidth = 130;
    static constexpr double kFixedOtherWidth = 80;
    // Deferral of the refresh after an expand or fold.
    static constexpr double kExpandDelay = 0.021;
    static constexpr const char* kDefaultTitle = "该分类";

    QimMultiStockViewController(QIMCoreSDKDelegate* pAppDelegate, QimStockSectionCellPtr cellData);
    ~QimMultiStockViewController() override;
    QimMultiStockViewController(const QimMultiStockViewController&) = delete;
    QimMultiStockViewController& operator=(const QimMultiStockViewController&) = delete;

    // --- Parts, made on first use ----------------------------------------------
    NSRightClickSelTableView* tableView();
    // Null until the page first came on screen.
    SkinScrollView* scrollView() const { return m_pScroll.get(); }
    QimMultiStockDataSource* multiStockItems();
    NSLabel* emptyLabel() const { return m_pEmptyLabel.get(); }
    // The right-click menu rebuilt for the selected row.
    tk::CMenu* menu();
    tk::CMenu* menuWithRow(int64_t nRow);

    // --- Configuration --------------------------------------------------------------
    const QimStockSectionCellPtr& cellData() const { return m_cellData; }
    void setCellData(QimStockSectionCellPtr cellData);
    void disableScroll() { m_bFixedSize = true; }
    void hideHeader();
    void ExpandIt();
    void FolderIt();
    void RefreshIt();
    void RefreshView();
    void changeScheme();
    // A money-flow add from the tables' menu: this page has nothing to add.
    void OnAddZjll() {}
    // Asks for the current page now (nothing while hidden or without a zone).
    void fetchInfo();

    // --- Layout and columns -----------------------------------------------------------
    // The rows that fit the scroll view (0 when none).
    int64_t GetViewShowRows();
    double GetColMaxWidth(size_t i);
    void initTableViewColumns();
    void initTableViewColumns2() { initTableViewColumns(); }
    void initTableViewColumns3() { initTableViewColumns(); }
    // Title and arrow of a column for the sort type (0 none, 1 ↓, 2 ↑).
    void setColumnName(tk::CTableColumn* pColumn, int64_t nSortType);

    // --- Shared with the block ranking page ------------------------------------------
    // Labels a column header: its title (arrows dropped) and the sort
    // type's arrow in the header colours, aligned left or right.
    static void LabelColumn(tk::CTableColumn* pColumn, int64_t nSortType,
                            const PositionInfo* pPosInfo, bool bLeft);
    // A row view in the table colours with the selection colour given.
    static tk::TRef<tk::CTableRowView> MakeRowView(int nRow, const tk::CColor& selColour);
    // The recently viewed entry and the multi-window broadcast of a security.
    static void PostHistoryMessage(const std::string& code, const std::string& market);
    static void PostDwkpMessage(const std::string& code, const std::string& market);
    // The settings every quote table shares: single selection never empty,
    // the highlight style, the table colours and row height, the double
    // click's action and the themed header (none without bHeader).
    static void ConfigureTable(NSRightClickSelTableView* pTable, bool bHeader,
                               std::function<void()> fnDoubleClick);
    // The scheme's colours again on the view, its scroll view (may be
    // null), the table and its header.
    static void ApplyScheme(tk::CView* pView, SkinScrollView* pScroll,
                            NSRightClickSelTableView* pTable);
    // The column description of a table column (by its "ColumnN"
    // identifier); null for another column or without a source.
    static const ZXGColumn* DescriptionOfColumn(const QimMultiStockDataSource* pSource,
                                                const tk::CTableColumn* pColumn);
    // Whether a page's view shows: neither it nor its superview at alpha 0.
    static bool IsShownView(tk::CView* pView);
    // The refresh timer: every nHQReflushTime seconds (5 without settings).
    static std::shared_ptr<tk::CTimer> ScheduleRefresh(const CustomSetting* pCustom,
                                                       std::function<void()> fnTick);

    // --- Timer and paging ---------------------------------------------------------------
    void OnTime();
    void OnTimeExec();
    void OnPageDown(const tk::CNotification& n);
    void OnPageUp(const tk::CNotification& n);

    // --- Selection, keys and messages (QimMultiStockSelection.cpp) ------------------------
    void OnArrowDown(const tk::CNotification& n);
    void OnArrowUp(const tk::CNotification& n);
    void OnMsgEnter(const tk::CNotification& n);
    void OnGgZjll(const tk::CNotification& n);
    void OnZhSortSel(const tk::CNotification& n);
    void doubleClickRow();
    void OnDSelRow(int64_t nRow);
    void ResetSelRow();
    void OnMouseDown(bool bDown);

    // --- Own-stock menu (QimMultiStockMenu.cpp) -------------------------------------------------
    void addToZXG();
    void copyZXGToGroup(const tk::CMenuItem* pItem);
    void copyZXGToNewGroup();
    // Adds the selected rows to the group shown under the title.
    void copySelectedZXGToGroup(const std::string& title);
    // Runs the new-group sheet; false when the group limit was reported
    // instead.
    bool AddNewGroup();
    // The sheet on show (null when none); the tests answer it.
    tk::CAlert* alertSheet() const;
    tk::CTextField* newGroupField() const;

    // --- Table data source and delegate ------------------------------------------------------
    int NumberOfRows(tk::CTableView*) override;
    double HeightOfRow(tk::CTableView*, int nRow) override;
    tk::TRef<tk::CView> ViewForColumn(tk::CTableView*, tk::CTableColumn* pColumn,
                                      int nRow) override;
    tk::TRef<tk::CTableRowView> RowViewForRow(tk::CTableView*, int nRow) override;
    bool ShouldSelectRow(tk::CTableView*, int nRow) override;
    void MouseDownInHeaderOfColumn(tk::CTableView*, tk::CTableColumn* pColumn) override;
    tk::CMenu* MenuForRow(tk::CTableView*, int nRow) override;
    void ResetMenu(int nRow) override;
    void scrollWheelIt(const tk::CEvent& e) override;

    // --- State --------------------------------------------------------------------------------
    bool IsOnScreen() const { return m_bOnScreen; }
    bool IsFixedSize() const { return m_bFixedSize; }
    tk::CTableColumn* m_lastSelectedColumn() const { return m_pLastSelectedColumn.get(); }
    tk::CTimer* refreshTimer() const { return m_pTimer.get(); }

    QimVCProtocol* vcdelegate = nullptr;          // not retained
    QimObserveDelegate* m_obdelegate = nullptr;   // not retained
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    int64_t selectRow = -1;
    std::string selzqdm;
    std::string m_strzqdm_mssel;
    std::string m_strzqdm_hissel;
    std::string m_strtitle = kDefaultTitle;
    float m_ftotalwidth = 0;
    int32_t m_nlastpageindex = 0;
    bool m_bautoselflag = true;
    bool m_bzjllflag = false;
    bool m_bobservflag = false;
    bool m_bzhsortflag = false;
    bool m_bcfgflag = false;
    bool m_bdwkpflag = false;
    bool m_bfetchflag = false;
    bool m_bsysfetchedflag = false;

    void setM_strtitle(std::string s) { m_strtitle = std::move(s); }
    void setM_bautoselflag(bool b) { m_bautoselflag = b; }
    void setM_bzjllflag(bool b) { m_bzjllflag = b; }
    void setM_bobservflag(bool b) { m_bobservflag = b; }
    void setM_bzhsortflag(bool b) { m_bzhsortflag = b; }
    void setM_bcfgflag(bool b) { m_bcfgflag = b; }
    void setM_bdwkpflag(bool b) { m_bdwkpflag = b; }

protected:
    void LoadView() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;

private:
    // Code and market of a row (list kind 3: element 1 and the last
    // element); the market as text and as a number.
    struct CRowKey {
        std::string code;
        std::string market;
        int32_t nMarket = 0;
    };
    CRowKey KeyOfRow(size_t nRow) const;
    // A column of a fixed layout (widths, no arrows, no paging).
    bool IsFixedLayout() const {
        return m_bzjllflag || m_bobservflag || m_bzhsortflag || m_bcfgflag;
    }
    // The selection colour is held back (watch panel, grouped tables).
    bool IsHighlightHidden() const { return (m_bobservflag || m_bzhsortflag) && !m_bautoselflag; }
    // The row limit of a selection: the rows held, capped at the page size in
    // the fixed-size mode.
    int64_t SelectionLimit();
    // The rows held, capped at the page size in the fixed-size mode.
    int64_t RowsHeld();
    bool IsVisible() const;
    bool FromThisTable(const tk::CNotification& n) const;
    void BuildScrollView();
    void OnAnswer();
    void StartTimer();
    void StopTimer();
    void LayoutEmptyLabel();
    // A cell's text, colour, font and alignment for its row and column
    // (with bChangesOnly only those that differ are set), and a row view's
    // colours.
    void ConfigureCell(NSLabelEx* pLabel, tk::CTableView* pTable, tk::CTableColumn* pColumn,
                       int nRow, bool bChangesOnly);
    static void ConfigureRow(TableRow* pRow, int nRow, const tk::CColor& selColour);
    // The table's rows after an answer: remade, or set again in place.
    void ReloadRows();
    // The value of a row's cell in a column of the layout: while an answer
    // is shown, made once for the widths and the cells.
    QimCellValue CellValue(size_t nRow, size_t nColumn, int64_t nColID, bool bObFlag);
    // Column description of a table column (by its "ColumnN" identifier).
    const ZXGColumn* DescriptionOf(const tk::CTableColumn* pColumn) const;
    // Left-aligned column: name, code, and column 0 of the fixed layouts.
    bool IsLeftColumn(int64_t nColID, size_t nIndex) const;
    void Observe();
    // Selection steps.
    void Announce(const CRowKey& key, size_t nRow);
    void PostHistory(const CRowKey& key);
    void PostDwkp(const CRowKey& key);
    void ArrowTo(int64_t nRow);
    // The menu, made on first use.
    QimZXGTableMenu& ZxgMenu();

    QimStockSectionCellPtr m_cellData;
    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<PositionInfo> m_posInfo;
    std::shared_ptr<ColourInfo> m_colorInfo;
    tk::TRef<NSRightClickSelTableView> m_pTable;
    tk::TRef<SkinScrollView> m_pScroll;
    tk::TRef<NSLabel> m_pEmptyLabel;
    tk::TRef<tk::CTableColumn> m_pLastSelectedColumn;
    std::unique_ptr<QimMultiStockDataSource> m_pItems;
    std::unique_ptr<QimZXGTableMenu> m_pZxgMenu;
    std::shared_ptr<tk::CTimer> m_pTimer;
    int64_t m_nSortColID = 0;
    int64_t m_nShowNum = 0;
    int32_t m_nSelMarket = -1;    // of selzqdm
    int32_t m_nMsSelMarket = 0;   // of m_strzqdm_mssel
    int32_t m_nHisSelMarket = 0;  // of m_strzqdm_hissel
    bool m_bFixedSize = false;
    bool m_bExpanded = false;
    bool m_bOnScreen = false;
    bool m_bHideHeader = false;
    bool m_bRebuildingColumns = false;  // the table shows no rows meanwhile
    // By row, then column, while an answer is shown; empty otherwise.
    std::vector<std::optional<QimCellValue>> m_answerCells;
};
