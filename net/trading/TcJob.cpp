#include "net/trading/TcJob.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "base/clib/Alloc.h"
#include "base/clib/CodePage.h"
#include "base/clib/DateTime.h"
#include "base/clib/IpAddr.h"
#include "base/clib/Sequence.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"
#include "data/ix/IXCommon.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TALog.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcDict.h"
#include "net/trading/TcErrors.h"
#include "net/trading/TcJobTexts.h"
#include "net/trading/TcParameterSet.h"
#include "net/trading/TcPeer.h"

namespace {

constexpr char kDefaultBuildText[] = "5,Jan 12 2021,10:05:33,std.macosx.x64.shared";
constexpr DWORD kMaxRawBody = 4079;
constexpr int kTextSize = 260;

using tabytes::Get16;
using tabytes::Put32;

// A field of n bytes, least significant first, through the bounded cursor.
void WriteLe(CSequence& out, DWORD dwValue, UINT n) {
    BYTE ab[4];
    Put32(ab, dwValue);
    out.Write(ab, n);
}

// A request not yet sent: it goes back to its peer when the guard ends
// unless it was handed on to be sent.
class CUnsentRequest {
public:
    CUnsentRequest(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) : m_pPeer(pPeer), m_pTrans(pTrans) {}
    ~CUnsentRequest() {
        if (m_pTrans != nullptr) m_pPeer->ReleaseRequest(m_pTrans);
    }
    CUnsentRequest(const CUnsentRequest&) = delete;
    CUnsentRequest& operator=(const CUnsentRequest&) = delete;
    SKEP_TRANSACTION* Get() const { return m_pTrans; }
    SKEP_TRANSACTION* Hand() { return std::exchange(m_pTrans, nullptr); }

private:
    CTcPeer* m_pPeer;
    SKEP_TRANSACTION* m_pTrans;
};

// Whether the set holds a protected text that is not empty.
bool HasProtectedParams(const CTcParameterSet* pParams) {
    if (pParams == nullptr) return false;
    const BYTE* pPos = pParams->GetBuffer();
    while (pPos != nullptr) {
        const BYTE* pItem = pPos;
        WORD wID = 0;
        if (!pParams->GetNextItem(pPos, &wID)) break;
        WORD wHead = Get16(pItem);
        WORD wLength = Get16(pItem + 4);
        if ((wHead & 0xFF) == TCPARAM_STRING && (wHead & 0x100) != 0 && wLength > 1 &&
            pItem[kTcParamHeadSize] != 0) {
            return true;
        }
    }
    return false;
}

// The command a step's request carries, for answers whose request message
// has gone.
WORD CommandOfStep(DWORD dwStep, WORD wRaw) {
    switch (dwStep) {
        case kTcStepServerInfo:
            return kTcCmdServerInfo;
        case kTcStepKeyExchange:
            return kTcCmdKeyExchange;
        case kTcStepLogin:
            return kTcCmdLogin;
        case kTcStepDictInfo:
            return kTcCmdDictInfo;
        case kTcStepDictData:
            return kTcCmdDictData;
        case kTcStepSimpCall:
            return kTcCmdSimpCall;
        case kTcStepHeartBeat:
            return kTcCmdHeartBeat;
        case kTcStepRawCall:
            return wRaw;
        default:
            return kTcCmdFuncCall;
    }
}

}  // namespace

// --- Construction -----------------------------------------------------------

CTcJob::CTcJob(CTcClient* pClient, DWORD dwCreator, int nType, int nSessionFlags,
               const CTcParameterSet* pParams, DWORD_PTR nUserValue, DWORD dwTradingFlags)
    : CSkepJob(pClient != nullptr ? pClient->GetCliModel() : nullptr, nType, nSessionFlags,
               nUserValue),
      m_pModel(pClient != nullptr ? pClient->GetCliModel() : nullptr),
      m_pTcClient(pClient),
      m_dwCreator(dwCreator),
      m_dwJobSerial(m_pModel != nullptr ? m_pModel->NewJobSerial() : 0),
      m_dwFlags(dwTradingFlags) {
    clibInitCriticalSection(TRUE, &m_csJob);
    TALogPrintf(kTALogDebug, "CTcJob(),0x%p", static_cast<void*>(this));
    if (pParams != nullptr) m_Params.CopyFrom(pParams);
    if (pClient != nullptr) SetCaller(pClient, pClient->HoldTcPeer().Get());
    if ((m_dwFlags & kTcFlagNoRun) == 0) Run();
}

CTcJob::CTcJob(CTcClient* pClient, DWORD dwCreator, BYTE cFuncType, WORD wFuncID, int nSessionFlags,
               const CTcParameterSet* pParams, DWORD_PTR nUserValue, DWORD dwTradingFlags)
    : CTcJob(pClient, dwCreator,
             (dwTradingFlags & kTcFlagRaw) != 0      ? kTcJobRawCall
             : (dwTradingFlags & kTcFlagSimple) != 0 ? kTcJobSimpCall
                                                     : kTcJobFuncCall,
             nSessionFlags, pParams, nUserValue, dwTradingFlags | kTcFlagNoRun) {
    m_cFuncType = cFuncType;
    m_wFuncID = wFuncID;
    m_dwFlags = dwTradingFlags;
    if ((m_dwFlags & kTcFlagNoRun) == 0) Run();
}

CTcJob::CTcJob(CTcClient* pClient, BYTE* pMsg, DWORD dwLength)
    : CTcJob(pClient, 0, kTcJobPushed, 0, nullptr, 0, kTcFlagNoRun | kTcFlagOwnJob) {
    m_nHold = -1;
    TcPushedAnswer answer;
    if (TcParsePushedAnswer(pMsg, dwLength, &answer) != 0) {
        SetErrorInfo(kTcErrClient, kTcCodeBadLength, "%s", kTcTextBadLength);
        return;
    }
    m_cFuncType = answer.cFuncType;
    m_wFuncID = static_cast<WORD>(answer.wStructID - 1);
    m_Result.Reset(kTcStepPushed, m_cFuncType, m_wFuncID, nullptr);
    m_pDict = pClient != nullptr ? pClient->GetFuncDict(m_cFuncType) : nullptr;
    CIXCommon ix(m_pDict != nullptr ? &m_pDict->Dict() : nullptr,
                 m_pDict != nullptr ? &m_pDict->Cache() : nullptr);
    DWORD dwText = answer.dwLength;
    if (answer.pData[dwText - 1] == 0) --dwText;
    if (m_pDict == nullptr ||
        !ix.CreateStructToNodeRead(answer.wStructID, reinterpret_cast<char*>(answer.pData),
                                   dwText)) {
        SetErrorInfo(kTcErrClient, kTcCodeNoStruct, kTcTextNoDict, m_cFuncType, answer.wStructID);
        return;
    }
    char szMessage[1024];
    if (ix.GetReturnNo() < 0) {
        ix.GetErrmsg(szMessage, sizeof(szMessage));
        SetErrorInfo(kTcErrReturnNo, ix.GetReturnNo(), "%s", szMessage);
        return;
    }
    m_Result.AppendAnswer(&ix, true, nullptr);
    if (m_Result.GetReturnNo() < 0) {
        m_Result.GetErrmsg(szMessage, sizeof(szMessage));
        SetErrorInfo(kTcErrReturnNo, m_Result.GetReturnNo(), "%s", szMessage);
    }
}

