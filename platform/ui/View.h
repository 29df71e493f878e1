// The view: a rectangle of a window that draws itself and takes events.
//
// Ownership: a superview owns its subviews (one reference each); the
// superview link is weak. Tracking areas are owned by their view, their
// owner responder is not. Tool-tip owners are not owned. Main thread only.
//
// Coordinates: a view's frame is in its superview's coordinates; its own
// (bounds) coordinates start at the bounds origin and have y growing down
// when IsFlipped answers true, up otherwise. The bounds size is always the
// frame size. A content view's superview coordinates are the window's
// (unflipped). Conversions, event locations and the drawing transform all
// honour each view's flipped flag.
//
// Opacity: the view alpha (AlphaValue) is what drawing uses; the alpha
// property (Alpha) is the last value given to SetAlpha, which also sets the
// view alpha, while SetAlphaValue leaves the property alone. Views at alpha 0
// are not drawn but still take clicks, as hidden views do not: a view that
// must not take a click is hidden or given a zero frame.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Cursor.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

namespace tk {

class CView;
class CWindow;

// Autoresizing mask bits: which margins and sizes follow the superview.
enum EAutoresizing : uint32_t {
    kResizeNone = 0,
    kResizeMinXMargin = 1,
    kResizeWidth = 2,
    kResizeMaxXMargin = 4,
    kResizeMinYMargin = 8,
    kResizeHeight = 16,
    kResizeMaxYMargin = 32,
};
TK_FLAG_ENUM(EAutoresizing);

// Placement of a subview relative to a sibling.
enum EPlacement : int { kPlaceAbove = 1, kPlaceBelow = -1 };

// Edges and sizes of the edge-relation layout. Top and bottom are the visual
// top and bottom whatever the flipped flags; constants count downwards and to
// the right.
enum ELayoutEdge : int {
    kEdgeLeft,
    kEdgeRight,
    kEdgeTop,
    kEdgeBottom,
    kEdgeWidth,
    kEdgeHeight,
    kEdgeCenterX,
    kEdgeCenterY,
};

// Tracking-area options (bits as the interface code gives them).
enum ETrackingOption : uint32_t {
    kTrackMouseEnteredAndExited = 0x01,
    kTrackMouseMoved = 0x02,
    kTrackCursorUpdate = 0x04,
    kTrackActiveWhenFirstResponder = 0x10,
    kTrackActiveInKeyWindow = 0x20,
    kTrackActiveInActiveApp = 0x40,
    kTrackActiveAlways = 0x80,
    kTrackAssumeInside = 0x100,
    kTrackInVisibleRect = 0x200,
    kTrackEnabledDuringMouseDrag = 0x400,
};
TK_FLAG_ENUM(ETrackingOption);

// A rectangle of a view that reports the pointer's entry, exit and moves to
// its owner. The owner and the user data are not owned.
class CTrackingArea : public CRefObject {
public:
    CTrackingArea(const CRect& rect, TFlags<ETrackingOption> options, CResponder* pOwner,
                  void* pUserData)
        : m_rect(rect), m_options(options), m_pOwner(pOwner), m_pUserData(pUserData) {}

