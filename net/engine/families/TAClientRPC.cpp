#include "net/engine/families/TAClientRPC.h"

#include <cstring>

#include "base/sys/Lock.h"
#include "net/engine/base/TAEngineBase.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TAJob.h"
#include "net/engine/base/TALog.h"
#include "net/engine/base/TAPeer.h"
#include "net/engine/families/TAClientMC.h"
#include "net/engine/families/TAConnJobs.h"
#include "net/engine/families/TAFamilyShared.h"
#include "net/engine/families/TARpcJobs.h"

TA_IMPLEMENT_RTCLASS(CTAIdentityRPC, CTAIdentity)
TA_IMPLEMENT_RTCLASS(CTAClientRPC, CTAClient)

namespace {

using tafamily::IsKey;
constexpr DWORD kRpcFamilyParam = 4;
constexpr WORD kCmdHeartBeat = 4560;
constexpr WORD kCmdClose = 9906;

}  // namespace

CTAIdentityRPC::CTAIdentityRPC() {
    TALogPrintf(kTALogDebug, "CTAIdentityRPC(),0x%p", static_cast<void*>(this));
}

CTAIdentityRPC::~CTAIdentityRPC() {
    TALogPrintf(kTALogDebug, "~CTAIdentityRPC(),0x%p", static_cast<void*>(this));
}

CTAClientRPC::CTAClientRPC() {
    m_nFamily = kTAFamilyInet;
    m_nFamilyParam = kRpcFamilyParam;
    m_bKind = static_cast<BYTE>(kTAFamilyInet);
    TALogPrintf(kTALogDebug, "CTAClientRPC(),0x%p", static_cast<void*>(this));
}

CTAClientRPC::~CTAClientRPC() {
    TALogPrintf(kTALogDebug, "~CTAClientRPC(),0x%p", static_cast<void*>(this));
}

void CTAClientRPC::_set(const char* pszKey, va_list args) {
    CAutoLock lock(GetStateLock());
    if (IsKey(pszKey, "ServerID")) {
        m_nServerID = va_arg(args, DWORD);
    } else if (IsKey(pszKey, "Domain")) {
        const char* psz = va_arg(args, const char*);
        m_strDomain = psz != nullptr ? psz : "";
    } else {
        CTAClient::_set(pszKey, args);
    }
}

void CTAClientRPC::_get(const char* pszKey, va_list args) {
    CAutoLock lock(GetStateLock());
    TALogPrintf(kTALogDebug, "CTAClientRPC::_get, %s", pszKey != nullptr ? pszKey : "");
    if (IsKey(pszKey, "ServerID")) {
        if (DWORD* p = va_arg(args, DWORD*)) *p = m_nServerID;
    } else {
        CTAClient::_get(pszKey, args);
    }
}

void CTAClientRPC::CopySettings(const CTAClientRPC& other) {
    m_nServerID = other.m_nServerID;
    m_strDomain = other.m_strDomain;
    m_bPartition = other.m_bPartition;
    m_bMSFlag = other.m_bMSFlag;
    m_bFromExtern = other.m_bFromExtern;
}

int CTAClientRPC::GetStepState() {
    CRecursiveMutexLock lock(m_stepLock);
    return m_nStep;
}

void CTAClientRPC::Connect() {
    CRecursiveMutexLock lock(m_stepLock);
    m_nStep = kStepOpening;
    m_bStopped = false;
    m_bStepMode = true;
    StepConnect();
}

void CTAClientRPC::Disconnect() {
    if (m_pEngine == nullptr) return;
    CRecursiveMutexLock lock(m_stepLock);
    m_bStopped = true;
}

bool CTAClientRPC::IsReady() {
    CRecursiveMutexLock lock(m_stepLock);
    if (m_bStopped) return false;
    if (m_nStep == kStepReady) return true;
    TALogPrintf(kTALogDebug, "CTAClientRPC::IsReady() Not");
    if (m_nStep == kStepIdle) {
        m_nStep = kStepOpening;
        StepConnect();
    }
    return false;
}

