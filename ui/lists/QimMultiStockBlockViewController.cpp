/*
 * Shows a ranking of blocks on the left and the member securities of the selected block on the
 * right. The data source holds the rows; a scroll, a header click or the timer sends a fetch,
 * whose answer comes back through OnAnswer, which finds the chosen row again and reloads the
 * table. Selecting a row builds a zone for that block and hands it to the right-hand table.
 * Fetching through fetchInfo and selecting depend on the page being on screen, so ViewDidAppear
 * builds the views and starts the timer, and ViewDidDisappear stops it and empties the rows.
 */
#include "ui/lists/QimMultiStockBlockViewController.h"

#include <algorithm>

#include "base/clib/Verify.h"
#include "platform/ThreadCheck.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/lists/QimListHeader.h"
#include "ui/lists/QimListRows.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/widgets/NSLabel.h"

using qimlist::Colour;
using qimlist::Size;

namespace {

// A click on this column's header does not sort, as with the name and code columns.
constexpr int64_t kLeadColID = 1003;

// The member list's frame: a border drawn over its edge, as a layer border.
class CMemberFrame : public tk::CView {
public:
    void SetBorderColour(const tk::CColor& c) {
        m_colour = c;
        SetNeedsDisplay();
    }
    // The base view draws first so that the border lies on top. A stroke is centred on its path,
    // so the rectangle is moved in by half the line width: a border of 2 in a frame 100 wide gives
    // a rectangle from 1 to 99, which paints 0 to 2 and 98 to 100 and is not cut at the edge.
    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override {
        tk::CView::DrawRect(ctx, rDirty);
        const double f = QimMultiStockBlockViewController::kMemberBorder;
        const tk::CRect r = Bounds();
        ctx.SetStrokeColor(m_colour);
        ctx.SetLineWidth(f);
        ctx.StrokeRect(tk::CRect(r.X() + f / 2, r.Y() + f / 2, r.Width() - f, r.Height() - f));
    }

private:
    tk::CColor m_colour = tk::CColor::Clear();
};

}  // namespace

// Without a core the three settings objects stay null, so their later users have to cope with
// that. The zone may be null as well: the sort column and row count then keep their initial
// values, and fetchInfo asks for nothing.
QimMultiStockBlockViewController::QimMultiStockBlockViewController(QIMCoreSDKDelegate* pAppDelegate,
                                                                   QimStockSectionCellPtr cellData)
    : m_appDelegate(pAppDelegate), m_cellData(std::move(cellData)) {
    if (QimCore* pCore = QimCore::sharedInstanceios(pAppDelegate)) {
        m_custom = pCore->GetCustomSetting();
        m_posInfo = pCore->GetPosInfo();
        m_colorInfo = pCore->GetColorInfo();
    }
    if (m_cellData) {
        m_nSortColID = qimcfg::TextInteger(m_cellData->sortColID());
        m_nShowNum = qimcfg::TextInteger(m_cellData->showNum());
    }
    // Group changes rebuild the menu; keys and paging are not this table's.
    for (const char* pszName : {"ADDZXGROUP", "DELZXGROUP"}) {
        // The handler captures this, so the destructor has to remove the observer.
        tk::CNotificationCenter::Default().AddObserver(
            this, pszName, nullptr,
            [this](const tk::CNotification&) { ResetMenu(static_cast<int>(selectRow)); });
    }
}

// The table is reference counted and can outlive the page. It holds plain pointers to the page and
// a double-click action that captures it, so these are cleared here along with the observers and
// the timer.
QimMultiStockBlockViewController::~QimMultiStockBlockViewController() {
    tk::CNotificationCenter::Default().RemoveObserver(this);
    StopTimer();
    if (m_pTable) {
        m_pTable->SetDataSource(nullptr);
        m_pTable->SetDelegate(nullptr);
        m_pTable->m_menuDelegate = nullptr;
        m_pTable->SetDoubleAction(nullptr);
        m_pTable->SetMenu(nullptr);
    }
}