    const CRect& Rect() const { return m_rect; }  // in the view's coordinates
    TFlags<ETrackingOption> Options() const { return m_options; }
    CResponder* Owner() const { return m_pOwner; }
    void* UserData() const { return m_pUserData; }
    CView* View() const { return m_pView; }  // null until added

private:
    friend class CView;
    friend class CWindow;
    CRect m_rect;
    TFlags<ETrackingOption> m_options;
    CResponder* m_pOwner;
    void* m_pUserData;
    CView* m_pView = nullptr;
    bool m_bInside = false;  // the pointer was inside at the last report
};

// Supplies the text of a tool-tip rectangle when it is about to show.
class IToolTipOwner {
public:
    virtual ~IToolTipOwner() = default;
    virtual std::string ToolTipText(CView* pView, int nTag, CPoint pt, void* pUserData) = 0;
};

// The steps of a view's coming onto the screen and leaving it, told to the
// object that manages the view (a view controller).
enum class EAppearanceStep : int {
    kWillAppear,
    kDidAppear,
    kWillDisappear,
    kDidDisappear,
};

// Told when a view starts or stops showing: it is on screen while it is in
// a window that is visible. Entering a visible window (or its window
// showing) gives kWillAppear then kDidAppear, once the view is there;
// leaving one (or its window hiding) gives kWillDisappear while it is still
// there and kDidDisappear after. A move from one visible window to another
// disappears from the first, then appears in the second. Hidden flags do
// not count.
class IViewAppearanceObserver {
public:
    virtual ~IViewAppearanceObserver() = default;
    virtual void ViewAppearanceStep(CView* pView, EAppearanceStep nStep) = 0;
};

class CView : public CResponder {
public:
    explicit CView(const CRect& frame = CRect());
    ~CView() override;

    // --- geometry ---
    const CRect& Frame() const { return m_frame; }
    // The one place a frame changes (SetFrameOrigin and SetFrameSize come
    // here). Subclasses override it to re-run their layout; the base stores
    // the frame, resizes the subviews (autoresizing masks, then edge
    // relations) when the size changed, and marks the old and new areas
    // for redisplay.
    virtual void SetFrame(const CRect& frame);
    void SetFrameOrigin(CPoint pt) { SetFrame(CRect(pt, m_frame.size)); }
    void SetFrameSize(CSize size) { SetFrame(CRect(m_frame.origin, size)); }
    CRect Bounds() const { return CRect(m_ptBoundsOrigin, m_frame.size); }
    void SetBoundsOrigin(CPoint pt);
    virtual bool IsFlipped() const { return m_bFlipped; }
    void SetFlipped(bool bFlipped);

    // --- opacity, visibility, tag ---
    double AlphaValue() const { return m_fAlphaValue; }
    void SetAlphaValue(double fAlpha);
    float Alpha() const { return m_fAlpha; }
    void SetAlpha(float fAlpha);
    bool IsHidden() const { return m_bHidden; }
    void SetHidden(bool bHidden);
    // Filled over the bounds before the view draws itself; clear (the
    // default) fills nothing.
    const CColor& BackgroundColor() const { return m_background; }
    void SetBackgroundColor(const CColor& color);
    bool IsHiddenOrHasHiddenAncestor() const;
    int Tag() const { return m_nTag; }
    void SetTag(int nTag) { m_nTag = nTag; }
    // This view or the first of its descendants with the tag, depth first in
    // subview order; null when none.
    CView* ViewWithTag(int nTag);

    // --- the tree ---
    CView* Superview() const { return m_pSuperview; }
    const std::vector<TRef<CView>>& Subviews() const { return m_subviews; }
    // Adds pView above all subviews; a view inside another superview moves
    // here; adding a view that is already a subview brings it to the top.
    void AddSubview(CView* pView);
    // Adds pView just above or below pRelative (above or below all
    // subviews when pRelative is null or not a subview).
    void AddSubview(CView* pView, EPlacement nPlacement, CView* pRelative);
    // Takes the view out of its superview; the superview's reference goes,
    // so a view nobody else holds is freed here.
    void RemoveFromSuperview();
    void BringSubviewToFront(CView* pView) { AddSubview(pView); }
    void SendSubviewToBack(CView* pView) { AddSubview(pView, kPlaceBelow, nullptr); }
    // Reorders of the sub-views between BeginSubviewOrder and the matching
    // EndSubviewOrder ask for one frame at the end, and none when the order
    // came back as it was (views that restore their stacking while they are
    // drawn would otherwise ask for frames without end). See CSubviewOrderScope.
    void BeginSubviewOrder();
    void EndSubviewOrder();
    bool IsDescendantOf(const CView* pView) const;
    // The window of the tree's root; null outside a window.
    CWindow* Window() const;
    // Whether the view is in a window that is visible.
    bool IsOnScreen() const;
    // The object told of the view's appearance steps (not owned; null:
    // none). A view controller sets itself here.
    IViewAppearanceObserver* AppearanceObserver() const { return m_pAppearance; }
    void SetAppearanceObserver(IViewAppearanceObserver* p) { m_pAppearance = p; }

