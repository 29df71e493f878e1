#include "net/engine/base/TAPeer.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "base/clib/DateTime.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TAFamily.h"
#include "net/engine/base/TAJob.h"
#include "net/engine/base/TALog.h"
#include "net/transport/skep/SkepTypes.h"

TA_IMPLEMENT_RTCLASS(CTAPeer, CRTObject)

namespace {
constexpr char kTextKillDead[] = "\xc9\xb1\xbd\xa9\xca\xac: 0x%p,%u,%u";  // 杀僵尸
}  // namespace

CTAPeer::CTAPeer() : CSkepPeer(nullptr), m_tLastBeat(static_cast<int64_t>(std::time(nullptr))) {
    TALogPrintf(kTALogDebug, "CTAPeer()");
}

CTAPeer::~CTAPeer() {
    TALogPrintf(kTALogDebug, "~CTAPeer(),%p", static_cast<void*>(this));
}

CTAEngineBase* CTAPeer::Engine() {
    return dynamic_cast<CTAEngineBase*>(m_pCliModel);
}

void CTAPeer::Delete() {
    if (CTAEngineBase* pEngine = Engine()) {
        pEngine->FreeRTObject(this);
    } else {
        delete this;
    }
}

void CTAPeer::SetFamily(DWORD nFamily, DWORD nParam, BYTE bKind) {
    m_nFamily = nFamily;
    m_nFamilyParam = nParam;
    m_bKind = bKind;
}

bool CTAPeer::HasBlowfishKey() {
    CAutoLock lock(&m_csPeer);
    return m_Keys.bBlowfishKey != 0;
}

bool CTAPeer::HasSessionKey() {
    CAutoLock lock(&m_csPeer);
    return m_Keys.bSessionKey != 0;
}

int CTAPeer::ChooseCipher(int nCipherMode) {
    if (nCipherMode <= 0) return SKEPB_PLAIN;
    if (nCipherMode >= 2 && HasSessionKey()) return SKEPB_SESSION;
    return HasBlowfishKey() ? SKEPB_BLOWFISH : SKEPB_PLAIN;
}

SKEP_TRANSACTION* CTAPeer::NewRequest(DWORD nValue, WORD wCommand, int nBufferClass,
                                      DWORD nOptionLength, TACipherMode eCipherMode) {
    SKEP_TRANSACTION* pTrans = CSkepPeer::NewRequest(nValue);
    if (pTrans == nullptr) return nullptr;
    CLIB_VERIFY_TEXT(pTrans->m_pReqMsg != nullptr, "pTransaction->m_pReqMsg!=NULL");
    CLIB_VERIFY_TEXT(pTrans->m_pAnsMsg != nullptr, "pTransaction->m_pAnsMsg!=NULL");
    SKEP_MSG* pReq = pTrans->m_pReqMsg;
    if (pReq == nullptr || pTrans->m_pAnsMsg == nullptr ||
        !m_pCliModel->MoveMsgBuffer(pReq, nBufferClass, 0) || pReq->m_pBuf == nullptr) {
        m_pCliModel->ReleaseMessage(pTrans);
        return nullptr;
    }
    int nCipher = ChooseCipher(static_cast<int>(eCipherMode));
    std::memset(pReq->m_pBuf, 0, pReq->nCapacity);
    pReq->wPacket = wCommand;  // the answer's expected command
    pReq->nLength = 0;
    pTrans->m_pAnsMsg->nLength = 0;
    if (!CTAFamily::BuildRequestHeader(static_cast<int>(m_nFamily), pReq->m_pBuf, pReq->nCapacity,
                                       m_bKind, nCipher, pTrans->nTransId, nOptionLength,
                                       wCommand)) {
        m_pCliModel->ReleaseMessage(pTrans);
        return nullptr;
    }
    return pTrans;
}

void CTAPeer::FreeTransaction(SKEP_TRANSACTION* pTrans) {
    if (pTrans != nullptr && m_pCliModel != nullptr) m_pCliModel->ReleaseMessage(pTrans);
}