QimStockSectionCellPtr QimMultiStockBlockViewController::MemberZone(const std::string& code,
                                                                    int32_t nMarket,
                                                                    const std::string& hostType) {
    auto zone = std::make_shared<QimStockSectionCell>();
    zone->setName(kMemberZoneName);
    // A missing code gives the domain "-1" instead of a lookup by an empty code.
    zone->setDomain(code.empty() ? std::string("-1")
                                 : std::to_string(CustomSetting::GetCfgDomain(code, nMarket)));
    zone->setHostType(hostType);
    zone->setSortColID(kMemberSortColID);
    zone->setSortType(kMemberSortType);
    zone->setMask(kMemberMask);
    zone->setShowNum(kMemberShowNum);
    return zone;
}

// --- Parts ---------------------------------------------------------------------------------

void QimMultiStockBlockViewController::LoadView() {
    tk::TRef<tk::CView> pView = tk::MakeRef<tk::CView>();
    pView->SetBackgroundColor(Colour("SCGrid", "BackColor"));
    SetView(pView.get());
}

QimMultiStockDataSource* QimMultiStockBlockViewController::multiStockItems() {
    // Created on first use. Methods that must not create it, such as KeyOfRow, test m_pItems
    // directly.
    if (!m_pItems) m_pItems = std::make_unique<QimMultiStockDataSource>(m_appDelegate, m_cellData);
    return m_pItems.get();
}

NSRightClickSelTableView* QimMultiStockBlockViewController::tableView() {
    if (m_pTable) return m_pTable.get();
    // The member is set before the columns are built, because initTableViewColumns calls
    // tableView() again and would otherwise build a second table without end.
    m_pTable = tk::MakeRef<NSRightClickSelTableView>();
    // The wheel scrolls the block list; it never pages.
    m_pTable->m_bpageflag = false;
    m_pTable->SetDelegate(this);
    m_pTable->SetDataSource(this);
    m_pTable->m_menuDelegate = this;
    QimMultiStockViewController::ConfigureTable(m_pTable.get(), true, [this] { doubleClickRow(); });
    // No row is remembered yet, so the first selection without the mouse may take whichever row
    // the table proposes.
    selectRow = -1;
    initTableViewColumns();
    // The table has no scroll view yet: every clip view's movement comes in
    // and the handler keeps its own.
    tk::CNotificationCenter::Default().AddObserver(
        this, tk::kViewBoundsDidChangeNotification, nullptr,
        [this](const tk::CNotification& n) { myBoundsChangeNotificationHandler(n); });
    return m_pTable.get();
}

QimZXGTableMenu& QimMultiStockBlockViewController::ZxgMenu() {
    if (!m_pZxgMenu) m_pZxgMenu = QimZXGTableMenu::ForPage(this);
    return *m_pZxgMenu;
}

tk::CMenu* QimMultiStockBlockViewController::menu() {
    // Rebuilt at each call so that the entries fit the row remembered now.
    ResetMenu(static_cast<int>(selectRow));
    return ZxgMenu().menu();
}

void QimMultiStockBlockViewController::ResetMenu(int nRow) {
    // A negative row leaves the key empty, so the menu is rebuilt for no security. KeyOfRow does
    // the same for a row past the end.
    CRowKey key;
    if (nRow >= 0) key = KeyOfRow(static_cast<size_t>(nRow));
    ZxgMenu().Rebuild(key.code, key.nMarket);
}

tk::CMenu* QimMultiStockBlockViewController::MenuForRow(tk::CTableView*, int) {
    // Returns the menu as last rebuilt, without looking at the row asked for; ShouldSelectRow
    // rebuilds it when the mouse selects a row.
    return ZxgMenu().menu();
}

