// The cancel list as its table's data source and delegate: the subviews
// under the function bar, the columns of each answer, the cells and row
// views with their tick boxes, clicks, the tick operations, the header
// sort and the colour scheme.
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/query/ETradeWTCancelView.h"
#include "ui/config/PositionInfo.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/shell/sdk/QimVCProtocol.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"

namespace {

constexpr double kCellFont = 15;
constexpr double kViewTableNoDataWidth = 200;
constexpr double kNoDataHeight = 30;
constexpr double kNoDataFont = 13;
constexpr double kNoDataGap = 15;  // below the header
constexpr double kUpViewGap = 5;
constexpr double kBottomGap = 10;  // above the bottom, beside the header height
// Extra width for table column 0 when the rows have tick boxes. It equals kTickWidth, the zone in
// which a click toggles the tick, and the two belong together.
constexpr int32_t kCheckBoxRoom = 20;

tk::CColor SchemeColour(const char* pszItem, const char* pszAttr) {
    return QimColorSet::sharedInstance().GetColor(pszItem, pszAttr);
}

// The row position of an identifier "Column%i"; -1 when it is none.
int32_t ColumnNumber(const tk::CTableColumn* pColumn) {
    if (pColumn == nullptr) return -1;
    const std::string& id = pColumn->Identifier();
    static const std::string kPrefix = "Column";
    if (id.compare(0, kPrefix.size(), kPrefix) != 0) return -1;
    // "Column12" gives 12. This is a position in the row's values, which differs from the table
    // column index once the account-kind column has been passed over.
    return static_cast<int32_t>(TradeTextInteger(id.substr(kPrefix.size())));
}

void UpdateOperTime() {
    if (QimJyCoreV2* pCore = QimJyCoreV2::Installed()) pCore->UpdateOperTime();
}

}  // namespace

// --- Subviews and layout -------------------------------------------------------------------

void ETradeWTCancelView::BuildSubviews() {
    const QimColorSet& colors = QimColorSet::sharedInstance();
    const tk::CRect bounds(tk::CPoint(), viewRect.size);
    scrollView = tk::MakeRef<SkinScrollView>(bounds, "SCGrid");
    myTableView = tk::MakeRef<myTableView2>(bounds);
    // Read before dealBarView runs at the end of this method, since the bottom gap and the no-data
    // text are both placed by the header height.
    m_nHeaderHeight =
        static_cast<int32_t>(QimSizeSet::sharedInstance().GetSize("SCGridHead", "Height"));
    tableHeadView = tk::MakeRef<NSQimHeaderView>(tk::CRect(0, 0, 100, m_nHeaderHeight));
    tableHeadView->m_backcolor = colors.GetColor("SCGridHead", "BackColor");
    SetUpListTable(*myTableView, tableHeadView.get(), this, this);
    // The view owns the table and the table keeps these handlers, so a strong reference here would
    // form a cycle that keeps both alive.
    tk::TWeakRef<ETradeWTCancelView> weak(this);
    myTableView->SetAction([weak](tk::CControl*) {
        if (tk::TRef<ETradeWTCancelView> p = weak.Get()) p->singleClick();
    });
    myTableView->SetDoubleAction([weak](tk::CControl*) {
        if (tk::TRef<ETradeWTCancelView> p = weak.Get()) p->doubleClick();
    });
    m_nodatatipLabel = tk::MakeRef<NSLabel>(tk::CRect(0, 0, kViewTableNoDataWidth, kNoDataHeight));
    m_nodatatipLabel->setAlignment(2);
    m_nodatatipLabel->setFont(tk::SystemFont(kNoDataFont));
    m_nodatatipLabel->setBackgroundColor(tk::CColor::Clear());
    m_nodatatipLabel->setTextColor(colors.GetColor("Default", "Level"));
    m_nodatatipLabel->setText(kNoDataText);
    // Starts hidden and behind the table's other subviews; NumberOfRows shows it once m_bqueryflag
    // is set and there are no rows.
    m_nodatatipLabel->setAlpha(0);
    myTableView->AddSubview(m_nodatatipLabel, tk::kPlaceBelow, nullptr);
    AddSubview(scrollView);
    barView =
        ETradeFuncBarView::initWithData(tk::CRect(0, 0, viewRect.size.width, kBarHeight),
                                        m_sdkdelegate, this, m_nhostype, GetQueryindexFromTag());
    barView->menuFeatureID = menuFeatureID;
    AddSubview(barView);
    scrollView->SetDocumentView(myTableView);
    dealBarView();
}

