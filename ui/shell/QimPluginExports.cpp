#include "ui/shell/QimPluginExports.h"

#include <map>
#include <memory>
#include <utility>

namespace {

// A plug-in's page factory as the class table holds it: the table's entry
// calls through the slot, so that the factory (code of the library) can be
// dropped while the library is still open, and re-armed when it is opened
// again; the table itself never forgets an entry.
struct CFactorySlot {
    QimPageFactory factory;  // empty once its library was forgotten
    uint64_t nLibrary = 0;
};

struct CNameProvider {
    QimNameProviderFn pfn = nullptr;
    void* pContext = nullptr;
    uint64_t nLibrary = 0;
};

struct CRegistry {
    uint64_t nCurrentLibrary = 0;
    std::map<std::string, std::shared_ptr<CFactorySlot>> slots;
    std::map<std::string, CNameProvider> providers;
};

CRegistry& Registry() {
    static CRegistry* pRegistry = new CRegistry;  // never destroyed: outlives the class table
    return *pRegistry;
}

}  // namespace

extern "C" int QimPluginRegisterPageClass(const char* pszClassName, const char* const* ppszBases,
                                          size_t nBases, const void* pFactory) {
    if (pszClassName == nullptr || pszClassName[0] == '\0' || pFactory == nullptr) return 0;
    const QimPageFactory& factory = *static_cast<const QimPageFactory*>(pFactory);
    if (!factory) return 0;
    CRegistry& reg = Registry();
    auto it = reg.slots.find(pszClassName);
    // A slot is the class's only while the table holds the entry (a test may
    // have emptied the table).
    if (it != reg.slots.end() && !QimPageClassTable::Shared().HasClass(pszClassName)) {
        reg.slots.erase(it);
        it = reg.slots.end();
    }
    if (it != reg.slots.end()) {
        // Ours already: taken while its library is open, re-armed after.
        if (it->second->factory) return 0;
        it->second->factory = factory;
        it->second->nLibrary = reg.nCurrentLibrary;
        return 1;
    }
    std::vector<std::string> bases;
    for (size_t i = 0; i < nBases; ++i) {
        if (ppszBases != nullptr && ppszBases[i] != nullptr) bases.emplace_back(ppszBases[i]);
    }
    auto pSlot = std::make_shared<CFactorySlot>(CFactorySlot{factory, reg.nCurrentLibrary});
    QimPageFactory entry = [pSlot](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
        return pSlot->factory ? pSlot->factory(init) : nullptr;
    };
    if (!QimPageClassTable::Shared().RegisterClass(pszClassName, std::move(bases), entry)) {
        return 0;
    }
    reg.slots.emplace(pszClassName, std::move(pSlot));
    return 1;
}

extern "C" int QimPluginRegisterNameProvider(const char* pszName, QimNameProviderFn pfn,
                                             void* pContext) {
    if (pszName == nullptr || pszName[0] == '\0' || pfn == nullptr) return 0;
    CRegistry& reg = Registry();
    return reg.providers.emplace(pszName, CNameProvider{pfn, pContext, reg.nCurrentLibrary}).second
               ? 1
               : 0;
}

namespace qimplugin {

void BeginLibrary(uint64_t nLibrary) {
    Registry().nCurrentLibrary = nLibrary;
}

void EndLibrary() {
    Registry().nCurrentLibrary = 0;
}

void ForgetLibrary(uint64_t nLibrary) {
    if (nLibrary == 0) return;
    CRegistry& reg = Registry();
    for (auto& [name, pSlot] : reg.slots) {
        if (pSlot->nLibrary != nLibrary) continue;
        pSlot->factory = nullptr;  // its code goes with the library
        pSlot->nLibrary = 0;
    }
    for (auto it = reg.providers.begin(); it != reg.providers.end();) {
        it = it->second.nLibrary == nLibrary ? reg.providers.erase(it) : std::next(it);
    }
}

std::string GetClassNameFromID(const std::string& providerName, const std::string& itemId) {
    const CRegistry& reg = Registry();
    auto it = reg.providers.find(providerName);
    if (it == reg.providers.end()) return {};
    const char* pszName = it->second.pfn(it->second.pContext, itemId.c_str());
    return pszName != nullptr ? std::string(pszName) : std::string();
}

}  // namespace qimplugin
