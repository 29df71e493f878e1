#include "platform/ui/controls/TableView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/MainThread.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Window.h"
#include "platform/ui/controls/Pasteboard.h"
#include "platform/ui/controls/TextField.h"

namespace tk {

namespace {

constexpr int kMaxRows = 50'000'000;  // more than any list the program shows
constexpr double kDragSlop = 4;       // points the mouse moves before a drag starts
constexpr double kResizeZone = 3;     // points beside a column edge that resize it
constexpr size_t kReusePerIdentifier = 256;
constexpr double kHeaderInsetX = 4;  // a header title's inset from the cell's sides
constexpr double kIndicatorGap = 2;  // between a header title and the indicator image

const CColor kSelectionEmphasized = CColor::Rgb(0.71, 0.84, 1.0);
const CColor kSelectionPlain = CColor::White(0.86);
const CColor kAlternate = CColor::White(0.96);
const CColor kHeaderTop = CColor::White(1);
const CColor kHeaderBottom = CColor::White(0.92);
const CColor kHeaderLine = CColor::White(0.75);
const CColor kDropColor = CColor::Rgb(0.2, 0.47, 0.92);

CClipView* EnclosingClip(const CView* p) {
    return p ? dynamic_cast<CClipView*>(p->Superview()) : nullptr;
}

class CDropIndicator : public CView {
public:
    using CView::CView;
    void DrawRect(IDrawContext& ctx, const CRect&) override {
        ctx.SetFillColor(kDropColor);
        ctx.FillRect(Bounds());
    }
};

}  // namespace

// --- index set ---

bool CIndexSet::Contains(int n) const {
    return std::binary_search(m_v.begin(), m_v.end(), n);
}

void CIndexSet::Add(int n) {
    auto it = std::lower_bound(m_v.begin(), m_v.end(), n);
    if (it == m_v.end() || *it != n) m_v.insert(it, n);
}

void CIndexSet::Remove(int n) {
    auto it = std::lower_bound(m_v.begin(), m_v.end(), n);
    if (it != m_v.end() && *it == n) m_v.erase(it);
}

void CIndexSet::AddRange(int nFirst, int nCount) {
    for (int i = 0; i < nCount; ++i)
        Add(nFirst + i);
}

// --- columns ---

CTableColumn::CTableColumn(const std::string& strIdentifier, double fWidth)
    : m_strIdentifier(strIdentifier), m_fWidth(std::max(0.0, fWidth)) {
    m_headerStyle = {SystemFont(12), CColor::White(0.2), kAlignLeft, kBreakTruncateTail};
    m_fMin = std::min(m_fMin, m_fWidth);
}

void CTableColumn::Changed() {
    if (m_pTable) m_pTable->ColumnsChanged();
}

void CTableColumn::SetTitle(const std::string& s) {
    m_strTitle = s;
    m_styledTitle = CStyledText();
    if (m_pTable && m_pTable->HeaderView()) m_pTable->HeaderView()->SetNeedsDisplay();
}

void CTableColumn::SetHeaderStyledTitle(const CStyledText& text) {
    m_styledTitle = text;
    m_strTitle = text.Text();
    if (m_pTable && m_pTable->HeaderView()) m_pTable->HeaderView()->SetNeedsDisplay();
}

void CTableColumn::SetHeaderStyle(const CTextStyle& style) {
    m_headerStyle = style;
    if (m_pTable && m_pTable->HeaderView()) m_pTable->HeaderView()->SetNeedsDisplay();
}

void CTableColumn::SetWidth(double f) {
    if (!std::isfinite(f)) return;
    f = std::clamp(f, m_fMin, std::max(m_fMin, m_fMax));
    if (f == m_fWidth) return;
    m_fWidth = f;
    Changed();
}

void CTableColumn::SetMinWidth(double f) {
    if (!std::isfinite(f) || f < 0) return;
    m_fMin = f;
    if (m_fWidth < f) SetWidth(f);
}

void CTableColumn::SetMaxWidth(double f) {
    if (!std::isfinite(f) || f < 0) return;
    m_fMax = f;
    if (m_fWidth > f) SetWidth(f);
}

void CTableColumn::SetHidden(bool b) {
    if (b == m_bHidden) return;
    m_bHidden = b;
    Changed();
}

// --- row view ---

CTableRowView::CTableRowView(const CRect& frame) : CView(frame) {}

void CTableRowView::SetSelected(bool b) {
    if (b == m_bSelected) return;
    m_bSelected = b;
    SetNeedsDisplay();
}

void CTableRowView::SetBackgroundColor(const CColor& c) {
    m_background = c;
    SetNeedsDisplay();
}

void CTableRowView::SetSelectionHighlightStyle(ESelectionHighlight n) {
    m_nHighlight = n;
    SetNeedsDisplay();
}

void CTableRowView::SetEmphasized(bool b) {
    if (b == m_bEmphasized) return;
    m_bEmphasized = b;
    if (m_bSelected) SetNeedsDisplay();
}

void CTableRowView::DrawBackgroundInRect(IDrawContext& ctx, const CRect& rDirty) {
    if (m_background.IsClear()) return;
    ctx.SetFillColor(m_background);
    ctx.FillRect(rDirty);
}

void CTableRowView::DrawSelectionInRect(IDrawContext& ctx, const CRect& rDirty) {
    if (m_nHighlight == kHighlightNone) return;
    ctx.SetFillColor(m_bEmphasized ? kSelectionEmphasized : kSelectionPlain);
    ctx.FillRect(rDirty.Intersection(Bounds()));
}

void CTableRowView::DrawRect(IDrawContext& ctx, const CRect& rDirty) {
    DrawBackgroundInRect(ctx, rDirty);
    if (m_bSelected && m_nHighlight != kHighlightNone) DrawSelectionInRect(ctx, rDirty);
}

// --- header view ---

CTableHeaderView::CTableHeaderView(const CRect& frame) : CView(frame) {}

CRect CTableHeaderView::HeaderRectOfColumn(int n) const {
    if (!m_pTable) return CRect();
    CRect c = m_pTable->RectOfColumn(n);
    return CRect(c.MinX(), 0, c.Width(), Bounds().Height());
}

int CTableHeaderView::ColumnAtPoint(CPoint pt) const {
    if (!m_pTable || !MouseInRect(pt, Bounds())) return -1;
    return m_pTable->ColumnAtPoint(CPoint{pt.x, 0});
}

void CTableHeaderView::MouseDown(const CEvent& e) {
    if (!m_pTable) return;
    TRef<CTableView> keep(m_pTable);
    CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    m_nPressed = m_nResizing = -1;
    if (m_pTable->AllowsColumnResizing()) {
        for (int i = 0; i < m_pTable->NumberOfColumns(); ++i) {
            CTableColumn* c = m_pTable->TableColumns()[size_t(i)].get();
            CRect r = HeaderRectOfColumn(i);
            if (c->IsHidden() || !c->ResizingMask().Has(kColumnUserResizing)) continue;
            if (std::fabs(pt.x - r.MaxX()) <= kResizeZone) {
                m_nResizing = i;
                m_fResizeStart = pt.x;
                m_fWidthStart = c->Width();
                return;
            }
        }
    }
    m_nPressed = ColumnAtPoint(pt);
    if (m_nPressed < 0) return;
    SetNeedsDisplay();
    if (ITableViewDelegate* d = m_pTable->Delegate())
        d->MouseDownInHeaderOfColumn(m_pTable, m_pTable->TableColumns()[size_t(m_nPressed)]);
}

void CTableHeaderView::MouseDragged(const CEvent& e) {
    if (!m_pTable || m_nResizing < 0 || m_nResizing >= m_pTable->NumberOfColumns()) return;
    CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    m_pTable->TableColumns()[size_t(m_nResizing)]->SetWidth(m_fWidthStart + pt.x - m_fResizeStart);
}

void CTableHeaderView::MouseUp(const CEvent& e) {
    int nPressed = m_nPressed;
    m_nPressed = m_nResizing = -1;
    if (!m_pTable || nPressed < 0) return;
    SetNeedsDisplay();
    TRef<CTableView> keep(m_pTable);
    if (ColumnAtPoint(ConvertPointFromView(e.ptWindow, nullptr)) != nPressed) return;
    if (nPressed < m_pTable->NumberOfColumns())
        if (ITableViewDelegate* d = m_pTable->Delegate())
            d->DidClickColumn(m_pTable, m_pTable->TableColumns()[size_t(nPressed)]);
}

void CTableHeaderView::DrawRect(IDrawContext& ctx, const CRect& rDirty) {
    CRect b = Bounds();
    ctx.FillRectWithGradient(b.Intersection(rDirty), {{{0, kHeaderTop}, {1, kHeaderBottom}}}, -90);
    ctx.SetFillColor(kHeaderLine);
    ctx.FillRect(CRect(b.MinX(), b.MaxY() - 1, b.Width(), 1));
    if (!m_pTable) return;
    ITextMeasurer& m = TextMeasurer();
    for (int i = 0; i < m_pTable->NumberOfColumns(); ++i) {
        CTableColumn* c = m_pTable->TableColumns()[size_t(i)].get();
        CRect r = HeaderRectOfColumn(i);
        if (c->IsHidden() || !r.Intersects(rDirty)) continue;
        if (i == m_nPressed) {
            ctx.SetFillColor(CColor::White(0.85));
            ctx.FillRect(r);
        }
        double fTitleRight = r.MaxX() - kHeaderInsetX;
        if (const CImage* pImage = m_pTable->IndicatorImage(c); pImage && !pImage->IsEmpty()) {
            CSize is = pImage->Size();
            CRect rImage(r.MaxX() - kHeaderInsetX - is.width, r.MidY() - is.height / 2, is.width,
                         is.height);
            ctx.DrawImage(*pImage, rImage);
            fTitleRight = rImage.MinX() - kIndicatorGap;
        }
        CRect rTitle(r.MinX() + kHeaderInsetX, 0,
                     std::max(0.0, fTitleRight - r.MinX() - kHeaderInsetX), 0);
        const CTextStyle& style = c->HeaderStyle();
        if (!c->HeaderStyledTitle().IsEmpty()) {
            double lh = m.MeasureStyledText(c->HeaderStyledTitle(), 0).height;
            rTitle.origin.y = r.MidY() - lh / 2;
            rTitle.size.height = lh;
            ctx.DrawStyledText(c->HeaderStyledTitle(), rTitle, style.nAlign, style.nLineBreak);
        } else if (!c->Title().empty()) {
            double lh = m.Metrics(style.font).lineHeight;
            rTitle.origin.y = r.MidY() - lh / 2;
            rTitle.size.height = lh;
            ctx.DrawText(c->Title(), rTitle, style);
        }
        ctx.SetFillColor(kHeaderLine);
        ctx.FillRect(CRect(r.MaxX() - 1, r.MinY() + 3, 1, std::max(0.0, r.Height() - 6)));
    }
}

// --- table view ---

CTableView::CTableView(const CRect& frame) : CControl(frame) {
    m_pHeader = MakeRef<CTableHeaderView>();
    m_pHeader->m_pTable = this;
}

CTableView::~CTableView() {
    if (m_pHeader) m_pHeader->m_pTable = nullptr;
    for (auto& c : m_columns)
        c->m_pTable = nullptr;
}

void CTableView::SetDataSource(ITableViewDataSource* p) {
    TK_CHECK_MAIN_THREAD();
    m_pDataSource = p;
    ReloadData();
}

void CTableView::SetDelegate(ITableViewDelegate* p) {
    TK_CHECK_MAIN_THREAD();
    m_pDelegate = p;
    ReloadData();
}

// --- columns ---

void CTableView::AddTableColumn(CTableColumn* pColumn) {
    TK_CHECK_MAIN_THREAD();
    if (pColumn == nullptr || pColumn->m_pTable == this) return;
    if (pColumn->m_pTable) pColumn->m_pTable->RemoveTableColumn(pColumn);
    pColumn->m_pTable = this;
    m_columns.push_back(pColumn);
    ColumnsChanged();
}

void CTableView::RemoveTableColumn(CTableColumn* pColumn) {
    TK_CHECK_MAIN_THREAD();
    auto it = std::find(m_columns.begin(), m_columns.end(), pColumn);
    if (it == m_columns.end()) return;
    TRef<CTableColumn> keep(pColumn);
    DropAllRows();  // their cells follow the columns
    m_columns.erase(it);
    pColumn->m_pTable = nullptr;
    pColumn->m_pIndicator = nullptr;  // it was this table's header's
    ColumnsChanged();
}

CTableColumn* CTableView::TableColumnWithIdentifier(const std::string& s) const {
    int n = ColumnWithIdentifier(s);
    return n < 0 ? nullptr : m_columns[size_t(n)].get();
}

int CTableView::ColumnWithIdentifier(const std::string& s) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->Identifier() == s) return int(i);
    return -1;
}