// Replaces the earlier layout rules, so it can run again after toolbarShowFlag, m_bupview or the
// size has changed. A hidden bar keeps its place in the chain with height 0, and the scroll view,
// hung from the bar's bottom edge, then begins at the top.
void ETradeWTCancelView::dealBarView() {
    if (!barView || !scrollView) return;
    barView->RemoveLayoutRules();
    barView->AddLayoutRule(tk::kEdgeLeft, this, tk::kEdgeLeft, 0);
    barView->AddLayoutRule(tk::kEdgeRight, this, tk::kEdgeRight, 0);
    barView->AddLayoutRule(tk::kEdgeTop, this, tk::kEdgeTop, 0);
    const double fBar = toolbarShowFlag ? kBarHeight : 0;
    barView->SetLayoutSize(tk::kEdgeHeight, fBar);
    barView->UpdateHeight(static_cast<float>(fBar));
    scrollView->RemoveLayoutRules();
    scrollView->AddLayoutRule(tk::kEdgeLeft, this, tk::kEdgeLeft, 0);
    scrollView->AddLayoutRule(tk::kEdgeRight, this, tk::kEdgeRight, 0);
    scrollView->AddLayoutRule(tk::kEdgeTop, barView.get(), tk::kEdgeBottom, 0);
    // The gap is applied as a negative offset so that the list ends above this view's bottom edge:
    // with a header height of 24 it is -34, or -5 when m_bupview is set.
    const double fBottom = m_bupview ? kUpViewGap : m_nHeaderHeight + kBottomGap;
    scrollView->AddLayoutRule(tk::kEdgeBottom, this, tk::kEdgeBottom, -fBottom);
    if (m_nodatatipLabel) {
        const double fTop = m_nHeaderHeight + kNoDataGap;
        const double H = myTableView->Frame().size.height;
        // Keeps the text at the same distance below the top in either coordinate system: with a
        // header height of 24 and a table height of 400, y is 39 when flipped and 400 - 39 - 30 =
        // 331 otherwise.
        const double y = myTableView->IsFlipped() ? fTop : H - fTop - kNoDataHeight;
        m_nodatatipLabel->SetFrame(
            tk::CRect(0, y, std::max(viewRect.size.width, kViewTableNoDataWidth), kNoDataHeight));
    }
}

void ETradeWTCancelView::ReloadTable() {
    if (myTableView) myTableView->ReloadData();
    // The selection guard is meant for the table's own picks while it loads;
    // this table asks for none, so once loaded only the user's clicks would
    // meet it and be refused.
    m_bfirstcxflag = false;
}

int32_t ETradeWTCancelView::SelectedRow() const {
    return myTableView ? myTableView->SelectedRow() : -1;
}

// --- Columns ---------------------------------------------------------------------------------

void ETradeWTCancelView::initGridFrame(ParseRecv& parser) {
    TK_CHECK_MAIN_THREAD();
    // Makes ShouldSelectRow refuse selection while the table is rebuilt; ReloadTable clears it
    // again.
    m_bfirstcxflag = true;
    m_zqdmindex = parser.getQimIdIndex2(140);
    m_nzhlbindex = parser.getQimIdIndex2(125);
    m_ncdbzsmindex = parser.getQimIdIndex2(163);
    if (myTableView) {
        // The columns follow the field list of the answer at hand, so those of the previous answer
        // are removed first, from the end until none is left.
        while (myTableView->NumberOfColumns() > 0)
            myTableView->RemoveTableColumn(myTableView->TableColumns().back().get());
    }
    // Two counters run here. nVisible counts visible fields and so follows the row's values; c
    // counts table columns and passes over field 125. For visible fields A, 125, B the identifiers
    // are Column0 and Column2, the column indexes 0 and 1, and nVisible ends at 3.
    int32_t nVisible = 0;
    if (parser.sFieldColstr) {
        int32_t c = 0;
        for (const auto& pField : *parser.sFieldColstr) {
            if (!pField || !pField->m_bvisible) continue;
            const int32_t n = nVisible++;
            if (pField->m_dwFieldId == 125) continue;
            int32_t nWidth = pField->maxwidth;
            // A width of 80 becomes 100 in table column 0, which leaves room for the tick box
            // beside the text.
            if (c == 0 && IsHasCheckBox()) nWidth += kCheckBoxRoom;
            addColumn("Column" + std::to_string(n), pField->m_sFieldName.value_or(""), nWidth, c);
            ++c;
        }
    }
    if (WTtag != 0) return;
    m_gpcodeindex = parser.getQimIdIndex2(140);
    m_wtbhindex = parser.getQimIdIndex2(146);
    m_nzhlbindex = parser.getQimIdIndex2(125);
    m_ngddmindex = parser.getQimIdIndex2(123);
    m_nnameindex = parser.getQimIdIndex2(141);
    m_nwtjgindex = parser.getQimIdIndex2(145);
    m_wtnumindex = parser.getQimIdIndex2(144);
    // A row's trailing values start right after its visible ones: with 3 visible fields, positions
    // 3 and 4 hold the market and buy/sell flags. Field 125 has to be counted although it has no
    // table column, or both positions would be one too low.
    m_scflagindex = nVisible;
    m_bsflagindex = nVisible + 1;
    m_nlxindex = 0;
    // For BRKE's ordinary and collateral lists the buy/sell text of the confirmation comes from
    // field 5503; after-hours lists and other brokers use 131.
    const bool bBrke = Qsjc() == "BRKE" && m_ncdType != ECancelType::kAfterHours && !m_bphdrwtcx;
    m_nywmcindex = parser.getQimIdIndex2(bBrke ? 5503 : 131);
}

