// The click behaviour the self-drawing labels and the clickable base views
// share: a mouse-up on a view whose interaction flag is set schedules a
// one-shot timer of kClickDelay seconds on the main loop; when it fires the
// flag is checked again and, with both target and action set, the action
// runs with the view as its argument on the next pass of the loop. The
// pointer is not checked to be still over the view, and no timer is kept:
// two mouse-ups within the delay give two actions.
//
// Ownership: the target is not owned (the action must not outlive it); the
// pending timer and perform hold the view until they have run. Main thread
// only.
#pragma once

#include <functional>

#include "platform/ui/View.h"

class QimClickable {
public:
    using Action = std::function<void(tk::CView*)>;
    static constexpr double kClickDelay = 0.021;

    QimClickable() = default;
    virtual ~QimClickable() = default;
    QimClickable(const QimClickable&) = delete;
    QimClickable& operator=(const QimClickable&) = delete;

    // Despite its name a setter, valid at any time: the receiver of the
    // click (only tested for being set) and the action run on a click.
    void initWithTarget(const void* pTarget, Action fnAction) {
        m_target = pTarget;
        m_action = std::move(fnAction);
    }
    bool userInteractionEnabled() const { return m_bInteraction; }
    void setUserInteractionEnabled(bool b) { m_bInteraction = b; }

    // Runs the action now (through the next pass of the loop) when the
    // interaction flag, the target and the action are all set.
    void OnAction();

protected:
    // The view the action gets as its argument.
    virtual tk::CView* ClickView() = 0;
    // Takes a mouse-up when the interaction flag is set (scheduling the
    // action); false when the base class should handle it.
    bool TakeMouseUp();

private:
    const void* m_target = nullptr;  // m_target: not owned
    Action m_action;                 // m_action
    bool m_bInteraction = false;
};
