#include "net/engine/families/TAClientMC.h"
#include "net/engine/base/TABytes.h"

#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/IpAddr.h"
#include "base/sys/Lock.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TAJob.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/families/TAConnJobs.h"
#include "net/engine/families/TAFamilyShared.h"
#include "net/engine/families/TAInetJobs.h"

TA_IMPLEMENT_RTCLASS(CTAIdentityMC, CTAIdentity)
TA_IMPLEMENT_RTCLASS(CTAClientMC, CTAClient)

namespace {

using tafamily::kPasswordArea;
using tafamily::kTextHostOk;

using tabytes::Get16;
using tabytes::Get32;
using tabytes::Put16;
using tabytes::Put32;

constexpr DWORD kInetFamilyParam = 4;
constexpr WORD kCmdLoad = 9900;
constexpr WORD kCmdHeartBeat = 9905;
constexpr WORD kCmdClose = 9906;
constexpr DWORD kLoadQuery = 30;
constexpr DWORD kLoadAnswer = 9;  // up to CUR; the finder wants all 25
constexpr DWORD kFinderAnswer = 25;
constexpr char kTextFinderDone[] =
    "\xb2\xe9\xd5\xd2\xd7\xee\xbf\xec\xcd\xea\xb3\xc9";  // 查找最快完成

}  // namespace

SKEP_TRANSACTION* CTAClientMC::OneByteRequest(CTAPeer* pPeer, DWORD nValue, WORD wCommand) {
    if (pPeer == nullptr) return nullptr;
    SKEP_TRANSACTION* pTrans = pPeer->NewRequest(nValue, wCommand, 0, 0, TACipherMode::kNone);
    if (pTrans == nullptr) return nullptr;
    BYTE* pBody = CTABinaryJob::RequestBody(pPeer, pTrans, 1);
    if (pBody == nullptr) return nullptr;
    pBody[0] = 0;
    CTABinaryJob::SetRequestLength(pTrans, pBody, 1);
    return pTrans;
}

CTAIdentityMC::CTAIdentityMC() {
    TALogPrintf(kTALogDebug, "CTAIdentityMC(),0x%p", static_cast<void*>(this));
}

CTAIdentityMC::~CTAIdentityMC() {
    TALogPrintf(kTALogDebug, "~CTAIdentityMC(),0x%p", static_cast<void*>(this));
}

CTAClientMC::CTAClientMC() {
    m_nFamily = kTAFamilyInet;
    m_nFamilyParam = kInetFamilyParam;
    m_bKind = static_cast<BYTE>(kTAFamilyInet);
    TALogPrintf(kTALogDebug, "CTAClientMC(),0x%p", static_cast<void*>(this));
}

CTAClientMC::~CTAClientMC() {
    TALogPrintf(kTALogDebug, "~CTAClientMC(),0x%p", static_cast<void*>(this));
}

void CTAClientMC::_set(const char* pszKey, va_list args) {
    CAutoLock lock(GetStateLock());
    CTAClient::_set(pszKey, args);
}

void CTAClientMC::_get(const char* pszKey, va_list args) {
    CAutoLock lock(GetStateLock());
    CTAClient::_get(pszKey, args);
}

void CTAClientMC::SetAccountTexts(const char* pszBType, const char* pszAType, const char* pszSID,
                                  const char* pszRYYB, const char* pszLYYB) {
    CRecursiveMutexLock lock(m_stepLock);
    m_strBType = pszBType != nullptr ? pszBType : "";
    m_strAType = pszAType != nullptr ? pszAType : "";
    m_strSID = pszSID != nullptr ? pszSID : "";
    m_strRYYB = pszRYYB != nullptr ? pszRYYB : "";
    m_strLYYB = pszLYYB != nullptr ? pszLYYB : "";
}

TAAccountText CTAClientMC::AccountText(const char* pszPassword) {
    return {m_strBType.c_str(),
            m_strAType.c_str(),
            m_pIdentity != nullptr ? m_pIdentity->GetLoginID() : "",
            m_strSID.c_str(),
            pszPassword,
            m_strRYYB.c_str(),
            m_strLYYB.c_str()};
}

int CTAClientMC::GetStepState() {
    CRecursiveMutexLock lock(m_stepLock);
    return m_nStep;
}

void CTAClientMC::Connect() {
    CRecursiveMutexLock lock(m_stepLock);
    m_nStep = kStepOpening;
    m_bClosing = false;
    m_bStepMode = true;
    StepConnect();
}

void CTAClientMC::Disconnect() {
    if (m_pEngine == nullptr) return;
    {
        CRecursiveMutexLock lock(m_stepLock);
        m_bClosing = true;
    }
    if (CTAOriginJob* pJob = m_pEngine->NewJobOfClass(this, RTCLASS(CTAJob_Close), 0)) {
        pJob->Execute();
        pJob->_release();
    }
}

bool CTAClientMC::IsReady() {
    CRecursiveMutexLock lock(m_stepLock);
    if (m_bClosing) return false;
    if (m_nStep == kStepReady) return true;
    TALogPrintf(kTALogDebug, "CTAClientMC::IsReady() Not");
    if (m_nStep == kStepClosed) {
        m_nStep = kStepOpening;
        StepConnect();
    }
    return false;
}

