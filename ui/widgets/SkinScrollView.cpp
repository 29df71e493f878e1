/*
 * Draws overlay scrollers in the colours of the current skin and lays them out over a scroll view.
 * SkinScrollView installs its SkinScrollers when it is built, and each scroller asks its superview
 * for the knob style whenever it paints. A header offset, measured from the table inside the
 * content view or set by the owner, keeps the vertical scroller below the column titles. On a skin
 * change the view refreshes its own background and knob style, then passes the call on to its
 * scrollers.
 */
#include "ui/widgets/SkinScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/OsRelease.h"
#include "platform/ui/controls/TableView.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/DrawHelpers.h"

namespace {

constexpr const char* kClearClass = "clear";
constexpr uint64_t kWhiteScheme = 1;
constexpr double kKnobTintAlpha = 0.45;
ESkinKnobStyle KnobStyleOfScheme() {
    return QimUtil::GetSkinScheme() == kWhiteScheme ? ESkinKnobStyle::kDark
                                                    : ESkinKnobStyle::kLight;
}

}  // namespace

// --- SkinScroller -------------------------------------------------------------------

SkinScroller::SkinScroller(const tk::CRect& frame, const std::string& colorclass, bool bVertical)
    : tk::CScroller(frame, bVertical),
      m_colorClass(colorclass),
      m_osVersion(platform::ReadOsRelease().strVersionId) {
    SetBackgroundColor(tk::CColor::Clear());
    SetAlphaValue(kStartAlpha);
    Resetcolor();
    commonInitializer();
}

void SkinScroller::Resetcolor() {
    // The "clear" class takes its scroll bar colour from SCGrid. The conditional yields a
    // temporary string, which the const reference keeps alive to the end of the function.
    const std::string& item = m_colorClass == kClearClass ? std::string("SCGrid") : m_colorClass;
    m_gridcolor = QimColorSet::sharedInstance().GetColor(item, "ScrollBarColor");
}

void SkinScroller::changescheme() {
    Resetcolor();
    SetNeedsDisplay();
}

void SkinScroller::commonInitializer() {
    AddTrackingArea(
        tk::MakeRef<tk::CTrackingArea>(Bounds(),
                                       tk::kTrackMouseEnteredAndExited | tk::kTrackMouseMoved |
                                           tk::kTrackActiveInActiveApp | tk::kTrackInVisibleRect,
                                       this, nullptr));
}

// Left empty so that no track is painted and the content shows through around the knob.
void SkinScroller::DrawKnobSlot(tk::IDrawContext&, const tk::CRect&, bool) {}

void SkinScroller::DrawKnob(tk::IDrawContext& ctx) {
    const tk::CRect r = RectForPart(tk::kScrollerKnob);
    if (r.IsEmpty()) return;
    const auto* pView = dynamic_cast<const SkinScrollView*>(Superview());
    // A scroller outside a SkinScrollView falls back to the dark tint.
    const bool bDark = pView == nullptr || pView->knobStyle() == ESkinKnobStyle::kDark;
    // The knob style's tint first, as the plain scroller's knob, then the
    // knob colour over it.
    ctx.SetFillColor(bDark ? tk::CColor::Black().WithAlpha(kKnobTintAlpha)
                           : tk::CColor::White(1, kKnobTintAlpha));
    ctx.BeginPath();
    // Half the shorter side rounds the ends fully: a knob of 8 by 40 gets radius 4.
    AddRoundedRect(ctx, r, std::min(r.Width(), r.Height()) / 2);
    ctx.FillPath();
    ctx.SetFillColor(m_gridcolor);
    ctx.BeginPath();
    AddRoundedRect(ctx, r, kCornerRadius);
    ctx.FillPath();
}

void SkinScroller::MouseMoved(const tk::CEvent& e) {
    tk::CScroller::MouseMoved(e);
    SetAlphaValue(1.0);
}

// --- SkinScrollView -------------------------------------------------------------------

SkinScrollView::SkinScrollView(const tk::CRect&, const std::string& colorclass,
                               ESkinScrollKind nKind)
    : tk::CScrollView(tk::CRect()),
      m_colorClass(colorclass),
      m_osVersion(platform::ReadOsRelease().strVersionId) {
    m_bVert = nKind == ESkinScrollKind::kBoth || nKind == ESkinScrollKind::kVertical ||
              nKind == ESkinScrollKind::kBothNoHeader;
    m_bHori = nKind == ESkinScrollKind::kBoth || nKind == ESkinScrollKind::kHorizontal ||
              nKind == ESkinScrollKind::kBothNoHeader;
    // Must be set before the offset is measured below, since tableHeaderOffsetFromSuperview
    // returns 0 at once without it.
    m_bHeader = nKind != ESkinScrollKind::kBothNoHeader;
    if (m_bHeader) SetAutoresizingMask(tk::kResizeWidth | tk::kResizeHeight);
    m_nHeaderOffset = tableHeaderOffsetFromSuperview();

    SetDrawsBackground(false);
    SetAutohidesScrollers(true);
    SetScrollerStyle(tk::kScrollerStyleOverlay);
    m_nKnobStyle = KnobStyleOfScheme();
    ApplyBackground();
    SetHasVerticalScroller(m_bVert);
    SetHasHorizontalScroller(m_bHori);
    if (m_bVert) {
        SetVerticalScroller(tk::MakeRef<SkinScroller>(tk::CRect(), m_colorClass, true));
        SetScrollerInsets(static_cast<double>(m_nHeaderOffset), 0);
    }
    if (m_bHori) SetHorizontalScroller(tk::MakeRef<SkinScroller>(tk::CRect(), m_colorClass, false));
    // Runs last because it places the scrollers installed just above.
    Tile();
}

