// Scrolling: the clip view that shows a part of its document view (scrolled
// by moving its bounds origin), scrollers (a knob in a slot; the overlay
// style lies over the content and fades after use) and the scroll view
// that holds a clip view, an optional header clip view (a table's header
// stays put while the rows scroll) and its scrollers, laid out by Tile.
//
// Ownership: views own their subviews as usual; the scroll view's scroller
// references are held. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Control.h"

namespace tk {

class CClipView;
class CScrollView;

// Posted on the default centre by a clip view whose bounds moved (it
// scrolled) or changed size; the clip view is the object.
inline constexpr const char* kViewBoundsDidChangeNotification = "TkViewBoundsDidChange";

// What a scroll view's document may answer; views that are not documents
// of this kind scroll all the same.
class IScrollDocument {
public:
    virtual ~IScrollDocument() = default;
    // The clip view's size changed (the document may resize itself).
    virtual void ClipViewDidResize(CClipView*) {}
    // The part of the document shown changed.
    virtual void VisibleRectDidChange(CClipView*) {}
    // A view the scroll view keeps above the content, unscrolled
    // vertically (a table's header); null for none.
    virtual CView* ScrollHeaderView() { return nullptr; }
};

class CClipView : public CView {
public:
    explicit CClipView(const CRect& frame = CRect());

    // Flipped when the document is (and when there is none).
    bool IsFlipped() const override;
    CView* DocumentView() const { return m_pDocument.get(); }
    void SetDocumentView(CView* pView);
    // The shown part of the document, in the document's coordinates.
    CRect DocumentVisibleRect() const;
    // The nearest origin that keeps the view inside the document.
    CPoint ConstrainScrollPoint(CPoint pt) const;
    // Scrolls so that the bounds origin is pt (constrained).
    void ScrollToPoint(CPoint pt);
    const CColor& BackgroundColor() const { return m_background; }
    void SetBackgroundColor(const CColor& c);
    bool DrawsBackground() const { return m_bDrawsBackground; }
    void SetDrawsBackground(bool b);

    void SetFrame(const CRect& frame) override;
    void SubviewFrameDidChange(CView* pSubview) override;
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;

private:
    void BoundsChanged();

    TRef<CView> m_pDocument;
    CColor m_background = CColor::White(1);
    bool m_bDrawsBackground = true;
};

enum EScrollerPart : int {
    kScrollerNoPart = 0,
    kScrollerDecrementPage = 1,
    kScrollerKnob = 2,
    kScrollerIncrementPage = 3,
    kScrollerKnobSlot = 6,
};

enum EScrollerStyle : int { kScrollerStyleLegacy = 0, kScrollerStyleOverlay = 1 };

class CScroller : public CControl {
public:
    CScroller(const CRect& frame, bool bVertical);

    bool IsFlipped() const override { return true; }
    bool IsVertical() const { return m_bVertical; }
    // The knob's share of the slot (0 to 1) and its place (0 top or left,
    // 1 bottom or right).
    double KnobProportion() const { return m_fProportion; }
    void SetKnobProportion(double f);
    double ScrollValue() const { return m_fValue; }
    void SetScrollValue(double f);
    // The part the last press hit (the action reads it).
    EScrollerPart HitPart() const { return m_nHitPart; }
    // The width the scroller takes beside legacy content (overlay scrollers
    // lie over it).
    virtual double ScrollerWidth() const;
    virtual CRect RectForPart(EScrollerPart nPart) const;
    EScrollerPart TestPart(CPoint pt) const;

    virtual void DrawKnobSlot(IDrawContext& ctx, const CRect& rSlot, bool bHighlight);
    virtual void DrawKnob(IDrawContext& ctx);
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;

    // Overlay scrollers: shows the scroller now and fades it after a
    // while; FadeOut hides it (subclasses may keep it).
    void Flash();
    virtual void FadeOut();