CTcJob::~CTcJob() {
    TALogPrintf(kTALogDebug, "~CTcJob(),0x%p", static_cast<void*>(this));
    ReleaseProbes(nullptr);
    if (m_pDict != nullptr) m_pDict->Release();
    SetCaller(nullptr, nullptr);
    DeleteCriticalSection(&m_csJob);
}

CTcClient* CTcJob::GetTcClient() const {
    return m_pTcClient;
}

CTcPeer* CTcJob::GetTcPeer() const {
    return static_cast<CTcPeer*>(m_pPeer);
}

void CTcJob::SetParams(const CTcParameterSet* pParams) {
    if (pParams != nullptr) m_Params.CopyFrom(pParams);
}

bool CTcJob::SetJobLong(int nIndex, DWORD dwValue) {
    if (nIndex != 0) return false;
    m_dwJobLong = dwValue;
    return true;
}

DWORD CTcJob::GetJobLong(int nIndex) const {
    return nIndex == 0 ? m_dwJobLong : 0;
}

void CTcJob::SetJobText(const char* pszText) {
    std::snprintf(m_szJobText, sizeof(m_szJobText), "%s", pszText != nullptr ? pszText : "");
    FireJobEvent(2);
}

void CTcJob::FireJobEvent(int nEvent) {
    if (m_pModel == nullptr) return;
    TcEventArgs args = {{m_cFuncType, m_wFuncID, 0, 0}, m_szJobText, &m_Params};
    m_pModel->FireEvent(this, nEvent, &args);
}

// --- Run ----------------------------------------------------------------------

void CTcJob::BeginStep() {
    CTcClient* pClient = GetTcClient();
    if (pClient == nullptr) return;
    const platform::TCountedRef<CTcClient> client =
        platform::TCountedRef<CTcClient>::Share(pClient);
    CAutoLock lock(pClient->GetClientLock());
    if (m_nHold >= 0) ++m_nHold;
}

void CTcJob::Run() {
    CTcClient* pClient = GetTcClient();
    if (pClient == nullptr) {
        if (m_nHold > 0 && --m_nHold == 0)
            CompleteCommError(kTcCodeCommFault, "%s", kTcTextCommFault);
        return;
    }
    // The client and the job live through the run.
    const platform::TCountedRef<CTcClient> client =
        platform::TCountedRef<CTcClient>::Share(pClient);
    const platform::TCountedRef<CTcJob> self = platform::TCountedRef<CTcJob>::Share(this);
    if (IsCallJob()) {
        CAutoLock jobLock(&m_csJob);
        {
            CAutoLock lock(pClient->GetClientLock());
            m_bDeferSend = true;
            if (m_nHold > 0 && --m_nHold == 0) Work();
            m_bDeferSend = false;
        }
        FlushDeferredSend();
    } else {
        CAutoLock lock(pClient->GetClientLock());
        if (m_nHold > 0 && --m_nHold == 0) Work();
    }
}

bool CTcJob::IsCallJob() const {
    return m_nJobType == kTcJobRawCall || m_nJobType == kTcJobSimpCall ||
           m_nJobType == kTcJobFuncCall;
}

void CTcJob::SendOrDefer(SKEP_TRANSACTION* pTrans, CTcPeer* pPeer) {
    if (!IsCallJob()) {
        SendTransaction(pTrans, pPeer, 0);
        return;
    }
    // A call builds its requests in its run or its answer work, which hold
    // its lock already: taken again here (it is recursive), never first.
    CAutoLock jobLock(&m_csJob);
    if (!m_bDeferSend) {
        SendTransaction(pTrans, pPeer, 0);
        return;
    }
    // One request at a time per call; an earlier one still waiting goes now.
    FlushDeferredSend();
    m_pDeferredTrans = pTrans;
    m_deferredPeer = platform::TCountedRef<CTcPeer>::Share(pPeer);
}

void CTcJob::FlushDeferredSend() {
    SKEP_TRANSACTION* pTrans = std::exchange(m_pDeferredTrans, nullptr);
    if (pTrans == nullptr) return;
    const platform::TCountedRef<CTcPeer> peer = std::move(m_deferredPeer);
    SendTransaction(pTrans, peer.Get(), 0);
}

void CTcJob::Work() {
    m_qwStart = static_cast<ULONGLONG>(clibGetTimeMs());
    if (m_nErrType != 0) {
        char szText[kJobErrInfoSize];
        std::memcpy(szText, ErrInfo, sizeof(szText));
        CompleteEx(m_nErrType, m_nErrCode, "%s", szText);
        return;
    }
    if (m_dwStep != 0) {
        if (m_nJobType == kTcJobLogin || m_nJobType == kTcJobReconnect) {
            ContinueSession();
        } else if (m_nJobType == kTcJobConnect) {
            CompleteOK("%s", "");
        }
        return;
    }
    ++m_nRunCount;
    m_qwLastStart = m_qwStart;
    if (!FirstRunChecks()) return;
    if (m_nRunCount == 1) {
        FireJobEvent(0);
    } else if (m_pModel->Options().cRerunEvent != 0) {
        FireJobEvent(4);
    }
    if (m_nErrType != 0) {
        char szText[kJobErrInfoSize];
        std::memcpy(szText, ErrInfo, sizeof(szText));
        CompleteEx(m_nErrType, m_nErrCode, "%s", szText);
        return;
    }
    if (m_nHold == 0) StartFirstStep();
}

