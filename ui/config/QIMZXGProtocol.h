// The local own-stock list as pages use it, and the listener told of its
// changes. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Value.h"

// Told after each stored change of the local list.
class QIMZXGChangeProtocol {
public:
    virtual ~QIMZXGChangeProtocol() = default;
    // Whether the listener answers zxgChange; one that does not is skipped.
    virtual bool RespondsToZxgChange() const { return true; }
    // The manager's live list.
    virtual void zxgChange(const platform::CValue& list) = 0;
};

// clang-format off
// Selectors and methods: SetNotify: SetNotify, AddZXG: AddZXG, DelZXG:
// DelZXG, IsInZXG: IsInZXG, ReplaceZXG: ReplaceZXG, IsInZXG2:setcode:
// IsInZXG2; GetAllZXG keeps its name.
// clang-format on
class QIMZXGProtocol {
public:
    virtual ~QIMZXGProtocol() = default;
    virtual void SetNotify(std::shared_ptr<QIMZXGChangeProtocol> pNotify) = 0;
    // The live list (shared, not a copy).
    virtual platform::CValue GetAllZXG() = 0;
    virtual bool AddZXG(const platform::CValue& entry) = 0;
    virtual bool DelZXG(const platform::CValue& entry) = 0;
    virtual bool IsInZXG(const platform::CValue& entry) = 0;
    virtual bool ReplaceZXG(const platform::CValue& list) = 0;
    // nSetcode -1: any market.
    virtual bool IsInZXG2(const std::string& code, int32_t nSetcode) = 0;
};
