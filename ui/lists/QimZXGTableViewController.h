// QimZXGTableViewController: one own-stock group as a table, one row per
// security with the columns of its data source (NSZXGArrayDataSource) and
// below them a "+" row whose first cell opens the stock search for adding.
// The group bar makes one per group and shows it in a tab.
//
// Display (QimZXGTableViewController.cpp): the columns are measured to their
// widest text on every answer (fixed 130, then 80, in the stock-page mode);
// the add-record columns come from the group's side file: 9996 the add
// date, 9997 the add price, 9998 the change since the add in percent. The
// change is empty unless the row has a latest price and the add price is a
// number above 0 (an add price of "0.00" or "abc" would divide by nothing).
// While on screen the table refreshes every nHQReflushTime seconds (with
// bautoRefHq on), follows "Notification_ZXGChange" by reloading from the
// store, sorts by a header press (descending, ascending, none: "↓", "↑"),
// moves the selection with the arrow keys and opens the stock page with
// Enter or a double click. A mouse selection announces the security to the
// page once per change ("GGVIEW" to vcdelegate), reports it to the browsing
// history once ("MSG_OPER_SYSTEM" with "MSG_HISTORY") and in the
// multi-window mode broadcasts it ("MSG_HQ_DWKP"). An empty group announces
// an empty security.
//
// Editing (QimZXGTableEditing.cpp): the context menu ("删除", "复制到",
// "移动到", "置顶", "全部删除"), deleting one or all (after the question),
// copying and moving to another or a new group (at most kMaxUserGroups user
// groups), moving to the top of the stored order (not while sorted), drag
// reordering (not while sorted) and adding through the "+" row. A move
// deletes here only the securities the target holds after the copy, so a
// target that refused the add (a full group) leaves them here. A drag
// writes its rows to the pasteboard type "MyPrivateTableViewDataType" as a
// text of this program's own:
//   ZXGROWS <rows in the table> <rows dragged>\n
//   <index> <market> <code>\n        (once per dragged row; in the code
//                                    spaces, control bytes and "%" as
//                                    "%XX", an empty code as "%")
//   <group key>                      (the rest of the text)
// A drop is taken only when the text reads so exactly, names this table's
// group, the row count it names is the table's now and every named row
// still holds the named security; anything else is refused with the
// stored order untouched.
//
// The speed-test mode of the Part that shares this class is not built
// here.
//
// clang-format off
// Selector                                      Method
// initWithDelegate:groupName:dwkpflag:gname:    QimZXGTableViewController(...)
// tableView, scrollView, zxgItems, menu         same names
// initTableViewColumns(2, 3), GetColMaxWidth:   initTableViewColumns, GetColMaxWidth
// setColumnName:withSortType:                   setColumnName
// OnTime, OnTimeExec, zxgChanged:               same names
// OnArrowDown:, OnArrowUp:, OnMsgEnter:         same names
// doubleClickRow:, OnDSelRow:, ResetSelRow      same names
// numberOfRowsInTableView:                      NumberOfRows
// tableView:heightOfRow:                        HeightOfRow
// tableView:viewForTableColumn:row:             ViewForColumn
// tableView:rowViewForRow:                      RowViewForRow
// tableView:shouldSelectRow:                    ShouldSelectRow
// tableView:mouseDownInHeaderOfTableColumn:     MouseDownInHeaderOfColumn
// menuWithRow:, ResetMenu:                      menuWithRow, ResetMenu
// zxgDelete:, zxgDeleteAll:, deleteSelectedZXG  zxgDelete, zxgDeleteAll, deleteSelectedZXG
// handleResult:withResult:withTag:              handleResult
// OnDeleteAllZxgInGroup:                        OnDeleteAllZxgInGroup
// copyZXGToGroup:, moveZXGToGroup:              copyZXGToGroup, moveZXGToGroup
// copyZXGToNewGroup, moveZXGToNewGroup          same names
// AddNewGroup, copySelectedZXGToGroup:, addToZXG:   same names
// moveToTop:, singleClick:, btnAddZXG           moveToTop, singleClick, btnAddZXG
// tableView:writeRowsWithIndexes:toPasteboard:  WriteRows
// tableView:validateDrop:...                    ValidateDrop
// tableView:acceptDrop:row:dropOperation:       AcceptDrop
// clang-format on
//
// Ownership: the controller owns its table, scroll view, source, menu and
// timer; vcdelegate is not retained; the service object is not owned.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/Menu.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/ViewController.h"
#include "ui/lists/NSZXGArrayDataSource.h"
#include "ui/widgets/NSLabel.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/SkinScrollView.h"

