// The hub's plain accessors, the calls it passes to the shell, its fixed
// answers, the own-stock questions and the login kind.
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "platform/ThreadCheck.h"
#include "ui/config/QIMLastedReviewImp.h"
#include "ui/config/QIMZXGMgr.h"
#include "ui/config/QimUserInfo.h"
#include "ui/config/ZbxxInfo.h"
#include "ui/quote/hub/QimCore.h"

using platform::CValue;

// --- Shared objects and flags ------------------------------------------------------

SessionMgrProtocol* QimCore::GetSessionMgr() {
    TK_CHECK_MAIN_THREAD({});
    return m_f._maccoresdk != nullptr ? m_f._maccoresdk->GetSessionMgr() : nullptr;
}

std::shared_ptr<ColourInfo> QimCore::GetColorInfo() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.colorInfo;
}

std::shared_ptr<ColourInfo> QimCore::GetColorInfo_Black() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.colorInfo_black;
}

std::shared_ptr<PositionInfo> QimCore::GetPosInfo() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.posInfo;
}

std::shared_ptr<CustomSetting> QimCore::GetCustomSetting() {
    TK_CHECK_MAIN_THREAD({});
    return m_f._customsetting;
}

std::shared_ptr<MultiHqXmlUtil> QimCore::GetMultiHqXmlUtil() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.multiHQXmlUtil;
}

std::shared_ptr<QimUserInfo> QimCore::GetQimUserInfo() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.qimuserinfo;
}

std::shared_ptr<QIMZXGProtocol> QimCore::GetZXGProtocol() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.zxgmgr;
}

std::shared_ptr<QIMLastedReviewProtocol> QimCore::GetLastReviewProtocol() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.lastedReview;
}

bool QimCore::IsBackGround() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.isbackground;
}

getdataDelegate_new* QimCore::GetEGetData() {
    TK_CHECK_MAIN_THREAD({});
    return m_f._getdataDelegate;
}

std::shared_ptr<EQimGetData> QimCore::GetFxtColorData() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.m_colordata;
}

std::shared_ptr<EQimGetData> QimCore::GetFxtColorData_Black() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.m_colordata_black;
}

void QimCore::SetL2Hqflag(bool bFlag) {
    TK_CHECK_MAIN_THREAD();
    m_f.m_bl2hqflag = bFlag;
}

bool QimCore::GetL2Hqflag() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.m_bl2hqflag;
}

void QimCore::SetGgL2Hqflag(bool bFlag) {
    TK_CHECK_MAIN_THREAD();
    m_f.m_bGgl2hqflag = bFlag;
}

bool QimCore::GetGgL2Hqflag() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.m_bGgl2hqflag;
}

CValue QimCore::GetGgHyDict() {
    TK_CHECK_MAIN_THREAD({});
    return m_gg_hydict;
}

std::shared_ptr<Zone> QimCore::GetZoneInfo(const std::optional<std::string>& key) {
    TK_CHECK_MAIN_THREAD({});
    if (!key) return nullptr;
    auto it = m_zonedict.find(*key);
    return it != m_zonedict.end() ? it->second : nullptr;
}

std::shared_ptr<timecfgInfo> QimCore::GetTimeCfgInfo() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.m_timecfginfos;
}

std::shared_ptr<ZbxxInfo> QimCore::GetZbxxInfo() {
    TK_CHECK_MAIN_THREAD({});
    return m_f.m_zbxxs;
}

QimCore::ZbxxmxPtr QimCore::GetZbmx(int32_t nType) {
    TK_CHECK_MAIN_THREAD({});
    if (!m_f.m_zbxxs) return nullptr;
    return m_f.m_zbxxs->getZbmxfromZbType(static_cast<int16_t>(nType));
}

bool QimCore::SetZbmx(ZbxxmxPtr pRecord) {
    TK_CHECK_MAIN_THREAD({});
    return m_f.m_zbxxs && m_f.m_zbxxs->SetZbmx(std::move(pRecord));
}

// --- Passed to the shell -----------------------------------------------------------

tk::TRef<tk::CImage> QimCore::GetQimSkinImg(const std::string& name) {
    TK_CHECK_MAIN_THREAD({});
    return m_f._maccoresdk != nullptr ? m_f._maccoresdk->GetQimSkinImg(name) : nullptr;
}

tk::TRef<tk::CImage> QimCore::GetQimSkinImg2(const std::string& folder, const std::string& name) {
    TK_CHECK_MAIN_THREAD({});
    return m_f._maccoresdk != nullptr ? m_f._maccoresdk->GetQimSkinImg2(folder, name) : nullptr;
}

// --- Fixed answers -------------------------------------------------------------------

QimMainToolBarProtocol* QimCore::GetMainToolBarProtocol() {
    TK_CHECK_MAIN_THREAD({});
    return nullptr;
}

