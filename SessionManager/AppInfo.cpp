#include "SessionManager/AppInfo.h"

#include <mutex>

namespace qim::mobile {

namespace {

std::mutex g_hooksLock;
SCoreBridgeHooks g_hooks;  // guarded by g_hooksLock

// A copy of the hooks, so that no hook runs under the lock.
SCoreBridgeHooks Hooks() {
    std::lock_guard<std::mutex> lock(g_hooksLock);
    return g_hooks;
}

}  // namespace

void CoreSetBridgeHooks(const SCoreBridgeHooks& hooks) {
    std::lock_guard<std::mutex> lock(g_hooksLock);
    g_hooks = hooks;
}

int CoreBridgeMachInfo() {
    auto fn = Hooks().fnMachInfo;
    return fn ? fn() : kMachInfoDefault;
}

TClibStr CoreBridgeInternetIP(int nSessionType) {
    auto fn = Hooks().fnInternetIP;
    return fn ? fn(nSessionType) : TClibStr();
}

TClibStr CoreBridgeCompileDate() {
    auto fn = Hooks().fnCompileDate;
    return fn ? fn() : TClibStr();
}

TClibStr CoreBridgeMachineInfo(const char* pszPhone, const char* pszUdid, const char* pszToken,
                               const char* pszQsbs, const char* pszVersion,
                               const char* pszBuildVersion, int nFlag, int nSession) {
    auto fn = Hooks().fnMachineInfo;
    return fn ? fn(pszPhone, pszUdid, pszToken, pszQsbs, pszVersion, pszBuildVersion, nFlag,
                   nSession)
              : TClibStr();
}

}  // namespace qim::mobile