void ETradeWTCancelView::addColumn(const std::string& identifier, const std::string& title,
                                   int32_t nWidth, int32_t nColIndex) {
    if (!myTableView) return;
    tk::TRef<MyNSTableColumn> column = tk::MakeRef<MyNSTableColumn>(identifier, nWidth);
    column->ncolindex = nColIndex;
    tk::CTextStyle style = column->HeaderStyle();
    style.nAlign = tk::kAlignRight;
    column->SetHeaderStyle(style);
    column->SetTitle(title);
    // Equal minimum and maximum fix the column at this width, so it cannot be dragged wider or
    // narrower.
    column->SetMinWidth(nWidth);
    column->SetMaxWidth(nWidth);
    column->SetWidth(nWidth);
    myTableView->AddTableColumn(column.get());
    // The columns are made anew for an answer, so the sort mark has to be put back on the column
    // whose index is being sorted.
    setColumnName(column.get(), nColIndex == m_nsortcol ? m_nsorttype : 0);
}

void ETradeWTCancelView::setColumnName(MyNSTableColumn* pColumn, int32_t nSortType) {
    if (pColumn == nullptr) return;
    tk::CFontDesc font = tk::SystemFont(12);
    // Without the settings object the title stays in the system font at size 12.
    if (m_posInfo)
        font = QimNSFont::qimFontOfSize(m_posInfo->SCGridHead_Font(),
                                        m_posInfo->SCGridHead_FontBold() != 0);
    RenderSortTitle(*pColumn, nSortType, font, font);
}

// --- Rows and cells --------------------------------------------------------------------------

int ETradeWTCancelView::NumberOfRows(tk::CTableView* /*pTable*/) {
    TK_CHECK_MAIN_THREAD(0);
    const int n = ShownRows();
    // The no-data text is switched here because loading the table asks for the row count. The
    // alpha tests let it change only at a transition, so repeated calls do not add the label
    // again; adding it again is what moves it in front of or behind the table's other subviews.
    if (m_nodatatipLabel) {
        if (n > 0 && m_nodatatipLabel->Alpha() == 1) {
            m_nodatatipLabel->setAlpha(0);
            if (myTableView) myTableView->AddSubview(m_nodatatipLabel, tk::kPlaceBelow, nullptr);
        } else if (n == 0 && m_nodatatipLabel->Alpha() == 0 && m_bqueryflag) {
            m_nodatatipLabel->setAlpha(1);
            if (myTableView) myTableView->AddSubview(m_nodatatipLabel);
        }
    }
    return n;
}

bool ETradeWTCancelView::ShouldSelectRow(tk::CTableView* /*pTable*/, int nRow) {
    TK_CHECK_MAIN_THREAD(false);
    if (m_bfirstcxflag) {
        // Refusing the last row also lifts the guard, so one pass over the rows in order ends it:
        // with 5 rows, at row 4.
        if (nRow + 1 == ShownRows()) m_bfirstcxflag = false;
        return false;
    }
    return true;
}

