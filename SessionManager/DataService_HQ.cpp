#include "SessionManager/DataService_HQ.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/SafeFormat.h"
#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "net/engine/base/TAInterfaces.h"

using qim::verav::IJob;

namespace qim::mobile {

namespace {

constexpr int kJobPriority = 5;

// The 20 % boards.
bool IsTwentyPercentBoard(int nSetcode, const char* pszCode) {
    if (nSetcode == 0) return std::strncmp(pszCode, "30", 2) == 0;
    if (nSetcode == 1)
        return std::strncmp(pszCode, "688", 3) == 0 || std::strncmp(pszCode, "689", 3) == 0;
    return false;
}

// Types traded without a daily limit.
bool IsUnlimitedType(int nType) {
    switch (nType) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
            return true;
        default:
            return false;
    }
}

// dScaled rounded half up and truncated to a 32-bit integer; false where
// that is none (NaN, an infinity, a close so large or so negative that the
// scaled price leaves the 32-bit range), which the limit takes as no limit.
// The 0.001 beside the half rounds prices the float holds just below a half
// cent upwards.
bool RoundHalfUp32(double dScaled, int* pnOut) {
    const double d = dScaled + 0.5 + 0.001;
    if (!(d > static_cast<double>(INT_MIN) - 1.0 && d < static_cast<double>(INT_MAX) + 1.0))
        return false;
    *pnOut = static_cast<int>(d);
    return true;
}

const ServiceClassRecord kHQDataServiceRecord = {"CHQDataService", "HQDataService",
                                                 &CreateServiceOf<CHQDataService>};

}  // namespace

int16_t CalcStockType(int nSetcode, const char* pszCode) {
    if (pszCode == nullptr) pszCode = "";
    const char c0 = pszCode[0];
    const char c1 = c0 != 0 ? pszCode[1] : 0;
    const char c2 = c1 != 0 ? pszCode[2] : 0;
    if (nSetcode == 1) {
        switch (c0) {
            case '0':
                return std::atoi(pszCode) >= 1000 ? 13 : 19;
            case '1':
                return (c1 == '2' || c1 == '3') ? 14 : 15;
            case '2':
                return 16;
            case '5':
                return c1 == '8' ? 12 : 17;
            case '6':
                return 11;
            case '7':
                return (c1 == '5' || c1 == '7') ? 13 : 19;
            case '9':
                return std::strncmp(pszCode, "900", 3) == 0 ? 18 : 19;
            default:
                return 19;
        }
    }
    if (nSetcode == 0) {
        switch (c0) {
            case '0':
                if (c1 == '3' || c1 == '8') return 1;
                if (c1 == '0') return (c2 == '2' || c2 == '3' || c2 == '4') ? 8 : 0;
                return 10;
            case '1': {
                static const int16_t kByC1[9] = {2, 3, 4, 5, 10, 6, 6, 6, 6};
                return (c1 >= '0' && c1 <= '8') ? kByC1[c1 - '0'] : 10;
            }
            case '2':
                return 7;
            case '3':
                return c1 == '0' ? 9 : 10;
            case '4':
            case '8':
                return 21;
            default:
                return 10;
        }
    }
    return 10;
}

float CalcPriceLimit(const char* pszCode, const char* pszName, int16_t nSetcode, bool bUp,
                     int nDecimals, float fClose) {
    return CalcPriceLimitBy(&CalcStockType, pszCode, pszName, nSetcode, bUp, nDecimals, fClose);
}

