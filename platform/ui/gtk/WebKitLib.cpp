#include "platform/ui/gtk/WebKitLib.h"

#include <dlfcn.h>

#include <cstdio>

namespace tk {

namespace {

// Set by the build from the library it compiled against.
#ifndef QIM_WEBKIT_SONAME
#define QIM_WEBKIT_SONAME "libwebkitgtk-6.0.so.4"
#endif

const CWebKitLib* Load() {
    // Never closed: GLib types the engine registers cannot be unregistered.
    void* pLib = dlopen(QIM_WEBKIT_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!pLib) {
        std::fprintf(stderr, "qim: no web engine: %s\n", dlerror());
        return nullptr;
    }
    static CWebKitLib s_lib;
    bool bComplete = true;
    // The JavaScriptCore functions come from the engine's own dependency,
    // which the handle's look-up searches too.
#define QIM_WEBKIT_RESOLVE(name)                                                             \
    s_lib.name = reinterpret_cast<decltype(&::name)>(dlsym(pLib, #name));                    \
    if (!s_lib.name) {                                                                       \
        std::fprintf(stderr, "qim: no web engine: %s lacks %s\n", QIM_WEBKIT_SONAME, #name); \
        bComplete = false;                                                                   \
    }
    QIM_WEBKIT_FUNCTIONS(QIM_WEBKIT_RESOLVE)
#undef QIM_WEBKIT_RESOLVE
    return bComplete ? &s_lib : nullptr;
}

}  // namespace

const CWebKitLib* WebKitLib() {
    static const CWebKitLib* s_pLib = Load();
    return s_pLib;
}

}  // namespace tk
