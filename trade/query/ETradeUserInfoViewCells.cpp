// The query view as its table's data source and delegate: row count and
// heights, the cells (text, the contract-extension edit, mode and operation
// cells, the interest-and-fee summary), the row views, the header titles
// with their sort arrows and the header click with its deferred re-sort.
//
// Amounts of the summary are doubles, printed with two places by the pages'
// one money text.
#include "platform/ui/Font.h"
#include "platform/ui/RunLoop.h"
#include "trade/core/JyMoneyText.h"
#include "trade/query/ETradeUserInfoView.h"
#include "trade/query/myTableView2.h"
#include "ui/config/PositionInfo.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSizeSet.h"

namespace {

constexpr int32_t kTagZslxfy = 228;
constexpr int32_t kTagHyzq = 187;
constexpr int32_t kTagHyzq2 = 188;
constexpr int32_t kTagLeftAll = 236;
constexpr double kRowHeight = 20;
constexpr double kEditRowHeight = 26;
constexpr double kCellFont = 15;
constexpr int32_t kMaxZqts = 182;

tk::CColor SchemeColour(const char* pszItem, const char* pszAttr) {
    return QimColorSet::sharedInstance().GetColor(pszItem, pszAttr);
}

tk::CFontDesc BarFont() {
    return QimNSFont::qimFontOfSize(QimSizeSet::sharedInstance().GetSize("GGBAR", "Font"), false);
}

// The column number of an identifier "Column%i"; -1 when it is none.
int32_t ColumnNumber(const tk::CTableColumn* pColumn) {
    if (pColumn == nullptr) return -1;
    const std::string& id = pColumn->Identifier();
    static const std::string kPrefix = "Column";
    if (id.compare(0, kPrefix.size(), kPrefix) != 0) return -1;
    return static_cast<int32_t>(TradeTextInteger(id.substr(kPrefix.size())));
}

constexpr int kSummaryPlaces = 2;

// A summary line: its caption, a space and the amount.
std::string Money(const char* pszCaption, double f) {
    return std::string(pszCaption) + ' ' + JyMoneyText(f, kSummaryPlaces);
}

const std::string* CellString(const QueryRow& row, int64_t nFromEnd) {
    const auto n = static_cast<int64_t>(row.size()) - nFromEnd;
    if (n < 0) return nullptr;
    return std::get_if<std::string>(&row[static_cast<size_t>(n)]);
}

tk::TRef<NSLabelEx> SummaryLabel(const tk::CRect& frame, const std::string& text, bool bName) {
    tk::TRef<NSLabelEx> label = tk::MakeRef<NSLabelEx>(frame);
    label->setBackgroundColor(tk::CColor::Clear());
    label->setTextColor(SchemeColour("TradeList", "NoteTxtColor"));
    if (bName) {
        label->setTextColor2(SchemeColour("GGHQ3", "NameColor"));
        label->setAlignment(0);
        label->setFont(tk::SystemFont(kCellFont));
        label->m_bgpnamemode = 1;
    } else {
        label->setAlignment(2);
        label->setFont(BarFont());
    }
    label->setText(text);
    return label;
}

tk::TRef<NSLabelEx> HiddenRowNumber(int nRow, int nTag) {
    tk::TRef<NSLabelEx> label = tk::MakeRef<NSLabelEx>(tk::CRect());
    label->setBackgroundColor(tk::CColor::Clear());
    label->setTextColor(tk::CColor::Clear());
    label->setFont(tk::SystemFont(10));
    label->setText(std::to_string(nRow));
    label->SetTag(nTag);
    return label;
}

}  // namespace

// --- Counts and heights ----------------------------------------------------------------

