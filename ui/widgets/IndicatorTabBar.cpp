/*
 * Lays out, paints and hit-tests a row of titles as one control without child views.
 * updateSegmentsRects stores segmentWidth and height, and drawing, the indicator rectangle and
 * click handling all read these two values, so layout has to run before any of them is meaningful.
 * A click or a call from code goes through setSelectedIndex, which changes the index at once and
 * reports it through TellSelection, either directly or when the animation ends. During an
 * animation m_movingIndicator overrides the rectangle computed from the index. Both constructors
 * load the metrics first and call setDefaults last, since that selects index 0 and then enables
 * drawing and reporting for later selections.
 */
#include "ui/widgets/IndicatorTabBar.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextMeasurer.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/QimSharedCore.h"
#include "ui/widgets/TitleFit.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

constexpr double kLineHeight = 1;
constexpr double kFrameLineWidth = 0.5;
// A segment number past any title, for a click far right of a narrow bar.
constexpr double kMaxSegment = 1e9;

// Blends origin and size separately, so the strip can slide and change width together. From x 10,
// width 40 to x 110, width 60, t = 0.5 gives x 60, width 50.
tk::CRect Lerp(const tk::CRect& a, const tk::CRect& b, double t) {
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return tk::CRect(mix(a.MinX(), b.MinX()), mix(a.MinY(), b.MinY()), mix(a.Width(), b.Width()),
                     mix(a.Height(), b.Height()));
}

}  // namespace

IndicatorTabBar::IndicatorTabBar(const tk::CRect& frame) : tk::CControl(frame) {
    InitCfg();
    setDefaults();
}

IndicatorTabBar::IndicatorTabBar(const std::vector<std::string>& titles, int32_t nShowMode,
                                 IndicatorTabBarDelegate* pDelegate)
    : tk::CControl(tk::CRect()) {
    InitCfg();
    m_hdelegate = pDelegate;
    // Has to be set before setDefaults, which leaves the mode alone but reads it to decide whether
    // the label needs its first text.
    indicatorShowMode = nShowMode;
    // The array exists even for an empty list, so SetSectionTitles can fill it later and SetFrame
    // lays out.
    m_titles.emplace();
    m_titles->reserve(titles.empty() ? 10 : titles.size() + 1);
    m_titles->assign(titles.begin(), titles.end());
    setDefaults();
}

IndicatorTabBar::~IndicatorTabBar() {
    if (m_pAnimation) m_pAnimation->Stop();
}

// Without a shared core both pointers stay as they are, null on construction, and m_nfontsize
// becomes 0; FittedTitleFont then starts from textfont instead. The cast drops fractions, so a
// metric of 14.6 gives 14.
void IndicatorTabBar::InitCfg() {
    if (QIMCoreSDKDelegateios* pCore = QimSharedCore()) {
        m_custom = pCore->GetCustomSetting();
        m_posInfo = pCore->GetPosInfo();
    }
    m_nfontsize = m_posInfo ? static_cast<int32_t>(m_posInfo->GGBAR_Font()) : 0;
}

// Sets segmentWidth to 0, so clicks select nothing until a layout runs. The show mode, titles and
// edge line colours are kept. On a repeated call m_bDefaultsSet is already true, and selecting
// index 0 then also stops an animation and reports the selection.
void IndicatorTabBar::setDefaults() {
    segmentWidth = 0;
    height = kDefaultHeight;
    textfont = tk::SystemFont(kDefaultFontSize);
    textColor = tk::CColor::Black();
    m_backgroundColor = tk::CColor::White(1);
    selectLableTextColor = tk::CColor::White(1);
    selectLableBackgroundColor = tk::CColor::Black();
    selectionIndicatorColor = tk::CColor::Rgb255(52, 181, 229);
    selectionIndicatorMode = 1;
    selectionIndicatorHeight = kDefaultIndicatorHeight;
    indicatorMargin = 0;
    segmentEdgeInset = CSegmentEdgeInset();
    blineflag = false;
    linecolor = tk::CColor::Clear();
    haveClickAnimated = false;
    // Before the indicator exists: this only stores the index.
    setSelectedIndex(0);
    m_bDefaultsSet = true;
    // The setSelectedIndex call above returned before its own label step during construction, so
    // the first title is copied here.
    if (indicatorShowMode == kIndicatorLabel && Count() > 0) m_labelText = m_titles->front();
}

void IndicatorTabBar::SetSectionTitles(const std::vector<std::string>& titles) {
    if (!m_titles) return;
    m_titles->assign(titles.begin(), titles.end());
}

