// Bridge options: small commands (SetOption) and queries (GetOption) named
// by the dictionary's "MSGTYPE", with their values under "PARAM0",
// "PARAM1" or a named key. Unknown names do nothing and answer null.
#include <string_view>

#include "SessionManager/bridge/BridgeShared.h"
#include "SessionManager/bridge/BridgeText.h"
#include "SessionManager/bridge/QuoteRecords.h"
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ThreadCheck.h"
#include "ui/util/BreedType.h"

namespace qim::bridge {

namespace {

int16_t MarketOf(const CValue& dict) {
    return static_cast<int16_t>(QuoteInt(dict.Get("PARAM0")));
}

CValue One(const char* pszKey, CValue value) {
    CValue dict = CValue::Dictionary();
    dict.Set(pszKey, std::move(value));
    return dict;
}

}  // namespace

// --- Core side ---------------------------------------------------------------------

void SessionMgr::SetZXGAutoSync() {
    // Both belong to the user-service login; without them there is nothing
    // to synchronise.
    qim::mobile::IMBClient* pClient = GetClientOf(6);
    if (pClient == nullptr) return;
    qim::mobile::IDataService* pCloud = m_appCore.CreateService(nullptr, "CloudSvc");
    if (pCloud == nullptr) return;
    pCloud->SetOpt("SetPriInfo", "zxg", 1, 0, "zxg.blk");
}

bool SessionMgr::IsSessionLogined(int nType) const {
    qim::mobile::ISession* p = GetSession(nType);
    return p != nullptr && p->IsLoginOK();
}

bool SessionMgr::IsSessionConnected(int nType) const {
    qim::mobile::ISession* p = GetSession(nType);
    return p != nullptr && p->IsConnected();
}

bool SessionMgr::IsSessionLoginOnce(int nType) const {
    qim::mobile::ISession* p = GetSession(nType);
    return p != nullptr && p->IsLogined();
}

std::string SessionMgr::PhoneTokenClientCode() {
    std::optional<std::string> code = GetSystemCfg("Public", kPhoneTokenCodeKey);
    return code ? *code : kPhoneTokenCodeDefault;
}

// --- Bridge side ---------------------------------------------------------------------

void SessionMgrBridge::SetOption(const CValue& dict) {
    TK_CHECK_MAIN_THREAD();
    const std::string& type = dict.Get("MSGTYPE").AsText();
    if (type == "ZXGAUTOSYNC_CHANGE") {
        Mgr().SetZXGAutoSync();
    } else if (type == "SETFORCETARGETL1") {
        m_bForceTargetL1 = true;
    } else if (type == "UNSETFORCETARGETL1") {
        m_bForceTargetL1 = false;
    } else if (type == "CLEARCACHE") {
        Mgr().AppCore().ClearCache();
    } else if (type == "SETLOGLEVEL") {
        Mgr().AppCore().SetOpt("SetLogLevel", static_cast<int>(QuoteInt(dict.Get("LEVEL"))));
    }
}

CValue SessionMgrBridge::GetOption(const CValue& dict) {
    TK_CHECK_MAIN_THREAD({});
    const std::string& type = dict.Get("MSGTYPE").AsText();
    const int nSessionType = QuoteInt(dict.Get("PARAM0"));
    if (type == "GETSCJC") {
        const char* psz = GetMarketShortCode(MarketOf(dict));
        if (psz == nullptr || *psz == '\0') return CValue();
        return One("SCJC", CValue::Text(psz));
    }
    if (type == "GETBIGSCTYPE")
        return One("TYPE", CValue::Integer(GetBigMarketType(MarketOf(dict))));
    if (type == "GETBREEDTYPESTR") {
        const std::string code = dict.Get("PARAM1").AsText();
        const char* psz = GetBreedGroupStr(MarketOf(dict), code.c_str());
        if (psz == nullptr || *psz == '\0') return CValue();
        return One("TYPE", CValue::Text(psz));
    }
    if (type == "GETTOKENBYPHONE") {
        const std::string text =
            dict.Get("PARAM0").AsText() + "__" + Mgr().PhoneTokenClientCode() + "_";
        std::optional<std::string> token = BlowfishCrypto(text);
        if (!token || token->empty()) return CValue();
        return One("TOKEN", CValue::Text(*token));
    }
    if (type == "ISSUPPORTTCAPI") return One("ISSUPPORTTCAPI", CValue::Text("1"));
    if (type == "GETLASTSUBSCRIBESTOCK") {
        if (!m_bSubscribedEx) return CValue();
        CValue out = One("ZQCODE", CValue::Text(m_lastSubscribeStockCode));
        out.Set("ZQSETCODE", CValue::Integer(m_lastSubscribeStockSetcode));
        return out;
    }
    if (type == "GETALLCLUSTERID") {
        CValue ids = GetAllClusterID();
        if (ids.Count() == 0) return CValue();
        return One("CLUSTERID", ids);
    }
    if (type == "GETIFLOGINED")
        return One("RESULT", CValue::Bool(Mgr().IsSessionLogined(nSessionType)));
    if (type == "GETIFCONNECTED")
        return One("RESULT", CValue::Bool(Mgr().IsSessionConnected(nSessionType)));
    if (type == "GETIFLOGINONCE")
        return One("RESULT", CValue::Bool(Mgr().IsSessionLoginOnce(nSessionType)));
    return CValue();
}

}  // namespace qim::bridge
