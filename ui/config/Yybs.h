// Yybs: one branch of a broker: the fill-in switch, whether its accounts go
// without prefix, the host type, and its identifier, name and account
// prefix. A plain record (all zero or none when new): no archive, no copy.
//
// clang-format off
// Selector              Method
// init                  Yybs()
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class Yybs {
public:
    int32_t autofill() const { return m_autofill; }
    void setAutofill(int32_t n) { m_autofill = n; }
    int32_t noprefix() const { return m_noprefix; }
    void setNoprefix(int32_t n) { m_noprefix = n; }
    int32_t hosttype() const { return m_hosttype; }
    void setHosttype(int32_t n) { m_hosttype = n; }
    const std::optional<std::string>& yybid() const { return m_yybid; }
    void setYybid(std::optional<std::string> s) { m_yybid = std::move(s); }
    const std::optional<std::string>& yybname() const { return m_yybname; }
    void setYybname(std::optional<std::string> s) { m_yybname = std::move(s); }
    const std::optional<std::string>& yybprefix() const { return m_yybprefix; }
    void setYybprefix(std::optional<std::string> s) { m_yybprefix = std::move(s); }

private:
    int32_t m_autofill = 0;
    int32_t m_noprefix = 0;
    int32_t m_hosttype = 0;
    std::optional<std::string> m_yybid;
    std::optional<std::string> m_yybname;
    std::optional<std::string> m_yybprefix;
};