    // Called on the superview after a subview's frame changed (the clip
    // view of a scroll view follows its document this way). The base does
    // nothing.
    virtual void SubviewFrameDidChange(CView* pSubview);
    // A name the owner gives the view (table cells are reused by it).
    const std::string& Identifier() const { return m_strIdentifier; }
    void SetIdentifier(const std::string& s) { m_strIdentifier = s; }

    // Notifications of moves in the tree, after the fact unless "Will".
    virtual void ViewWillMoveToWindow(CWindow* pWindow);
    virtual void ViewDidMoveToWindow();
    virtual void ViewDidMoveToSuperview();
    // Told to the superview: a subview was added (not when only reordered),
    // or is about to leave (removed, or moved to another superview).
    virtual void DidAddSubview(CView* pSubview);
    virtual void WillRemoveSubview(CView* pSubview);
    // The view became hidden or shown: SetHidden on it or on an ancestor
    // changed whether it shows (told to each view of the subtree whose own
    // hidden flag is clear). The base does nothing.
    virtual void ViewDidHide();
    virtual void ViewDidUnhide();

    // --- coordinates (null view: window coordinates) ---
    CPoint ConvertPointFromView(CPoint pt, const CView* pFrom) const;
    CPoint ConvertPointToView(CPoint pt, const CView* pTo) const;
    CRect ConvertRectFromView(const CRect& r, const CView* pFrom) const;
    CRect ConvertRectToView(const CRect& r, const CView* pTo) const;
    // Own coordinates to the superview's; to the window's.
    CAffine TransformToSuperview() const;
    CAffine TransformToWindow() const;
    // Whether pt lies in r as a click would: the edge at the top of the view
    // (visually) belongs to r, the one at the bottom does not.
    bool MouseInRect(CPoint pt, const CRect& r) const;

    // --- drawing ---
    // Draws the view's own content; the context is in the view's
    // coordinates, clipped to its bounds, and its state is restored
    // afterwards (the subviews do not see what it set). The base draws
    // nothing.
    virtual void DrawRect(IDrawContext& ctx, const CRect& rDirty);
    // Marks the whole view, or a rectangle of it, for redisplay.
    void SetNeedsDisplay(bool bNeeds = true);
    void SetNeedsDisplayInRect(const CRect& r);
    bool NeedsDisplay() const { return m_bNeedsDisplay; }
    // Redraws the view's area of its window now.
    void Display();
    // The part of the bounds not clipped away by the superviews.
    CRect VisibleRect() const;
    // Draws this view and its subviews into ctx, which is in the
    // superview's coordinates; rDirty is in window coordinates. Windows call
    // it on their content view.
    void DrawHierarchy(IDrawContext& ctx, const CRect& rDirty);
    // The same over several areas (window coordinates) that ctx is clipped
    // to already: each view draws once, given the part of its bounds the
    // areas meet; a view that meets none is left out.
    void DrawHierarchyIn(IDrawContext& ctx, const std::vector<CRect>& areas);

    // --- kept image ---
    // A view that keeps an image paints its own content (its background
    // and DrawRect over the whole bounds, never the subviews) once into an
    // image at the device's resolution, and later passes copy the part they
    // need from it, until the view is marked again: SetNeedsDisplay or
    // SetNeedsDisplayInRect on the view itself (SetFrame and
    // SetBoundsOrigin mark it), DropKeptImage, or a pass under another
    // transform. A subview's change does not drop it. For a costly view
    // whose drawing changes only when it marks itself: one whose DrawRect
    // reads state it does not mark itself for would show the old picture.
    // Contexts that cannot paint into an image (the recorder) get DrawRect.
    bool KeepsImage() const { return m_bKeepsImage; }
    void SetKeepsImage(bool bKeeps);
    void DropKeptImage() { m_pKeptImage = nullptr; }
    bool HasKeptImage() const { return m_pKeptImage != nullptr; }

