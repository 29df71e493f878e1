// The trading service of tpjy_peer: named calls "<prefix>:<function>" whose
// bodies are IX data sets, read and written with the data library (the wire
// format, never the core's code). Shared with the tests that check it.
//
//   "<prefix>:100"    the login (structure "100"): field 120 the account,
//                     134 its password (kPasswordPrefix + account); 1210,
//                     1235 and 1292 are kept for request 112. A re-login
//                     (1214 "1") carries the token 1248 that the last
//                     login of the account was given, and no field that
//                     an earlier login handed out. Answer: 120, the new
//                     token 1248 and the cache field kSessionField.
//   "<prefix>:112"    the cache data (structure "112"): 120 the account of
//                     the login on the connection, 125 "9", 134 its
//                     password, 1210 and the terminal field (exactly one of
//                     1235 and 1292) as the login gave them (the address
//                     placeholder replaced), the extra fields the options
//                     ask for, kSessionField as handed out on the
//                     connection and kFetchField only as handed out there.
//                     Answer: 120 and the cache field kFetchField.
//   "<prefix>:login"  the single-sign-on login (structure "0"): the named
//                     field "user_id" not empty; answer: that field.
//   any other         a call of the trading session: a data set that
//                     carries the cache fields handed out on the connection
//                     (when a login was made there); answer: one row of the
//                     request's fields, structure and order kept.
// A check that fails is answered with a return number below 0 and a
// message naming the check (the constants below).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/peers/common/RowJournal.h"

namespace tpjypeer {

constexpr uint16_t kSessionField = 1211;  // cache field of the login answer
constexpr uint16_t kFetchField = 1213;    // cache field of the 112 answer
constexpr const char* kPasswordPrefix = "pw-";
constexpr const char* kPlaceholder = "***wwipreplaceflag****";
constexpr const char* kUserIdField = "user_id";

constexpr int kBadPasswordNo = -1;  // wrong password or no account
constexpr int kReloginNo = -2;      // re-login without the right token
constexpr int kFailedNo = -3;       // a --fail rule
constexpr int kBadRequestNo = -10;  // no data set of a row
constexpr int kFetchCheckNo = -20;  // request 112 failed a check
constexpr int kStaleFieldNo = -21;  // a login carrying handed-out fields
constexpr int kCacheFieldNo = -22;  // a call without its cache fields

// What one connection holds: the login made on it.
struct Link {
    std::string account;
    std::string session;                       // kSessionField as handed out
    std::string fetched;                       // kFetchField as handed out; empty: none yet
    std::map<std::string, std::string> login;  // the login row's fields
};

struct Reply {
    enum Action { kAnswer, kError, kSilent, kDrop };
    Action action = kAnswer;
    std::string body;   // the answer, or the error text of kError
    int32_t nCode = 0;  // the code of kError
};

// The fields of a request row, by field ID in decimal and by key.
struct Request {
    std::string structure;
    uint32_t nPkgOpt = 0;
    bool bRow = false;  // the data set has a first row
    peer::DataRow row;  // in the data set's order, ID or key first
    std::map<std::string, std::string> fields;
    std::string Get(const std::string& name) const;
    bool Has(const std::string& name) const { return fields.count(name) != 0; }
};

// The rows of a request body; false when it is no data set.
bool ReadRequest(const std::string& body, Request* pRequest);

// One field of an answer: a number names the field ID, anything else is a
// key (under an ID of its own); bCache marks a field the client keeps.
struct AnswerField {
    std::string name;
    std::string value;
    bool bCache = false;
};
// An answer data set of the structure to a request of those package
// options: one row of the fields (none when empty), then the return number
// and its message.
std::string AnswerText(const std::string& structure, uint32_t nRequestOpt,
                       const std::vector<AnswerField>& row, int nReturnNo,
                       const std::string& message);

class Desk {
public:
    // One option of the peer's command line; false when it is none of
    // these (or malformed):
    //   --fail=NAME,N        the call NAME answered with return number N
    //   --error=NAME,CODE    ... with an error answer of CODE
    //   --silent=NAME        ... with nothing (the connection goes on)
    //   --drop=NAME          ... by closing the connection
    //   --relogin=token      a login of an account that logged in before
    //                        must be a re-login carrying the token
    //   --expect112=ID=VALUE request 112 must carry the field (repeatable)
    // Any thread: a rule taken while the peer runs holds for the calls
    // that follow.
    bool TakeOption(const std::string& key, const std::string& value);

    // The answer to a named call; *pRow gets the request's row for the
    // journal (the call's name first, as "@call"). Any thread.
    Reply Call(const std::string& name, const std::string& body, Link* pLink, peer::DataRow* pRow);

private:
    Reply Login(const Request& request, Link* pLink);
    Reply Fetch(const Request& request, Link* pLink);
    Reply SignOn(const Request& request);
    Reply Other(const Request& request, const Link& link);

    // Guards everything below.
    std::mutex m_lock;
    std::map<std::string, std::string> m_tokens;  // account -> last token
    int m_nIssued = 0;
    std::map<std::string, int> m_fail;
    std::map<std::string, int> m_error;
    std::vector<std::string> m_silent;
    std::vector<std::string> m_drop;
    bool m_bStrictRelogin = false;
    std::map<std::string, std::string> m_expect112;
};

}  // namespace tpjypeer
