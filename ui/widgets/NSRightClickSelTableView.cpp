/*
 * Draws and drives a quote-style table: the table view handles mouse, key and wheel input, the row
 * view paints cells' backgrounds, grid, check box and selection, and the header repaints its
 * titles. Input is reported as user activity on presses, keys are passed on to the application,
 * and a strong wheel turn becomes a page notification instead of a scroll. The row paints its
 * background first and its selection over it, reading column edges and colours set on it
 * beforehand and asking its delegate which rows are ticked.
 */
#include "ui/widgets/NSRightClickSelTableView.h"

#include "platform/ui/NotificationCenter.h"
#include "ui/shell/sdk/QimPageMessage.h"
#include "ui/widgets/DrawHelpers.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

// The time stamp of the last wheel event that paged, shared by every table
// of the process. Main thread only.
double g_fLastPageTime = 0;

// One line through the NaN-guarded steps, stroked on its own.
void Line(tk::IDrawContext& ctx, double x1, double y1, double x2, double y2) {
    // An invalid start skips the end point too, so the stroke finds an empty path.
    ctx.BeginPath();
    if (ContextMoveToPointIfValid(ctx, x1, y1)) ContextAddLineToPointIfValid(ctx, x2, y2);
    ctx.StrokePath();
}

// Stroked, filled and stroked again in one colour; nothing without one.
void PaintRegion(tk::IDrawContext& ctx, const tk::CRect& r, const std::optional<tk::CColor>& c) {
    if (!c) return;
    ctx.SetStrokeColor(*c);
    ctx.SetFillColor(*c);
    ctx.StrokeRect(r);
    ctx.FillRect(r);
    ctx.StrokeRect(r);
}

}  // namespace

// --- NSRightClickSelTableView ---------------------------------------------------

NSRightClickSelTableView::NSRightClickSelTableView(const tk::CRect& frame)
    : tk::CTableView(frame) {}

bool NSRightClickSelTableView::IsMouseDownflag() {
    // Reading clears the flag: one press answers true once, and a second call gives false until
    // the next press.
    const bool bDown = m_bmousdownflag;
    m_bmousdownflag = false;
    return bDown;
}

void NSRightClickSelTableView::MouseDown(const tk::CEvent& e) {
    ReportUserActivity();
    // Set before the base handles the press, so code that runs during it can already ask
    // IsMouseDownflag.
    m_bmousdownflag = true;
    tk::CTableView::MouseDown(e);
}

void NSRightClickSelTableView::RightMouseDown(const tk::CEvent& e) {
    // Holds the table alive through the delegate and base calls, which may drop the last other
    // reference.
    tk::TRef<NSRightClickSelTableView> keep(this);
    ReportUserActivity();
    m_bmousdownflag = true;
    const int nRow = RowAtPoint(ConvertPointFromView(e.ptWindow, nullptr));
    // A click on no row keeps the selection: there is no row -1 to select.
    if (nRow >= 0 && !IsRowSelected(nRow)) SelectRowIndexes(tk::CIndexSet(nRow), false);
    // Comes after the selection and before the base call, so the delegate sees the clicked row
    // selected. It is also told of a click on no row, with a negative nRow.
    if (m_menuDelegate) m_menuDelegate->ResetMenu(nRow);
    tk::CTableView::RightMouseDown(e);
}

void NSRightClickSelTableView::KeyDown(const tk::CEvent& e) {
    PassKeyToApplication(e, EProcessKeyFlag::kQuoteTable);
}

bool NSRightClickSelTableView::IsTransparent() const {
    // One ancestor with alpha exactly 0 is enough; a faint view still counts as visible.
    for (const tk::CView* p = this; p != nullptr; p = p->Superview()) {
        if (p->AlphaValue() == 0) return true;
    }
    return false;
}

void NSRightClickSelTableView::ScrollAndTell(const tk::CEvent& e) {
    tk::TRef<NSRightClickSelTableView> keep(this);
    tk::CTableView::ScrollWheel(e);
    // Told after the base has handled the event, so the gate follows a scroll already made.
    if (m_scrollgate) m_scrollgate->scrollWheelIt(e);
}

void NSRightClickSelTableView::ScrollWheel(const tk::CEvent& e) {
    if (IsTransparent()) return;
    if (!m_bscrollwheelflag || NumberOfRows() == 0) {
        ScrollAndTell(e);
        return;
    }
    // Measured from the last paging in whichever table it happened, so one long wheel gesture does
    // not turn several pages. Events inside the interval are swallowed, neither paging nor
    // scrolling. An event stamped earlier than the last paging gives a negative difference and is
    // let through.
    const double fSince = e.fTimestamp - g_fLastPageTime;
    if (m_bpageflag && fSince >= 0 && fSince < kPageInterval) return;
    const float fDelta = static_cast<float>(e.fDeltaY);
    const char* pszPage = nullptr;
    // Strict limits: a delta of exactly kPageDelta either way still scrolls.
    if (m_bpageflag && fDelta < -kPageDelta) {
        pszPage = qimnote::kHqPageDown;
    } else if (m_bpageflag && fDelta > kPageDelta) {
        pszPage = qimnote::kHqPageUp;
    }
    if (pszPage == nullptr) {
        ScrollAndTell(e);
        return;
    }
    tk::TRef<NSRightClickSelTableView> keep(this);
    tk::CNotificationCenter::Default().Post(pszPage, this);
    // Noted only when a page was turned, so ordinary scrolling never starts the interval.
    g_fLastPageTime = e.fTimestamp;
}