bool CTcJob::FirstRunChecks() {
    CTcClient* pClient = GetTcClient();
    const DWORD dwState = pClient->GetState();
    bool bNewConnection = false;
    switch (m_nJobType) {
        case kTcJobConnect:
            if (dwState != kTcStateEmpty) {
                CompleteCommError(kTcCodeStale, "%s", kTextMustBeEmpty);
                return false;
            }
            pClient->SetState(kTcStateConnecting);
            bNewConnection = true;
            break;
        case kTcJobLogin:
        case kTcJobReconnect: {
            const char* pszRefusal = nullptr;
            if (dwState == kTcStateLoggedIn) {
                pszRefusal = kTextNotLoggedOut;
            } else if (dwState == kTcStateConnecting && m_nRunCount == 1) {
                pszRefusal = kTextLoggingIn;
            } else if (dwState == kTcStateReconnecting && m_nRunCount == 1) {
                pszRefusal = kTextReconnecting;
            } else if (dwState == kTcStateLoggingOut) {
                pszRefusal = kTextLoggingOut;
            } else if (dwState == kTcStateLostWhileBusy) {
                pszRefusal = kTextLostBusy;
            }
            if (pszRefusal != nullptr) {
                CompleteCommError(kTcCodeStale, "%s", pszRefusal);
                return false;
            }
            // A peer the logout closed can still be attached while its end is
            // on its way; the new connection replaces it, so that late end must
            // not count as a loss of the login now under way.
            if (dwState == kTcStateLoggedOut) pClient->DetachPeer();
            pClient->SetState(m_nJobType == kTcJobLogin ? kTcStateConnecting
                                                        : kTcStateReconnecting);
            bNewConnection = true;
            break;
        }
        case kTcJobRawCall:
        case kTcJobSimpCall:
        case kTcJobFuncCall:
            if ((m_dwFlags & kTcFlagOwnJob) == 0) {
                // A call that needs the connection may start a reconnect.
                if (m_pModel->IsStarted() && m_pModel->Options().cManagedReconnect == 0) {
                    pClient->StartReconnect(2, static_cast<long long>(std::time(nullptr)));
                }
                if (m_pPeer == nullptr) {
                    const platform::TCountedRef<CTcPeer> peer = pClient->HoldTcPeer();
                    if (peer) SetCaller(pClient, peer.Get());
                }
                if (m_pPeer == nullptr) {
                    CompleteCommError(kTcCodeStale, "%s", kTextDisconnected);
                    return false;
                }
            }
            break;
        default:
            break;
    }
    m_dwConnSerial =
        bNewConnection ? pClient->NextConnectionSerial() : pClient->GetConnectionSerial();
    return true;
}

void CTcJob::StartFirstStep() {
    switch (m_nJobType) {
        case kTcJobConnect:
        case kTcJobLogin:
        case kTcJobReconnect:
            ConnectStep();
            break;
        case kTcJobLogout:
            LogoutStep();
            break;
        case kTcJobHeartBeat:
            SendHeartBeat();
            break;
        case kTcJobRawCall:
            SubmitRawCall(kTcStepRawCall, m_wFuncID, &m_Params);
            break;
        case kTcJobSimpCall:
            SubmitSimpCall(kTcStepSimpCall, m_cFuncType, m_wFuncID, &m_Params);
            break;
        case kTcJobFuncCall:
            m_Result.Reset(kTcStepFuncCall, m_cFuncType, m_wFuncID, &m_Params);
            SubmitFuncCall(kTcStepFuncCall, m_cFuncType, m_wFuncID, &m_Params);
            break;
        default:
            break;
    }
}

// --- Delivery -------------------------------------------------------------------

void CTcJob::Deliver() {
    CTcClient* pClient = GetTcClient();
    if (pClient == nullptr) {
        m_nHold = -1;
        CSkepJob::Deliver();
        return;
    }
    const platform::TCountedRef<CTcClient> client =
        platform::TCountedRef<CTcClient>::Share(pClient);
    platform::TCountedRef<CSkepPeer> failedPeer;
    {
        // A call's answer work may still be finishing: it holds the job's lock.
        CAutoLock jobLock(IsCallJob() ? &m_csJob : nullptr);
        CAutoLock lock(pClient->GetClientLock());
        m_nHold = -1;
        m_bStale = (m_nErrType == kTcErrClient && m_nErrCode == kTcCodeStale) ||
                   m_dwConnSerial != pClient->GetConnectionSerial();
        const bool bFailed = m_nErrType != 0;
        if (m_nJobType == kTcJobLogin || m_nJobType == kTcJobReconnect) {
            const DWORD dwCountBefore = pClient->GetFailedReconnects();
            if (!m_bStale) {
                if (bFailed) {
                    pClient->SetState(m_nJobType == kTcJobLogin ? kTcStateLoginFailed
                                                                : kTcStateReconnectFailed);
                    failedPeer = pClient->HoldPeer(pClient->GetClientLock());
                } else {
                    pClient->SetState(kTcStateLoggedIn);
                }
            }
            if (m_nJobType == kTcJobReconnect) {
                if (bFailed) {
                    const DWORD dwLimit = m_pModel->Options().dwReconnectLimit;
                    const DWORD dwCount = pClient->GetFailedReconnects();
                    TcEventArgs args = {{dwCount, dwLimit != 0 && dwCount >= dwLimit, 0, 0},
                                        nullptr};
                    m_pModel->FireClientEvent(pClient, 4, &args);
                } else {
                    TcEventArgs args = {{dwCountBefore, 0, 0, 0}, nullptr};
                    m_pModel->FireClientEvent(pClient, 3, &args);
                }
            }
        } else if (m_nJobType == kTcJobFuncCall && !bFailed && m_cFuncType == 0 &&
                   m_wFuncID == 106) {
            pClient->OnPasswordChanged(&m_Params, &m_Result);
        } else if (m_nJobType == kTcJobConnect) {
            pClient->SetState(kTcStateEmpty);
        }
    }
    if (failedPeer) {
        // The failed session's connection leaves the client and closes.
        CAutoLock lock(pClient->GetClientLock());
        const platform::TCountedRef<CSkepPeer> now = pClient->HoldPeer(pClient->GetClientLock());
        if (now.Get() == failedPeer.Get()) pClient->AttachPeer(nullptr);
    }
    // The job is handed over before its connection closes: the refusal that
    // ended it reaches the waiter ahead of the lost link, which would
    // otherwise be taken for the reason. The job may be gone after this.
    CSkepJob::Deliver();
    if (failedPeer) failedPeer->Close(2, 6, nullptr, FALSE);
}

bool CTcJob::MergeResult(CTcJob* pOther) {
    if (pOther == nullptr || m_nErrType != 0 || pOther->m_nErrType != 0) return false;
    return m_Result.MergeResult(&pOther->m_Result);
}

void CTcJob::SendTransaction(SKEP_TRANSACTION* pTrans, CTcPeer* pPeer, WORD wOptions) {
    WORD wFlags = wOptions;
    if ((m_dwFlags & kTcFlagCompress) != 0) wFlags |= SKEPF_COMPRESS;
    if ((m_dwFlags & kTcFlagNoCipher) != 0) wFlags |= SKEPF_NO_ENCRYPT;
    pTrans->wFlags = static_cast<WORD>(pTrans->wFlags | wFlags);
    pPeer->SendRequest(pTrans, this);
}

// --- Submission -------------------------------------------------------------------

bool CTcJob::CheckSubmitState(DWORD dwStep) {
    if ((m_dwFlags & kTcFlagNoStateCheck) != 0 || dwStep == kTcStepLogoutCall) return true;
    const DWORD dwState = GetTcClient()->GetState();
    if (dwStep == kTcStepFuncCall) {
        if (dwState == kTcStateLoggedIn) return true;
        CompleteCommError(kTcCodeStale, "%s", TcStateRefusalText(dwState));
        return false;
    }
    if (dwState == kTcStateConnecting || dwState == kTcStateReconnecting) return true;
    CompleteCommError(kTcCodeStale, "%s", kTcTextBusy);
    return false;
}

