// trading_peer's login rows (--login-rows=FILE, market mode): the answer of
// login 100 for the demo account taken from a file instead of the demo
// customer's rows, so that a test can hand the login page any shape of
// customer-number and fund-account rows, messages and failures.
//
// The file is UTF-8 text, one line each (a trailing '\r' is dropped):
//   # text          a comment; blank lines are skipped too
//   code=N          the login answer's return code (default 0: that of
//                   --login); a negative one makes the trading stack
//                   refuse the login with it
//   return=N        the data set's return number (default 0); a negative
//                   one is the centre refusing the login, with message
//   message=TEXT    the data set's message (default: the demo login's
//                   summary "7,UID,NAME")
//   F=V|F=V|...     one answer row: field IDs with their values, separated
//                   by '|'; a value may be empty ("166="), holds no '|' and
//                   no control character and is sent in GB18030 as written
//                   (so "\n" stays a backslash and an n); fields not named
//                   are empty
// A header line starts with a letter and comes at most once; a row line
// starts with a digit and names a field at most once. The rows are sent
// in their order, the stated total their count (so "return=0" without
// rows is an empty table). The rows' fields must be in the login answer's
// structure of the login dictionary (CheckLoginRowFields). They answer
// login 100 of the accepted account only: a wrong password is refused as
// ever, and login 98 keeps the demo rows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/ix/IXDict.h"

namespace tradingpeer {

// The structure of login 100's answer.
constexpr WORD kLoginAnswerStruct = 101;

struct LoginRows {
    int32_t nReturnCode = 0;                        // code
    int nReturnNo = 0;                              // return
    std::optional<std::string> message;             // message, GB18030
    std::vector<std::map<WORD, std::string>> rows;  // values in GB18030
};

// The login rows of the text. False, with "line N: why" in *pError and
// *pOut left as it was, for a line of neither form, an unknown or repeated
// header, a number out of range, a field ID that is no number from 1 to
// 65535, a field named twice in a row, a value with a control character,
// text that is not UTF-8, or more than kMaxLoginRows rows.
bool ParseLoginRows(const std::string& text, LoginRows* pOut, std::string* pError);
constexpr size_t kMaxLoginRows = 1000;

// The same from the file at path; *pError names the file. False too when
// the file cannot be read, is no regular file or is longer than
// kMaxLoginRowsFile bytes.
bool ReadLoginRowsFile(const std::string& path, LoginRows* pOut, std::string* pError);
constexpr size_t kMaxLoginRowsFile = 1 << 20;

// False, naming the first such field in *pError, when a row names a field
// that structure wStructID of dict does not hold (or dict has no such
// structure).
bool CheckLoginRowFields(const CIXDict& dict, WORD wStructID, const LoginRows& rows,
                         std::string* pError);

}  // namespace tradingpeer