// --- TableRow ---------------------------------------------------------------------

TableRow::TableRow(const tk::CRect& frame) : tk::CTableRowView(frame) {}

void TableRow::DrawRect(tk::IDrawContext& ctx, const tk::CRect&) {
    // The whole row is painted whatever part is dirty. Separate saved states keep the background's
    // line settings from leaking into the selection.
    const tk::CRect b = Bounds();
    {
        tk::CSaveGState state(ctx);
        DrawBackgroundInRect(ctx, b);
    }
    if (IsSelected() && SelectionHighlightStyle() != tk::kHighlightNone) {
        tk::CSaveGState state(ctx);
        DrawSelectionInRect(ctx, b);
    }
}

void TableRow::DrawBackgroundInRect(tk::IDrawContext& ctx, const tk::CRect& r) {
    tk::CTableRowView::DrawBackgroundInRect(ctx, r);
    ctx.SetLineJoin(tk::kLineJoinRound);
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    const size_t n = m_colWidthArr.size();
    auto edge = [this](size_t i) {
        // The array holds the columns' right edges, not their widths: 80, 200, 320 means columns
        // 0–80, 80–200 and 200–320. Edges count from x 0.
        return static_cast<double>(static_cast<float>(m_colWidthArr[i]));
    };
    const bool bTableGrid = m_btablegridcolorflag && n > 0;
    // Without the table grid the row counts as one piece reaching its full width.
    const double fLast = bTableGrid ? edge(n - 1) : w;

    // With edges 80, 200, 320 and w 400, the first colour fills 0–80, the back colour 80–320, and
    // 320–400 is painted clear.
    if (m_bfirstcolbackcolor && n > 0) {
        const double fFirst = edge(0);
        PaintRegion(ctx, tk::CRect(x, y, fFirst, h), m_firstcolbackcolor);
        PaintRegion(ctx, tk::CRect(fFirst, y, fLast - fFirst, h), m_backcolor);
        if (w > fLast) PaintRegion(ctx, tk::CRect(fLast, y, w - fLast, h), tk::CColor::Clear());
    } else if (bTableGrid && w > fLast) {
        PaintRegion(ctx, tk::CRect(x, y, fLast, h), m_backcolor);
        PaintRegion(ctx, tk::CRect(fLast, y, w - fLast, h), tk::CColor::Clear());
    } else {
        PaintRegion(ctx, r, m_backcolor);
    }

    ctx.SetShouldAntialias(false);
    ctx.SetLineWidth(kLineWidth);
    if (nrowindex == 0 && m_headgridcolor) {
        ctx.SetStrokeColor(*m_headgridcolor);
        Line(ctx, x, y + 0.5, x + w, y + 0.5);
    }
    if (m_gridcolor) {
        ctx.SetStrokeColor(*m_gridcolor);
        if (bTableGrid) {
            // Only row 0 draws a top line; the rows below rely on the bottom line of the row
            // above.
            if (nrowindex == 0) Line(ctx, x, y, fLast, y);
            Line(ctx, x, y, x, y + h);
            if (m_bzslxfymode) {
                DrawBands(ctx, r, fLast);
            } else {
                for (size_t i = 0; i < n; ++i)
                    Line(ctx, edge(i), y, edge(i), y + h);
            }
        }
        Line(ctx, x, y + h, x + fLast, y + h);
    }
    DrawCheckBox(ctx, r);
}

void TableRow::DrawBands(tk::IDrawContext& ctx, const tk::CRect& r, double fLast) {
    const double y = r.origin.y, h = r.size.height;
    auto edge = [this](size_t i) {
        return static_cast<double>(static_cast<float>(m_colWidthArr[i]));
    };
    // Needs at least one column edge, which the caller's bTableGrid test ensures.
    const double c0 = edge(0);
    // The short lines of the split columns run down a third (row 2) or a
    // half (row 1) of the row.
    double fStub = 0;
    // For h 60, row 2 gets lines at 20 and 40 with stubs 20 long; row 1 gets one line at 30 with
    // stubs 30 long. Other rows have no stubs.
    if (nrowindex == 2) {
        fStub = h / 3;
        Line(ctx, c0, y + h / 3, fLast, y + h / 3);
        Line(ctx, c0, y + 2 * h / 3, fLast, y + 2 * h / 3);
    } else if (nrowindex == 1) {
        fStub = h / 2;
        Line(ctx, c0, y + h / 2, fLast, y + h / 2);
    }
    const size_t n = m_colWidthArr.size();
    // Edges after the third get no line in this mode.
    for (size_t i = 0; i < n && i < 3; ++i) {
        const double fEdge = edge(i);
        if (i == 0) {
            Line(ctx, fEdge, y, fEdge, y + h);
            continue;
        }
        // Columns 1 and 2 are cut in thirds: between edges 80 and 200 the stubs stand at 120 and
        // 160.
        const double fLeft = edge(i - 1), fThird = (fEdge - fLeft) / 3;
        if (fStub > 0) {
            Line(ctx, fLeft + fThird, y, fLeft + fThird, y + fStub);
            Line(ctx, fLeft + 2 * fThird, y, fLeft + 2 * fThird, y + fStub);
        }
        if (i == 2) {
            Line(ctx, fEdge, y, fEdge, y + h);
        } else if (fStub > 0) {
            // The second column's edge is a stub in rows 1 and 2, full height in row 0 and absent
            // in later rows.
            Line(ctx, fEdge, y, fEdge, y + fStub);
        } else if (nrowindex == 0) {
            Line(ctx, fEdge, y, fEdge, y + h);
        }
    }
}

