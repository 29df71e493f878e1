// StkInfo: one security of a market-overview zone: market number, the quote
// host that serves it (0 the main host, 1 the extended-market host), code
// and name. A plain record.
//
// clang-format off
// Selector              Method
// init                  StkInfo()
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class StkInfo {
public:
    int32_t nsetcode() const { return m_nsetcode; }
    void setNsetcode(int32_t n) { m_nsetcode = n; }
    int32_t ntarget() const { return m_ntarget; }
    void setNtarget(int32_t n) { m_ntarget = n; }
    const std::optional<std::string>& code() const { return m_code; }
    void setCode(std::optional<std::string> s) { m_code = std::move(s); }
    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> s) { m_name = std::move(s); }

private:
    int32_t m_nsetcode = 0;
    int32_t m_ntarget = 0;
    std::optional<std::string> m_code;
    std::optional<std::string> m_name;
};

using StkInfoPtr = std::shared_ptr<StkInfo>;
