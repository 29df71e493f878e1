// The own-stock table: its parts, columns, rows and cells (the add-record
// columns among them), the refresh cycle with its timer, sorting, keys and
// selection. Editing: QimZXGTableEditing.cpp.
#include "ui/lists/QimZXGTableViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ThreadCheck.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/config/QimPlatformVersion.h"
#include "ui/lists/QimListHeader.h"
#include "ui/lists/QimListRows.h"
#include "ui/lists/QimMultiStockViewController.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/widgets/WidgetHooks.h"

using platform::CValue;
using qimlist::Colour;
using qimlist::Size;

namespace {

// A start value for the scroll view, which BuildScrollView then pins to the four edges of the
// page.
constexpr double kInitialSide = 100;
constexpr double kZxgTableHeaderWidth = 200;
constexpr double kZxgTableWidthMargin = 5;
constexpr double kPlusFontSize = 25;
// Below this a change since the add counts as none.
constexpr double kFlatChange = 0.005;

// Text passes through unchanged, null gives an empty text, and a number is written in digits.
// Callers rely on the difference between an empty market, which is missing, and "0", which is a
// market.
std::string ZxgTableMarketText(const CValue& v) {
    if (v.Kind() == platform::ValueKind::kText) return v.AsText();
    if (v.IsNull()) return {};
    return std::to_string(qimcfg::EntryInteger(v));
}

// The add price when it is a number above 0 (the whole text read).
std::optional<double> AddPrice(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* pEnd = nullptr;
    const double f = std::strtod(text.c_str(), &pEnd);
    // strtod stops at the first character it can't read, so the whole text was a number only if
    // the stop is the end: "12.5" gives 12.5, "12.5x" gives none. It also reads words such as
    // "inf" and "nan", hence the finite check. Zero and below are refused because AddRecordCell
    // divides by the result.
    if (pEnd != text.c_str() + text.size() || !std::isfinite(f) || f <= 0) return std::nullopt;
    return f;
}

// The page item the class table would give for the group.
CValue TableItem(const std::string& group, const std::string& name, bool bDwkp) {
    CValue item = CValue::Dictionary();
    item.Set("GroupName", CValue::Text(group));
    item.Set("Name", CValue::Text(name));
    item.Set("dwkpflag", CValue::Bool(bDwkp));
    item.Set("xtcsflag", CValue::Bool(false));
    return item;
}

// A flag may arrive as a bool or as a value read as a number, where anything but 0 counts as set.
bool ItemFlag(const CValue& item, const char* pszKey) {
    const CValue& v = item.Get(pszKey);
    return v.Kind() == platform::ValueKind::kBool ? v.AsBool() : qimcfg::EntryFloat(v) != 0;
}

}  // namespace

QimZXGTableViewController::QimZXGTableViewController(const QimPageInit& init)
    : QimZXGTableViewController(init.sdk, init.item.Get("GroupName").AsText(),
                                ItemFlag(init.item, "dwkpflag"), init.item.Get("Name").AsText()) {
    // Runs after the other constructor has finished, so Observe() was called before this flag had
    // its value. That works because the handlers, tableView() and the column code read it later,
    // when they are called.
    m_bxtcsflag = ItemFlag(init.item, "xtcsflag");
}

// The base class is built before the members, so TableItem reads group and gname while they are
// still whole; the moves into groupName and strGName come after.
QimZXGTableViewController::QimZXGTableViewController(QIMCoreSDKDelegate* pAppDelegate,
                                                     std::string group, bool bDwkpFlag,
                                                     std::string gname)
    : QimMacBaseViewController(pAppDelegate, TableItem(group, gname, bDwkpFlag), CValue()),
      groupName(std::move(group)),
      strGName(std::move(gname)) {
    m_bdwkpflag = bDwkpFlag;
    // Without a core these three stay unset, and the drawing code falls back to the system font
    // and the Colour() lookups.
    if (QimCore* pCore = QimCore::sharedInstanceios(pAppDelegate)) {
        m_custom = pCore->GetCustomSetting();
        m_posInfo = pCore->GetPosInfo();
        m_colorInfo = pCore->GetColorInfo();
    }
    Observe();
}

std::string QimZXGTableViewController::ClassName() const {
    return ClassNameOr(kClassName);
}

