// One market rule for trading (ScStrucInfo): a market number and a code
// prefix with the price decimals, bond flag, quantity limits, currency and
// account kind the order pages use. Read from the market-rule file by
// QimJyCoreV2; kept in its keyed archive form as a value dictionary.
//
// clang-format off
// Selector                          Method
// deepcopy                          Copy
// encodeWithCoder:, initWithCoder:  Encode, Decode (class)
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Value.h"

struct ScStrucInfo {
    int32_t setcode = 0;
    int32_t ntype = 0;
    int32_t nzhlb = 0;
    int32_t nxsflag = 0;
    int32_t nbz = 0;
    int32_t ngzbz = 0;
    int32_t nxsdw = 0;
    int32_t nzsdw = 0;
    int32_t nkcdw = 0;
    int32_t nsbdw = 0;
    int32_t nsbxx = 0;
    int32_t nsbsx = 0;
    float fyj = 0;
    float fqbj = 0;
    std::optional<std::string> jldw;
    std::optional<std::string> zqdm;
    std::optional<std::string> lbname;
    std::optional<std::string> mcgz;

    std::shared_ptr<ScStrucInfo> Copy() const { return std::make_shared<ScStrucInfo>(*this); }
    // The keyed archive: "ScStrucInfo" + field name for every field.
    platform::CValue Encode() const;
    static ScStrucInfo Decode(const platform::CValue& archive);
};

using ScStrucInfoPtr = std::shared_ptr<ScStrucInfo>;
