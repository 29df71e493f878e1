// What the core calls of the core bridge above it, through hooks the bridge
// installs at start (tests install their own): the application core's
// MachInfo value, the internet address a session type learnt, the build
// date and the terminal-information builder. The core includes nothing of
// the bridge. Until a hook is installed its call answers the empty text
// (the MachInfo value: its start value, 3).
#pragma once

#include <functional>

#include "base/str/ClibStr.h"

namespace qim::mobile {

constexpr int kMachInfoDefault = 3;

struct SCoreBridgeHooks {
    // The application core's MachInfo value.
    std::function<int()> fnMachInfo;
    // The internet address the session of that type learnt from its server
    // (the address the interface set when it has none).
    std::function<TClibStr(int nSessionType)> fnInternetIP;
    // The application's build date text.
    std::function<TClibStr()> fnCompileDate;
    // The terminal-information text of logins, holding the placeholder
    // "***wwipreplaceflag****" where the internet address goes.
    std::function<TClibStr(const char* pszPhone, const char* pszUdid, const char* pszToken,
                           const char* pszQsbs, const char* pszVersion, const char* pszBuildVersion,
                           int nFlag, int nSession)>
        fnMachineInfo;
};

// Installs the hooks (empty members: not installed). Any thread; a call in
// progress finishes with the hook it started with.
void CoreSetBridgeHooks(const SCoreBridgeHooks& hooks);

int CoreBridgeMachInfo();
TClibStr CoreBridgeInternetIP(int nSessionType);
TClibStr CoreBridgeCompileDate();
TClibStr CoreBridgeMachineInfo(const char* pszPhone, const char* pszUdid, const char* pszToken,
                               const char* pszQsbs, const char* pszVersion,
                               const char* pszBuildVersion, int nFlag, int nSession);

}  // namespace qim::mobile