QimZXGTableViewController::~QimZXGTableViewController() {
    // The notification handlers and the delayed first fetch hold a plain this, so both are
    // cancelled here. The timer and the fetch answers go through weak references.
    tk::CNotificationCenter::Default().RemoveObserver(this);
    tk::CRunLoop::Main().CancelPerforms(this);
    StopTimer();
    // A test's result must not reach a controller that is gone.
    if (m_pXtcs) m_pXtcs->setDelegate(nullptr);
    // The table is reference counted and may outlive this controller, so each pointer and action
    // in it that leads back here is cleared.
    if (m_pTable) {
        m_pTable->SetDataSource(nullptr);
        m_pTable->SetDelegate(nullptr);
        m_pTable->m_menuDelegate = nullptr;
        m_pTable->SetDoubleAction(nullptr);
        m_pTable->SetAction(nullptr);
        m_pTable->SetMenu(nullptr);
    }
    // The menu's actions name this controller; a window may still hold it.
    if (m_pMenu) m_pMenu->RemoveAllItems();
}

void QimZXGTableViewController::Observe() {
    using Handler = void (QimZXGTableViewController::*)(const tk::CNotification&);
    const std::pair<const char*, Handler> table[] = {
        {"Notification_ZXGChange", &QimZXGTableViewController::zxgChanged},
        {qimnote::kHqArrowDown, &QimZXGTableViewController::OnArrowDown},
        {qimnote::kHqArrowUp, &QimZXGTableViewController::OnArrowUp},
        {qimnote::kHqEnter, &QimZXGTableViewController::OnMsgEnter},
    };
    for (const auto& entry : table) {
        // Copied out of the entry, because the handler runs long after this local table is gone.
        // The sender isn't filtered here; the key handlers ask FromThisTable.
        const Handler fn = entry.second;
        tk::CNotificationCenter::Default().AddObserver(
            this, entry.first, nullptr, [this, fn](const tk::CNotification& n) { (this->*fn)(n); });
    }
}

// --- Parts ---------------------------------------------------------------------------

void QimZXGTableViewController::LoadView() {
    tk::TRef<tk::CView> pView = tk::MakeRef<tk::CView>();
    pView->SetBackgroundColor(Colour("ZXGrid", "BackColor"));
    SetView(pView.get());
}

NSZXGArrayDataSource* QimZXGTableViewController::zxgItems() {
    // The source is made on first use and takes groupName and m_bgggnflag as they are then, so
    // both must be set before the first call. Setting the flag later does not change a source that
    // exists.
    if (!m_pItems)
        m_pItems = std::make_unique<NSZXGArrayDataSource>(m_sdkdelegate, groupName, m_bgggnflag);
    return m_pItems.get();
}

NSRightClickSelTableView* QimZXGTableViewController::tableView() {
    // This early return also ends a recursion: initTableViewColumns, called at the end of the
    // setup, asks for tableView() again. m_pTable must therefore be set before the columns are
    // built.
    if (m_pTable) return m_pTable.get();
    m_pTable = tk::MakeRef<NSRightClickSelTableView>(tk::CRect(0, 0, kInitialSide, kInitialSide));
    m_pTable->m_bpageflag = false;
    m_pTable->SetDelegate(this);
    m_pTable->SetDataSource(this);
    m_pTable->m_menuDelegate = this;
    m_pTable->SetAllowsMultipleSelection(false);
    m_pTable->SetSelectionHighlightStyle(
        qimcfg::kPlatformVersion >= qimlist::kTableStylePlainVersion ? tk::kHighlightRegular
                                                                     : tk::kHighlightSourceList);
    m_pTable->SetBackgroundColor(Colour("ZXGrid", "BackColor"));
    m_pTable->SetAllowsEmptySelection(false);
    m_pTable->SetAllowsColumnResizing(true);
    m_pTable->SetGridStyleMask(tk::kGridNone);
    m_pTable->SetGridColor(tk::CColor::Clear());
    m_pTable->SetRowHeight(Size("ZXGrid", "Height"));
    m_pTable->SetDoubleAction([this](tk::CControl*) { doubleClickRow(); });
    m_pTable->SetAction([this](tk::CControl*) { singleClick(); });
    auto pHeader = tk::MakeRef<NSQimHeaderView>(
        tk::CRect(0, 0, kZxgTableHeaderWidth, Size("ZXGridHead", "Height")));
    pHeader->m_backcolor = Colour("ZXGridHead", "BackColor");
    m_pTable->SetHeaderView(pHeader.get());
    m_pTable->SetMenu(m_bxtcsflag ? nullptr : menu());
    selectRow = -1;
    initTableViewColumns();
    return m_pTable.get();
}

