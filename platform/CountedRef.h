// A holder of one reference of a counted object: the sessions, clients and
// data services of the core, the engine's jobs, the peers, clients and jobs
// of the session layer. A reference handed over is let go on every path; the
// counts and the order of release stay those of the objects: the holder
// releases when it goes, when it is reset or assigned, or never after Detach.
//
// How a reference is added and dropped is the object's own: AddRef/Release,
// with a file and line where the object takes them, or the operations of an
// Ops type given as the second argument (the engine's jobs, for one).
//
// Adopt takes over a reference the caller holds; Share and a copy add one.
// Assigning adds the new reference before it drops the old one, so an object
// assigned to its own holder survives.
#pragma once

#include <cstddef>
#include <utility>

namespace platform {

template <class T>
struct TCountedOps {
    static void AddRef(T* p) {
        if constexpr (requires { p->AddRef(nullptr, 0); })
            p->AddRef(nullptr, 0);
        else
            p->AddRef();
    }
    static void Release(T* p) {
        if constexpr (requires { p->Release(nullptr, 0); })
            p->Release(nullptr, 0);
        else
            p->Release();
    }
};

template <class T, class Ops = TCountedOps<T>>
class TCountedRef {
public:
    TCountedRef() = default;
    // Takes over a reference the caller holds (no AddRef).
    static TCountedRef Adopt(T* p) {
        TCountedRef ref;
        ref.m_p = p;
        return ref;
    }
    // Adds a reference of its own.
    static TCountedRef Share(T* p) {
        if (p != nullptr) Ops::AddRef(p);
        return Adopt(p);
    }
    ~TCountedRef() { Reset(); }
    TCountedRef(const TCountedRef& other) : m_p(other.m_p) {
        if (m_p != nullptr) Ops::AddRef(m_p);
    }
    TCountedRef(TCountedRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    TCountedRef& operator=(const TCountedRef& other) {
        Assign(other.m_p);
        return *this;
    }
    TCountedRef& operator=(TCountedRef&& other) noexcept {
        if (this != &other) {
            Reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    friend bool operator==(const TCountedRef& ref, std::nullptr_t) { return ref.m_p == nullptr; }
    friend bool operator==(const TCountedRef& ref, const T* p) { return ref.m_p == p; }
    // Holds p with a reference of its own, then drops the old one.
    void Assign(T* p) {
        if (p != nullptr) Ops::AddRef(p);
        if (T* old = std::exchange(m_p, p)) Ops::Release(old);
    }
    // Hands the reference on to the caller.
    T* Detach() { return std::exchange(m_p, nullptr); }
    // A new reference for the caller, the holder keeping its own.
    T* NewRef() const {
        if (m_p != nullptr) Ops::AddRef(m_p);
        return m_p;
    }
    void Reset() {
        if (T* p = std::exchange(m_p, nullptr)) Ops::Release(p);
    }

private:
    T* m_p = nullptr;
};

}  // namespace platform