bool CTcJob::ChooseDict(BYTE cFuncType, WORD wFuncID, bool bSimple, bool bLogin) {
    CTcClient* pClient = GetTcClient();
    CTcDict* pDict = nullptr;
    if (cFuncType >= kTcFuncTypes) {
        CLIB_VERIFY_TEXT(false, "cFuncType < ARRAYSIZE(m_apDicts)");
    } else if (bLogin || (bSimple && cFuncType <= 1)) {
        pDict = pClient->GetLoginDict(bLogin ? false : cFuncType == 1);
    } else {
        pDict = pClient->GetFuncDict(cFuncType);
    }
    if (m_pDict != nullptr) m_pDict->Release();
    m_pDict = pDict;
    // A type without dictionary, or a dictionary without the request's
    // structure, cannot build the request.
    if (pDict == nullptr || pDict->Dict().GetStructInfo(wFuncID) == nullptr) {
        CLIB_VERIFY_TEXT(pDict != nullptr, "m_pDictRef != __null");
        CompleteCommError(kTcCodeNoDict, kTcTextNoDict, cFuncType, wFuncID);
        return false;
    }
    return true;
}

bool CTcJob::CredentialsAllowed(CTcPeer* pPeer) {
    const bool bTunnel = pPeer->GetConnectionType() == kSkepConnSsl;
    if (bTunnel || m_pModel->Options().cAllowClearCredentials != 0) return true;
    // Keyed session cipher, and the requests actually go out under it.
    return m_pModel->GetRequestCipher() == SKEPB_SESSION && (m_dwFlags & kTcFlagNoCipher) == 0 &&
           pPeer->CheckCredentialChannel(false) == 0;
}

int CTcJob::FireTraffic(CIXCommon* pIX, int nDirection, DWORD dwRequestSerial) {
    CTcPeer* pPeer = GetTcPeer();
    const DWORD* pValues = pPeer != nullptr ? pPeer->GetServerValues() : nullptr;
    TcEventArgs args = {{nDirection, m_dwCreator, m_dwJobSerial, dwRequestSerial},
                        pValues != nullptr ? "" : nullptr,
                        pIX};
    return m_pModel->FireTraffic(this, nDirection, &args);
}

void CTcJob::SubmitSimpCall(DWORD dwStep, BYTE cFuncType, WORD wFuncID,
                            const CTcParameterSet* pParams) {
    SubmitDataCall(CallKind::Simple, dwStep, cFuncType, wFuncID, pParams);
}

void CTcJob::SubmitFuncCall(DWORD dwStep, BYTE cFuncType, WORD wFuncID,
                            const CTcParameterSet* pParams) {
    SubmitDataCall(CallKind::Function, dwStep, cFuncType, wFuncID, pParams);
}

void CTcJob::SubmitMultiPageCall(DWORD dwStep, BYTE cFuncType, WORD wFuncID,
                                 const CTcParameterSet* pParams, CTcResultSet* pResult) {
    if (pResult != nullptr) pResult->Reset(dwStep, cFuncType, wFuncID, pParams);
    SubmitFuncCall(dwStep, cFuncType, wFuncID, pParams);
}

CTcJob::DataCall CTcJob::DataCallOf(CallKind kind, DWORD dwStep, BYTE cFuncType, WORD wFuncID,
                                    const CTcParameterSet* pParams) {
    DataCall call{kind, dwStep, cFuncType, wFuncID, pParams};
    call.bProtected = kind == CallKind::Login;
    if (kind == CallKind::Simple) {
        call.wCommand = kTcCmdSimpCall;
        call.dwOption = 28;
        call.pszClass = "CTAJob_TC50_SimpCall";
    } else if (kind == CallKind::Login) {
        call.wCommand = kTcCmdLogin;
        call.dwOption = 32;
        call.pszClass = "CTAJob_TC50_Login";
    }
    return call;
}

void CTcJob::SubmitDataCall(CallKind kind, DWORD dwStep, BYTE cFuncType, WORD wFuncID,
                            const CTcParameterSet* pParams) {
    CTcClient* pClient = GetTcClient();
    // The request is built from the session's values and the dictionary's
    // field cache; the send may wait for the lock to be left.
    CAutoLock clientLock(pClient->GetClientLock());
    if (kind != CallKind::Login && !CheckSubmitState(dwStep)) return;
    CTcPeer* pPeer = GetTcPeer();
    if (pPeer == nullptr) {
        CompleteCommError(kTcCodeCommFault, "%s", kTcTextCommFault);
        return;
    }
    if (!ChooseDict(cFuncType, wFuncID, kind == CallKind::Simple, kind == CallKind::Login)) return;
    m_cFuncType = cFuncType;
    m_wFuncID = wFuncID;
    DataCall call = DataCallOf(kind, dwStep, cFuncType, wFuncID, pParams);
    CUnsentRequest request(pPeer, pPeer->NewRequest(dwStep, call.wCommand, 3, call.dwOption,
                                                    TcCipherKindOf(m_pModel->GetRequestCipher())));
    if (request.Get() == nullptr) {
        CompleteCommError(kTcCodeNoTransaction, "%s", kTcTextNoTransaction);
        return;
    }
    SKEP_MSG* pReq = request.Get()->m_pReqMsg;
    WriteCallOption(&call, pReq->m_pBuf + kTcRequestHeadSize);
    // The text goes behind the body's length, and leaves room for its zero.
    char* pText = reinterpret_cast<char*>(pReq->m_pBuf + kTcRequestHeadSize + call.dwOption + 4);
    const DWORD dwRoom =
        std::min<DWORD>(pReq->nCapacity, 4096) - kTcRequestHeadSize - call.dwOption - 5;
    CIXCommon ix(&m_pDict->Dict(), kind == CallKind::Function ? &m_pDict->Cache() : nullptr);
    if (!ix.CreateStructToNodeWrite(wFuncID, pText, dwRoom) || !ix.InitBuffer()) {
        CompleteCommError(kTcCodeNoDict, kTcTextNoDict, cFuncType, wFuncID);
        return;
    }
    if (kind == CallKind::Login) call.pLoginParams = pClient->GetLoginParams();
    if (!WriteCallText(&call, &ix, dwRoom)) return;
    // Credentials go out only under the keyed session cipher or a secure
    // tunnel, unless the owner allows the clear form.
    if (call.bProtected && !CredentialsAllowed(pPeer)) {
        CompleteCommError(kTcCodeClearCredentials, "%s", kTcTextClearCredentials);
        return;
    }
    SendDataCall(call, request.Hand(), pPeer, &ix);
}