QimMultiStockViewController* QimMultiStockBlockViewController::rightView() {
    if (!m_pRightView) {
        // The member table starts without a zone and gets one from ShouldSelectRow. The
        // multi-window flag is passed on only here, so it must be set on this page before the
        // first call.
        m_pRightView = tk::MakeRef<QimMultiStockViewController>(m_appDelegate, nullptr);
        m_pRightView->setM_bdwkpflag(m_bdwkpflag);
    }
    // The member list's page messages reach this page's container.
    m_pRightView->vcdelegate = vcdelegate;
    return m_pRightView.get();
}

void QimMultiStockBlockViewController::BuildScrollView() {
    // The page can appear many times, but the views are built once.
    if (m_pScroll) return;
    tk::CView* pView = View();
    m_pScroll = SkinScrollView::initWithFrame2(tk::CRect(), "SCGrid");
    pView->AddSubview(m_pScroll.get());
    for (tk::ELayoutEdge nEdge : {tk::kEdgeLeft, tk::kEdgeTop, tk::kEdgeBottom})
        m_pScroll->AddLayoutRule(nEdge, pView, nEdge, 0);
    // The list has a fixed width, and the frame beside it takes whatever the page has left.
    m_pScroll->SetLayoutSize(tk::kEdgeWidth, static_cast<double>(m_nTableViewWidth) + kScrollExtra);

    auto pFrame = tk::MakeRef<CMemberFrame>();
    pFrame->SetBorderColour(Colour("SCGrid", "GGDivideColor"));
    m_pMemberFrame = pFrame;
    pView->AddSubview(m_pMemberFrame.get());
    m_pMemberFrame->AddLayoutRule(tk::kEdgeLeft, m_pScroll.get(), tk::kEdgeRight, 0);
    for (tk::ELayoutEdge nEdge : {tk::kEdgeTop, tk::kEdgeBottom, tk::kEdgeRight})
        m_pMemberFrame->AddLayoutRule(nEdge, pView, nEdge, 0);
    pView->Layout();

    // The member list inside the border.
    tk::CView* pMembers = rightView()->View();
    m_pMemberFrame->AddSubview(pMembers);
    // Offsets count along the axes, so the right and bottom insets are negative to move those
    // edges inward.
    const std::pair<tk::ELayoutEdge, double> insets[] = {{tk::kEdgeLeft, kMemberBorder},
                                                         {tk::kEdgeTop, kMemberBorder},
                                                         {tk::kEdgeRight, -kMemberBorder},
                                                         {tk::kEdgeBottom, -kMemberBorder}};
    for (const auto& [nEdge, f] : insets)
        pMembers->AddLayoutRule(nEdge, m_pMemberFrame.get(), nEdge, f);
    m_pMemberFrame->Layout();

    m_pScroll->SetDocumentView(tableView());
    m_pScroll->awakeFromNib();
    // The starting position is recorded so that the first scroll notification is compared with the
    // real origin and does not count as a movement.
    const tk::CRect visible = m_pScroll->DocumentVisibleRect();
    m_fLastOriginX = visible.X();
    m_fLastOriginY = visible.Y();
}

// --- Columns -----------------------------------------------------------------------------------

void QimMultiStockBlockViewController::initTableViewColumns() {
    // Rebuilds the columns from the layout. It runs when the table is created and again on a
    // scheme change, because the header colours are fixed in the styled titles.
    NSRightClickSelTableView* pTable = tableView();
    while (pTable->NumberOfColumns() > 0)
        pTable->RemoveTableColumn(pTable->TableColumns().back().get());
    // The remembered column has just been removed from the table; the loop below sets it again if
    // the sort column is in the layout.
    m_pLastSelectedColumn = nullptr;
    const std::vector<ZXGColumn> columns = multiStockItems()->columnArray();
    const int64_t nSortType = m_cellData ? qimcfg::TextInteger(m_cellData->sortType()) : 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        // As wide as the layout says: block names are not measured.
        tk::TRef<tk::CTableColumn> pColumn = qimlist::AddFixedColumn(
            pTable, i, columns[i].name, static_cast<double>(columns[i].width));
        // The arrow goes to the column in m_nSortColID, which header clicks update, so a rebuild
        // marks the column last clicked.
        const bool bSort = m_cellData && columns[i].colid == m_nSortColID;
        if (bSort) m_pLastSelectedColumn = pColumn;
        setColumnName(pColumn.get(), bSort ? nSortType : 0);
    }
}

