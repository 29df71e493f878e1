// The segmented control: a row of segments, each with an optional image and
// label, an enabled state and a selected state, drawn by the control itself
// through the drawing context (so it looks the same on every backend and
// the recorder sees it). With equal widths (the default) every segment is
// the bounds width over the count.
//
// Tracking: a press on an enabled segment highlights it; the release on
// that same segment works it and sends the action. In select-one mode that
// segment becomes the only selected one; in select-any mode its selected
// state toggles; in momentary mode it is selected only while pressed.
// Selecting from code (SetSelectedSegment) sends no action.
//
// Subclasses that draw in their own way override DrawRect or the per-
// segment hooks; SetSelectedSegment is virtual so a subclass can follow
// selection changes (the base calls it for a click too). Images are held
// by the control (reference counted). Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/controls/Control.h"

namespace tk {

enum ESegmentTracking : int {
    kSegmentSelectOne = 0,  // one selected segment at a time
    kSegmentSelectAny = 1,  // each click toggles its segment
    kSegmentMomentary = 2,  // selected only while the mouse is down on it
};

class CSegmentedControl : public CControl {
public:
    explicit CSegmentedControl(const CRect& frame = CRect());
    ~CSegmentedControl() override;

    bool IsFlipped() const override { return true; }

    // The number of segments; new ones are enabled, unselected and empty,
    // and fewer drop the last ones (with their selection).
    int SegmentCount() const { return int(m_segments.size()); }
    void SetSegmentCount(int nCount);

    // Per-segment properties; an index out of range reads as empty and is
    // ignored by the setters.
    CImage* ImageForSegment(int nSegment) const;
    void SetImage(CImage* pImage, int nSegment);
    std::string LabelForSegment(int nSegment) const;
    void SetLabel(const std::string& strLabel, int nSegment);
    bool IsEnabledForSegment(int nSegment) const;
    void SetEnabled(bool bEnabled, int nSegment);
    using CControl::SetEnabled;
    bool IsSelectedForSegment(int nSegment) const;
    // Selects or clears one segment (select-one: selecting clears the
    // others).
    void SetSelected(bool bSelected, int nSegment);
    // A fixed width for the segment; 0 (the default) shares the width
    // left by fixed ones equally.
    double WidthForSegment(int nSegment) const;
    void SetWidth(double fWidth, int nSegment);

    ESegmentTracking TrackingMode() const { return m_nTracking; }
    void SetTrackingMode(ESegmentTracking nMode);

    // The first selected segment; −1 when none.
    int SelectedSegment() const;
    // Selects nSegment alone; −1 clears the selection; any other index out
    // of range is ignored. Sends no action.
    virtual void SetSelectedSegment(int nSegment);

    // The segment's rectangle in the bounds; empty out of range.
    CRect RectForSegment(int nSegment) const;
    // The segment at a point of the bounds; −1 outside every segment.
    int SegmentAtPoint(CPoint pt) const;
    // The segment a press is holding; −1 when none.
    int HighlightedSegment() const { return m_nPressed; }

    void MouseDown(const CEvent& e) override;
    void MouseDragged(const CEvent& e) override;
    void MouseUp(const CEvent& e) override;
    void SetEnabled(bool bEnabled) override;
    void ViewWillMoveToWindow(CWindow* pWindow) override;
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;
    CSize FittingSize() const override;

protected:
    // Draws segment nSegment's face and divider in rFrame.
    virtual void DrawBackgroundForSegment(IDrawContext& ctx, int nSegment, const CRect& rFrame);
    // Draws the segment's image (centred, at its size) and label.
    virtual void DrawContentForSegment(IDrawContext& ctx, int nSegment, const CRect& rFrame);

private:
    struct CSegment {
        TRef<CImage> pImage;
        std::string strLabel;
        double fWidth = 0;
        bool bEnabled = true;
        bool bSelected = false;
    };

    bool InRange(int n) const { return n >= 0 && n < SegmentCount(); }
    void EndTracking();

    std::vector<CSegment> m_segments;
    ESegmentTracking m_nTracking = kSegmentSelectOne;
    int m_nPressed = -1;     // the segment a press started on
    bool m_bInside = false;  // the pointer is on the pressed segment
};

}  // namespace tk