BOOL CTAPeer::EncodeRequest(SKEP_TRANSACTION* pTrans, SKEP_MSG* pMsg) {
    int nFamily = static_cast<int>(m_nFamily);
    if (nFamily == kTAFamilyHttp) return TRUE;  // its jobs write the message whole
    TARequestInfo info;
    if (pMsg == nullptr || pMsg->m_pBuf == nullptr ||
        !CTAFamily::GetRequestHeaderInfo(nFamily, pMsg->m_pBuf, pMsg->nLength, &info)) {
        return FALSE;
    }
    DWORD nPrefix = info.nHeaderLength + info.nOptionLength;
    if (pMsg->nLength < nPrefix || pMsg->nCapacity < pMsg->nLength) return FALSE;
    DWORD nBody = pMsg->nLength - nPrefix;
    if (nBody > 0xFFFF) return FALSE;
    CAutoLock lock(&m_csPeer);
    int nCompress = 0, nCipher = info.nCipher, nCoded = 0;
    if (!EncodeBody(pMsg->m_pBuf + nPrefix, static_cast<int>(nBody),
                    static_cast<int>(pMsg->nCapacity - nPrefix), pTrans->wFlags, &nCompress,
                    &nCipher, &nCoded) ||
        nCoded < 0 || nCoded > 0xFFFF) {
        return FALSE;
    }
    if (!CTAFamily::SetPacketFlags(
            nFamily, pMsg->m_pBuf, pMsg->nLength, nCompress, nCipher, static_cast<DWORD>(nCoded),
            nBody, static_cast<BYTE>(pMsg->nPacketValue), static_cast<BYTE>(pMsg->nStep))) {
        return FALSE;
    }
    pMsg->nLength = nPrefix + static_cast<DWORD>(nCoded);
    return TRUE;
}

BOOL CTAPeer::DecodeAnswer(SKEP_TRANSACTION*, SKEP_MSG* pMsg) {
    int nFamily = static_cast<int>(m_nFamily);
    TAAnswerInfo info;
    if (pMsg == nullptr || pMsg->m_pBuf == nullptr ||
        !CTAFamily::ParseAnswerHeader(nFamily, pMsg->m_pBuf, pMsg->nLength, &info)) {
        return FALSE;
    }
    if (nFamily == kTAFamilyHttp) return TRUE;  // its jobs read the message
    DWORD nPrefix = info.nHeaderLength + info.nOptionLength;
    if (pMsg->nLength < nPrefix + info.nPackedLength) return FALSE;
    // Room for the larger of both lengths and the zero the job writes
    // behind the body.
    DWORD nNeed = nPrefix + std::max(info.nRawLength, info.nPackedLength) + 1;
    if (nNeed > pMsg->nCapacity && !m_pCliModel->GrowMsgBuffer(pMsg, nNeed, pMsg->nLength)) {
        return FALSE;
    }
    int nDecoded = 0;
    if (info.nPackedLength != 0) {
        CAutoLock lock(&m_csPeer);
        if (!DecodeBody(pMsg->m_pBuf + nPrefix, static_cast<int>(info.nPackedLength),
                        static_cast<int>(pMsg->nCapacity - nPrefix - 1), info.nCompress,
                        info.nCipher, &nDecoded)) {
            return FALSE;
        }
    }
    // A body shorter than the header says would leave bytes of no meaning.
    if (nDecoded < 0 || static_cast<DWORD>(nDecoded) < info.nRawLength || nDecoded > 0xFFFF) {
        return FALSE;
    }
    CTAFamily::SetDecodedLength(nFamily, pMsg->m_pBuf, pMsg->nLength, static_cast<DWORD>(nDecoded));
    pMsg->nLength = nPrefix + static_cast<DWORD>(nDecoded);
    return TRUE;
}

DWORD CTAPeer::GetPacketSize(DWORD nCapacity, const BYTE* pBuffer, DWORD nHeld) {
    return CTAFamily::GetPacketLength(static_cast<int>(m_nFamily), nCapacity, pBuffer, nHeld);
}

BOOL CTAPeer::MatchPacket(SKEP_TRANSACTION* pRecv, SKEP_TRANSACTION** ppTrans, WORD* pwPacket,
                          int* pnValue, DWORD* pnStep) {
    SKEP_MSG* pMsg = pRecv != nullptr ? pRecv->m_pAnsMsg : nullptr;
    TAAnswerClass cls;
    if (pMsg == nullptr ||
        !CTAFamily::ClassifyAnswer(static_cast<int>(m_nFamily), pMsg->m_pBuf, pMsg->nReady, &cls)) {
        return FALSE;
    }
    *pwPacket = cls.wCommand;
    *pnValue = cls.bSubType;
    *pnStep = cls.bFragment;
    *ppTrans =
        cls.nTransId != 0 ? FindWaiting(cls.nTransId, cls.bFragment >= kTALastFragment) : nullptr;
    return TRUE;
}

