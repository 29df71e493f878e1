#include "ui/shell/DelegatedProgressAnimation.h"

DelegatedProgressAnimationDelegate* DelegatedProgressAnimation::progressDelegate() const {
    if (m_pDelegate == nullptr || !m_delegateLife.Get()) return nullptr;
    return m_pDelegate;
}

void DelegatedProgressAnimation::SetDelegate(DelegatedProgressAnimationDelegate* pDelegate,
                                             tk::CRefObject* pObject) {
    m_pDelegate = pDelegate;
    m_delegateLife = tk::TWeakRef<tk::CRefObject>(pObject);
}

double DelegatedProgressAnimation::ValueForProgress(double fProgress) const {
    // The sum can miss the end by a rounding step; a knob that is told a
    // position just past its last one would refuse it and stop short.
    if (fProgress >= 1) return m_fEnd;
    return m_fStart + (m_fEnd - m_fStart) * fProgress;
}

void DelegatedProgressAnimation::SetCurrentProgress(double fProgress) {
    tk::TRef<DelegatedProgressAnimation> keep(this);
    CAnimation::SetCurrentProgress(fProgress);
    float p = float(CurrentProgress());
    tk::TRef<tk::CRefObject> pLife = m_delegateLife.Get();
    if (pLife && m_pDelegate) m_pDelegate->delegatedProgressAnimation(this, p, ValueForProgress(p));
}
