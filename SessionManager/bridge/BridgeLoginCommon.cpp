// What the multi-session logins share: the internet address a login text
// may carry, the user check of the generic and level-2 logins, its rights
// and reconnect rules, and the outcome records.
#include <ctime>

#include "SessionManager/bridge/BridgeMultiSessions.h"
#include "platform/Clock.h"
#include "platform/TextConv.h"
#include "ui/util/IXCommon.h"
#include "ui/util/QimQsCfg.h"
#include "ui/util/TextCodec.h"

namespace qim::bridge {

// The server's text goes into requests: only an address literal does.
std::string LoginAddress(int nType) {
    return SessionMgrBridge::InternetAddressOf(nType);
}

std::string WithLoginAddress(std::string strText, int nType) {
    if (strText.find(kAddressPlaceholder) == std::string::npos) return strText;
    ReplaceAll(strText, kAddressPlaceholder, LoginAddress(nType));
    return strText;
}

std::optional<std::map<std::string, std::string>> ReadCheckUserAnswer(const CValue& answer) {
    if (answer.Get("ERR_CODE").AsInteger() != 0) return std::nullopt;
    const CValue* pData = answer.Find("KEY_DATA");
    IXCommon ix;
    ix.ReadInitIXStr("checkuser", pData != nullptr ? pData->AsText() : std::string());
    if (ix.GetReturnNo() != 0) return std::nullopt;
    ix.MoveToLine(1);
    std::map<std::string, std::string> fields;
    for (const char* pszKey : {"Token", "OID", "RightEx", "QIMID", "YYB", "QSID"})
        if (OptText value = ix.GetItemValue(pszKey, 0, platform::TextEncoding::kUtf8, 1024))
            fields[pszKey] = *value;
    return fields;
}

void SetNoRights(CValue* pDict) {
    pDict->Set("ERR_CODE", CValue::Integer(kNoRights));
    pDict->Set("ERR_TYPE", CValue::Integer(kNoRights));
    pDict->Set("ERR_INFO", CValue::Text(kNoRightsText));
}

std::string OptionText(const CValue& option, const char* pszKey) {
    const CValue* p = option.IsDictionary() ? option.Find(pszKey) : nullptr;
    if (p == nullptr) return {};
    if (p->Kind() == platform::ValueKind::kText) return p->AsText();
    if (p->Kind() == platform::ValueKind::kInteger) return std::to_string(p->AsInteger());
    return {};
}

bool ReconnectAllowed(const std::optional<int64_t>& lastLogin) {
    if (!lastLogin) return true;
    const std::optional<std::string> flag = QimQsCfg::sharedInstance().GetValue(
        "Frame", "UseResetReconnectFlag", platform::TextEncoding::kUtf8);
    if (!flag || std::atoi(flag->c_str()) <= 0) return true;
    const time_t now = static_cast<time_t>(platform::CurrentClock().WallSeconds());
    const time_t then = static_cast<time_t>(*lastLogin);
    tm tmNow{}, tmThen{};
    localtime_r(&now, &tmNow);
    localtime_r(&then, &tmThen);
    // Only the day of the month counts, as the servers expect.
    return tmNow.tm_mday == tmThen.tm_mday;
}

bool HasCheckRights(const std::string& strLoginType, const std::string& strRightEx) {
    return strLoginType == "99" || strRightEx.find_first_of("SZKOG") != std::string::npos;
}

std::string BuildCheckUser(const CheckUserInput& in) {
    const CValue& o = *in.pOption;
    std::string strToken = OptionText(o, "TOKEN");
    std::string strOID = OptionText(o, "OID");
    std::string strLoginType = OptionText(o, "LOGINTYPE");
    std::string strSSOMode = OptionText(o, "SSOMODE");
    const std::string strDevice = OptionText(o, "DEVICETOKEN");
    const std::string strQSID = OptionText(o, "QSID");
    if (!in.strStoredOID.empty()) strOID = in.strStoredOID;
    const bool bStored = !in.strStoredToken.empty();
    if (bStored) {
        strToken = in.strStoredToken;
        strLoginType = std::string(1, '2');
        strSSOMode.clear();
    }
    IXCommon ix;
    if (ix.WriteInit("ACL.checkuser", 4096) == 0) return {};
    ix.SetItemValue("LoginType", strLoginType, 0);
    ix.SetItemValue("Token", strToken, 0);
    ix.SetItemValue("MobileMachineInfo", OptionText(o, "MMINFO"), 0);
    if (!strSSOMode.empty()) ix.SetItemValue("SSOMode", strSSOMode, 0);
    if (!strQSID.empty()) ix.SetItemValue("InputQSID", strQSID, 0);
    ix.SetItemValue("OID", strOID, 0);
    ix.SetItemValue("PTYPE", std::string(strDevice.empty() ? "-1" : "2"), 0);
    ix.SetItemValue("PTOKEN", strDevice, 0);
    ix.SetItemValue("CHANNEL", std::string("2"), 0);
    if (bStored) {
        if (in.bReconnect) ix.SetItemValue("Reconnect", std::string("1"), 0);
        ix.SetItemValue("NotUpdateDevice", std::string("1"), 0);
    }
    ix.AddEOL();
    ix.SetEOR();
    return ix.GetIXStr(platform::TextEncoding::kUtf8).value_or("");
}

CValue OutcomeDict(int nCode, const std::string& strInfo) {
    CValue dict = CValue::Dictionary();
    dict.Set("ERR_CODE", CValue::Integer(nCode));
    dict.Set("ERR_TYPE", CValue::Integer(nCode));
    dict.Set("ERR_INFO", CValue::Text(strInfo));
    return dict;
}

void CallRecord(const SessionCallParamPtr& cb, CValue& dict) {
    if (cb == nullptr || !cb->RespondsToSelector()) return;
    // The record may be dropped by its own callback: keep it for the call.
    SessionCallParamPtr keep = cb;
    keep->Sel(&dict, &keep->Param);
}

}  // namespace qim::bridge
