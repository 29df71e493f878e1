// QimZXGAddView: the keyboard genie, the small search pop-up through which
// the user reaches a security, a ranking page or a trading shortcut by
// typing the digits of a code, the pinyin initials of a name or a fast key.
// A search field on top, a result table below: Enter or a double click
// opens the current row and closes the genie; the last column of a security
// row adds it to the genie's own-stock group (groupName), or reads "已添加"
// when the group holds it.
//
// The genie is a page (the main window makes it through the page class
// table under IQimKeyGuyView::kClassName and shows its view in its first
// pop-up window); a title bar that embeds a genie adds the page's view to
// itself and sets m_bdwkpflag or m_bdgtlflag, so the chosen security goes
// to that page instead of the main window.
//
// Search (QimZXGAddSearch.cpp), over the code table of the user settings
// (three arrays of code-table entries: Shenzhen, the main host's other
// markets, the extended host; each read up to its declared count):
//   - a key beginning with an ASCII digit: pass A, the codes that begin
//     with the key; then pass B, the codes that begin with it ignoring case
//     or contain it;
//   - a key beginning with an ASCII letter: pass C, the initials (upper
//     case) against "gpspell" and, for the main host's entries, the shell's
//     alternative initials (m_hspydict, "%i%@" of market and code) with
//     CustomCompareString;
//   - anything else: nothing.
// Passes B and C skip a security already found. At most kMaxRows security
// rows over all passes. The fast-key rows of the key come first, then the
// security rows in the code-value order: codes of up to six characters by
// their leading decimal value, those longer after them in the order found;
// rows equal under the order keep the order found (a stable sort).
//
// A result row is a dictionary of four texts: "ZQCODE", "ZQNAME" (the label
// of a fast-key row), "ZQSETCODE" ("-1" for a fast-key row) and "SFFLAG"
// ("1" for the extended host's entries). Readers of "ZQSETCODE" take a
// number there as well.
//
// Fast keys are fast keys whatever tab is selected: their rows show no add
// image and a click on their action cell adds nothing; they still open
// their pages. The trading keys ("2", "21", "23") list no row while a
// trading tab is selected.
//
// Opening a row posts, on the default centre: for a fast-key row its action
// notification ("ACTION_SDMR" and "ACTION_SDMC" carry {"HOSTFLAG": "-1",
// "PRICE": "-1"} as their data value); for a security "MSG_OPER_SYSTEM"
// ("MSG_HISTORY") and then "MSG_HQ_DWKP" / "MSG_HQ_DGTL" when embedded
// (user info "TITLEVIEW": the view's superview, a tk::CView*), else the
// service object's SWitchGg.
//
// clang-format off
// Selector                                   Method
// initWithFrame:delegate:groupName:          QimZXGAddView(frame, sdk, groupName)
// searchField, tableView, scrollView, array  the same
// groupName, setGroupName:                   the same (IQimKeyGuyView)
// readyinput:, changeschme                   the same (IQimKeyGuyView)
// controlTextDidChange:                      ControlTextDidChange
// FetchInfo:, AddFastKey:                    FetchInfo, AddFastKey
// getSearchResult:KeyArray:                  getSearchResult
// CustomCompareString:ComString:             CustomCompareString
// IsFastKey:setcode:, getMarketName:         IsFastKey, getMarketName
// OnSelRow, OnCloseKeyGuy, OnZxgChange       the same
// btnAddZXGClick:, singleClick:              btnAddZXGClick, singleClick
// doubleClickRow:, keyDown:                  doubleClickRow, keyDown
// OnEnterKey, OnEscKey, OnDownKey, OnUpKey   the same (MySearchDelegate)
// numberOfRowsInTableView:                   NumberOfRows
// tableView:heightOfRow:                     HeightOfRow
// tableView:viewForTableColumn:row:          ViewForColumn
// tableView:rowViewForRow:                   RowViewForRow
// tableView:shouldSelectRow:                 ShouldSelectRow
// MySearchField keyUp:                       MySearchField::KeyUp
// clang-format on
//
// Ownership: the page owns its view, the search field, the table and the
// scroll view; the service object is not owned (the shell outlives the
// genie); the search field's m_delegate is not retained. The page observes
// "Notification_ZXGChange" for its life. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/controls/TableView.h"
#include "platform/ui/controls/TextField.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"
#include "ui/shell/sdk/QimMasterPages.h"
#include "ui/widgets/NSRightClickSelTableView.h"
#include "ui/widgets/SkinScrollView.h"

class CustomSetting;
class QIMCoreSDKDelegate;

// The keys the search field hands its genie (released while it edits).
class MySearchDelegate {
public:
    virtual ~MySearchDelegate() = default;
    virtual void OnEnterKey() = 0;
    virtual void OnEscKey() = 0;
    virtual void OnDownKey() = 0;
    virtual void OnUpKey() = 0;
};

class MySearchField : public tk::CSearchField {
public:
    using tk::CSearchField::CSearchField;
    // Return and keypad Enter, Esc, Down and Up go to m_delegate; the event
    // goes no further, whatever the key.
    void KeyUp(const tk::CEvent& e) override;

    MySearchDelegate* m_delegate = nullptr;  // not retained
};