void QimZXGTableViewController::BuildScrollView() {
    // Built once; later appearances find the scroll view in place.
    if (m_pScroll) return;
    m_pScroll = tk::MakeRef<SkinScrollView>(tk::CRect(0, 0, kInitialSide, kInitialSide), "ZXGrid",
                                            ESkinScrollKind::kBoth);
    tk::CView* pView = View();
    pView->AddSubview(m_pScroll.get());
    for (tk::ELayoutEdge nEdge : {tk::kEdgeLeft, tk::kEdgeTop, tk::kEdgeRight, tk::kEdgeBottom})
        m_pScroll->AddLayoutRule(nEdge, pView, nEdge, 0);
    pView->Layout();
    m_pScroll->SetDocumentView(tableView());
    // Called by hand, since the view is made in code and no nib is loaded.
    m_pScroll->awakeFromNib();
}

// --- Columns ----------------------------------------------------------------------------

double QimZXGTableViewController::GetColMaxWidth(size_t i) {
    // The width has three sources: the stored column width when m_bxtcsflag is set, fixed widths
    // when m_bgggnflag is set, and otherwise the widest of the heading and the cell texts. An
    // index past the columns gives 0 in the first and last case.
    if (m_bxtcsflag) {
        const std::vector<ZXGColumn>& columns = xtcsItems()->columns();
        return i < columns.size() ? static_cast<double>(columns[i].width) : 0;
    }
    if (m_bgggnflag) return i == 0 ? kFixedFirstWidth : kFixedOtherWidth;
    NSZXGArrayDataSource* pSource = zxgItems();
    const std::vector<ZXGColumn>& columns = pSource->columnArray();
    if (i >= columns.size()) return 0;
    const ZXGColumn& column = columns[i];
    const float fVersion = m_custom ? m_custom->fiosversion() : qimcfg::kPlatformVersion;
    // The same font, with the same + 1, that ViewForColumn gives its labels. Change both together,
    // or the measured widths no longer match the drawn text.
    const tk::CFontDesc cellFont =
        m_posInfo ? PositionFont(m_posInfo->ZXGrid_Font() + 1, m_posInfo->ZXGrid_FontBold())
                  : tk::SystemFont(QimNSString::kDefaultFontSize);
    const tk::CFontDesc headFont =
        m_posInfo ? PositionFont(m_posInfo->ZXGridHead_Font() + 1, m_posInfo->ZXGridHead_FontBold())
                  : tk::SystemFont(QimNSString::kDefaultFontSize);
    double t = QimNSString::sizeWithMyFont(column.name, &headFont, fVersion).width;
    for (const CValue& row : pSource->array()) {
        // A row without entries has no text to measure.
        if (row.Count() == 0) continue;
        std::string text;
        // The add-record columns get their text from AddRecordCell, as in ViewForColumn. The test
        // takes their ids as one unbroken range, so a new id between the two ends would be treated
        // as one of them.
        if (column.colid >= NSZXGArrayDataSource::kAddDateColID &&
            column.colid <= NSZXGArrayDataSource::kAddReturnColID) {
            text = AddRecordCell(column.colid, row).text;
        } else {
            text = pSource->getValueForeColID(column.colid, row).Text.value_or("");
        }
        if (text.empty()) continue;
        t = std::max(t, QimNSString::sizeWithMyFont(text, &cellFont, fVersion).width);
    }
    // The stored width is a lower limit. With a widest text of 62 and a margin of 5 the result is
    // 67 for a stored width of 60, but 80 for a stored width of 80.
    return std::max(t + kZxgTableWidthMargin, static_cast<double>(column.width));
}

void QimZXGTableViewController::initTableViewColumns() {
    NSRightClickSelTableView* pTable = tableView();
    while (pTable->NumberOfColumns() > 0)
        pTable->RemoveTableColumn(pTable->TableColumns().back().get());
    // The old sort column has just been removed; the loop below sets this again if one of the new
    // columns is the sort column.
    m_pLastSelectedColumn = nullptr;
    NSZXGArrayDataSource* pSource = m_bxtcsflag ? nullptr : zxgItems();
    // Held as a copy, so the loop does not lean on the source's list while GetColMaxWidth goes
    // back to the source.
    const std::vector<ZXGColumn> columns =
        pSource != nullptr ? pSource->columnArray() : xtcsItems()->columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        // The column must be added before setColumnName is called, because DescriptionOf finds its
        // entry through the index the column carries.
        tk::TRef<tk::CTableColumn> pColumn =
            qimlist::AddFixedColumn(pTable, i, columns[i].name, GetColMaxWidth(i));
        const bool bSort = pSource != nullptr && columns[i].colid == pSource->getSortColID();
        if (bSort) m_pLastSelectedColumn = pColumn;
        setColumnName(pColumn.get(), bSort ? pSource->getSortType() : 0);
    }
}