void CTableView::ColumnsChanged() {
    // Rows hold one cell per column: remake them for the new columns.
    DropAllRows();
    Tile();
    SetNeedsDisplay();
    if (m_pHeader) m_pHeader->SetNeedsDisplay();
}

// --- look ---

void CTableView::SetRowHeight(double f) {
    TK_CHECK_MAIN_THREAD();
    if (!std::isfinite(f) || f <= 0 || f == m_fRowHeight) return;
    m_fRowHeight = f;
    NoteHeightOfRowsChanged();
}

void CTableView::SetHeaderView(CTableHeaderView* p) {
    if (p == m_pHeader.get()) return;
    if (m_pHeader) {
        m_pHeader->m_pTable = nullptr;
        m_pHeader->RemoveFromSuperview();
    }
    m_pHeader = p;
    if (p) p->m_pTable = this;
    // The scroll view shows the new header (or none).
    if (CClipView* pClip = EnclosingClip(this))
        if (auto* pScroll = dynamic_cast<CScrollView*>(pClip->Superview())) pScroll->Tile();
    Tile();
}

void CTableView::SetIndicatorImage(CImage* pImage, CTableColumn* pColumn) {
    TK_CHECK_MAIN_THREAD();
    if (pColumn == nullptr || pColumn->m_pTable != this) return;
    pColumn->m_pIndicator = pImage;
    if (m_pHeader) m_pHeader->SetNeedsDisplay();
}

