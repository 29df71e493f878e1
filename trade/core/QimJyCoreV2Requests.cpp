// The standard trading requests on the IX data set, the terminal
// information of a login and the password-store key of a session.
#include "SessionManager/bridge/SessionMgrBridge.h"
#include "SessionManager/bridge/TerminalInfo.h"
#include "base/clib/Alloc.h"
#include "platform/ThreadCheck.h"
#include "trade/core/QimJyCoreV2.h"
#include "trade/core/QimTradeCfg.h"
#include "ui/config/QimYHTUserInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegate.h"
#include "ui/util/IXCommon.h"

namespace {

constexpr const char* kTerminalTag = "verav";
constexpr const char* kCapabilities = "1,KCB,GZ,CYBXG,BJS,#0300000100#,";
constexpr const char* kIpMarker = "***wwipreplaceflag****";

bool NonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty();
}

void Put(IXCommon& ix, int64_t nField, const std::optional<std::string>& value) {
    ix.SetItemValue2(nField, value, 0);
}

}  // namespace

int32_t QimJyCoreV2::MachInfo() const {
    return m_sessionmgrPro != nullptr ? m_sessionmgrPro->GetMachFlag2() : 3;
}

std::unique_ptr<IXCommon> QimJyCoreV2::BuildRequest(uint64_t nSession, int32_t nHostType,
                                                    AccountBlock eBlock, const std::string* pGddm,
                                                    const int32_t* pZhlb) {
    TK_CHECK_MAIN_THREAD(nullptr);
    QimTC50ClientInfoPtr pClient = GetClientInfo(nSession);
    if (!pClient) return nullptr;
    const QimTC50ClientInfo& client = *pClient;
    auto ix = std::make_unique<IXCommon>();
    ix->WriteInit("0", 4096);
    Put(*ix, 120, client.inputsave.account);
    {
        std::optional<std::string> password = client.inputsave.password();
        Put(*ix, 134, password);
        clibWipe(password);
    }
    if (eBlock == AccountBlock::kMain) {
        nHostType = client.CreditFlag();
        eBlock = AccountBlock::kFull;
    }
    const ZHInfoPtr cur = eBlock == AccountBlock::kNone ? nullptr : GetCurZjzh(&client, nHostType);
    if (cur) {
        const std::optional<std::string> curAccount = cur->account;
        const GDInfoList list = client.GetGdInfos(nHostType);
        auto fundOf = [&](const GDInfo& gd) -> std::optional<std::string> {
            if (NonEmpty(gd.zjzh)) return gd.zjzh;
            if (NonEmpty(curAccount)) return curAccount;
            return std::nullopt;
        };
        auto kind = [](int32_t n) { return std::optional<std::string>(std::to_string(n)); };
        if (!list || list->empty()) {
            Put(*ix, 121, curAccount.value_or(""));
        } else if (eBlock == AccountBlock::kFull || eBlock == AccountBlock::kFundOnly) {
            GDInfoPtr pChosen;
            for (const GDInfoPtr& gd : *list) {
                if (NonEmpty(gd->zjzh) && gd->zjzh == curAccount) {
                    pChosen = gd;
                    break;
                }
            }
            if (eBlock == AccountBlock::kFundOnly) {
                if (pChosen) {
                    Put(*ix, 121, pChosen->zjzh);
                } else if (auto fund = fundOf(*list->front())) {
                    Put(*ix, 121, fund);
                }
            } else {
                const GDInfoPtr& gd = pChosen ? pChosen : list->front();
                Put(*ix, 123, gd->gddm);
                Put(*ix, 125, kind(gd->zhlb));
                if (pChosen) {
                    Put(*ix, 121, gd->zjzh);
                } else if (auto fund = fundOf(*gd)) {
                    Put(*ix, 121, fund);
                }
            }
        } else {
            // Forms 5 and 6: the holder account of the given code and kind.
            auto matches = [&](const GDInfo& gd) {
                return (pGddm == nullptr || gd.gddm.value_or("") == *pGddm) && gd.zhlb == *pZhlb;
            };
            GDInfoPtr pFirst;
            for (const GDInfoPtr& gd : *list) {
                if (NonEmpty(gd->zjzh) && gd->zjzh == curAccount && matches(*gd)) {
                    pFirst = gd;
                    break;
                }
            }
            if (pFirst) {
                Put(*ix, 123, pFirst->gddm);
                Put(*ix, 125, kind(pFirst->zhlb));
                Put(*ix, 121, pFirst->zjzh);
            } else {
                GDInfoPtr pSecond;
                for (const GDInfoPtr& gd : *list) {
                    if (matches(*gd)) {
                        pSecond = gd;
                        break;
                    }
                }
                if (pSecond) {
                    Put(*ix, 123, pSecond->gddm);
                    Put(*ix, 125, kind(pSecond->zhlb));
                    if (auto fund = fundOf(*pSecond)) Put(*ix, 121, fund);
                } else {
                    if (auto fund = fundOf(*list->front())) Put(*ix, 121, fund);
                    Put(*ix, 123, pGddm != nullptr ? *pGddm : std::string());
                    Put(*ix, 125, kind(*pZhlb));
                }
            }
        }
    }
    const int32_t nMach = MachInfo();
    Put(*ix, nMach == 2 || nMach == 3 ? 1235 : 1292, kTerminalTag);
    Put(*ix, 110, std::to_string(client.khh()->wtfs));
    Put(*ix, 361, kCapabilities);
    return ix;
}