float CalcPriceLimitBy(StockTypeTable pfnType, const char* pszCode, const char* pszName,
                       int16_t nSetcode, bool bUp, int nDecimals, float fClose) {
    if (pszCode == nullptr) pszCode = "";
    if (pszName == nullptr) pszName = "";
    if (pszName[0] == 'N') return 0.0f;
    const int nScale = nDecimals == 3 ? 1000 : 100;
    double dRate;
    double dDownFactor;
    if (IsTwentyPercentBoard(nSetcode, pszCode)) {
        dRate = 0.2;
        dDownFactor = 0.8;
    } else if (std::strstr(pszName, "ST") != nullptr || pszName[0] == 'S') {
        dRate = 0.05;
        dDownFactor = 0.95;
    } else {
        int nType = pfnType(nSetcode, pszCode);
        if (IsUnlimitedType(nType)) return 0.0f;
        dRate = nType == 21 ? 0.05 : 0.1;
        dDownFactor = nType == 21 ? 0.95 : 0.9;
    }
    int nLimit = 0;
    if (bUp) {
        int nStep = 0;
        if (!RoundHalfUp32(static_cast<double>(fClose) * dRate * nScale, &nStep)) return 0.0f;
        float fLimit = fClose + static_cast<float>(nStep) / static_cast<float>(nScale);
        float fScaled = fLimit * static_cast<float>(nScale);
        if (!RoundHalfUp32(static_cast<double>(fScaled), &nLimit)) return 0.0f;
        return static_cast<float>(nLimit) / static_cast<float>(nScale);
    }
    if (!RoundHalfUp32(static_cast<double>(fClose) * dDownFactor * nScale, &nLimit)) return 0.0f;
    return static_cast<float>(static_cast<double>(nLimit) / nScale);
}

CHQDataService::CHQDataService(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "HQDataService", kServiceHookFirst),
      m_nTarget(0),
      m_nReqNo(0),
      m_nBodyLen(0) {
    std::memset(m_szReq, 0, sizeof(m_szReq));
    if (pClient != nullptr) pClient->AddEventHook(this);
}

CHQDataService::~CHQDataService() = default;

const ServiceClassRecord* CHQDataService::GetClassRecord() {
    return &kHQDataServiceRecord;
}

int CHQDataService::SetOptV(const char* pszKey, va_list args) {
    if (pszKey != nullptr && std::strcmp(pszKey, "RedirectData") == 0) {
        m_nReqNo = va_arg(args, int);
        const char* pszText = va_arg(args, const char*);
        CJsonRef hReq(pszText != nullptr ? JsonParseText(pszText, CP_GBK, CP_GBK) : nullptr);
        if (!hReq.HasValue()) {
            // Json数据解析失败(%s)
            XLOG(XLOG_WARN, 0, "Json\xca\xfd\xbe\xdd\xbd\xe2\xce\xf6\xca\xa7\xb0\xdc(%s)",
                 pszText != nullptr ? pszText : "");
            return -1;
        }
        if (m_nReqNo == 0) {
            m_nReqNo =
                static_cast<uint16_t>(JsonAsInteger(CJsonRef(JsonGetChild(hReq, "req", FALSE))));
        }
        m_nBodyLen =
            m_trans.JsonToReq(hReq, static_cast<uint16_t>(m_nReqNo), m_szReq, sizeof(m_szReq));
        hReq.Reset();
        if (m_nBodyLen < 0) {
            XLOG(XLOG_WARN, 0, "\xca\xfd\xbe\xdd\xd7\xaa\xbb\xbb\xca\xa7\xb0\xdc");  // 数据转换失败
            return -1;
        }
        return 0;
    }
    if (pszKey != nullptr && std::strcmp(pszKey, "Target") == 0) {
        m_nTarget = va_arg(args, int);
        return 0;
    }
    return CDataServiceBase::SetOptV(pszKey, args);
}

int CHQDataService::GetOptV(const char* pszKey, va_list args) {
    if (pszKey != nullptr && std::strcmp(pszKey, "Target") == 0) {
        int* pnTarget = va_arg(args, int*);
        if (pnTarget != nullptr) *pnTarget = m_nTarget;
        return 0;
    }
    if (pszKey != nullptr && std::strcmp(pszKey, "CalcDZT") == 0) {
        const char* pszCode = va_arg(args, const char*);
        const char* pszName = va_arg(args, const char*);
        const char* pszClose = va_arg(args, const char*);
        int nSetcode = va_arg(args, int);
        float* pfUp = va_arg(args, float*);
        float* pfDown = va_arg(args, float*);
        int nDecimals = va_arg(args, int);
        float fClose = pszClose != nullptr ? static_cast<float>(std::atof(pszClose)) : 0.0f;
        if (pfUp != nullptr)
            *pfUp = CalcPriceLimit(pszCode, pszName, static_cast<int16_t>(nSetcode), true,
                                   nDecimals, fClose);
        if (pfDown != nullptr)
            *pfDown = CalcPriceLimit(pszCode, pszName, static_cast<int16_t>(nSetcode), false,
                                     nDecimals, fClose);
        return 0;
    }
    // 不支持Key-->%s
    XLOG(XLOG_WARN, 0, "\xb2\xbb\xd6\xa7\xb3\xd6Key-->%s", pszKey != nullptr ? pszKey : "");
    return 1;
}