CImage* CTableView::IndicatorImage(CTableColumn* pColumn) const {
    return pColumn && pColumn->m_pTable == this ? pColumn->m_pIndicator.get() : nullptr;
}

void CTableView::SetBackgroundColor(const CColor& c) {
    m_background = c;
    SetNeedsDisplay();
}

void CTableView::SetGridStyleMask(TFlags<EGridStyle> n) {
    m_nGrid = n;
    SetNeedsDisplay();
}

void CTableView::SetGridColor(const CColor& c) {
    m_gridColor = c;
    SetNeedsDisplay();
}

void CTableView::SetUsesAlternatingRowBackgroundColors(bool b) {
    m_bAlternating = b;
    SetNeedsDisplay();
}

void CTableView::SetSelectionHighlightStyle(ESelectionHighlight n) {
    m_nHighlight = n;
    for (auto& [r, entry] : m_rows)
        entry.pRow->SetSelectionHighlightStyle(n);
}

// --- geometry ---

int CTableView::ReadRowCount() const {
    if (!m_pDataSource) return 0;
    int n = const_cast<ITableViewDataSource*>(m_pDataSource)
                ->NumberOfRows(const_cast<CTableView*>(this));
    return std::clamp(n, 0, kMaxRows);
}

void CTableView::RebuildRowTops() {
    m_rowTops.clear();
    if (!m_pDelegate) return;
    std::vector<double> tops(size_t(m_nRows) + 1, 0);
    bool bVaries = false;
    for (int r = 0; r < m_nRows; ++r) {
        double h = m_pDelegate->HeightOfRow(this, r);
        if (!(std::isfinite(h) && h > 0)) h = m_fRowHeight;
        if (h != m_fRowHeight) bVaries = true;
        tops[size_t(r) + 1] = tops[size_t(r)] + h;
    }
    if (bVaries) m_rowTops = std::move(tops);
}

