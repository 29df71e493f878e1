// The login records of the bridge's multi-session kinds: multi trading
// sessions (ids from 1000), TC multi trading sessions (2000), generic
// multi-sessions (5000) and the level-2 login of the quote session. Main
// thread only, like every bridge method. Private to the bridge's sources.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "SessionManager/bridge/SessionMgrBridge.h"

namespace qim::bridge {

// Placeholder of login texts where the client's internet address goes.
constexpr char kAddressPlaceholder[] = "***wwipreplaceflag****";

// Bridge outcome codes of the generic and level-2 logins.
constexpr int kConnectFailed = 400600;
constexpr int kKickedOut = 400601;
constexpr int kNoRights = 400602;
constexpr int kLinkLost = 400603;

// 没有权限 / 用户没有权限
constexpr char kNoRightsText[] = "\xe6\xb2\xa1\xe6\x9c\x89\xe6\x9d\x83\xe9\x99\x90";
constexpr char kUserNoRightsText[] =
    "\xe7\x94\xa8\xe6\x88\xb7\xe6\xb2\xa1\xe6\x9c\x89\xe6\x9d\x83\xe9\x99\x90";

struct SessionMgrBridge::MultiSessions {
    struct TPMultiJYLoginRecord {
        std::string strPrefix;                   // LOGINPERFIX
        std::string strOption;                   // LOGINOPTION
        SessionCallParamPtr cb;                  // LOGINCALLBACK
        std::string strSessionName;              // LOGINEDSESSIONNAME
        CValue param112;                         // TPM_KEY_LOGIN112PARAM; null: none
        bool bNo112 = false;                     // TPM_KEY_LOGINNO112
        std::optional<std::string> loginResult;  // LOGINRESULT
        std::string strReloginToken;             // RELOGINTOKEN
        std::optional<std::string> loginedZJZH;  // LOGINEDZJZH
    };
    std::map<int, TPMultiJYLoginRecord> m_dictTPMultiJYLoginCB;

    struct QimMultiSessionRecord {
        CValue option;                     // LOGINOPTION
        SessionCallParamPtr cb;            // LOGINCALLBACK
        std::string strToken;              // LOGINTOKEN
        std::string strOID;                // LOGINOID
        std::optional<int64_t> loginTime;  // TPM_KEY_LOGINTIME, wall seconds
    };
    std::map<int, QimMultiSessionRecord> m_dictQimMultiConnectCB;

    std::map<int, SessionCallParamPtr> m_dictTCMultiConnectCB;

    struct HQL2LoginRecord {
        CValue option;
        SessionCallParamPtr cb;
        std::optional<std::string> token;  // LOGINTOKEN
        std::optional<std::string> oid;    // LOGINOID
    };
    std::optional<HQL2LoginRecord> m_dictHQL2LoginCB;
    std::optional<int64_t> m_lastHQL2LoginOKTime;
};

// The smallest id from nBase whose key the map lacks.
template <class Map>
int FirstFreeId(const Map& map, int nBase) {
    int n = nBase;
    while (map.count(n) != 0)
        ++n;
    return n;
}

// The internet address of the session, as a login text may carry it: an
// IPv4 or IPv6 literal (the part before a first ","), else "".
std::string LoginAddress(int nType);
// Every placeholder of the text replaced by the session's address.
std::string WithLoginAddress(std::string strText, int nType);

// A user check of the generic and level-2 logins: the option's values with
// the stored token and object id; "" when the data set cannot be written.
struct CheckUserInput {
    const CValue* pOption = nullptr;
    std::string strStoredToken;
    std::string strStoredOID;
    // Whether "Reconnect" goes with a stored token.
    bool bReconnect = true;
};
std::string BuildCheckUser(const CheckUserInput& in);
// Whether the reconnect flag goes: not when the reset setting is on and the
// day of the month changed since the last granted login.
bool ReconnectAllowed(const std::optional<int64_t>& lastLogin);
// The fields of a granted account check ("KEY_DATA" of an answer whose
// "ERR_CODE" is 0, read at its first row; a field the answer lacks is
// missing); nullopt when the call failed or the data is no data set.
std::optional<std::map<std::string, std::string>> ReadCheckUserAnswer(const CValue& answer);
// A login answer refused for want of rights.
void SetNoRights(CValue* pDict);
// Whether a granted check's rights letters (or login type "99") allow it.
bool HasCheckRights(const std::string& strLoginType, const std::string& strRightEx);
// A text member of a dictionary ("" when missing).
std::string OptionText(const CValue& option, const char* pszKey);
// An outcome dictionary of the bridge's own codes.
CValue OutcomeDict(int nCode, const std::string& strInfo);
// Calls the record (nothing for a null record or one that does not respond).
void CallRecord(const SessionCallParamPtr& cb, CValue& dict);

}  // namespace qim::bridge