int ETradeUserInfoView::NumberOfRows(tk::CTableView* /*pTable*/) {
    TK_CHECK_MAIN_THREAD(0);
    if (WTtag2 == kTagZslxfy) return 3;
    const auto n = static_cast<int>(showDataArray.size());
    if (m_nodatatipLabel) {
        if (n > 0 && m_nodatatipLabel->Alpha() == 1)
            m_nodatatipLabel->setAlpha(0);
        else if (n == 0 && m_nodatatipLabel->Alpha() == 0 && m_bqueryflag)
            m_nodatatipLabel->setAlpha(1);
    }
    return n;
}

double ETradeUserInfoView::HeightOfRow(tk::CTableView* /*pTable*/, int nRow) {
    if (WTtag2 == kTagHyzq || WTtag2 == kTagHyzq2) return kEditRowHeight;
    if (WTtag2 == kTagZslxfy) {
        static const double kHeights[] = {50, 60, 90};
        return nRow >= 0 && nRow < 3 ? kHeights[nRow] : kRowHeight;
    }
    return kRowHeight;
}

bool ETradeUserInfoView::ShouldSelectRow(tk::CTableView* /*pTable*/, int nRow) {
    TK_CHECK_MAIN_THREAD(false);
    if (WTtag2 == kTagZslxfy) return false;
    if (m_bfirstcxflag) {
        if (nRow == static_cast<int>(showDataArray.size()) - 1) m_bfirstcxflag = false;
        return false;
    }
    return true;
}

// --- Text cells --------------------------------------------------------------------------

std::optional<tk::CColor> ETradeUserInfoView::CellTextColour(const QueryRow& row, int32_t n) const {
    const tk::CColor* pRowColour = row.empty() ? nullptr : std::get_if<tk::CColor>(&row.back());
    switch (WTtag2) {
        case 6:
        case 146:
            if (n == m_nfdykindex || n == m_nzxszindex || n == m_nykblindex)
                return pRowColour ? std::optional<tk::CColor>(*pRowColour) : std::nullopt;
            return std::nullopt;
        case 145:
            if (n == m_nbzindex)
                return pRowColour ? std::optional<tk::CColor>(*pRowColour) : std::nullopt;
            return std::nullopt;
        case kTagHyzq:
        case kTagHyzq2:
            if (row.size() >= 4)
                if (const auto* p = std::get_if<tk::CColor>(&row[row.size() - 4])) return *p;
            return std::nullopt;
        default:
            if (n == m_nmmbzindex)
                return pRowColour ? std::optional<tk::CColor>(*pRowColour) : std::nullopt;
            return std::nullopt;
    }
}

bool ETradeUserInfoView::IsCellLeftAligned(int32_t n) const {
    return WTtag2 == kTagLeftAll || n == m_zqdmindex || n == m_nxgsg_nameindex;
}

std::string ETradeUserInfoView::CellText(const QueryRow& row, int32_t n) const {
    if (n < 0 || static_cast<size_t>(n) >= row.size()) return std::string();
    return TradeCellText(row[static_cast<size_t>(n)]);
}

// --- Cell views --------------------------------------------------------------------------