void TableRow::DrawCheckBox(tk::IDrawContext& ctx, const tk::CRect& r) {
    if (!m_bcheckboxflag) return;
    const double t = static_cast<float>((r.size.height - kCheckBoxSize) / 2);
    if (m_ckboxcolor) {
        ctx.SetStrokeColor(*m_ckboxcolor);
        ctx.SetLineWidth(kLineWidth);
        ctx.StrokeRect(tk::CRect(kCheckBoxLeft, t, kCheckBoxSize, kCheckBoxSize));
    }
    // The empty box is already drawn by now, so a row without a delegate shows it unticked.
    if (m_delegate == nullptr || !m_delegate->IsRowSelflag(nrowindex)) return;
    // A failed row gets a cross, but without a fail colour it falls through to the ordinary tick.
    if (m_delegate->IsRowSelflag_Fail(nrowindex) && m_ckselcolor_fail) {
        ctx.SetStrokeColor(*m_ckselcolor_fail);
        ctx.SetLineWidth(kLineWidth);
        Line(ctx, 7, t + 2, 18, t + 13);
        Line(ctx, 7, t + 13, 18, t + 2);
        return;
    }
    if (!m_ckselcolor) return;
    ctx.SetStrokeColor(*m_ckselcolor);
    ctx.SetLineWidth(1);
    ctx.BeginPath();
    if (ContextMoveToPointIfValid(ctx, 6, t + 7.5)) {
        ContextAddLineToPointIfValid(ctx, 12.5, t + 14);
        ContextAddLineToPointIfValid(ctx, 19, t + 1);
    }
    ctx.StrokePath();
}

void TableRow::DrawSelectionInRect(tk::IDrawContext& ctx, const tk::CRect& r) {
    if (!m_selcolor) return;
    // With check boxes, being selected is not enough: the delegate must also name this row.
    if (m_bcheckboxflag && (m_delegate == nullptr || !m_delegate->IsEndSelflag(nrowindex))) return;
    ctx.SetLineJoin(tk::kLineJoinRound);
    ctx.SetShouldAntialias(false);
    ctx.SetStrokeColor(*m_selcolor);
    const double x = static_cast<float>(r.origin.x), y = r.MaxY();
    // Lies on the row's bottom grid line and covers it, and runs the full width even where the
    // grid stops at the last column.
    Line(ctx, x, y, r.origin.x + r.size.width, y);
}

// --- NSQimHeaderView ---------------------------------------------------------------

NSQimHeaderView::NSQimHeaderView(const tk::CRect& frame) : tk::CTableHeaderView(frame) {}

void NSQimHeaderView::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    tk::CTableHeaderView::DrawRect(ctx, rDirty);
    // Without a back colour the base's header stays as drawn; otherwise the fill covers its
    // titles, which are then drawn again below.
    if (!m_backcolor) return;
    ctx.SetFillColor(*m_backcolor);
    ctx.FillRect(rDirty);
    tk::CTableView* pTable = TableView();
    if (pTable == nullptr) return;
    const auto& columns = pTable->TableColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        const tk::CTableColumn& column = *columns[i];
        if (column.IsHidden() || column.Title().empty()) continue;
        // i counts hidden columns too, so it stays the table's own column index.
        const tk::CRect c = pTable->RectOfColumn(static_cast<int>(i));
        // The title's style is the one its first character has.
        tk::CTextStyle style = column.HeaderStyle();
        if (const tk::CTextRun* pRun = column.HeaderStyledTitle().RunAt(0)) {
            style.font = pRun->font;
            style.color = pRun->color;
        }
        // Leaves 2 points above and below: a height of 28 gives 24. A column under 4 high gets 0,
        // not a negative height.
        const double fHeight = c.Height() - 4 > 0 ? c.Height() - 4 : 0;
        ctx.DrawText(column.Title(), tk::CRect(c.MinX(), 2, c.Width(), fHeight), style);
    }
}
