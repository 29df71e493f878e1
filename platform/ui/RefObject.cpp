#include "platform/ui/RefObject.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ui/MainThread.h"
#include "platform/ui/RunLoop.h"

namespace tk {

CRefObject::~CRefObject() {
#ifndef NDEBUG
    int n = m_nRefs.load(std::memory_order_relaxed);
    if (n != 0) {
        std::fprintf(stderr,
                     "tk: a toolkit object was destroyed with %d reference(s) left: it was made "
                     "on the stack or as a member, or deleted directly; make it with "
                     "tk::MakeRef\n",
                     n);
        std::abort();
    }
#endif
    if (m_pWeak) {
        m_pWeak->bLive.store(false, std::memory_order_release);
        m_pWeak->Release();
    }
}

bool CRefObject::TryAddRef() const {
    int n = m_nRefs.load(std::memory_order_relaxed);
    while (n > 0)
        if (m_nRefs.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return true;
    return false;
}

platform::CWeakBlock* CRefObject::WeakBlock() const {
    if (m_pWeak == nullptr) m_pWeak = new platform::CWeakBlock();
    return m_pWeak;
}

void CRefObject::Destroy() const {
    if (DestroysOnMainThread() && !IsMainThread()) {
        // Views and windows are torn down where they live.
        CRunLoop::PostToMain([p = this] { delete p; });
        return;
    }
    delete this;
}

}  // namespace tk
