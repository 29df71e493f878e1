// A timed animation that reports every progress step, with the value
// interpolated between a start and an end, to a delegate. The segmented
// control with the sliding knob moves its knob with it.
//
// clang-format off
// Selectors and methods: setCurrentProgress: is the toolkit's
// SetCurrentProgress; progressDelegate, setProgressDelegate:, start,
// setStart:, end and setEnd: keep their names (start and end are the values
// at progress 0 and 1; Start and Stop of the base run the animation).
// clang-format on
//
// Ownership: reference counted (tk::MakeRef). The delegate is not retained:
// it is held weakly and must be a toolkit object, so that a delegate that
// has gone is never called. Threads: main thread only.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/ui/Animation.h"
#include "platform/ui/RefObject.h"

class DelegatedProgressAnimation;

class DelegatedProgressAnimationDelegate {
public:
    virtual ~DelegatedProgressAnimationDelegate() = default;
    // One progress step: fProgress from 0 to 1 and the value for it.
    virtual void delegatedProgressAnimation(DelegatedProgressAnimation* pAnimation, float fProgress,
                                            double fValue) = 0;
};

class DelegatedProgressAnimation : public tk::CAnimation {
public:
    explicit DelegatedProgressAnimation(double fDuration = 0,
                                        tk::EAnimationCurve nCurve = tk::kAnimationEaseInOut)
        : CAnimation(fDuration, nCurve) {}

    // The delegate while it lives; null once it has gone or when none is set.
    DelegatedProgressAnimationDelegate* progressDelegate() const;
    // pDelegate must be a toolkit object that is the delegate too (a view
    // or controller deriving from both); null clears it.
    template <class T>
    void setProgressDelegate(T* pDelegate) {
        static_assert(std::is_base_of_v<tk::CRefObject, T> &&
                          std::is_base_of_v<DelegatedProgressAnimationDelegate, T>,
                      "the delegate is held weakly, so it must be a toolkit object");
        SetDelegate(pDelegate, pDelegate);
    }
    void setProgressDelegate(std::nullptr_t) { SetDelegate(nullptr, nullptr); }

    double start() const { return m_fStart; }
    void setStart(double fStart) { m_fStart = fStart; }
    double end() const { return m_fEnd; }
    void setEnd(double fEnd) { m_fEnd = fEnd; }

    // The value at a progress: start + (end − start) × progress, and end
    // itself at 1.
    double ValueForProgress(double fProgress) const;

    // Stores the step, then tells the delegate (nothing when it has gone).
    void SetCurrentProgress(double fProgress) override;

private:
    void SetDelegate(DelegatedProgressAnimationDelegate* pDelegate, tk::CRefObject* pObject);

    double m_fStart = 0;
    double m_fEnd = 0;
    DelegatedProgressAnimationDelegate* m_pDelegate = nullptr;  // valid while m_delegateLife lives
    tk::TWeakRef<tk::CRefObject> m_delegateLife;
};
