// The quote table page: its parts, columns, rows and cells, the fetch cycle
// with its timer, paging and sorting. Selection, keys and page messages:
// QimMultiStockSelection.cpp.
#include "ui/lists/QimMultiStockViewController.h"

#include <algorithm>
#include <cmath>

#include "platform/ThreadCheck.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/config/QimPlatformVersion.h"
#include "ui/lists/QimListHeader.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/widgets/WidgetHooks.h"

using qimlist::Colour;
using qimlist::Size;

namespace {

constexpr const char* kArrowDown = "↓";
constexpr double kInitialTableSide = 100;
constexpr double kHeaderWidth = 200;
constexpr double kLabelWidth = 200;
constexpr double kLabelHeight = 30;
constexpr double kLabelFontSize = 13;
constexpr double kBottomMargin = 10;  // below the rows, in the rows-that-fit count
constexpr double kScrollInset = 10;   // taken off the scroll view's height
constexpr double kWidthMargin = 5;    // added to the widest text of a column

}  // namespace

QimMultiStockViewController::QimMultiStockViewController(QIMCoreSDKDelegate* pAppDelegate,
                                                         QimStockSectionCellPtr cellData)
    : m_appDelegate(pAppDelegate), m_cellData(std::move(cellData)) {
    // Without a core the settings, positions and colours stay null. The code that reads them tests
    // for this and uses system fonts, default colours and a default timer period.
    if (QimCore* pCore = QimCore::sharedInstanceios(pAppDelegate)) {
        m_custom = pCore->GetCustomSetting();
        m_posInfo = pCore->GetPosInfo();
        m_colorInfo = pCore->GetColorInfo();
    }
    if (m_cellData) {
        m_nSortColID = qimcfg::TextInteger(m_cellData->sortColID());
        m_nShowNum = qimcfg::TextInteger(m_cellData->showNum());
    }
    Observe();
}

QimMultiStockViewController::~QimMultiStockViewController() {
    // The observers and the delayed calls of ExpandIt and FolderIt hold a plain pointer to this
    // page, so both must be removed before it goes.
    tk::CNotificationCenter::Default().RemoveObserver(this);
    tk::CRunLoop::Main().CancelPerforms(this);
    StopTimer();
    if (m_pTable) {
        // The table is reference counted and can outlive the page, for example inside the scroll
        // view. Its pointers back to the page, and the double-click action that captures it, are
        // cleared here.
        m_pTable->SetDataSource(nullptr);
        m_pTable->SetDelegate(nullptr);
        m_pTable->m_scrollgate = nullptr;
        m_pTable->m_menuDelegate = nullptr;
        m_pTable->SetDoubleAction(nullptr);
        m_pTable->SetMenu(nullptr);
    }
}

void QimMultiStockViewController::Observe() {
    using Handler = void (QimMultiStockViewController::*)(const tk::CNotification&);
    const std::pair<const char*, Handler> table[] = {
        {qimnote::kHqPageDown, &QimMultiStockViewController::OnPageDown},
        {qimnote::kHqPageUp, &QimMultiStockViewController::OnPageUp},
        {qimnote::kHqArrowDown, &QimMultiStockViewController::OnArrowDown},
        {qimnote::kHqArrowUp, &QimMultiStockViewController::OnArrowUp},
        {qimnote::kHqEnter, &QimMultiStockViewController::OnMsgEnter},
        {"MSG_HQ_GGZJLLINFO", &QimMultiStockViewController::OnGgZjll},
        {"MSG_ZHSORT_SEL", &QimMultiStockViewController::OnZhSortSel},
    };
    for (const auto& entry : table) {
        // The handler is copied into the lambda, because the table of pairs is gone when Observe
        // returns.
        const Handler fn = entry.second;
        tk::CNotificationCenter::Default().AddObserver(
            this, entry.first, nullptr, [this, fn](const tk::CNotification& n) { (this->*fn)(n); });
    }
    for (const char* pszName : {"ADDZXGROUP", "DELZXGROUP"}) {
        // The menu is made again for the selected row after a group is added or removed.
        tk::CNotificationCenter::Default().AddObserver(
            this, pszName, nullptr, [this](const tk::CNotification&) { menuWithRow(selectRow); });
    }
}

// --- Parts ---------------------------------------------------------------------------------

void QimMultiStockViewController::LoadView() {
    tk::TRef<tk::CView> pView = tk::MakeRef<tk::CView>();
    pView->SetBackgroundColor(Colour("SCGrid", "BackColor"));
    SetView(pView.get());
}

QimMultiStockDataSource* QimMultiStockViewController::multiStockItems() {
    // The source is made on first use with the zone held at that moment. Later zones reach it
    // through setCellData.
    if (!m_pItems) m_pItems = std::make_unique<QimMultiStockDataSource>(m_appDelegate, m_cellData);
    return m_pItems.get();
}

