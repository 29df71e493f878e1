// How a plug-in library makes its page classes and its name provider known
// to the program. A plug-in is a shared object that the shell opens from
// "<program folder>/dynalib/<name>.so" (QimDylibLoader). It resolves the
// extern "C" functions below in the program itself (the program exports its
// symbols) and calls them from its static constructors, which run while the
// shell opens it:
//
//     static const bool kRegistered = [] {
//         QimPluginRegisterPage("MyPage", {}, [](const QimPageInit& init) {
//             return tk::TRef<QimMacBaseViewController>(tk::MakeRef<CMyPage>(init));
//         });
//         QimPluginRegisterNameProvider(kQimNameProviderName, &GetClassNameFromID, nullptr);
//         return true;
//     }();
//
// Rules, as for the program's own classes: the first registration of a name
// wins; a real class of the program is never replaced; a page class may take
// the place of an empty placeholder page. The page factory is a C++
// std::function handed over by address (QimPluginRegisterPage does it), so a
// plug-in must be built by the same compiler and library as the program.
//
// What a library registered while it was being opened is forgotten before it
// is closed (ExitDylib): its factories then make no page (nil), its name
// provider is gone, and opening it again registers it anew. Pages the library
// made must be gone before it is closed (the shell closes plug-ins at
// termination only).
//
// Threads: main thread only (libraries are opened on the main thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/shell/sdk/QimPageClasses.h"

// The one name the shell asks for the page class of a "Dylib" item.
inline constexpr const char* kQimNameProviderName = "testdyna";

extern "C" {

// Answers the page class name for an item id: a terminated text that stays
// valid until the next call (the provider keeps it), or NULL for none.
typedef const char* (*QimNameProviderFn)(void* pContext, const char* pszItemId);

// Enters a page class. pFactory points to a QimPageFactory, which the
// program copies; ppszBases lists the nBases classes it derives from, nearest
// first. 1 when entered; 0 for an empty name, a null or empty factory, or a
// name that is already a real class.
int QimPluginRegisterPageClass(const char* pszClassName, const char* const* ppszBases,
                               size_t nBases, const void* pFactory);
// Enters a name provider under pszName (pContext is passed back to pfn). 1
// when entered; 0 for an empty name, a null function or a name taken.
int QimPluginRegisterNameProvider(const char* pszName, QimNameProviderFn pfn, void* pContext);

}  // extern "C"

// The C++ form for plug-ins: true when entered.
inline bool QimPluginRegisterPage(const std::string& className,
                                  const std::vector<std::string>& bases,
                                  const QimPageFactory& factory) {
    std::vector<const char*> names;
    names.reserve(bases.size());
    for (const std::string& base : bases)
        names.push_back(base.c_str());
    return QimPluginRegisterPageClass(className.c_str(), names.data(), names.size(), &factory) != 0;
}

// --- The program's side (QimDylibLoader) -------------------------------------
namespace qimplugin {

// Registrations made between BeginLibrary and EndLibrary belong to library
// nLibrary (non-zero); those made at other times to no library, and stay.
void BeginLibrary(uint64_t nLibrary);
void EndLibrary();
// Forgets what library nLibrary registered; before it is closed.
void ForgetLibrary(uint64_t nLibrary);
// Asks the provider of that name for the page class of the item id (its
// GetClassNameFromID); "" without a provider or when it answers none.
std::string GetClassNameFromID(const std::string& providerName, const std::string& itemId);

}  // namespace qimplugin
