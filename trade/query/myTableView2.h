// The two table classes the query results and the cancel list share:
// myTableView2, a table that never takes a key itself but hands every key
// to the application (flag 1: no page keys of the genie), so arrows, pages
// and Enter act on the page as a whole; and MyNSTableColumn, a column that
// carries its kind, position and sort state and shows the sort arrow in the
// header as the table's indicator image.
//
// Sort states: 0 unsorted, 1 descending (the down arrow "down_quick"), -1
// ascending (the up arrow "up_quick"); the arrows are the skin's images of
// the folder "QimJyPlugin_Resource", loaded once when the column is made.
//
// Ownership: a column lives in its table (reference counted); the table is
// not owned by its column. Main thread only.
//
// clang-format off
// Selector                 Method
// keyDown:                 myTableView2::KeyDown
// initWithIdentifier:      MyNSTableColumn constructor
// InitSort, ShowSortInfo:  InitSort, ShowSortInfo
// clang-format on
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/RefObject.h"
#include "platform/ui/controls/TableView.h"
#include "trade/query/TradeQuerySort.h"

// The state a click on the sorted column gives: 1 becomes -1, any other
// non-zero state 0, and 0 becomes 1.
int32_t NextSortState(int32_t nState);

class myTableView2 : public tk::CTableView {
public:
    using tk::CTableView::CTableView;
    // Every key goes to the application's key handling with flag 1.
    void KeyDown(const tk::CEvent& e) override;
};

class MyNSTableColumn : public tk::CTableColumn {
public:
    // The three integers 0; the arrow images loaded (InitSort).
    explicit MyNSTableColumn(const std::string& strIdentifier, double fWidth = 100);

    // Loads both arrows from the skin (null where the skin has none).
    void InitSort();
    // -1 shows the up arrow on this column of its table, 1 the down arrow,
    // 0 removes the arrow; any other value changes nothing. Nothing while
    // the column is in no table.
    void ShowSortInfo(int32_t nSortType);

    int32_t ncoltype = 0;   // column kind, not interpreted here
    int32_t nsorttype = 0;  // sort state
    int32_t ncolindex = 0;  // position among the table's columns, set by the creator
    tk::CTableView* tableView() const { return TableView(); }
    tk::CImage* psortUp() const { return m_pSortUp.get(); }
    tk::CImage* psortDown() const { return m_pSortDown.get(); }

private:
    tk::TRef<tk::CImage> m_pSortUp;
    tk::TRef<tk::CImage> m_pSortDown;
};

// The list tables' common settings: the header view, the scheme's
// background, one selectable row at a time and never none, no grid lines,
// resizable columns, the owner as data source and delegate.
void SetUpListTable(myTableView2& table, tk::CTableHeaderView* pHeader,
                    tk::ITableViewDataSource* pSource, tk::ITableViewDelegate* pDelegate);

// A header click on a list table (the caller ignores it while a re-sort is
// pending): a click on the sort column nSortCol cycles nSortType
// (NextSortState); a click on another column resets the old sort column's
// arrow and title (setColumnName with 0), makes the clicked one the sort
// column and turns an unsorted state into 1. The clicked column then shows
// the state, arrow and title.
void TakeHeaderClick(tk::CTableView* pTable, MyNSTableColumn& clicked, int32_t& nSortCol,
                     int32_t& nSortType,
                     const std::function<void(MyNSTableColumn*, int32_t)>& setColumnName);

// A list column's header title with the arrow of its sort state ("↓" 1,
// "↑" -1, none otherwise; earlier arrows removed), right-aligned: the plain
// part in font and the scheme's "SCGridHead"/"CtrlTxtColor", the arrow in
// arrowFont and "SCGridHead"/"ArrowColor".
void RenderSortTitle(MyNSTableColumn& column, int32_t nSortType, const tk::CFontDesc& font,
                     const tk::CFontDesc& arrowFont);