void CTAPeer::RunServerJob(const TARuntimeClass* pClass, SKEP_TRANSACTION* pTrans,
                           SKEP_MSG* pAnswer) {
    CTAEngineBase* pEngine = Engine();
    const platform::TCountedRef<CSkepClient> client = HoldClient();
    if (!client) return;
    CTAClient* pClient = dynamic_cast<CTAClient*>(client.Get());
    const bool bCurrent = client->HoldPeer(nullptr).Get() == this;
    if (bCurrent && pClient != nullptr && pEngine != nullptr && pClass != nullptr) {
        if (CTAOriginJob* pJob = pEngine->NewJobOfClass(pClient, pClass, 0)) {
            pJob->OnServerTransaction(pTrans, pAnswer);
            pJob->CSkepJob::Release(nullptr, 0);
        }
    }
}

void CTAPeer::OnTransaction(IThdCtx*, CSkepPeer*, SKEP_TRANSACTION* pTrans) {
    CTAEngineBase* pEngine = Engine();
    if (pTrans == nullptr || pEngine == nullptr) return;
    if (pTrans->nKind == SKEPK_ESTABLISHED) {
        RunServerJob(pEngine->FindJobClass("CTAJob_Closed"), pTrans, nullptr);
    } else if (pTrans->nKind == SKEPK_UNMATCHED && pTrans->m_pAnsMsg != nullptr) {
        SKEP_MSG* pAnswer = pTrans->m_pAnsMsg;
        const TARuntimeClass* pClass = pEngine->FindPushingJobClass(
            m_nFamily, static_cast<BYTE>(pAnswer->nPacketValue), pAnswer->wPacket);
        RunServerJob(pClass, pTrans, pAnswer);
    }
}

CTAPeer::HeartBeatTick CTAPeer::DecideHeartBeat(const TAHeartBeatSettings& settings, int64_t nNowMs,
                                                int64_t nLastSendMs, int64_t nLastReceiveMs,
                                                int64_t nLastBeatSec, int nInFlight) {
    int64_t nSpan = settings.nTimeSpan;
    HeartBeatTick tick{};
    tick.bDue = settings.bOnIdle ? nNowMs - nLastSendMs >= nSpan * 1000
                                 : nNowMs / 1000 - nLastBeatSec >= nSpan;
    if (settings.bJustNoQueue && nInFlight > 0) tick.bDue = false;
    tick.bDead = !settings.bInetDebug && nNowMs - nLastReceiveMs >= nSpan * 2000 + 1000;
    return tick;
}

void CTAPeer::OnHeartBeatTimer(void* pArg) {
    CSkepPeer::OnHeartBeatTimer(pArg);
    CTAEngineBase* pEngine = Engine();
    if (pEngine == nullptr) return;
    const TAHeartBeatSettings settings = pEngine->m_HeartBeat;
    int64_t nNow = clibGetTimeMs();
    int64_t nLastSend = 0, nLastReceive = 0;
    {
        CAutoLock lock(&m_csPeer);
        nLastSend = m_tLastSend;
        nLastReceive = m_tLastReceive;
    }
    HeartBeatTick tick = DecideHeartBeat(settings, nNow, nLastSend, nLastReceive, m_tLastBeat,
                                         GetWaitingCount() + GetQueuedCount());
    TALogPrintf(kTALogDebug, "CTAPeer::OnHeartBeatTimer(),%d", tick.bDue ? 1 : 0);
    platform::TCountedRef<CSkepClient> client = HoldClient();
    CTAClient* pClient = dynamic_cast<CTAClient*>(client.Get());
    if (tick.bDue && pClient != nullptr) {
        const bool bCurrent = pClient->HoldPeer(nullptr).Get() == this;
        if (bCurrent && m_nBeatsInFlight.fetch_add(1) != 0) {
            --m_nBeatsInFlight;  // one heartbeat at a time
        } else if (bCurrent) {
            m_tLastBeat = nNow / 1000;
            TALogPrintf(
                kTALogDebug, "CTAPeer::OnHeartBeatTimer(),0x%p,0x%p,%d", static_cast<void*>(this),
                static_cast<void*>(static_cast<qim::verav::IClient*>(pClient)), settings.nTimeSpan);
            CTAOriginJob* pJob = pEngine->NewJobOfClass(
                pClient, pEngine->FindJobClass("CTAJob_HeartBeat"), SKEPJOB_ASYNC);
            if (pJob != nullptr) {
                pJob->Execute();
                pJob->CSkepJob::Release(nullptr, 0);
            } else {
                // No job will end this heartbeat: the next tick may start one.
                --m_nBeatsInFlight;
            }
        }
    }
    client.Reset();
    if (tick.bDead) {
        TALogPrintf(kTALogDebug, kTextKillDead, static_cast<void*>(pClient),
                    static_cast<unsigned>(nNow - nLastReceive),
                    static_cast<unsigned>(settings.nTimeSpan * 1000 + 5000));
        Close(kDeadType, kDeadCode, nullptr, FALSE);
    }
}
