/*
 * Keeps a row of segments and turns mouse presses on them into selection changes and actions.
 * Drawing and hit testing both take their geometry from RectForSegment, which works it out afresh
 * from the bounds and the stored widths, so there is no cached layout to refresh. MouseDown
 * records the held segment, MouseDragged only switches its highlight, and MouseUp ends the press,
 * changes the selection as the tracking mode asks and then sends the action. EndTracking is the
 * way back to the idle state, also when the held segment is dropped or disabled or the control
 * leaves its window.
 */
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/BezelColors.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/MainThread.h"
#include "platform/ui/TextMeasurer.h"

namespace tk {

namespace {

const CColor kFaceSelected = CColor::White(0.8);
const CColor kSegmentPressed = CColor::White(0.7);
constexpr double kDisabledAlpha = 0.4;
constexpr double kLabelPadding = 8;  // on each side of a label, for FittingSize
constexpr double kDefaultHeight = 24;

}  // namespace

CSegmentedControl::CSegmentedControl(const CRect& frame) : CControl(frame) {}

CSegmentedControl::~CSegmentedControl() = default;

void CSegmentedControl::SetSegmentCount(int nCount) {
    TK_CHECK_MAIN_THREAD();
    if (nCount < 0) nCount = 0;
    m_segments.resize(size_t(nCount));
    // A press on a dropped segment ends here, or MouseUp would go on with an index that is gone.
    // With no press, -1 fails InRange as well and EndTracking changes nothing.
    if (!InRange(m_nPressed)) EndTracking();
    SetNeedsDisplay();
}

CImage* CSegmentedControl::ImageForSegment(int nSegment) const {
    return InRange(nSegment) ? m_segments[size_t(nSegment)].pImage.get() : nullptr;
}

void CSegmentedControl::SetImage(CImage* pImage, int nSegment) {
    TK_CHECK_MAIN_THREAD();
    if (!InRange(nSegment)) return;
    // The segment's TRef holds the image, so the plain pointer from ImageForSegment is borrowed
    // and lasts only while something still holds the image.
    m_segments[size_t(nSegment)].pImage = pImage;
    SetNeedsDisplay();
}

std::string CSegmentedControl::LabelForSegment(int nSegment) const {
    return InRange(nSegment) ? m_segments[size_t(nSegment)].strLabel : std::string();
}

void CSegmentedControl::SetLabel(const std::string& strLabel, int nSegment) {
    TK_CHECK_MAIN_THREAD();
    if (!InRange(nSegment)) return;
    m_segments[size_t(nSegment)].strLabel = strLabel;
    SetNeedsDisplay();
}

bool CSegmentedControl::IsEnabledForSegment(int nSegment) const {
    return InRange(nSegment) && m_segments[size_t(nSegment)].bEnabled;
}

void CSegmentedControl::SetEnabled(bool bEnabled, int nSegment) {
    TK_CHECK_MAIN_THREAD();
    if (!InRange(nSegment)) return;
    m_segments[size_t(nSegment)].bEnabled = bEnabled;
    // Without this, releasing the mouse on a segment disabled in mid-press would still select it
    // and send the action.
    if (!bEnabled && m_nPressed == nSegment) EndTracking();
    SetNeedsDisplay();
}

bool CSegmentedControl::IsSelectedForSegment(int nSegment) const {
    return InRange(nSegment) && m_segments[size_t(nSegment)].bSelected;
}

void CSegmentedControl::SetSelected(bool bSelected, int nSegment) {
    TK_CHECK_MAIN_THREAD();
    if (!InRange(nSegment)) return;
    // Momentary mode clears the others too, not just select-one. Clearing a segment leaves the
    // rest alone, so select-one may end up with no selection.
    if (bSelected && m_nTracking != kSegmentSelectAny)
        for (CSegment& s : m_segments)
            s.bSelected = false;
    m_segments[size_t(nSegment)].bSelected = bSelected;
    SetNeedsDisplay();
}

double CSegmentedControl::WidthForSegment(int nSegment) const {
    return InRange(nSegment) ? m_segments[size_t(nSegment)].fWidth : 0;
}

void CSegmentedControl::SetWidth(double fWidth, int nSegment) {
    TK_CHECK_MAIN_THREAD();
    // NaN and infinity are refused because RectForSegment adds the widths up: one such value would
    // spoil the position of the segments after it.
    if (!InRange(nSegment) || !std::isfinite(fWidth) || fWidth < 0) return;
    m_segments[size_t(nSegment)].fWidth = fWidth;
    SetNeedsDisplay();
}

void CSegmentedControl::SetTrackingMode(ESegmentTracking nMode) {
    TK_CHECK_MAIN_THREAD();
    m_nTracking = nMode;
    // Leaving select-any keeps the first selected segment only.
    if (nMode != kSegmentSelectAny) {
        // Read before the loop, which overwrites the flags it is found from. With segments 1 and 3
        // selected, 1 stays and 3 is cleared; with none selected, -1 matches no index and the row
        // stays clear.
        int nFirst = SelectedSegment();
        for (int i = 0; i < SegmentCount(); ++i)
            m_segments[size_t(i)].bSelected = i == nFirst;
    }
    SetNeedsDisplay();
}

int CSegmentedControl::SelectedSegment() const {
    for (int i = 0; i < SegmentCount(); ++i)
        if (m_segments[size_t(i)].bSelected) return i;
    return -1;
}

void CSegmentedControl::SetSelectedSegment(int nSegment) {
    TK_CHECK_MAIN_THREAD();
    if (nSegment != -1 && !InRange(nSegment)) return;
    for (int i = 0; i < SegmentCount(); ++i)
        m_segments[size_t(i)].bSelected = i == nSegment;
    SetNeedsDisplay();
}

// Walks the row from the left, adding fixed widths and equal shares. In bounds 200 wide with
// widths 50, 0 and 0, the share is (200 - 50) / 2 = 75, so segment 2 starts at 50 + 75 = 125 and
// ends at 200. When the fixed widths use up the bounds, the share is 0 and free segments get no
// width.
CRect CSegmentedControl::RectForSegment(int nSegment) const {
    if (!InRange(nSegment)) return CRect();
    CRect b = Bounds();
    double fFixed = 0;
    int nFree = 0;
    for (const CSegment& s : m_segments) {
        if (s.fWidth > 0)
            fFixed += s.fWidth;
        else
            ++nFree;
    }
    double fShare = nFree > 0 ? std::max(0.0, b.Width() - fFixed) / nFree : 0;
    double x = b.MinX();
    for (int i = 0; i < nSegment; ++i) {
        const CSegment& s = m_segments[size_t(i)];
        x += s.fWidth > 0 ? s.fWidth : fShare;
    }
    const CSegment& s = m_segments[size_t(nSegment)];
    return CRect(x, b.MinY(), s.fWidth > 0 ? s.fWidth : fShare, b.Height());
}

int CSegmentedControl::SegmentAtPoint(CPoint pt) const {
    if (!MouseInRect(pt, Bounds())) return -1;
    for (int i = 0; i < SegmentCount(); ++i) {
        CRect r = RectForSegment(i);
        // The right edge is excluded, so a point on a shared edge belongs to the segment that
        // starts there, and a segment of zero width is not hit.
        if (pt.x >= r.MinX() && pt.x < r.MaxX()) return i;
    }
    return -1;
}

void CSegmentedControl::MouseDown(const CEvent& e) {
    if (!IsEnabled()) return;
    EndTracking();
    int n = SegmentAtPoint(ConvertPointFromView(e.ptWindow, nullptr));
    // Covers a press outside the segments too: SegmentAtPoint gives -1 there, which reads as not
    // enabled.
    if (!IsEnabledForSegment(n)) return;
    m_nPressed = n;
    m_bInside = true;
    SetNeedsDisplay();
}

void CSegmentedControl::MouseDragged(const CEvent& e) {
    if (m_nPressed < 0) return;
    // The held segment stays the same for the whole press. Sliding onto a neighbour only takes the
    // highlight off, and sliding back restores it.
    bool bInside = SegmentAtPoint(ConvertPointFromView(e.ptWindow, nullptr)) == m_nPressed;
    if (bInside == m_bInside) return;
    m_bInside = bInside;
    SetNeedsDisplay();
}

void CSegmentedControl::MouseUp(const CEvent& e) {
    // The index and the hit test are taken before EndTracking, which resets m_nPressed to -1.
    // Ending the press first means the action finds no highlighted segment and may safely start
    // changing the segments.
    int n = m_nPressed;
    bool bWorked = n >= 0 && SegmentAtPoint(ConvertPointFromView(e.ptWindow, nullptr)) == n;
    EndTracking();
    if (!bWorked) return;
    TRef<CSegmentedControl> keep(this);  // the action may remove the control
    switch (m_nTracking) {
        case kSegmentSelectOne:
            SetSelectedSegment(n);
            break;
        case kSegmentSelectAny:
            SetSelected(!IsSelectedForSegment(n), n);
            break;
        // No flag is stored: the pressed look comes from m_nPressed and m_bInside, which
        // EndTracking has already cleared.
        case kSegmentMomentary:
            break;
    }
    // Sent after the selection is updated, so the action reads the new state.
    SendAction();
}

void CSegmentedControl::EndTracking() {
    // The redraw is asked for only when a press was held, which makes a call in the idle state
    // free of effect.
    if (m_nPressed >= 0) SetNeedsDisplay();
    m_nPressed = -1;
    m_bInside = false;
}

void CSegmentedControl::SetEnabled(bool bEnabled) {
    if (!bEnabled) EndTracking();
    CControl::SetEnabled(bEnabled);
}

void CSegmentedControl::ViewWillMoveToWindow(CWindow* pWindow) {
    // A null window means the control is leaving its window. A press kept past this point would
    // still be held, with its highlight, when the control is put into a window again.
    if (pWindow == nullptr) EndTracking();
    CControl::ViewWillMoveToWindow(pWindow);
}

void CSegmentedControl::DrawRect(IDrawContext& ctx, const CRect&) {
    for (int i = 0; i < SegmentCount(); ++i) {
        CRect r = RectForSegment(i);
        DrawBackgroundForSegment(ctx, i, r);
        DrawContentForSegment(ctx, i, r);
    }
    // The outline comes last because the segment faces fill right up to the bounds and would cover
    // it.
    ctx.SetStrokeColor(kBezelBorder);
    ctx.SetLineWidth(1);
    ctx.StrokeRect(Bounds().Inset(0.5, 0.5));
}

void CSegmentedControl::DrawBackgroundForSegment(IDrawContext& ctx, int nSegment,
                                                 const CRect& rFrame) {
    bool bPressed = nSegment == m_nPressed && m_bInside;
    bool bSelected =
        IsSelectedForSegment(nSegment) || (bPressed && m_nTracking == kSegmentMomentary);
    ctx.SetFillColor(bPressed ? kSegmentPressed : bSelected ? kFaceSelected : kBezelFace);
    ctx.FillRect(rFrame);
    if (nSegment > 0) {
        ctx.SetStrokeColor(kBezelBorder);
        ctx.SetLineWidth(1);
        // The half-unit shift centres a line of width 1 on the segment's first unit: for a segment
        // at x = 75 it covers 75 to 76. Segment 0 has none, as the outline runs there.
        CPoint line[2] = {{rFrame.MinX() + 0.5, rFrame.MinY()},
                          {rFrame.MinX() + 0.5, rFrame.MaxY()}};
        ctx.StrokeLineSegments(line, 2);
    }
}

void CSegmentedControl::DrawContentForSegment(IDrawContext& ctx, int nSegment,
                                              const CRect& rFrame) {
    double fAlpha = IsEnabled() && IsEnabledForSegment(nSegment) ? 1 : kDisabledAlpha;
    if (CImage* pImage = ImageForSegment(nSegment)) {
        CSize size = pImage->Size();
        CRect r(rFrame.MidX() - size.width / 2, rFrame.MidY() - size.height / 2, size.width,
                size.height);
        ctx.DrawImage(*pImage, r, fAlpha);
    }
    std::string strLabel = LabelForSegment(nSegment);
    if (!strLabel.empty()) {
        CTextStyle style;
        style.font = Font();
        style.color = fAlpha < 1 ? DisabledTextColor() : TextColor();
        style.nAlign = kAlignCenter;
        style.nLineBreak = kBreakTruncateTail;
        double h = Font().size * 1.3;
        ctx.DrawText(strLabel, CRect(rFrame.MinX(), rFrame.MidY() - h / 2, rFrame.Width(), h),
                     style);
    }
}

CSize CSegmentedControl::FittingSize() const {
    double w = 0;
    for (int i = 0; i < SegmentCount(); ++i) {
        const CSegment& s = m_segments[size_t(i)];
        if (s.fWidth > 0) {
            w += s.fWidth;
            continue;
        }
        // Image and label are centred over each other, so the wider one counts, not their sum. An
        // image 20 wide with a label 30 wide needs 30 + 2 * 8 = 46; a fixed width is taken as it
        // is, with no padding.
        double fContent = s.pImage ? s.pImage->Size().width : 0;
        if (!s.strLabel.empty())
            fContent = std::max(fContent, TextMeasurer().MeasureLine(s.strLabel, Font()).width);
        w += fContent + 2 * kLabelPadding;
    }
    return {w, kDefaultHeight};
}

}  // namespace tk