const ZXGColumn* QimZXGTableViewController::DescriptionOf(const tk::CTableColumn* pColumn) const {
    // Makes no source: while the one in use does not exist yet, the answer is null. The result
    // points into the source's own column list, so don't keep it beyond a change to that list.
    if (pColumn == nullptr || (m_bxtcsflag ? !m_pXtcs : !m_pItems)) return nullptr;
    const int64_t n = qimlist::ColumnIndex(*pColumn);
    const std::vector<ZXGColumn>& columns =
        m_bxtcsflag ? m_pXtcs->columns() : m_pItems->columnArray();
    if (n < 0 || static_cast<size_t>(n) >= columns.size()) return nullptr;
    return &columns[static_cast<size_t>(n)];
}

void QimZXGTableViewController::setColumnName(tk::CTableColumn* pColumn, int64_t nSortType) {
    if (pColumn == nullptr) return;
    const tk::CFontDesc font =
        m_posInfo ? PositionFont(m_posInfo->ZXGridHead_Font(), m_posInfo->ZXGridHead_FontBold())
                  : tk::SystemFont(QimNSString::kDefaultFontSize);
    const ZXGColumn* pDesc = DescriptionOf(pColumn);
    const int64_t nColID = pDesc ? pDesc->colid : 0;
    // With m_bxtcsflag set the sort type is forced to 0. The last argument is true for the name
    // and code columns, the two that ViewForColumn aligns left.
    qimlist::SetSortTitle(pColumn, m_bxtcsflag ? 0 : nSortType, font, "ZXGridHead",
                          nColID == qimlist::kNameColID || nColID == qimlist::kCodeColID);
}

// --- Rows and cells -------------------------------------------------------------------

int QimZXGTableViewController::NumberOfRows(tk::CTableView*) {
    // The extra row is the "+" row, always the last. With 5 from RowCount() the table has 6 rows,
    // and index 5 is the "+", which ShouldSelectRow and OnDSelRow refuse as out of range.
    return static_cast<int>(RowCount()) + (m_bxtcsflag ? 0 : 1);
}

double QimZXGTableViewController::HeightOfRow(tk::CTableView*, int) {
    return Size("ZXGrid", "Height");
}

// The record is one text, the date and the price with a bar between them. For a price part of
// "10.00" and a NOW of 10.50, d is 0.5, so the colour is Up and the return column formats 100 *
// 0.5 / 10 = 5. With a NOW of 10.004, d is 0.004, below kFlatChange, so the colour is Level and
// the text "0.00".
QimZXGTableViewController::AddCell QimZXGTableViewController::AddRecordCell(int64_t nColID,
                                                                            const CValue& row) {
    AddCell cell;
    const std::string entry = zxgItems()->AddRecordOf(row);
    const size_t nBar = entry.find('|');
    // A security with no add record gets an empty cell and no colour; the caller then uses the
    // level colour.
    if (nBar == std::string::npos) return cell;
    if (nColID == NSZXGArrayDataSource::kAddDateColID) {
        cell.text = entry.substr(0, nBar);
        return cell;
    }
    const std::string price = entry.substr(nBar + 1);
    if (price.empty()) return cell;
    const CValue& now = row.Get("NOW");
    const bool bNow = !now.IsNull() && std::isfinite(qimcfg::EntryFloat(now));
    const std::optional<double> fAdd = AddPrice(price);
    // The change from a price that is no number above 0 means nothing.
    const double d = bNow && fAdd ? qimcfg::EntryFloat(now) - *fAdd : 0;
    if (d >= kFlatChange) {
        cell.colour = Colour("Default", "Up");
    } else if (d <= -kFlatChange) {
        cell.colour = Colour("Default", "Down");
    } else {
        cell.colour = Colour("Default", "Level");
    }
    if (nColID == NSZXGArrayDataSource::kAddPriceColID) {
        // Shown as recorded, even when AddPrice can't use it; the colour is then Level, as d is 0.
        cell.text = price;
    } else if (bNow && fAdd) {
        // Both numbers are needed here, so the return stays blank when either is missing.
        cell.text = std::abs(d) < kFlatChange ? "0.00" : HubPriceText(100 * d / *fAdd, 2);
    }
    return cell;
}