double CTableView::RowTop(int nRow) const {
    if (m_rowTops.empty()) return nRow * m_fRowHeight;
    return m_rowTops[size_t(std::clamp(nRow, 0, m_nRows))];
}

double CTableView::TotalHeight() const {
    return RowTop(m_nRows);
}

double CTableView::TotalWidth() const {
    double w = 0;
    for (auto& c : m_columns)
        if (!c->IsHidden()) w += c->Width();
    return w;
}

CRect CTableView::RectOfRow(int nRow) const {
    if (nRow < 0 || nRow >= m_nRows) return CRect();
    double y = RowTop(nRow);
    return CRect(0, y, Bounds().Width(), RowTop(nRow + 1) - y);
}

CRect CTableView::RectOfColumn(int nColumn) const {
    if (nColumn < 0 || nColumn >= NumberOfColumns()) return CRect();
    double x = 0;
    for (int i = 0; i < nColumn; ++i)
        if (!m_columns[size_t(i)]->IsHidden()) x += m_columns[size_t(i)]->Width();
    CTableColumn* c = m_columns[size_t(nColumn)].get();
    return CRect(x, 0, c->IsHidden() ? 0 : c->Width(), Bounds().Height());
}

CRect CTableView::FrameOfCellAtColumn(int nColumn, int nRow) const {
    CRect r = RectOfRow(nRow), c = RectOfColumn(nColumn);
    if (r.IsEmpty() || c.Width() <= 0) return CRect();
    return CRect(c.MinX(), r.MinY(), c.Width(), r.Height());
}

int CTableView::RowAtPoint(CPoint pt) const {
    if (!(pt.y >= 0) || pt.y >= TotalHeight() || pt.x < 0 || pt.x >= Bounds().Width()) return -1;
    if (m_rowTops.empty()) return std::min(m_nRows - 1, int(pt.y / m_fRowHeight));
    auto it = std::upper_bound(m_rowTops.begin(), m_rowTops.end(), pt.y);
    return std::clamp(int(it - m_rowTops.begin()) - 1, 0, m_nRows - 1);
}

int CTableView::ColumnAtPoint(CPoint pt) const {
    double x = 0;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i]->IsHidden()) continue;
        double w = m_columns[i]->Width();
        if (pt.x >= x && pt.x < x + w) return int(i);
        x += w;
    }
    return -1;
}

void CTableView::RowsInRect(const CRect& r, int* pFirst, int* pCount) const {
    *pFirst = 0;
    *pCount = 0;
    if (m_nRows == 0 || r.IsEmpty()) return;
    double y0 = std::max(0.0, r.MinY()), y1 = std::min(TotalHeight(), r.MaxY());
    if (y1 <= y0) return;
    int a = RowAtPoint(CPoint{0, y0});
    int b = RowAtPoint(CPoint{0, std::nextafter(y1, y0)});
    if (a < 0 || b < 0) return;
    *pFirst = a;
    *pCount = b - a + 1;
}

CRect CTableView::VisibleArea() const {
    if (CClipView* pClip = EnclosingClip(this)) return pClip->DocumentVisibleRect();
    return Bounds();
}

void CTableView::Tile() {
    if (m_bTiling) return;
    m_bTiling = true;
    CSize size = Frame().size;  // a table outside a scroll view keeps its frame
    if (CClipView* pClip = EnclosingClip(this)) {
        // The table fills its clip view at least, so its background does.
        CSize clip = pClip->Frame().size;
        size = {std::max(TotalWidth(), clip.width), std::max(TotalHeight(), clip.height)};
    }
    if (!(Frame().size == size)) SetFrameSize(size);
    if (m_pHeader) m_pHeader->SetFrameSize(CSize{size.width, m_pHeader->Frame().Height()});
    for (auto& [r, entry] : m_rows)
        LayOutRow(r, entry);
    m_bTiling = false;
    UpdateVisibleRows();
}

