// The two layouts of CView: autoresizing masks and edge relations.
#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/ui/MainThread.h"
#include "platform/ui/View.h"

namespace tk {

namespace {

std::atomic<uint64_t> g_nNextRuleSerial{1};

// Splits nDelta over the parts whose flag is set, in proportion to their
// sizes (evenly when all of them are zero).
void Distribute(double fDelta, const double (&part)[3], const bool (&flex)[3], double (&out)[3]) {
    // For fDelta 30 and parts 10, 40 and 50 with the first and last flexible, the flexible total
    // is 60, so the result is 15, 40 and 75. A total below zero, possible when a view overhangs
    // its superview, also takes the even split.
    double fTotal = 0;
    int nFlex = 0;
    for (int i = 0; i < 3; ++i) {
        out[i] = part[i];
        if (flex[i]) {
            fTotal += part[i];
            ++nFlex;
        }
    }
    if (nFlex == 0) return;
    for (int i = 0; i < 3; ++i)
        if (flex[i]) out[i] += fTotal > 0 ? fDelta * part[i] / fTotal : fDelta / nFlex;
}

// A rectangle in the superview's visual space: origin at the top left of the
// bounds, y growing down.
struct CVisual {
    double x, y, w, h;
    double Edge(ELayoutEdge nEdge) const {
        switch (nEdge) {
            case kEdgeLeft:
                return x;
            case kEdgeRight:
                return x + w;
            case kEdgeTop:
                return y;
            case kEdgeBottom:
                return y + h;
            case kEdgeWidth:
                return w;
            case kEdgeHeight:
                return h;
            case kEdgeCenterX:
                return x + w / 2;
            case kEdgeCenterY:
                return y + h / 2;
            default:
                return 0;
        }
    }
};

}  // namespace

void CView::ResizeSubviewsWithOldSize(CSize oldSize) {
    if (!m_bAutoresizesSubviews) return;
    // The copy holds references and keeps the loop valid if the subviews change meanwhile; a view
    // that has left this parent is skipped.
    for (auto& pSub : std::vector<TRef<CView>>(m_subviews))
        if (pSub->m_pSuperview == this) pSub->ResizeWithOldSuperviewSize(oldSize);
}

void CView::ResizeWithOldSuperviewSize(CSize oldSize) {
    if (m_autoresizing.IsEmpty() || m_pSuperview == nullptr) return;
    // The superview must already have its new frame; oldSize is the only record of the one before.
    CSize newSize = m_pSuperview->m_frame.size;
    const CRect& f = m_frame;
    double h[3], v[3];
    // Near margin, size and far margin add up to the old width. A view at 20, 100 wide in 200,
    // with only its width flexible, becomes 20, 160 and 80 when the superview grows to 260. The
    // far margin is not needed for the frame.
    Distribute(newSize.width - oldSize.width,
               {f.origin.x, f.size.width, oldSize.width - f.origin.x - f.size.width},
               {m_autoresizing.Has(kResizeMinXMargin), m_autoresizing.Has(kResizeWidth),
                m_autoresizing.Has(kResizeMaxXMargin)},
               h);
    Distribute(newSize.height - oldSize.height,
               {f.origin.y, f.size.height, oldSize.height - f.origin.y - f.size.height},
               {m_autoresizing.Has(kResizeMinYMargin), m_autoresizing.Has(kResizeHeight),
                m_autoresizing.Has(kResizeMaxYMargin)},
               v);
    SetFrame(CRect(h[0], v[0], h[1], v[1]));
}

void CView::AddLayoutRule(ELayoutEdge nEdge, CView* pRelated, ELayoutEdge nRelEdge,
                          double fConstant) {
    TK_CHECK_MAIN_THREAD();
    m_rules.push_back({nEdge, pRelated, nRelEdge, fConstant, g_nNextRuleSerial.fetch_add(1)});
    if (m_pSuperview) m_pSuperview->m_bNeedsLayout = true;
}

void CView::RemoveLayoutRules() {
    m_rules.clear();
}

void CView::ForgetRulesAbout(const CView* pView) {
    for (auto& pSub : m_subviews)
        std::erase_if(pSub->m_rules, [&](const CRule& r) { return r.pRelated == pView; });
}

void CView::Layout() {
    // Cleared first, so a request made during the pass survives for the next LayoutIfNeeded.
    m_bNeedsLayout = false;
    // Children in the order their first rule was made.
    std::vector<std::pair<uint64_t, TRef<CView>>> order;
    for (auto& pSub : m_subviews)
        if (!pSub->m_rules.empty()) order.emplace_back(pSub->m_rules.front().nSerial, pSub);
    // The order matters because ApplyRules reads a sibling's current frame: a child tied to a
    // sibling ruled earlier sees its new place, one tied to a sibling ruled later sees the old.
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [nSerial, pChild] : order)
        if (pChild->m_pSuperview == this) ApplyRules(pChild);
}

