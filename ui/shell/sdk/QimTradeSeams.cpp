#include "ui/shell/sdk/QimTradeSeams.h"

#include <utility>

namespace {

// Main thread only, as every user of the seams.
IQimJyCoreV2* g_pJyCore = nullptr;
IQimTradeLoginWindowController* g_pLoginController = nullptr;

QimSysConfigFactory& SysConfigFactory() {
    static QimSysConfigFactory factory;
    return factory;
}

}  // namespace

void SetQimJyCoreV2(IQimJyCoreV2* pCore) {
    g_pJyCore = pCore;
}

IQimJyCoreV2* GetQimJyCoreV2() {
    return g_pJyCore;
}

void SetQimTradeLoginWindowController(IQimTradeLoginWindowController* pController) {
    g_pLoginController = pController;
}

IQimTradeLoginWindowController* GetQimTradeLoginWindowController() {
    return g_pLoginController;
}

void SetSysConfigWindowControllerFactory(QimSysConfigFactory factory) {
    SysConfigFactory() = std::move(factory);
}

std::unique_ptr<ISysConfigWindowController> MakeSysConfigWindowController() {
    const QimSysConfigFactory& factory = SysConfigFactory();
    return factory ? factory() : nullptr;
}
