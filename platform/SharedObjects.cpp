#include "platform/SharedObjects.h"

#include <mutex>
#include <utility>

#include "platform/ThreadCheck.h"

namespace platform {

namespace {

// Guards the owners' chain, their lists and every slot. Recursive: making
// an object may call other accessors.
std::recursive_mutex& Lock() {
    static auto* s_p = new std::recursive_mutex();  // lives for the process
    return *s_p;
}

CSharedObjects* g_pInnermost = nullptr;  // guarded by Lock()

}  // namespace

CSharedObjects::CSharedObjects() {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    m_pOuter = g_pInnermost;
    g_pInnermost = this;
}

CSharedObjects::~CSharedObjects() {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    // A release may make an object (a destructor asking for another one):
    // it joins this list and goes too.
    while (!m_releases.empty()) {
        std::function<void()> fnRelease = std::move(m_releases.back());
        m_releases.pop_back();
        fnRelease();
    }
    if (g_pInnermost == this) {
        g_pInnermost = m_pOuter;
        return;
    }
    CheckFailed(__PRETTY_FUNCTION__, "for an owner of shared objects that is not the innermost");
    // Unlinked all the same, so that the chain never names a closed owner.
    for (CSharedObjects* p = g_pInnermost; p != nullptr; p = p->m_pOuter) {
        if (p->m_pOuter == this) {
            p->m_pOuter = m_pOuter;
            break;
        }
    }
}

CSharedObjects* CSharedObjects::Current() {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    return g_pInnermost;
}

void* CSharedObjects::Share(void** ppSlot, const std::function<void*()>& fnMake,
                            std::function<void()> fnRelease, const char* pszType) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (*ppSlot != nullptr) return *ppSlot;
    // Without an owner the object is kept for the process (where the check
    // does not stop).
    if (g_pInnermost == nullptr) CheckFailed(pszType, "with no owner of shared objects open");
    void* pObject = fnMake();
    *ppSlot = pObject;
    if (g_pInnermost != nullptr) g_pInnermost->m_releases.push_back(std::move(fnRelease));
    return pObject;
}

}  // namespace platform