void CTableView::ScrollRowToVisible(int nRow) {
    TK_CHECK_MAIN_THREAD();
    CClipView* pClip = EnclosingClip(this);
    CRect r = RectOfRow(nRow);
    if (!pClip || r.IsEmpty()) return;
    CRect v = pClip->DocumentVisibleRect();
    CPoint pt = pClip->Bounds().origin;
    if (r.MinY() < v.MinY())
        pt.y += r.MinY() - v.MinY();
    else if (r.MaxY() > v.MaxY())
        pt.y += r.MaxY() - v.MaxY();
    else
        return;
    pClip->ScrollToPoint(pt);
}

// --- rows on show ---

void CTableView::LayOutRow(int nRow, CRowEntry& entry) {
    CRect r = RectOfRow(nRow);
    entry.pRow->SetFrame(r);
    for (size_t c = 0; c < entry.cells.size() && c < m_columns.size(); ++c) {
        if (!entry.cells[c]) continue;
        CRect col = RectOfColumn(int(c));
        entry.cells[c]->SetFrame(CRect(col.MinX(), 0, col.Width(), r.Height()));
    }
}

void CTableView::MakeRow(int nRow) {
    CRowEntry entry;
    if (m_pDelegate) entry.pRow = m_pDelegate->RowViewForRow(this, nRow);
    if (!entry.pRow) entry.pRow = MakeRef<CTableRowView>();
    entry.pRow->SetSelectionHighlightStyle(m_nHighlight);
    entry.pRow->SetSelected(m_selection.Contains(nRow));
    entry.pRow->SetEmphasized(m_bFirstResponder);
    for (auto& pColumn : m_columns) {
        TRef<CView> pCell;
        if (!pColumn->IsHidden()) {
            if (m_pDelegate) pCell = m_pDelegate->ViewForColumn(this, pColumn, nRow);
            if (!pCell) {
                TRef<CView> pReused = MakeViewWithIdentifier(pColumn->Identifier());
                TRef<CLabel> pLabel(dynamic_cast<CLabel*>(pReused.get()));
                if (!pLabel) {
                    pLabel = MakeRef<CLabel>();
                    pLabel->SetIdentifier(pColumn->Identifier());
                }
                std::string s =
                    m_pDataSource ? m_pDataSource->ObjectValue(this, pColumn, nRow) : std::string();
                pLabel->SetStringValue(s);
                pCell = pLabel;
            }
            if (pCell->Identifier().empty()) pCell->SetIdentifier(pColumn->Identifier());
            entry.pRow->AddSubview(pCell);
        }
        entry.cells.push_back(pCell);
    }
    if (m_pDropIndicator && m_pDropIndicator->Superview() == this)
        AddSubview(entry.pRow, kPlaceBelow, m_pDropIndicator);
    else
        AddSubview(entry.pRow);
    CRowEntry& stored = m_rows[nRow] = std::move(entry);
    LayOutRow(nRow, stored);
    if (m_pDelegate) m_pDelegate->DidAddRowView(this, stored.pRow, nRow);
}

void CTableView::DropRow(std::map<int, CRowEntry>::iterator it) {
    int nRow = it->first;
    CRowEntry entry = std::move(it->second);
    m_rows.erase(it);
    if (m_pDelegate) m_pDelegate->DidRemoveRowView(this, entry.pRow, nRow);
    for (auto& pCell : entry.cells) {
        if (!pCell) continue;
        pCell->RemoveFromSuperview();
        auto& pool = m_reuse[pCell->Identifier()];
        if (!pCell->Identifier().empty() && pool.size() < kReusePerIdentifier)
            pool.push_back(pCell);
    }
    entry.pRow->RemoveFromSuperview();
}

void CTableView::DropAllRows() {
    while (!m_rows.empty())
        DropRow(m_rows.begin());
}

void CTableView::UpdateVisibleRows() {
    if (m_bTiling) return;
    int nFirst = 0, nCount = 0;
    RowsInRect(VisibleArea(), &nFirst, &nCount);
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        auto next = std::next(it);
        if (it->first < nFirst || it->first >= nFirst + nCount) DropRow(it);
        it = next;
    }
    for (int r = nFirst; r < nFirst + nCount; ++r)
        if (!m_rows.count(r)) MakeRow(r);
}

CTableRowView* CTableView::RowViewAtRow(int nRow, bool bMake) {
    auto it = m_rows.find(nRow);
    if (it != m_rows.end()) return it->second.pRow.get();
    if (!bMake || nRow < 0 || nRow >= m_nRows) return nullptr;
    MakeRow(nRow);
    return m_rows[nRow].pRow.get();
}

