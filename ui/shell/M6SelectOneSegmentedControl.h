// A single-selection segmented control drawn by itself: a rounded track
// with a grey gradient and an inner shadow, a lighter rounded knob one
// segment wide over the selected segment, and each segment's image centred
// in its cell. The knob can be dragged along the track and settles on the
// segment under it when released (or slides back to the selected one when
// that segment is disabled); selecting from code slides it there with a
// blocking animation of animationDuration seconds.
//
// Geometry, with W the bounds width and n the segment count: every segment
// is W / n wide; the knob position of segment s is 0 for s = 0 and
// (W / n) × s + 0.5 otherwise; the segment at position x is the integer
// part of x / (W / n) + 0.5.
//
// A press, the drags after it and the release are handled as they come,
// with the press's state kept in between (no event loop of its own). A
// user's release that changes the selected segment sends the action.
//
// clang-format off
// Selectors and methods (a method is its selector's first keyword):
// setSelectedSegment: is SetSelectedSegment (with animation) and
// setSelectedSegment:animated: setSelectedSegment; setKnobXPosition: and
// setKnobXPosition:animated: are setKnobXPosition (animation last);
// mouseDown: is MouseDown with MouseDragged and MouseUp; drawRect: is
// DrawRect; the others keep their names (drawBackgroud keeps its spelling).
// clang-format on
//
// Ownership: a toolkit view (tk::MakeRef). Threads: main thread only; the
// knob animation runs the main loop nested for its duration.
#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "ui/shell/DelegatedProgressAnimation.h"

class M6SelectOneSegmentedControl : public tk::CSegmentedControl,
                                    public DelegatedProgressAnimationDelegate {
public:
    static constexpr double kDefaultRoundedCornerRadius = 3;
    static constexpr double kDefaultAnimationDuration = 0.25;  // seconds
    static constexpr double kKnobCornerRadius = 3;
    // Segment images are drawn at this opacity in a window that is not key.
    static constexpr double kInactiveImageOpacity = 0.25;
    static constexpr double kDisabledImageOpacity = 0.1;

    explicit M6SelectOneSegmentedControl(const tk::CRect& frame = tk::CRect());
    ~M6SelectOneSegmentedControl() override;

    // The defaults of the table below; the constructor calls it.
    void setDefaults();
    // Once the segments are set up: select-one tracking and the knob at the
    // selected segment.
    void awakeFromNib();

    double knobXPosition() const { return m_knobXPosition; }
    double roundedCornerRadius() const { return m_roundedCornerRadius; }
    void setRoundedCornerRadius(double f);
    double animationDuration() const { return m_animationDuration; }
    // 0 turns animation off; a negative or non-finite value is ignored.
    void setAnimationDuration(double f);

    // Selects nSegment with animation.
    void SetSelectedSegment(int nSegment) override;
    // Ignored below −1 and from n on; otherwise the knob goes to the
    // segment's position (animated as asked), then the base selects it.
    void setSelectedSegment(int nSegment, bool bAnimated);
    // Ignored for x < 0, x equal to the position, and x beyond the last
    // segment's position. Animated (when the duration is above 0) it
    // returns when the knob has arrived.
    void setKnobXPosition(double x, bool bAnimated = false);
    int segmentForXPosition(double x) const;
    double xPositionForSegment(int nSegment) const;

    void MouseDown(const tk::CEvent& e) override;
    void MouseDragged(const tk::CEvent& e) override;
    void MouseUp(const tk::CEvent& e) override;

    void DrawRect(tk::IDrawContext& ctx, const tk::CRect& rDirty) override;
    void drawBackgroud(tk::IDrawContext& ctx, const tk::CRect& rect);
    void drawKnob(tk::IDrawContext& ctx, const tk::CRect& rect);
    void drawForeground(tk::IDrawContext& ctx, const tk::CRect& rDirty);
    void drawBackgroundForSegment(tk::IDrawContext& ctx, int nSegment, const tk::CRect& frame);
    void drawImageForSegment(tk::IDrawContext& ctx, int nSegment, const tk::CRect& frame,
                             bool bInKnob);
    // A copy of the image with the colour painted over it where it is
    // opaque (source-atop); without a colour the plain copy.
    static tk::TRef<tk::CImage> imageTintedWithColor(const tk::CImage& image,
                                                     const tk::CColor* pColor);

    void delegatedProgressAnimation(DelegatedProgressAnimation* pAnimation, float fProgress,
                                    double fValue) override;

private:
    double SegmentWidth() const;
    // The rectangle the track and the knob are drawn in: the bounds one
    // point lower.
    tk::CRect TrackRect() const;
    bool IsKeyWindowForDrawing() const;

    double m_knobXPosition = 0;
    double m_roundedCornerRadius = kDefaultRoundedCornerRadius;
    double m_animationDuration = kDefaultAnimationDuration;

    // A press being followed: where the pointer was at the press or the
    // last drag, and whether the press landed on the knob.
    bool m_bTracking = false;
    bool m_bPressOnKnob = false;
    double m_fLastDragX = 0;
};