bool CTAClientMC::StepConnect() {
    if (m_pEngine == nullptr) return false;
    const TARuntimeClass* pClass = nullptr;
    switch (m_nStep) {
        case kStepOpening:
            TALogPrintf(kTALogDebug, "Execute INet::StepConnect CTAJob_Open");
            pClass = RTCLASS(CTAJob_Open);
            break;
        case kStepTouching:
            TALogPrintf(kTALogDebug, "Execute INet::StepConnect CTAJob_InetTouch");
            pClass = RTCLASS(CTAJob_InetTouch);
            break;
        case kStepExchanging:
            TALogPrintf(kTALogDebug, "Execute INet::StepConnect CTAJob_InetSSLShake");
            pClass = RTCLASS(CTAJob_InetSSLShake);
            break;
        case kStepChecking:
            if (m_pIdentity == nullptr || m_pIdentity->GetLoginID()[0] == '\0') {
                m_nStep = kStepReady;
                return true;
            }
            TALogPrintf(kTALogDebug, "Execute INet::StepConnect CTAJob_CheckACC");
            pClass = RTCLASS(CTAJob_CheckACC);
            break;
        case kStepClosing:
            pClass = RTCLASS(CTAJob_Close);
            break;
        default:
            return true;
    }
    CTAOriginJob* pJob = m_pEngine->NewJobOfClass(this, pClass, 0);
    if (pJob == nullptr) return false;
    if (m_nStep == kStepOpening) pJob->Set("UseBalance", 1);
    char szPassword[kPasswordArea] = {};
    if (m_nStep == kStepChecking) {
        int nLength = kPasswordArea - 1;
        m_pIdentity->GetLoginPass(szPassword, &nLength);
        static_cast<CTAJob_CheckACC*>(pJob)->SetAccount(AccountText(szPassword));
    }
    pJob->Execute();
    clibSecureZero(szPassword, sizeof(szPassword));
    pJob->_release();
    return true;
}

bool CTAClientMC::FilterStepJob(CTAOriginJob* pJob) {
    if (!m_bStepMode || pJob == nullptr) return false;
    const TARuntimeClass* const apSteps[kConnectSteps] = {
        RTCLASS(CTAJob_Open), RTCLASS(CTAJob_InetTouch), RTCLASS(CTAJob_InetSSLShake),
        RTCLASS(CTAJob_CheckACC)};
    CRecursiveMutexLock lock(m_stepLock);
    const int nResult = FilterSteps(m_pEngine, pJob, apSteps, m_bClosing, &m_nStep);
    if (nResult == kStepMoved) StepConnect();
    return nResult != kNotStepJob;
}

int CTAClientMC::FilterSteps(CTAEngineBase* pEngine, CTAOriginJob* pJob,
                             const TARuntimeClass* const apSteps[kConnectSteps], bool bStopped,
                             int* pnStep) {
    const TARuntimeClass* pClass = pJob->GetRuntimeClass();
    if (pClass == RTCLASS(CTAJob_Closed)) {
        if (pEngine == nullptr) return kNotStepJob;
        pEngine->CallCheckPoint(pJob);
        if (bStopped) return kNotStepJob;
        *pnStep = kStepClosed;
        return kStepConsumed;
    }
    if (pClass == RTCLASS(CTAJob_Close)) {
        if (*pnStep != kStepClosing) return kNotStepJob;
        *pnStep = kStepClosed;
        return kStepConsumed;
    }
    for (int nStep = 0; nStep < kConnectSteps; ++nStep) {
        if (pClass != apSteps[nStep]) continue;
        if (*pnStep != nStep) return kNotStepJob;
        int nType = 0;
        pJob->Get("ErrType", &nType);
        *pnStep = nType != 0 ? kStepClosing : nStep + 1;
        return kStepMoved;
    }
    return kNotStepJob;
}

void CTAClientMC::FillLoadQuery(BYTE* pBody, const CTAIdentity* pId, const BYTE* pLocal,
                                uint64_t nMac) {
    std::memset(pBody, 0, kLoadQuery);
    WORD wEntry = pId != nullptr ? pId->m_wEntryPointID : 0;
    WORD wType = pId != nullptr ? pId->m_wClientType : 0;
    DWORD nVer = pId != nullptr ? pId->m_nClientVer : 0;
    pBody[0] = static_cast<BYTE>(wEntry);
    pBody[1] = static_cast<BYTE>(wEntry >> 8);
    if (pLocal != nullptr) std::memcpy(pBody + 2, pLocal, 16);
    for (int i = 0; i < 6; ++i)
        pBody[18 + i] = static_cast<BYTE>(nMac >> (8 * i));
    pBody[24] = static_cast<BYTE>(wType);
    pBody[25] = static_cast<BYTE>(wType >> 8);
    for (int i = 0; i < 4; ++i)
        pBody[26 + i] = static_cast<BYTE>(nVer >> (8 * i));
}

