#include "tests/ui/quote/hub/support/HubServices.h"

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "ui/quote/QimQuoteHosts.h"

using platform::CValue;

HubServices::HubServices(std::shared_ptr<SessionMgrBridge> pBridge, QimQuoteHosts* pHosts)
    : m_pBridge(std::move(pBridge)), m_pHosts(pHosts) {}

HubServices::~HubServices() = default;

QimQuoteHosts* HubServices::Hosts() const {
    return m_pHosts != nullptr ? m_pHosts : QimQuoteHosts::Shared();
}

SessionMgrBridge* HubServices::GetSessionMgr() {
    asked.push_back("GetSessionMgr");
    return m_pBridge.get();
}

std::optional<CValue> HubServices::CenterobjectForKey(const std::string& key) {
    QimObject object;
    if (!CenterobjectForKey(key, &object) || object.value().IsNull()) return std::nullopt;
    return object.value();
}

bool HubServices::CenterobjectForKey(const std::string& key, QimObject* pObject) {
    *pObject = QimObject();
    auto it = m_registry.find(key);
    if (key.empty() || it == m_registry.end()) return false;
    *pObject = it->second;
    return true;
}

void HubServices::CenterSetObject(const QimObject& object, const std::string& key) {
    if (!object.IsNil() && !key.empty()) m_registry[key] = object;
}

void HubServices::CenterRemoveObjectForKey(const std::string& key) {
    m_registry.erase(key);
}

bool HubServices::isInZXG(const std::string& code, int32_t nSetcode, const std::string& group) {
    CValue req = CValue::Dictionary();
    req.Set("MSGTYPE", CValue::Text("ExistZXG"));
    req.Set("GroupName", CValue::Text(group));
    req.Set("ZQCODE", CValue::Text(code));
    req.Set("ZQSETCODE", CValue::Integer(nSetcode));
    return m_pBridge && m_pBridge->OperateZXG(req).AsInteger() != 0;
}

CValue HubServices::OperateZXG(const CValue& req) {
    return m_pBridge ? m_pBridge->OperateZXG(req) : CValue();
}

std::string HubServices::GetZxgPath() {
    return m_pBridge ? m_pBridge->GetZxgPath() : std::string();
}

EComm* HubServices::GetHqHostComm() {
    return Hosts() != nullptr ? Hosts()->GetHqHostComm() : nullptr;
}

EComm* HubServices::GetsfHqHostComm() {
    return Hosts() != nullptr ? Hosts()->GetsfHqHostComm() : nullptr;
}

EComm* HubServices::GetsfHqHostComm2() {
    return Hosts() != nullptr ? Hosts()->GetsfHqHostComm2() : nullptr;
}

EComm* HubServices::GetHqHostComms(int32_t nMarket) {
    return Hosts() != nullptr ? Hosts()->GetHqHostComms(nMarket) : nullptr;
}

tk::TRef<tk::CImage> HubServices::GetQimSkinImg(const std::string& name) {
    asked.push_back("GetQimSkinImg:" + name);
    return nullptr;
}

tk::TRef<tk::CImage> HubServices::GetQimSkinImg2(const std::string& folder,
                                                 const std::string& name) {
    asked.push_back("GetQimSkinImg2:" + folder + "/" + name);
    return nullptr;
}

void HubServices::PopSfHqLoginWindow() {
    ++nSfPrompts;
    if (Hosts() != nullptr) Hosts()->PopSfHqLoginWindow();
}

bool HubServices::IsHsjSc(int32_t nMarket) {
    return QimQuoteHosts::IsHsjSc(nMarket);
}

bool HubServices::IsHsSBSc(int32_t nMarket) {
    return QimQuoteHosts::IsHsSBSc(nMarket);
}

std::string HubServices::m_strcloudTp() {
    return Hosts() != nullptr ? Hosts()->m_strcloudTp : std::string();
}