void CTcJob::WriteCallOption(DataCall* pCall, BYTE* pOption) {
    CTcClient* pClient = GetTcClient();
    pCall->dwSerial = m_pModel->NewRequestSerial();
    BYTE abMac[6];
    pClient->GetMacAddress(abMac);
    // The fields leave the option's last three bytes zero.
    CSequence out(pOption, pCall->dwOption, 0);
    if (pCall->kind == CallKind::Login) WriteLe(out, pClient->GetStartupTime(), 4);
    if (pCall->kind != CallKind::Function) {
        WriteLe(out, pClient->GetBranchID(), 2);
    } else {
        WriteLe(out, 0, 1);
    }
    WriteLe(out, pCall->cFuncType, 1);
    WriteLe(out, pCall->wFuncID, 2);
    WriteLe(out, pClient->LoginValues().dwLoginBranch, 4);
    out.Write(abMac, sizeof(abMac));
    WriteLe(out, pClient->GetInetIPv4(), 4);
    WriteLe(out, pCall->dwSerial, 4);
    WriteLe(out, m_pDict->Dict().GetVersion(), 2);
    CLIB_VERIFY_TEXT(!out.IsOverflow(), "the option holds its fields");
    m_cSubmittedType = pCall->cFuncType;
    m_wSubmittedID = pCall->wFuncID;
    if (pCall->kind == CallKind::Login) m_dwRequestSerial = pCall->dwSerial;
}

bool CTcJob::WriteCallText(DataCall* pCall, CIXCommon* pIX, DWORD dwRoom) {
    const CTcParameterSet* apSets[2] = {
        pCall->pLoginParams != nullptr ? pCall->pLoginParams : pCall->pParams,
        pCall->kind != CallKind::Function ? &m_Params : nullptr};
    if (apSets[1] == apSets[0]) apSets[1] = nullptr;
    for (const CTcParameterSet* pSet : apSets) {
        if (pSet == nullptr) continue;
        if (pSet->IsOverflow() || !pSet->ExportToIX(pIX)) {
            CompleteCommError(kTcCodeOverflow, "%s", kTextOverflow);
            return false;
        }
        pCall->bProtected = pCall->bProtected || HasProtectedParams(pSet);
    }
    if (pCall->kind == CallKind::Function) {
        m_Result.SetNoPaging(pCall->pParams != nullptr && pCall->pParams->GetLong(1226, 0) != 0);
    }
    WriteStandardFields(pIX, pCall->kind, pCall->cFuncType, pCall->wFuncID, &pCall->bProtected);
    FireTraffic(pIX, 1, pCall->dwSerial);
    if (m_nErrType != 0) {
        Complete();
        return false;
    }
    const BYTE* pRaw = m_Params.GetRawData();
    pIX->AddEOL();
    pIX->SetAttachAndEOR(pRaw, pRaw != nullptr ? m_Params.GetRawDataLength() : 0);
    if (pIX->GetFatalError() != 0 || pIX->GetDataLength() + 1 > dwRoom) {
        CompleteCommError(kTcCodeOverflow, "%s", kTextOverflow);
        return false;
    }
    return true;
}

void CTcJob::SendDataCall(const DataCall& call, SKEP_TRANSACTION* pTrans, CTcPeer* pPeer,
                          CIXCommon* pIX) {
    if (call.kind == CallKind::Simple) {
        m_Result.Reset(call.dwStep, call.cFuncType, call.wFuncID, call.pParams);
    } else if (call.kind == CallKind::Login) {
        m_Result.Reset(call.dwStep, call.cFuncType, call.wFuncID, call.pLoginParams);
    }
    SKEP_MSG* pReq = pTrans->m_pReqMsg;
    BYTE* pBody = pReq->m_pBuf + kTcRequestHeadSize + call.dwOption;
    const DWORD dwLength = pIX->GetDataLength() + 1;
    pBody[4 + dwLength - 1] = 0;
    Put32(pBody, dwLength);
    pReq->nLength = kTcRequestHeadSize + call.dwOption + 4 + std::max<DWORD>(dwLength, 1);
    TALogPrintf(kTALogTrace, kLogSend, call.pszClass, static_cast<void*>(GetTcClient()),
                static_cast<void*>(this), dwLength, call.cFuncType, call.wFuncID);
    // Never the text of a request with secrets; elsewhere secrets masked.
    if (!call.bProtected) TcLogDataSet(kTALogTrace, pIX);
    SendOrDefer(pTrans, pPeer);
}