void SkinScrollView::ApplyBackground() {
    const tk::CColor c = m_colorClass == kClearClass
                             ? tk::CColor::Clear()
                             : QimColorSet::sharedInstance().GetColor(m_colorClass, "BackColor");
    // The qualified calls here and in the loop go straight to CView's setter, bypassing any
    // override in the scroll or clip view classes.
    tk::CView::SetBackgroundColor(c);
    for (tk::CView* pClip :
         {static_cast<tk::CView*>(ContentView()), static_cast<tk::CView*>(HeaderClipView())}) {
        if (pClip != nullptr) pClip->tk::CView::SetBackgroundColor(c);
    }
}

// Looks only at direct subviews of the content view, and the first table found decides, even when
// it has no header and so gives 0. A table added later is not noticed until awakeFromNib or
// setHeaderOffset runs.
int64_t SkinScrollView::tableHeaderOffsetFromSuperview() const {
    if (!m_bHeader) return 0;
    const tk::CClipView* pClip = ContentView();
    if (pClip == nullptr) return 0;
    for (const tk::TRef<tk::CView>& pSub : pClip->Subviews()) {
        const auto* pTable = dynamic_cast<const tk::CTableView*>(pSub.get());
        if (pTable == nullptr) continue;
        const tk::CTableHeaderView* pHeader = pTable->HeaderView();
        const double fHeight = pHeader != nullptr ? pHeader->Frame().Height() : 0;
        // Converting a NaN or infinite height to an integer would be undefined, hence the test;
        // fractions are cut off, so 23.5 becomes 23.
        return std::isfinite(fHeight) ? static_cast<int64_t>(fHeight) : 0;
    }
    return 0;
}

void SkinScrollView::setHeaderOffset(int64_t nOffset) {
    m_nHeaderOffset = nOffset;
    if (m_bVert) SetScrollerInsets(static_cast<double>(nOffset), 0);
}

void SkinScrollView::awakeFromNib() {
    setHeaderOffset(tableHeaderOffsetFromSuperview());
}

void SkinScrollView::PlaceThemedScrollers() {
    const tk::CRect b = Bounds();
    const double w = SkinScroller::scrollerWidthForControlSize();
    if (m_bHori) {
        if (tk::CScroller* p = dynamic_cast<SkinScroller*>(HorizontalScroller()))
            p->SetFrame(tk::CRect(0, b.Height() - w, b.Width(), w));
    }
    // Themed scrollers above every other subview.
    for (tk::CScroller* p : {VerticalScroller(), HorizontalScroller()}) {
        // Only scrollers already attached here are added again, so one the toolkit has taken out
        // is not forced back.
        if (dynamic_cast<SkinScroller*>(p) != nullptr && p->Superview() == this) AddSubview(p);
    }
}

void SkinScrollView::Tile() {
    tk::CScrollView::Tile();
    PlaceThemedScrollers();
}

// Unlike Tile, this reserves strips for the scrollers instead of letting them overlay the content.
// With bounds 400 by 300, a scroller width of 15, an offset of 23 and both directions on, the
// vertical scroller gets (385, 23, 15, 277) and the content 385 by 285. The max calls stop sizes
// going negative in a very small view.
void SkinScrollView::ResetContent() {
    const tk::CRect b = Bounds();
    const double w = SkinScroller::scrollerWidthForControlSize();
    if (m_bVert) {
        if (tk::CScroller* p = dynamic_cast<SkinScroller*>(VerticalScroller())) {
            const double fTop = static_cast<double>(m_nHeaderOffset);
            p->SetFrame(tk::CRect(b.Width() - w, fTop, w, std::max(0.0, b.Height() - fTop)));
        }
    }
    PlaceThemedScrollers();
    ContentView()->SetFrame(tk::CRect(0, 0, std::max(0.0, b.Width() - (m_bVert ? w : 0)),
                                      std::max(0.0, b.Height() - (m_bHori ? w : 0))));
}

void SkinScrollView::changescheme() {
    ApplyBackground();
    // Updated before the scrollers are told, because their repaint reads knobStyle from this view.
    m_nKnobStyle = KnobStyleOfScheme();
    for (tk::CScroller* p : {VerticalScroller(), HorizontalScroller()}) {
        if (auto* pSkin = dynamic_cast<SkinScroller*>(p)) pSkin->changescheme();
    }
}
