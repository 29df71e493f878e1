// A holder of one reference of a counted object of the session layer and
// the engine (peers, jobs, clients: AddRef/Release with a file and line), so
// that a reference handed over is let go on every path. The counts and the
// order of release stay those of the objects: the holder releases when it
// goes, when it is reset, or never after Detach.
#pragma once

#include <utility>

template <class T>
class TSkepRef {
public:
    TSkepRef() = default;
    // Takes over a reference the caller holds (no AddRef).
    static TSkepRef Adopt(T* p) {
        TSkepRef ref;
        ref.m_p = p;
        return ref;
    }
    // Adds a reference of its own.
    static TSkepRef Share(T* p) {
        if (p != nullptr) p->AddRef(nullptr, 0);
        return Adopt(p);
    }
    ~TSkepRef() { Reset(); }
    TSkepRef(TSkepRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    TSkepRef& operator=(TSkepRef&& other) noexcept {
        if (this != &other) {
            Reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }
    TSkepRef(const TSkepRef&) = delete;
    TSkepRef& operator=(const TSkepRef&) = delete;

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Hands the reference on to the caller.
    T* Detach() { return std::exchange(m_p, nullptr); }
    void Reset() {
        if (T* p = std::exchange(m_p, nullptr)) p->Release(nullptr, 0);
    }

private:
    T* m_p = nullptr;
};
