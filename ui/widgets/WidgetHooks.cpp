/*
 * Holds one global pointer per hook and forwards each report or key to it synchronously, within
 * the caller's own call.
 */
#include "ui/widgets/WidgetHooks.h"

#include "platform/ui/MainThread.h"

namespace {
IUserActivityHook* g_pActivity = nullptr;  // main thread; not owned
IAppKeyHook* g_pKeys = nullptr;            // main thread; not owned
}  // namespace

void SetUserActivityHook(IUserActivityHook* pHook) {
    TK_CHECK_MAIN_THREAD();
    // A plain store needs no lock, since the readers check for the main thread too.
    g_pActivity = pHook;
}

void SetAppKeyHook(IAppKeyHook* pHook) {
    TK_CHECK_MAIN_THREAD();
    g_pKeys = pHook;
}

void ReportUserActivity() {
    TK_CHECK_MAIN_THREAD();
    if (g_pActivity) g_pActivity->UpdateOperTime();
}

void PassKeyToApplication(const tk::CEvent& e, EProcessKeyFlag nFlag) {
    TK_CHECK_MAIN_THREAD();
    if (g_pKeys) g_pKeys->ProcesskeyDown(e, nFlag);
}
