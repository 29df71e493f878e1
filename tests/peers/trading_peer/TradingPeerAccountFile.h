// trading_peer's account file (--account-file=PATH): the account the login
// accepts, handed over in a file only its owner can read instead of on the
// command line, which every local user can read while the peer runs. The
// file's first line is "ACCOUNT PASSWORD" (the account up to the first
// space, the password the rest of the line), as scripts/run.sh keeps the
// demo account in qim-local/trading-demo.
#pragma once

#include <string>

namespace tradingpeer {

// Reads the account and the password of the file at path. False, with the
// reason in *pError (which names the file but never holds its text), when
// the file cannot be opened, is not a regular file of this user, can be
// read or written by its group or others, or holds no such line; the
// outputs are then left as they were.
bool ReadAccountFile(const std::string& path, std::string* pAccount, std::string* pPassword,
                     std::string* pError);

}  // namespace tradingpeer