void QimMultiStockBlockViewController::setColumnName(tk::CTableColumn* pColumn, int64_t nSortType) {
    QimMultiStockViewController::LabelColumn(pColumn, nSortType, m_posInfo.get(), false);
}

const ZXGColumn* QimMultiStockBlockViewController::DescriptionOf(
    const tk::CTableColumn* pColumn) const {
    // Passes m_pItems as it is, null included, since a const method cannot create the source.
    return QimMultiStockViewController::DescriptionOfColumn(m_pItems.get(), pColumn);
}

// --- Rows and cells ---------------------------------------------------------------------------

QimMultiStockBlockViewController::CRowKey QimMultiStockBlockViewController::KeyOfRow(
    size_t nRow) const {
    // A row out of range, or a source not yet created, gives a key with an empty code. Callers
    // take an empty code as no security.
    CRowKey key;
    if (!m_pItems || nRow >= m_pItems->array().size()) return key;
    const platform::CValue& row = m_pItems->array()[nRow];
    key.code = row.Get(qimmsg::kZqCode).AsText();
    key.nMarket = qimcfg::EntryInt32(row.Get(qimmsg::kZqSetCode));
    return key;
}

int QimMultiStockBlockViewController::NumberOfRows(tk::CTableView*) {
    QimMultiStockDataSource* pSource = multiStockItems();
    // This test must come before the cast below, where a negative total would turn into a huge
    // unsigned number.
    if (pSource->totalNum() <= 0) return 0;
    // The total may exceed the rows held. With a total of 80, 20 rows held and 18 of them carrying
    // a code, the table gets 18 rows.
    const size_t n = std::min(static_cast<size_t>(pSource->totalNum()), pSource->array().size());
    int nRows = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!KeyOfRow(i).code.empty()) ++nRows;
    }
    return nRows;
}

double QimMultiStockBlockViewController::HeightOfRow(tk::CTableView*, int) {
    return Size("SCGrid", "Height");
}

tk::TRef<tk::CView> QimMultiStockBlockViewController::ViewForColumn(tk::CTableView* pTable,
                                                                    tk::CTableColumn* pColumn,
                                                                    int nRow) {
    QimMultiStockDataSource* pSource = multiStockItems();
    // The table may still ask for a row that the source has dropped since the last reload, so the
    // index is checked against the current rows.
    if (nRow < 0 || static_cast<size_t>(nRow) >= pSource->array().size() || pColumn == nullptr)
        return nullptr;
    const platform::CValue& row = pSource->array()[static_cast<size_t>(nRow)];
    const ZXGColumn* pDesc = DescriptionOf(pColumn);
    if (row.Count() == 0 || pDesc == nullptr) return nullptr;
    const std::string& id = pColumn->Identifier();
    tk::TRef<tk::CView> pReused = pTable->MakeViewWithIdentifier(id);
    // The cast gives null both when there is nothing to reuse and when the reused view is of
    // another type; a new label is made in either case.
    tk::TRef<NSLabelEx> pLabel(dynamic_cast<NSLabelEx*>(pReused.get()));
    if (!pLabel) {
        pLabel = tk::MakeRef<NSLabelEx>();
        pLabel->SetIdentifier(id);
    }
    const QimCellValue value = pSource->getValueForeColID(pDesc->colid, row, false);
    // The value's own colour wins, then the default of the colour settings, then the skin's, which
    // needs no core.
    std::optional<tk::CColor> colour = value.TextColor;
    if (!colour && m_colorInfo) colour = m_colorInfo->Default_Level();
    if (!colour) colour = Colour("Default", "Level");
    // A reused label still carries the look of its former cell, so each property is set again, and
    // a missing text is set as an empty one.
    pLabel->setFont(tk::SystemFont(kCellFontSize));
    pLabel->setTextColor(colour);
    pLabel->setBackgroundColor(tk::CColor::Clear());
    pLabel->setAlignment(tk::kAlignRight);
    pLabel->setText(value.Text.value_or(""));
    return pLabel;
}