NSRightClickSelTableView* QimMultiStockViewController::tableView() {
    if (m_pTable) return m_pTable.get();
    // m_pTable must be set before initTableViewColumns is called below, since that calls
    // tableView() again and would otherwise build tables without end.
    m_pTable = tk::MakeRef<NSRightClickSelTableView>(
        tk::CRect(0, 0, kInitialTableSide, kInitialTableSide));
    const int64_t nKind = multiStockItems()->nStockType();
    if (m_bzjllflag || m_bobservflag || m_bzhsortflag ||
        nKind == QimMultiStockDataSource::kKindNewShares) {
        // These lists are not paged by the table. OnPageDown and OnPageUp also turn away the three
        // flagged modes.
        m_pTable->m_bpageflag = false;
    } else {
        m_pTable->m_bscrollwheelflag = true;
    }
    m_pTable->m_scrollgate = this;
    m_pTable->SetDelegate(this);
    m_pTable->SetDataSource(this);
    m_pTable->m_menuDelegate = this;
    ConfigureTable(m_pTable.get(), !m_bHideHeader, [this] { doubleClickRow(); });
    m_pTable->SetGridStyleMask(m_bHideHeader ? tk::kGridHorizontal : tk::kGridNone);
    selectRow = -1;
    initTableViewColumns();

    // The label is made after the columns, so NumberOfRows can be asked before it exists and tests
    // for that.
    m_pEmptyLabel = tk::MakeRef<NSLabel>(tk::CRect(0, 0, kLabelWidth, kLabelHeight));
    m_pEmptyLabel->setAlignment(tk::kAlignCenter);
    m_pEmptyLabel->setFont(tk::SystemFont(kLabelFontSize));
    m_pEmptyLabel->setBackgroundColor(tk::CColor::Clear());
    m_pEmptyLabel->setTextColor(Colour("Default", "Level"));
    // The title is copied into the text here, so m_strtitle has to be set before tableView() is
    // first called.
    m_pEmptyLabel->setText(m_strtitle + "中没有品种");
    // Hidden at first. NumberOfRows switches the alpha between 0 and 1 and uses it as the record
    // of whether the label is on show.
    m_pEmptyLabel->setAlpha(0);
    m_pTable->AddSubview(m_pEmptyLabel.get(), tk::kPlaceBelow, nullptr);
    return m_pTable.get();
}

void QimMultiStockViewController::ConfigureTable(NSRightClickSelTableView* pTable, bool bHeader,
                                                 std::function<void()> fnDoubleClick) {
    pTable->SetAllowsMultipleSelection(false);
    // The plain style from 11.0 on; the source-list highlight before.
    pTable->SetSelectionHighlightStyle(qimcfg::kPlatformVersion >= qimlist::kTableStylePlainVersion
                                           ? tk::kHighlightRegular
                                           : tk::kHighlightSourceList);
    pTable->SetAutoresizesSubviews(true);
    pTable->SetBackgroundColor(Colour("SCGrid", "BackColor"));
    pTable->SetAllowsEmptySelection(false);
    pTable->SetAllowsColumnResizing(true);
    pTable->SetGridStyleMask(tk::kGridNone);
    pTable->SetGridColor(tk::CColor::Clear());
    pTable->SetRowHeight(Size("SCGrid", "Height"));
    pTable->SetDoubleAction([fn = std::move(fnDoubleClick)](tk::CControl*) { fn(); });
    if (!bHeader) {
        pTable->SetHeaderView(nullptr);
        return;
    }
    auto pHeader =
        tk::MakeRef<NSQimHeaderView>(tk::CRect(0, 0, kHeaderWidth, Size("SCGridHead", "Height")));
    pHeader->m_backcolor = Colour("SCGridHead", "BackColor");
    pTable->SetHeaderView(pHeader.get());
}

void QimMultiStockViewController::hideHeader() {
    // The flag serves a table that is not built yet, as tableView() reads it; a table already
    // there is changed directly below.
    m_bHideHeader = true;
    if (m_pTable) {
        m_pTable->SetHeaderView(nullptr);
        m_pTable->SetGridStyleMask(tk::kGridHorizontal);
    }
}

void QimMultiStockViewController::BuildScrollView() {
    if (m_pScroll) return;
    m_pScroll = m_bFixedSize ? SkinScrollView::initWithFrame4(tk::CRect(), "SCGrid")
                             : tk::MakeRef<SkinScrollView>(tk::CRect(), "SCGrid");
    tk::CView* pView = View();
    pView->AddSubview(m_pScroll.get());
    for (tk::ELayoutEdge nEdge : {tk::kEdgeLeft, tk::kEdgeTop, tk::kEdgeRight, tk::kEdgeBottom})
        m_pScroll->AddLayoutRule(nEdge, pView, nEdge, 0);
    // The layout runs before the table goes in, so the scroll view already has its real frame,
    // from which GetViewShowRows takes the height.
    pView->Layout();
    m_pScroll->SetDocumentView(tableView());
    m_pScroll->awakeFromNib();
}

// --- Rows that fit, columns --------------------------------------------------------------

int64_t QimMultiStockViewController::GetViewShowRows() {
    // Rows that fit, with the header height taken off twice. A frame 520 high with an inset of 10,
    // a margin of 10, a header of 30 and rows of 25 gives (510 - 10 - 60) / 25 = 17.6, so 17 rows.
    const double fHeight = (m_pScroll ? m_pScroll->Frame().Height() : 0) - kScrollInset;
    const double fHead = tableView()->HeaderView() != nullptr ? Size("SCGridHead", "Height") : 0;
    double fRow = kFixedRowHeight;
    double fMargin = 0;
    if (!m_bFixedSize) {
        fRow = std::trunc(Size("SCGrid", "Height"));
        fMargin = kBottomMargin;
    }
    // A layout without a row height would divide by 0.
    if (fRow < 1) fRow = kFixedRowHeight;
    const double fRows = std::floor((fHeight - fMargin - 2 * fHead) / fRow);
    // Before the scroll view exists the height is negative, and the result is 0, never a negative
    // count.
    return fRows < 1 ? 0 : static_cast<int64_t>(fRows);
}

