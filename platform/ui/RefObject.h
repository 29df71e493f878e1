// Intrusive reference counts for the toolkit's objects (views, windows,
// images). A new object starts with no references: the first holder (a
// TRef, or a superview that adopts it) owns it, and the last release frees
// it. Counts are atomic, so a reference may be dropped on any thread.
#pragma once

#include <atomic>
#include <utility>

namespace tk {

class CRefObject {
public:
    CRefObject() = default;
    CRefObject(const CRefObject&) = delete;
    CRefObject& operator=(const CRefObject&) = delete;

    void AddRef() const { m_nRefs.fetch_add(1, std::memory_order_relaxed); }
    // Frees the object when this was the last reference.
    void Release() const {
        if (m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    int RefCount() const { return m_nRefs.load(std::memory_order_relaxed); }

protected:
    virtual ~CRefObject() = default;

private:
    mutable std::atomic<int> m_nRefs{0};
};

// A strong reference: holds one count on the object while it points at it.
template <class T>
class TRef {
public:
    TRef() = default;
    TRef(T* p) : m_p(p) {  // NOLINT: implicit, as a raw pointer converts
        if (m_p) m_p->AddRef();
    }
    TRef(const TRef& o) : TRef(o.m_p) {}
    TRef(TRef&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    TRef(const TRef<U>& o) : TRef(o.get()) {}  // NOLINT: upcast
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

private:
    T* m_p = nullptr;
};

// Creates an object and returns its first reference.
template <class T, class... Args>
TRef<T> MakeRef(Args&&... args) {
    return TRef<T>(new T(std::forward<Args>(args)...));
}

}  // namespace tk
