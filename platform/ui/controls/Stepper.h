// The stepper: two small arrow buttons, up above down, that step a number
// by an increment between a minimum and a maximum. A press on an arrow
// steps once and sends the action; held, the arrow repeats on the main
// loop's clock (after kRepeatDelay, then every kRepeatInterval) while the
// pointer stays on it, until the release. The action follows every step,
// also one that leaves the value at a limit; LastStepDirection tells which
// arrow it was. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/RunLoop.h"
#include "platform/ui/controls/Control.h"

namespace tk {

class CStepper : public CControl {
public:
    static constexpr double kDefaultMinValue = 0;
    static constexpr double kDefaultMaxValue = 100;
    static constexpr double kDefaultIncrement = 1;
    static constexpr double kRepeatDelay = 0.5;     // seconds held before the first repeat
    static constexpr double kRepeatInterval = 0.1;  // seconds between repeats

    // Value 0, minimum 0, maximum 100, increment 1, no wrapping, repeating.
    explicit CStepper(const CRect& frame = CRect());
    ~CStepper() override;

    bool IsFlipped() const override { return true; }

    // The number; the string value is its text ("%.15g").
    double DoubleValue() const override { return m_fValue; }
    int IntValue() const override;  // truncated towards zero
    // Sets the value, kept between the minimum and the maximum; no action.
    void SetDoubleValue(double fValue);
    // Sets the value from the number the text starts with (0 when none).
    void SetStringValue(const std::string& strValue) override;

    double MinValue() const { return m_fMin; }
    double MaxValue() const { return m_fMax; }
    // The limits; a value outside the new range is brought into it. A
    // maximum below the minimum is taken as the minimum.
    void SetMinValue(double f);
    void SetMaxValue(double f);
    double Increment() const { return m_fIncrement; }
    void SetIncrement(double f);  // a positive number; others are ignored
    // With wrapping, a step past one limit gives the other; without, the
    // value stops at the limit.
    bool ValueWraps() const { return m_bWraps; }
    void SetValueWraps(bool b) { m_bWraps = b; }
    bool Autorepeat() const { return m_bAutorepeat; }
    void SetAutorepeat(bool b) { m_bAutorepeat = b; }

    // +1 when the last step went up, -1 down; 0 before the first step.
    int LastStepDirection() const { return m_nLastDirection; }
    // Steps as a press on the up (nDirection > 0) or down arrow does, then
    // sends the action; nothing while disabled.
    void Step(int nDirection);

    // The arrow a press holds (+1 up, -1 down), 0 when none.
    int PressedArrow() const { return m_bInside ? m_nPressed : 0; }

    void MouseDown(const CEvent& e) override;
    void MouseDragged(const CEvent& e) override;
    void MouseUp(const CEvent& e) override;
    void SetEnabled(bool bEnabled) override;
    void ViewWillMoveToWindow(CWindow* pWindow) override;
    void ViewDidHide() override;
    // Two arrow buttons, up in the top half, down in the bottom half; a
    // held arrow's face darker.
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;
    CSize FittingSize() const override { return {20, 22}; }

private:
    // +1 for a point in the top half, -1 in the bottom half, 0 outside.
    int ArrowAt(CPoint pt) const;
    void StopTracking();
    void Repeat();

    double m_fValue = 0;
    double m_fMin = kDefaultMinValue;
    double m_fMax = kDefaultMaxValue;
    double m_fIncrement = kDefaultIncrement;
    bool m_bWraps = false;
    bool m_bAutorepeat = true;
    int m_nLastDirection = 0;
    int m_nPressed = 0;      // the arrow a press started on; 0 when none
    bool m_bInside = false;  // the pointer is on the pressed arrow
    std::shared_ptr<CTimer> m_pRepeat;
};

}  // namespace tk
