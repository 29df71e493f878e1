// The pieces the quote tables share for their skin, headers and sheets:
// the current skin's colours and sizes by item and attribute, the
// fixed-width columns of a layout (identified "Column0", "Column1", … by
// their index in the layout), a column's title with the sort arrow ("↓" descending, "↑" ascending)
// drawn in the header's arrow colour, and an alert shown as a sheet on the view's window (run
// modally without one).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/TableView.h"

namespace qimlist {

// The current skin's colour and size of an item's attribute ("SCGrid",
// "BackColor").
tk::CColor Colour(const char* pszItem, const char* pszAttr);
double Size(const char* pszItem, const char* pszAttr);
// The colour item of the own-stock grid and its bars.
inline constexpr const char* kZxgGridItem = "ZXGrid";

// The column ids of the quote tables' name and code columns, the sort types
// a header click steps through (none, descending, ascending), and the
// platform version from which the tables take the plain selection style.
inline constexpr int64_t kNameColID = 1;
inline constexpr int64_t kCodeColID = 9999;
inline constexpr int64_t kSortTypes = 3;
inline constexpr float kTableStylePlainVersion = 11.0f;

// The identifier of the layout's column nIndex, and the index read back
// from the text after the prefix (-1 when nothing follows it).
std::string ColumnIdentifier(size_t nIndex);
int64_t ColumnIndex(const tk::CTableColumn& column);
// Adds the layout's column nIndex at the table's end: titled, fWidth wide
// and neither narrower nor wider.
tk::TRef<tk::CTableColumn> AddFixedColumn(tk::CTableView* pTable, size_t nIndex,
                                          const std::string& title, double fWidth);

// The title without any "↑" or "↓".
std::string StripArrows(std::string title);
// Titles the column with the arrow of the sort type (0: none), the text in
// the header item's "CtrlTxtColor", the arrow in its "ArrowColor", aligned
// left or right.
void SetSortTitle(tk::CTableColumn* pColumn, int64_t nSortType, const tk::CFontDesc& font,
                  const char* pszHeadItem, bool bLeft);

// An alert with the message, the buttons in order and the accessory view
// (first responder) when one is given.
tk::TRef<tk::CAlert> MakeAlert(const std::string& message, const std::vector<std::string>& buttons,
                               tk::CView* pAccessory);
// Shows it as a sheet on the view's window, or modally when the view has
// none (null view too); fnDone gets the button's result.
void ShowAlert(tk::CView* pView, const tk::TRef<tk::CAlert>& pAlert,
               std::function<void(int)> fnDone);

}  // namespace qimlist