tk::TRef<tk::CView> QimZXGTableViewController::ViewForColumn(tk::CTableView* pTable,
                                                             tk::CTableColumn* pColumn, int nRow) {
    if (pColumn == nullptr || nRow < 0) return nullptr;
    if (m_bxtcsflag) {
        const ZXGColumn* pDesc = DescriptionOf(pColumn);
        return pDesc != nullptr ? XtcsCell(pTable, *pDesc, nRow) : nullptr;
    }
    NSZXGArrayDataSource* pSource = zxgItems();
    const std::string& id = pColumn->Identifier();
    const size_t nRows = pSource->array().size();
    // One past the last security. This must be caught before the array is read below, where that
    // index would be out of bounds.
    if (static_cast<size_t>(nRow) == nRows) {
        // The "+" row: its first column only.
        if (pTable->ColumnWithIdentifier(id) != 0) return nullptr;
        // This label gets no identifier, so the lookup by identifier below does not hand it, with
        // its large font, to an ordinary cell.
        auto pPlus = tk::MakeRef<NSLabelEx>();
        pPlus->setFont(tk::SystemFont(kPlusFontSize));
        pPlus->setTextColor(m_colorInfo ? std::optional<tk::CColor>(m_colorInfo->Default_Level())
                                        : std::optional<tk::CColor>(Colour("Default", "Level")));
        pPlus->setAlignment(tk::kAlignCenter);
        pPlus->setText("+");
        pPlus->setBackgroundColor(tk::CColor::Clear());
        return pPlus;
    }
    if (static_cast<size_t>(nRow) > nRows) return nullptr;
    tk::TRef<tk::CView> pReused = pTable->MakeViewWithIdentifier(id + "_zxg");
    // The cast gives null both when there is no view to reuse and when the view is of another
    // type; a new label is made in either case.
    tk::TRef<NSLabelEx> pLabel(dynamic_cast<NSLabelEx*>(pReused.get()));
    if (!pLabel) {
        pLabel = tk::MakeRef<NSLabelEx>();
        pLabel->SetIdentifier(id + "_zxg");
    }
    const CValue& row = pSource->array()[static_cast<size_t>(nRow)];
    const ZXGColumn* pDesc = DescriptionOf(pColumn);
    const int64_t nColID = pDesc ? pDesc->colid : 0;
    std::string text;
    std::optional<tk::CColor> colour;
    if (nColID >= NSZXGArrayDataSource::kAddDateColID &&
        nColID <= NSZXGArrayDataSource::kAddReturnColID) {
        AddCell cell = AddRecordCell(nColID, row);
        text = std::move(cell.text);
        colour = cell.colour;
    } else if (pDesc != nullptr) {
        const QimCellValue value = pSource->getValueForeColID(nColID, row);
        text = value.Text.value_or("");
        colour = value.TextColor;
    }
    if (!colour) {
        colour = m_colorInfo ? std::optional<tk::CColor>(m_colorInfo->Default_Level())
                             : std::optional<tk::CColor>(Colour("Default", "Level"));
    }
    // A reused label still carries the look of its former cell, so text, colour, font, background
    // and alignment are set each time.
    pLabel->setText(text);
    pLabel->setTextColor(colour);
    pLabel->setFont(m_posInfo
                        ? PositionFont(m_posInfo->ZXGrid_Font() + 1, m_posInfo->ZXGrid_FontBold())
                        : tk::SystemFont(QimNSString::kDefaultFontSize));
    pLabel->setBackgroundColor(tk::CColor::Clear());
    pLabel->setAlignment(nColID == qimlist::kNameColID || nColID == qimlist::kCodeColID
                             ? tk::kAlignLeft
                             : tk::kAlignRight);
    return pLabel;
}

// The colours are read anew for each row view, so a reload after a scheme change brings in the new
// ones.
tk::TRef<tk::CTableRowView> QimZXGTableViewController::RowViewForRow(tk::CTableView*, int nRow) {
    auto pRow = tk::MakeRef<TableRow>();
    pRow->nrowindex = nRow;
    pRow->m_gridcolor = Colour("ZXGrid", "DivideColor");
    pRow->m_selcolor = Colour("ZXGrid", "BackColor_Sel");
    pRow->m_backcolor = Colour("ZXGrid", "BackColor");
    pRow->m_headgridcolor = Colour("ZXGridHead", "DownLineColor");
    return pRow;
}

// --- Appearance, refresh and timer -------------------------------------------------------

bool QimZXGTableViewController::IsVisible() const {
    // The loaded check comes before View() is asked for. A page that has appeared but has an alpha
    // of 0 counts as hidden, which holds back its refreshes.
    if (!IsViewLoaded() || !m_bappearflag) return false;
    tk::CView* pView = const_cast<QimZXGTableViewController*>(this)->View();
    return pView->Alpha() != 0;
}

