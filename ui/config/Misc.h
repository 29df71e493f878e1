// Misc: a broker's own limits and switches for its login form (account
// lengths, password rules, the verification code's colours, the security
// mode choice) and the two addresses for applying for and changing an
// authentication password. A plain record (all zero or none when new): no
// archive, no copy.
//
// clang-format off
// Selector              Method
// init                  Misc()
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class Misc {
public:
    int32_t swapcombo() const { return m_swapcombo; }
    void setSwapcombo(int32_t n) { m_swapcombo = n; }
    // A verification code in colour.
    int32_t coloryzm() const { return m_coloryzm; }
    void setColoryzm(int32_t n) { m_coloryzm = n; }
    // The longest funds account.
    int32_t zjzhmaxlen() const { return m_zjzhmaxlen; }
    void setZjzhmaxlen(int32_t n) { m_zjzhmaxlen = n; }
    // The password must be digits.
    int32_t mustdigitpwd() const { return m_mustdigitpwd; }
    void setMustdigitpwd(int32_t n) { m_mustdigitpwd = n; }
    // The length an account must have.
    int32_t mustaccountlen() const { return m_mustaccountlen; }
    void setMustaccountlen(int32_t n) { m_mustaccountlen = n; }
    int32_t maxaccountlen() const { return m_maxaccountlen; }
    void setMaxaccountlen(int32_t n) { m_maxaccountlen = n; }
    // The security mode is chosen in a list.
    int32_t aqfscombo() const { return m_aqfscombo; }
    void setAqfscombo(int32_t n) { m_aqfscombo = n; }
    int32_t hascxmode() const { return m_hascxmode; }
    void setHascxmode(int32_t n) { m_hascxmode = n; }
    // The branch's weight.
    int32_t nyybweight() const { return m_nyybweight; }
    void setNyybweight(int32_t n) { m_nyybweight = n; }
    int32_t vipxmb() const { return m_vipxmb; }
    void setVipxmb(int32_t n) { m_vipxmb = n; }
    bool bsupportlimitmode() const { return m_bsupportlimitmode; }
    void setBsupportlimitmode(bool b) { m_bsupportlimitmode = b; }
    // Where to apply for an authentication password, and where to change it.
    const std::optional<std::string>& urlapplyAuthpass() const { return m_urlapplyAuthpass; }
    void setUrlapplyAuthpass(std::optional<std::string> s) { m_urlapplyAuthpass = std::move(s); }
    const std::optional<std::string>& urlmodifyAuthpass() const { return m_urlmodifyAuthpass; }
    void setUrlmodifyAuthpass(std::optional<std::string> s) { m_urlmodifyAuthpass = std::move(s); }

private:
    int32_t m_swapcombo = 0;
    int32_t m_coloryzm = 0;
    int32_t m_zjzhmaxlen = 0;
    int32_t m_mustdigitpwd = 0;
    int32_t m_mustaccountlen = 0;
    int32_t m_maxaccountlen = 0;
    int32_t m_aqfscombo = 0;
    int32_t m_hascxmode = 0;
    int32_t m_nyybweight = 0;
    int32_t m_vipxmb = 0;
    bool m_bsupportlimitmode = false;
    std::optional<std::string> m_urlapplyAuthpass;
    std::optional<std::string> m_urlmodifyAuthpass;
};