void CTcJob::WriteStandardFields(CIXCommon* pIX, CallKind kind, BYTE cFuncType, WORD wFuncID,
                                 bool* pbProtected) {
    CTcClient* pClient = GetTcClient();
    char szText[kTextSize];
    auto number = [&](WORD wID, long long n) {
        std::snprintf(szText, sizeof(szText), "%lld", n);
        pIX->SetItemValue(wID, szText);
    };
    auto secret = [&](WORD wID, bool bSecond) {
        // Deciphering the store costs a key derivation: only for a field the
        // request has.
        if (pIX->FindFieldIndexByID(wID) == kIXNoField) return;
        char szSecret[4096];
        if (bSecond) {
            pClient->GetSecondPassword(szSecret, sizeof(szSecret));
        } else {
            pClient->GetPassword(szSecret, sizeof(szSecret));
        }
        if (pIX->SetItemValue(wID, szSecret, true) && szSecret[0] != '\0') *pbProtected = true;
        clibSecureZero(szSecret, sizeof(szSecret));
    };
    const WORD wVersion = pClient->GetClientVer();
    const std::string build = pClient->GetBuildText();
    auto standard = [&](WORD wBuild) {
        number(1206, pClient->GetCliType());
        std::snprintf(szText, sizeof(szText), "%d.%02d.%d", wVersion >> 8, wVersion & 0xFF, wBuild);
        pIX->SetItemValue(1203, szText);
        pIX->SetItemValue(1251, build.empty() ? kDefaultBuildText : build.c_str());
    };
    standard(pClient->GetClientBuild());
    TcLoginValues& login = pClient->LoginValues();
    if (cFuncType == 0 && wFuncID == 106) pIX->SetItemValue(1248, login.szLoginText);
    // The terminal describes itself to the login, the session exchange and
    // the functions of type 1 that register it, unless the owner said no.
    const bool bMachineInfo = m_pModel->Options().cMachineInfo == 0;
    auto machineInfo = [&] {
        char szInfo[1024];
        pClient->GetMachineInfo(GetTcPeer(), szInfo, sizeof(szInfo));
        pIX->SetItemValue(1235, szInfo);
    };
    const bool bIdentityCall =
        (cFuncType == 0 && (wFuncID == 98 || wFuncID == 100 || wFuncID == 112)) ||
        (cFuncType == 1 && (wFuncID == 800 || wFuncID == 804));
    if (bIdentityCall && bMachineInfo) machineInfo();
    // The extra identity goes with the same calls whatever the owner said
    // about the machine information.
    if (bIdentityCall) {
        const std::string extra = pClient->GetExtraIdentity();
        if (!extra.empty()) pIX->SetItemValue(1292, extra.c_str());
    }
    if (kind == CallKind::Simple) {
        standard(0);
        pIX->SetItemValue(1248, login.szLoginText);
        if (bMachineInfo) machineInfo();
        number(1236, pClient->GetUIDType());
        pIX->SetItemValue(1237, pClient->GetUID().c_str());
        secret(1238, false);
        secret(1239, true);
        number(1214, m_nJobType == kTcJobReconnect || pClient->GetState() == kTcStateReconnecting);
        DWORD a, b, c, d, e;
        pClient->GetServerCounters(&a, &b, &c, &d, &e);
        if (b != 0) {
            std::snprintf(szText, sizeof(szText), "%u,%08X,%u,%u,%08X", a, b, c, d, e);
        } else {
            szText[0] = '\0';
        }
        pIX->SetItemValue(1303, szText);
        number(1216, pClient->GetLoginOption());
        return;
    }
    if (kind == CallKind::Login) {
        WriteLoginFields(pIX, wFuncID, pbProtected);
        return;
    }
    if (pIX->FindFieldIndexByID(1207) != kIXNoField) {
        m_Result.GetNextPosition(szText, sizeof(szText));
        pIX->SetItemValue(1207, szText);
    }
    char szValue110[17];
    std::memcpy(szValue110, login.abyValue110, 16);
    szValue110[16] = '\0';
    const bool bLoginUID = login.cLoginUIDType != kTcNoUIDType;
    const std::string uid = bLoginUID ? std::string(login.szLoginUID) : pClient->GetUID();
    if (cFuncType == 0 && (wFuncID == 98 || wFuncID == 100)) {
        WriteLoginFields(pIX, wFuncID, pbProtected);
    } else if (cFuncType == 0 && wFuncID == 112) {
        pIX->SetItemValue(120, uid.c_str());
        secret(134, false);
        pIX->SetItemValue(121, "");
        number(125, bLoginUID ? login.cLoginUIDType : pClient->GetUIDType());
        pIX->SetItemValue(123, uid.c_str());
        secret(138, true);
        pIX->SetItemValue(110, szValue110);
    } else {
        pIX->SetItemValue(800, uid.c_str());
        pIX->SetItemValue(120, uid.c_str());
        secret(134, false);
        pIX->SetItemValue(110, szValue110);
        pIX->SetCacheAndCookiesItems();
    }
}

void CTcJob::WriteLoginFields(CIXCommon* pIX, WORD wFuncID, bool* pbProtected) {
    CTcClient* pClient = GetTcClient();
    char szText[kTextSize];
    char szSecret[4096];
    const std::string uid = pClient->GetUID();
    std::snprintf(szText, sizeof(szText), "%u", pClient->GetUIDType());
    if (wFuncID == 98) {
        pIX->SetItemValue(1236, szText);
        pIX->SetItemValue(1237, uid.c_str());
        pIX->SetItemValue(1238, pClient->GetPassword(szSecret, sizeof(szSecret)), true);
        pIX->SetItemValue(1239, pClient->GetSecondPassword(szSecret, sizeof(szSecret)), true);
    } else {
        pIX->SetItemValue(120, uid.c_str());
        pIX->SetItemValue(134, pClient->GetPassword(szSecret, sizeof(szSecret)), true);
        pIX->SetItemValue(125, szText);
        pIX->SetItemValue(123, uid.c_str());
        pIX->SetItemValue(138, pClient->GetSecondPassword(szSecret, sizeof(szSecret)), true);
    }
    clibSecureZero(szSecret, sizeof(szSecret));
    *pbProtected = true;
    pIX->SetItemValue(1248, pClient->LoginValues().szLoginText);
    pIX->SetItemValue(
        1214,
        m_nJobType == kTcJobReconnect || pClient->GetState() == kTcStateReconnecting ? "1" : "0");
    DWORD a, b, c, d, e;
    pClient->GetServerCounters(&a, &b, &c, &d, &e);
    if (b != 0) {
        std::snprintf(szText, sizeof(szText), "%u,%08X,%u,%u,%08X", a, b, c, d, e);
    } else {
        szText[0] = '\0';
    }
    pIX->SetItemValue(1303, szText);
    std::snprintf(szText, sizeof(szText), "%u", pClient->GetLoginOption());
    pIX->SetItemValue(1216, szText);
}

void CTcJob::SubmitRawCall(DWORD dwStep, WORD wCommand, const CTcParameterSet* pParams) {
    CTcPeer* pPeer = GetTcPeer();
    if (pPeer == nullptr) {
        CompleteCommError(kTcCodeCommFault, "%s", kTcTextCommFault);
        return;
    }
    m_cFuncType = kTcNoFuncType;
    m_wFuncID = wCommand;
    SKEP_TRANSACTION* pTrans =
        pPeer->NewRequest(dwStep, wCommand, 3, 0, TcCipherKindOf(m_pModel->GetRequestCipher()));
    if (pTrans == nullptr) {
        CompleteCommError(kTcCodeNoTransaction, "%s", kTcTextNoTransaction);
        return;
    }
    SKEP_MSG* pReq = pTrans->m_pReqMsg;
    BYTE* pBody = pReq->m_pBuf + kTcRequestHeadSize;
    DWORD dwRaw = 0;
    if (pParams != nullptr) {
        BYTE abRaw[kMaxRawBody + 1];
        if (!pParams->GetRawBody(abRaw, sizeof(abRaw), &dwRaw) || dwRaw > kMaxRawBody ||
            kTcRequestHeadSize + 4 + dwRaw + 1 > pReq->nCapacity) {
            pPeer->ReleaseRequest(pTrans);
            CompleteCommError(kTcCodeOverflow, "%s", kTextOverflow);
            return;
        }
        std::memcpy(pBody + 4, abRaw, dwRaw);
    }
    Put32(pBody, dwRaw);
    pReq->nLength = kTcRequestHeadSize + 4 + std::max<DWORD>(dwRaw, 1);
    TALogPrintf(kTALogTrace, kLogSend, "CTAJob_TC50_RawCall", static_cast<void*>(GetTcClient()),
                static_cast<void*>(this), dwRaw, m_cFuncType, wCommand);
    SendOrDefer(pTrans, pPeer);
}

// --- Answers ------------------------------------------------------------------------

SKEP_MSG* CTcJob::AnswerMsg(SKEP_TRANSACTION* pTrans) {
    SKEP_MSG* pMsg = pTrans != nullptr ? pTrans->m_pAnsMsg : nullptr;
    return pMsg != nullptr && pMsg->bComplete && pMsg->m_pBuf != nullptr ? pMsg : nullptr;
}