std::string ETradeWTCancelView::RowText(int32_t nRow, int32_t nPos) const {
    // A position of -1, for a field the answer lacks, and a row shorter than expected both give an
    // empty string, so callers can pass the stored positions without checking them.
    if (nRow < 0 || nRow >= ShownRows() || nPos < 0) return std::string();
    const QueryRow& row = showDataArray[static_cast<size_t>(nRow)];
    if (static_cast<size_t>(nPos) >= row.size()) return std::string();
    return TradeCellText(row[static_cast<size_t>(nPos)]);
}

tk::TRef<tk::CView> ETradeWTCancelView::ViewForColumn(tk::CTableView* pTable,
                                                      tk::CTableColumn* pColumn, int nRow) {
    TK_CHECK_MAIN_THREAD(nullptr);
    if (pColumn == nullptr || nRow < 0 || nRow >= ShownRows()) return nullptr;
    const QueryRow& row = showDataArray[static_cast<size_t>(nRow)];
    if (row.empty()) return nullptr;
    const int32_t n = ColumnNumber(pColumn);
    const double fWidth = pColumn->Width();
    tk::TRef<tk::CView> reused =
        pTable != nullptr ? pTable->MakeViewWithIdentifier(pColumn->Identifier()) : nullptr;
    // A reused cell still has the state of the row it showed before, so its frame, font, colours
    // and text are set again below. A view of another type is not reused.
    tk::TRef<NSLabelEx> label = tk::TRef<NSLabelEx>(dynamic_cast<NSLabelEx*>(reused.get()));
    if (!label) label = tk::MakeRef<NSLabelEx>(tk::CRect());
    label->SetFrame(tk::CRect(0, 0, fWidth, kRowHeight));
    label->blistflag = true;
    label->setFont(tk::SystemFont(kCellFont));
    // The text colour is expected as the row's last value; if that value has another type, the
    // scheme's note colour is used.
    const auto* pColour = std::get_if<tk::CColor>(&row.back());
    label->setTextColor(pColour != nullptr ? *pColour : SchemeColour("TradeList", "NoteTxtColor"));
    label->setBackgroundColor(tk::CColor::Clear());
    label->setAlignment(1);
    label->setText(RowText(nRow, n));
    return label;
}

tk::TRef<tk::CTableRowView> ETradeWTCancelView::RowViewForRow(tk::CTableView* /*pTable*/,
                                                              int nRow) {
    TK_CHECK_MAIN_THREAD(nullptr);
    tk::TRef<TableRow> row = tk::MakeRef<TableRow>();
    row->nrowindex = nRow;
    row->m_bcheckboxflag = IsHasCheckBox();
    row->m_gridcolor = SchemeColour("SCGrid", "DivideColor");
    row->m_selcolor = SchemeColour("TradeBar", "WtcdSelColor");
    if (IsHasCheckBox()) {
        // The row view gets this view as its delegate, whose answers come straight from the tick
        // sets, so a repaint is enough after a tick has changed.
        row->m_delegate = this;
        row->m_ckselcolor = SchemeColour("Default", "Up");
        row->m_ckboxcolor = SchemeColour("SCGrid", "BackColor_Sel");
        const std::optional<tk::CColor> fail =
            QimColorSet::sharedInstance().GetColor2("TradeBar", "SellTxtColor");
        row->m_ckselcolor_fail = fail ? *fail : tk::CColor::Rgb255(70, 145, 247);
    }
    row->m_backcolor = SchemeColour("SCGrid", "BackColor");
    row->m_headgridcolor = SchemeColour("SCGridHead", "DownLineColor");
    // A later view for the same row number replaces the stored one, so RedisplayRow repaints the
    // view last handed to the table.
    m_rowviewdict["row_" + std::to_string(nRow)] = row;
    return row;
}

bool ETradeWTCancelView::IsRowSelflag(int nRow) {
    return !m_checkset.Empty() && m_checkset.Contains(nRow);
}

bool ETradeWTCancelView::IsRowSelflag_Fail(int nRow) {
    // A failure mark counts only while the row is still ticked, so unticking a row hides its mark
    // even before m_checkset_fail is cleared.
    return !m_checkset.Empty() && !m_checkset_fail.Empty() && m_checkset.Contains(nRow) &&
           m_checkset_fail.Contains(nRow);
}

bool ETradeWTCancelView::IsEndSelflag(int nRow) {
    return SelectedRow() == nRow;
}

// --- Clicks and ticks -------------------------------------------------------------------------