void QimZXGTableViewController::ViewDidAppear() {
    // Keeps the controller alive to the end of this method, even if a call below drops the last
    // outside reference.
    tk::TRef<QimZXGTableViewController> keep(this);
    if (m_bxtcsflag) {
        XtcsAppear();
        return;
    }
    BuildScrollView();
    tableView()->SetMenu(menu());
    // Forgets the security last announced, so the next selection is announced again even if it is
    // the same one.
    selzqdm.clear();
    nselsetcode = -1;
    if (m_sdkdelegate != nullptr) m_sdkdelegate->SetKeyGuyGroup(groupName);
    if (m_custom) m_custom->setM_zxgGroupName(groupName);
    m_bzxgoperflag = false;
    zxgItems()->reloadData();
    // Must come before the reload and the fetch: ShouldSelectRow refuses rows and OnTimeExec does
    // nothing while it is false.
    m_bappearflag = true;
    // The first time, the rows at hand are shown at once and the fetch follows after
    // kFirstFetchDelay. If the page has disappeared by then, OnTimeExec finds it hidden and
    // returns. Later appearances fetch right away.
    if (m_bfirstflag) {
        m_bfirstflag = false;
        tableView()->ReloadData();
        tk::CRunLoop::Main().PerformAfterDelay(kFirstFetchDelay, this, [this] { OnTimeExec(); });
    } else {
        zxgItems()->ResetFlag();
        Fetch();
    }
    StartTimer();
}

void QimZXGTableViewController::ViewDidDisappear() {
    m_bappearflag = false;
    StopTimer();
}

void QimZXGTableViewController::StartTimer() {
    // A running timer is kept, so a second call starts no second one. StopTimer clears the
    // pointer, which lets the next appearance start afresh.
    if (m_pTimer || m_bxtcsflag) return;
    tk::TWeakRef<QimZXGTableViewController> weak(this);
    m_pTimer = QimMultiStockViewController::ScheduleRefresh(m_custom.get(), [weak] {
        if (tk::TRef<QimZXGTableViewController> p = weak.Get()) p->OnTime();
    });
}

void QimZXGTableViewController::StopTimer() {
    if (m_pTimer) m_pTimer->Invalidate();
    m_pTimer.reset();
}

void QimZXGTableViewController::OnTime() {
    if (!IsVisible()) return;
    // The setting is read on each tick and the timer runs on, so turning automatic refresh back on
    // takes effect at the next tick. Without m_custom the refresh goes ahead.
    if (m_custom && m_custom->bautoRefHq() == 0) return;
    OnTimeExec();
}

void QimZXGTableViewController::OnTimeExec() {
    if (!IsVisible() || m_bxtcsflag) return;
    Fetch();
    // Keeps -1 and the "+" row from being selected.
    if (selectRow >= 0 && selectRow < static_cast<int64_t>(zxgItems()->array().size()))
        tableView()->SelectRowIndexes(tk::CIndexSet(static_cast<int>(selectRow)), false);
}

void QimZXGTableViewController::Fetch() {
    TK_CHECK_MAIN_THREAD();
    // The answer may come after the controller is gone; the weak reference then drops it.
    tk::TWeakRef<QimZXGTableViewController> weak(this);
    zxgItems()->FetchInfo([weak] {
        if (tk::TRef<QimZXGTableViewController> p = weak.Get()) p->OnAnswer();
    });
}

void QimZXGTableViewController::OnAnswer() {
    if (!m_bgggnflag) initTableViewColumns2();
    // An answer may bring the rows in another order, so the selected row is looked up again by its
    // security before the table reloads.
    ResetSelRow();
    tableView()->ReloadData();
}

void QimZXGTableViewController::zxgChanged(const tk::CNotification&) {
    // A hidden page can skip the change, because ViewDidAppear reloads the group itself.
    if (!m_bappearflag || m_bxtcsflag) return;
    zxgItems()->reloadData();
    // The old index may now belong to another security. While it is -1, ShouldSelectRow does not
    // hold a selection made without the mouse to one row.
    selectRow = -1;
    // From here ShouldSelectRow refuses rows not chosen by mouse, until a click or the next
    // appearance clears the flag.
    if (m_bgggnflag) m_bzxgoperflag = true;
    Fetch();
    if (zxgItems()->array().empty()) AnnounceEmpty();
}

// The page, table and header hold their colours, so each is given the new ones here; cells and row
// views pick theirs up in the reload at the end.
void QimZXGTableViewController::changeScheme() {
    View()->SetBackgroundColor(Colour("ZXGrid", "BackColor"));
    NSRightClickSelTableView* pTable = tableView();
    pTable->SetBackgroundColor(Colour("ZXGrid", "BackColor"));
    if (m_pScroll) m_pScroll->changescheme();
    pTable->SetGridColor(Colour("ZXGrid", "DivideColor"));
    if (auto* pHeader = dynamic_cast<NSQimHeaderView*>(pTable->HeaderView())) {
        pHeader->m_backcolor = Colour("ZXGridHead", "BackColor");
        pHeader->SetNeedsDisplay();
    }
    initTableViewColumns3();
    if (!m_bxtcsflag) ResetSelRow();
    pTable->ReloadData();
}