double QimMultiStockViewController::GetColMaxWidth(size_t i) {
    // The fixed layout has set widths and measures nothing, which is why OnAnswer and RefreshView
    // skip the columns for it.
    if (IsFixedLayout()) return i == 0 ? kFixedFirstWidth : kFixedOtherWidth;
    QimMultiStockDataSource* pSource = multiStockItems();
    const std::vector<ZXGColumn>& columns = pSource->columnArray();
    if (i >= columns.size()) return 0;
    const ZXGColumn& column = columns[i];
    const float fVersion = m_custom ? m_custom->fiosversion() : qimcfg::kPlatformVersion;
    // Text is measured one size larger than ConfigureCell and LabelColumn draw it, which leaves
    // some room in the column.
    const tk::CFontDesc cellFont =
        m_posInfo ? PositionFont(m_posInfo->SCGrid_Font() + 1, m_posInfo->SCGrid_FontBold())
                  : tk::SystemFont(QimNSString::kDefaultFontSize);
    const tk::CFontDesc headFont =
        m_posInfo ? PositionFont(m_posInfo->SCGridHead_Font() + 1, m_posInfo->SCGridHead_FontBold())
                  : tk::SystemFont(QimNSString::kDefaultFontSize);
    // The title is measured with an arrow whether or not the column is sorted, so a click on the
    // header does not need a wider column.
    double t = QimNSString::sizeWithMyFont(column.name + kArrowDown, &headFont, fVersion).width;
    const std::vector<platform::CValue>& rows = pSource->array();
    size_t n = rows.size();
    if (m_bFixedSize)
        n = std::min<size_t>(n, static_cast<size_t>(std::max(0, pSource->GetPageSie())));
    const bool bArrays = pSource->nStockType() == QimMultiStockDataSource::kKindNewShares;
    for (size_t r = 0; r < n; ++r) {
        std::string text;
        if (bArrays) {
            text = rows[r].At(i).AsText();
        } else {
            // During an answer this fills the store of cell values, from which ConfigureCell then
            // takes the same text without making it again.
            text = CellValue(r, i, column.colid, false).Text.value_or("");
        }
        if (text.empty()) continue;
        t = std::max(t, QimNSString::sizeWithMyFont(text, &cellFont, fVersion).width);
    }
    // The configured width is the lower bound. With a width of 60, a widest text of 62 gives 67,
    // while a widest text of 50 gives 55 and the column stays at 60.
    return t + kWidthMargin > static_cast<double>(column.width) ? t + kWidthMargin
                                                                : static_cast<double>(column.width);
}

