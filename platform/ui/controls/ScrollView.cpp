/*
 * Scrolls a document by moving the bounds origin of the clip view that holds it, and keeps the
 * scrollers in step. Wheel steps, page moves and knob drags all end in ScrollToPoint, which
 * constrains the point, moves the origin and reports through BoundsChanged to the document, the
 * notification centre and the scroll view. ReflectScrolledClipView then sets the knobs from the
 * clip view's bounds. Tile lays out the clip views and scrollers, and m_bTiling keeps the reports
 * it causes from starting it again.
 */
#include "platform/ui/controls/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/MainThread.h"
#include "platform/ui/NotificationCenter.h"

namespace tk {

namespace {

constexpr double kLegacyWidth = 15;
constexpr double kOverlayWidth = 11;
constexpr double kMinKnob = 20;
constexpr double kSlotInset = 2;
constexpr double kFadeDelay = 1.0;

IScrollDocument* AsDocument(CView* p) {
    return dynamic_cast<IScrollDocument*>(p);
}

// Null for a clip view used outside a scroll view, which then has no scrollers to update. A header
// clip view finds its scroll view here as well.
CScrollView* ScrollViewOf(CView* pClip) {
    return pClip ? dynamic_cast<CScrollView*>(pClip->Superview()) : nullptr;
}

}  // namespace

// --- clip view ---

CClipView::CClipView(const CRect& frame) : CView(frame) {}

bool CClipView::IsFlipped() const {
    return m_pDocument ? m_pDocument->IsFlipped() : true;
}

void CClipView::SetDocumentView(CView* pView) {
    TK_CHECK_MAIN_THREAD();
    if (pView == m_pDocument.get()) return;
    if (m_pDocument) m_pDocument->RemoveFromSuperview();
    // Set before AddSubview, so that IsFlipped and SubviewFrameDidChange already go by the new
    // document.
    m_pDocument = pView;
    if (pView) {
        AddSubview(pView);
        // The document may resize itself here, so this comes before the origin is constrained to
        // its frame.
        if (IScrollDocument* pDoc = AsDocument(pView)) pDoc->ClipViewDidResize(this);
    }
    SetBoundsOrigin(ConstrainScrollPoint(CPoint()));
    BoundsChanged();
}

CRect CClipView::DocumentVisibleRect() const {
    if (!m_pDocument) return Bounds();
    return m_pDocument->ConvertRectFromView(Bounds(), this);
}

// With a document 1000 high from y 0 and a clip view 300 high, y may run from 0 to 700, so 850
// becomes 700. A document smaller than the clip view is pinned to its minimum edge. The inner
// std::max also keeps the upper limit from falling below the lower one, which std::clamp requires.
CPoint CClipView::ConstrainScrollPoint(CPoint pt) const {
    if (!m_pDocument) return CPoint();
    CRect f = m_pDocument->Frame().Standardized();
    CSize s = Frame().size;
    double x = std::clamp(pt.x, f.MinX(), std::max(f.MinX(), f.MaxX() - s.width));
    double y = std::clamp(pt.y, f.MinY(), std::max(f.MinY(), f.MaxY() - s.height));
    // NaN passes through std::clamp, as its comparisons are false; the minimum edge takes its
    // place.
    if (!std::isfinite(x)) x = f.MinX();
    if (!std::isfinite(y)) y = f.MinY();
    return {x, y};
}

void CClipView::ScrollToPoint(CPoint pt) {
    TK_CHECK_MAIN_THREAD();
    CPoint p = ConstrainScrollPoint(pt);
    // A scroll that changes nothing reports nothing. This also ends the round trip between the
    // header clip view and ReflectScrolledClipView.
    if (p == Bounds().origin) return;
    SetBoundsOrigin(p);
    BoundsChanged();
}

void CClipView::BoundsChanged() {
    // A document or observer called below may drop the last other reference to this clip view. The
    // document hears first and the scrollers are set last, so they show any size the document took
    // on in between.
    TRef<CClipView> keep(this);
    if (IScrollDocument* pDoc = AsDocument(m_pDocument.get())) pDoc->VisibleRectDidChange(this);
    CNotificationCenter::Default().Post(kViewBoundsDidChangeNotification, this);
    if (CScrollView* pScroll = ScrollViewOf(this)) pScroll->ReflectScrolledClipView();
}

void CClipView::SetBackgroundColor(const CColor& c) {
    m_background = c;
    SetNeedsDisplay();
}

void CClipView::SetDrawsBackground(bool b) {
    m_bDrawsBackground = b;
    SetNeedsDisplay();
}

void CClipView::SetFrame(const CRect& frame) {
    TK_CHECK_MAIN_THREAD();
    CSize old = Frame().size;
    CView::SetFrame(frame);
    // A move without a change of size shows the same part of the document, so there is nothing to
    // report.
    if (old == frame.size) return;
    if (IScrollDocument* pDoc = AsDocument(m_pDocument.get())) pDoc->ClipViewDidResize(this);
    SetBoundsOrigin(ConstrainScrollPoint(Bounds().origin));
    // Reported even when the origin stayed, because the new size alone changes the part shown.
    BoundsChanged();
}

void CClipView::SubviewFrameDidChange(CView* pSubview) {
    if (pSubview != m_pDocument.get()) return;
    CPoint p = ConstrainScrollPoint(Bounds().origin);
    if (!(p == Bounds().origin)) {
        SetBoundsOrigin(p);
        BoundsChanged();
    } else if (CScrollView* pScroll = ScrollViewOf(this)) {
        // The origin is still valid, but the document's new size changes the knob's length and
        // place. No notification is posted, since the clip view's own bounds did not change.
        pScroll->ReflectScrolledClipView();
    }
}

void CClipView::DrawRect(IDrawContext& ctx, const CRect& rDirty) {
    if (!m_bDrawsBackground || m_background.IsClear()) return;
    ctx.SetFillColor(m_background);
    ctx.FillRect(rDirty);
}

// --- scroller ---

CScroller::CScroller(const CRect& frame, bool bVertical)
    : CControl(frame), m_bVertical(bVertical) {}

void CScroller::SetKnobProportion(double f) {
    TK_CHECK_MAIN_THREAD();
    // A value that is not finite counts as 1, for which RectForPart returns no knob.
    f = std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 1.0;
    if (f == m_fProportion) return;
    m_fProportion = f;
    SetNeedsDisplay();
}

// Sends no action, so the scroll view can set the value after a scroll without being called back.
void CScroller::SetScrollValue(double f) {
    TK_CHECK_MAIN_THREAD();
    f = std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
    if (f == m_fValue) return;
    m_fValue = f;
    SetNeedsDisplay();
}

double CScroller::ScrollerWidth() const {
    CScrollView* pScroll = dynamic_cast<CScrollView*>(Superview());
    return pScroll && pScroll->ScrollerStyle() == kScrollerStyleLegacy ? kLegacyWidth
                                                                       : kOverlayWidth;
}

CRect CScroller::RectForPart(EScrollerPart nPart) const {
    CRect b = Bounds();
    CRect slot = m_bVertical ? b.Inset(kSlotInset, kSlotInset) : b.Inset(kSlotInset, kSlotInset);
    if (nPart == kScrollerKnobSlot) return slot;
    double fLen = m_bVertical ? slot.Height() : slot.Width();
    // A proportion of 0.05 in a slot of 200 would give 10 and is raised to kMinKnob, 20. A slot
    // shorter than that is filled by the knob.
    double fKnob = std::min(fLen, std::max(kMinKnob, fLen * m_fProportion));
    double fAt = (fLen - fKnob) * m_fValue;
    CRect knob = m_bVertical ? CRect(slot.MinX(), slot.MinY() + fAt, slot.Width(), fKnob)
                             : CRect(slot.MinX() + fAt, slot.MinY(), fKnob, slot.Height());
    switch (nPart) {
        case kScrollerKnob:
            // When all of the document shows there is no knob to draw or hit; both page parts are
            // empty then too.
            return m_fProportion >= 1 ? CRect() : knob;
        case kScrollerDecrementPage:
            return m_bVertical ? CRect(slot.MinX(), slot.MinY(), slot.Width(), fAt)
                               : CRect(slot.MinX(), slot.MinY(), fAt, slot.Height());
        case kScrollerIncrementPage:
            return m_bVertical
                       ? CRect(slot.MinX(), knob.MaxY(), slot.Width(), slot.MaxY() - knob.MaxY())
                       : CRect(knob.MaxX(), slot.MinY(), slot.MaxX() - knob.MaxX(), slot.Height());
        default:
            return CRect();
    }
}

EScrollerPart CScroller::TestPart(CPoint pt) const {
    // The slot is not tried, because it covers the other three parts.
    for (EScrollerPart nPart : {kScrollerKnob, kScrollerDecrementPage, kScrollerIncrementPage})
        if (RectForPart(nPart).Contains(pt)) return nPart;
    return kScrollerNoPart;
}

// Draws nothing by default. A subclass that overrides it paints beneath the knob, since DrawRect
// calls it first.
void CScroller::DrawKnobSlot(IDrawContext&, const CRect&, bool) {}

void CScroller::DrawKnob(IDrawContext& ctx) {
    CRect r = RectForPart(kScrollerKnob);
    if (r.IsEmpty()) return;
    // The round ends take half the shorter side: an overlay scroller 11 wide has a slot of 7, and
    // so ends of radius 3.5.
    double rad = std::min(r.Width(), r.Height()) / 2;
    ctx.SetFillColor(CColor::Black().WithAlpha(0.45));
    ctx.BeginPath();
    if (m_bVertical) {
        ctx.AddArc(r.MidX(), r.MinY() + rad, rad, 3.141592653589793, 2 * 3.141592653589793, false);
        ctx.AddArc(r.MidX(), r.MaxY() - rad, rad, 0, 3.141592653589793, false);
    } else {
        ctx.AddArc(r.MinX() + rad, r.MidY(), rad, 1.5707963267948966, 4.71238898038469, false);
        ctx.AddArc(r.MaxX() - rad, r.MidY(), rad, -1.5707963267948966, 1.5707963267948966, false);
    }
    ctx.ClosePath();
    ctx.FillPath();
}

void CScroller::DrawRect(IDrawContext& ctx, const CRect&) {
    DrawKnobSlot(ctx, RectForPart(kScrollerKnobSlot), IsHighlighted());
    DrawKnob(ctx);
}

void CScroller::Flash() {
    SetAlphaValue(1);
    // Each flash restarts the delay: flashes at 0 and 0.6 seconds lead to one fade at 1.6.
    if (m_pFadeTimer) m_pFadeTimer->Invalidate();
    TRef<CScroller> keep(this);
    m_pFadeTimer = CRunLoop::Main().ScheduleTimer(kFadeDelay, false, [keep](CTimer&) {
        // A knob being dragged stays visible; MouseUp flashes again and so starts a new delay.
        if (!keep->m_bDragging) keep->FadeOut();
    });
}

// Hides the scroller in one step. In the legacy style, or outside a scroll view, it stays visible.
void CScroller::FadeOut() {
    CScrollView* pScroll = dynamic_cast<CScrollView*>(Superview());
    if (pScroll && pScroll->ScrollerStyle() == kScrollerStyleOverlay) SetAlphaValue(0);
}

void CScroller::MouseDown(const CEvent& e) {
    if (!IsEnabled()) return;
    CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    // Stored before SendAction, because ScrollerAction reads it to choose between knob and page
    // moves.
    m_nHitPart = TestPart(pt);
    SetAlphaValue(1);
    if (m_nHitPart == kScrollerKnob) {
        CRect k = RectForPart(kScrollerKnob);
        // Remembers where the knob was gripped, so that it does not jump to the pointer on the
        // first drag.
        m_fDragOffset = m_bVertical ? pt.y - k.MinY() : pt.x - k.MinX();
        m_bDragging = true;
        SetHighlighted(true);
        // Pressing the knob sends no action by itself; the drags that follow do.
        return;
    }
    if (m_nHitPart != kScrollerNoPart) SendAction();
}

void CScroller::MouseDragged(const CEvent& e) {
    if (!m_bDragging) return;
    CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    CRect slot = RectForPart(kScrollerKnobSlot), k = RectForPart(kScrollerKnob);
    // The length the knob can travel. In a slot of 200 starting at 2, a knob of 50 leaves 150.
    // Gripped 10 from its top and dragged to y 87, it lies at 87 - 2 - 10 = 75, which is a value
    // of 0.5.
    double fFree = m_bVertical ? slot.Height() - k.Height() : slot.Width() - k.Width();
    // Without room to travel the division below would be by zero.
    if (fFree <= 0) return;
    double fAt = (m_bVertical ? pt.y - slot.MinY() : pt.x - slot.MinX()) - m_fDragOffset;
    // The setter clamps, so dragging past either end of the slot stops at 0 or 1.
    SetScrollValue(fAt / fFree);
    m_nHitPart = kScrollerKnob;
    SendAction();
}

void CScroller::MouseUp(const CEvent&) {
    // Presses on the page parts never set m_bDragging, so their release ends here.
    if (!m_bDragging) return;
    m_bDragging = false;
    SetHighlighted(false);
    Flash();
}

// --- scroll view ---

CScrollView::CScrollView(const CRect& frame) : CView(frame) {
    // Must exist before the calls below: Tile reaches the document through m_pClip without a null
    // check.
    m_pClip = MakeRef<CClipView>();
    AddSubview(m_pClip);
    SetHasVerticalScroller(true);
    Tile();
}

CScrollView::~CScrollView() = default;

void CScrollView::SetDocumentView(CView* pView) {
    TK_CHECK_MAIN_THREAD();
    m_pClip->SetDocumentView(pView);
    Tile();
}

void CScrollView::SetBackgroundColor(const CColor& c) {
    m_pClip->SetBackgroundColor(c);
    if (m_pHeaderClip) m_pHeaderClip->SetBackgroundColor(c);
    SetNeedsDisplay();
}

// Takes the member itself by reference, as its address tells which axis a new scroller is for. An
// unwanted scroller only leaves the view tree; the reference is kept, so it returns with its state
// when wanted again.
void CScrollView::PlaceScroller(TRef<CScroller>& p, bool bWanted) {
    if (bWanted && !p) {
        bool bVertical = &p == &m_pVertical;
        p = MakeRef<CScroller>(CRect(), bVertical);
    }
    if (!p) return;
    if (!bWanted) {
        p->RemoveFromSuperview();
        return;
    }
    CScroller* pRaw = p.get();
    pRaw->SetAction([this](CControl* pc) { ScrollerAction(static_cast<CScroller*>(pc)); });
    AddSubview(pRaw);  // above the clip views
}

void CScrollView::SetHasVerticalScroller(bool b) {
    TK_CHECK_MAIN_THREAD();
    m_bHasVertical = b;
    PlaceScroller(m_pVertical, b);
    Tile();
}

void CScrollView::SetHasHorizontalScroller(bool b) {
    TK_CHECK_MAIN_THREAD();
    m_bHasHorizontal = b;
    PlaceScroller(m_pHorizontal, b);
    Tile();
}

void CScrollView::SetVerticalScroller(CScroller* p) {
    if (m_pVertical) m_pVertical->RemoveFromSuperview();
    m_pVertical = p;
    // For a null p nothing is wanted, so PlaceScroller makes no default scroller in its place. A
    // later SetHasVerticalScroller(true) does make one.
    PlaceScroller(m_pVertical, m_bHasVertical && p);
    Tile();
}

void CScrollView::SetHorizontalScroller(CScroller* p) {
    if (m_pHorizontal) m_pHorizontal->RemoveFromSuperview();
    m_pHorizontal = p;
    PlaceScroller(m_pHorizontal, m_bHasHorizontal && p);
    Tile();
}

void CScrollView::SetAutohidesScrollers(bool b) {
    m_bAutohides = b;
    Tile();
}

void CScrollView::SetScrollerStyle(EScrollerStyle nStyle) {
    TK_CHECK_MAIN_THREAD();
    m_nStyle = nStyle;
    // A faded overlay scroller has an alpha of 0 and would stay invisible after a change to the
    // legacy style.
    if (m_pVertical) m_pVertical->SetAlphaValue(1);
    if (m_pHorizontal) m_pHorizontal->SetAlphaValue(1);
    Tile();
}

void CScrollView::SetScrollerInsets(double fTop, double fBottom) {
    TK_CHECK_MAIN_THREAD();
    m_fInsetTop = std::isfinite(fTop) ? std::max(0.0, fTop) : 0;
    m_fInsetBottom = std::isfinite(fBottom) ? std::max(0.0, fBottom) : 0;
    // Set even when both insets are 0: the slot then starts at the view's top edge, while without
    // insets it starts below the header.
    m_bScrollerInsets = true;
    Tile();
}

void CScrollView::SetFrame(const CRect& frame) {
    TK_CHECK_MAIN_THREAD();
    CView::SetFrame(frame);
    Tile();
}

void CScrollView::Tile() {
    if (m_bTiling) return;  // the clip's resize reports back here
    m_bTiling = true;
    CRect b = Bounds();
    // The document's header rides in a clip view of its own.
    CView* pHeader = nullptr;
    if (IScrollDocument* pDoc = AsDocument(DocumentView())) pHeader = pDoc->ScrollHeaderView();
    if (pHeader && !m_pHeaderClip) {
        m_pHeaderClip = MakeRef<CClipView>();
        m_pHeaderClip->SetBackgroundColor(m_pClip->BackgroundColor());
        AddSubview(m_pHeaderClip, kPlaceAbove, m_pClip);
    }
    // Compared first because SetDocumentView scrolls back to the start. When the header goes away
    // the clip view is kept, empty and with a height of 0.
    if (m_pHeaderClip && m_pHeaderClip->DocumentView() != pHeader)
        m_pHeaderClip->SetDocumentView(pHeader);
    double fHeader = pHeader ? pHeader->Frame().Height() : 0;
    bool bOverlay = m_nStyle == kScrollerStyleOverlay;
    CRect rDoc = DocumentView() ? DocumentView()->Frame() : CRect();
    double fContentH = std::max(0.0, b.Height() - fHeader);
    // Measured as the clip view will be (never below 0): a scroll view laid
    // out narrower than nothing would otherwise want a scroller that
    // ReflectScrolledClipView finds unneeded, and tile again without end.
    double fContentW = std::max(0.0, b.Width());
    // An autohiding scroller shows only when the document exceeds the room: 280 in a view of 300
    // with a header of 20 just fits. The 1e-9 keeps rounding from calling for a scroller.
    bool bV = m_bHasVertical && m_pVertical && !(m_bAutohides && rDoc.Height() <= fContentH + 1e-9);
    bool bH =
        m_bHasHorizontal && m_pHorizontal && !(m_bAutohides && rDoc.Width() <= fContentW + 1e-9);
    double wV = bV ? m_pVertical->ScrollerWidth() : 0;
    double wH = bH ? m_pHorizontal->ScrollerWidth() : 0;
    // Overlay scrollers take no room from the content. A legacy one takes its 15, so a view 200
    // wide leaves the clip view 185.
    double fTakeV = bOverlay ? 0 : wV, fTakeH = bOverlay ? 0 : wH;
    if (m_pHeaderClip)
        m_pHeaderClip->SetFrame(CRect(0, 0, std::max(0.0, b.Width() - fTakeV), fHeader));
    m_pClip->SetFrame(CRect(0, fHeader, std::max(0.0, b.Width() - fTakeV),
                            std::max(0.0, b.Height() - fHeader - fTakeH)));
    if (m_pVertical) {
        double fTop = m_bScrollerInsets ? m_fInsetTop : fHeader;
        // Keeps the two scrollers from overlapping in the corner. With insets of 30 and 10 and a
        // horizontal scroller 15 wide, a view 300 high gives the vertical one 300 - 30 - 25 = 245.
        double fBottom = (m_bScrollerInsets ? m_fInsetBottom : 0) + (bH ? wH : 0);
        m_pVertical->SetHidden(!bV);
        m_pVertical->SetFrame(
            CRect(b.Width() - wV, fTop, wV, std::max(0.0, b.Height() - fTop - fBottom)));
    }
    if (m_pHorizontal) {
        m_pHorizontal->SetHidden(!bH);
        m_pHorizontal->SetFrame(
            CRect(0, b.Height() - wH, std::max(0.0, b.Width() - (bV ? wV : 0)), wH));
    }
    m_bTiling = false;
    // Comes after the flag is cleared, so that a document that resized itself during the layout
    // can still bring scrollers in or out.
    ReflectScrolledClipView();
}

void CScrollView::ReflectScrolledClipView() {
    CView* pDoc = DocumentView();
    CRect rDoc = pDoc ? pDoc->Frame() : CRect();
    CRect rClip = m_pClip->Bounds();
    // A document of 1000 in a clip view of 250, scrolled to 300, gives a proportion of 0.25 and a
    // value of 300 / 750 = 0.4. fMin allows for a frame that does not start at 0. When the
    // document fits, the value is 0 and the division is skipped.
    auto Set = [&](CScroller* p, double fDoc, double fClip, double fAt, double fMin) {
        if (!p) return;
        double fProportion = fDoc > 0 ? fClip / fDoc : 1;
        p->SetKnobProportion(fProportion);
        p->SetScrollValue(fDoc > fClip ? (fAt - fMin) / (fDoc - fClip) : 0);
    };
    Set(m_pVertical.get(), rDoc.Height(), rClip.Height(), rClip.MinY(), rDoc.MinY());
    Set(m_pHorizontal.get(), rDoc.Width(), rClip.Width(), rClip.MinX(), rDoc.MinX());
    // The header follows sideways only. Its clip view reports back to this method, and the second
    // call stops at ScrollToPoint because the origin is already there.
    if (m_pHeaderClip) m_pHeaderClip->ScrollToPoint(CPoint{rClip.MinX(), 0});
    bool bNeedV = rDoc.Height() > rClip.Height() + 1e-9;
    bool bNeedH = rDoc.Width() > rClip.Width() + 1e-9;
    bool bShownV = m_pVertical && !m_pVertical->IsHidden();
    bool bShownH = m_pHorizontal && !m_pHorizontal->IsHidden();
    // The document's size changed past the clip's: the scrollers come or go.
    if (!m_bTiling && m_bAutohides &&
        ((m_bHasVertical && m_pVertical && bNeedV != bShownV) ||
         (m_bHasHorizontal && m_pHorizontal && bNeedH != bShownH)))
        Tile();
}

void CScrollView::ScrollerAction(CScroller* p) {
    CView* pDoc = DocumentView();
    if (!pDoc || !p) return;
    CRect rDoc = pDoc->Frame(), rClip = m_pClip->Bounds();
    bool bVertical = p == m_pVertical.get();
    switch (p->HitPart()) {
        case kScrollerKnob: {
            CPoint pt = rClip.origin;
            // The reverse of the sum in ReflectScrolledClipView: 0.4 of the 750 that can scroll
            // leads back to 300. The other axis keeps its place.
            if (bVertical)
                pt.y = rDoc.MinY() + p->ScrollValue() * (rDoc.Height() - rClip.Height());
            else
                pt.x = rDoc.MinX() + p->ScrollValue() * (rDoc.Width() - rClip.Width());
            m_pClip->ScrollToPoint(pt);
            break;
        }
        case kScrollerDecrementPage:
        case kScrollerIncrementPage: {
            int nDir = p->HitPart() == kScrollerIncrementPage ? 1 : -1;
            if (bVertical) {
                PageBy(nDir);
            } else {
                CPoint pt = rClip.origin;
                // Pages overlap by m_fPageOverlap: a width of 300 moves by 290. The lower limit of
                // 1 keeps a very narrow clip view moving the right way.
                pt.x += nDir * std::max(1.0, rClip.Width() - m_fPageOverlap);
                m_pClip->ScrollToPoint(pt);
            }
            break;
        }
        default:
            break;
    }
}

void CScrollView::PageBy(int nPages) {
    TK_CHECK_MAIN_THREAD();
    CRect rClip = m_pClip->Bounds();
    double fStep = std::max(1.0, rClip.Height() - m_fPageOverlap) * nPages;
    CPoint pt = rClip.origin;
    // Down means a larger y only in a flipped clip view. With a height of 250, one page down adds
    // 240 there and subtracts 240 otherwise.
    pt.y += m_pClip->IsFlipped() ? fStep : -fStep;
    m_pClip->ScrollToPoint(pt);
}

void CScrollView::ScrollWheel(const CEvent& e) {
    CView* pDoc = DocumentView();
    CRect rDoc = pDoc ? pDoc->Frame() : CRect(), rClip = m_pClip->Bounds();
    // Each axis needs both an overflowing document and a delta. The position is not looked at, so
    // a wheel step at the document's end is still used up here and not passed on.
    bool bCanV = rDoc.Height() > rClip.Height() + 1e-9 && e.fDeltaY != 0;
    bool bCanH = rDoc.Width() > rClip.Width() + 1e-9 && e.fDeltaX != 0;
    if (!bCanV && !bCanH) {
        CView::ScrollWheel(e);  // nothing to scroll here: an outer view may
        return;
    }
    CPoint pt = rClip.origin;
    // A positive delta moves towards the top: 2 steps of 10 points take 20 off y when flipped and
    // add 20 when not.
    if (bCanV) pt.y += (m_pClip->IsFlipped() ? -e.fDeltaY : e.fDeltaY) * m_fLineScroll;
    if (bCanH) pt.x += e.fDeltaX * m_fLineScroll;
    m_pClip->ScrollToPoint(pt);
    if (m_nStyle == kScrollerStyleOverlay) {
        if (bCanV && m_pVertical) m_pVertical->Flash();
        if (bCanH && m_pHorizontal) m_pHorizontal->Flash();
    }
}

// Paints nothing, as the clip views fill the background themselves.
void CScrollView::DrawRect(IDrawContext&, const CRect&) {}

}  // namespace tk
