// A delegate the widget does not keep alive. Most delegates are pages or
// views that own the widget, so a strong hold would keep both alive for
// ever; a toolkit object is held through tk::TWeakRef and is simply not
// called once it has gone. A delegate that is no toolkit object is held as
// a plain pointer and must outlive the widget or be cleared.
//
// Main thread only.
#pragma once

#include "platform/ui/RefObject.h"

template <class I>
class TWeakDelegate {
public:
    // The delegate for one call, kept alive for it; false when none is set
    // or it has gone.
    class CHeld {
    public:
        CHeld() = default;
        CHeld(tk::TRef<tk::CRefObject> keep, I* p) : m_keep(std::move(keep)), m_p(p) {}
        explicit operator bool() const { return m_p != nullptr; }
        I* operator->() const { return m_p; }
        I* get() const { return m_p; }

    private:
        tk::TRef<tk::CRefObject> m_keep;
        I* m_p = nullptr;
    };

    TWeakDelegate() = default;
    TWeakDelegate(I* p) { Set(p); }  // NOLINT: implicit, as a pointer converts

    void Set(I* p) {
        m_p = p;
        auto* pObject = dynamic_cast<tk::CRefObject*>(p);
        m_bToolkit = pObject != nullptr;
        m_life = pObject;
    }

    CHeld Get() const {
        if (m_p == nullptr) return CHeld();
        if (!m_bToolkit) return CHeld(nullptr, m_p);
        tk::TRef<tk::CRefObject> keep = m_life.Get();
        return keep ? CHeld(std::move(keep), m_p) : CHeld();
    }

private:
    I* m_p = nullptr;  // valid while m_life lives (toolkit objects)
    tk::TWeakRef<tk::CRefObject> m_life;
    bool m_bToolkit = false;
};