// --- Sorting ------------------------------------------------------------------------------

void QimZXGTableViewController::MouseDownInHeaderOfColumn(tk::CTableView*,
                                                          tk::CTableColumn* pColumn) {
    if (m_bxtcsflag || pColumn == nullptr) return;
    const ZXGColumn* pDesc = DescriptionOf(pColumn);
    if (pDesc == nullptr) return;
    NSZXGArrayDataSource* pSource = zxgItems();
    // The old column loses its sort mark first. If it is the column just clicked, the title is
    // written again below with the new type.
    if (m_pLastSelectedColumn) setColumnName(m_pLastSelectedColumn.get(), 0);
    m_pLastSelectedColumn = pColumn;
    if (pDesc->colid == m_currentSortColID) {
        // A click on the same column moves to the next type and returns to 0 after kSortTypes - 1;
        // another column starts at 1.
        pSource->setSortType((pSource->getSortType() + 1) % qimlist::kSortTypes);
    } else {
        m_currentSortColID = pDesc->colid;
        pSource->setSortColID(pDesc->colid);
        pSource->setSortType(1);
    }
    setColumnName(pColumn, pSource->getSortType());
    tableView()->ScrollRowToVisible(0);
    // The rows in the new order are shown when the answer reaches OnAnswer.
    Fetch();
}

// --- Selection and keys ---------------------------------------------------------------------

QimZXGTableViewController::CRowKey QimZXGTableViewController::KeyOfRow(size_t nRow) const {
    CRowKey key;
    // Outside the array the key stays empty, which callers test through its code. The market is
    // kept twice: as text for the messages and for telling a missing one, and as a number for
    // comparing.
    if (!m_pItems || nRow >= m_pItems->array().size()) return key;
    const CValue& row = m_pItems->array()[nRow];
    const CValue& code = row.Get(qimmsg::kZqCode);
    key.code = code.Kind() == platform::ValueKind::kText ? code.AsText() : std::string();
    key.market = ZxgTableMarketText(row.Get(qimmsg::kZqSetCode));
    key.nMarket = qimcfg::TextInt32(key.market);
    return key;
}

// Sends the whole row as the parameter, not just its key. Nothing is sent without a delegate or
// for an index outside the array.
void QimZXGTableViewController::Announce(size_t nRow) {
    if (vcdelegate == nullptr || !m_pItems || nRow >= m_pItems->array().size()) return;
    CValue msg = CValue::Dictionary(2);
    msg.Set(qimmsg::kMsgType, CValue::Text(qimmsg::kGgView));
    msg.Set(qimmsg::kParam0, m_pItems->array()[nRow]);
    vcdelegate->OnPushVC(msg);
}

// The same message as Announce, but there is no row to send, so a blank one is made with an empty
// code and market 0.
void QimZXGTableViewController::AnnounceEmpty() {
    if (vcdelegate == nullptr) return;
    CValue row = CValue::Dictionary(3);
    row.Set(qimmsg::kZqCode, CValue::Text(""));
    row.Set(qimmsg::kZqSetCode, CValue::Integer(0));
    row.Set("ZQNAME", CValue::Text(""));
    CValue msg = CValue::Dictionary(2);
    msg.Set(qimmsg::kMsgType, CValue::Text(qimmsg::kGgView));
    msg.Set(qimmsg::kParam0, row);
    vcdelegate->OnPushVC(msg);
}

void QimZXGTableViewController::PostHistory(const CRowKey& key) {
    QimMultiStockViewController::PostHistoryMessage(key.code, key.market);
    // Remembers what was posted, so that a click or double click on the same security does not
    // post it again.
    m_strzqdm_hissel = key.code;
    m_nsetcode_hissel = key.nMarket;
}