void QimMultiStockViewController::initTableViewColumns() {
    NSRightClickSelTableView* pTable = tableView();
    const std::vector<ZXGColumn> columns = multiStockItems()->columnArray();
    const int64_t nSortType = m_cellData ? qimcfg::TextInteger(m_cellData->sortType()) : 0;
    const int64_t nSortColID = m_cellData ? qimcfg::TextInteger(m_cellData->sortColID()) : 0;
    // All widths are worked out before the table is changed, so they can be compared with the
    // columns on show.
    std::vector<double> widths(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        widths[i] = GetColMaxWidth(i);
    m_ftotalwidth = 0;
    for (double w : widths)
        m_ftotalwidth += static_cast<float>(w);
    // The column objects may be replaced below, so the old reference is dropped and set again when
    // the sorted column is met.
    m_pLastSelectedColumn = nullptr;

    // The same columns at the same widths (an answer of the same zone):
    // only the sort arrows are set again.
    const std::vector<tk::TRef<tk::CTableColumn>>& shown = pTable->TableColumns();
    bool bSame = shown.size() == columns.size();
    for (size_t i = 0; bSame && i < columns.size(); ++i) {
        // Titles on show may carry a sort arrow, so it is stripped before the comparison. Width,
        // minimum and maximum must all match, as each column is fixed at one width.
        bSame = shown[i]->Identifier() == qimlist::ColumnIdentifier(i) &&
                qimlist::StripArrows(shown[i]->Title()) == columns[i].name &&
                shown[i]->Width() == widths[i] && shown[i]->MinWidth() == widths[i] &&
                shown[i]->MaxWidth() == widths[i];
    }
    if (bSame) {
        for (size_t i = 0; i < columns.size(); ++i) {
            // Without a zone nSortColID is 0, and the test of m_cellData keeps a column with id 0
            // from being marked as sorted.
            const bool bSort = m_cellData && columns[i].colid == nSortColID;
            if (bSort) m_pLastSelectedColumn = shown[i];
            setColumnName(shown[i].get(), bSort ? nSortType : 0);
        }
        return;
    }

    // Each column added, removed or resized remakes the rows on show: the
    // columns are rebuilt over a table without rows, which gets its rows
    // (and the selection it had) back once at the end.
    const tk::CIndexSet selection = pTable->SelectedRowIndexes();
    // While this flag is set NumberOfRows answers 0, so the reload below empties the table.
    m_bRebuildingColumns = true;
    pTable->ReloadData();
    while (pTable->NumberOfColumns() > 0)
        pTable->RemoveTableColumn(pTable->TableColumns().back().get());
    for (size_t i = 0; i < columns.size(); ++i) {
        tk::TRef<tk::CTableColumn> pColumn =
            qimlist::AddFixedColumn(pTable, i, columns[i].name, widths[i]);
        const bool bSort = m_cellData && columns[i].colid == nSortColID;
        if (bSort) m_pLastSelectedColumn = pColumn;
        setColumnName(pColumn.get(), bSort ? nSortType : 0);
    }
    // The flag must be cleared before the reload, or the table would stay without rows.
    m_bRebuildingColumns = false;
    pTable->ReloadData();
    pTable->SelectRowIndexes(selection, false);
}

const ZXGColumn* QimMultiStockViewController::DescriptionOf(const tk::CTableColumn* pColumn) const {
    return DescriptionOfColumn(m_pItems.get(), pColumn);
}

const ZXGColumn* QimMultiStockViewController::DescriptionOfColumn(
    const QimMultiStockDataSource* pSource, const tk::CTableColumn* pColumn) {
    if (pColumn == nullptr || pSource == nullptr) return nullptr;
    // The column's position is read back from its identifier. A position outside the source's
    // current columns gives null, as can happen when a new zone has fewer columns than the table
    // still shows.
    const int64_t n = qimlist::ColumnIndex(*pColumn);
    const std::vector<ZXGColumn>& columns = pSource->columnArray();
    if (n < 0 || static_cast<size_t>(n) >= columns.size()) return nullptr;
    // The pointer leads into the source's own column array. It holds only until that array
    // changes, and ConfigureCell relies on it to work out the index.
    return &columns[static_cast<size_t>(n)];
}

bool QimMultiStockViewController::IsLeftColumn(int64_t nColID, size_t nIndex) const {
    // Names and codes are aligned left, and in the fixed layout so is the first column, whatever
    // its id. ConfigureCell and setColumnName both ask here, so a header lines up with its cells.
    return nColID == qimlist::kNameColID || nColID == qimlist::kCodeColID ||
           (IsFixedLayout() && nIndex == 0);
}

void QimMultiStockViewController::setColumnName(tk::CTableColumn* pColumn, int64_t nSortType) {
    if (pColumn == nullptr) return;
    // In these modes no sort arrow is shown, whatever sort type the caller passes.
    if (m_bzjllflag || m_bobservflag || m_bzhsortflag) nSortType = 0;
    const ZXGColumn* pDesc = DescriptionOf(pColumn);
    // ColumnWithIdentifier can give a negative number for a column it does not find. It is raised
    // to 0 before the cast, which would otherwise make it a huge index.
    const size_t nIndex =
        pColumn->TableView() != nullptr
            ? static_cast<size_t>(
                  std::max(0, pColumn->TableView()->ColumnWithIdentifier(pColumn->Identifier())))
            : 0;
    LabelColumn(pColumn, nSortType, m_posInfo.get(),
                IsLeftColumn(pDesc ? pDesc->colid : 0, nIndex));
}

void QimMultiStockViewController::LabelColumn(tk::CTableColumn* pColumn, int64_t nSortType,
                                              const PositionInfo* pPosInfo, bool bLeft) {
    const tk::CFontDesc font =
        pPosInfo ? PositionFont(pPosInfo->SCGridHead_Font(), pPosInfo->SCGridHead_FontBold())
                 : tk::SystemFont(QimNSString::kDefaultFontSize);
    qimlist::SetSortTitle(pColumn, nSortType, font, "SCGridHead", bLeft);
}

// --- Rows and cells ---------------------------------------------------------------------------

int64_t QimMultiStockViewController::RowsHeld() {
    QimMultiStockDataSource* pSource = multiStockItems();
    int64_t n = static_cast<int64_t>(pSource->array().size());
    // A folded page holds at most one page of rows: with 30 rows and a page size of 10 the result
    // is 10.
    if (m_bFixedSize) n = std::min<int64_t>(n, std::max(0, pSource->GetPageSie()));
    return n;
}

// Besides counting, this shows or hides the empty label, so each call from the table or from
// ReloadRows also brings the label up to date.
int QimMultiStockViewController::NumberOfRows(tk::CTableView*) {
    if (m_bRebuildingColumns) return 0;
    QimMultiStockDataSource* pSource = multiStockItems();
    int64_t n = RowsHeld();
    const int64_t nKind = pSource->nStockType();
    if (nKind != QimMultiStockDataSource::kKindNewShares && n > 0) {
        const platform::CValue& first = pSource->array().front();
        const bool bObFlag = m_bobservflag || m_bzhsortflag;
        // The first row stands for the whole answer: if it has no values or no name, the table is
        // treated as empty.
        if (first.Count() == 0 || pSource->getValueForeColID(qimlist::kNameColID, first, bObFlag)
                                      .Text.value_or("")
                                      .empty())
            n = 0;
    }
    if (!m_bzjllflag && nKind != QimMultiStockDataSource::kKindNewShares)
        n = std::min(n, GetViewShowRows());
    if (m_pEmptyLabel && m_pTable) {
        if (n > 0 && m_pEmptyLabel->alpha() == 1) {
            m_pEmptyLabel->setAlpha(0);
            // An empty table is called empty only after both the page and the source have marked
            // an answer as fetched. Until then the label stays hidden, so it does not flash up
            // during loading.
            m_pTable->SendSubviewToBack(m_pEmptyLabel.get());
        } else if (n == 0 && m_pEmptyLabel->alpha() == 0 && m_bsysfetchedflag &&
                   pSource->m_bsysfetchedflag()) {
            m_pEmptyLabel->setAlpha(1);
            m_pTable->BringSubviewToFront(m_pEmptyLabel.get());
        }
        LayoutEmptyLabel();
    }
    return static_cast<int>(n);
}

void QimMultiStockViewController::LayoutEmptyLabel() {
    // The label takes its width from the scroll view, so before BuildScrollView there is nothing
    // to place it by.
    if (!m_pScroll) return;
    const tk::CRect table = m_pTable->Frame();
    const tk::CRect scroll = m_pScroll->Frame();
    // The label lies 10 below the header: with the table at 0 and a header of 30 it starts at 40.
    m_pEmptyLabel->SetFrame(tk::CRect(scroll.X(), table.Y() + Size("SCGridHead", "Height") + 10,
                                      scroll.Width(), kLabelHeight));
}

double QimMultiStockViewController::HeightOfRow(tk::CTableView*, int) {
    return m_bFixedSize ? kFixedRowHeight : Size("SCGrid", "Height");
}

tk::TRef<tk::CView> QimMultiStockViewController::ViewForColumn(tk::CTableView* pTable,
                                                               tk::CTableColumn* pColumn,
                                                               int nRow) {
    QimMultiStockDataSource* pSource = multiStockItems();
    if (nRow < 0 || static_cast<size_t>(nRow) >= pSource->array().size() || pColumn == nullptr)
        return nullptr;
    const std::string& id = pColumn->Identifier();
    tk::TRef<tk::CView> pReused = pTable->MakeViewWithIdentifier(id);
    // A view kept for reuse may be missing or of another type; the cast then gives null and a new
    // label is made. The column's identifier is put on it so that it can be found for reuse.
    tk::TRef<NSLabelEx> pLabel(dynamic_cast<NSLabelEx*>(pReused.get()));
    if (!pLabel) {
        pLabel = tk::MakeRef<NSLabelEx>();
        pLabel->SetIdentifier(id);
    }
    ConfigureCell(pLabel.get(), pTable, pColumn, nRow, false);
    return pLabel;
}

// Used both for cells handed to the table and for cells on show that ReloadRows updates. The
// caller must have checked nRow against the source's rows.
void QimMultiStockViewController::ConfigureCell(NSLabelEx* pLabel, tk::CTableView* pTable,
                                                tk::CTableColumn* pColumn, int nRow,
                                                bool bChangesOnly) {
    QimMultiStockDataSource* pSource = multiStockItems();
    const int nIndex = pTable->ColumnWithIdentifier(pColumn->Identifier());
    const platform::CValue& row = pSource->array()[static_cast<size_t>(nRow)];
    std::string text;
    std::optional<tk::CColor> colour;
    const ZXGColumn* pDesc = DescriptionOf(pColumn);
    if (pSource->nStockType() == QimMultiStockDataSource::kKindNewShares) {
        // New-share rows are plain lists, so the column's position in the table picks the value
        // and no column description is needed.
        if (nIndex >= 0) text = row.At(static_cast<size_t>(nIndex)).AsText();
    } else if (pDesc != nullptr && row.Count() > 0) {
        // pDesc points into this same array, so the difference is the column's index, which
        // CellValue needs for its store.
        const size_t nColumn = static_cast<size_t>(pDesc - pSource->columnArray().data());
        QimCellValue value = CellValue(static_cast<size_t>(nRow), nColumn, pDesc->colid,
                                       m_bobservflag || m_bzhsortflag);
        text = std::move(value.Text).value_or("");
        colour = value.TextColor;
        // The value's own colour comes first, then the default of the colour settings, and last
        // the scheme's default level colour.
        if (!colour && m_colorInfo) colour = m_colorInfo->Default_Level();
    }
    if (!colour) colour = Colour("Default", "Level");
    const std::optional<tk::CFontDesc> font =
        m_posInfo ? PositionFont(m_posInfo->SCGrid_Font(), m_posInfo->SCGrid_FontBold())
                  : tk::SystemFont(QimNSString::kDefaultFontSize);
    const long nAlign =
        IsLeftColumn(pDesc ? pDesc->colid : 0, static_cast<size_t>(std::max(0, nIndex)))
            ? tk::kAlignLeft
            : tk::kAlignRight;
    // A cell on show redraws on every change: only what differs is set.
    if (!bChangesOnly || pLabel->text() != text) pLabel->setText(text);
    if (!bChangesOnly || pLabel->getTextColor() != colour) pLabel->setTextColor(colour);
    if (!bChangesOnly || pLabel->font() != font) pLabel->setFont(font);
    if (!bChangesOnly || pLabel->getBackgroundColor() != tk::CColor::Clear())
        pLabel->setBackgroundColor(tk::CColor::Clear());
    pLabel->setAlignment(nAlign);
}

tk::TRef<tk::CTableRowView> QimMultiStockViewController::RowViewForRow(tk::CTableView*, int nRow) {
    // With the highlight hidden the selected row is drawn with a clear colour, so it looks like
    // the others while the selection itself remains.
    return MakeRowView(
        nRow, IsHighlightHidden() ? tk::CColor::Clear() : Colour("SCGrid", "BackColor_Sel"));
}

tk::TRef<tk::CTableRowView> QimMultiStockViewController::MakeRowView(int nRow,
                                                                     const tk::CColor& selColour) {
    auto pRow = tk::MakeRef<TableRow>();
    ConfigureRow(pRow.get(), nRow, selColour);
    return pRow;
}

void QimMultiStockViewController::ConfigureRow(TableRow* pRow, int nRow,
                                               const tk::CColor& selColour) {
    pRow->nrowindex = nRow;
    pRow->m_gridcolor = Colour("SCGrid", "DivideColor");
    pRow->m_selcolor = selColour;
    pRow->m_backcolor = Colour("SCGrid", "BackColor");
    pRow->m_headgridcolor = Colour("SCGridHead", "DownLineColor");
}

void QimMultiStockViewController::ReloadRows() {
    NSRightClickSelTableView* pTable = tableView();
    // This is the count the data gives now, and pTable->NumberOfRows() below is the count the
    // table was last loaded with. If they differ, the table must be reloaded.
    const int nRows = NumberOfRows(pTable);
    // The same number of rows of the same height in the same columns (an
    // answer of the page on show): the cells and rows on show are set again
    // in place, as the table would make them anew, without remaking them.
    const bool bInPlace = nRows > 0 && nRows == pTable->NumberOfRows() &&
                          pTable->RectOfRow(0).Height() == HeightOfRow(pTable, 0) &&
                          pTable->RectOfRow(nRows - 1).MaxY() ==
                              pTable->RectOfRow(0).MinY() + nRows * HeightOfRow(pTable, 0);
    if (!bInPlace) {
        pTable->ReloadData();
        return;
    }
    const std::vector<tk::TRef<tk::CTableColumn>>& columns = pTable->TableColumns();
    const tk::CColor selColour =
        IsHighlightHidden() ? tk::CColor::Clear() : Colour("SCGrid", "BackColor_Sel");
    for (int r = 0; r < nRows; ++r) {
        auto* pRow = dynamic_cast<TableRow*>(pTable->RowViewAtRow(r, false));
        // A row or cell that has no view at the moment is passed over; its view is made through
        // ViewForColumn when the table asks for it.
        if (pRow == nullptr) continue;
        ConfigureRow(pRow, r, selColour);
        for (size_t c = 0; c < columns.size(); ++c) {
            auto* pLabel = dynamic_cast<NSLabelEx*>(pTable->ViewAtColumn(static_cast<int>(c), r));
            if (pLabel != nullptr) ConfigureCell(pLabel, pTable, columns[c].get(), r, true);
        }
    }
    pTable->SetNeedsDisplay();
}

// --- Fetch cycle and timer -----------------------------------------------------------------------

bool QimMultiStockViewController::IsVisible() const {
    // IsViewLoaded is tested first, so View() is not called on a page whose view is not loaded
    // yet.
    return IsViewLoaded() && IsShownView(const_cast<QimMultiStockViewController*>(this)->View());
}

bool QimMultiStockViewController::IsShownView(tk::CView* pView) {
    if (pView == nullptr || pView->Alpha() == 0) return false;
    // Only the view and its direct parent are looked at. A view without a parent counts as shown.
    return pView->Superview() == nullptr || pView->Superview()->Alpha() != 0;
}

int64_t QimMultiStockViewController::SelectionLimit() {
    QimMultiStockDataSource* pSource = multiStockItems();
    const int64_t nCount = static_cast<int64_t>(pSource->array().size());
    if (!m_bFixedSize) return nCount;
    const int64_t nWant = pSource->m_nwantnum();
    // A folded page limits the selection to the number of rows last asked for, or to m_nShowNum
    // while none was asked. With 30 rows held and 10 wanted the limit is 10; with 0 wanted and
    // m_nShowNum 5 it is 5.
    return std::min(nCount, nWant >= 1 ? nWant : m_nShowNum);
}

void QimMultiStockViewController::fetchInfo() {
    TK_CHECK_MAIN_THREAD();
    if (!IsVisible()) return;
    QimMultiStockDataSource* pSource = multiStockItems();
    // A request under way holds back the next one only while there are rows to show. An empty page
    // asks again.
    if (m_bfetchflag && !pSource->array().empty()) return;
    // Tested before the flag is set, so that a page without a zone is not left marked as fetching.
    if (!m_cellData) return;
    m_bfetchflag = true;
    // The source is asked for as many rows as fit at this moment, so a change of size takes effect
    // with the next fetch.
    pSource->setM_nwantnum(static_cast<int32_t>(GetViewShowRows()));
    pSource->FetchInfo([this] { OnAnswer(); });
    if (selectRow >= 0 && selectRow < SelectionLimit() && m_pTable &&
        selectRow < m_pTable->NumberOfRows())
        m_pTable->SelectRowIndexes(tk::CIndexSet(static_cast<int>(selectRow)), false);
}

void QimMultiStockViewController::OnAnswer() {
    QimMultiStockDataSource* pSource = multiStockItems();
    m_bfetchflag = false;
    // When the source reports the tail, the start goes back to the one OnPageDown noted. From 40
    // with 20 rows it had moved to 60, and it returns to 40.
    if (pSource->m_btailflag()) pSource->setStartIndex(m_nlastpageindex);
    // The widths and the cells read the same values of the rows: each made
    // once while the answer is shown.
    m_answerCells.assign(pSource->array().size() * pSource->columnArray().size(), std::nullopt);
    // The columns come first because their widths depend on the new rows, and the selected row is
    // found before the rows are drawn.
    if (!IsFixedLayout()) initTableViewColumns();
    ResetSelRow();
    m_bsysfetchedflag = true;
    ReloadRows();
    // The stored values belong to this answer's rows. Left in place, they would be shown for other
    // rows once the array changes.
    m_answerCells.clear();
}

QimCellValue QimMultiStockViewController::CellValue(size_t nRow, size_t nColumn, int64_t nColID,
                                                    bool bObFlag) {
    QimMultiStockDataSource* pSource = multiStockItems();
    const platform::CValue& row = pSource->array()[nRow];
    // The store is one flat list, row after row: with 8 columns, row 2 and column 3 give entry 2 *
    // 8 + 3 = 19.
    const size_t nAt = nRow * pSource->columnArray().size() + nColumn;
    // Outside an answer the store is empty: the value is made anew.
    if (bObFlag || nAt >= m_answerCells.size())
        return pSource->getValueForeColID(nColID, row, bObFlag);
    std::optional<QimCellValue>& cell = m_answerCells[nAt];
    if (!cell) cell = pSource->getValueForeColID(nColID, row, false);
    return *cell;
}

void QimMultiStockViewController::StartTimer() {
    // A running timer is kept, so repeated calls do not add a second one.
    if (m_pTimer) return;
    // The timer holds the page weakly and so does not keep it alive; while a tick runs, the strong
    // reference does.
    tk::TWeakRef<QimMultiStockViewController> weak(this);
    m_pTimer = ScheduleRefresh(m_custom.get(), [weak] {
        if (tk::TRef<QimMultiStockViewController> pPage = weak.Get()) pPage->OnTime();
    });
}

std::shared_ptr<tk::CTimer> QimMultiStockViewController::ScheduleRefresh(
    const CustomSetting* pCustom, std::function<void()> fnTick) {
    // The period comes from the settings, or is 5 seconds without them.
    const double fSeconds = pCustom ? static_cast<double>(pCustom->nHQReflushTime()) : 5;
    return tk::CRunLoop::Main().ScheduleTimer(fSeconds, true,
                                              [fn = std::move(fnTick)](tk::CTimer&) { fn(); });
}

void QimMultiStockViewController::StopTimer() {
    if (m_pTimer) m_pTimer->Invalidate();
    // StartTimer does nothing while m_pTimer is set, so it must be cleared for the timer to start
    // again.
    m_pTimer.reset();
}

void QimMultiStockViewController::OnTime() {
    if (!m_bOnScreen) return;
    // With automatic refresh set to 0 the timer keeps running but fetches nothing, so turning the
    // setting on again works at the next tick.
    if (m_custom && m_custom->bautoRefHq() == 0) return;
    OnTimeExec();
}

void QimMultiStockViewController::OnTimeExec() {
    // A lost answer blocks the page for one period at most.
    m_bfetchflag = false;
    if (m_bzjllflag) multiStockItems()->Reset();
    fetchInfo();
}

void QimMultiStockViewController::ViewDidAppear() {
    // The reference keeps the page alive until the end of this method, even if a call below lets
    // go of the last other one.
    tk::TRef<QimMultiStockViewController> keep(this);
    // With no security remembered as announced, the next selection counts as new and is sent to
    // the container again.
    selzqdm.clear();
    m_nSelMarket = -1;
    if (m_bzhsortflag) m_bautoselflag = false;
    menuWithRow(selectRow);
    m_bOnScreen = true;
    // The scroll view must stand before the fetch, because fetchInfo asks for the number of rows
    // that fit into its frame.
    BuildScrollView();
    fetchInfo();
    StartTimer();
}

void QimMultiStockViewController::ViewDidDisappear() {
    StopTimer();
    // Emptying the rows also lets the first fetch after the page appears again go through, as
    // fetchInfo waits for a pending request only when it has rows.
    multiStockItems()->setArray({});
    if (m_pTable) m_pTable->ReloadData();
    m_bOnScreen = false;
}

// --- Zone change, expand and fold, scheme --------------------------------------------------------

void QimMultiStockViewController::setCellData(QimStockSectionCellPtr cellData) {
    // Compared before the new zone replaces the old one. True also means that the new zone is not
    // null, on which the test of its domain below relies.
    const bool bSameDomain = m_cellData && cellData && m_cellData->domain() == cellData->domain();
    m_cellData = std::move(cellData);
    m_nSortColID = m_cellData ? qimcfg::TextInteger(m_cellData->sortColID()) : 0;
    m_nShowNum = m_cellData ? qimcfg::TextInteger(m_cellData->showNum()) : 0;
    multiStockItems()->setCellData(m_cellData);
    // This goes through tableView(), so the table exists when m_pTable is used on the next line.
    initTableViewColumns();
    m_pTable->ScrollRowToVisible(0);
    // Until an answer for the new zone arrives, the empty label may not be turned on.
    m_bsysfetchedflag = false;
    // For the same domain the rows and the chosen security stay until the answer replaces them. A
    // different domain, or "-1", starts empty and with the choice cleared.
    if (bSameDomain && m_cellData->domain() != "-1") {
        fetchInfo();
        return;
    }
    multiStockItems()->setArray({});
    selectRow = 0;
    m_strzqdm_mssel.clear();
    m_nMsSelMarket = 0;
    m_pTable->ReloadData();
    fetchInfo();
}

void QimMultiStockViewController::ExpandIt() {
    m_bFixedSize = false;
    m_bExpanded = true;
    // With the flag off, timer ticks, paging, arrow keys and selection are all ignored until
    // RefreshIt sets it again after the delay.
    m_bOnScreen = false;
    tk::CRunLoop::Main().PerformAfterDelay(kExpandDelay, this, [this] { RefreshIt(); });
}

void QimMultiStockViewController::FolderIt() {
    m_bFixedSize = true;
    m_bExpanded = false;
    // As in ExpandIt, input rests until the delayed refresh, which then asks for the number of
    // rows that fit the folded size.
    m_bOnScreen = false;
    tk::CRunLoop::Main().PerformAfterDelay(kExpandDelay, this, [this] { RefreshIt(); });
}

void QimMultiStockViewController::RefreshIt() {
    // fetchInfo tests whether the view is visible, not m_bOnScreen, so it works before the flag is
    // set again.
    fetchInfo();
    m_bOnScreen = true;
}

void QimMultiStockViewController::RefreshView() {
    if (IsHighlightHidden()) selectRow = -1;
    if (!IsFixedLayout()) initTableViewColumns();
    // Run before the reload, so that ShouldSelectRow already has the right selectRow when the
    // table selects a row again.
    ResetSelRow();
    tableView()->ReloadData();
}

void QimMultiStockViewController::changeScheme() {
    // Asking for the table first builds it if needed, and the label with it, so m_pEmptyLabel can
    // be used below.
    NSRightClickSelTableView* pTable = tableView();
    ApplyScheme(View(), m_pScroll.get(), pTable);
    m_pEmptyLabel->setTextColor(Colour("Default", "Level"));
    initTableViewColumns();
    ResetSelRow();
    // Cells and rows take their colours when they are configured, so the new scheme reaches them
    // through this reload.
    pTable->ReloadData();
}

void QimMultiStockViewController::ApplyScheme(tk::CView* pView, SkinScrollView* pScroll,
                                              NSRightClickSelTableView* pTable) {
    pView->SetBackgroundColor(Colour("SCGrid", "BackColor"));
    pTable->SetBackgroundColor(Colour("SCGrid", "BackColor"));
    // There is no scroll view before the page first appears, and no header view when the header is
    // hidden; both cases are passed over.
    if (pScroll) pScroll->changescheme();
    pTable->SetGridColor(Colour("SCGrid", "DivideColor"));
    if (auto* pHeader = dynamic_cast<NSQimHeaderView*>(pTable->HeaderView())) {
        pHeader->m_backcolor = Colour("SCGridHead", "BackColor");
        pHeader->SetNeedsDisplay();
    }
}

// --- Paging and sorting -----------------------------------------------------------------------

bool QimMultiStockViewController::FromThisTable(const tk::CNotification& n) const {
    // A message without an object is meant for whichever page is on screen; otherwise the object
    // must be this page's table. m_pTable is read directly, so the question does not build a
    // table.
    return n.object == nullptr ||
           (m_pTable && n.object == static_cast<const void*>(m_pTable.get()));
}

void QimMultiStockViewController::OnPageDown(const tk::CNotification& n) {
    if (!m_bOnScreen || m_bzjllflag || m_bobservflag || m_bzhsortflag || !FromThisTable(n)) return;
    QimMultiStockDataSource* pSource = multiStockItems();
    // A pending request must stop the paging here: fetchInfo would return without asking, and the
    // start index would have moved with no rows to match.
    if (pSource->m_btailflag() || m_bfetchflag || m_bFixedSize) return;
    // Noted before the start moves, for OnAnswer to go back to at the tail.
    m_nlastpageindex = static_cast<int32_t>(pSource->startIndex());
    // The step is the number of rows held, not the page size: from 40 with 20 rows the next page
    // starts at 60.
    pSource->setStartIndex(pSource->startIndex() + static_cast<int64_t>(pSource->array().size()));
    fetchInfo();
}

void QimMultiStockViewController::OnPageUp(const tk::CNotification& n) {
    if (!m_bOnScreen || m_bzjllflag || m_bobservflag || m_bzhsortflag || !FromThisTable(n)) return;
    QimMultiStockDataSource* pSource = multiStockItems();
    if (pSource->startIndex() < 1 || m_bfetchflag || m_bFixedSize) return;
    // Leaving the tail makes paging down possible again, which OnPageDown refuses while this flag
    // is set.
    pSource->setM_btailflag(false);
    // The start does not go below 0: from 15 with a page size of 20 it becomes 0.
    pSource->setStartIndex(std::max<int64_t>(0, pSource->startIndex() - pSource->GetPageSie()));
    fetchInfo();
}

void QimMultiStockViewController::MouseDownInHeaderOfColumn(tk::CTableView*,
                                                            tk::CTableColumn* pColumn) {
    QimMultiStockDataSource* pSource = multiStockItems();
    const int64_t nKind = pSource->nStockType();
    // History and new-share lists are not sorted by a click on the header.
    if (nKind == QimMultiStockDataSource::kKindHistory ||
        nKind == QimMultiStockDataSource::kKindNewShares || pColumn == nullptr || !m_cellData)
        return;
    const ZXGColumn* pDesc = DescriptionOf(pColumn);
    if (pDesc == nullptr) return;
    // The arrow is taken off the old column before the reference moves on, so just one column
    // shows it.
    if (m_pLastSelectedColumn) setColumnName(m_pLastSelectedColumn.get(), 0);
    m_pLastSelectedColumn = pColumn;
    if (pDesc->colid == qimcfg::TextInteger(m_cellData->sortColID())) {
        // A further click on the sorted column moves to the next sort type and, after the last,
        // back to 0. A click on another column starts at type 1.
        pSource->setSortType((pSource->getSortType() + 1) % qimlist::kSortTypes);
    } else {
        pSource->setSortColID(pDesc->colid);
        pSource->setSortType(1);
    }
    m_nSortColID = pDesc->colid;
    setColumnName(pColumn, pSource->getSortType());
    tableView()->ScrollRowToVisible(0);
    // A new order starts from the first page, since the old start index pointed into the old
    // order.
    pSource->setStartIndex(0);
    pSource->setM_nwantnum(static_cast<int32_t>(GetViewShowRows()));
    // The source is asked directly and not through fetchInfo, so a request under way does not hold
    // back the new order.
    pSource->FetchInfo([this] { OnAnswer(); });
}

// --- Menu and wheel
// -------------------------------------------------------------------------------

tk::CMenu* QimMultiStockViewController::menu() {
    return menuWithRow(selectRow);
}

tk::CMenu* QimMultiStockViewController::MenuForRow(tk::CTableView*, int) {
    // The row passed in is not used. The menu is prepared for a row beforehand through
    // menuWithRow, by a click or by ResetMenu.
    return ZxgMenu().menu();
}

void QimMultiStockViewController::ResetMenu(int nRow) {
    menuWithRow(nRow);
}

void QimMultiStockViewController::scrollWheelIt(const tk::CEvent&) {
    // The wheel counts as user activity here; the event itself is not read.
    ReportUserActivity();
}
