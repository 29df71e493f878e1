// LoginSet: the limits of a login form's inputs: whether they apply, the
// password's longest length and type, the authentication input's longest
// length and type, and the longest account. A plain record (all zero when
// new): no archive, no copy.
//
// clang-format off
// Selector              Method
// init                  LoginSet()
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>

class LoginSet {
public:
    int32_t buse() const { return m_buse; }
    void setBuse(int32_t n) { m_buse = n; }
    int32_t pwdmaxlength() const { return m_pwdmaxlength; }
    void setPwdmaxlength(int32_t n) { m_pwdmaxlength = n; }
    int32_t pwdtype() const { return m_pwdtype; }
    void setPwdtype(int32_t n) { m_pwdtype = n; }
    int32_t authmaxlength() const { return m_authmaxlength; }
    void setAuthmaxlength(int32_t n) { m_authmaxlength = n; }
    int32_t authtype() const { return m_authtype; }
    void setAuthtype(int32_t n) { m_authtype = n; }
    int32_t maxzhlen() const { return m_maxzhlen; }
    void setMaxzhlen(int32_t n) { m_maxzhlen = n; }

private:
    int32_t m_buse = 0;
    int32_t m_pwdmaxlength = 0;
    int32_t m_pwdtype = 0;
    int32_t m_authmaxlength = 0;
    int32_t m_authtype = 0;
    int32_t m_maxzhlen = 0;
};