std::unique_ptr<IXCommon> QimJyCoreV2::Create5XCommon(uint64_t nSession, int32_t nHostType) {
    return BuildRequest(nSession, nHostType, AccountBlock::kFull, nullptr, nullptr);
}

std::unique_ptr<IXCommon> QimJyCoreV2::Create5XCommon2(uint64_t nSession, int32_t nHostType) {
    return BuildRequest(nSession, nHostType, AccountBlock::kFundOnly, nullptr, nullptr);
}

std::unique_ptr<IXCommon> QimJyCoreV2::Create5XCommon3(uint64_t nSession) {
    return BuildRequest(nSession, 0, AccountBlock::kNone, nullptr, nullptr);
}

std::unique_ptr<IXCommon> QimJyCoreV2::Create5XCommon4(uint64_t nSession) {
    return BuildRequest(nSession, 0, AccountBlock::kMain, nullptr, nullptr);
}

std::unique_ptr<IXCommon> QimJyCoreV2::Create5XCommon5(uint64_t nSession, int32_t nHostType,
                                                       const std::string& gddm, int32_t nZhlb) {
    return BuildRequest(nSession, nHostType, AccountBlock::kByHolder, &gddm, &nZhlb);
}

std::unique_ptr<IXCommon> QimJyCoreV2::Create5XCommon6(uint64_t nSession, int32_t nHostType,
                                                       int32_t nZhlb) {
    return BuildRequest(nSession, nHostType, AccountBlock::kByHolder, nullptr, &nZhlb);
}

std::string QimJyCoreV2::GetJY1292(uint64_t nQsid, uint64_t nSession) {
    TK_CHECK_MAIN_THREAD({});
    if (m_bnewmacflag) FlushTradeLockTime();
    JYQSInfoPtr pBroker = GetQSInfo(nQsid);
    const std::string version = QIM_SHORT_VERSION;
    std::string token = "dngueg";
    std::string phone = "11111111111";
    if (m_bnewmacflag) {
        token.clear();
        phone.clear();
        if (m_sdkdelegate != nullptr) {
            if (QimYHTUserInfo* pUser = m_sdkdelegate->GetQimYHTUserInfo())
                token = pUser->m_token().value_or("");
        }
        const std::string useImei = QimTradeCfg(*this).GetValue(
            "TradeBase", "UseCustomIMEI", std::string("0"), platform::TextEncoding::kUtf8);
        if (std::atoi(useImei.c_str()) > 0 && m_sdkdelegate != nullptr) {
            platform::CValue ask = platform::CValue::Dictionary();
            ask.Set("MSGTYPE", platform::CValue::Text("getIMEI"));
            if (std::optional<platform::CValue> answer = m_sdkdelegate->GetParms(ask)) {
                const std::string imei = answer->Get("PARAM0").AsText();
                if (!imei.empty()) token = imei;
            }
        }
        if (m_sdkdelegate != nullptr) phone = m_sdkdelegate->GetBindPhone();
    }
    std::string text = qim::bridge::TerminalInfo::GetMachineInfo(
        phone, "", token, pBroker ? pBroker->qsbs : std::string(), version, GetCompileDate2(),
        MachInfo(), nSession);
    const std::string ip = m_sessionmgrPro != nullptr ? m_sessionmgrPro->GetInternetIP(0) : "";
    const std::string marker = kIpMarker;
    for (size_t n = text.find(marker); n != std::string::npos; n = text.find(marker, n + ip.size()))
        text.replace(n, marker.size(), ip);
    return text;
}

std::optional<std::string> QimJyCoreV2::GetJYSessionKey(uint64_t nSession) const {
    QimTC50ClientInfoPtr p = GetClientInfo(nSession);
    if (!p) return std::nullopt;
    char sz[64];
    std::snprintf(sz, sizeof(sz), "%llu_", static_cast<unsigned long long>(p->qsid));
    std::string key = sz;
    key += p->inputsave.account.value_or("");
    std::snprintf(sz, sizeof(sz), "_%llu_%llu_",
                  static_cast<unsigned long long>(static_cast<int64_t>(p->inputsave.hostType)),
                  static_cast<unsigned long long>(static_cast<int64_t>(p->inputsave.accoutType)));
    key += sz;
    key += p->inputsave.virtualbranchId.value_or("");
    return key;
}
