/*
 * Maintains the tree of views and carries changes up and drawing down through it. A superview
 * holds references to its subviews, while the way back up is a plain pointer that has to be
 * cleared on removal. A change marks a rectangle, which is clipped and converted level by level
 * until it reaches the window; drawing later descends from back to front, and hit testing searches
 * from front to back. Hooks and observers called on the way may change the tree, so the code
 * around them holds references, walks copies of the subview list and checks the links again.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "platform/ui/MainThread.h"
#include "platform/ui/Window.h"

namespace tk {

namespace {

// Starts at 1 because ToolTipAt reports tag 0 for the view's own tip.
std::atomic<int> g_nNextToolTipTag{1};

// Whether pt lies in r for a coordinate space of that flippedness: the
// visual top edge belongs to the rectangle, the visual bottom edge does not.
bool InRect(CPoint pt, const CRect& rc, bool bFlipped) {
    CRect r = rc.Standardized();
    if (!(pt.x >= r.MinX() && pt.x < r.MaxX())) return false;
    // With y from 0 to 10, a flipped space takes 0 and leaves out 10, an unflipped one the
    // reverse. A point on the edge shared by two stacked rectangles thus hits just one of them.
    return bFlipped ? pt.y >= r.MinY() && pt.y < r.MaxY() : pt.y > r.MinY() && pt.y <= r.MaxY();
}

}  // namespace

CView::CView(const CRect& frame) : m_frame(frame) {}

CView::~CView() {
    // Others may still hold references to the subviews and areas, so their pointers back to this
    // view are cleared before it goes.
    for (auto& pSub : m_subviews) {
        pSub->m_pSuperview = nullptr;
        pSub->m_rules.clear();  // they may name this view or a sibling
    }
    for (auto& pArea : m_trackingAreas)
        pArea->m_pView = nullptr;
}

// --- geometry ---

void CView::SetFrame(const CRect& frame) {
    TK_CHECK_MAIN_THREAD();
    if (frame == m_frame) return;
    // The old area has to be marked before m_frame changes. It is in the superview's coordinates,
    // or in the window's for the topmost view, hence the two routes.
    CRect old = m_frame;
    if (m_pSuperview)
        m_pSuperview->InvalidateInWindow(old);
    else if (m_pWindow)
        m_pWindow->Invalidate(old);
    m_frame = frame;
    // A pure move leaves the subviews alone, as their frames are relative to this view. On a
    // resize, one Layout call serves all subviews, however many of them have rules.
    if (!(old.size == frame.size)) {
        ResizeSubviewsWithOldSize(old.size);
        for (auto& pSub : m_subviews) {
            if (pSub->HasLayoutRules()) {
                Layout();
                break;
            }
        }
    }
    SetNeedsDisplay();
    if (Window()) UpdateTrackingAreas();
    // Told last, so the superview sees the new frame with the subviews already arranged.
    if (m_pSuperview) m_pSuperview->SubviewFrameDidChange(this);
}

void CView::SubviewFrameDidChange(CView*) {}

void CView::SetBoundsOrigin(CPoint pt) {
    TK_CHECK_MAIN_THREAD();
    if (pt == m_ptBoundsOrigin) return;
    // The frame stays where it is; TransformToSuperview subtracts this origin, so the content
    // shifts under it.
    m_ptBoundsOrigin = pt;
    SetNeedsDisplay();
}

void CView::SetFlipped(bool bFlipped) {
    TK_CHECK_MAIN_THREAD();
    if (bFlipped == m_bFlipped) return;
    m_bFlipped = bFlipped;
    SetNeedsDisplay();
}

// --- opacity, visibility, tag ---

void CView::SetAlphaValue(double fAlpha) {
    TK_CHECK_MAIN_THREAD();
    fAlpha = std::clamp(fAlpha, 0.0, 1.0);
    if (fAlpha == m_fAlphaValue) return;
    m_fAlphaValue = fAlpha;
    SetNeedsDisplay();
}

void CView::SetAlpha(float fAlpha) {
    TK_CHECK_MAIN_THREAD();
    // Keeps the value as given, while SetAlphaValue clamps the one used for drawing: 1.5 is stored
    // here as 1.5 but draws as 1.
    m_fAlpha = fAlpha;
    SetAlphaValue(fAlpha);
}

void CView::SetBackgroundColor(const CColor& color) {
    TK_CHECK_MAIN_THREAD();
    if (color == m_background) return;
    m_background = color;
    SetNeedsDisplay();
}

void CView::SetHidden(bool bHidden) {
    TK_CHECK_MAIN_THREAD();
    if (bHidden == m_bHidden) return;
    TRef<CView> keep(this);  // the hooks may take the view out of the tree
    // Mark while visible, so that the area the view leaves is repainted.
    if (bHidden) SetNeedsDisplay();
    m_bHidden = bHidden;
    if (!bHidden) SetNeedsDisplay();
    // Under a hidden ancestor nothing changes on screen.
    if (!(m_pSuperview && m_pSuperview->IsHiddenOrHasHiddenAncestor())) TellHidden(bHidden);
}

void CView::TellHidden(bool bHidden) {
    if (bHidden)
        ViewDidHide();
    else
        ViewDidUnhide();
    // The copy keeps the walk and the views valid if a hook changes the list. Subviews hidden in
    // their own right are skipped with all below them, since nothing changes for them, and so are
    // those a hook has moved elsewhere.
    for (auto& pSub : std::vector<TRef<CView>>(m_subviews))
        if (!pSub->m_bHidden && pSub->m_pSuperview == this) pSub->TellHidden(bHidden);
}

void CView::ViewDidHide() {}
void CView::ViewDidUnhide() {}

bool CView::IsHiddenOrHasHiddenAncestor() const {
    for (const CView* p = this; p; p = p->m_pSuperview)
        if (p->m_bHidden) return true;
    return false;
}

// Searches depth first, this view before its subviews and back ones before front ones; the first
// match wins when tags repeat.
CView* CView::ViewWithTag(int nTag) {
    if (m_nTag == nTag) return this;
    for (auto& pSub : m_subviews)
        if (CView* p = pSub->ViewWithTag(nTag)) return p;
    return nullptr;
}

// --- the tree ---

bool CView::IsDescendantOf(const CView* pView) const {
    for (const CView* p = this; p; p = p->m_pSuperview)
        if (p == pView) return true;
    return false;
}

// The topmost view's pointer is the one that counts, so attaching a subtree changes the answer for
// all its views at once.
CWindow* CView::Window() const {
    const CView* p = this;
    while (p->m_pSuperview)
        p = p->m_pSuperview;
    return p->m_pWindow;
}

void CView::BeginSubviewOrder() {
    TK_CHECK_MAIN_THREAD();
    // Batches nest: the outermost call alone records the order, and the matching last End compares
    // with it.
    if (m_nOrderBatch++ != 0) return;
    m_orderBefore.clear();
    for (const TRef<CView>& p : m_subviews)
        m_orderBefore.push_back(p.get());
}

void CView::EndSubviewOrder() {
    TK_CHECK_MAIN_THREAD();
    // An End without a Begin is ignored. Reorders that cancel out, such as raising a view and
    // putting it back, cause no repaint.
    if (m_nOrderBatch == 0 || --m_nOrderBatch != 0) return;
    bool bSame = m_orderBefore.size() == m_subviews.size();
    for (size_t i = 0; bSame && i < m_subviews.size(); ++i)
        bSame = m_subviews[i].get() == m_orderBefore[i];
    m_orderBefore.clear();
    if (!bSame) SetNeedsDisplay();
}

void CView::AddSubview(CView* pView) {
    AddSubview(pView, kPlaceAbove, nullptr);
}

void CView::AddSubview(CView* pView, EPlacement nPlacement, CView* pRelative) {
    TK_CHECK_MAIN_THREAD();
    // A view counts as its own descendant, so this also refuses adding a view to itself.
    if (pView == nullptr || IsDescendantOf(pView)) return;  // no cycles
    TRef<CView> keep(pView);
    auto Insert = [&] {
        // Without a relative view there is nothing to look for (a search
        // for null would walk every subview).
        auto it = pRelative != nullptr ? std::find(m_subviews.begin(), m_subviews.end(), pRelative)
                                       : m_subviews.end();
        // A relative view that is not a subview here counts as none given. In [A, B, C], placing X
        // above B gives [A, B, X, C], and below B gives [A, X, B, C].
        if (it == m_subviews.end())
            it = nPlacement == kPlaceBelow ? m_subviews.begin() : m_subviews.end();
        else if (nPlacement != kPlaceBelow)
            ++it;
        m_subviews.insert(it, keep);
    };
    if (pView->m_pSuperview == this) {  // reorder only
        if (pRelative == pView) return;
        if (pRelative == nullptr && nPlacement != kPlaceBelow) {
            // To the front, the common reorder, often of a view near the
            // front already: searched from the front end, one pass.
            auto at = std::find(m_subviews.rbegin(), m_subviews.rend(), pView).base() - 1;
            const bool bMoved = at + 1 != m_subviews.end();
            // Moves the view to the end and keeps the others in order: raising B in [A, B, C, D]
            // gives [A, C, D, B].
            std::rotate(at, at + 1, m_subviews.end());
            if (m_nOrderBatch == 0 && bMoved) pView->SetNeedsDisplay();
            return;
        }
        auto at = std::find(m_subviews.begin(), m_subviews.end(), pView);
        // Kept as an index, because the erase and the insert invalidate iterators.
        const auto nWas = at - m_subviews.begin();
        m_subviews.erase(at);
        Insert();
        // A view already in its place needs no new frame; within a run of
        // reorders the run's end decides.
        if (m_nOrderBatch == 0 &&
            std::find(m_subviews.begin(), m_subviews.end(), pView) - m_subviews.begin() != nWas)
            pView->SetNeedsDisplay();
        return;
    }
    CWindow* pOldWindow = pView->Window();
    CWindow* pNewWindow = Window();
    // Moves within one window send no appearance steps.
    const bool bWasOnScreen = pOldWindow != pNewWindow && pView->IsOnScreen();
    if (bWasOnScreen) {
        pView->TellAppearance(EAppearanceStep::kWillDisappear);
        // The observers may have moved either view meanwhile.
        if (pView->m_pSuperview == this || IsDescendantOf(pView)) return;
        // Read again, as the observers may have changed either window.
        pOldWindow = pView->Window();
        pNewWindow = Window();
    }
    // Sent while the view is still in its old place, so Window() gives the old window during the
    // hook.
    if (pOldWindow != pNewWindow) pView->ViewWillMoveToWindow(pNewWindow);
    if (pView->m_pSuperview) pView->m_pSuperview->Detach(pView);
    Insert();
    // Set before MoveToWindow, whose hooks find the new window by walking up this link.
    pView->m_pSuperview = this;
    if (pOldWindow != pNewWindow) pView->MoveToWindow(pNewWindow);
    pView->ViewDidMoveToSuperview();
    pView->SetNeedsDisplay();
    DidAddSubview(pView);
    // The second condition covers observers that made the two windows equal: the view was told it
    // will disappear, so the steps that follow are still owed.
    if (pOldWindow != pNewWindow || bWasOnScreen) pView->AppearanceAfterMove(bWasOnScreen);
}

void CView::DidAddSubview(CView*) {}
void CView::WillRemoveSubview(CView*) {}

void CView::RemoveFromSuperview() {
    TK_CHECK_MAIN_THREAD();
    if (m_pSuperview == nullptr) return;
    // Keeps the view alive through the hooks that run after Detach.
    TRef<CView> keep(this);  // the superview's reference may be the last
    const bool bWasOnScreen = IsOnScreen();
    if (bWasOnScreen) {
        TellAppearance(EAppearanceStep::kWillDisappear);
        if (m_pSuperview == nullptr) return;  // its observer took it out already
    }
    CWindow* pOldWindow = Window();
    if (pOldWindow) ViewWillMoveToWindow(nullptr);
    m_pSuperview->Detach(this);
    // Runs after the link is cut, so Window() no longer leads to the old window in these hooks.
    if (pOldWindow) MoveToWindow(nullptr);
    ViewDidMoveToSuperview();
    if (bWasOnScreen) AppearanceAfterMove(true);
}

void CView::Detach(CView* pView) {
    if (std::find(m_subviews.begin(), m_subviews.end(), pView) == m_subviews.end()) return;
    WillRemoveSubview(pView);
    // The hook may have changed the subviews.
    auto it = std::find(m_subviews.begin(), m_subviews.end(), pView);
    if (it == m_subviews.end()) return;
    // The area and the window are dealt with while the view is still linked into the tree; the
    // reference and the pointer back go afterwards.
    InvalidateInWindow(pView->m_frame);
    if (CWindow* pWindow = Window()) pWindow->ViewRemoved(pView);
    TRef<CView> keep = *it;
    m_subviews.erase(it);
    pView->m_pSuperview = nullptr;
    // Rules may name former siblings, so the view loses its own, and the views left behind lose
    // those that name it.
    pView->m_rules.clear();
    ForgetRulesAbout(pView);
}

void CView::MoveToWindow(CWindow* pWindow) {
    ViewDidMoveToWindow();
    // The view's own hook comes before those of its subviews, and its tracking areas are updated
    // after theirs. The copied list lets the hooks add or remove subviews.
    for (auto& pSub : std::vector<TRef<CView>>(m_subviews))
        pSub->MoveToWindow(pWindow);
    if (pWindow) UpdateTrackingAreas();
}

void CView::SetWindow(CWindow* pWindow) {
    if (pWindow == m_pWindow) return;
    TRef<CView> keep(this);
    // Taken before m_pWindow changes, since IsOnScreen looks at the current window.
    const bool bWasOnScreen = IsOnScreen();
    if (bWasOnScreen) TellAppearance(EAppearanceStep::kWillDisappear);
    ViewWillMoveToWindow(pWindow);
    m_pWindow = pWindow;
    MoveToWindow(pWindow);
    AppearanceAfterMove(bWasOnScreen);
}

bool CView::IsOnScreen() const {
    CWindow* pWindow = Window();
    return pWindow != nullptr && pWindow->IsVisible();
}

void CView::TellAppearance(EAppearanceStep nStep) {
    TRef<CView> keep(this);
    if (m_pAppearance) m_pAppearance->ViewAppearanceStep(this, nStep);
    // Observers hear of a step from the top down; a subview that one of them has moved away is
    // left out.
    for (auto& pSub : std::vector<TRef<CView>>(m_subviews))
        if (pSub->m_pSuperview == this) pSub->TellAppearance(nStep);
}

void CView::AppearanceAfterMove(bool bWasOnScreen) {
    // Completes the WillDisappear sent before the move. If the new place is not on screen, the
    // sequence ends here.
    if (bWasOnScreen) TellAppearance(EAppearanceStep::kDidDisappear);
    if (!IsOnScreen()) return;
    TellAppearance(EAppearanceStep::kWillAppear);
    // An observer may have taken the view off the screen again.
    if (IsOnScreen()) TellAppearance(EAppearanceStep::kDidAppear);
}

void CView::ViewWillMoveToWindow(CWindow* pWindow) {
    // The walk down is part of this hook, whereas MoveToWindow does it outside
    // ViewDidMoveToWindow.
    for (auto& pSub : m_subviews)
        pSub->ViewWillMoveToWindow(pWindow);
}

void CView::ViewDidMoveToWindow() {}
void CView::ViewDidMoveToSuperview() {}

// --- coordinates ---

CAffine CView::TransformToSuperview() const {
    // Without a superview the outer space is the window's, which counts as unflipped.
    bool bSuperFlipped = m_pSuperview ? m_pSuperview->IsFlipped() : false;
    double tx = m_frame.origin.x - m_ptBoundsOrigin.x;
    if (IsFlipped() == bSuperFlipped)
        return CAffine::Translation(tx, m_frame.origin.y - m_ptBoundsOrigin.y);
    // y' = frame.y + frame.height - (y - bounds.y)
    return {1, 0, 0, -1, tx, m_frame.origin.y + m_frame.size.height + m_ptBoundsOrigin.y};
}

CAffine CView::TransformToWindow() const {
    CAffine t = TransformToSuperview();
    for (const CView* p = m_pSuperview; p; p = p->m_pSuperview)
        t = t.Then(p->TransformToSuperview());
    return t;
}

CPoint CView::ConvertPointFromView(CPoint pt, const CView* pFrom) const {
    // A null view stands for window coordinates here and in the other conversions.
    CPoint ptWindow = pFrom ? pFrom->TransformToWindow().Apply(pt) : pt;
    return TransformToWindow().Inverted().Apply(ptWindow);
}

CPoint CView::ConvertPointToView(CPoint pt, const CView* pTo) const {
    CPoint ptWindow = TransformToWindow().Apply(pt);
    return pTo ? pTo->TransformToWindow().Inverted().Apply(ptWindow) : ptWindow;
}

CRect CView::ConvertRectFromView(const CRect& r, const CView* pFrom) const {
    CAffine t = pFrom ? pFrom->TransformToWindow() : CAffine();
    return t.Then(TransformToWindow().Inverted()).ApplyToRect(r);
}

CRect CView::ConvertRectToView(const CRect& r, const CView* pTo) const {
    CAffine t = TransformToWindow();
    if (pTo) t = t.Then(pTo->TransformToWindow().Inverted());
    return t.ApplyToRect(r);
}

bool CView::MouseInRect(CPoint pt, const CRect& r) const {
    return InRect(pt, r, IsFlipped());
}

// --- drawing ---

void CView::DrawRect(IDrawContext&, const CRect&) {}

void CView::InvalidateInWindow(const CRect& rLocal) {
    CWindow* pWindow = Window();
    if (pWindow == nullptr || rLocal.IsEmpty()) return;
    // Each view draws clipped to its bounds, so only the part that shows
    // through this view and every view above it can change on screen (a row
    // scrolled out of a clip view must not dirty the header above it).
    CRect r = rLocal.Intersection(Bounds());
    for (const CView* p = this; !r.IsEmpty(); p = p->m_pSuperview) {
        // On entry r is in p's coordinates, afterwards in its superview's; at the topmost view the
        // result is in window coordinates. A row at y 120 under a clip view with bounds from 0 to
        // 100 ends up empty here and marks nothing.
        r = p->TransformToSuperview().ApplyToRect(r);
        if (p->m_pSuperview == nullptr) break;
        r = r.Intersection(p->m_pSuperview->Bounds());
    }
    if (!r.IsEmpty()) pWindow->Invalidate(r);
}

void CView::SetNeedsDisplay(bool bNeeds) {
    TK_CHECK_MAIN_THREAD();
    m_bNeedsDisplay = bNeeds;
    // Clearing the flag leaves the kept image and the count of marks alone.
    if (!bNeeds) return;
    // PaintKeptImage compares this count before and after drawing to notice a mark made meanwhile.
    ++m_nMarks;
    m_pKeptImage = nullptr;
    InvalidateInWindow(Bounds());
}

void CView::SetNeedsDisplayInRect(const CRect& r) {
    TK_CHECK_MAIN_THREAD();
    m_bNeedsDisplay = true;
    ++m_nMarks;
    // Even a partial mark drops the whole image, as it is not repaired in parts.
    m_pKeptImage = nullptr;
    InvalidateInWindow(r.Intersection(Bounds()));
}

void CView::SetKeepsImage(bool bKeeps) {
    TK_CHECK_MAIN_THREAD();
    m_bKeepsImage = bKeeps;
    if (!bKeeps) m_pKeptImage = nullptr;
}

void CView::Display() {
    TK_CHECK_MAIN_THREAD();
    SetNeedsDisplay();
    if (CWindow* pWindow = Window()) pWindow->Display();
}

CRect CView::VisibleRect() const {
    CRect r = TransformToWindow().ApplyToRect(Bounds());
    // All bounds are intersected in window coordinates, and the result is taken back to the view's
    // own. Hidden views and siblings lying on top are not considered.
    for (const CView* p = m_pSuperview; p; p = p->m_pSuperview)
        r = r.Intersection(p->TransformToWindow().ApplyToRect(p->Bounds()));
    if (r.IsEmpty()) return CRect();
    return TransformToWindow().Inverted().ApplyToRect(r);
}

void CView::DrawHierarchy(IDrawContext& ctx, const CRect& rDirty) {
    DrawHierarchyIn(ctx, std::vector<CRect>{rDirty});
}

void CView::DrawHierarchyIn(IDrawContext& ctx, const std::vector<CRect>& areas) {
    // Cleared before the early returns, so a hidden or fully transparent view loses its mark too.
    m_bNeedsDisplay = false;
    if (m_bHidden || m_fAlphaValue <= 0) return;
    CAffine toWindow = TransformToWindow();
    const CRect rBounds = toWindow.ApplyToRect(Bounds());
    CRect rWindow;
    // Joins the parts that meet this view into one box. In a 100 by 100 view, two 10 by 10 areas
    // at opposite corners make DrawRect cover the whole view.
    for (const CRect& a : areas) {
        CRect r = rBounds.Intersection(a);
        if (!r.IsEmpty()) rWindow = rWindow.IsEmpty() ? r : rWindow.Union(r);
    }
    if (rWindow.IsEmpty()) return;  // clipped to the bounds, nothing would show
    ctx.SaveGState();
    // The context already maps the superview's coordinates, so only this view's own step is added.
    ctx.ConcatCTM(TransformToSuperview());
    bool bLayer = m_fAlphaValue < 1;
    // The kept image holds the bounds' clip already: clipping again would
    // fade the edge pixels of a view at a fractional place twice.
    if (m_bKeepsImage) {
        // The layer takes in the subviews too, so the view fades as one picture and overlapping
        // parts do not show through each other.
        if (bLayer) ctx.BeginTransparencyLayer(m_fAlphaValue);
        const bool bKept = PaintKeptImage(ctx);
        // Still needed after the image, for the fallback drawing and the subviews.
        ctx.ClipToRect(Bounds());
        if (!bKept) DrawOwnContent(ctx, toWindow.Inverted().ApplyToRect(rWindow));
    } else {
        ctx.ClipToRect(Bounds());
        if (bLayer) ctx.BeginTransparencyLayer(m_fAlphaValue);
        DrawOwnContent(ctx, toWindow.Inverted().ApplyToRect(rWindow));
    }
    // Subviews get the original areas, not the joined box, so those lying between the areas are
    // skipped. Later subviews paint over earlier ones.
    for (auto& pSub : std::vector<TRef<CView>>(m_subviews))
        pSub->DrawHierarchyIn(ctx, areas);
    if (bLayer) ctx.EndTransparencyLayer();
    ctx.RestoreGState();
}

void CView::DrawOwnContent(IDrawContext& ctx, const CRect& rLocal) {
    // What DrawRect leaves set (alpha, colours, shadow, dash ...) stays
    // with this view: the subviews start from the state before it.
    CSaveGState save(ctx);
    if (!m_background.IsClear()) {
        ctx.SetFillColor(m_background);
        ctx.FillRect(Bounds().Intersection(rLocal));
    }
    DrawRect(ctx, rLocal);
}

bool CView::PaintKeptImage(IDrawContext& ctx) {
    // Each false return comes before anything is painted on ctx, and the caller then draws the
    // content directly.
    if (!ctx.PaintsPixels()) return false;
    const CAffine ctm = ctx.GetCTM();
    // Only a scale and a move keep pixels square to the image's.
    if (ctm.b != 0 || ctm.c != 0 || !ctm.IsInvertible()) return false;
    const CRect rDevice = ctm.ApplyToRect(Bounds());
    // Rounds outward to whole device pixels: x from 10.5 to 110.5 gives x0 10 and w 101.
    const double x0 = std::floor(rDevice.MinX()), y0 = std::floor(rDevice.MinY());
    const double w = std::ceil(rDevice.MaxX()) - x0, h = std::ceil(rDevice.MaxY()) - y0;
    // Written as a negation so that NaN sizes are refused as well.
    if (!(w >= 1 && h >= 1 && w <= CImage::kMaxSide && h <= CImage::kMaxSide)) return false;
    // The same mapping with the image's corner as origin; the fraction of a pixel stays, so 10.5
    // becomes 0.5. A move by whole pixels therefore reuses the image, while one by half a pixel
    // draws it anew.
    CAffine toImage = ctm;
    toImage.tx -= x0;
    toImage.ty -= y0;
    // A reference of its own, because a mark made during DrawRect clears m_pKeptImage.
    TRef<CImage> pImage = m_pKeptImage;
    if (pImage == nullptr || !(m_keptCTM == toImage) || pImage->PixelWidth() != int(w) ||
        pImage->PixelHeight() != int(h)) {
        pImage = MakeRef<CImage>(int(w), int(h));
        std::unique_ptr<IDrawContext> pImageCtx = ctx.MakeImageContext(*pImage);
        if (pImageCtx == nullptr) return false;
        const uint64_t nMarks = m_nMarks;
        pImageCtx->ConcatCTM(toImage);
        pImageCtx->ClipToRect(Bounds());
        if (!m_background.IsClear()) {
            pImageCtx->SetFillColor(m_background);
            pImageCtx->FillRect(Bounds());
        }
        // Draws the full bounds, not just the dirty part, since later passes may show any of it.
        DrawRect(*pImageCtx, Bounds());
        pImageCtx.reset();  // the pixels are complete once it goes
        // Marked while it drew: this pass shows it, the next draws afresh.
        m_pKeptImage = nMarks == m_nMarks ? pImage : nullptr;
        m_keptCTM = toImage;
    }
    CSaveGState save(ctx);
    // The inverse mapping puts the image back on exactly the device pixels it was sized for.
    ctx.DrawImage(*pImage, ctm.Inverted().ApplyToRect(CRect(x0, y0, w, h)));
    return true;
}

// --- events ---

CView* CView::HitTest(CPoint pt) {
    if (m_bHidden) return nullptr;
    bool bSuperFlipped = m_pSuperview ? m_pSuperview->IsFlipped() : false;
    // pt is in the superview's coordinates, like the frame. Parts of subviews that stick out of
    // this frame cannot be hit, but a view with alpha 0 still can.
    if (!InRect(pt, m_frame, bSuperFlipped)) return nullptr;
    CPoint ptLocal = TransformToSuperview().Inverted().Apply(pt);
    // From the front, the reverse of the drawing order, so the view seen on top gets the event.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it)
        if (CView* p = (*it)->HitTest(ptLocal)) return p;
    return this;
}

CResponder* CView::NextResponder() const {
    // A next responder set explicitly goes before the superview; the topmost view passes on to the
    // window.
    if (CResponder* p = CResponder::NextResponder()) return p;
    if (m_pSuperview) return m_pSuperview;
    return m_pWindow;
}

// --- tracking areas ---

void CView::AddTrackingArea(CTrackingArea* pArea) {
    TK_CHECK_MAIN_THREAD();
    if (pArea == nullptr || pArea->m_pView == this) return;
    if (pArea->m_pView) pArea->m_pView->RemoveTrackingArea(pArea);
    pArea->m_pView = this;
    // The state starts afresh from the options and does not carry over from an earlier view.
    pArea->m_bInside = pArea->Options().Has(kTrackAssumeInside);
    m_trackingAreas.push_back(TRef<CTrackingArea>(pArea));
}

void CView::RemoveTrackingArea(CTrackingArea* pArea) {
    TK_CHECK_MAIN_THREAD();
    auto it = std::find(m_trackingAreas.begin(), m_trackingAreas.end(), pArea);
    if (it == m_trackingAreas.end()) return;
    (*it)->m_pView = nullptr;
    m_trackingAreas.erase(it);
}

void CView::UpdateTrackingAreas() {}

// --- pointer shapes ---

void CView::AddCursorRect(const CRect& r, ECursor nCursor) {
    TK_CHECK_MAIN_THREAD();
    m_cursorRects.emplace_back(r, nCursor);
}

void CView::RemoveAllCursorRects() {
    TK_CHECK_MAIN_THREAD();
    m_cursorRects.clear();
}

bool CView::CursorAt(CPoint pt, ECursor* pCursor) const {
    // Where rectangles overlap, the one added last wins.
    for (auto it = m_cursorRects.rbegin(); it != m_cursorRects.rend(); ++it) {
        if (!MouseInRect(pt, it->first)) continue;
        if (pCursor) *pCursor = it->second;
        return true;
    }
    return false;
}

// --- tool tips ---

// A tip on show may have changed or gone: the backend asks again.
void CView::ToolTipsChanged() {
    if (CWindow* pWindow = Window(); pWindow && pWindow->Host()) pWindow->Host()->ToolTipsChanged();
}

void CView::SetToolTip(const std::string& strText) {
    TK_CHECK_MAIN_THREAD();
    m_strToolTip = strText;
    ToolTipsChanged();
}

int CView::AddToolTipRect(const CRect& r, IToolTipOwner* pOwner, void* pUserData) {
    TK_CHECK_MAIN_THREAD(0);
    int nTag = g_nNextToolTipTag.fetch_add(1);
    // The text is not fetched here; ToolTipAt asks the owner each time it is needed.
    m_toolTips.push_back({nTag, r, pOwner, pUserData});
    ToolTipsChanged();
    return nTag;
}

void CView::RemoveToolTip(int nTag) {
    TK_CHECK_MAIN_THREAD();
    std::erase_if(m_toolTips, [&](const CToolTip& t) { return t.nTag == nTag; });
    ToolTipsChanged();
}

void CView::RemoveAllToolTips() {
    TK_CHECK_MAIN_THREAD();
    m_toolTips.clear();
    // The view's own tip goes as well, not just the rectangles.
    m_strToolTip.clear();
    ToolTipsChanged();
}

bool CView::ToolTipAt(CPoint pt, std::string* pText, int* pTag, CRect* pRect) {
    for (auto it = m_toolTips.rbegin(); it != m_toolTips.rend(); ++it) {
        if (!MouseInRect(pt, it->rect)) continue;
        std::string strText =
            it->pOwner ? it->pOwner->ToolTipText(this, it->nTag, pt, it->pUserData) : "";
        // An owner with nothing to say, or a null one, lets the rectangles beneath answer, and
        // after them the view's own tip.
        if (strText.empty()) continue;
        if (pText) *pText = strText;
        if (pTag) *pTag = it->nTag;
        if (pRect) *pRect = it->rect;
        return true;
    }
    if (m_strToolTip.empty() || !MouseInRect(pt, Bounds())) return false;
    if (pText) *pText = m_strToolTip;
    if (pTag) *pTag = 0;
    if (pRect) *pRect = Bounds();
    return true;
}

}  // namespace tk