bool CTcJob::IsCurrentPeer(CTcPeer* pPeer) {
    const bool bSame = pPeer != nullptr && GetTcClient()->HoldTcPeer().Get() == pPeer;
    if (!bSame) CompleteCommError(kTcCodeCommFault, "%s", kTcTextCommFault);
    return bSame;
}

bool CTcJob::CheckAnswer(SKEP_TRANSACTION* pTrans, CTcPeer* pPeer, int* pnType, int* pnCode,
                         char* pszText, int nSize) {
    if (pTrans == nullptr || pTrans->nState != SKEPS_DONE) {
        *pnType = pTrans != nullptr ? static_cast<int>(pTrans->nErrType) : kTcErrClient;
        *pnCode = pTrans != nullptr ? static_cast<int>(pTrans->nErrCode) : kTcCodeCommFault;
        std::snprintf(pszText, static_cast<size_t>(nSize), kTextTransport, *pnType, *pnCode);
        return false;
    }
    SKEP_MSG* pMsg = AnswerMsg(pTrans);
    TcAnswerHead head;
    if (pMsg == nullptr || pPeer == nullptr || !pPeer->DecodeAnswer(pTrans, pMsg) ||
        !TcReadAnswerHead(pMsg->m_pBuf, pMsg->nLength, &head)) {
        *pnType = kTcErrClient;
        *pnCode = kTcCodeUnpack;
        std::snprintf(pszText, static_cast<size_t>(nSize), "%s", kTcTextUnpack);
        return false;
    }
    const DWORD dwStep = pTrans->nUserValue;
    const bool bProbe = dwStep == kTcStepSiteLoad || dwStep == kTcStepBranchLoad;
    WORD wExpected = CommandOfStep(dwStep, m_wFuncID);
    if (pTrans->m_pReqMsg != nullptr && pTrans->m_pReqMsg->wPacket != 0) {
        wExpected = pTrans->m_pReqMsg->wPacket;
    }
    if (head.wCommand == kTcCmdError) {
        TcErrorAnswer error;
        TcParseErrorAnswer(pMsg->m_pBuf, pMsg->nLength, &error, pszText, nSize);
        CTcClient* pClient = GetTcClient();
        CAutoLock lock(pClient != nullptr ? pClient->GetClientLock() : nullptr);
        if (error.cFlags != 0 && pClient != nullptr) pClient->AddSessionFlags(error.cFlags);
        // The server writes in the session's code page; callers read the model's.
        const DWORD dwModelCodePage = m_pModel->Options().dwLanguageCodePage;
        clibConvertChinese(pszText, nSize,
                           pClient != nullptr ? pClient->GetCodePage() : dwModelCodePage,
                           dwModelCodePage, FALSE);
        *pnType = kTcErrServer;
        *pnCode = static_cast<int>(error.dwCode);
        return false;
    }
    // Load answers come in three commands of a family; the family decides.
    if (head.wCommand == wExpected || bProbe) return true;
    *pnType = kTcErrClient;
    *pnCode = kTcCodeUnknownAnswer;
    std::snprintf(pszText, static_cast<size_t>(nSize), "%s", kTcTextUnknownAnswer);
    return false;
}

void CTcJob::OnTransaction(IThdCtx*, CSkepPeer* pSkepPeer, SKEP_TRANSACTION* pTrans) {
    CTcClient* pClient = GetTcClient();
    if (pClient == nullptr || pTrans == nullptr) return;
    // The client and the job live through the answer's work.
    const platform::TCountedRef<CTcClient> client =
        platform::TCountedRef<CTcClient>::Share(pClient);
    const platform::TCountedRef<CTcJob> self = platform::TCountedRef<CTcJob>::Share(this);
    if (IsCallJob()) {
        OnCallTransaction(pClient, static_cast<CTcPeer*>(pSkepPeer), pTrans);
    } else {
        CAutoLock lock(pClient->GetClientLock());
        CTcPeer* pPeer = static_cast<CTcPeer*>(pSkepPeer);
        if (IsCompleted()) {
            // A finished job takes nothing more; a probe that still reports
            // in is closed by the probe list's release.
        } else if (m_dwConnSerial != pClient->GetConnectionSerial()) {
            CompleteCommError(kTcCodeStale, "%s", kTcTextStale);
        } else {
            switch (m_nJobType) {
                case kTcJobConnect:
                case kTcJobLogin:
                case kTcJobReconnect:
                    OnSessionTransaction(pPeer, pTrans);
                    break;
                case kTcJobLogout:
                    OnLogoutTransaction(pPeer, pTrans);
                    break;
                case kTcJobHeartBeat:
                    OnHeartBeatTransaction(pPeer, pTrans);
                    break;
                default:  // calls take their answers in OnCallTransaction
                    break;
            }
        }
    }
}

void CTcJob::OnCallTransaction(CTcClient* pClient, CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    CAutoLock jobLock(&m_csJob);
    {
        CAutoLock lock(pClient->GetClientLock());
        if (IsCompleted()) return;
        if (m_dwConnSerial != pClient->GetConnectionSerial()) {
            CompleteCommError(kTcCodeStale, "%s", kTcTextStale);
            return;
        }
    }
    m_bDeferSend = true;
    switch (m_nJobType) {
        case kTcJobRawCall:
            OnRawCallTransaction(pPeer, pTrans);
            break;
        case kTcJobSimpCall:
            OnSimpCallTransaction(pPeer, pTrans);
            break;
        default:
            OnFuncCallTransaction(pPeer, pTrans);
            break;
    }
    m_bDeferSend = false;
    FlushDeferredSend();
}

void CTcJob::OnLogoutTransaction(CTcPeer* pPeer, SKEP_TRANSACTION*) {
    GetTcClient()->SetState(kTcStateLoggedOut);
    if (pPeer != nullptr) pPeer->Close(2, 6, nullptr, FALSE);
    CompleteOK("%s", "");
}

void CTcJob::OnHeartBeatTransaction(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    if (pPeer != nullptr) pPeer->DropHeartBeat();
    int nType = 0, nCode = 0;
    char szText[kTextSize];
    if (!CheckAnswer(pTrans, pPeer, &nType, &nCode, szText, sizeof(szText))) {
        CompleteEx(nType, nCode, "%s", szText);
        return;
    }
    OnHeartBeatAnswer(pTrans);
    CompleteOK("%s", "");
}

void CTcJob::OnRawCallTransaction(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    int nType = 0, nCode = 0;
    char szText[kTextSize];
    if (!CheckAnswer(pTrans, pPeer, &nType, &nCode, szText, sizeof(szText))) {
        CompleteEx(nType, nCode, "%s", szText);
        return;
    }
    SKEP_MSG* pMsg = AnswerMsg(pTrans);
    TcRawAnswer raw;
    if (TcParseRawAnswer(pMsg->m_pBuf, pMsg->nLength, &raw) != 0) {
        CompleteCommError(kTcCodeBadLength, "%s", kTcTextBadLength);
        return;
    }
    m_Result.SetRawAnswer(kTcStepRawCall, Get16(pMsg->m_pBuf + 10),
                          static_cast<int>(raw.dwReturnNo), raw.pData, raw.dwLength);
    CompleteOK("%s", "");
}