tk::CViewController* QimCore::GetCurTabController() {
    TK_CHECK_MAIN_THREAD({});
    return nullptr;
}

std::optional<std::string> QimCore::GetQimRegisterViewControllorClassName(const std::string&) {
    TK_CHECK_MAIN_THREAD({});
    return std::nullopt;
}

bool QimCore::GetZsFxtHeriFlag() {
    TK_CHECK_MAIN_THREAD({});
    return false;
}

void QimCore::SetZsFxtHeriFlag(bool) {}

void QimCore::bindAfterLogin(const CValue&) {}

int32_t QimCore::getSessionType() {
    TK_CHECK_MAIN_THREAD({});
    return 0;
}

void QimCore::ShowStatusBarNotification(const std::string&) {}

std::optional<std::string> QimCore::GetBindPhone() {
    TK_CHECK_MAIN_THREAD({});
    return std::nullopt;
}

tk::CViewController* QimCore::CreateViewController(const CValue&) {
    TK_CHECK_MAIN_THREAD({});
    return nullptr;
}

std::optional<CValue> QimCore::GetParms(const CValue&) {
    TK_CHECK_MAIN_THREAD({});
    return std::nullopt;
}

void QimCore::SetParms(const CValue&) {}

void QimCore::runCommand(const CValue&) {}

bool QimCore::isConnectionAvailable() {
    TK_CHECK_MAIN_THREAD({});
    return true;
}

bool QimCore::isHuShenStock(const CValue&) {
    TK_CHECK_MAIN_THREAD({});
    return false;
}

bool QimCore::isQiHuoStock(const CValue&) {
    TK_CHECK_MAIN_THREAD({});
    return false;
}

bool QimCore::isHKStock(const CValue&) {
    TK_CHECK_MAIN_THREAD({});
    return false;
}

bool QimCore::isUSStock(const CValue&) {
    TK_CHECK_MAIN_THREAD({});
    return false;
}

CValue QimCore::getAllZXG() {
    TK_CHECK_MAIN_THREAD({});
    return CValue::Array();
}

// --- Own-stock questions ---------------------------------------------------------------

int32_t QimCore::IsRealInZxgWithGroup(const std::string& code, int32_t nSetcode,
                                      const std::string& groupName) {
    TK_CHECK_MAIN_THREAD({});
    if (groupName.empty() || code.empty()) return 0;
    SessionMgrBridge* pBridge = GetSessionMgr();
    if (pBridge == nullptr) return 0;
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text("ExistZXG"));
    req.Set("GroupName", CValue::Text(groupName));
    req.Set("ZQCODE", CValue::Text(code));
    req.Set("ZQSETCODE", CValue::Integer(nSetcode));
    return static_cast<int32_t>(pBridge->OperateZXG(req).AsInteger());
}

bool QimCore::IsRealInZxg(const std::string& code, int32_t nSetcode) {
    TK_CHECK_MAIN_THREAD({});
    if (IsRealInZxgWithGroup(code, nSetcode, "zxg") != 0) return true;
    SessionMgrBridge* pBridge = GetSessionMgr();
    if (pBridge == nullptr) return false;
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text("GetAllGroup"));
    const CValue groups = pBridge->OperateZXG(req);
    for (size_t i = 0; i < groups.Count(); ++i) {
        const CValue& name = groups.At(i).Get("GroupName");
        if (IsRealInZxgWithGroup(code, nSetcode, name.AsText()) != 0) return true;
    }
    return false;
}

bool QimCore::isInZXG(const std::string& code, int32_t nSetcode, const std::string& groupName) {
    TK_CHECK_MAIN_THREAD({});
    return IsRealInZxgWithGroup(code, nSetcode, groupName) != 0;
}

CValue QimCore::OperateZXG(const CValue& req) {
    TK_CHECK_MAIN_THREAD({});
    SessionMgrBridge* pBridge = GetSessionMgr();
    return pBridge != nullptr ? pBridge->OperateZXG(req) : CValue();
}

std::string QimCore::GetZxgPath() {
    TK_CHECK_MAIN_THREAD({});
    SessionMgrBridge* pBridge = GetSessionMgr();
    return pBridge != nullptr ? pBridge->GetZxgPath() : std::string();
}

// --- Login kind ------------------------------------------------------------------------

int32_t QimCore::getLoginType() {
    TK_CHECK_MAIN_THREAD({});
    const std::shared_ptr<QimUserInfo>& pUser = m_f.qimuserinfo;
    if (!pUser) return 0;
    const std::optional<std::string>& qimid = pUser->m_qimid();
    if (!qimid || qimid->empty()) return 0;
    const std::optional<std::string>& token = pUser->m_token();
    if (!token || token->empty()) return 1;
    const std::optional<std::string>& uid = pUser->m_uid();
    return uid && !uid->empty() ? 2 : 1;
}
