// QimPageClassTable: the process-wide table of page classes by class name,
// in place of the platform's run-time class lookup. The shell's registry of
// page-type names maps a name to a class name; this table makes a page of
// that class.
//
// An entry is real (a module's page class) or a placeholder (an empty page
// that stands in for a class whose module is not built yet). A real class
// registered later replaces a placeholder of the same name; a real entry is
// never replaced, and a placeholder never replaces anything. Every page the
// table makes is stamped with its class name and base chain, so IsKindOf
// answers for placeholders as for real classes.
//
// Threads: main thread only (written at launch and by plug-ins, read when
// pages are made).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Value.h"
#include "platform/ui/RefObject.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"

class QIMCoreSDKDelegate;

// What a page is made with: the shell (not owned), the item, the parameter
// dictionary or null, and for QimGgInfoComboController the mode of its
// second initialiser (none: the common initialiser).
struct QimPageInit {
    QIMCoreSDKDelegate* sdk = nullptr;
    platform::CValue item;
    platform::CValue param;
    std::optional<int32_t> ggmode;
};

// Makes a page (with tk::MakeRef), or null when it cannot.
using QimPageFactory = std::function<tk::TRef<QimMacBaseViewController>(const QimPageInit&)>;

class QimPageClassTable {
public:
    static QimPageClassTable& Shared();

    QimPageClassTable() = default;
    QimPageClassTable(const QimPageClassTable&) = delete;
    QimPageClassTable& operator=(const QimPageClassTable&) = delete;

    // Enters a real class. bases: the classes it derives from, nearest
    // first (QimMacBaseViewController may be left out). False, changing
    // nothing, for an empty name, a null factory or a name already real.
    bool RegisterClass(const std::string& className, std::vector<std::string> bases,
                       QimPageFactory f);
    // Enters a placeholder. False, changing nothing, for an empty name, a
    // null factory or a name already entered (real or placeholder).
    bool RegisterPlaceholder(const std::string& className, std::vector<std::string> bases,
                             QimPageFactory f);

    bool HasClass(const std::string& className) const;
    // Whether the entry is a placeholder (false for an unknown name).
    bool IsPlaceholder(const std::string& className) const;
    // The entry's base chain, nearest first; empty for an unknown name.
    std::vector<std::string> BaseClasses(const std::string& className) const;

    // A new page of the class, stamped with its name and chain; null for an
    // unknown name or when the factory answers null.
    tk::TRef<QimMacBaseViewController> Create(const std::string& className,
                                              const QimPageInit& init) const;

    // Whether the page is of the class or derives from it (every page is a
    // QimMacBaseViewController); false for a null page.
    bool IsKindOf(const QimMacBaseViewController* pPage, std::string_view className) const;
    // Whether the page is of any of the classes, its names read once (the
    // messages routed down a page tree ask this of every page).
    bool IsKindOfAny(const QimMacBaseViewController* pPage,
                     std::span<const std::string_view> classNames) const;

    // Forgets every entry (tests only).
    void ResetForTests();

private:
    struct CEntry {
        std::vector<std::string> bases;
        QimPageFactory factory;
        bool bPlaceholder = false;
    };

    std::map<std::string, CEntry> m_classes;
};

// Registers a page class made from its page record, as a direct subclass of
// the page base, after the class's own load step.
template <class TPage>
void QimRegisterPageClass() {
    TPage::ActiveController();
    QimPageClassTable::Shared().RegisterClass(
        TPage::kClassName, {QimMacBaseViewController::kClassName},
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<TPage>(init);
        });
}
