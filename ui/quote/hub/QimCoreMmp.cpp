// The bid/ask fetch (function 4650) with its answer, limit prices and
// security types.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SessionManager/DataService_HQ.h"
#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/MmpInfo.h"
#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/quote/hub/QimCoreWire.h"

namespace {

int16_t HubStockType(int16_t nSetcode, const char* pszCode) {
    if (pszCode == nullptr || std::strlen(pszCode) != 6) return -1;
    const char c1 = pszCode[0];
    const char c2 = pszCode[1];
    if (nSetcode == 0) {
        switch (c1) {
            case '0':
                if (c2 == '0') return 0;
                return (c2 == '3' || c2 == '8') ? 1 : 10;
            case '1':
                if (c2 >= '0' && c2 <= '3') return static_cast<int16_t>(2 + (c2 - '0'));
                if (c2 >= '5' && c2 <= '8') return 6;
                return 10;
            case '2':
                return 7;
            case '3':
                return c2 == '0' ? 9 : 10;
            case '4':
                return 21;
            default:
                return 10;
        }
    }
    if (nSetcode == 1) {
        switch (c1) {
            case '0':
                return std::atoi(pszCode) < 1000 ? 19 : 13;
            case '1':
                return (c2 == '2' || c2 == '3') ? 14 : 15;
            case '2':
                return 16;
            case '5':
                return c2 == '8' ? 12 : 17;
            case '6':
                return 11;
            case '7':
                return (c2 == '5' || c2 == '7') ? 13 : 19;
            case '9':
                return (c2 == '0' && pszCode[2] == '0') ? 18 : 19;
            default:
                return 19;
        }
    }
    return -1;
}

int16_t HubStockTypeOf(int nSetcode, const char* pszCode) {
    return HubStockType(static_cast<int16_t>(nSetcode), pszCode);
}

platform::CValue Text(const std::string& s) {
    return platform::CValue::Text(s);
}

}  // namespace

// --- Sending ---------------------------------------------------------------------

void QimCore::FetchHqInfo(int32_t nSetcode, const std::string& code, int32_t nMmpNum,
                          const QimObject& dest, const QimObject& option) {
    TK_CHECK_MAIN_THREAD();
    if (dest.IsNil()) return;
    const bool bBrkf = m_f._customsetting && m_f._customsetting->bbrkfflag() != 0;
    const int32_t nField = HubSentMarket(nSetcode < 0 ? -1 : nSetcode, m_f.m_bGgl2hqflag, bBrkf);
    if (code.empty()) return;

    const std::string body = HubMmpRequest(nField, code, nMmpNum);

    auto pParam = std::make_shared<QimObjectDict>();
    (*pParam)["destview"] = dest;
    (*pParam)["option"] = option.IsNil() ? QimObject(Text("")) : option;
    (*pParam)["ZQCODE"] = QimObject(Text(code));
    (*pParam)["ZQSETCODE"] = QimObject(platform::CValue::Integer(nSetcode));

    if (m_f.isbackground) return;
    SendHubRequest(kFuncMmp, nSetcode, body, pParam, true);
}

// --- Parsing ---------------------------------------------------------------------

bool QimCore::OnHQMmpRecive1(const platform::CValue& answer, const QimObjectDictPtr& pParam) {
    TK_CHECK_MAIN_THREAD({});
    if (!answer.IsDictionary() || answer.Count() == 0) return false;
    if (answer.Get("ERR_CODE").AsInteger() != 0) return false;

    auto pResult = std::make_shared<QimObjectDict>();
    QimObjectDict& r = *pResult;
    const std::string& data = answer.Get("KEY_DATA").AsText();
    const std::span<const uint8_t> body = QimByteSpan(data);
    if (!body.empty()) {
        HubMmpAnswer a = HubReadMmpAnswer(body);
        const int32_t nMarket = a.nMarket;
        const int32_t nDecimals = a.nDecimals;
        const std::string& name = a.name;
        std::string code = a.code;
        if (code.empty() && pParam) {
            auto it = pParam->find("ZQCODE");
            if (it != pParam->end()) code = it->second.value().AsText();
        }

        r["XSFLAG"] = Text(std::to_string(nDecimals));
        r["SETCODE"] = Text(std::to_string(nMarket));
        r["ZQSETCODE"] = Text(std::to_string(nMarket));
        r["ZQNAME"] = Text(name);
        r["ZQCODE"] = Text(code);

        float fTop = 0, fLow = 0;
        if (a.bPrices) {
            const int16_t nSet = static_cast<int16_t>(nMarket);
            fTop = GetTPPrice(name.c_str(), code.c_str(), nSet, a.fClose, 1, nDecimals);
            fLow = GetTPPrice(name.c_str(), code.c_str(), nSet, a.fClose, 0, nDecimals);
        }
        r["CLOSE"] = Text(HubPriceText(a.fClose, nDecimals));
        r["NOW"] = Text(HubPriceText(a.fNow, nDecimals));
        r["TOP"] = Text(HubPriceText(fTop, nDecimals));
        r["LOW"] = Text(HubPriceText(fLow, nDecimals));

        const std::string broker = m_f._customsetting ? m_f._customsetting->m_qsjc() : "";
        const bool bOne = HubMmpOneLevelOnly(GetBreedTypeStr3(static_cast<int16_t>(nMarket), code),
                                             nMarket, m_f.m_bGgl2hqflag, m_f.m_bl2hqflag, broker);
        if (bOne && a.levels.size() > 1) a.levels.resize(1);
        auto pLevels = tk::MakeRef<MmpInfoList>();
        pLevels->levels = std::move(a.levels);
        r["MMP"] = QimObject(pLevels);
    }
    if (pParam) {
        auto pRef = tk::MakeRef<ParamRef>();
        pRef->dict = pParam;
        r["option"] = QimObject(pRef);
    }
    if (m_f.isbackground) return false;
    return PostToMain([this, pResult] { OnReceiveHqMMp(pResult); });
}

void QimCore::OnReceiveHqMMp(const QimObjectDictPtr& pResult) {
    TK_CHECK_MAIN_THREAD();
    if (!pResult) return;
    auto it = pResult->find("option");
    if (it == pResult->end()) return;
    ParamRef* pRef = it->second.As<ParamRef>();
    if (pRef == nullptr || !pRef->dict) return;
    const QimObjectDict& param = *pRef->dict;
    auto view = param.find("destview");
    if (view == param.end()) return;
    IQimCoreReceiver* pView = view->second.As<IQimCoreReceiver>();
    if (pView == nullptr || !pView->RespondsTo("OnHQMmpRecive:Option:")) return;
    auto option = param.find("option");
    pView->OnHQMmpRecive(*pResult, option != param.end() ? option->second : QimObject());
}

// --- Limit prices and security types --------------------------------------------

float QimCore::GetTPPrice(const char* pszName, const char* pszCode, int16_t nSetcode, float fClose,
                          uint8_t bUp, int32_t nXs) {
    TK_CHECK_MAIN_THREAD({});
    return qim::mobile::CalcPriceLimitBy(&HubStockTypeOf, pszCode, pszName, nSetcode, bUp != 0, nXs,
                                         fClose);
}

int16_t QimCore::GetStockType(int16_t nSetcode, const char* pszCode) {
    TK_CHECK_MAIN_THREAD({});
    return HubStockType(nSetcode, pszCode);
}
