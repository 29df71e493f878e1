// SecureMode: one security mode of a broker's login, its type and name. A
// plain record: no archive, no copy.
//
// clang-format off
// Selector              Method
// init                  SecureMode()
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class SecureMode {
public:
    int32_t ntype() const { return m_ntype; }
    void setNtype(int32_t n) { m_ntype = n; }
    const std::optional<std::string>& sname() const { return m_sname; }
    void setSname(std::optional<std::string> s) { m_sname = std::move(s); }

private:
    int32_t m_ntype = 0;
    std::optional<std::string> m_sname;
};