bool ETradeWTCancelView::IsPtInRect(const tk::CPoint& pt, const tk::CRect& rect) {
    // An empty rectangle contains no point, not even its own origin.
    if (rect.size.width < 0.0001 || rect.size.height < 0.0001) return false;
    return pt.x >= rect.origin.x && pt.x <= rect.origin.x + rect.size.width;
}

void ETradeWTCancelView::singleClick() {
    tk::CPoint pt;
    if (myTableView) {
        if (tk::CWindow* pWindow = myTableView->Window())
            pt = myTableView->ConvertPointFromView(pWindow->MouseLocationOutsideOfEventStream(),
                                                   nullptr);
    }
    singleClickAt(pt);
}

void ETradeWTCancelView::singleClickAt(const tk::CPoint& ptInTable) {
    TK_CHECK_MAIN_THREAD();
    UpdateOperTime();
    // A header click has set this flag, and the click action that follows it must not be taken as
    // a click on the selected row.
    if (m_bclickcolflag) {
        m_bclickcolflag = false;
        return;
    }
    const int32_t nRow = SelectedRow();
    if (nRow < 0 || nRow >= ShownRows()) return;
    if (IsHasCheckBox() && myTableView) {
        m_checkset_fail.Clear();
        // The cell's frame is cut down to the tick zone. With column 0 starting at x = 0, a click
        // at 15 toggles the tick and one at 40 leaves it alone.
        tk::CRect zone = myTableView->FrameOfCellAtColumn(0, nRow);
        zone.size.width = kTickWidth;
        if (IsPtInRect(ptInTable, zone)) {
            if (m_checkset.Contains(nRow))
                m_checkset.Remove(nRow);
            else
                m_checkset.Add(nRow);
            RedisplayRow(nRow);
        }
    }
    // The row's code goes to the page whether or not the tick changed; an answer without the code
    // field, an empty code or a view without a page skips this.
    const std::string code = RowText(nRow, m_zqdmindex);
    if (m_zqdmindex >= 0 && !code.empty() && vcdelegate != nullptr) {
        platform::CValue param = platform::CValue::Dictionary();
        param.AppendTextEntry(qimmsg::kZqCode, code);
        param.AppendTextEntry(qimmsg::kZqSetCode, "-1");
        platform::CValue msg = platform::CValue::Dictionary();
        msg.AppendTextEntry(qimmsg::kMsgType, qimmsg::kGgView);
        msg.AppendEntry(qimmsg::kParam0, std::move(param));
        vcdelegate->OnPushVC(msg);
    }
}

void ETradeWTCancelView::doubleClick() {
    TK_CHECK_MAIN_THREAD();
    if (m_bclickcolflag) {
        m_bclickcolflag = false;
        return;
    }
    const int32_t nRow = SelectedRow();
    if (ShownRows() == 0 || nRow < 0 || nRow >= ShownRows()) return;
    m_checkset_fail.Clear();
    if (IsHasCheckBox()) {
        // Clears earlier ticks and repaints their rows, so exactly one row is ticked afterwards
        // and myWtCancel takes its single-order path instead of a run over the old ticks.
        OnCancelAll();
        m_checkset.Add(nRow);
        RedisplayRow(nRow);
    } else {
        // This variant has no tick boxes, so the set only carries the row to myWtCancel and
        // nothing needs a repaint.
        m_checkset.Clear();
        m_checkset.Add(nRow);
    }
    myWtCancel();
}

void ETradeWTCancelView::RedisplayRow(int32_t nRow) {
    // A row the table has not asked a view for has no entry and is passed over; its tick is
    // already stored in the set.
    const auto it = m_rowviewdict.find("row_" + std::to_string(nRow));
    if (it != m_rowviewdict.end() && it->second) it->second->SetNeedsDisplay();
}

void ETradeWTCancelView::OnSelAll() {
    TK_CHECK_MAIN_THREAD();
    m_checkset_fail.Clear();
    for (int32_t i = 0; i < ShownRows(); ++i) {
        // Rows already ticked are passed over, which saves their repaint.
        if (m_checkset.Contains(i)) continue;
        m_checkset.Add(i);
        RedisplayRow(i);
    }
}

void ETradeWTCancelView::OnCancelAll() {
    TK_CHECK_MAIN_THREAD();
    m_checkset_fail.Clear();
    // The indexes are taken out first, because the loop removes entries from the set it would
    // otherwise be walking.
    const std::vector<int> ticked = m_checkset.Indexes();
    for (int i : ticked) {
        m_checkset.Remove(i);
        RedisplayRow(i);
    }
}