    // --- events ---
    // The deepest visible view under pt (in the superview's coordinates):
    // this view or a descendant, topmost subview first; null when pt is
    // outside or the view is hidden.
    virtual CView* HitTest(CPoint pt);
    CResponder* NextResponder() const override;

    // --- tracking areas ---
    void AddTrackingArea(CTrackingArea* pArea);
    void RemoveTrackingArea(CTrackingArea* pArea);
    const std::vector<TRef<CTrackingArea>>& TrackingAreas() const { return m_trackingAreas; }
    // Called when the view's geometry changed while it is in a window, so
    // that it can replace its tracking areas. The base does nothing.
    virtual void UpdateTrackingAreas();

    // --- tool tips ---
    // A tool tip over the whole view ("" removes it).
    void SetToolTip(const std::string& strText);
    const std::string& ToolTip() const { return m_strToolTip; }
    // Registers a tool-tip rectangle (view coordinates); the owner gives its
    // text. Returns its tag, a positive number unique in the process.
    int AddToolTipRect(const CRect& r, IToolTipOwner* pOwner, void* pUserData);
    void RemoveToolTip(int nTag);
    void RemoveAllToolTips();
    int ToolTipRectCount() const { return int(m_toolTips.size()); }
    // The tool tip at pt (view coordinates): the last registered rectangle
    // that holds it, else the view's own tool tip. False when none. *pRect
    // gets the rectangle it covers (view coordinates: the registered
    // rectangle, or the bounds).
    bool ToolTipAt(CPoint pt, std::string* pText, int* pTag, CRect* pRect = nullptr);

    // --- pointer shapes ---
    // Asks for the pointer shape nCursor while the pointer is over r (view
    // coordinates) and no view in front asks for one there; the rectangle
    // added last wins where rectangles overlap. The window works out the
    // shape at every move of the pointer and at the end of a press.
    void AddCursorRect(const CRect& r, ECursor nCursor);
    void RemoveAllCursorRects();
    // The shape this view asks for at pt (view coordinates); false when
    // none of its rectangles holds pt.
    bool CursorAt(CPoint pt, ECursor* pCursor) const;

    // --- layout ---
    TFlags<EAutoresizing> AutoresizingMask() const { return m_autoresizing; }
    void SetAutoresizingMask(TFlags<EAutoresizing> mask) { m_autoresizing = mask; }
    bool AutoresizesSubviews() const { return m_bAutoresizesSubviews; }
    void SetAutoresizesSubviews(bool b) { m_bAutoresizesSubviews = b; }
    // Adapts the frame to the superview's size change by the mask: the
    // change goes to the flexible parts in proportion to their sizes.
    virtual void ResizeWithOldSuperviewSize(CSize oldSize);
    virtual void ResizeSubviewsWithOldSize(CSize oldSize);

    // Edge relations of this view, applied by its superview's layout pass
    // in the order they were made: edge = pRelated's relEdge + fConstant,
    // pRelated being the superview (its bounds) or a sibling (its frame). A
    // size rule (width or height) with no related view fixes the size.
    void AddLayoutRule(ELayoutEdge nEdge, CView* pRelated, ELayoutEdge nRelEdge, double fConstant);
    void SetLayoutSize(ELayoutEdge nEdge, double fSize) {
        AddLayoutRule(nEdge, nullptr, nEdge, fSize);
    }
    void RemoveLayoutRules();
    bool HasLayoutRules() const { return !m_rules.empty(); }
    // Places the subviews that have edge relations, in one pass.
    virtual void Layout();
    void SetNeedsLayout();
    // Runs the layout of this view and its descendants where needed.
    void LayoutIfNeeded();

protected:
    // For subclasses whose alpha property starts apart from the view alpha.
    void InitAlphaProperty(float fAlpha) { m_fAlpha = fAlpha; }

private:
    friend class CWindow;
    void ToolTipsChanged();
    struct CRule {
        ELayoutEdge nEdge;
        CView* pRelated;  // not owned; the superview or a sibling
        ELayoutEdge nRelEdge;
        double fConstant;
        uint64_t nSerial;  // creation order across all views
    };
    struct CToolTip {
        int nTag;
        CRect rect;
        IToolTipOwner* pOwner;  // not owned
        void* pUserData;
    };