bool CTAClientMC::FinderRequestBuilder(const BYTE* pLocal, uint64_t nMac, BYTE* pBuffer,
                                       DWORD nCapacity, WORD* pwCommand, DWORD* pnLength) {
    return BuildFinderRequest(m_pIdentity, pLocal, nMac, pBuffer, nCapacity, pwCommand, pnLength);
}

bool CTAClientMC::FinderAnswerParser(const BYTE* pBody, DWORD nBody, TAFinderResult* pResult) {
    return ParseFinderAnswer(pBody, nBody, pResult);
}

bool CTAClientMC::BuildFinderRequest(const CTAIdentity* pId, const BYTE* pLocal, uint64_t nMac,
                                     BYTE* pBuffer, DWORD nCapacity, WORD* pwCommand,
                                     DWORD* pnLength) {
    if (pBuffer == nullptr || nCapacity < kLoadQuery) return false;
    FillLoadQuery(pBuffer, pId, pLocal, nMac);
    if (pwCommand != nullptr) *pwCommand = kCmdLoad;
    if (pnLength != nullptr) *pnLength = kLoadQuery;
    return true;
}

bool CTAClientMC::ParseFinderAnswer(const BYTE* pBody, DWORD nBody, TAFinderResult* pResult) {
    if (pResult == nullptr) return false;
    pResult->nError = 0;
    std::snprintf(pResult->szStatus, sizeof(pResult->szStatus), "%s", kTextFinderDone);
    if (pBody == nullptr || nBody < kFinderAnswer) return false;
    pResult->bFrontException = pResult->bBackException = false;
    pResult->nBackendDelay = 0;
    pResult->nMax = static_cast<int>(Get32(pBody + 1));
    pResult->nCur = static_cast<int>(Get32(pBody + 5));
    return true;
}

SKEP_TRANSACTION* CTAClientMC::LoaderRequestBuilderAS(CTAPeer* pPeer, DWORD nValue) {
    return BuildLoadRequest(pPeer, nValue, m_pIdentity);
}

SKEP_TRANSACTION* CTAClientMC::BuildLoadRequest(CTAPeer* pPeer, DWORD nValue,
                                                const CTAIdentity* pId) {
    if (pPeer == nullptr) return nullptr;
    SKEP_TRANSACTION* pTrans = pPeer->NewRequest(nValue, kCmdLoad, 0, 0, TACipherMode::kNone);
    if (pTrans == nullptr) return nullptr;
    BYTE* pBody = CTABinaryJob::RequestBody(pPeer, pTrans, kLoadQuery);
    if (pBody == nullptr) return nullptr;
    clibIPAddr local = pPeer->GetLocalAddress();
    FillLoadQuery(pBody, pId, local.b, pPeer->GetLocalMac());
    CTABinaryJob::SetRequestLength(pTrans, pBody, kLoadQuery);
    return pTrans;
}

bool CTAClientMC::ReadLoadAnswer(const BYTE* pBody, DWORD nBody, DWORD* pnCapacity,
                                 DWORD* pnCurrent) {
    if (pBody == nullptr || nBody < kLoadAnswer) return false;
    *pnCapacity = Get32(pBody + 1);
    *pnCurrent = Get32(pBody + 5);
    return true;
}

void CTAClientMC::LoaderAnswerParser(CTAPeer* pPeer, SKEP_MSG* pAnswer,
                                     TAConnectAttempt* pAttempt) {
    ParseLoadAnswer(pPeer, pAnswer, pAttempt);
}

void CTAClientMC::ParseLoadAnswer(CTAPeer* pPeer, SKEP_MSG* pAnswer, TAConnectAttempt* pAttempt) {
    if (pPeer == nullptr || pAnswer == nullptr || pAttempt == nullptr) return;
    DWORD nOption = 0, nBody = 0;
    BYTE *pOption = nullptr, *pBody = nullptr;
    if (!CTAFamily::LocateAnswer(static_cast<int>(pPeer->GetFamily()), pAnswer->m_pBuf,
                                 pAnswer->nLength, &nOption, &nBody, &pOption, &pBody) ||
        !ReadLoadAnswer(pBody, nBody, &pAttempt->nCapacity, &pAttempt->nCurrent)) {
        pAttempt->bSuccess = false;
        pAttempt->nErrType = kTAErrClient;
        pAttempt->nErrCode = kTACodeMalformed;
        std::snprintf(pAttempt->szText, sizeof(pAttempt->szText), "%s", kTATextMalformed);
        return;
    }
    pAttempt->bSuccess = true;
    std::snprintf(pAttempt->szText, sizeof(pAttempt->szText), "%s", kTextHostOk);
    pAttempt->nMetric = 100;
    pAttempt->bException = false;
}

SKEP_TRANSACTION* CTAClientMC::HeartBeatRequestBuilder(CTAPeer* pPeer) {
    return OneByteRequest(pPeer, 0, kCmdHeartBeat);
}

SKEP_TRANSACTION* CTAClientMC::CloseRequestBuilder(CTAPeer* pPeer) {
    return OneByteRequest(pPeer, 0, kCmdClose);
}