// Unlike SetSectionTitles this also works when there was no array, and from then on SetFrame
// computes segments. Neither setter lays out: the stored width changes only with the next
// updateSegmentsRects.
void IndicatorTabBar::setSectionTitles(const std::vector<std::string>& titles) {
    m_titles = titles;
}

// Measures in textfont, not in the fitted font DrawRect may use for a cell.
double IndicatorTabBar::TitleWidth(const std::string& title) const {
    return QimNSString::sizeWithMyFont(title, &textfont, m_fiosverison).width;
}

void IndicatorTabBar::updateSegmentsRects() {
    const size_t n = Count();
    const tk::CRect f = Frame();
    if (f.Width() == 0 || f.Height() == 0) {
        double fWidest = 0;
        if (m_titles) {
            for (const std::string& title : *m_titles)
                fWidest = std::max(fWidest, TitleWidth(title));
        }
        // With a widest title of 60 and insets of 5 and 5 a segment is 70 wide; three titles at
        // height 32 then give a fitting size of 210 × 32.
        segmentWidth = fWidest + segmentEdgeInset.left + segmentEdgeInset.right;
        // The toolkit keeps bounds and frame the same size: the measured
        // size is what the bar answers when asked to fit.
        m_fitting = tk::CSize{segmentWidth * static_cast<double>(n), height};
    } else {
        // A frame 350 wide with three titles gives 100 per segment and leaves 50 free. The added
        // half also keeps the divisor above zero when there are no titles.
        segmentWidth = f.Width() / (static_cast<double>(n) + 0.5);
        // The default of -1 means no cap. A cap of 80 in the same example gives 80 per segment and
        // leaves 110 free.
        if (m_fmaxwidth > 0 && m_fmaxwidth < segmentWidth) segmentWidth = m_fmaxwidth;
        height = f.Height();
    }
}

tk::CSize IndicatorTabBar::FittingSize() const {
    return m_fitting;
}

void IndicatorTabBar::SetFrame(const tk::CRect& frame) {
    // The base class goes first because updateSegmentsRects reads the new size back through
    // Frame().
    tk::CControl::SetFrame(frame);
    if (m_titles) updateSegmentsRects();
    SetNeedsDisplay();
}

// Takes over only the origin; the size passed in is not used. With an empty frame no measuring
// happens here, so the last fitting size stays.
void IndicatorTabBar::setBounds(const tk::CRect& bounds) {
    SetBoundsOrigin(bounds.origin);
    if (m_titles && !Frame().IsEmpty()) updateSegmentsRects();
    SetNeedsDisplay();
}

// Mode 0 centres the strip on the title's width, other modes span the segment, and the margin is
// taken off both ends. For index 2, segment width 100, title width 60 and margin 5, mode 0 gives x
// 225, width 50, and the others x 205, width 90.
tk::CRect IndicatorTabBar::frameForSelectionIndicator() const {
    const auto s = m_nSelected;
    const double w = segmentWidth, m = static_cast<double>(indicatorMargin);
    const double fIndex = static_cast<double>(s);
    const double t = s >= 0 && static_cast<size_t>(s) < Count()
                         ? TitleWidth((*m_titles)[static_cast<size_t>(s)])
                         : kUnknownTitleWidth;
    tk::CRect r;
    if (selectionIndicatorMode == 0) {
        r = tk::CRect(fIndex * w + w / 2 - t / 2 + m, 0, t - 2 * m, selectionIndicatorHeight);
    } else {
        r = tk::CRect(fIndex * w + m, 0, w - 2 * m, selectionIndicatorHeight);
    }
    // The view is flipped, so y grows downward: height 32 and strip height 5 put the strip at y
    // 27. Label mode stays at y 0, which selectedLable relies on to cover the full height.
    if (indicatorShowMode == kIndicatorBottom) r.origin.y = height - selectionIndicatorHeight;
    return r;
}

tk::CRect IndicatorTabBar::selectedSegmentLayer() const {
    return m_movingIndicator ? *m_movingIndicator : frameForSelectionIndicator();
}

void IndicatorTabBar::TellSelection(int64_t nIndex) {
    // A handler may drop the last outside reference to the bar, and the block is still read after
    // the action returns.
    tk::TRef<IndicatorTabBar> keep(this);
    if (Superview() != nullptr) {
        // The strong reference keeps the target alive for the length of the action. The block
        // below runs regardless of superview and target.
        if (tk::TRef<tk::CRefObject> pTarget = m_seltarget.Get()) SendAction();
    }
    if (indexChangeBlock) indexChangeBlock(nIndex);
}