    void SetWindow(CWindow* pWindow);  // for a content view, by its window
    // Tells the appearance observers of this subtree, parents first.
    void TellAppearance(EAppearanceStep nStep);
    // After a move between windows: the ends of leaving a visible one
    // (bWasOnScreen) and of entering one that shows.
    void AppearanceAfterMove(bool bWasOnScreen);
    void MoveToWindow(CWindow* pWindow);
    void Detach(CView* pView);  // removes a subview without freeing it
    void ApplyRules(CView* pChild);
    // Marks the part of rLocal (this view's coordinates) that shows through
    // this view's bounds and its superviews' dirty in the window.
    void InvalidateInWindow(const CRect& rLocal);
    void ForgetRulesAbout(const CView* pView);
    // Tells this view and its shown descendants that they hid or showed.
    void TellHidden(bool bHidden);
    // The background and DrawRect over rLocal (view coordinates), from the
    // kept image when the view keeps one.
    void DrawOwnContent(IDrawContext& ctx, const CRect& rLocal);
    // Paints the kept image, made first when missing or made under another
    // transform; false when ctx cannot make one.
    bool PaintKeptImage(IDrawContext& ctx);

    CRect m_frame;
    CPoint m_ptBoundsOrigin;
    bool m_bFlipped = false;
    double m_fAlphaValue = 1;
    float m_fAlpha = 1;
    bool m_bHidden = false;
    CColor m_background = CColor::Clear();
    int m_nTag = -1;
    CView* m_pSuperview = nullptr;
    CWindow* m_pWindow = nullptr;                      // set on a content view only
    IViewAppearanceObserver* m_pAppearance = nullptr;  // not owned
    std::vector<TRef<CView>> m_subviews;
    int m_nOrderBatch = 0;
    std::vector<CView*> m_orderBefore;  // at the outermost BeginSubviewOrder
    std::vector<TRef<CTrackingArea>> m_trackingAreas;
    std::vector<CToolTip> m_toolTips;
    std::vector<std::pair<CRect, ECursor>> m_cursorRects;
    std::string m_strToolTip;
    std::string m_strIdentifier;
    TFlags<EAutoresizing> m_autoresizing;
    bool m_bAutoresizesSubviews = true;
    std::vector<CRule> m_rules;
    bool m_bNeedsDisplay = false;
    bool m_bNeedsLayout = false;
    bool m_bKeepsImage = false;
    TRef<CImage> m_pKeptImage;  // null: none kept
    CAffine m_keptCTM;          // the device transform m_pKeptImage was drawn under
    uint64_t m_nMarks = 0;      // counts SetNeedsDisplay on this view
};

// Brackets a run of sub-view reorders (BeginSubviewOrder/EndSubviewOrder).
class CSubviewOrderScope {
public:
    explicit CSubviewOrderScope(CView& view) : m_view(view) { m_view.BeginSubviewOrder(); }
    ~CSubviewOrderScope() { m_view.EndSubviewOrder(); }
    CSubviewOrderScope(const CSubviewOrderScope&) = delete;
    CSubviewOrderScope& operator=(const CSubviewOrderScope&) = delete;

private:
    CView& m_view;
};

}  // namespace tk
