/*
 * Runs a top-level window around one content view: its frame, visibility, sheets, closing, input
 * and repainting. A change such as a new frame goes into the window's own fields first, then to
 * the backend's host if there is one, then to the delegate and observers, so a window also works
 * without a backend. Events enter through SendEvent, which filters them by sheet and modal window,
 * updates the tracking areas and dispatches to the pressed, hit or focused responder. Invalidate
 * gathers dirty rectangles until Draw lays out the views, clears the list and paints. Callbacks
 * can re-enter these methods, so flags are often checked again after them.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/TextMeasurer.h"

namespace tk {

namespace {
IBackend* g_pBackend = nullptr;  // main thread only
}  // namespace

IBackend* Backend() {
    return g_pBackend;
}

CRect MainScreenFrame() {
    // Without a backend a fixed screen stands in, so that centring, zooming and full screen still
    // have a frame to work with.
    return g_pBackend ? g_pBackend->ScreenFrame() : CRect(0, 0, 1920, 1080);
}

CRect MainScreenVisibleFrame() {
    return g_pBackend ? g_pBackend->VisibleScreenFrame() : MainScreenFrame();
}

// The pointer is only borrowed and must stay valid until it is replaced. The window constructor is
// where a host is requested, so this call gives none to windows that already exist.
void SetBackend(IBackend* pBackend) {
    TK_CHECK_MAIN_THREAD();
    g_pBackend = pBackend;
    // The measurer belongs to the backend, so both are replaced together; a null backend also
    // takes its measurer away.
    SetTextMeasurer(pBackend ? &pBackend->TextMeasurer() : nullptr);
}

CWindow::CWindow(const CRect& rContent, TFlags<EWindowStyle> nStyle)
    : m_rContent(rContent.Standardized()), m_nStyle(nStyle) {
    TK_CHECK_MAIN_THREAD();
    // The host comes before the content view, because SetContentView ends in Invalidate, which
    // reports to it.
    if (g_pBackend) m_pHost = g_pBackend->CreateWindowHost(this);
    TRef<CView> pContent = MakeRef<CView>(CRect(CPoint(), m_rContent.size));
    pContent->SetAutoresizingMask(kResizeWidth | kResizeHeight);
    SetContentView(pContent);
    CApplication::Shared().AddWindow(this);
}

CWindow::~CWindow() {
    CApplication::Shared().RemoveWindow(this);
    // A parent link does not keep the parent alive. Links to this window are cut here, since
    // BelongsTo and Close follow them later.
    for (CWindow* p : CApplication::Shared().Windows())
        if (p->m_pParent == this) p->m_pParent = nullptr;
    // Others may still hold the content view, which must not go on pointing at this window.
    if (m_pContentView) m_pContentView->SetWindow(nullptr);
}

void CWindow::SetContentView(CView* pView) {
    TK_CHECK_MAIN_THREAD();
    if (pView == m_pContentView.get()) return;
    if (pView) pView->RemoveFromSuperview();
    // This reference keeps the old view alive until it has been detached, even if the window held
    // the last one.
    TRef<CView> pOld = m_pContentView;
    if (pOld) {
        // Focus and pressed views inside the old tree are dropped before it loses its window.
        ViewRemoved(pOld);
        pOld->SetWindow(nullptr);
    }
    m_pContentView = pView;
    if (pView) {
        pView->SetFrame(CRect(CPoint(), m_rContent.size));
        pView->SetWindow(this);
    }
    Invalidate(CRect(CPoint(), m_rContent.size));
}

void CWindow::SetContentRect(const CRect& rContent) {
    TK_CHECK_MAIN_THREAD();
    CRect r = rContent.Standardized();
    // An unchanged frame ends here, which also stops a loop if the host answers FrameChanged by
    // reporting the same frame back.
    if (r == m_rContent) return;
    TRef<CWindow> keep(this);  // the delegate and observers may close and drop it
    // Both comparisons need the old frame, so they come before the assignment below.
    bool bResized = !(r.size == m_rContent.size);
    bool bMoved = !(r.origin == m_rContent.origin);
    m_rContent = r;
    if (m_pHost) m_pHost->FrameChanged(r);
    // The content view is resized before the delegate and observers hear of it, so they find it at
    // the new size. The window's origin plays no part: the view starts at 0, 0.
    if (bResized && m_pContentView) m_pContentView->SetFrame(CRect(CPoint(), r.size));
    Invalidate(CRect(CPoint(), r.size));
    if (bResized) {
        if (m_pDelegate) m_pDelegate->WindowDidResize(this);
        CNotificationCenter::Default().Post(kWindowDidResizeNotification, this);
    }
    if (bMoved) CNotificationCenter::Default().Post(kWindowDidMoveNotification, this);
}

void CWindow::SetTitle(const std::string& strTitle) {
    TK_CHECK_MAIN_THREAD();
    m_strTitle = strTitle;
    if (m_pHost) m_pHost->TitleChanged(strTitle);
}

void CWindow::SetBackgroundColor(const CColor& color) {
    TK_CHECK_MAIN_THREAD();
    m_background = color;
    Invalidate(CRect(CPoint(), m_rContent.size));
}

// --- miniaturise, zoom, full screen, moves ---

void CWindow::Miniaturize() {
    TK_CHECK_MAIN_THREAD();
    if (m_bMiniaturized) return;
    TRef<CWindow> keep(this);
    // The flag changes before the host and the observers are told, so a repeated call from one of
    // them returns at once.
    m_bMiniaturized = true;
    if (m_pHost) m_pHost->MiniaturizedChanged(true);
    CNotificationCenter::Default().Post(kWindowDidMiniaturizeNotification, this);
}

void CWindow::Deminiaturize() {
    TK_CHECK_MAIN_THREAD();
    if (!m_bMiniaturized) return;
    TRef<CWindow> keep(this);
    m_bMiniaturized = false;
    if (m_pHost) m_pHost->MiniaturizedChanged(false);
    CNotificationCenter::Default().Post(kWindowDidDeminiaturizeNotification, this);
}

void CWindow::Zoom() {
    TK_CHECK_MAIN_THREAD();
    if (m_bFullScreen) return;
    TRef<CWindow> keep(this);
    // A zoom asks for the window at full size: a miniaturised one comes back.
    Deminiaturize();
    if (m_bZoomed) {
        m_bZoomed = false;
        // A host that returns true takes care of the frame itself; otherwise, or without a host,
        // the window sets it here.
        bool bByHost = m_pHost && m_pHost->ZoomChanged(false);
        if (!bByHost) SetContentRect(m_rBeforeZoom);
        return;
    }
    // Saved before the frame changes, as this is what the next Zoom returns to.
    m_rBeforeZoom = m_rContent;
    m_bZoomed = true;
    bool bByHost = m_pHost && m_pHost->ZoomChanged(true);
    if (!bByHost) SetContentRect(MainScreenVisibleFrame());
}

void CWindow::ToggleFullScreen() {
    TK_CHECK_MAIN_THREAD();
    TRef<CWindow> keep(this);
    CNotificationCenter& center = CNotificationCenter::Default();
    if (!m_bFullScreen) {
        Deminiaturize();
        // Posted while the window still has its old frame. The frame to restore is saved only
        // afterwards, so a change made by an observer is kept.
        center.Post(kWindowWillEnterFullScreenNotification, this);
        if (m_bFullScreen) return;  // an observer entered it meanwhile
        m_rBeforeFullScreen = m_rContent;
        m_bFullScreen = true;
        if (m_pHost) m_pHost->FullScreenChanged(true);
        SetContentRect(MainScreenFrame());
        center.Post(kWindowDidEnterFullScreenNotification, this);
    } else {
        center.Post(kWindowWillExitFullScreenNotification, this);
        if (!m_bFullScreen) return;  // an observer left it meanwhile
        // Cleared before the frame is restored, so the handlers of that resize already see an
        // ordinary window.
        m_bFullScreen = false;
        if (m_pHost) m_pHost->FullScreenChanged(false);
        SetContentRect(m_rBeforeFullScreen);
        center.Post(kWindowDidExitFullScreenNotification, this);
    }
}

void CWindow::DragMoveBy(CSize offset) {
    TK_CHECK_MAIN_THREAD();
    if (m_bFullScreen) return;
    // The first step of a drag asks the host once whether it will move the window itself. If so,
    // the later offsets are ignored until EndDragMove resets both flags.
    if (!m_bDragging) {
        m_bDragging = true;
        m_bHostMovesDrag = m_pHost && m_pHost->BeginInteractiveMove();
    }
    if (m_bHostMovesDrag) return;
    // Offsets are steps from the current origin, not from the start of the drag: two steps of 5
    // from x 100 end at 110.
    SetFrameOrigin(CPoint{m_rContent.origin.x + offset.width, m_rContent.origin.y + offset.height});
}

void CWindow::EndDragMove() {
    TK_CHECK_MAIN_THREAD();
    m_bDragging = false;
    m_bHostMovesDrag = false;
}

void CWindow::LiveResizeEnded() {
    TK_CHECK_MAIN_THREAD();
    CNotificationCenter::Default().Post(kWindowDidEndLiveResizeNotification, this);
}

// --- ordering and closing ---

void CWindow::OrderFront() {
    TK_CHECK_MAIN_THREAD();
    if (m_bVisible) return;
    TRef<CWindow> keep(this);  // the view controllers told may let it go
    // The local reference keeps the view alive while it is told, even if a handler replaces the
    // content view.
    if (TRef<CView> p = m_pContentView) p->TellAppearance(EAppearanceStep::kWillAppear);
    if (m_bVisible) return;  // one of them showed it
    m_bVisible = true;
    if (m_pHost) m_pHost->VisibilityChanged(true);
    Invalidate(CRect(CPoint(), m_rContent.size));
    // The content view is read again, so one installed during the first step is the one told here.
    if (TRef<CView> p = m_pContentView) p->TellAppearance(EAppearanceStep::kDidAppear);
}

void CWindow::MakeKeyAndOrderFront() {
    TK_CHECK_MAIN_THREAD();
    OrderFront();
    CApplication::Shared().SetKeyWindow(this);
}

void CWindow::OrderOut() {
    TK_CHECK_MAIN_THREAD();
    if (!m_bVisible) return;
    TRef<CWindow> keep(this);
    if (TRef<CView> p = m_pContentView) p->TellAppearance(EAppearanceStep::kWillDisappear);
    if (!m_bVisible) return;  // one of them hid it
    // Hidden before key status is given up, so whatever SetKeyWindow sets off already finds the
    // window out of view.
    m_bVisible = false;
    if (IsKeyWindow()) CApplication::Shared().SetKeyWindow(nullptr);
    if (m_pHost) m_pHost->VisibilityChanged(false);
    if (TRef<CView> p = m_pContentView) p->TellAppearance(EAppearanceStep::kDidDisappear);
}

bool CWindow::IsKeyWindow() const {
    return CApplication::Shared().KeyWindow() == this;
}
bool CWindow::IsMainWindow() const {
    return CApplication::Shared().MainWindow() == this;
}

// Only announces the change, to the delegate first and then to observers. The state itself is held
// by the application, where IsKeyWindow looks it up.
void CWindow::SetKey(bool bKey) {
    if (bKey) {
        if (m_pDelegate) m_pDelegate->WindowDidBecomeKey(this);
        CNotificationCenter::Default().Post(kWindowDidBecomeKeyNotification, this);
    } else {
        if (m_pDelegate) m_pDelegate->WindowDidResignKey(this);
        CNotificationCenter::Default().Post(kWindowDidResignKeyNotification, this);
    }
}

bool CWindow::BelongsTo(const CWindow* pWindow) const {
    int nDepth = 0;  // parents set by hand could form a ring
    // The walk starts at the window itself, so a window belongs to itself. It looks at no more
    // than 64 windows, and a link further up counts as not found.
    for (const CWindow* p = this; p && nDepth < 64; p = p->m_pParent, ++nDepth)
        if (p == pWindow) return true;
    return false;
}

void CWindow::Center() {
    TK_CHECK_MAIN_THREAD();
    CRect rScreen = MainScreenVisibleFrame();
    // On a 1000 by 800 visible screen at 0, 0 a 400 by 200 window lands at x 300 and y 600 * 2 / 3
    // = 400. Its top is then at 600, with 200 free above and 400 below.
    double x = rScreen.origin.x + (rScreen.size.width - m_rContent.size.width) / 2;
    // A third of the free height above the window, two thirds below.
    double y = rScreen.origin.y + (rScreen.size.height - m_rContent.size.height) * 2 / 3;
    SetContentRect(CRect(CPoint{x, y}, m_rContent.size));
}

void CWindow::BeginSheet(CWindow* pSheet, std::function<void(int)> fnDone) {
    TK_CHECK_MAIN_THREAD();
    // One sheet at a time. A refused call still answers through fnDone, so the caller is not left
    // waiting.
    if (pSheet == nullptr || pSheet == this || m_pSheet) {
        if (fnDone) fnDone(kModalResponseAbort);
        return;
    }
    // From here on TakesInput turns away new input to this window; only a press already begun can
    // finish.
    m_pSheet = pSheet;
    m_fnSheetDone = std::move(fnDone);
    // The parent link is what Close uses to end the sheet, and what lets the sheet take input when
    // this window is the modal one.
    pSheet->SetParentWindow(this);
    // Centred under the line the delegate names, the top edge of the
    // content area by default.
    CSize size = pSheet->ContentSize();
    // In this window's coordinates: a line of no height along the top. Of the delegate's answer
    // only the y origin is used below.
    CRect rAttach(0, m_rContent.size.height, m_rContent.size.width, 0);
    if (m_pDelegate) {
        if (std::optional<CRect> r = m_pDelegate->WindowWillPositionSheet(this, pSheet, rAttach))
            rAttach = *r;
    }
    // For a parent at 100, 100 of 600 by 400 and a sheet of 300 by 200, x is 100 + 150 = 250 and y
    // is 100 + 400 - 200 = 300, so both top edges lie at 500.
    pSheet->SetContentRect(CRect(m_rContent.origin.x + (m_rContent.size.width - size.width) / 2,
                                 m_rContent.origin.y + rAttach.origin.y - size.height, size.width,
                                 size.height));
    pSheet->MakeKeyAndOrderFront();
}

void CWindow::EndSheet(CWindow* pSheet, int nCode) {
    TK_CHECK_MAIN_THREAD();
    if (pSheet == nullptr || pSheet != m_pSheet.get()) return;
    TRef<CWindow> keep(pSheet);
    // Sheet and callback are taken out before anything is called, so fnDone may begin the next
    // sheet. A moved-from std::function has an unspecified value, hence the explicit reset.
    m_pSheet = nullptr;
    std::function<void(int)> fnDone = std::move(m_fnSheetDone);
    m_fnSheetDone = nullptr;
    pSheet->OrderOut();
    // The parent takes the key status back, but a hidden parent is not brought up for it.
    if (m_bVisible) MakeKeyAndOrderFront();
    if (fnDone) fnDone(nCode);
    CNotificationCenter::Default().Post(kWindowDidEndSheetNotification, this);
}

void CWindow::PerformClose() {
    TK_CHECK_MAIN_THREAD();
    // The delegate can refuse here, whereas Close goes ahead without asking.
    if (m_pDelegate && !m_pDelegate->WindowShouldClose(this)) return;
    Close();
}

void CWindow::Close() {
    TK_CHECK_MAIN_THREAD();
    if (m_bClosing) return;  // a close from a will-close handler
    TRef<CWindow> keep(this);
    m_bClosing = true;
    // Noted now, because OrderOut clears the flag before the application is told.
    bool bWasVisible = m_bVisible;
    if (m_pFirstResponder) MakeFirstResponder(nullptr);  // ends its editing
    if (m_pDelegate) m_pDelegate->WindowWillClose(this);
    CNotificationCenter::Default().Post(kWindowWillCloseNotification, this);
    // The sheet's own Close finds this window as its parent and calls EndSheet here, so the
    // callback gets the abort code.
    if (m_pSheet) m_pSheet->Close();
    // The same path from the sheet's side. EndSheet already orders this window out, which makes
    // the OrderOut below return early.
    if (m_pParent && m_pParent->m_pSheet.get() == this)
        m_pParent->EndSheet(this, kModalResponseAbort);
    OrderOut();
    CApplication::Shared().WindowClosed(this, bWasVisible);
    // Reset at the end, so a window that is kept can be shown and closed again.
    m_bClosing = false;
}

// --- responders and events ---

bool CWindow::MakeFirstResponder(CResponder* pResponder) {
    TK_CHECK_MAIN_THREAD(false);
    // The window as its own first responder is stored as null; key events then go to the window.
    if (pResponder == this) pResponder = nullptr;
    if (pResponder == m_pFirstResponder) return true;
    // Asked before the old responder resigns, so a refusal here leaves the focus where it was.
    if (pResponder && !pResponder->AcceptsFirstResponder()) return false;
    TRef<CWindow> keep(this);
    // The field is a plain pointer, so these references keep both responders alive through their
    // handlers.
    TRef<CResponder> pOld = m_pFirstResponder;
    TRef<CResponder> pNew = pResponder;
    if (pOld && !pOld->ResignFirstResponder()) return false;
    // Once the old one has resigned, a refusal leaves the window itself first.
    m_pFirstResponder = nullptr;
    if (pOld) {
        pOld->DidResignFirstResponder();
        if (m_pFirstResponder) return false;  // its handler chose another
    }
    if (pNew && !pNew->BecomeFirstResponder()) return false;
    m_pFirstResponder = pNew;
    return true;
}

CResponder* CWindow::NextResponder() const {
    if (CResponder* p = CResponder::NextResponder()) return p;
    // The application's delegate is the last stop, after the chain of the base class has run out.
    return CApplication::Shared().Delegate();
}

CPoint CWindow::ConvertPointToScreen(CPoint pt) const {
    return {pt.x + m_rContent.origin.x, pt.y + m_rContent.origin.y};
}

CPoint CWindow::ConvertPointFromScreen(CPoint pt) const {
    return {pt.x - m_rContent.origin.x, pt.y - m_rContent.origin.y};
}

void CWindow::SendEvent(const CEvent& eIn) {
    TK_CHECK_MAIN_THREAD();
    TRef<CWindow> keep(this);
    // A copy, since the caller's event is const and this window must be filled in.
    CEvent e = eIn;
    e.pWindow = this;
    if (!TakesInput(e)) return;
    if (e.IsMouse()) {
        m_ptMouse = e.ptWindow;
        CEvent::SetMouseLocation(ConvertPointToScreen(e.ptWindow));
    }
    // Run at the moment of use, because tracking handlers called before it may change the view
    // tree. The result holds a reference.
    auto HitView = [&]() -> TRef<CView> {
        return m_pContentView ? m_pContentView->HitTest(e.ptWindow) : nullptr;
    };
    switch (e.nType) {
        case kEventLeftMouseDown:
        case kEventRightMouseDown: {
            // The pressed view takes the drags and the release of its button.
            TRef<CView>& pPressed =
                e.nType == kEventLeftMouseDown ? m_pMouseDownView : m_pRightDownView;
            if (e.nType == kEventLeftMouseDown) EndDragMove();  // a new press, a new drag
            // Enter and exit events go out before the press, so the view is looked up in the tree
            // their handlers leave behind.
            UpdateTracking(e, false);
            pPressed = HitView();
            if (!pPressed) break;
            if (e.nType == kEventLeftMouseDown && pPressed->AcceptsFirstResponder())
                MakeFirstResponder(pPressed);
            // pPressed refers to the window's field, which ViewRemoved may clear during the
            // dispatch; this copy keeps the target alive.
            TRef<CView> pTarget = pPressed;
            pTarget->Dispatch(e);
            break;
        }
        case kEventLeftMouseDragged:
        case kEventLeftMouseUp:
        case kEventRightMouseDragged:
        case kEventRightMouseUp: {
            bool bLeft = e.nType == kEventLeftMouseDragged || e.nType == kEventLeftMouseUp;
            TRef<CView>& pPressed = bLeft ? m_pMouseDownView : m_pRightDownView;
            UpdateTracking(e, true);
            // A drag or release without a pressed view goes to the view under the mouse instead.
            TRef<CView> pTarget = pPressed ? pPressed : HitView();
            // Cleared before the dispatch, so the release handler already finds the press over.
            // pTarget still holds the view.
            if (e.nType == kEventLeftMouseUp || e.nType == kEventRightMouseUp) pPressed = nullptr;
            if (pTarget) pTarget->Dispatch(e);
            // UpdateCursor kept the shape fixed during the press; now it can follow the view under
            // the mouse.
            if (e.nType == kEventLeftMouseUp) UpdateCursor();
            break;
        }
        case kEventMouseMoved:
            UpdateTracking(e, false);
            UpdateCursor();
            break;
        case kEventScrollWheel:
            if (TRef<CView> pView = HitView()) pView->ScrollWheel(e);
            break;
        case kEventSwipe:
            if (TRef<CView> pView = HitView()) pView->SwipeWithEvent(e);
            break;
        case kEventKeyDown:
        case kEventKeyUp:
        case kEventFlagsChanged: {
            TRef<CResponder> pTarget = m_pFirstResponder ? m_pFirstResponder : this;
            pTarget->Dispatch(e);
            break;
        }
        default:
            break;
    }
}

bool CWindow::TakesInput(const CEvent& e) {
    bool bPress = e.nType == kEventLeftMouseDown || e.nType == kEventRightMouseDown;
    bool bInput = bPress || e.IsKey() || e.nType == kEventScrollWheel || e.nType == kEventSwipe ||
                  e.nType == kEventLeftMouseUp || e.nType == kEventRightMouseUp ||
                  e.nType == kEventLeftMouseDragged || e.nType == kEventRightMouseDragged;
    // Moves and other events that are no input pass even under a sheet or modal window, which
    // keeps hover and cursor up to date.
    if (!bInput) return true;
    // A press that started here finishes here, whatever opened meanwhile.
    bool bFinish = (e.nType == kEventLeftMouseUp || e.nType == kEventLeftMouseDragged)
                       ? bool(m_pMouseDownView)
                   : (e.nType == kEventRightMouseUp || e.nType == kEventRightMouseDragged)
                       ? bool(m_pRightDownView)
                       : false;
    // If a press opens a sheet, its release still gets through, or the pressed view would stay set
    // and go on taking later drags.
    if (m_pSheet && !bFinish) return false;  // the sheet has the input
    CWindow* pModal = CApplication::Shared().ModalWindow();
    if (pModal == nullptr || BelongsTo(pModal) || bFinish) return true;
    // A press outside a modal pop-up closes it and is used up by that: this window does not get
    // it.
    if (bPress && pModal->StyleMask().Has(kStylePopUp)) pModal->Close();
    return false;
}

void CWindow::UpdateTracking(const CEvent& e, bool bDragging) {
    if (!m_pContentView) return;
    // Every area of the visible views, collected first: owners may change
    // the tree while they handle the events.
    std::vector<TRef<CTrackingArea>> areas;
    std::vector<CView*> stack{m_pContentView.get()};
    while (!stack.empty()) {
        CView* p = stack.back();
        stack.pop_back();
        // A hidden view takes its whole subtree out of the pass, and the inside state of those
        // areas stays as it was.
        if (p->IsHidden()) continue;
        for (auto& pArea : p->TrackingAreas())
            areas.push_back(pArea);
        // Reversed onto the stack, so that views are visited in tree order.
        for (auto it = p->Subviews().rbegin(); it != p->Subviews().rend(); ++it)
            stack.push_back(it->get());
    }
    const bool bKey = IsKeyWindow();
    const bool bAppActive = CApplication::Shared().IsActive();
    for (auto& pArea : areas) {
        CView* pView = pArea->View();
        // An earlier handler in this loop may have removed the view or moved it to another window.
        if (pView == nullptr || pView->Window() != this) continue;
        TFlags<ETrackingOption> nOpt = pArea->Options();
        bool bActive = (nOpt & kTrackActiveAlways) || ((nOpt & kTrackActiveInKeyWindow) && bKey) ||
                       ((nOpt & kTrackActiveInActiveApp) && bAppActive) ||
                       ((nOpt & kTrackActiveWhenFirstResponder) && bKey &&
                        m_pFirstResponder == pArea->Owner());
        // With this option the area follows the visible part of the view, and its own rectangle is
        // ignored.
        CRect r = (nOpt & kTrackInVisibleRect) ? pView->VisibleRect() : pArea->Rect();
        CPoint ptLocal = pView->ConvertPointFromView(e.ptWindow, nullptr);
        bool bInside = pView->MouseInRect(ptLocal, r);
        CResponder* pOwner = pArea->Owner();
        bool bReport = bActive && pOwner && (!bDragging || (nOpt & kTrackEnabledDuringMouseDrag));
        if (bInside != pArea->m_bInside) {
            // Stored even when nothing is reported. If the mouse leaves during a drag the area
            // does not listen to, no late exit event follows the release.
            pArea->m_bInside = bInside;
            if (bReport) {
                CEvent ev = e;
                ev.nType = bInside ? kEventMouseEntered : kEventMouseExited;
                ev.pTrackingArea = pArea.get();
                ev.pUserData = pArea->UserData();
                if (nOpt & kTrackMouseEnteredAndExited) pOwner->Dispatch(ev);
                if (bInside && (nOpt & kTrackCursorUpdate)) {
                    ev.nType = kEventCursorUpdate;
                    pOwner->CursorUpdate(ev);
                }
            }
        }
        // A move that enters an area reports the entry above first and then the move itself.
        if (bReport && bInside && e.nType == kEventMouseMoved && (nOpt & kTrackMouseMoved))
            pOwner->MouseMoved(e);
    }
}

void CWindow::ViewRemoved(CView* pView) {
    // The focus is dropped without asking the responder to resign. One that is not a view is left
    // alone, as it cannot be part of the removed tree.
    if (auto* pResp = dynamic_cast<CView*>(m_pFirstResponder);
        pResp && pResp->IsDescendantOf(pView))
        m_pFirstResponder = nullptr;
    if (m_pMouseDownView && m_pMouseDownView->IsDescendantOf(pView)) m_pMouseDownView = nullptr;
    if (m_pRightDownView && m_pRightDownView->IsDescendantOf(pView)) m_pRightDownView = nullptr;
}

ECursor CWindow::CursorAt(CPoint pt) const {
    if (!m_pContentView) return kCursorArrow;
    ECursor nCursor = kCursorArrow;
    // From the innermost view outwards, the first that has a cursor for the point decides; if none
    // does, the arrow stays.
    for (CView* p = m_pContentView->HitTest(pt); p; p = p->Superview())
        if (p->CursorAt(p->ConvertPointFromView(pt, nullptr), &nCursor)) break;
    return nCursor;
}

void CWindow::UpdateCursor() {
    if (m_pMouseDownView) return;  // a drag keeps the shape it started with
    // Uses the last mouse position stored by SendEvent, and tells the host only when the shape
    // differs.
    ECursor nCursor = CursorAt(m_ptMouse);
    if (nCursor == m_nCursor) return;
    m_nCursor = nCursor;
    if (m_pHost) m_pHost->CursorChanged(nCursor);
}

bool CWindow::ToolTipAt(CPoint pt, std::string* pText, int* pTag, CView** ppView, CRect* pRect) {
    if (!m_pContentView) return false;
    for (CView* p = m_pContentView->HitTest(pt); p; p = p->Superview()) {
        CRect r;
        if (p->ToolTipAt(p->ConvertPointFromView(pt, nullptr), pText, pTag, &r)) {
            if (ppView) *ppView = p;
            // Cut to the visible part of the view and given in window coordinates, where the null
            // view stands for the window.
            if (pRect) *pRect = p->ConvertRectToView(r.Intersection(p->VisibleRect()), nullptr);
            return true;
        }
    }
    return false;
}

// --- display ---

namespace {

double Area(const CRect& r) {
    return r.IsEmpty() ? 0 : r.Width() * r.Height();
}

// What merging a and b costs over keeping them apart.
double MergeCost(const CRect& a, const CRect& b) {
    // Two 10 by 10 squares side by side cost 200 - 200 = 0; overlapping by half they cost 150 -
    // 200 = -50; touching only at a corner they cost 400 - 200 = 200.
    return Area(a.Union(b)) - Area(a) - Area(b);
}

}  // namespace

// Keeps a short list of dirty rectangles by merging. The content size may be fractional, so
// rounding can reach past it, hence the second intersection.
void CWindow::Invalidate(const CRect& rDirty) {
    TK_CHECK_MAIN_THREAD();
    // Whole pixels: a paint clipped to a fractional edge would blend the
    // edge's pixels into what they showed before, leaving traces of it.
    CRect r = rDirty.Intersection(CRect(CPoint(), m_rContent.size))
                  .Integral()
                  .Intersection(CRect(CPoint(), m_rContent.size));
    if (r.IsEmpty()) return;
    if (m_pHost) m_pHost->Invalidate(r);
    // A merge can make the rectangle worth merging with another one.
    for (size_t i = 0; i < m_dirty.size();) {
        // Merges only where the union covers no more than the two areas together. After a merge
        // the scan restarts, and it ends because each merge shortens the list.
        if (MergeCost(m_dirty[i], r) <= 0) {
            r = r.Union(m_dirty[i]);
            m_dirty.erase(m_dirty.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    m_dirty.push_back(r);
    // One rectangle was added, so one merge brings the list back to its limit. The pair that adds
    // the least area is chosen.
    if (m_dirty.size() <= kMaxDirtyRects) return;
    size_t a = 0, b = 1;
    double fBest = MergeCost(m_dirty[0], m_dirty[1]);
    for (size_t i = 0; i < m_dirty.size(); ++i) {
        for (size_t j = i + 1; j < m_dirty.size(); ++j) {
            double f = MergeCost(m_dirty[i], m_dirty[j]);
            if (f < fBest) {
                fBest = f;
                a = i;
                b = j;
            }
        }
    }
    m_dirty[a] = m_dirty[a].Union(m_dirty[b]);
    // b is larger than a, so erasing it does not shift the merged entry.
    m_dirty.erase(m_dirty.begin() + static_cast<std::ptrdiff_t>(b));
}

CRect CWindow::DirtyRect() const {
    CRect r;
    // The first rectangle is taken as it is; a union with the empty start could stretch the result
    // to the origin.
    for (const CRect& d : m_dirty)
        r = r.IsEmpty() ? d : r.Union(d);
    return r;
}

void CWindow::Display() {
    TK_CHECK_MAIN_THREAD();
    if (m_pHost && NeedsDisplay()) m_pHost->DisplayNow();
}

void CWindow::Draw(IDrawContext& ctx, const CRect& rDirty) {
    Draw(ctx, std::vector<CRect>{rDirty});
}

void CWindow::Draw(IDrawContext& ctx, const std::vector<CRect>& areas) {
    TK_CHECK_MAIN_THREAD();
    TRef<CWindow> keep(this);
    // Layout comes before painting, so the views are drawn at their settled frames.
    if (m_pContentView) m_pContentView->LayoutIfNeeded();
    const CRect rContent(CPoint(), m_rContent.size);
    std::vector<CRect> parts;
    CRect rUnion;
    for (const CRect& a : areas) {
        CRect r = a.Intersection(rContent);
        if (r.IsEmpty()) continue;
        parts.push_back(r);
        rUnion = rUnion.IsEmpty() ? r : rUnion.Union(r);
    }
    // Cleared before the drawing, so an area invalidated by a view while it draws stays marked for
    // the next pass.
    m_dirty.clear();
    if (parts.empty()) return;
    // The matrix sends y to height minus y: at height 400, 0 becomes 400 and 400 becomes 0. The
    // saved state undoes it, along with the clip, at the end.
    ctx.SaveGState();
    // Window coordinates grow upwards from the bottom of the content area.
    ctx.ConcatCTM(CAffine{1, 0, 0, -1, 0, m_rContent.size.height});
    if (parts.size() == 1) {
        ctx.ClipToRect(rUnion);
    } else {
        ctx.BeginPath();
        for (const CRect& r : parts)
            ctx.AddRect(r);
        // With the winding rule overlapping rectangles stay inside the clip; an even-odd fill
        // would leave holes where two of them overlap.
        ctx.Clip(kFillWinding);
    }
    ctx.SetFillColor(m_background);
    // The union may cover gaps between the parts, but the clip keeps the background out of them.
    ctx.FillRect(rUnion);
    if (m_pContentView) m_pContentView->DrawHierarchyIn(ctx, parts);
    ctx.RestoreGState();
}

}  // namespace tk
