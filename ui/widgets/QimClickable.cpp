/*
 * Carries a click from TakeMouseUp through a timer into OnAction, then through a zero-delay
 * perform to the stored action.
 */
#include "ui/widgets/QimClickable.h"

#include "platform/ui/RunLoop.h"

bool QimClickable::TakeMouseUp() {
    if (!m_bInteraction) return false;
    // The timer's lambda uses a bare this; pView keeps that object alive.
    tk::TRef<tk::CView> pView(ClickView());
    tk::CRunLoop::Main().ScheduleTimer(kClickDelay, false,
                                       [this, pView](tk::CTimer&) { OnAction(); });
    return true;
}

void QimClickable::OnAction() {
    if (!m_bInteraction || m_target == nullptr || !m_action) return;
    tk::TRef<tk::CView> pView(ClickView());
    // A copy: the action may replace the view's action while it runs.
    tk::CRunLoop::Main().PerformAfterDelay(0, pView.get(),
                                           [pView, fn = m_action]() { fn(pView.get()); });
}
