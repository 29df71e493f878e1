#include "SessionManager/DataService_FWPush.h"

#include <cstring>

#include "SessionManager/SessionManager.h"
#include "SessionManager/XLog.h"
#include "base/clib/JsonEscape.h"
#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "net/engine/base/TAInterfaces.h"

namespace qim::mobile {

namespace {

constexpr int kReceiptPushType = 105;

const ServiceClassRecord kRecord = {"CPushMsgBackSvc", "PushMsgBackSvc",
                                    &CreateServiceOf<CPushMsgBackSvc>};

}  // namespace

const ServiceClassRecord* CPushMsgBackSvc::GetClassRecord() {
    return &kRecord;
}

CPushMsgBackSvc::CPushMsgBackSvc(IMBClient* pClient, IAppCore* pAppCore)
    : CDataServiceBase(pClient, pAppCore, "PushMsgBackSvc", kServiceHookMiddle) {
    if (pAppCore != nullptr) pAppCore->AddGlobalEventHook(this);
}

CPushMsgBackSvc::~CPushMsgBackSvc() {
    if (GetAppCore() != nullptr) GetAppCore()->DelGlobalEventHook(this);
}

std::string CPushMsgBackSvc::ReceiptBody(const char* pData, int nLength) {
    if (pData == nullptr || nLength <= 0) return {};
    CJsonRef hPush(JsonParseBuffer(pData, nLength, CP_GBK, CP_GBK));
    if (hPush == nullptr) return {};
    std::string out;
    CJsonRef hType(JsonGetType(hPush) == JT_OBJECT ? JsonGetChild(hPush, "recv_type", FALSE)
                                                   : nullptr);
    // Only the number 1 asks for a receipt.
    const char* pszType =
        hType != nullptr && JsonGetType(hType) == JT_NUMBER ? JsonGetText(hType, TRUE) : nullptr;
    if (pszType != nullptr && std::strcmp(pszType, "1") == 0) {
        CJsonRef hContent(JsonGetChild(hPush, "content", FALSE));
        TClibStr strObject;
        const char* pszId = "";
        const int nType = hContent != nullptr ? JsonGetType(hContent) : JT_NULL;
        if (nType == JT_OBJECT || nType == JT_ARRAY) {
            JsonToText(hContent, TRUE, strObject);
            pszId = strObject.Str();
        } else if (hContent != nullptr && nType != JT_NULL) {
            pszId = JsonGetText(hContent, TRUE);
        }
        // The compact form the core's writer gives [{"msg_id": text}],
        // written directly, the id escaped in place (6 bytes at most each).
        static constexpr char kHead[] = "[{\"msg_id\": \"";
        static constexpr char kTail[] = "\"}]";
        const int nId = static_cast<int>(std::strlen(pszId));
        const size_t nHead = sizeof(kHead) - 1;
        out.resize(nHead + static_cast<size_t>(nId) * 6 + 16);
        std::memcpy(out.data(), kHead, nHead);
        const int nEscaped = clibJsonEscapeN(pszId, nId, out.data() + nHead,
                                             static_cast<int>(out.size() - nHead), CP_GBK);
        if (nEscaped >= 0) {
            out.resize(nHead + static_cast<size_t>(nEscaped));
            out.append(kTail, sizeof(kTail) - 1);
        } else {
            out.clear();
        }
    }
    return out;
}

int CPushMsgBackSvc::OnJobAns(ISession* pSession, HookEvent* pEvent) {
    if (pSession == nullptr || pEvent == nullptr || pEvent->pJob == nullptr ||
        pEvent->nKind != SMK_Push)
        return CDataServiceBase::OnJobAns(pSession, pEvent);
    const ISessionPtr held = ISessionPtr::Share(pSession);
    qim::verav::IJob* pPush = pEvent->pJob;
    // The service follows the last session that delivered a push.
    if (const ISessionPtr pCur = TakeSession()) {
        if (pCur != pSession) {
            if (IMBClient* pClient = GetAppCore()->FindClientBySession(pSession))
                SetOpt("SetCurClient", pClient);
        }
    } else if (IMBClient* pClient = GetAppCore()->FindClientBySession(pSession)) {
        SetOpt("SetCurClient", pClient);
    }
    int nPushType = 0;
    pPush->Get("PushType", &nPushType);
    if (nPushType == kReceiptPushType) {
        const BYTE* pData = nullptr;
        DWORD nData = 0;
        pPush->Get("PushBody", &pData, &nData);
        const std::string strBody =
            ReceiptBody(reinterpret_cast<const char*>(pData), static_cast<int>(nData));
        if (!strBody.empty()) {
            if (const IJobPtr pJob =
                    IJobPtr::Adopt(pSession->CreateJob("CTAJob_InetTQL", GetJobData(), 5))) {
                pJob->Set("Name", "CMS.1040");
                pJob->Set("Body", strBody.data(), static_cast<int>(strBody.size()));
                SendJob(pJob.Get(), 0);
            }
        }
    }
    return CDataServiceBase::OnJobAns(pSession, pEvent);
}

}  // namespace qim::mobile