tk::TRef<tk::CTableRowView> QimMultiStockBlockViewController::RowViewForRow(tk::CTableView*,
                                                                            int nRow) {
    return QimMultiStockViewController::MakeRowView(nRow, Colour("SCGrid", "BackColor_Sel"));
}

// --- Selection -----------------------------------------------------------------------------------

bool QimMultiStockBlockViewController::ShouldSelectRow(tk::CTableView*, int nRow) {
    // Decides whether a row may be selected and, if so, moves the member list to its block.
    // Selections by mouse and by code both come through here, and the mouse flag tells them apart.
    QimMultiStockDataSource* pSource = multiStockItems();
    const int64_t nCount = static_cast<int64_t>(pSource->array().size());
    if (!m_bOnScreen || nRow < 0 || nRow >= nCount) return false;
    const bool bMouse = tableView()->IsMouseDownflag();
    if (bMouse) {
        selectRow = nRow;
    } else if (nRow != selectRow && selectRow >= 0 && selectRow < nCount) {
        return false;
    }
    const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
    if (key.code.empty()) return false;
    const std::string market = std::to_string(key.nMarket);
    if (bMouse) {
        // Compared before the stored choice is overwritten. Clicking the same block again
        // therefore posts no second history message, while the multi-window message goes out on
        // each click.
        const bool bSame = key.code == m_strzqdm_mssel && key.nMarket == m_nMsSelMarket;
        m_strzqdm_mssel = key.code;
        m_nMsSelMarket = key.nMarket;
        ResetMenu(nRow);
        if (m_bdwkpflag) QimMultiStockViewController::PostDwkpMessage(key.code, market);
        if (!bSame) QimMultiStockViewController::PostHistoryMessage(key.code, market);
    }
    // The member list gets a new zone only when the block changes, so selecting the same row again
    // after a refresh does not start it over.
    if (key.code != selzqdm || key.nMarket != m_nSelMarket) {
        selzqdm = key.code;
        m_nSelMarket = key.nMarket;
        const std::string hostType = m_cellData ? m_cellData->hostType() : std::string("0");
        rightView()->setCellData(MemberZone(key.code, key.nMarket, hostType));
    }
    return true;
}

void QimMultiStockBlockViewController::ResetSelRow() {
    // Without a mouse choice the result is 0 even when there are no rows, so users of selectRow
    // still check it against the row count.
    const size_t nCount = m_pItems ? m_pItems->array().size() : 0;
    selectRow = qimlist::RowOfChoice(
        nCount, [this](size_t i) { return KeyOfRow(i); }, &m_strzqdm_mssel, &m_nMsSelMarket);
}

void QimMultiStockBlockViewController::doubleClickRow() {
    NSRightClickSelTableView* pTable = tableView();
    pTable->OnMouseDown(false);
    const int nRow = pTable->ClickedRow();
    // A double click below the last row names no row.
    if (nRow < 0 || static_cast<size_t>(nRow) >= multiStockItems()->array().size()) return;
    const platform::CValue& row = multiStockItems()->array()[static_cast<size_t>(nRow)];
    const std::string code = row.Get(qimmsg::kZqCode).AsText();
    // A row without a code or a market, or a page without a delegate, opens nothing.
    if (code.empty() || row.Get(qimmsg::kZqSetCode).IsNull() || m_appDelegate == nullptr) return;
    m_appDelegate->SWitchGg(code, qimcfg::EntryInt32(row.Get(qimmsg::kZqSetCode)));
}

// --- Sorting and scrolling
// ------------------------------------------------------------------------