class ColourInfo;
class CustomSetting;
class PositionInfo;
class QIMCoreSDKDelegate;
class QimVCProtocol;

class QimZXGTableViewController : public tk::CViewController,
                                  public tk::ITableViewDataSource,
                                  public tk::ITableViewDelegate,
                                  public TableMenuDelegate {
public:
    static constexpr const char* kDragType = "MyPrivateTableViewDataType";
    static constexpr int kDeleteAllTag = 18;
    static constexpr double kFirstFetchDelay = 0.021;
    static constexpr double kFixedFirstWidth = 130;
    static constexpr double kFixedOtherWidth = 80;

    QimZXGTableViewController(QIMCoreSDKDelegate* pAppDelegate, std::string groupName,
                              bool bDwkpFlag, std::string gname);
    ~QimZXGTableViewController() override;
    QimZXGTableViewController(const QimZXGTableViewController&) = delete;
    QimZXGTableViewController& operator=(const QimZXGTableViewController&) = delete;

    // --- Parts, made on first use ------------------------------------------------
    NSRightClickSelTableView* tableView();
    SkinScrollView* scrollView() const { return m_pScroll.get(); }
    NSZXGArrayDataSource* zxgItems();
    tk::CMenu* menu() { return menuWithRow(selectRow); }

    // --- Columns -------------------------------------------------------------------
    void initTableViewColumns();
    void initTableViewColumns2() { initTableViewColumns(); }
    void initTableViewColumns3() { initTableViewColumns(); }
    double GetColMaxWidth(size_t i);
    void setColumnName(tk::CTableColumn* pColumn, int64_t nSortType);
    void changeScheme();

    // --- Refresh, keys, selection ----------------------------------------------------
    void OnTime();
    void OnTimeExec();
    void zxgChanged(const tk::CNotification& n);
    void OnArrowDown(const tk::CNotification& n);
    void OnArrowUp(const tk::CNotification& n);
    void OnMsgEnter(const tk::CNotification& n);
    void doubleClickRow();
    void OnDSelRow(int64_t nRow);
    void ResetSelRow();

    // --- Editing (QimZXGTableEditing.cpp) ---------------------------------------------
    tk::CMenu* menuWithRow(int64_t nRow);
    void ResetMenu(int nRow) override { menuWithRow(nRow); }
    void zxgDelete();
    void zxgDeleteAll();
    void handleResult(int nResult, int nTag);
    void OnDeleteAllZxgInGroup(const std::string& group);
    void copyZXGToGroup(const tk::CMenuItem* pItem);
    void moveZXGToGroup(const tk::CMenuItem* pItem);
    void copyZXGToNewGroup();
    void moveZXGToNewGroup();
    bool AddNewGroup();
    // Adds every selected security to the group shown under the title.
    void copySelectedZXGToGroup(const std::string& title);
    void deleteSelectedZXG();
    void addToZXG();
    void moveToTop();
    void singleClick();
    void btnAddZXG();
    // The sheet on show (null when none) and the new group's field.
    tk::CAlert* alertSheet() const { return m_pAlert.get(); }
    tk::CTextField* newGroupField() const { return m_pGroupField.get(); }
    // The drag text of rows, and its strict reading against the table as
    // it is now: the first dragged index, or none.
    std::string DragText(const tk::CIndexSet& rows) const;
    std::optional<int> ReadDragText(const std::string& text) const;
    // The same over given rows (in stored order) and group.
    static std::string MakeDragText(const std::vector<platform::CValue>& stored,
                                    const std::vector<int>& rows, const std::string& group);
    static std::optional<int> ParseDragText(const std::string& text,
                                            const std::vector<platform::CValue>& stored,
                                            const std::string& group);

    // --- Table data source and delegate --------------------------------------------------
    int NumberOfRows(tk::CTableView*) override;
    double HeightOfRow(tk::CTableView*, int nRow) override;
    tk::TRef<tk::CView> ViewForColumn(tk::CTableView*, tk::CTableColumn* pColumn,
                                      int nRow) override;
    tk::TRef<tk::CTableRowView> RowViewForRow(tk::CTableView*, int nRow) override;
    bool ShouldSelectRow(tk::CTableView*, int nRow) override;
    void MouseDownInHeaderOfColumn(tk::CTableView*, tk::CTableColumn* pColumn) override;
    tk::CMenu* MenuForRow(tk::CTableView*, int) override { return m_pMenu.get(); }
    bool WriteRows(tk::CTableView*, const tk::CIndexSet& rows, tk::CPasteboard& pb) override;
    tk::TFlags<tk::EDragOperation> ValidateDrop(tk::CTableView*, tk::CPasteboard&, int,
                                                tk::EDropOperation) override;
    bool AcceptDrop(tk::CTableView*, tk::CPasteboard& pb, int nRow, tk::EDropOperation) override;

    // The text and colour of an add-record column (9996 to 9998) of a row.
    struct AddCell {
        std::string text;
        std::optional<tk::CColor> colour;  // none: the default colour
    };
    AddCell AddRecordCell(int64_t nColID, const platform::CValue& row);

    // --- Fields (the Part's properties) ------------------------------------------------------
    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    std::string groupName;
    std::string strGName;
    QimVCProtocol* vcdelegate = nullptr;  // not retained
    int64_t selectRow = -1;
    std::string m_strzqdm_mssel;
    std::string selzqdm;
    std::string m_strzqdm_hissel;
    std::string m_strnewgname;
    bool m_bdwkpflag = false;
    bool m_bgggnflag = false;
    bool m_bxtcsflag = false;
    tk::CTableColumn* m_lastSelectedColumn() const { return m_pLastSelectedColumn.get(); }
    bool IsOnScreen() const { return m_bappearflag; }
    tk::CTimer* refreshTimer() const { return m_pTimer.get(); }

protected:
    void LoadView() override;
    void ViewDidAppear() override;
    void ViewDidDisappear() override;

private:
    struct CRowKey {
        std::string code;
        std::string market;  // as text ("" when the row has none)
        int32_t nMarket = 0;
    };
    CRowKey KeyOfRow(size_t nRow) const;
    const ZXGColumn* DescriptionOf(const tk::CTableColumn* pColumn) const;
    bool IsVisible() const;
    bool FromThisTable(const tk::CNotification& n) const;
    void Observe();
    void BuildScrollView();
    void StartTimer();
    void StopTimer();
    // Fetches with the refresh completion.
    void Fetch();
    void OnAnswer();
    void Announce(size_t nRow);
    void AnnounceEmpty();
    void PostHistory(const CRowKey& key);
    void ArrowTo(int64_t nRow);
    std::vector<int> SelectedRows();
    // Editing steps.
    void ReloadAndFetch();
    void ShowSheet(const std::string& message, const std::vector<std::string>& buttons,
                   std::function<void(int)> fnDone, tk::CView* pAccessory = nullptr);
    // After the new-group dialog made the group: the selected rows copied
    // there (and, for a move, taken out of this group).
    void OnNewGroupCreated(const std::string& name);
    bool InGroup(const CRowKey& key, const std::string& group) const;

    std::shared_ptr<CustomSetting> m_custom;
    std::shared_ptr<PositionInfo> m_posInfo;
    std::shared_ptr<ColourInfo> m_colorInfo;
    tk::TRef<NSRightClickSelTableView> m_pTable;
    tk::TRef<SkinScrollView> m_pScroll;
    tk::TRef<tk::CTableColumn> m_pLastSelectedColumn;
    tk::TRef<tk::CMenu> m_pMenu;
    tk::TRef<tk::CAlert> m_pAlert;
    tk::TRef<tk::CTextField> m_pGroupField;
    std::unique_ptr<NSZXGArrayDataSource> m_pItems;
    std::shared_ptr<tk::CTimer> m_pTimer;
    int64_t m_currentSortColID = 0;
    int32_t m_nsetcode_mssel = 0;
    int32_t nselsetcode = -1;
    int32_t m_nsetcode_hissel = 0;
    bool m_bappearflag = false;
    bool m_bfirstflag = true;
    bool m_bzxgoperflag = false;
};