    void MouseDown(const CEvent& e) override;
    void MouseDragged(const CEvent& e) override;
    void MouseUp(const CEvent& e) override;
    void MouseMoved(const CEvent& e) override { (void)e; }

private:
    bool m_bVertical;
    double m_fProportion = 1;
    double m_fValue = 0;
    EScrollerPart m_nHitPart = kScrollerNoPart;
    double m_fDragOffset = 0;  // press point within the knob, along the axis
    bool m_bDragging = false;
    std::shared_ptr<CTimer> m_pFadeTimer;
};

class CScrollView : public CView {
public:
    explicit CScrollView(const CRect& frame = CRect());
    ~CScrollView() override;

    // Laid out from the top left, as its tiling reads.
    bool IsFlipped() const override { return true; }

    CClipView* ContentView() const { return m_pClip.get(); }
    CView* DocumentView() const { return m_pClip->DocumentView(); }
    void SetDocumentView(CView* pView);
    CRect DocumentVisibleRect() const { return m_pClip->DocumentVisibleRect(); }
    // The clip view that holds the document's header view (null when the
    // document has none).
    CClipView* HeaderClipView() const { return m_pHeaderClip.get(); }

    bool HasVerticalScroller() const { return m_bHasVertical; }
    void SetHasVerticalScroller(bool b);
    bool HasHorizontalScroller() const { return m_bHasHorizontal; }
    void SetHasHorizontalScroller(bool b);
    CScroller* VerticalScroller() const { return m_pVertical.get(); }
    CScroller* HorizontalScroller() const { return m_pHorizontal.get(); }
    // Installs a scroller (null removes it; the has-flag stays).
    void SetVerticalScroller(CScroller* p);
    void SetHorizontalScroller(CScroller* p);
    bool AutohidesScrollers() const { return m_bAutohides; }
    void SetAutohidesScrollers(bool b);
    EScrollerStyle ScrollerStyle() const { return m_nStyle; }
    void SetScrollerStyle(EScrollerStyle nStyle);
    bool DrawsBackground() const { return m_pClip->DrawsBackground(); }
    void SetDrawsBackground(bool b) { m_pClip->SetDrawsBackground(b); }
    const CColor& BackgroundColor() const { return m_pClip->BackgroundColor(); }
    void SetBackgroundColor(const CColor& c);
    // Where the vertical scroller's slot lies: fTop below the view's top
    // edge and fBottom above its bottom edge (a horizontal scroller on show
    // takes its width off the bottom as well). Until they are set it runs
    // beside the content, below the header. Negative values count as 0.
    void SetScrollerInsets(double fTop, double fBottom);
    bool HasScrollerInsets() const { return m_bScrollerInsets; }
    double ScrollerInsetTop() const { return m_fInsetTop; }
    double ScrollerInsetBottom() const { return m_fInsetBottom; }
    // Points moved per wheel step and kept in view on a page move.
    double LineScroll() const { return m_fLineScroll; }
    void SetLineScroll(double f) { m_fLineScroll = f; }
    double PageOverlap() const { return m_fPageOverlap; }

    // Lays out the header clip view, the clip view and the scrollers.
    virtual void Tile();
    // Brings the scrollers in line with the clip view's position.
    void ReflectScrolledClipView();
    // Scrolls the document by a page up (-1) or down (1).
    void PageBy(int nPages);

    void SetFrame(const CRect& frame) override;
    void ScrollWheel(const CEvent& e) override;
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;

private:
    void ScrollerAction(CScroller* p);
    void PlaceScroller(TRef<CScroller>& p, bool bWanted);

    TRef<CClipView> m_pClip;
    TRef<CClipView> m_pHeaderClip;
    TRef<CScroller> m_pVertical;
    TRef<CScroller> m_pHorizontal;
    double m_fLineScroll = 10;
    double m_fPageOverlap = 10;
    double m_fInsetTop = 0;     // with m_bScrollerInsets
    double m_fInsetBottom = 0;  // with m_bScrollerInsets
    EScrollerStyle m_nStyle = kScrollerStyleOverlay;
    bool m_bHasVertical = true;
    bool m_bHasHorizontal = false;
    bool m_bAutohides = true;
    bool m_bScrollerInsets = false;
    bool m_bTiling = false;
};

}  // namespace tk