tk::TRef<tk::CView> ETradeUserInfoView::ViewForColumn(tk::CTableView* pTable,
                                                      tk::CTableColumn* pColumn, int nRow) {
    TK_CHECK_MAIN_THREAD(nullptr);
    if (pColumn == nullptr || nRow < 0) return nullptr;
    const int32_t n = ColumnNumber(pColumn);
    const double fWidth = pColumn->Width();
    if (WTtag2 == kTagZslxfy) {
        if (nRow > 2 || n < 0 || n > 2) return nullptr;
        if (nRow == 0) {
            static const char* const kTitles[] = {"每月20号为结息日", "融资息费", "融券息费"};
            return SummaryLabel(tk::CRect(0, 0, 100, 50), kTitles[n], false);
        }
        if (n == 0) {
            tk::TRef<NSLabelEx> label = SummaryLabel(
                tk::CRect(0, 0, 100, 50), nRow == 1 ? "已结未付息费" : "未结未付息费", false);
            label->btopflag = true;
            label->bbiglabel = true;
            return label;
        }
        // The products' rows: financing (0) and lending (1); the last
        // financing row, the first lending row and the last lending row's
        // bad-debt penalty.
        const bool bSettled = nRow == 1;
        const int32_t nLx = bSettled ? m_nzslxfy_yjwflxindex : m_nzslxfy_wjwflxindex;
        const int32_t nYq = bSettled ? m_nzslxfy_yjwfyqfxindex : m_nzslxfy_wjwfyqfxindex;
        const int32_t nHz = bSettled ? m_nzslxfy_yjwfhzfxindex : m_nzslxfy_wjwfhzfxindex;
        const QueryRow* pRz = nullptr;
        const QueryRow* pRqFirst = nullptr;
        const QueryRow* pRqLast = nullptr;
        for (const QueryRow& row : rawDataArray) {
            const int64_t nKind = TradeTextInteger(CellText(row, m_nzslxfy_xycpindex));
            if (CellText(row, m_nzslxfy_xycpindex).empty()) continue;
            if (nKind == 0)
                pRz = &row;
            else if (nKind == 1) {
                if (pRqFirst == nullptr) pRqFirst = &row;
                pRqLast = &row;
            }
        }
        auto amount = [this](const QueryRow* pRow, int32_t nPos) {
            return pRow != nullptr ? TradeTextNumber(CellText(*pRow, nPos)) : 0.0;
        };
        const int32_t nLines = bSettled ? 2 : 3;
        if (n == 2) return GenLxFxView(amount(pRqFirst, nLx), amount(pRqFirst, nYq), nLines);
        tk::TRef<tk::CView> view = GenLxFxView(amount(pRz, nLx), amount(pRz, nYq), nLines);
        const double fBad = amount(pRz, nHz) + amount(pRqLast, nHz);
        tk::TRef<NSLabelEx> bad =
            SummaryLabel(tk::CRect(0, bSettled ? 1 : 31, 206, 28), Money("坏账罚息", fBad), true);
        bad->SetTag(bSettled ? 1224 : 1225);
        view->AddSubview(bad);
        if (!bSettled) {
            tk::TRef<NSLabelEx> after = SummaryLabel(
                tk::CRect(0, 1, 262, 28), Money("清算后计增利息费用", m_fzslxfy_qshjlxfy), true);
            after->SetTag(1226);
            view->AddSubview(after);
        }
        return view;
    }
    if (static_cast<size_t>(nRow) >= showDataArray.size()) return nullptr;
    const QueryRow& row = showDataArray[static_cast<size_t>(nRow)];
    if (row.empty()) return nullptr;
    if (WTtag2 == kTagHyzq || WTtag2 == kTagHyzq2) {
        const std::string* pEdit = CellString(row, 3);
        const bool bEditing = pEdit != nullptr && TradeTextInteger(*pEdit) == 0;
        const bool bLast = pTable != nullptr && !pTable->TableColumns().empty() &&
                           pTable->TableColumns().back().get() == pColumn;
        if (bLast) {
            tk::TRef<tk::CView> cell = tk::MakeRef<tk::CView>(tk::CRect(0, 0, fWidth, 26));
            cell->AddSubview(HiddenRowNumber(nRow, 1991));
            struct Button {
                const char* pszText;
                int nTag;
                double x;
                bool bShown;
            };
            const Button buttons[] = {{"编辑", 1999, 20, !bEditing},
                                      {"保存", 1997, 20, bEditing},
                                      {"删除", 1998, 90, !bEditing},
                                      {"取消", 1996, 90, bEditing}};
            for (const Button& b : buttons) {
                tk::TRef<NSLabelEx> label = tk::MakeRef<NSLabelEx>(tk::CRect(b.x, 2, 50, 22));
                label->setBackgroundColor(SchemeColour("GGHQ4", "LabBackColor"));
                label->setTextColor(SchemeColour("GGHQ4", "LabTxtColor"));
                label->setAlignment(2);
                label->setFont(BarFont());
                label->setText(b.pszText);
                label->SetTag(b.nTag);
                label->SetHidden(!b.bShown);
                cell->AddSubview(label);
            }
            return cell;
        }
        if (bEditing && n == 4) {
            tk::TRef<tk::CView> cell = tk::MakeRef<tk::CView>(tk::CRect(0, 0, fWidth, 26));
            cell->AddSubview(HiddenRowNumber(nRow, 1992));
            tk::TRef<CustonTextField> field =
                tk::MakeRef<CustonTextField>(tk::CRect(5, 0, fWidth - 10, 26));
            field->SetEditable(true);
            field->SetTag(1994);
            field->setFocusDelegate(this);
            field->SetDelegate(this);
            const std::string* pValue = CellString(row, 1);
            std::string text = pValue ? *pValue : std::string();
            if (WTtag2 == kTagHyzq2) {
                const int64_t v = TradeTextInteger(text);
                text = std::to_string(v >= 1 && v <= kMaxZqts ? v : kMaxZqts);
            }
            field->SetStringValue(text);
            cell->AddSubview(field);
            return cell;
        }
        if (bEditing && n == 3 && WTtag2 == kTagHyzq2) {
            tk::TRef<tk::CView> cell = tk::MakeRef<tk::CView>(tk::CRect(0, 0, fWidth, 26));
            cell->AddSubview(HiddenRowNumber(nRow, 1993));
            tk::TRef<CustonComboBox> combo =
                tk::MakeRef<CustonComboBox>(tk::CRect(5, 0, fWidth - 10, 26));
            combo->SetTag(1995);
            combo->SetDataSource(this);
            combo->SetComboDelegate(this);
            combo->SetNumberOfVisibleItems(10);
            const std::string* pMode = CellString(row, 2);
            const int64_t nMode = pMode ? TradeTextInteger(*pMode) : -1;
            combo->SetStringValue(nMode >= 0 && static_cast<size_t>(nMode) < m_zqbzArr.size()
                                      ? m_zqbzArr[static_cast<size_t>(nMode)]
                                      : std::string("不自动展期"));
            cell->AddSubview(combo);
            return cell;
        }
    }
    tk::TRef<tk::CView> reused =
        pTable != nullptr ? pTable->MakeViewWithIdentifier(pColumn->Identifier()) : nullptr;
    tk::TRef<NSLabelEx> label = tk::TRef<NSLabelEx>(dynamic_cast<NSLabelEx*>(reused.get()));
    if (!label) label = tk::MakeRef<NSLabelEx>(tk::CRect());
    label->SetFrame(tk::CRect(0, 0, fWidth, kRowHeight));
    label->blistflag = true;
    label->setFont(tk::SystemFont(kCellFont));
    label->setBackgroundColor(tk::CColor::Clear());
    const std::optional<tk::CColor> colour = CellTextColour(row, n);
    label->setTextColor(colour ? *colour : SchemeColour("TradeList", "NoteTxtColor"));
    label->setAlignment(IsCellLeftAligned(n) ? 0 : 1);
    label->setText(CellText(row, n));
    return label;
}