int CHQDataService::SendRequest(uint64_t nJobData, const char*, int) {
    const ISessionPtr pSession = TakeSession();
    const IJobPtr pJob = IJobPtr::Adopt(
        pSession != nullptr ? pSession->CreateJob("CTAJob_Redirect", nJobData, kJobPriority)
                            : nullptr);
    CORE_VERIFY_TEXT(pJob != nullptr, "pJob != NULL");
    if (pJob != nullptr) {
        pJob->Set("Target", m_nTarget);
        pJob->Set("ReqNo", m_nReqNo);
        pJob->Set("Body", m_szReq, m_nBodyLen);
        SendJob(pJob.Get(), static_cast<uint64_t>(m_nReqNo));
    }
    return 0;
}

void CHQDataService::PostTranslateError(const char* pszText) {
    PostLocalNotify("{}", "HQDataService", "0", -1, pszText, true);
}

void CHQDataService::OnJobData(IJob* pJob, const char* pszClassName, const char*, const BYTE* pBody,
                               int nLength, uint64_t nValue) {
    if (pszClassName == nullptr || std::strcmp(pszClassName, "CTAJob_Redirect") != 0) return;
    const uint16_t nFuncID = static_cast<uint16_t>(nValue);
    CJsonRef hAns(JsonCreateChild(nullptr, "", JT_OBJECT));
    int nResult = m_trans.AnsToJson(nFuncID, pBody, nLength, hAns);
    if (nResult != 0) {
        hAns.Reset();
        char szText[128];
        if (nResult == -1 &&
            (nFuncID == kMPFuncF10Cfg || nFuncID == kMPFuncF10Txt || nFuncID == kMPFuncInfoTitle ||
             nFuncID == kMPFuncFile || nFuncID == kMPFuncXmlBlock))
            // 应答数据不完整(FuncID=%d): the body is shorter than its head.
            clibSafeSprintf(szText, sizeof(szText),
                            "\xd3\xa6\xb4\xf0\xca\xfd\xbe\xdd\xb2\xbb\xcd\xea\xd5\xfb(FuncID=%d)",
                            nFuncID);
        else
            // 该功能号翻译不存在(FuncID=%d)
            clibSafeSprintf(szText, sizeof(szText),
                            "\xb8\xc3\xb9\xa6\xc4\xdc\xba\xc5\xb7\xad\xd2\xeb\xb2\xbb\xb4\xe6\xd4"
                            "\xda(FuncID=%d)",
                            nFuncID);
        PostTranslateError(szText);
        return;
    }
    DWORD_PTR nJobData = 0;
    pJob->Get("JobData", &nJobData);
    {
        const IMBClientPtr pClient = TakeClient();
        ISession* pSession = pClient != nullptr ? pClient->GetSession() : nullptr;
        if (const IJobPtr pAnswer = IJobPtr::Adopt(
                pSession != nullptr ? pSession->CreateJob("CTAJob_InetTQL", nJobData, kJobPriority)
                                    : nullptr)) {
            pAnswer->Set("Name", "Local:HQDataService");
            TClibStr strText;
            JsonToText(hAns, TRUE, strText);
            pAnswer->Set("Body", strText.Str(), strText.GetLength() + 1);
            SessionMsg msg;
            msg.nKind = SMK_JobAnswer;
            msg.pSession = pSession;
            msg.pJob = pAnswer.Get();
            pSession->PostMsg(msg, 0);
        }
    }
}

}  // namespace qim::mobile