void QimMultiStockBlockViewController::MouseDownInHeaderOfColumn(tk::CTableView*,
                                                                 tk::CTableColumn* pColumn) {
    const ZXGColumn* pDesc = DescriptionOf(pColumn);
    if (pDesc == nullptr || !m_cellData) return;
    if (pDesc->colid == qimlist::kNameColID || pDesc->colid == kLeadColID ||
        pDesc->colid == qimlist::kCodeColID)
        return;
    QimMultiStockDataSource* pSource = multiStockItems();
    // The former column loses its arrow before the new one is marked; when both are the same
    // column, it is simply titled again below.
    if (m_pLastSelectedColumn) setColumnName(m_pLastSelectedColumn.get(), 0);
    m_pLastSelectedColumn = pColumn;
    if (pDesc->colid == qimcfg::TextInteger(m_cellData->sortColID())) {
        // A block ranking is always sorted, so the type switches between 1 and 2. Other lists step
        // 0, 1, 2 and back to 0, where 0 means unsorted.
        if (pSource->nStockType() == QimMultiStockDataSource::kKindBlock) {
            pSource->setSortType(pSource->getSortType() == 1 ? 2 : 1);
        } else {
            pSource->setSortType((pSource->getSortType() + 1) % qimlist::kSortTypes);
        }
    } else {
        pSource->setSortColID(pDesc->colid);
        // A newly chosen column starts with descending order.
        pSource->setSortType(1);
    }
    m_nSortColID = pDesc->colid;
    setColumnName(pColumn, pSource->getSortType());
    // A new order makes the old position meaningless, so the list returns to the top. The start
    // index is set after the scroll and so replaces one that the scroll handler may have stored.
    tableView()->ScrollRowToVisible(0);
    pSource->setStartIndex(0);
    pSource->FetchInfo([this] { OnAnswer(); });
}

void QimMultiStockBlockViewController::myBoundsChangeNotificationHandler(
    const tk::CNotification& n) {
    // The observer hears all clip views, so movements of other views are dropped here, as is
    // anything before the scroll view exists.
    if (!m_pScroll || n.object != static_cast<const void*>(m_pScroll->ContentView())) return;
    const tk::CRect visible = m_pScroll->ContentView()->DocumentVisibleRect();
    const double x = visible.X();
    const double y = visible.Y();
    // Off screen (the rows emptied as the page went) asks nothing.
    if (m_bOnScreen && y != m_fLastOriginY) {
        QimMultiStockDataSource* pSource = multiStockItems();
        const int64_t nPage = m_nShowNum;
        int64_t nIndex = 0;
        // Moving down asks for the page that ends at the lowest visible row: with 30 rows a page
        // and row 50 at the bottom, the start is 50 - 30 + 1 = 21. At the very end the total takes
        // the place of that row.
        if (y > m_fLastOriginY) {
            const double fDocument = m_pTable->Frame().Height();
            if (y >= fDocument - m_pScroll->Frame().Height()) {
                nIndex = pSource->totalNum() - nPage + 1;
            } else {
                nIndex = m_pTable->RowAtPoint(tk::CPoint{x, y + visible.Height()}) - nPage + 1;
            }
        } else {
            // Moving up starts one row above the first visible one, so row 12 at the top gives 11.
            nIndex = m_pTable->RowAtPoint(tk::CPoint{x, y}) - 1;
        }
        // Near the top the result can be negative, as with row 10 at the bottom and 30 rows a
        // page, which gives -19; the list then starts at 0.
        nIndex = std::max<int64_t>(0, nIndex);
        clibTrace("rowIndex:%ld\n", static_cast<long>(nIndex));
        pSource->setStartIndex(nIndex);
        // Stored before fetching, so that a movement caused by the fetch is measured from the new
        // position.
        m_fLastOriginX = x;
        m_fLastOriginY = y;
        fetchInfo();
        return;
    }
    m_fLastOriginX = x;
    m_fLastOriginY = y;
}

// --- Fetch cycle and timer -----------------------------------------------------------------------