void CView::SetNeedsLayout() {
    TK_CHECK_MAIN_THREAD();
    m_bNeedsLayout = true;
}

void CView::LayoutIfNeeded() {
    TK_CHECK_MAIN_THREAD();
    if (m_bNeedsLayout) Layout();
    for (auto& pSub : std::vector<TRef<CView>>(m_subviews))
        pSub->LayoutIfNeeded();
}

void CView::ApplyRules(CView* pChild) {
    const CRect b = Bounds();
    const bool bFlipped = IsFlipped();
    auto ToVisual = [&](const CRect& r) {
        // Unflipped views measure y from the bottom: in bounds 100 high from 0, a frame at 10 with
        // height 20 has its visual top at 70.
        double y = bFlipped ? r.origin.y - b.origin.y : b.MaxY() - (r.origin.y + r.size.height);
        return CVisual{r.origin.x - b.origin.x, y, r.size.width, r.size.height};
    };

    std::optional<double> edge[8];
    for (const CRule& rule : pChild->m_rules) {
        if (rule.nEdge < kEdgeLeft || rule.nEdge > kEdgeCenterY) continue;
        double fBase = 0;
        if (rule.pRelated == this) {
            fBase = CVisual{0, 0, b.size.width, b.size.height}.Edge(rule.nRelEdge);
        } else if (rule.pRelated != nullptr) {
            if (rule.pRelated->m_pSuperview != this) continue;  // not a sibling any more
            fBase = ToVisual(rule.pRelated->m_frame).Edge(rule.nRelEdge);
        }
        // Without a related view fBase is 0 and the constant stands alone, as for a fixed width. A
        // later rule for the same edge replaces an earlier one.
        edge[rule.nEdge] = fBase + rule.fConstant;
    }

    // Starting from the current frame lets an axis without rules keep its place and size.
    CVisual cur = ToVisual(pChild->m_frame);
    auto Solve = [](std::optional<double> lo, std::optional<double> hi, std::optional<double> size,
                    std::optional<double> mid, double* pPos, double* pSize) {
        // The size is settled first, as the far edge and the centre need it. An explicit size
        // beats the span of two edges; the near edge beats the far one, which beats the centre.
        // Left 10, right 110 and width 80 give x 10, but without the left rule x is 30.
        if (size)
            *pSize = *size;
        else if (lo && hi)
            *pSize = *hi - *lo;
        if (lo)
            *pPos = *lo;
        else if (hi)
            *pPos = *hi - *pSize;
        else if (mid)
            *pPos = *mid - *pSize / 2;
    };
    Solve(edge[kEdgeLeft], edge[kEdgeRight], edge[kEdgeWidth], edge[kEdgeCenterX], &cur.x, &cur.w);
    Solve(edge[kEdgeTop], edge[kEdgeBottom], edge[kEdgeHeight], edge[kEdgeCenterY], &cur.y, &cur.h);

    double y = bFlipped ? cur.y + b.origin.y : b.MaxY() - cur.y - cur.h;
    pChild->SetFrame(CRect(cur.x + b.origin.x, y, cur.w, cur.h));
}

}  // namespace tk