bool CTAClientRPC::StepConnect() {
    if (m_pEngine == nullptr) return false;
    const TARuntimeClass* pClass = nullptr;
    switch (m_nStep) {
        case kStepOpening:
            pClass = RTCLASS(CTAJob_Open);
            break;
        case kStepTouching:
            pClass = RTCLASS(CTAJob_RPCTouch);
            break;
        case kStepSessionKey:
            pClass = RTCLASS(CTAJob_RPCSessionKey);
            break;
        case kStepLogin:
            pClass = RTCLASS(CTAJob_RPCLogin);
            break;
        case kStepClosing:
            pClass = RTCLASS(CTAJob_Close);
            break;
        default:
            return true;
    }
    CTAOriginJob* pJob = m_pEngine->NewJobOfClass(this, pClass, 0);
    if (pJob == nullptr) {
        // Back to idle, so that the next readiness check tries again.
        TALogPrintf(kTALogError, "RPC::StepConnect %s not created", pClass->pszClassName);
        m_nStep = kStepIdle;
        return false;
    }
    if (m_nStep == kStepOpening) pJob->Set("UseBalance", 1);
    pJob->Execute();
    TALogPrintf(kTALogDebug, "Execute RCP::StepConnect %s", pClass->pszClassName);
    pJob->_release();
    return true;
}

bool CTAClientRPC::FilterStepJob(CTAOriginJob* pJob) {
    if (pJob == nullptr) return false;
    const TARuntimeClass* pClass = pJob->GetRuntimeClass();
    if (pClass == RTCLASS(CTAJob_RPCInvoke)) {
        if (m_pEngine != nullptr) static_cast<CTAJob_RPCInvoke*>(pJob)->ReleaseCall(m_pEngine);
        return false;
    }
    if (!m_bStepMode) return false;
    const TARuntimeClass* const apSteps[CTAClientMC::kConnectSteps] = {
        RTCLASS(CTAJob_Open), RTCLASS(CTAJob_RPCTouch), RTCLASS(CTAJob_RPCSessionKey),
        RTCLASS(CTAJob_RPCLogin)};
    CRecursiveMutexLock lock(m_stepLock);
    const int nResult = CTAClientMC::FilterSteps(m_pEngine, pJob, apSteps, m_bStopped, &m_nStep);
    if (nResult == CTAClientMC::kStepMoved) StepConnect();
    return nResult != CTAClientMC::kNotStepJob;
}

bool CTAClientRPC::FinderRequestBuilder(const BYTE* pLocal, uint64_t nMac, BYTE* pBuffer,
                                        DWORD nCapacity, WORD* pwCommand, DWORD* pnLength) {
    return CTAClientMC::BuildFinderRequest(m_pIdentity, pLocal, nMac, pBuffer, nCapacity, pwCommand,
                                           pnLength);
}

bool CTAClientRPC::FinderAnswerParser(const BYTE* pBody, DWORD nBody, TAFinderResult* pResult) {
    return CTAClientMC::ParseFinderAnswer(pBody, nBody, pResult);
}

SKEP_TRANSACTION* CTAClientRPC::LoaderRequestBuilderAS(CTAPeer* pPeer, DWORD nValue) {
    return CTAClientMC::BuildLoadRequest(pPeer, nValue, m_pIdentity);
}

void CTAClientRPC::LoaderAnswerParser(CTAPeer* pPeer, SKEP_MSG* pAnswer,
                                      TAConnectAttempt* pAttempt) {
    CTAClientMC::ParseLoadAnswer(pPeer, pAnswer, pAttempt);
}

SKEP_TRANSACTION* CTAClientRPC::HeartBeatRequestBuilder(CTAPeer* pPeer) {
    return CTAClientMC::OneByteRequest(pPeer, 0, kCmdHeartBeat);
}

SKEP_TRANSACTION* CTAClientRPC::CloseRequestBuilder(CTAPeer* pPeer) {
    return CTAClientMC::OneByteRequest(pPeer, 0, kCmdClose);
}
