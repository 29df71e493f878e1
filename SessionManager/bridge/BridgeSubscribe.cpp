// Quote data subscriptions: the bridge forwards them to the process-wide
// quote maintenance service, and the level-2 delegate, when there is one,
// takes the stream subscriptions of the Shanghai market; the Hong Kong
// dollar rate of the exchange-rate service.
#include <cstdio>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "data/json/JsonTree.h"
#include "platform/ThreadCheck.h"

namespace qim::bridge {

namespace {

constexpr char kMaintainService[] = "HQDataMaintainSvr";
constexpr char kRateService[] = "ExchangeRateSvc";
constexpr int kShanghai = 1;
constexpr uint64_t kStreamTarget = 4;

qim::mobile::IDataService* ProcessService(const char* pszName) {
    return SessionMgr::Instance().AppCore().CreateService(nullptr, pszName);
}

// A value as a JSON node (one reference for the caller).
JsonNode* ValueToJson(const CValue& v) {
    using platform::ValueKind;
    switch (v.Kind()) {
        case ValueKind::kBool:
            return JsonCreateBool(v.AsBool() ? TRUE : FALSE);
        case ValueKind::kInteger:
            return JsonCreateInt64(v.AsInteger());
        case ValueKind::kReal:
            return JsonCreateDouble(v.AsReal(), v.IsSingle() ? 6 : 15);
        case ValueKind::kText:
        case ValueKind::kBytes:
            return JsonCreateStringN(v.AsText().data(), static_cast<int>(v.AsText().size()));
        case ValueKind::kArray:
        case ValueKind::kDictionary: {
            const bool bObject = v.IsDictionary();
            JsonNode* h = JsonCreateChild(nullptr, nullptr, bObject ? JT_OBJECT : JT_ARRAY);
            if (h == nullptr) return nullptr;
            for (size_t i = 0; i < v.Count(); ++i) {
                CJsonRef hChild(ValueToJson(bObject ? v.ValueAt(i) : v.At(i)));
                if (hChild == nullptr) continue;
                if (bObject) JsonSetKey(hChild, v.KeyAt(i).data());
                if (JsonAdoptChild(h, hChild)) hChild.Detach();
            }
            return h;
        }
        default:
            return JsonCreateChild(nullptr, nullptr, JT_NULL);
    }
}

}  // namespace

// --- SessionMgr -----------------------------------------------------------------------

void SessionMgr::HQDataMaintainSubscribe(const std::string& strCode, int nSetcode,
                                         int nServerType) {
    if (strCode.empty()) return;
    if (qim::mobile::IDataService* p = ProcessService(kMaintainService))
        p->SetOpt("SubscribeStock", strCode.c_str(), nSetcode, nServerType);
}

void SessionMgr::HQDataMaintainUnSubscribe(const std::string& strCode, int nSetcode) {
    if (strCode.empty()) return;
    if (qim::mobile::IDataService* p = ProcessService(kMaintainService))
        p->SetOpt("UnSubscribeStock", strCode.c_str(), nSetcode);
}

void SessionMgr::HQDataMaintainMoreSubscribe(const std::string& strViewID,
                                             const std::string& strJson) {
    if (strViewID.empty()) return;
    if (qim::mobile::IDataService* p = ProcessService(kMaintainService))
        p->SetOpt("MoreSubscribeStock", strViewID.c_str(), strJson.c_str());
}

void SessionMgr::HQDataMaintainSubscribeEx(const std::string& strCode, int nSetcode,
                                           int nServerType, const std::string& strJson) {
    if (strCode.empty()) return;
    if (qim::mobile::IDataService* p = ProcessService(kMaintainService))
        p->SetOpt("SubscribeStockEx", strCode.c_str(), nSetcode, nServerType, strJson.c_str());
}

// --- SessionMgrBridge -----------------------------------------------------------------

std::string SessionMgrBridge::PrettyJson(const CValue& value) {
    CJsonRef hRoot(ValueToJson(value));
    if (hRoot == nullptr) return std::string();
    TClibStr str;
    const bool bDone = JsonToTextEx(hRoot, FALSE, str, 65001) != FALSE;
    hRoot.Reset();
    return bDone ? std::string(str.Str(), static_cast<size_t>(str.GetLength())) : std::string();
}

void SessionMgrBridge::HQDataMaintainSubscribeStock(const std::string& strCode, int64_t nSetcode,
                                                    int nServerType) {
    TK_CHECK_MAIN_THREAD();
    SessionMgr::Instance().HQDataMaintainSubscribe(strCode, static_cast<int>(nSetcode),
                                                   nServerType);
}

void SessionMgrBridge::HQDataMaintainUnSubscribeStock(const std::string& strCode,
                                                      int64_t nSetcode) {
    TK_CHECK_MAIN_THREAD();
    SessionMgr::Instance().HQDataMaintainUnSubscribe(strCode, static_cast<int>(nSetcode));
    // The delegate hears of it even for an empty code.
    if (m_szcloudesdkNotify != nullptr && nSetcode == kShanghai)
        m_szcloudesdkNotify->DelegateHQStreamUnSubscribeStock(strCode, kShanghai, kStreamTarget, 0,
                                                              nullptr);
}

void SessionMgrBridge::HQDataMaintainMoreSubscribeStock(const std::string& strViewID,
                                                        const CValue& param) {
    TK_CHECK_MAIN_THREAD();
    if (strViewID.empty()) return;
    SessionMgr::Instance().HQDataMaintainMoreSubscribe(
        strViewID, PrettyJson(param.IsArray() ? param : CValue::Array()));
}

void SessionMgrBridge::HQDataMaintainSubscribeStockEx(const std::string& strCode, int64_t nSetcode,
                                                      int nServerType, const CValue& param) {
    TK_CHECK_MAIN_THREAD();
    if (strCode.empty()) return;
    m_lastSubscribeStockCode = strCode;
    m_lastSubscribeStockSetcode = nSetcode;
    m_bSubscribedEx = true;
    SessionMgr::Instance().HQDataMaintainSubscribeEx(
        strCode, static_cast<int>(nSetcode), nServerType,
        PrettyJson(param.IsNull() ? CValue::Dictionary() : param));
    if (m_szcloudesdkNotify != nullptr && nSetcode == kShanghai && nServerType == 1)
        m_szcloudesdkNotify->DelegateHQStreamSubscribeStock(strCode, kShanghai, kStreamTarget, 0,
                                                            nullptr);
}

bool SessionMgrBridge::HQStreamSubscribeStock(const std::string& strCode, int64_t nSetcode,
                                              uint64_t nTarget, int nType, SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (m_szcloudesdkNotify == nullptr ||
        !m_szcloudesdkNotify->RespondsTo(
            "DelegateHQStreamSubscribeStock:Setcode:Target:SessionType:CallBackParam:"))
        return false;
    return m_szcloudesdkNotify->DelegateHQStreamSubscribeStock(strCode, nSetcode, nTarget, nType,
                                                               cb);
}

bool SessionMgrBridge::HQStreamUnSubscribeStock(const std::string& strCode, int64_t nSetcode,
                                                uint64_t nTarget, int nType,
                                                SessionCallParamPtr cb) {
    TK_CHECK_MAIN_THREAD({});
    if (m_szcloudesdkNotify == nullptr ||
        !m_szcloudesdkNotify->RespondsTo(
            "DelegateHQStreamUnSubscribeStock:Setcode:Target:SessionType:CallBackParam:"))
        return false;
    return m_szcloudesdkNotify->DelegateHQStreamUnSubscribeStock(strCode, nSetcode, nTarget, nType,
                                                                 cb);
}

void SessionMgrBridge::SetHQStreamNotify(PushNotifyParam p) {
    TK_CHECK_MAIN_THREAD();
    m_HQStreamCB = std::move(p);
    if (m_szcloudesdkNotify != nullptr &&
        m_szcloudesdkNotify->RespondsTo("DelegateHQStreamSetNotify:"))
        m_szcloudesdkNotify->DelegateHQStreamSetNotify(m_HQStreamCB);
}

std::string SessionMgrBridge::GetHK2RMBRate() {
    TK_CHECK_MAIN_THREAD({});
    float fRate = 0;
    if (qim::mobile::IDataService* p = ProcessService(kRateService))
        p->GetOpt("GetHK2RMBRate", &fRate);
    char sz[64];
    std::snprintf(sz, sizeof(sz), "%.4f", static_cast<double>(fRate));
    return sz;
}

}  // namespace qim::bridge
