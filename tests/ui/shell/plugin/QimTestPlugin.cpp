// The plug-in the shell's tests open: from its static constructor it
// registers the name provider "testdyna" and the page class
// "QimTestPluginPage"; when it is unloaded it appends its file name and a
// line end to the file named by QIM_TEST_PLUGIN_UNLOAD_LOG, when set, so
// that tests see the order libraries are closed in.
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ui/shell/QimPluginExports.h"
#include "ui/shell/sdk/QimMacBaseViewController.h"

namespace {

class CPluginPage : public QimMacBaseViewController {
public:
    explicit CPluginPage(const QimPageInit& init)
        : QimMacBaseViewController(init.sdk, init.item, init.param) {}
};

const char* ClassNameFromId(void*, const char* pszItemId) {
    if (std::strcmp(pszItemId, "plugin_page") == 0) return "QimTestPluginPage";
    if (std::strcmp(pszItemId, "plugin_info") == 0) return "QimGgInfoComboController";
    if (std::strcmp(pszItemId, "plugin_missing") == 0) return "QimNoSuchPage";
    return nullptr;
}

struct CRegistration {
    CRegistration() {
        QimPluginRegisterPage("QimTestPluginPage", {},
                              [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
                                  return tk::MakeRef<CPluginPage>(init);
                              });
        QimPluginRegisterNameProvider(kQimNameProviderName, &ClassNameFromId, nullptr);
    }
    ~CRegistration() {
        const char* pszLog = getenv("QIM_TEST_PLUGIN_UNLOAD_LOG");
        if (pszLog == nullptr || pszLog[0] == '\0') return;
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&ClassNameFromId), &info) == 0) return;
        std::string name = info.dli_fname != nullptr ? info.dli_fname : "";
        name = name.substr(name.rfind('/') + 1);
        if (FILE* fp = std::fopen(pszLog, "a")) {
            std::fprintf(fp, "%s\n", name.c_str());
            std::fclose(fp);
        }
    }
};

const CRegistration g_registration;

}  // namespace