tk::TRef<tk::CView> ETradeUserInfoView::GenLxFxView(double fLx, double fYqfx, int32_t nLines) {
    const double fTop = 30.0 * nLines - 30 + 1;
    tk::TRef<tk::CView> view = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 636, 30.0 * nLines));
    struct SummaryLabelSpot {
        std::string text;
        double x, w;
        int nTag;
    };
    const SummaryLabelSpot spots[] = {{Money("利息", fLx), 0, 206, 1221},
                                      {Money("逾期罚息", fYqfx), 214, 208, 1222},
                                      {Money("总计", fLx + fYqfx), 430, 208, 1223}};
    for (const SummaryLabelSpot& p : spots) {
        tk::TRef<NSLabelEx> label = SummaryLabel(tk::CRect(p.x, fTop, p.w, 28), p.text, true);
        label->SetTag(p.nTag);
        view->AddSubview(label);
    }
    return view;
}

// --- Row views ---------------------------------------------------------------------------

tk::TRef<tk::CTableRowView> ETradeUserInfoView::RowViewForRow(tk::CTableView* /*pTable*/,
                                                              int nRow) {
    TK_CHECK_MAIN_THREAD(nullptr);
    tk::TRef<TableRow> row = tk::MakeRef<TableRow>();
    const std::vector<float> widths = GetColWidthArr();
    row->m_colWidthArr.assign(widths.begin(), widths.end());
    row->nrowindex = nRow;
    row->m_gridcolor = SchemeColour("SCGrid", "DivideColor");
    if (IsHasCheckBox()) {
        row->m_selcolor = SchemeColour("TradeBar", "WtcdSelColor");
        row->m_bcheckboxflag = true;
        row->m_delegate = this;
        row->m_ckselcolor = SchemeColour("Default", "Up");
        row->m_ckboxcolor = SchemeColour("SCGrid", "BackColor_Sel");
        const std::optional<tk::CColor> fail =
            QimColorSet::sharedInstance().GetColor2("TradeBar", "SellTxtColor");
        row->m_ckselcolor_fail = fail ? *fail : tk::CColor::Rgb255(70, 145, 247);
    } else {
        row->m_selcolor = SchemeColour("SCGrid", "BackColor_Sel");
    }
    if (WTtag2 == kTagZslxfy) {
        row->m_gridcolor = SchemeColour("SCGrid", "BackColor_Sel");
        row->m_btablegridcolorflag = true;
        row->m_bzslxfymode = true;
        if (nRow == 0) {
            row->m_backcolor = SchemeColour("GGBAR", "BtnbackColor_Sel");
        } else {
            row->m_backcolor = SchemeColour("SCGrid", "BackColor");
            row->m_firstcolbackcolor = SchemeColour("GGBAR", "BtnbackColor_Sel");
            row->m_bfirstcolbackcolor = true;
        }
    } else {
        row->m_backcolor = SchemeColour("SCGrid", "BackColor");
    }
    row->m_headgridcolor = SchemeColour("SCGridHead", "DownLineColor");
    if (m_rowviewdict) (*m_rowviewdict)["row_" + std::to_string(nRow)] = row;
    return row;
}