void ETradeWTCancelView::OnCancelAll2() {
    TK_CHECK_MAIN_THREAD();
    // Unlike OnCancelAll this leaves m_checkset_fail alone; the answer handlers clear that set
    // before they call. Each pass takes the highest tick, until Last() gives an index that is not
    // a shown row.
    for (int i = m_checkset.Last(); i >= 0 && i < ShownRows(); i = m_checkset.Last()) {
        m_checkset.Remove(i);
        RedisplayRow(i);
    }
}

void ETradeWTCancelView::RefreshRow(int32_t nRow) {
    if (m_checkset.Contains(nRow)) RedisplayRow(nRow);
}

// --- Sorting -----------------------------------------------------------------------------------

void ETradeWTCancelView::DidClickColumn(tk::CTableView* pTable, tk::CTableColumn* pColumn) {
    TK_CHECK_MAIN_THREAD();
    auto* pClicked = dynamic_cast<MyNSTableColumn*>(pColumn);
    // A further header click is ignored while the flag is set. ResortData clears it, and so does a
    // click action that singleClickAt or doubleClick drops because of it.
    if (pClicked == nullptr || m_bclickcolflag) return;
    m_bclickcolflag = true;
    TakeHeaderClick(pTable, *pClicked, m_nsortcol, m_nsorttype,
                    [this](MyNSTableColumn* p, int32_t n) { setColumnName(p, n); });
    tk::TWeakRef<ETradeWTCancelView> weak(this);
    // The sort runs after this callback has returned, so the table is not reloaded in the middle
    // of its own click handling.
    tk::CRunLoop::Main().PerformAfterDelay(kResortDelay, this, [weak] {
        if (tk::TRef<ETradeWTCancelView> p = weak.Get()) p->ResortData();
    });
}

void ETradeWTCancelView::SortDataArray() {
    TK_CHECK_MAIN_THREAD();
    const auto eType = static_cast<EQuerySortType>(m_nsorttype);
    RemoveAllData();
    // A sort type that is neither ascending nor descending shows the rows in the order of the
    // answer, which rawDataArray still has because sorting only fills showDataArray.
    if (eType != EQuerySortType::kAscending && eType != EQuerySortType::kDescending) {
        showDataArray = rawDataArray;
        return;
    }
    m_sortKey.nField = m_nsortcol;
    // Turns the table column index into a row position by stepping over the account-kind value.
    // With that value at position 3, table column 2 stays 2, while table column 3 becomes 4.
    if (m_nzhlbindex >= 0 && m_nsortcol >= m_nzhlbindex) ++m_sortKey.nField;
    showDataArray.reserve(rawDataArray.size());
    // The sort gives indexes, and whole rows are copied by them, trailing flags and colour
    // included, so the stored field positions hold for the sorted rows too.
    for (size_t i : TradeSortOrder(rawDataArray, m_sortKey, eType))
        showDataArray.push_back(rawDataArray[i]);
}

void ETradeWTCancelView::ResortData() {
    TK_CHECK_MAIN_THREAD();
    SortDataArray();
    ReloadTable();
    m_bclickcolflag = false;
}

// --- Colour scheme -----------------------------------------------------------------------------

void ETradeWTCancelView::changeScheme() {
    TK_CHECK_MAIN_THREAD();
    const QimColorSet& colors = QimColorSet::sharedInstance();
    if (barView) barView->changeScheme();
    if (scrollView) scrollView->changescheme();
    if (tableHeadView) tableHeadView->m_backcolor = colors.GetColor("SCGridHead", "BackColor");
    if (m_nodatatipLabel) m_nodatatipLabel->setTextColor(colors.GetColor("Default", "Level"));
    if (myTableView) {
        myTableView->SetBackgroundColor(colors.GetColor("SCGrid", "BackColor"));
        for (const auto& pColumn : myTableView->TableColumns()) {
            auto* p = dynamic_cast<MyNSTableColumn*>(pColumn.get());
            // The title is rendered again with its present sort mark, because setColumnName with 0
            // would show the sorted column as unsorted.
            if (p != nullptr) setColumnName(p, p->ncolindex == m_nsortcol ? m_nsorttype : 0);
        }
    }
    cleardsdata();
    resetToolbar();
    ReloadTable();
    // A row carries its text colour as a value, so a repaint alone cannot recolour it; the list is
    // requested again to get rows made under the new scheme.
    refreshpage();
}