void IndicatorTabBar::setSelectedIndex(int64_t nIndex, bool bAnimated) {
    // Taken before the index and m_movingIndicator change, so a selection made in mid-animation
    // starts from where the strip is now drawn.
    const tk::CRect start = selectedSegmentLayer();
    m_nSelected = nIndex;
    if (!m_bDefaultsSet) return;
    if (!blineflag && indicatorShowMode == kIndicatorLabel && nIndex >= 0 &&
        static_cast<size_t>(nIndex) < Count())
        m_labelText = (*m_titles)[static_cast<size_t>(nIndex)];
    // An old animation left running would overwrite m_movingIndicator and report the earlier
    // index.
    if (m_pAnimation) m_pAnimation->Stop();
    m_pAnimation = nullptr;
    m_movingIndicator.reset();
    SetNeedsDisplay();
    if (!bAnimated) {
        TellSelection(nIndex);
        return;
    }
    // Holds the strip at its old place for any drawing before the first progress call.
    m_movingIndicator = start;
    m_pAnimation = tk::MakeRef<tk::CAnimation>(kAnimationSeconds, tk::kAnimationEaseInOut);
    // The bar owns the animation and the animation owns its callbacks, so a strong reference here
    // would form a cycle.
    const tk::TWeakRef<IndicatorTabBar> weak(this);
    m_pAnimation->SetProgressCallback([weak, start](tk::CAnimation& a, double) {
        tk::TRef<IndicatorTabBar> p = weak.Get();
        if (!p) return;
        // The destination is recomputed on each step, so a resize during the animation is
        // followed.
        p->m_movingIndicator = Lerp(start, p->frameForSelectionIndicator(), a.CurrentValue());
        p->SetNeedsDisplay();
    });
    m_pAnimation->SetDidEndCallback([weak, nIndex](tk::CAnimation&) {
        tk::TRef<IndicatorTabBar> p = weak.Get();
        if (!p) return;
        // Cleared before reporting, so a handler that asks for the indicator gets its final
        // rectangle.
        p->m_movingIndicator.reset();
        p->SetNeedsDisplay();
        p->TellSelection(nIndex);
    });
    m_pAnimation->Start();
}

// The first call also colours the two edge lines if they have no colour yet, which makes them
// drawn. Later calls leave them alone, since both are set by then.
void IndicatorTabBar::setBackgroundColor(const tk::CColor& color) {
    m_backgroundColor = color;
    if (!m_underLineColor) setUnderLineColor(color);
    if (!m_upLineColor) setUpLineColor(color);
}

void IndicatorTabBar::setUnderLineColor(const tk::CColor& color) {
    m_underLineColor = color;
    SetNeedsDisplay();
}

void IndicatorTabBar::setUpLineColor(const tk::CColor& color) {
    m_upLineColor = color;
    SetNeedsDisplay();
}

// Without metrics the start size is textfont's, 18 by default, and not bold. A segment 100 wide
// leaves 98 for the text.
tk::CFontDesc IndicatorTabBar::FittedTitleFont(const std::string& title, double w) const {
    const int nStart =
        m_posInfo ? static_cast<int>(m_posInfo->GGBAR_Font()) : static_cast<int>(textfont.size);
    const bool bBold = m_posInfo && static_cast<int>(m_posInfo->GGBAR_FontBold()) != 0;
    const tk::CFontDesc start = QimNSFont::qimFontOfSize(nStart, bBold);
    if (nStart < kSmallestTriedSize) return start;
    const double fSize = tk::FitFontSize(tk::TextMeasurer(), title, start, w - kTitleFitMargin,
                                         nStart, kSmallestTriedSize, kFallbackSize, tk::kFitAtMost);
    return start.WithSize(fSize);
}

