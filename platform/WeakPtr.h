// Weak references to objects that are not toolkit objects: the quote
// channels, the hub, the quote login, the shell, pages of the window
// runners. A toolkit object (a view, a window, a control) is named by
// tk::TWeakRef instead (platform/ui/RefObject.h), which is one of these
// over the object's own block and answers a strong reference.
//
// An object that a callback, timer, thread or answer may outlive derives
// from CWeakTarget. A TWeakPtr names it without keeping it:
//   - made from a live object, by whoever holds it alive at that moment
//     (the main thread, or a thread the object ends before it goes);
//   - copied and dropped on any thread;
//   - read with Get on the main thread only, where these objects are
//     destroyed: Get gives the object while it lives and null once its
//     destruction has begun.
// A callback's first step is Get, returning at once on null. The pointer it
// gets is good until the callback returns to the loop or calls something that
// may end the object (a receiver, an alert's modal run): Get again after such
// a call before touching the object.
//
//     platform::TWeakPtr<EComm> weak(this);  // made on the main thread
//     ...
//     // on the worker:
//     pMain->Post([weak, text] {
//         if (EComm* p = weak.Get()) p->onRecvTimeOut(text);
//     });
//
// A copy of an object is another object: it starts with references of its
// own, and the original's never name it.
#pragma once

#include <atomic>
#include <utility>

#include "platform/ThreadCheck.h"

namespace platform {

template <class T>
class TWeakPtr;

// Whether an object lives; counted by the object and by every weak
// reference to it.
struct CWeakBlock {
    std::atomic<int> nRefs{1};
    std::atomic<bool> bLive{true};

    void AddRef() { nRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
};

class CWeakTarget {
public:
    CWeakTarget(const CWeakTarget&) : CWeakTarget() {}
    CWeakTarget& operator=(const CWeakTarget&) { return *this; }

protected:
    CWeakTarget() : m_pBlock(new CWeakBlock) {}
    ~CWeakTarget() {
        ExpireWeakPtrs();
        m_pBlock->Release();
    }

    // Ends the object's weak references now; Get gives null from here on.
    // A destructor calls it first when its own teardown may let a callback
    // in before the base class's destructor would end them.
    void ExpireWeakPtrs() { m_pBlock->bLive.store(false, std::memory_order_release); }

private:
    template <class T>
    friend class TWeakPtr;

    CWeakBlock* m_pBlock;  // owned (one count)
};

// A weak reference (see the top of this file).
template <class T>
class TWeakPtr {
public:
    TWeakPtr() = default;
    // p must be alive (a raw pointer to an object someone holds); null
    // names nothing.
    TWeakPtr(T* p)  // NOLINT: implicit, as a pointer converts
        : TWeakPtr(p, p ? static_cast<const CWeakTarget*>(p)->m_pBlock : nullptr) {}
    // The same for an object that keeps its own block (a toolkit object);
    // both null or both set.
    TWeakPtr(T* p, CWeakBlock* pBlock) : m_p(p), m_pBlock(pBlock) {
        if (m_pBlock) m_pBlock->AddRef();
    }
    TWeakPtr(const TWeakPtr& o) : m_p(o.m_p), m_pBlock(o.m_pBlock) {
        if (m_pBlock) m_pBlock->AddRef();
    }
    TWeakPtr(TWeakPtr&& o) noexcept
        : m_p(std::exchange(o.m_p, nullptr)), m_pBlock(std::exchange(o.m_pBlock, nullptr)) {}
    template <class U>
    TWeakPtr(const TWeakPtr<U>& o) : m_p(o.m_p), m_pBlock(o.m_pBlock) {  // NOLINT: upcast
        if (m_pBlock) m_pBlock->AddRef();
    }
    ~TWeakPtr() {
        if (m_pBlock) m_pBlock->Release();
    }
    TWeakPtr& operator=(TWeakPtr o) noexcept {
        std::swap(m_p, o.m_p);
        std::swap(m_pBlock, o.m_pBlock);
        return *this;
    }

    // Main thread: the object while it lives; null once it has gone or is
    // going, and for a reference that names nothing.
    T* Get() const {
        if (m_pBlock == nullptr) return nullptr;
        TK_CHECK_MAIN_THREAD(nullptr);
        return m_pBlock->bLive.load(std::memory_order_acquire) ? m_p : nullptr;
    }

private:
    template <class U>
    friend class TWeakPtr;

    T* m_p = nullptr;                // valid while m_pBlock->bLive
    CWeakBlock* m_pBlock = nullptr;  // one count of ours
};

}  // namespace platform