// --- Header titles and clicks ------------------------------------------------------------

void ETradeUserInfoView::setColumnName(MyNSTableColumn* pColumn, int32_t nSortType) {
    if (pColumn == nullptr) return;
    // The header's arrow image follows the title's arrow.
    pColumn->ShowSortInfo(nSortType);
    tk::CFontDesc font = tk::SystemFont(12);
    if (m_posInfo)
        font = QimNSFont::qimFontOfSize(m_posInfo->SCGridHead_Font(),
                                        m_posInfo->SCGridHead_FontBold() != 0);
    RenderSortTitle(*pColumn, nSortType, font, tk::SystemFont(12));
}

void ETradeUserInfoView::DidClickColumn(tk::CTableView* pTable, tk::CTableColumn* pColumn) {
    TK_CHECK_MAIN_THREAD();
    auto* pClicked = dynamic_cast<MyNSTableColumn*>(pColumn);
    if (pClicked == nullptr || m_bclickcolflag) return;
    m_bclickcolflag = true;
    TakeHeaderClick(pTable, *pClicked, m_nsortcol, m_nsorttype,
                    [this](MyNSTableColumn* p, int32_t n) { setColumnName(p, n); });
    tk::TWeakRef<ETradeUserInfoView> weak(this);
    tk::CRunLoop::Main().PerformAfterDelay(kResortDelay, this, [weak] {
        if (tk::TRef<ETradeUserInfoView> p = weak.Get()) p->ResortData();
    });
}

void ETradeUserInfoView::ResetSortField() {
    m_sortKey.nField = -1;
}