int CTcJob::ParseSimpCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans, CIXCommon* pIX) {
    return ParseCallAnswer(pPeer, pTrans, pIX, true, true);
}

int CTcJob::ParseFuncCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans, CIXCommon* pIX,
                                bool bReportErrors) {
    return ParseCallAnswer(pPeer, pTrans, pIX, false, bReportErrors);
}

int CTcJob::ParseCallAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans, CIXCommon* pIX, bool bSimple,
                            bool bReportErrors) {
    if (!IsCurrentPeer(pPeer)) return 0;
    SKEP_MSG* pMsg = AnswerMsg(pTrans);
    TcDataAnswer answer;
    if (pMsg == nullptr ||
        TcParseDataAnswer(pMsg->m_pBuf, pMsg->nLength, bSimple ? kTcCmdSimpCall : kTcCmdFuncCall,
                          &answer) != 0) {
        CompleteCommError(kTcCodeBadLength, "%s", kTcTextBadLength);
        return 0;
    }
    if (answer.nReturnCode < 0) {
        CompleteEx(kTcErrReturnCode, answer.nReturnCode, kTcTextReturnCode, answer.nReturnCode);
        return 0;
    }
    const WORD wStruct = static_cast<WORD>(m_wSubmittedID + 1);
    if (m_pDict == nullptr) {
        CompleteCommError(kTcCodeNoStruct, kTcTextNoDict, m_cSubmittedType, wStruct);
        return 0;
    }
    pIX->SetDict(&m_pDict->Dict());
    DWORD dwText = answer.dwLength;
    if (answer.pData[dwText - 1] == 0) --dwText;
    // Read without the dictionary's field cache, which belongs to the
    // session: its cookies are saved below under the client's lock, as
    // opening with the cache attached would have saved them.
    if (!pIX->CreateStructToNodeRead(wStruct, reinterpret_cast<char*>(answer.pData), dwText)) {
        CompleteCommError(kTcCodeNoStruct, kTcTextNoDict, m_cSubmittedType, wStruct);
        return 0;
    }
    {
        CAutoLock lock(GetTcClient()->GetClientLock());
        if (!bSimple) {
            pIX->AttachCache(&m_pDict->Cache());
            if (IXKind(pIX->GetPkgOpt()) == IXPKGTYPE_ANSWER) pIX->SaveCookiesFields(false);
        }
        FireTraffic(pIX, 0, m_dwRequestSerial);
    }
    if (m_nErrType != 0) {
        Complete();
        return 0;
    }
    const int nReturnNo = pIX->GetReturnNo();
    if (nReturnNo >= 0) {
        TALogPrintf(kTALogTrace, kLogRecv,
                    bSimple ? "CTAJob_TC50_SimpCall" : "CTAJob_TC50_FuncCall",
                    static_cast<void*>(GetTcClient()), static_cast<void*>(this), answer.dwLength);
        TcLogDataSet(kTALogTrace, pIX);
        return 2;
    }
    if (bSimple || bReportErrors) {
        char szMessage[1024];
        pIX->GetErrmsg(szMessage, sizeof(szMessage));
        CompleteEx(kTcErrReturnNo, nReturnNo, "%s", szMessage);
        return 0;
    }
    return 2;
}

void CTcJob::OnSimpCallTransaction(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    int nType = 0, nCode = 0;
    char szText[kTextSize];
    if (!CheckAnswer(pTrans, pPeer, &nType, &nCode, szText, sizeof(szText))) {
        CompleteEx(nType, nCode, "%s", szText);
        return;
    }
    CIXCommon ix;
    if (ParseSimpCallAnswer(pPeer, pTrans, &ix) != 2) return;
    {
        CAutoLock lock(GetTcClient()->GetClientLock());
        CTcSessionProfile::ParseLoginSummary(&ix, &GetTcClient()->LoginValues());
    }
    if (!m_Result.AppendAnswer(&ix, true, nullptr) && m_Result.GetReturnNo() >= 0) {
        CompleteCommError(kTcCodeBadLength, "%s", kTcTextBadLength);
        return;
    }
    char szMessage[1024];
    m_Result.GetErrmsg(szMessage, sizeof(szMessage));
    if (m_Result.GetReturnNo() < 0) {
        CompleteEx(kTcErrReturnNo, m_Result.GetReturnNo(), "%s", szMessage);
    } else {
        CompleteCode(m_Result.GetReturnNo(), "%s", szMessage);
    }
}

int CTcJob::OnMultiPageAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans, CTcResultSet* pResult,
                              bool bReportErrors) {
    CIXCommon ix;
    if (ParseFuncCallAnswer(pPeer, pTrans, &ix, false) == 0) return 0;
    int nRows = 0;
    // A page that cannot be merged stops the call.
    if (!pResult->AppendAnswer(&ix, true, &nRows) && pResult->GetReturnNo() >= 0 &&
        ix.GetReturnNo() >= 0) {
        CompleteCommError(kTcCodeBadLength, "%s", kTcTextBadLength);
        return 0;
    }
    const int nReturnNo = ix.GetReturnNo() < 0 ? ix.GetReturnNo() : pResult->GetReturnNo();
    if (nReturnNo < 0) {
        if (!bReportErrors) return 2;
        char szMessage[1024];
        if (ix.GetReturnNo() < 0) {
            ix.GetErrmsg(szMessage, sizeof(szMessage));
        } else {
            pResult->GetErrmsg(szMessage, sizeof(szMessage));
        }
        CompleteEx(kTcErrReturnNo, nReturnNo, "%s", szMessage);
        return 0;
    }
    if (nRows > 0 && pResult->HasMorePages()) {
        SubmitFuncCall(pResult->GetStep(), pResult->GetFuncType(), pResult->GetFuncID(),
                       pResult->GetParams());
        return 1;
    }
    return 2;
}

void CTcJob::OnFuncCallTransaction(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    int nType = 0, nCode = 0;
    char szText[kTextSize];
    if (!CheckAnswer(pTrans, pPeer, &nType, &nCode, szText, sizeof(szText))) {
        CompleteEx(nType, nCode, "%s", szText);
        return;
    }
    if (pTrans->nUserValue == kTcStepLogoutCall) {
        OnLogoutTransaction(pPeer, pTrans);
        return;
    }
    if (OnMultiPageAnswer(pPeer, pTrans, &m_Result, true) != 2) return;
    char szMessage[kTextSize];
    m_Result.GetErrmsg(szMessage, sizeof(szMessage));
    CompleteCode(m_Result.GetReturnNo(), "%s", szMessage);
}