CView* CTableView::ViewAtColumn(int nColumn, int nRow, bool bMake) {
    if (nColumn < 0 || nColumn >= NumberOfColumns()) return nullptr;
    if (!RowViewAtRow(nRow, bMake)) return nullptr;
    auto& cells = m_rows[nRow].cells;
    return size_t(nColumn) < cells.size() ? cells[size_t(nColumn)].get() : nullptr;
}

TRef<CView> CTableView::MakeViewWithIdentifier(const std::string& strIdentifier) {
    auto it = m_reuse.find(strIdentifier);
    if (it == m_reuse.end() || it->second.empty()) return nullptr;
    TRef<CView> p = it->second.back();
    it->second.pop_back();
    return p;
}

void CTableView::ReloadData() {
    TK_CHECK_MAIN_THREAD();
    m_nRows = ReadRowCount();
    RebuildRowTops();
    DropAllRows();
    CIndexSet kept;
    for (int r : m_selection.Indexes())
        if (r < m_nRows) kept.Add(r);
    SetSelection(kept);
    Tile();
    SetNeedsDisplay();
}

void CTableView::NoteNumberOfRowsChanged() {
    TK_CHECK_MAIN_THREAD();
    m_nRows = ReadRowCount();
    RebuildRowTops();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        auto next = std::next(it);
        if (it->first >= m_nRows) DropRow(it);
        it = next;
    }
    CIndexSet kept;
    for (int r : m_selection.Indexes())
        if (r < m_nRows) kept.Add(r);
    SetSelection(kept);
    Tile();
    SetNeedsDisplay();
}

void CTableView::NoteHeightOfRowsChanged() {
    TK_CHECK_MAIN_THREAD();
    RebuildRowTops();
    Tile();
    SetNeedsDisplay();
}

void CTableView::MoveRowAtIndex(int nFrom, int nTo) {
    TK_CHECK_MAIN_THREAD();
    if (nFrom < 0 || nFrom >= m_nRows || nTo < 0 || nTo >= m_nRows || nFrom == nTo) return;
    auto Map = [&](int i) {
        if (i == nFrom) return nTo;
        if (nFrom < nTo && i > nFrom && i <= nTo) return i - 1;
        if (nTo < nFrom && i >= nTo && i < nFrom) return i + 1;
        return i;
    };
    std::map<int, CRowEntry> moved;
    for (auto& [r, entry] : m_rows)
        moved[Map(r)] = std::move(entry);
    m_rows = std::move(moved);
    CIndexSet sel;
    for (int r : m_selection.Indexes())
        sel.Add(Map(r));
    m_selection = sel;  // the same rows stay selected: no change to report
    RebuildRowTops();
    for (auto& [r, entry] : m_rows)
        LayOutRow(r, entry);
    UpdateVisibleRows();
    SetNeedsDisplay();
}

// --- selection ---

void CTableView::MarkSelection() {
    for (auto& [r, entry] : m_rows)
        entry.pRow->SetSelected(m_selection.Contains(r));
}

void CTableView::SetSelection(const CIndexSet& rows) {
    if (rows == m_selection) return;
    m_selection = rows;
    MarkSelection();
    TRef<CTableView> keep(this);
    if (m_pDelegate) m_pDelegate->SelectionDidChange(this);
}

void CTableView::SelectRowIndexes(const CIndexSet& rows, bool bExtend) {
    TK_CHECK_MAIN_THREAD();
    CIndexSet sel = bExtend ? m_selection : CIndexSet();
    for (int r : rows.Indexes())
        if (r >= 0 && r < m_nRows) sel.Add(r);
    if (!m_bMultiple && sel.Count() > 1)
        sel = CIndexSet(rows.Last() >= 0 ? rows.Last() : sel.Last());
    if (!sel.Empty()) m_nAnchorRow = sel.Last();
    SetSelection(sel);
}

void CTableView::DeselectAll() {
    TK_CHECK_MAIN_THREAD();
    SetSelection(CIndexSet());
}

bool CTableView::UserSelect(const CIndexSet& rows, bool bExtend) {
    CIndexSet sel = bExtend ? m_selection : CIndexSet();
    bool bAny = false;
    for (int r : rows.Indexes()) {
        if (r < 0 || r >= m_nRows) continue;
        if (!sel.Contains(r) && m_pDelegate && !m_pDelegate->ShouldSelectRow(this, r)) continue;
        sel.Add(r);
        bAny = true;
    }
    if (!bAny && !rows.Empty()) return false;  // every row refused: nothing changes
    if (sel.Empty() && !m_bEmptySelection) return false;
    if (!m_bMultiple && sel.Count() > 1) sel = CIndexSet(rows.Last());
    CIndexSet before = m_selection;
    SetSelection(sel);
    return !(before == m_selection);
}

// --- events ---