bool QimMultiStockBlockViewController::IsVisible() const {
    // The loaded test comes first so that asking for visibility does not touch a view that is not
    // loaded.
    return IsViewLoaded() && QimMultiStockViewController::IsShownView(
                                 const_cast<QimMultiStockBlockViewController*>(this)->View());
}

void QimMultiStockBlockViewController::fetchInfo() {
    TK_CHECK_MAIN_THREAD();
    if (!IsVisible() || !m_cellData) return;
    QimMultiStockDataSource* pSource = multiStockItems();
    pSource->FetchInfo([this] { OnAnswer(); });
    const int64_t nHeld = static_cast<int64_t>(pSource->array().size());
    // The row must exist both in the source and in the table, since the two can differ until the
    // next reload.
    if (selectRow >= 0 && selectRow < nHeld && m_pTable && selectRow < m_pTable->NumberOfRows())
        m_pTable->SelectRowIndexes(tk::CIndexSet(static_cast<int>(selectRow)), false);
}

void QimMultiStockBlockViewController::OnAnswer() {
    // The remembered row is found again before the reload, because the answer may reorder the
    // blocks: a chosen block that moves from row 4 to row 7 makes selectRow 7, and ShouldSelectRow
    // then accepts that row.
    ResetSelRow();
    tableView()->ReloadData();
}

void QimMultiStockBlockViewController::StartTimer() {
    // A timer already running is kept, so a repeated appearance does not start a second one.
    if (m_pTimer) return;
    tk::TWeakRef<QimMultiStockBlockViewController> weak(this);
    m_pTimer = QimMultiStockViewController::ScheduleRefresh(m_custom.get(), [weak] {
        // The weak reference keeps the timer from holding the page alive, and the strong one taken
        // here keeps the page alive during the call.
        if (tk::TRef<QimMultiStockBlockViewController> pPage = weak.Get()) pPage->OnTime();
    });
}

void QimMultiStockBlockViewController::StopTimer() {
    if (m_pTimer) m_pTimer->Invalidate();
    // Clearing the pointer lets StartTimer create a new timer later.
    m_pTimer.reset();
}

void QimMultiStockBlockViewController::OnTime() {
    if (!m_bOnScreen) return;
    // The user's setting is read at each tick, so a change takes effect without restarting the
    // timer. Without settings the list refreshes.
    if (m_custom && m_custom->bautoRefHq() == 0) return;
    fetchInfo();
}

void QimMultiStockBlockViewController::ViewDidAppear() {
    // Holds the page until the method ends, in case one of the calls below releases its last other
    // reference.
    tk::TRef<QimMultiStockBlockViewController> keep(this);
    menu();
    // Set before the views are built and the rows fetched, because ShouldSelectRow refuses each
    // row while the page is off screen.
    m_bOnScreen = true;
    BuildScrollView();
    fetchInfo();
    StartTimer();
}

void QimMultiStockBlockViewController::ViewDidDisappear() {
    StopTimer();
    // Off screen first: emptying the rows moves the scroll position.
    m_bOnScreen = false;
    multiStockItems()->setArray({});
    // The member is tested directly, since tableView() would create a table only to empty it.
    if (m_pTable) m_pTable->ReloadData();
}

// --- Scheme ------------------------------------------------------------------------------------

void QimMultiStockBlockViewController::changeScheme() {
    NSRightClickSelTableView* pTable = tableView();
    QimMultiStockViewController::ApplyScheme(View(), m_pScroll.get(), pTable);
    // Rebuilding the columns also clears the remembered sort column and marks it anew, with the
    // arrow in the new colours.
    initTableViewColumns();
    ResetSelRow();
    pTable->ReloadData();
    // The cast gives null when the page has not appeared yet and has no frame; BuildScrollView
    // then takes the current colour itself.
    if (auto* pFrame = dynamic_cast<CMemberFrame*>(m_pMemberFrame.get()))
        pFrame->SetBorderColour(Colour("SCGrid", "GGDivideColor"));
    rightView()->changeScheme();
}
