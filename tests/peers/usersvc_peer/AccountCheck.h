// The user-service servers' IX answers and their account check
// ("ACL.checkuser"), shared by usersvc_peer and tfs_peer, whose file
// clusters are the user-service sessions' clusters too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/peers/common/RowJournal.h"

namespace usersvc {

// The return number of a refused token, and the token refused.
constexpr int32_t kBadTokenReturn = -5;
constexpr char kBadToken[] = "bad-token";

// The value of the field, empty when the row has none.
std::string Field(const peer::DataRow& row, const char* pszKey);

// An answer of the structure to a request of the package options nOpt: the
// columns, the rows, the return line; in the "[[" form when bMix.
std::string WriteAnswer(const std::string& structure, uint32_t nOpt, int32_t nReturn,
                        const std::string& message, const std::vector<std::string>& columns,
                        const std::vector<peer::DataRow>& rows, bool bMix);

struct AccountCheck {
    std::string account;  // the account the check names; empty when refused
    std::string answer;
};

// The answer to the first row of an account check, for login types 2 and 99:
// "Token" kBadToken is refused with kBadTokenReturn; the answer row carries
// QIMID (the account, "guest" for type 99 without "InputZH"; for "SSOMode" 2
// without "InputZH" the account a token "tok-ACCOUNT" names), ZH (the
// account), YYB "8", QSID "16" and, but for type 99, Token "tok-ACCOUNT" and
// OID "oid-ACCOUNT".
AccountCheck CheckAccount(const peer::DataRow& req, uint32_t nOpt, bool bMix);

}  // namespace usersvc
