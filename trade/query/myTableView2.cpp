/*
 * Handles the header side of sorting for the list tables and holds no state of its own: the sort
 * column and sort state belong to the caller and are updated by reference. TakeHeaderClick gets
 * the new state from NextSortState, then passes it on twice, to the column's ShowSortInfo for the
 * arrow image and to the caller's setColumnName for the title. RenderSortTitle builds a title with
 * an arrow from a column and a state. No row is reordered here.
 */
#include "trade/query/myTableView2.h"

#include "platform/ui/MainThread.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSkinImages.h"
#include "ui/widgets/WidgetHooks.h"

int32_t NextSortState(int32_t nState) {
    if (nState == static_cast<int32_t>(EQuerySortType::kDescending))
        return static_cast<int32_t>(EQuerySortType::kAscending);
    if (nState != static_cast<int32_t>(EQuerySortType::kNone))
        return static_cast<int32_t>(EQuerySortType::kNone);
    return static_cast<int32_t>(EQuerySortType::kDescending);
}

void myTableView2::KeyDown(const tk::CEvent& e) {
    // The table never moves its own selection: the page acts on the key.
    PassKeyToApplication(e, EProcessKeyFlag::kNoPageKeys);
}

MyNSTableColumn::MyNSTableColumn(const std::string& strIdentifier, double fWidth)
    : tk::CTableColumn(strIdentifier, fWidth) {
    InitSort();
}

void MyNSTableColumn::InitSort() {
    m_pSortUp = QimSkinImages::GetQimSkinImg2("QimJyPlugin_Resource", "up_quick");
    m_pSortDown = QimSkinImages::GetQimSkinImg2("QimJyPlugin_Resource", "down_quick");
}

void MyNSTableColumn::ShowSortInfo(int32_t nSortType) {
    TK_CHECK_MAIN_THREAD();
    tk::CTableView* pTable = TableView();
    if (pTable == nullptr) return;
    switch (static_cast<EQuerySortType>(nSortType)) {
        case EQuerySortType::kAscending:
            // The image may be null when the skin has none; the call is then the same as in the
            // unsorted case.
            pTable->SetIndicatorImage(m_pSortUp.get(), this);
            break;
        case EQuerySortType::kDescending:
            pTable->SetIndicatorImage(m_pSortDown.get(), this);
            break;
        case EQuerySortType::kNone:
            pTable->SetIndicatorImage(nullptr, this);
            break;
        default:
            break;
    }
}

void SetUpListTable(myTableView2& table, tk::CTableHeaderView* pHeader,
                    tk::ITableViewDataSource* pSource, tk::ITableViewDelegate* pDelegate) {
    table.SetHeaderView(pHeader);
    table.SetBackgroundColor(QimColorSet::sharedInstance().GetColor("SCGrid", "BackColor"));
    table.SetAllowsMultipleSelection(false);
    table.SetGridStyleMask(tk::kGridNone);
    table.SetGridColor(tk::CColor::Clear());
    table.SetAllowsEmptySelection(false);
    table.SetAllowsColumnResizing(true);
    table.SetDataSource(pSource);
    table.SetDelegate(pDelegate);
}

void TakeHeaderClick(tk::CTableView* pTable, MyNSTableColumn& clicked, int32_t& nSortCol,
                     int32_t& nSortType,
                     const std::function<void(MyNSTableColumn*, int32_t)>& setColumnName) {
    if (clicked.ncolindex == nSortCol) {
        nSortType = NextSortState(nSortType);
    } else {
        // nSortCol was copied from a ncolindex but serves here as an index into TableColumns(), so
        // ncolindex must match the column's real position, or another column loses its arrow.
        if (nSortCol >= 0 && pTable != nullptr && nSortCol < pTable->NumberOfColumns()) {
            auto* pOld = dynamic_cast<MyNSTableColumn*>(
                pTable->TableColumns()[static_cast<size_t>(nSortCol)].get());
            if (pOld != nullptr) {
                // The old column has to be reset before nSortCol is overwritten below, since
                // nSortCol is the only way to find it.
                pOld->ShowSortInfo(0);
                setColumnName(pOld, 0);
            }
        }
        nSortCol = clicked.ncolindex;
        // A direction in force carries over: with column 2 sorted -1, a click on column 5 leaves
        // nSortType at -1.
        if (nSortType == 0) nSortType = 1;
    }
    // Runs for state 0 too, which is how the third click on a column takes its arrow away.
    clicked.ShowSortInfo(nSortType);
    setColumnName(&clicked, nSortType);
}

void RenderSortTitle(MyNSTableColumn& column, int32_t nSortType, const tk::CFontDesc& font,
                     const tk::CFontDesc& arrowFont) {
    std::string title = column.Title();
    for (const std::string arrow : {"↑", "↓"}) {
        // The title read back still holds the arrow stored by the previous call, so it is cut out
        // first; otherwise arrows would pile up. The erase length is the arrow's size in bytes,
        // not one character.
        for (size_t at = title.find(arrow); at != std::string::npos; at = title.find(arrow))
            title.erase(at, arrow.size());
    }
    const std::string plain = title;
    const char* pszArrow = nSortType == 1 ? "↓" : (nSortType == -1 ? "↑" : nullptr);
    if (pszArrow != nullptr) title += pszArrow;
    const QimColorSet& colors = QimColorSet::sharedInstance();
    tk::CStyledText styled;
    styled.Append(plain, font, colors.GetColor("SCGridHead", "CtrlTxtColor"));
    if (pszArrow != nullptr)
        styled.Append(pszArrow, arrowFont, colors.GetColor("SCGridHead", "ArrowColor"));
    column.SetTitle(title);
    tk::CTextStyle style = column.HeaderStyle();
    style.nAlign = tk::kAlignRight;
    column.SetHeaderStyle(style);
    column.SetHeaderStyledTitle(styled);
}
