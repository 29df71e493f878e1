// What a GTK test of the interface stands on: the backend open, the test's
// thread the main thread (its run loop), a home holding what the program
// ships with one skin scheme chosen, and, once asked, an owner of the
// process-wide objects. Close releases them newest first; the windows and
// views the test made must be gone by then.
#pragma once

#include <memory>
#include <string>

#include "platform/MainThread.h"
#include "platform/SharedObjects.h"
#include "platform/ui/RunLoopMainThread.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/shell/support/ShippedHome.h"

class GtkShippedScope {
public:
    GtkShippedScope() = default;
    GtkShippedScope(const GtkShippedScope&) = delete;
    GtkShippedScope& operator=(const GtkShippedScope&) = delete;
    ~GtkShippedScope() { Close(); }

    // The backend, the main thread and the shipped home with scheme
    // nScheme (0 "black", 1 "white"); false with the reason otherwise.
    bool Open(uint64_t nScheme, std::string* pError) {
        if (tk::CGtkBackend::Open(pError) == nullptr) return false;
        m_pOldMain = platform::SetMainThread(&m_mainThread);
        m_bMainSet = true;
        m_home = MakeShippedHome();
        if (UseShippedSkins(nScheme) != 2u) {
            *pError = "the shipped home does not hold both skins";
            return false;
        }
        return true;
    }
    // From here on the hub, colour sets and the other shared objects made
    // belong to this scope.
    void OwnSharedObjects() { m_pShared = std::make_unique<platform::CSharedObjects>(); }

    void Close() {
        m_pShared.reset();
        m_home.reset();
        if (m_bMainSet) platform::SetMainThread(m_pOldMain);
        m_bMainSet = false;
    }

private:
    tk::CRunLoopMainThread m_mainThread;
    platform::IMainThread* m_pOldMain = nullptr;
    bool m_bMainSet = false;
    std::unique_ptr<ScratchHome> m_home;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
};
