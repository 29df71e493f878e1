// The busy indicator, in the spinning style: twelve spokes round the centre
// whose darkest one moves on by one spoke every kFrameInterval while the
// indicator animates. The frames advance on a repeating timer of the main
// loop that runs only while the indicator animates, is in a window and
// shows (neither it nor a view above it hidden); the timer goes as soon as
// one of these ends and comes back when all hold again. Stopped, the
// spokes stand still, or nothing is drawn when it is not displayed when
// stopped. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/RunLoop.h"
#include "platform/ui/View.h"

namespace tk {

class CProgressIndicator : public CView {
public:
    static constexpr int kSpokes = 12;
    static constexpr double kFrameInterval = 1.0 / kSpokes;  // one turn a second

    explicit CProgressIndicator(const CRect& frame = CRect());
    ~CProgressIndicator() override;

    bool IsFlipped() const override { return true; }

    void StartAnimation();
    void StopAnimation();
    bool IsAnimating() const { return m_bAnimating; }
    // Whether the stopped indicator is drawn (true by default).
    bool IsDisplayedWhenStopped() const { return m_bDisplayedWhenStopped; }
    void SetDisplayedWhenStopped(bool b);
    // The spoke that is darkest now (0 at the top, counting clockwise).
    int Phase() const { return m_nPhase; }
    // Whether the frame timer runs.
    bool IsTimerRunning() const { return m_pTimer != nullptr; }

    void ViewDidMoveToWindow() override;
    void ViewDidMoveToSuperview() override;
    void ViewDidHide() override;
    void ViewDidUnhide() override;
    void DrawRect(IDrawContext& ctx, const CRect& rDirty) override;

private:
    // Starts or stops the timer as the rule above says.
    void UpdateTimer();
    void Advance();

    std::shared_ptr<CTimer> m_pTimer;
    int m_nPhase = 0;
    bool m_bAnimating = false;
    bool m_bDisplayedWhenStopped = true;
};

}  // namespace tk
