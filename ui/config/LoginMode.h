// LoginMode: one login mode of a broker: the account type, the host type
// it logs in to and the account type's description. A plain record: no
// archive, no copy.
//
// clang-format off
// Selector              Method
// init                  LoginMode()
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class LoginMode {
public:
    int32_t zhlx() const { return m_zhlx; }
    void setZhlx(int32_t n) { m_zhlx = n; }
    int32_t hosttype() const { return m_hosttype; }
    void setHosttype(int32_t n) { m_hosttype = n; }
    const std::optional<std::string>& zhdesc() const { return m_zhdesc; }
    void setZhdesc(std::optional<std::string> s) { m_zhdesc = std::move(s); }

private:
    int32_t m_zhlx = 8;  // the account type of a new mode
    int32_t m_hosttype = 0;
    std::optional<std::string> m_zhdesc;
};
