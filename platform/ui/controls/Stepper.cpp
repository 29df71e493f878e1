/*
 * Holds a number within a range and moves it by a fixed increment when one of two arrows is
 * pressed. SetDoubleValue is where a new value is clamped and stored, and it refreshes the base
 * class's text to match. A press steps at once, then a one-shot timer leads to a repeating one,
 * both calling Repeat, which steps while the pointer is on the arrow. StopTracking cancels the
 * timer and the press together, and the action sent by a step may trigger it in the middle of
 * MouseDown or Repeat.
 */
#include "platform/ui/controls/Stepper.h"
#include "platform/ui/controls/BezelColors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/MainThread.h"

namespace tk {

namespace {

const CColor kStepperPressed = CColor::White(0.78);
const CColor kArrow = CColor::White(0.25);
const CColor kArrowDisabled = CColor::White(0.65);

std::string NumberText(double f) {
    char buf[32];
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads as 0.3. The longest result,
    // with sign and exponent, fits well within the buffer.
    std::snprintf(buf, sizeof buf, "%.15g", f);
    return buf;
}

}  // namespace

CStepper::CStepper(const CRect& frame) : CControl(frame) {
    CControl::SetStringValue(NumberText(m_fValue));
}

CStepper::~CStepper() {
    if (m_pRepeat) m_pRepeat->Invalidate();
}

int CStepper::IntValue() const {
    return int(std::trunc(m_fValue));
}

void CStepper::SetDoubleValue(double fValue) {
    TK_CHECK_MAIN_THREAD();
    if (!std::isfinite(fValue)) return;
    // std::clamp needs the minimum not to exceed the maximum, which SetMinValue and SetMaxValue
    // see to.
    m_fValue = std::clamp(fValue, m_fMin, m_fMax);
    // The base version is named on purpose: this class's own SetStringValue calls back into
    // SetDoubleValue and would recurse without end.
    CControl::SetStringValue(NumberText(m_fValue));
    SetNeedsDisplay();
}

void CStepper::SetStringValue(const std::string& strValue) {
    // Text with no leading number reads as 0, which is then clamped; "12abc" reads as 12. Text
    // that parses as infinity or NaN leaves the value alone.
    SetDoubleValue(std::strtod(strValue.c_str(), nullptr));
}

void CStepper::SetMinValue(double f) {
    TK_CHECK_MAIN_THREAD();
    if (!std::isfinite(f)) return;
    m_fMin = f;
    // A minimum above the maximum pushes the maximum up, so 0 to 10 with a new minimum of 20
    // becomes 20 to 20. SetMaxValue does not push back: there a maximum of 5 would be raised to
    // 20.
    m_fMax = std::max(m_fMax, f);
    SetDoubleValue(m_fValue);
}

void CStepper::SetMaxValue(double f) {
    TK_CHECK_MAIN_THREAD();
    if (!std::isfinite(f)) return;
    m_fMax = std::max(f, m_fMin);
    SetDoubleValue(m_fValue);
}

void CStepper::SetIncrement(double f) {
    TK_CHECK_MAIN_THREAD();
    if (std::isfinite(f) && f > 0) m_fIncrement = f;
}

void CStepper::Step(int nDirection) {
    TK_CHECK_MAIN_THREAD();
    if (!IsEnabled() || nDirection == 0) return;
    TRef<CStepper> keep(this);  // the action may remove the stepper
    m_nLastDirection = nDirection > 0 ? 1 : -1;
    double fNext = m_fValue + m_nLastDirection * m_fIncrement;
    // A sum that misses a limit by a rounding error lands on it rather than
    // past it (0.99 + 0.01 against a maximum of 1).
    double fSlack = m_fIncrement * 1e-9;
    // Wrapping lands on the opposite limit and drops the excess: in 0 to 10 with increment 3, a
    // step up from 9 gives 0, not 2. Without wrapping the value stays at the limit, and the action
    // is still sent.
    if (fNext > m_fMax + fSlack)
        fNext = m_bWraps ? m_fMin : m_fMax;
    else if (fNext < m_fMin - fSlack)
        fNext = m_bWraps ? m_fMax : m_fMin;
    SetDoubleValue(fNext);
    SendAction();
}

int CStepper::ArrowAt(CPoint pt) const {
    CRect b = Bounds();
    if (!MouseInRect(pt, b)) return 0;
    return pt.y < b.MidY() ? 1 : -1;
}

void CStepper::MouseDown(const CEvent& e) {
    if (!IsEnabled()) return;
    TRef<CStepper> keep(this);
    StopTracking();
    m_nPressed = ArrowAt(ConvertPointFromView(e.ptWindow, nullptr));
    if (m_nPressed == 0) return;
    m_bInside = true;
    SetNeedsDisplay();
    Step(m_nPressed);
    if (!m_bAutorepeat || m_nPressed == 0) return;  // the action may have ended the press
    // The timer holds only a weak reference, so a pending repeat does not keep a removed stepper
    // alive.
    TWeakRef<CStepper> weak(this);
    m_pRepeat = CRunLoop::Main().ScheduleTimer(kRepeatDelay, false, [weak](CTimer&) {
        if (TRef<CStepper> p = weak.Get()) p->Repeat();
    });
}

void CStepper::Repeat() {
    if (m_nPressed == 0) return;
    // True on the first call, when the one-shot delay timer has fired, and false once the
    // repeating timer is in place. The new timer is stored before Step so that an action ending
    // the press can cancel it through StopTracking.
    if (!m_pRepeat || !m_pRepeat->Repeats()) {
        // After the first delay the arrow repeats at the shorter interval.
        TWeakRef<CStepper> weak(this);
        m_pRepeat = CRunLoop::Main().ScheduleTimer(kRepeatInterval, true, [weak](CTimer&) {
            if (TRef<CStepper> p = weak.Get()) p->Repeat();
        });
    }
    // Off the arrow the timer keeps running without stepping, so moving back resumes at the same
    // pace with no new delay.
    if (m_bInside) Step(m_nPressed);
}

void CStepper::MouseDragged(const CEvent& e) {
    if (m_nPressed == 0) return;
    bool bInside = ArrowAt(ConvertPointFromView(e.ptWindow, nullptr)) == m_nPressed;
    if (bInside == m_bInside) return;
    m_bInside = bInside;
    SetNeedsDisplay();
}

void CStepper::MouseUp(const CEvent&) {
    StopTracking();
}

void CStepper::StopTracking() {
    if (m_pRepeat) m_pRepeat->Invalidate();
    m_pRepeat = nullptr;
    if (m_nPressed != 0) SetNeedsDisplay();
    m_nPressed = 0;
    m_bInside = false;
}

void CStepper::SetEnabled(bool bEnabled) {
    if (!bEnabled) StopTracking();
    CControl::SetEnabled(bEnabled);
}

void CStepper::ViewWillMoveToWindow(CWindow* pWindow) {
    if (pWindow == nullptr) StopTracking();
    CControl::ViewWillMoveToWindow(pWindow);
}

void CStepper::ViewDidHide() {
    StopTracking();
}

void CStepper::DrawRect(IDrawContext& ctx, const CRect&) {
    CRect b = Bounds();
    double h = b.Height() / 2;
    for (int nArrow : {1, -1}) {
        CRect r(b.MinX(), nArrow > 0 ? b.MinY() : b.MinY() + h, b.Width(), h);
        ctx.SetFillColor(PressedArrow() == nArrow ? kStepperPressed : kBezelFace);
        ctx.FillRect(r);
        ctx.SetStrokeColor(kBezelBorder);
        ctx.SetLineWidth(1);
        ctx.StrokeRect(r.Inset(0.5, 0.5));
        // A triangle pointing up or down, centred in its half.
        double s = std::min(r.Width() * 0.4, r.Height() * 0.5);
        double cx = r.MidX(), cy = r.MidY();
        double tip = nArrow > 0 ? cy - s / 3 : cy + s / 3;
        double base = nArrow > 0 ? cy + s / 3 : cy - s / 3;
        ctx.SetFillColor(IsEnabled() ? kArrow : kArrowDisabled);
        ctx.BeginPath();
        ctx.MoveTo(cx, tip);
        ctx.LineTo(cx + s / 2, base);
        ctx.LineTo(cx - s / 2, base);
        ctx.ClosePath();
        ctx.FillPath();
    }
}

}  // namespace tk
