// How the toolkit's objects (views, windows, controls, menus, images ...)
// live.
//
// A new object starts with one reference, owned by its creator:
// tk::MakeRef<T>(...) is the way to create one, and it returns that
// reference as a TRef<T>. CRefObject's operator new is protected, so `new`
// of a toolkit class does not compile outside MakeRef (and a toolkit class's
// own members), and its operator delete is protected too: the last Release
// is the one way an object goes. Debug builds stop the process when an
// object is destroyed any other way (made on the stack, as a member, or
// deleted by a subclass): ~CRefObject checks the count.
//
// TRef converts both ways: from a raw pointer it adds a reference (for
// objects already alive: `this` kept through a call, a subview handed in),
// and to a raw pointer it passes the object to a call without one.
//
// Counts are atomic: any thread may add or drop a reference. An object goes
// with its last reference, except that a main-thread object (everything but
// CImage, whose pixels are plain data) whose last reference is dropped on
// another thread is not destroyed there: its delete is posted to the main
// run loop and runs at the loop's next pass.
//
// TWeakRef<T> names an object without keeping it: made on the main thread
// from a live object, copied and dropped on any thread, read with Get on the
// main thread only, which gives a strong reference while the object lives
// and null once it is gone (or going). Delegates ("not retained") and work
// posted from other threads hold views this way.
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

#include "platform/WeakPtr.h"
#include "platform/ui/MainThread.h"

namespace tk {

template <class T>
class TRef;
template <class T, class... Args>
TRef<T> MakeRef(Args&&... args);

class CRefObject {
public:
    CRefObject(const CRefObject&) = delete;
    CRefObject& operator=(const CRefObject&) = delete;

    void AddRef() const { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
    // Frees the object when this was the last reference (see the top of
    // this file for a main-thread object released on another thread).
    void Release() const {
        if (m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
    }
    int RefCount() const { return m_nRefs.load(std::memory_order_relaxed); }
    // Adds a reference unless the count has already reached 0 (the object
    // is going); false then. For weak references.
    bool TryAddRef() const;

    // The object's weak block, made on first use. Main thread.
    platform::CWeakBlock* WeakBlock() const;

protected:
    CRefObject() = default;
    // Debug builds stop the process when references remain.
    virtual ~CRefObject();

    // Whether the object must be destroyed on the main thread (true but for
    // images).
    virtual bool DestroysOnMainThread() const { return true; }

    static void* operator new(std::size_t nSize) { return ::operator new(nSize); }
    static void operator delete(void* p) { ::operator delete(p); }
    static void* operator new[](std::size_t) = delete;
    static void operator delete[](void*) = delete;

private:
    template <class T, class... Args>
    friend TRef<T> MakeRef(Args&&... args);

    void Destroy() const;

    mutable std::atomic<int> m_nRefs{1};
    mutable platform::CWeakBlock* m_pWeak = nullptr;  // main thread; owned (one count)
};

// A strong reference: holds one count on the object while it points at it.
template <class T>
class TRef {
public:
    TRef() = default;
    TRef(std::nullptr_t) {}  // NOLINT: implicit, as null converts
    TRef(T* p) : m_p(p) {    // NOLINT: implicit, as a raw pointer converts
        if (m_p) m_p->AddRef();
    }
    TRef(const TRef& o) : TRef(o.m_p) {}
    TRef(TRef&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    TRef(const TRef<U>& o) : TRef(o.get()) {}  // NOLINT: upcast
    template <class U>
    TRef(TRef<U>&& o) noexcept : m_p(o.Detach()) {}  // NOLINT: upcast
    ~TRef() {
        if (m_p) m_p->Release();
    }
    TRef& operator=(TRef o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    operator T*() const { return m_p; }  // NOLINT: passes where a raw pointer is taken

    // Takes over a reference the caller already holds (MakeRef's first
    // one, a weak reference's successful TryAddRef).
    static TRef Adopt(T* p) {
        TRef r;
        r.m_p = p;
        return r;
    }
    // Gives up the reference without releasing it.
    T* Detach() { return std::exchange(m_p, nullptr); }

private:
    T* m_p = nullptr;
};

// Creates an object and returns its first reference.
template <class T, class... Args>
TRef<T> MakeRef(Args&&... args) {
    return TRef<T>::Adopt(new T(std::forward<Args>(args)...));
}

// A weak reference (see the top of this file): a platform::TWeakPtr over the
// object's own block.
template <class T>
class TWeakRef {
public:
    TWeakRef() = default;
    // Main thread: p must be alive (a raw pointer to an object someone holds).
    TWeakRef(T* p) : m_weak(Named(p)) {}  // NOLINT: implicit, as a pointer converts
    template <class U>
    TWeakRef(const TRef<U>& p) : TWeakRef(p.get()) {}  // NOLINT: implicit, as a reference converts

    // Main thread: the object while it lives; null once it is gone.
    TRef<T> Get() const;

private:
    static platform::TWeakPtr<T> Named(T* p);

    platform::TWeakPtr<T> m_weak;
};

template <class T>
platform::TWeakPtr<T> TWeakRef<T>::Named(T* p) {
    if (p == nullptr) return {};
    TK_CHECK_MAIN_THREAD({});
    return {p, p->WeakBlock()};
}

template <class T>
TRef<T> TWeakRef<T>::Get() const {
    // Objects are destroyed on the main thread only, so the object cannot
    // go between the test and the count.
    T* p = m_weak.Get();
    if (p == nullptr || !p->TryAddRef()) return nullptr;
    return TRef<T>::Adopt(p);
}

}  // namespace tk
