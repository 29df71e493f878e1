// The saved login input of a trading session (JYInputSave), with both
// passwords held as protected texts, and the order form's record of the
// chosen holder account (InputSave).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "trade/core/JySecretText.h"

struct JYInputSave {
    int16_t accoutType = 0;
    int16_t hostType = 0;
    int16_t secureType = 0;
    std::optional<std::string> account;
    std::optional<std::string> virtualbranchId;

    // The typed passwords (deciphered on each read).
    std::optional<std::string> password() const { return m_password.Get(); }
    void setPassword(std::optional<std::string_view> text) { m_password.Set(text); }
    std::optional<std::string> txpassword() const { return m_txpassword.Get(); }
    void setTxpassword(std::optional<std::string_view> text) { m_txpassword.Set(text); }
    // The holders, for the constant-time check of the lock.
    const JySecretText& passwordHolder() const { return m_password; }
    const JySecretText& txpasswordHolder() const { return m_txpassword; }

private:
    JySecretText m_password;
    JySecretText m_txpassword;
};

struct InputSave {
    int16_t accoutType = 0;
    int32_t qimbranchid = 0;
    int32_t authtype = 0;
    std::optional<std::string> gddm;
    std::optional<std::string> branchId;
    std::optional<std::string> accout;
    std::optional<std::string> wtfs;
    std::optional<std::string> yhdm;
    std::optional<std::string> dbphz_gddm;
    // The counterpart password, protected like the login passwords.
    std::optional<std::string> dbphz_mm() const { return m_dbphzMm.Get(); }
    void setDbphz_mm(std::optional<std::string_view> text) { m_dbphzMm.Set(text); }

private:
    JySecretText m_dbphzMm;
};
