/*
 * Lays its subviews out as panes along one axis with a thin divider between neighbours. Each
 * layout builds a list of pane sizes, holds it within the limits through ClampDivider, and hands
 * it to Place, which sets the frames and the cursor rectangles. The pane frames are the only
 * record of the current sizes: divider positions, dragging and resizing read them back from there.
 * A mouse press near a divider is claimed by HitTest, and the drag then goes through SetPosition.
 */
#include "platform/ui/controls/SplitView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/MainThread.h"

namespace tk {

namespace {
constexpr double kUnlimited = std::numeric_limits<double>::infinity();
const CColor kDividerColor = CColor::White(0.75);
}  // namespace

CSplitView::CSplitView(const CRect& frame) : CView(frame) {}

void CSplitView::SetVertical(bool bVertical) {
    TK_CHECK_MAIN_THREAD();
    if (bVertical == m_bVertical) return;
    m_bVertical = bVertical;
    AdjustSubviews();
}

void CSplitView::SetMinimumPaneSize(int nPane, double fSize) {
    TK_CHECK_MAIN_THREAD();
    // Written as a negated comparison so that NaN is refused too. Infinity passes, which as a
    // maximum means no limit.
    if (nPane < 0 || !(fSize >= 0)) return;
    // The pane need not exist yet. Setting pane 2 first fills entries 0 and 1 with the default,
    // which stands for no minimum.
    if (m_min.size() <= size_t(nPane)) m_min.resize(size_t(nPane) + 1, 0);
    m_min[size_t(nPane)] = fSize;
}

void CSplitView::SetMaximumPaneSize(int nPane, double fSize) {
    TK_CHECK_MAIN_THREAD();
    if (nPane < 0 || !(fSize >= 0)) return;
    if (m_max.size() <= size_t(nPane)) m_max.resize(size_t(nPane) + 1, kUnlimited);
    m_max[size_t(nPane)] = fSize;
}

double CSplitView::MinimumPaneSize(int nPane) const {
    return nPane >= 0 && size_t(nPane) < m_min.size() ? m_min[size_t(nPane)] : 0;
}

double CSplitView::MaximumPaneSize(int nPane) const {
    return nPane >= 0 && size_t(nPane) < m_max.size() ? m_max[size_t(nPane)] : kUnlimited;
}

double CSplitView::Extent() const {
    return m_bVertical ? Bounds().Width() : Bounds().Height();
}

std::vector<double> CSplitView::PaneSizes() const {
    std::vector<double> sizes;
    for (const auto& p : Subviews())
        sizes.push_back(m_bVertical ? p->Frame().Width() : p->Frame().Height());
    return sizes;
}

// Sizes are matched to the panes that remain, so the list has no entry for pSkip. In bounds 101
// wide, sizes 50 and 50 put the first pane at 0 to 50, the divider at 50 to 51 and the second pane
// at 51 to 101.
void CSplitView::Place(const std::vector<double>& sizes, const CView* pSkip) {
    TRef<CSplitView> keep(this);  // panes re-run their layouts from SetFrame
    CRect b = Bounds();
    double at = m_bVertical ? b.MinX() : b.MinY();
    size_t i = 0;
    // Cursor rectangles follow the dividers, so the old set goes before the loop adds one for each
    // new position.
    RemoveAllCursorRects();
    // A copy: a pane's SetFrame may change the tree.
    for (auto& p : std::vector<TRef<CView>>(Subviews())) {
        if (p.get() == pSkip) continue;
        // Clashing limits can make ClampDivider yield a negative size, for instance -50 when a
        // minimum of 150 meets two panes with 100 between them. Such a pane gets size 0, as does
        // one with no entry.
        double s = i < sizes.size() ? std::max(0.0, sizes[i]) : 0;
        if (i > 0) {
            CRect rDivider = m_bVertical ? CRect(at, b.MinY(), kDividerThickness, b.Height())
                                         : CRect(b.MinX(), at, b.Width(), kDividerThickness);
            CRect rGrab =
                m_bVertical ? rDivider.Inset(-kDividerGrab, 0) : rDivider.Inset(0, -kDividerGrab);
            AddCursorRect(rGrab, m_bVertical ? kCursorResizeLeftRight : kCursorResizeUpDown);
            at += kDividerThickness;
        }
        p->SetFrame(m_bVertical ? CRect(at, b.MinY(), s, b.Height())
                                : CRect(b.MinX(), at, b.Width(), s));
        at += s;
        ++i;
    }
    SetNeedsDisplay();
}

void CSplitView::Divide(const CView* pSkip) {
    // A pane on its way out is still among the subviews, so it is taken off the count. For three
    // panes in 302, each gets (302 - 2) / 3 = 100.
    int n = NumberOfPanes() - (pSkip ? 1 : 0);
    if (n <= 0) {
        RemoveAllCursorRects();
        return;
    }
    double fEach = std::max(0.0, (Extent() - (n - 1) * kDividerThickness) / n);
    std::vector<double> sizes(size_t(n), fEach);
    // The equal division, held within the panes' limits.
    ClampAll(&sizes);
    Place(sizes, pSkip);
}

// Goes from the first divider to the last, each one trading room only between its two neighbours.
// Sizes 100, 100, 100 with a minimum of 150 on pane 0 become 150, 50, 100, and the next divider
// then starts from the 50.
void CSplitView::ClampAll(std::vector<double>* pSizes) const {
    std::vector<double>& sizes = *pSizes;
    for (size_t d = 0; d + 1 < sizes.size(); ++d) {
        double fAt = 0;
        for (size_t i = 0; i <= d; ++i)
            fAt += sizes[i] + (i ? kDividerThickness : 0);
        // Sizes within their limits are kept as they are, free of the
        // rounding that placing the divider again would bring.
        std::vector<double> clamped = sizes;
        ClampDivider(&clamped, int(d), fAt);
        // Comparing pane d alone is enough, because pane d + 1 takes up whatever d gives or gains.
        if (std::abs(clamped[d] - sizes[d]) > 1e-9) sizes = clamped;
    }
}

void CSplitView::AdjustSubviews() {
    TK_CHECK_MAIN_THREAD();
    Divide(nullptr);
}

void CSplitView::DidAddSubview(CView* pSubview) {
    CView::DidAddSubview(pSubview);
    Divide(nullptr);
}

void CSplitView::WillRemoveSubview(CView* pSubview) {
    CView::WillRemoveSubview(pSubview);
    auto it = std::find(Subviews().begin(), Subviews().end(), pSubview);
    // The limits are erased before Divide runs, so that its sizes, which leave this pane out, line
    // up with the limits by index.
    size_t n = size_t(it - Subviews().begin());
    // The limits of the panes after it move up with them.
    if (n < m_min.size()) m_min.erase(m_min.begin() + std::ptrdiff_t(n));
    if (n < m_max.size()) m_max.erase(m_max.begin() + std::ptrdiff_t(n));
    // Divider numbers shift with the panes, so a drag in progress cannot go on with its old
    // number.
    m_nDragging = -1;
    Divide(pSubview);
}

// fPosition counts from the start of the split view, not in its coordinates. The sum of the two
// sizes is kept. With sizes 100 and 100 and minimums 30 and 40, fEnd is 201, lo is 30 and hi is
// 201 - 1 - 40 = 160, so a position of 180 gives 160 and 40.
void CSplitView::ClampDivider(std::vector<double>* pSizes, int nDivider, double fPosition) const {
    std::vector<double>& sizes = *pSizes;
    if (nDivider < 0 || size_t(nDivider) + 1 >= sizes.size()) return;
    size_t d = size_t(nDivider);
    double fStart = 0;  // where pane d starts
    for (size_t i = 0; i < d; ++i)
        fStart += sizes[i] + kDividerThickness;
    // Where pane d + 1 ends: the two panes share what lies between.
    double fEnd = fStart + sizes[d] + kDividerThickness + sizes[d + 1];
    double lo = std::max({fStart, fStart + MinimumPaneSize(nDivider),
                          fEnd - kDividerThickness - MaximumPaneSize(nDivider + 1)});
    double hi = std::min({fEnd - kDividerThickness, fStart + MaximumPaneSize(nDivider),
                          fEnd - kDividerThickness - MinimumPaneSize(nDivider + 1)});
    double p = std::max(lo, std::min(fPosition, hi));  // lo when the limits clash
    sizes[d] = p - fStart;
    sizes[d + 1] = fEnd - kDividerThickness - p;
}

double CSplitView::PositionOfDivider(int nDivider) const {
    if (nDivider < 0 || nDivider + 1 >= NumberOfPanes()) return 0;
    const CRect& f = Subviews()[size_t(nDivider)]->Frame();
    return m_bVertical ? f.MaxX() : f.MaxY();
}

void CSplitView::SetPosition(double fPosition, int nDivider) {
    TK_CHECK_MAIN_THREAD();
    if (nDivider < 0 || nDivider + 1 >= NumberOfPanes() || !std::isfinite(fPosition)) return;
    std::vector<double> sizes = PaneSizes();
    // Divider positions are in the split view's coordinates, while ClampDivider counts from 0.
    double fOrigin = m_bVertical ? Bounds().MinX() : Bounds().MinY();
    ClampDivider(&sizes, nDivider, fPosition - fOrigin);
    Place(sizes);
}

CRect CSplitView::DividerRect(int nDivider) const {
    if (nDivider < 0 || nDivider + 1 >= NumberOfPanes()) return CRect();
    CRect b = Bounds();
    double p = PositionOfDivider(nDivider);
    return m_bVertical ? CRect(p, b.MinY(), kDividerThickness, b.Height())
                       : CRect(b.MinX(), p, b.Width(), kDividerThickness);
}

void CSplitView::ResizeSubviewsWithOldSize(CSize oldSize) {
    int n = NumberOfPanes();
    if (n == 0) return;
    double fDividers = (n - 1) * kDividerThickness;
    double fOld = (m_bVertical ? oldSize.width : oldSize.height) - fDividers;
    double fNew = Extent() - fDividers;
    std::vector<double> sizes = PaneSizes();
    double fSum = 0;
    for (double s : sizes)
        fSum += s;
    if (!(fOld > 0) || !(fSum > 0)) {  // nothing to scale from: the first division
        Divide(nullptr);
        return;
    }
    // Scales by the actual sum of the sizes, so the panes fill the new room even if they did not
    // fill the old one. Sizes 100 and 200 in a new extent of 601 become 200 and 400, the divider
    // taking the other 1.
    for (double& s : sizes)
        s = s * fNew / fSum;
    ClampAll(&sizes);
    Place(sizes);
}

int CSplitView::DividerAt(CPoint pt) const {
    for (int d = 0; d + 1 < NumberOfPanes(); ++d) {
        double p = PositionOfDivider(d);
        double a = Along(pt);
        // The reach equals the cursor rectangle from Place: a divider at 50 is grabbed from 47 up
        // to but not including 54. Where two reaches overlap, the earlier divider wins.
        if (a >= p - kDividerGrab && a < p + kDividerThickness + kDividerGrab &&
            MouseInRect(pt, Bounds()))
            return d;
    }
    return -1;
}

CView* CSplitView::HitTest(CPoint pt) {
    CView* p = CView::HitTest(pt);
    if (p == nullptr || p == this) return p;
    // The point arrives in the superview's coordinates, while DividerAt works in this view's own.
    // Without this step the panes would take presses in the grab zone beside the divider.
    CPoint ptLocal = TransformToSuperview().Inverted().Apply(pt);
    return DividerAt(ptLocal) >= 0 ? this : p;
}

void CSplitView::MouseDown(const CEvent& e) {
    CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    m_nDragging = DividerAt(pt);
    if (m_nDragging < 0) {
        CView::MouseDown(e);
        return;
    }
    // Keeps the divider from jumping to the pointer. A press at 52 on a divider at 50 stores 2, so
    // dragging to 80 asks for 78.
    m_fGrabOffset = Along(pt) - PositionOfDivider(m_nDragging);
}

void CSplitView::MouseDragged(const CEvent& e) {
    if (m_nDragging < 0) {
        CView::MouseDragged(e);
        return;
    }
    SetPosition(Along(ConvertPointFromView(e.ptWindow, nullptr)) - m_fGrabOffset, m_nDragging);
}

void CSplitView::MouseUp(const CEvent& e) {
    if (m_nDragging < 0) {
        CView::MouseUp(e);
        return;
    }
    m_nDragging = -1;
}

void CSplitView::DrawRect(IDrawContext& ctx, const CRect&) {
    ctx.SetFillColor(kDividerColor);
    for (int d = 0; d + 1 < NumberOfPanes(); ++d)
        ctx.FillRect(DividerRect(d));
}

}  // namespace tk