// Three remembered securities work together here: the mssel pair is the user's choice, which
// ResetSelRow looks up after a refresh; the hissel pair was last posted to the history; selzqdm
// with nselsetcode was last announced. A selection made without the mouse can change just the last
// of them.
bool QimZXGTableViewController::ShouldSelectRow(tk::CTableView*, int nRow) {
    const int64_t nRows = static_cast<int64_t>(RowCount());
    if (!m_bappearflag || nRow < 0 || nRow >= nRows) return false;
    if (m_bxtcsflag) {
        selectRow = nRow;
        return true;
    }
    const bool bMouse = tableView()->IsMouseDownflag();
    if (bMouse) {
        m_bzxgoperflag = false;
        selectRow = nRow;
    } else {
        if (m_bzxgoperflag) return false;
        // Without the mouse, the table may select just the row already chosen: with selectRow at
        // 2, row 5 is refused and row 2 goes on. If selectRow is -1 or past the rows, this test
        // refuses nothing.
        if (nRow != selectRow && selectRow >= 0 && selectRow < nRows) return false;
    }
    const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
    if (bMouse) {
        const bool bSameHistory = key.code == m_strzqdm_hissel && key.nMarket == m_nsetcode_hissel;
        m_strzqdm_mssel = key.code;
        m_nsetcode_mssel = key.nMarket;
        if (m_bdwkpflag) QimMultiStockViewController::PostDwkpMessage(key.code, key.market);
        if (!key.code.empty() && !key.market.empty() && !bSameHistory) PostHistory(key);
    }
    // An unchanged security is still selected, but not announced a second time.
    if (key.code == selzqdm && key.nMarket == nselsetcode) return true;
    selzqdm = key.code;
    nselsetcode = key.nMarket;
    Announce(static_cast<size_t>(nRow));
    return true;
}

bool QimZXGTableViewController::FromThisTable(const tk::CNotification& n) const {
    // A message without a sender is taken as meant for this table too; otherwise the address must
    // be that of the table.
    return n.object == nullptr ||
           (m_pTable && n.object == static_cast<const void*>(m_pTable.get()));
}

void QimZXGTableViewController::ArrowTo(int64_t nRow) {
    if (m_bxtcsflag) return;
    if (nRow < 0 || nRow >= static_cast<int64_t>(zxgItems()->array().size())) return;
    const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
    if (key.code.empty() || key.nMarket < 0) return;
    // The order matters. Should selecting the row lead to ShouldSelectRow, it finds nRow equal to
    // selectRow and so does not refuse it for that reason, and it finds the security already
    // stored as announced, so the Announce below stays the single one. Arrow keys post no history;
    // Enter does, through OnDSelRow.
    selectRow = nRow;
    m_strzqdm_mssel = key.code;
    m_nsetcode_mssel = key.nMarket;
    selzqdm = key.code;
    nselsetcode = key.nMarket;
    tableView()->SelectRowIndexes(tk::CIndexSet(static_cast<int>(nRow)), false);
    Announce(static_cast<size_t>(nRow));
}

void QimZXGTableViewController::OnArrowDown(const tk::CNotification& n) {
    if (!m_bappearflag || !FromThisTable(n)) return;
    // With no selection, -1 + 1 leads to the first row. Past the last security ArrowTo refuses, so
    // the selection does not wrap round.
    ArrowTo(selectRow + 1);
}

void QimZXGTableViewController::OnArrowUp(const tk::CNotification& n) {
    if (!m_bappearflag || !FromThisTable(n)) return;
    // From row 0 this gives -1, which ArrowTo refuses, so the selection stays at the top.
    ArrowTo(selectRow - 1);
}

void QimZXGTableViewController::OnMsgEnter(const tk::CNotification& n) {
    if (!m_bappearflag || !FromThisTable(n)) return;
    // Enter does the same as a double click on the selected row; a selectRow of -1 is refused
    // there.
    OnDSelRow(selectRow);
}

void QimZXGTableViewController::doubleClickRow() {
    tableView()->OnMouseDown(false);
    OnDSelRow(tableView()->ClickedRow());
}

void QimZXGTableViewController::OnDSelRow(int64_t nRow) {
    // Shuts out the "+" row, whose index equals RowCount(), and a negative index.
    if (nRow < 0 || nRow >= static_cast<int64_t>(RowCount())) return;
    if (m_bxtcsflag) {
        OnUseSelZz();
        return;
    }
    const CRowKey key = KeyOfRow(static_cast<size_t>(nRow));
    if (key.code.empty() || key.market.empty()) return;
    m_strzqdm_mssel = key.code;
    m_nsetcode_mssel = key.nMarket;
    if (key.code != m_strzqdm_hissel || key.nMarket != m_nsetcode_hissel) PostHistory(key);
    // Here the choice and the history are already recorded; with m_bgggnflag set and m_bdwkpflag
    // not, just the switch to the security is left out.
    if (m_bgggnflag && !m_bdwkpflag) return;
    if (m_sdkdelegate != nullptr) m_sdkdelegate->SWitchGg(key.code, key.nMarket);
}

void QimZXGTableViewController::ResetSelRow() {
    const size_t nCount = m_pItems ? m_pItems->array().size() : 0;
    // The row is found by security, not by its old index, so the selection follows a security that
    // a sort or refresh has moved. The remembered pair is passed by pointer, so this call can also
    // change it.
    selectRow = qimlist::RowOfChoice(
        nCount, [this](size_t i) { return KeyOfRow(i); }, &m_strzqdm_mssel, &m_nsetcode_mssel);
}
