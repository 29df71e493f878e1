// The split view: its subviews are its panes, in order, side by side
// (vertical dividers) or one above the other (horizontal dividers), with a
// thin divider (kDividerThickness) between each two. Every pane fills the
// split view across the split.
//
// Sizes: adding or removing a pane divides the room equally; a resize of
// the split view scales the panes in proportion, then keeps each pane
// within its minimum and maximum size; the mouse drags a divider, and
// SetPosition moves one, within the limits of the two panes beside it.
// Where the limits cannot all hold, the earlier pane's minimum wins. The
// pointer shows the resize shape over a divider (a cursor rectangle of
// kDividerGrab points on each side, where a press grabs the divider). The
// split view has no delegate and posts nothing. Main thread only.
#pragma once

#include <vector>

#include "platform/ui/View.h"

namespace tk {

class CSplitView : public CView {
public:
    static constexpr double kDividerThickness = 1;
    static constexpr double kDividerGrab = 3;

    explicit CSplitView(const CRect& frame = CRect());

    bool IsFlipped() const override { return true; }

    // True: vertical dividers, panes side by side; false (the default):
    // horizontal dividers, panes from the top down. A change divides the
    // room equally.
    bool IsVertical() const { return m_bVertical; }
    void SetVertical(bool bVertical);
    double DividerThickness() const { return kDividerThickness; }
    int NumberOfPanes() const { return int(Subviews().size()); }

    // The limits of pane n's size along the split (its width when
    // vertical, else its height): 0 and no maximum by default. They take
    // effect at the next resize, drag or SetPosition.
    void SetMinimumPaneSize(int nPane, double fSize);
    void SetMaximumPaneSize(int nPane, double fSize);
    double MinimumPaneSize(int nPane) const;
    double MaximumPaneSize(int nPane) const;

    // Where divider n starts along the split (its left or top edge, in the
    // split view's coordinates); 0 for no such divider.
    double PositionOfDivider(int nDivider) const;
    // Moves divider n to fPosition, within the limits of the panes beside
    // it (the panes beyond them keep their sizes).
    void SetPosition(double fPosition, int nDivider);
    CRect DividerRect(int nDivider) const;
    // Divides the room equally between the panes.
    void AdjustSubviews();

    void DidAddSubview(CView* pSubview) override;
    void WillRemoveSubview(CView* pSubview) override;
    void ResizeSubviewsWithOldSize(CSize oldSize) override;
    // A point within kDividerGrab of a divider hits the split view itself.
    CView* HitTest(CPoint pt) override;
    void MouseDown(const CEvent& e) override;
    void MouseDragged(const CEvent& e) override;
    void MouseUp(const CEvent& e) override;
    // Draws the dividers.
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;

private:
    double Extent() const;  // the split view's length along the split
    double Along(CPoint pt) const { return m_bVertical ? pt.x : pt.y; }
    std::vector<double> PaneSizes() const;
    // Places the panes at these sizes, skipping pSkip (a pane leaving).
    void Place(const std::vector<double>& sizes, const CView* pSkip = nullptr);
    void Divide(const CView* pSkip);
    // Moves divider n of sizes to fPosition within the limits.
    void ClampDivider(std::vector<double>* pSizes, int nDivider, double fPosition) const;
    // Each divider of sizes in turn held within the limits.
    void ClampAll(std::vector<double>* pSizes) const;
    int DividerAt(CPoint pt) const;  // -1 when none is within reach

    bool m_bVertical = false;
    std::vector<double> m_min;  // by pane; missing entries are 0
    std::vector<double> m_max;  // by pane; missing entries are unlimited
    int m_nDragging = -1;       // the divider a press holds
    double m_fGrabOffset = 0;   // from the divider's start to the press
};

}  // namespace tk