void CTableView::MouseDown(const CEvent& e) {
    TRef<CTableView> keep(this);
    // A press on a cell that does not take the focus reaches the table here.
    if (CWindow* pWindow = Window(); pWindow && pWindow->FirstResponder() != this)
        pWindow->MakeFirstResponder(this);
    CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    int nRow = RowAtPoint(pt);
    m_nClickedRow = nRow;
    m_nClickedColumn = ColumnAtPoint(pt);
    m_ptPress = pt;
    m_bMayDrag = false;
    m_bSelectOnRelease = false;
    bool bShift = e.nFlags.Has(kFlagShift);
    bool bToggle = e.nFlags.HasAny(kFlagCommand | kFlagControl);
    if (nRow < 0) {
        if (m_bEmptySelection && !bShift && !bToggle) UserSelect(CIndexSet(), false);
    } else if (m_bMultiple && bShift && m_nAnchorRow >= 0) {
        CIndexSet range;
        int a = std::min(m_nAnchorRow, nRow), b = std::max(m_nAnchorRow, nRow);
        range.AddRange(a, b - a + 1);
        UserSelect(range, false);
    } else if (m_bMultiple && bToggle) {
        if (m_selection.Contains(nRow)) {
            CIndexSet sel = m_selection;
            sel.Remove(nRow);
            if (!sel.Empty() || m_bEmptySelection) SetSelection(sel);
        } else {
            UserSelect(CIndexSet(nRow), true);
        }
        m_nAnchorRow = nRow;
    } else {
        // A press on a selected row keeps a multiple selection for a drag;
        // released without one, it selects that row alone.
        m_bSelectOnRelease = m_selection.Contains(nRow) && m_selection.Count() > 1;
        if (!m_bSelectOnRelease) UserSelect(CIndexSet(nRow), false);
        m_nAnchorRow = nRow;
        m_bMayDrag = m_pDataSource != nullptr && m_selection.Contains(nRow);
    }
    if (e.nClickCount == 2 && m_fnDoubleAction) {
        Action fn = m_fnDoubleAction;
        fn(this);
    } else if (e.nClickCount == 1) {
        SendAction();
    }
}

void CTableView::MouseDragged(const CEvent& e) {
    CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    if (m_bMayDrag && !m_bDragging &&
        std::hypot(pt.x - m_ptPress.x, pt.y - m_ptPress.y) >= kDragSlop)
        StartDrag(e);
    if (m_bDragging) UpdateDrop(e);
}

void CTableView::MouseUp(const CEvent& e) {
    if (m_bDragging)
        FinishDrop(e);
    else if (m_bSelectOnRelease && m_nClickedRow >= 0)
        UserSelect(CIndexSet(m_nClickedRow), false);
    m_bMayDrag = false;
    m_bSelectOnRelease = false;
}

void CTableView::StartDrag(const CEvent&) {
    m_bMayDrag = false;
    CIndexSet rows = m_selection.Contains(m_nClickedRow) ? m_selection : CIndexSet(m_nClickedRow);
    CPasteboard& pb = CPasteboard::Drag();
    pb.ClearContents();
    if (!m_pDataSource || !m_pDataSource->WriteRows(this, rows, pb)) return;
    m_bDragging = true;
}

void CTableView::UpdateDrop(const CEvent& e) {
    CWindow* pWindow = Window();
    CTableView* pTarget = nullptr;
    if (pWindow && pWindow->ContentView())
        for (CView* p = pWindow->ContentView()->HitTest(e.ptWindow); p; p = p->Superview())
            if ((pTarget = dynamic_cast<CTableView*>(p))) break;
    if (m_pDropTable && m_pDropTable != pTarget && m_pDropTable->m_pDropIndicator)
        m_pDropTable->m_pDropIndicator->RemoveFromSuperview();
    m_pDropTable = pTarget;
    m_bDropValid = false;
    if (!pTarget || !pTarget->m_pDataSource) return;
    CPoint pt = pTarget->ConvertPointFromView(e.ptWindow, nullptr);
    // The gap between rows nearest the pointer.
    int nRow = pTarget->RowAtPoint(CPoint{0, pt.y});
    if (nRow < 0)
        nRow = pt.y < 0 ? 0 : pTarget->NumberOfRows();
    else if (pt.y > pTarget->RectOfRow(nRow).MidY())
        ++nRow;
    m_nDropRow = nRow;
    m_nDropOp = kDropAbove;
    TFlags<EDragOperation> nOp =
        pTarget->m_pDataSource->ValidateDrop(pTarget, CPasteboard::Drag(), nRow, m_nDropOp);
    m_bDropValid = !nOp.IsEmpty();
    if (!pTarget->m_pDropIndicator) pTarget->m_pDropIndicator = MakeRef<CDropIndicator>();
    if (m_bDropValid) {
        pTarget->AddSubview(pTarget->m_pDropIndicator);
        pTarget->m_pDropIndicator->SetFrame(
            CRect(0, pTarget->RowTop(nRow) - 1, pTarget->Bounds().Width(), 2));
    } else {
        pTarget->m_pDropIndicator->RemoveFromSuperview();
    }
}

