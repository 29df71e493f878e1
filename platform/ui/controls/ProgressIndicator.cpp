/*
 * Draws a spinning wheel of fading spokes, turned by a repeating timer. Starting and stopping only
 * set a flag; UpdateTimer decides from it and from the view's window and visibility whether a
 * timer should exist, and is run again whenever one of these changes.
 */
#include "platform/ui/controls/ProgressIndicator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/MainThread.h"

namespace tk {

namespace {
constexpr double kShade = 0.3;           // the spokes' grey
constexpr double kFaintestAlpha = 0.15;  // of the spoke the darkest one reaches next
}  // namespace

CProgressIndicator::CProgressIndicator(const CRect& frame) : CView(frame) {}

CProgressIndicator::~CProgressIndicator() {
    if (m_pTimer) m_pTimer->Invalidate();
}

void CProgressIndicator::StartAnimation() {
    TK_CHECK_MAIN_THREAD();
    if (m_bAnimating) return;
    m_bAnimating = true;
    UpdateTimer();
    SetNeedsDisplay();
}

void CProgressIndicator::StopAnimation() {
    TK_CHECK_MAIN_THREAD();
    if (!m_bAnimating) return;
    m_bAnimating = false;
    UpdateTimer();
    SetNeedsDisplay();
}

void CProgressIndicator::SetDisplayedWhenStopped(bool b) {
    TK_CHECK_MAIN_THREAD();
    m_bDisplayedWhenStopped = b;
    SetNeedsDisplay();
}

void CProgressIndicator::UpdateTimer() {
    bool bRun = m_bAnimating && Window() != nullptr && !IsHiddenOrHasHiddenAncestor();
    // Nothing to do if the timer already matches, so repeated notifications cannot start a second
    // one.
    if (bRun == (m_pTimer != nullptr)) return;
    if (!bRun) {
        m_pTimer->Invalidate();
        m_pTimer = nullptr;
        return;
    }
    // The timer's callback holds the view weakly, so a running animation does not keep it alive.
    TWeakRef<CProgressIndicator> weak(this);
    m_pTimer = CRunLoop::Main().ScheduleTimer(kFrameInterval, true, [weak](CTimer&) {
        if (TRef<CProgressIndicator> p = weak.Get()) p->Advance();
    });
}

void CProgressIndicator::Advance() {
    m_nPhase = (m_nPhase + 1) % kSpokes;
    SetNeedsDisplay();
}

void CProgressIndicator::ViewDidMoveToWindow() {
    UpdateTimer();
}
void CProgressIndicator::ViewDidMoveToSuperview() {
    UpdateTimer();
}
void CProgressIndicator::ViewDidHide() {
    UpdateTimer();
}
void CProgressIndicator::ViewDidUnhide() {
    UpdateTimer();
}

void CProgressIndicator::DrawRect(IDrawContext& ctx, const CRect&) {
    if (!m_bAnimating && !m_bDisplayedWhenStopped) return;
    CRect b = Bounds();
    double fOuter = std::min(b.Width(), b.Height()) / 2 * 0.9;
    // Written this way round so that a NaN size is turned away along with an empty one.
    if (!(fOuter > 0)) return;
    double fInner = fOuter * 0.45;
    // Round caps add half the line width at the tip. In a 20 by 20 view the radius is 9 and the
    // width 1.62, so spokes reach 9.81 of the 10 available.
    ctx.SetLineWidth(fOuter * 0.18);
    ctx.SetLineCap(kLineCapRound);
    for (int k = 0; k < kSpokes; ++k) {
        // Spokes fade with their distance behind the darkest one.
        int nBehind = (m_nPhase - k + kSpokes) % kSpokes;
        // The spoke at the phase has nBehind 0 and alpha 1; the one just ahead of it has kSpokes -
        // 1 and gets kFaintestAlpha.
        double fAlpha = 1 - (1 - kFaintestAlpha) * nBehind / (kSpokes - 1);
        // Clockwise from the top, y growing down.
        double fAngle = -std::numbers::pi / 2 + 2 * std::numbers::pi * k / kSpokes;
        double c = std::cos(fAngle), s = std::sin(fAngle);
        ctx.SetStrokeColor(CColor::White(kShade, fAlpha));
        ctx.BeginPath();
        ctx.MoveTo(b.MidX() + c * fInner, b.MidY() + s * fInner);
        ctx.LineTo(b.MidX() + c * fOuter, b.MidY() + s * fOuter);
        ctx.StrokePath();
    }
}

}  // namespace tk