// Paints back to front: background, cells, the room to the right, then frame, label or strip, and
// the edge lines last. Reordering would let the cells cover the selection mark.
void IndicatorTabBar::DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) {
    const tk::CRect b = Bounds();
    const double w = segmentWidth;
    if (!blineflag) {
        ctx.SetFillColor(m_backgroundColor);
        ctx.FillRect(b);
    }
    const size_t n = Count();
    for (size_t i = 0; i < n; ++i) {
        const std::string& title = (*m_titles)[i];
        const bool bSelected = static_cast<int64_t>(i) == m_nSelected;
        const double x = static_cast<double>(i) * w;
        // The row height comes from textfont, whatever size the fitted font has: at bar height 32
        // and text height 22 the title's box starts at y 5.
        const double h = QimNSString::sizeWithMyFont(title, &textfont, m_fiosverison).height;
        ctx.SetFillColor(bSelected ? selectLableBackgroundColor : m_backgroundColor);
        ctx.FillRect(tk::CRect(x, b.MinY() + 1, w, b.Height() - 1));
        const tk::CFontDesc font = FittedTitleFont(title, w);
        const tk::CColor& color = bSelected ? selectLableTextColor : textColor;
        QimNSString::drawInMyRect(title, ctx, tk::CRect(x, height / 2 - h / 2, w, h), &font,
                                  tk::kBreakClip, tk::kAlignCenter, 0, &color);
    }
    const double fTotal = static_cast<double>(n) * w;
    // Three segments of 100 and a dirty width of 350 fill 49 points from x 301. The second test
    // skips a leftover of one point or less, which would give an empty or negative width.
    if (fTotal < rDirty.Width() && rDirty.Width() - (fTotal + 1) > 0) {
        ctx.SetFillColor(m_backgroundColor);
        ctx.FillRect(
            tk::CRect(fTotal + 1, rDirty.MinY(), rDirty.Width() - (fTotal + 1), rDirty.Height()));
    }
    // The framed style replaces both the label and the strip, so here the selection shows only in
    // the cell colours.
    if (blineflag) {
        ctx.SetLineWidth(kFrameLineWidth);
        ctx.SetFillColor(linecolor);
        ctx.FillRect(tk::CRect(b.MinX(), b.MinY(), b.Width(), 1));
        ctx.FillRect(tk::CRect(b.MinX(), b.MaxY() - 1, b.Width(), 1));
        ctx.FillRect(tk::CRect(b.MinX(), b.MinY(), 1, b.Height()));
        ctx.FillRect(tk::CRect(b.MaxX() - 1, b.MinY(), 1, b.Height()));
    } else if (indicatorShowMode == kIndicatorLabel) {
        // The label over the selected segment: as wide as the indicator,
        // as high as the bar's rows.
        const tk::CRect r = selectedLable();
        ctx.SetFillColor(selectLableBackgroundColor);
        ctx.FillRect(r);
        // The label has its own text because it can lie between two cells while moving. It is
        // drawn in textfont, not fitted to the width.
        const double h = QimNSString::sizeWithMyFont(m_labelText, &textfont, m_fiosverison).height;
        QimNSString::drawInMyRect(m_labelText, ctx,
                                  tk::CRect(r.MinX(), (height - h) / 2, r.Width(), h), &textfont,
                                  tk::kBreakClip, tk::kAlignCenter, 0, &selectLableTextColor);
    } else {
        ctx.SetFillColor(selectionIndicatorColor);
        ctx.FillRect(selectedSegmentLayer());
    }
    // Drawn over the strip, so a top strip 5 high shows 4 points below this line.
    if (m_upLineColor) {
        ctx.SetFillColor(*m_upLineColor);
        ctx.FillRect(upLine());
    }
    if (m_underLineColor) {
        ctx.SetFillColor(*m_underLineColor);
        ctx.FillRect(underLine());
    }
}

tk::CRect IndicatorTabBar::selectedLable() const {
    const tk::CRect ind = selectedSegmentLayer();
    return tk::CRect(ind.MinX(), ind.MinY(), ind.Width(), height);
}

tk::CRect IndicatorTabBar::upLine() const {
    return tk::CRect(0, 0, Frame().Width(), kLineHeight);
}

tk::CRect IndicatorTabBar::underLine() const {
    return tk::CRect(0, height - kLineHeight, Frame().Width(), kLineHeight);
}

void IndicatorTabBar::MouseDown(const tk::CEvent& e) {
    // The action, the block or the delegate may release the bar while this method is still
    // running.
    tk::TRef<IndicatorTabBar> keep(this);
    ReportUserActivity();
    const tk::CPoint pt = ConvertPointFromView(e.ptWindow, nullptr);
    // Also keeps the division below from running before a layout has given a width.
    if (!MouseInRect(pt, Bounds()) || !(segmentWidth > 0)) return;
    // With segments 100 wide, x 250 gives segment 2. The upper bound fits in int32_t, so both
    // casts stay in range for a far-right click.
    const double fSegment = std::min(std::floor(pt.x / segmentWidth), kMaxSegment);
    const auto k = static_cast<int64_t>(fSegment);
    if (k != m_nSelected && k >= 0 && static_cast<size_t>(k) < Count()) {
        setSelectedIndex(k, haveClickAnimated);
    } else if (m_hdelegate != nullptr) {
        m_hdelegate->OnTouchit(static_cast<int32_t>(k));
    }
}