void CTableView::FinishDrop(const CEvent& e) {
    UpdateDrop(e);
    m_bDragging = false;
    TRef<CTableView> pTarget = m_pDropTable;
    m_pDropTable = nullptr;
    if (!pTarget) return;
    if (pTarget->m_pDropIndicator) pTarget->m_pDropIndicator->RemoveFromSuperview();
    if (m_bDropValid && pTarget->m_pDataSource)
        pTarget->m_pDataSource->AcceptDrop(pTarget, CPasteboard::Drag(), m_nDropRow, m_nDropOp);
    m_bDropValid = false;
}

void CTableView::RightMouseDown(const CEvent& e) {
    TRef<CTableView> keep(this);
    CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    m_nClickedRow = RowAtPoint(pt);
    m_nClickedColumn = ColumnAtPoint(pt);
    if (m_nClickedRow >= 0 && !m_selection.Contains(m_nClickedRow)) {
        UserSelect(CIndexSet(m_nClickedRow), false);
        m_nAnchorRow = m_nClickedRow;
    }
    CControl::RightMouseDown(e);
}

CMenu* CTableView::MenuForEvent(const CEvent& e) {
    if (m_pDelegate)
        if (CMenu* p = m_pDelegate->MenuForRow(this, m_nClickedRow)) return p;
    return CControl::MenuForEvent(e);
}

void CTableView::KeyDown(const CEvent& e) {
    if (m_nRows == 0) {
        CControl::KeyDown(e);
        return;
    }
    int nCur = SelectedRow();
    int nPage = 1;
    if (CClipView* pClip = EnclosingClip(this))
        nPage = std::max(1, int(pClip->Bounds().Height() / m_fRowHeight) - 1);
    int nTo;
    switch (e.nKeyCode) {
        case kKeyDownArrow:
            nTo = nCur < 0 ? 0 : nCur + 1;
            break;
        case kKeyUpArrow:
            nTo = nCur < 0 ? m_nRows - 1 : nCur - 1;
            break;
        case kKeyPageDown:
            nTo = std::max(nCur, 0) + nPage;
            break;
        case kKeyPageUp:
            nTo = std::max(nCur, 0) - nPage;
            break;
        case kKeyHome:
            nTo = 0;
            break;
        case kKeyEnd:
            nTo = m_nRows - 1;
            break;
        default:
            CControl::KeyDown(e);
            return;
    }
    nTo = std::clamp(nTo, 0, m_nRows - 1);
    bool bExtend = m_bMultiple && e.nFlags.Has(kFlagShift) && m_nAnchorRow >= 0;
    if (bExtend) {
        CIndexSet range;
        int a = std::min(m_nAnchorRow, nTo), b = std::max(m_nAnchorRow, nTo);
        range.AddRange(a, b - a + 1);
        UserSelect(range, false);
    } else if (UserSelect(CIndexSet(nTo), false)) {
        m_nAnchorRow = nTo;
    }
    ScrollRowToVisible(nTo);
}

bool CTableView::BecomeFirstResponder() {
    m_bFirstResponder = true;
    for (auto& [r, entry] : m_rows)
        entry.pRow->SetEmphasized(true);
    return true;
}

bool CTableView::ResignFirstResponder() {
    m_bFirstResponder = false;
    for (auto& [r, entry] : m_rows)
        entry.pRow->SetEmphasized(false);
    return true;
}

void CTableView::DrawRect(IDrawContext& ctx, const CRect& rDirty) {
    if (!m_background.IsClear()) {
        ctx.SetFillColor(m_background);
        ctx.FillRect(rDirty);
    }
    CRect b = Bounds();
    if (m_bAlternating && m_fRowHeight > 0) {
        // Stripes run on below the last row with the row height.
        int a = int(std::max(0.0, rDirty.MinY()) / m_fRowHeight);
        int z = int(std::min(b.Height(), rDirty.MaxY()) / m_fRowHeight);
        ctx.SetFillColor(kAlternate);
        for (int r = a; r <= z; ++r)
            if (r % 2 == 1) {
                CRect rr = r < m_nRows ? RectOfRow(r)
                                       : CRect(0, r * m_fRowHeight, b.Width(), m_fRowHeight);
                ctx.FillRect(rr.Intersection(rDirty));
            }
    }
    if (m_nGrid.IsEmpty() || m_gridColor.IsClear()) return;
    ctx.SetFillColor(m_gridColor);
    if (m_nGrid.Has(kGridHorizontal)) {
        int nFirst = 0, nCount = 0;
        RowsInRect(rDirty, &nFirst, &nCount);
        for (int r = nFirst; r < nFirst + nCount; ++r)
            ctx.FillRect(CRect(rDirty.MinX(), RowTop(r + 1) - 1, rDirty.Width(), 1));
    }
    if (m_nGrid.Has(kGridVertical))
        for (int c = 0; c < NumberOfColumns(); ++c) {
            CRect r = RectOfColumn(c);
            if (r.Width() > 0)
                ctx.FillRect(CRect(r.MaxX() - 1, rDirty.MinY(), 1,
                                   std::min(rDirty.Height(), TotalHeight() - rDirty.MinY())));
        }
}

}  // namespace tk