class QimZXGAddView : public QimMacBaseViewController,
                      public IQimKeyGuyView,
                      public tk::ITableViewDataSource,
                      public tk::ITableViewDelegate,
                      public tk::ITextFieldDelegate,
                      public MySearchDelegate {
public:
    static constexpr int32_t kMaxRows = 60;
    // Codes longer than this compare after every shorter one.
    static constexpr size_t kShortCodeLength = 6;
    static constexpr double kWidth = 350;
    static constexpr double kHeight = 430;
    static constexpr double kFieldHeight = 30;
    static constexpr double kRowHeight = 25;
    static constexpr int32_t kFastKeyMarket = -1;
    static constexpr const char* kActionColumn = "Column3";
    static constexpr const char* kAddedText = "已添加";

    // The code table as the search reads it: each array with its declared
    // count (read up to the smaller of it and the array's length), and the
    // alternative initials (a dictionary, or null).
    struct CodeTable {
        platform::CValue sz, sh, sf;
        int32_t nSz = 0, nSh = 0, nSf = 0;
        platform::CValue hspy;
    };

    // groupName empty: the user settings' current own-stock group.
    QimZXGAddView(const tk::CRect& frame, QIMCoreSDKDelegate* pSdk, const std::string& groupName);
    ~QimZXGAddView() override;
    QimZXGAddView(const QimZXGAddView&) = delete;
    QimZXGAddView& operator=(const QimZXGAddView&) = delete;

    std::string ClassName() const override;

    // --- Parts ----------------------------------------------------------------
    MySearchField* searchField();
    tk::CTableView* tableView();
    SkinScrollView* scrollView();
    const std::vector<platform::CValue>& array() const { return m_array; }
    int32_t m_nselrow() const { return m_nSelRow; }

    // --- IQimKeyGuyView -------------------------------------------------------
    std::string groupName() const override { return m_groupName; }
    void setGroupName(const std::string& name) override { m_groupName = name; }
    // Empties the list, puts the text into the field with the caret at its
    // end and searches for it (when not empty).
    void readyinput(const std::string& chars) override;
    void changeschme() override;

    // --- Search -------------------------------------------------------------------
    // Fills the list for the key: its fast-key rows, then the security rows
    // sorted; reloads the table. The current row index stays.
    void FetchInfo(const std::string& key);
    // Appends the fast-key rows of the key to the list.
    void AddFastKey(const std::string& key);
    // The code table of the user settings and the shell.
    CodeTable CurrentCodeTable() const;

    // Appends the matches of the key in the table to pOut (at most kMaxRows
    // rows over all passes; rows already in pOut do not count).
    static void getSearchResult(const CodeTable& table, std::string_view key,
                                std::vector<platform::CValue>* pOut);
    // 1 when the initials match the (upper-case) key, else -1.
    static int32_t CustomCompareString(std::string_view key, std::string_view initials);
    // Sorts security rows into the code-value order (stable).
    static void SortByCode(std::vector<platform::CValue>* pRows);
    // The fast-key rows of a key; the trading keys only while bTradeTab is
    // false.
    static std::vector<platform::CValue> FastKeyRows(std::string_view key, bool bTradeTab);
    // Whether the row is a fast key: market -1 and one of the twelve codes.
    static bool IsFastKey(std::string_view code, int64_t nSetcode);
    // The notification a fast-key code opens; null for another code.
    static const char* FastKeyNotification(std::string_view code);
    // The market column's text.
    static std::string getMarketName(int64_t nSetcode);

    // --- Opening, closing, adding ------------------------------------------------
    void OnSelRow();
    void OnCloseKeyGuy();
    void btnAddZXGClick(int32_t nRow);
    void singleClick();
    void doubleClickRow() { OnSelRow(); }
    void OnZxgChange();
    void keyDown(const tk::CEvent& event) override;

    // --- MySearchDelegate -----------------------------------------------------------
    void OnEnterKey() override { OnSelRow(); }
    void OnEscKey() override;
    void OnDownKey() override;
    void OnUpKey() override;

    // --- Search field -----------------------------------------------------------------
    void ControlTextDidChange(tk::CTextField* pField) override;
    // Return, Enter, Esc and the arrows are taken on the way down: their
    // key-up does the work.
    bool DoCommand(tk::CTextField* pField, uint16_t nKeyCode) override;

    // --- Table data source and delegate ------------------------------------------------
    int NumberOfRows(tk::CTableView*) override;
    double HeightOfRow(tk::CTableView*, int) override { return kRowHeight; }
    tk::TRef<tk::CView> ViewForColumn(tk::CTableView*, tk::CTableColumn* pColumn,
                                      int nRow) override;
    tk::TRef<tk::CTableRowView> RowViewForRow(tk::CTableView*, int nRow) override;
    bool ShouldSelectRow(tk::CTableView*, int nRow) override;

protected:
    void LoadView() override;

private:
    // Code, market text and market number of a row.
    struct CRowKey {
        std::string code;
        std::string market;
        int32_t nMarket = 0;
    };
    CRowKey KeyOfRow(size_t nRow) const;
    bool IsFastKeyRow(size_t nRow) const;
    void SelectRow(int32_t nRow);
    void ClearList();
    void PostEmbedded(const CRowKey& key);
    tk::TRef<tk::CView> ActionCell(size_t nRow);
    void BuildColumns();

    QIMCoreSDKDelegate* m_appDelegate = nullptr;  // not owned
    std::shared_ptr<CustomSetting> m_custom;
    std::string m_groupName;
    std::vector<platform::CValue> m_array;
    int32_t m_nSelRow = 0;
    tk::CRect m_frame;
    tk::TRef<MySearchField> m_pField;
    tk::TRef<tk::CTableView> m_pTable;
    tk::TRef<SkinScrollView> m_pScroll;
};
