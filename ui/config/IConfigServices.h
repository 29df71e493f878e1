// What the configuration objects ask of the service object they are handed
// (the quote hub or the application shell): messages, the shell's registry of
// shared objects, the core bridge, the formula engine and the own-stock test.
// An implementation that does not answer an operation leaves the default,
// which answers none (or false).
//
// clang-format off
// Selectors and methods: GetParms: GetParms, CenterobjectForKey:
// CenterobjectForKey, isInZXG:setcode:groupName: isInZXG; the others keep
// their names.
// clang-format on
//
// Threads: main thread only, as every object of the configuration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Value.h"

class CMainCalcInterface;
// The bridge by its one name, whichever header a file includes first (the
// library sits below the bridge's, so it repeats SessionMgrProtocol.h).
namespace qim::bridge {
class SessionMgrBridge;
using SessionMgrProtocol = SessionMgrBridge;
}  // namespace qim::bridge
using qim::bridge::SessionMgrBridge;
using qim::bridge::SessionMgrProtocol;

class IConfigServices {
public:
    virtual ~IConfigServices() = default;

    // The answer to a message dictionary with "MSGTYPE"; none: no answer.
    virtual std::optional<platform::CValue> GetParms(const platform::CValue& message) {
        (void)message;
        return std::nullopt;
    }
    // The shared object stored under the key; none for no key or no entry.
    virtual std::optional<platform::CValue> CenterobjectForKey(const std::string& key) {
        (void)key;
        return std::nullopt;
    }
    // The core bridge; null: none.
    virtual SessionMgrProtocol* GetSessionMgr() { return nullptr; }
    // The formula engine; null when it was not opened.
    virtual CMainCalcInterface* GetTCalc() { return nullptr; }
    // Whether the security is in the own-stock group.
    virtual bool isInZXG(const std::string& code, int32_t nSetcode, const std::string& groupName) {
        (void)code;
        (void)nSetcode;
        (void)groupName;
        return false;
    }
    // Makes the engine read the user formula file again; its answer, false
    // without an engine.
    virtual bool ReloadGs() { return false; }

    // The process-wide quote hub as the configuration sees it; null until the
    // hub sets itself (and again after it clears itself).
    static IConfigServices* Hub();
    static void SetHub(IConfigServices* pHub);
};
