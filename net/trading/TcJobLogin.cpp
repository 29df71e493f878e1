// The login sequence of the login and reconnect jobs (server information,
// key exchange, login, dictionaries, session information and the optional
// queries, with the two hooks), and the logout job.
#include <cstdio>
#include <cstring>

#include "base/clib/DateTime.h"
#include "base/sys/Lock.h"
#include "data/ix/IXCommon.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TALog.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcDict.h"
#include "net/trading/TcErrors.h"
#include "net/trading/TcJob.h"
#include "net/trading/TcJobTexts.h"
#include "net/trading/TcPeer.h"

namespace {

constexpr BYTE kDownloadDone = 6;

using tabytes::Put32;

// The text of a client-side code of the negotiation.
const char* TextOfCode(int nCode) {
    switch (nCode) {
        case kTcCodeBadSections:
            return kTcTextBadSections;
        case kTcCodeNoSignature:
            return kTcTextNoSignature;
        case kTcCodeTampered:
            return kTcTextTampered;
        case kTcCodeNoTransaction:
            return kTcTextNoTransaction;
        case kTcCodeDictCheck:
            return kTcTextDictCheck;
        default:
            return kTcTextDecipher;
    }
}

std::string SectionText(const TcSection& section, size_t nMax) {
    if (!section.Present() || section.dwLength == 0) return std::string();
    size_t n = strnlen(reinterpret_cast<const char*>(section.pData), section.dwLength);
    return std::string(reinterpret_cast<const char*>(section.pData), n < nMax ? n : nMax);
}

}  // namespace

WORD CTcJob::LoginFunction() {
    if (m_wLoginFunc != 0) return m_wLoginFunc;
    const WORD wConfigured = GetTcClient()->GetLoginFuncID();
    if (wConfigured != 0) return wConfigured;
    CTcPeer* pPeer = GetTcPeer();
    return pPeer != nullptr && (pPeer->GetCapFlags() & (1 << 8)) != 0 ? 98 : 100;
}

// --- The sequence ----------------------------------------------------------------

void CTcJob::ContinueSession() {
    const DWORD dwState = GetTcClient()->GetState();
    if (dwState != kTcStateLoggedIn && dwState != kTcStateConnecting &&
        dwState != kTcStateReconnecting) {
        CompleteCommError(kTcCodeStale, "%s", kTextDisconnected);
        return;
    }
    if (RunSequence()) return;
    GetTcClient()->Profile().UpdateSessionUsed(static_cast<ULONGLONG>(clibGetTimeMs()) -
                                               m_qwLastStart);
    CompleteOK("%s", "");
}

bool CTcJob::RunSequence() {
    static const DWORD kSteps[] = {
        kTcStepKeyExchange, kTcStepLoginHook,    kTcStepLogin, kTcStepDictInfo, kTcStepDictData,
        kTcStepSessionInfo, kTcStepShareholders, kTcStepBanks, kTcStepEndHook,  kTcStepFinish};
    CTcClient* pClient = GetTcClient();
    const TcModelOptions& opts = m_pModel->Options();
    for (DWORD dwStep : kSteps) {
        if (dwStep <= m_dwStep) continue;
        switch (dwStep) {
            case kTcStepKeyExchange:
                NegotiateKey();
                return true;
            case kTcStepLoginHook:
            case kTcStepEndHook:
                if (opts.cLoginHook == 0) break;
                FireJobEvent(dwStep == kTcStepLoginHook ? 5 : 6);
                if (m_nErrType != 0) {
                    char szText[kJobErrInfoSize];
                    std::memcpy(szText, ErrInfo, sizeof(szText));
                    CompleteEx(m_nErrType, m_nErrCode, "%s", szText);
                    return true;
                }
                if (m_nHold > 0) {
                    // Held by the hook: the next Run goes on after it.
                    ++m_dwStep;
                    return true;
                }
                break;
            case kTcStepLogin:
                SubmitLogin();
                return true;
            case kTcStepDictInfo:
                ReadDictInfo();
                return true;
            case kTcStepDictData:
                if (!pClient->GetDictListFlag()) break;
                DownloadDict();
                return true;
            case kTcStepSessionInfo:
                if (LoginFunction() != 100) break;
                SetJobText(kJobSessionInfo);
                SubmitFuncCall(kTcStepSessionInfo, 0, 112, nullptr);
                return true;
            case kTcStepShareholders:
            case kTcStepBanks:
                if (LoginFunction() != 100 || opts.cLoginQuery == 0) break;
                SetJobText(dwStep == kTcStepShareholders ? kJobShareholders : kJobBanks);
                SubmitFuncCall(dwStep, 0, dwStep == kTcStepShareholders ? 1122 : 908, nullptr);
                return true;
            case kTcStepFinish:
                pClient->EnableReconnect(true);
                break;
            default:
                break;
        }
    }
    return false;
}

// The step's checks before a request of the sequence: the client logging
// in or reconnecting, and a peer.
static bool SequenceChecks(CTcJob* pJob, CTcClient* pClient, CTcPeer* pPeer) {
    const DWORD dwState = pClient->GetState();
    if (dwState != kTcStateConnecting && dwState != kTcStateReconnecting) {
        pJob->CompleteCommError(kTcCodeStale, "%s", kTcTextBusy);
        return false;
    }
    if (pPeer == nullptr) {
        pJob->CompleteCommError(kTcCodeCommFault, "%s", kTcTextCommFault);
        return false;
    }
    return true;
}

void CTcJob::RequestServerInfo() {
    CTcClient* pClient = GetTcClient();
    CTcPeer* pPeer = GetTcPeer();
    if (!SequenceChecks(this, pClient, pPeer)) return;
    TcServerInfoRequest request;
    request.wClientType = pClient->GetClientType();
    request.dwOptions = pClient->GetOptions();
    request.bLoginJob = m_nJobType == kTcJobLogin;
    std::string name = pClient->GetTextItem(2), user = pClient->GetTextItem(3),
                token = pClient->GetTextItem(4);
    request.pszProductName = name.c_str();
    request.pszUserName = user.c_str();
    request.pszUserToken = token.c_str();
    SKEP_TRANSACTION* pTrans = pPeer->BuildServerInfoRequest(request);
    if (pTrans == nullptr) {
        CompleteCommError(kTcCodeNoTransaction, "%s", kTcTextNoTransaction);
        return;
    }
    SendTransaction(pTrans, pPeer, 0);
}

void CTcJob::NegotiateKey() {
    SetJobText(kJobKeyExchange);
    CTcClient* pClient = GetTcClient();
    CTcPeer* pPeer = GetTcPeer();
    if (!SequenceChecks(this, pClient, pPeer)) return;
    TcKeyExchangeRequest request;
    request.wBranchID = pClient->GetBranchID();
    request.dwInetIP = pClient->GetInetIPv4();
    pClient->GetMacAddress(request.abMac);
    request.wClientType = pClient->GetClientType();
    request.bNegotiate = m_pModel->GetRequestCipher() == SKEPB_SESSION;
    std::string broker = pClient->GetBrokerName(), product = pClient->GetProductID();
    request.pszBrokerName = broker.c_str();
    request.pszProductID = product.c_str();
    std::memcpy(request.abEntryDictMD5, pClient->GetLoginDictDigest(false), 16);
    std::memcpy(request.abEntryDict2MD5, pClient->GetLoginDictDigest(true), 16);
    pClient->GetTerminal(request.abTerminal);
    int nCode = 0;
    SKEP_TRANSACTION* pTrans =
        pPeer->BuildKeyExchangeRequest(request, pClient->GetCertVerify(), &nCode);
    if (pTrans == nullptr) {
        CompleteCommError(nCode, "%s", TextOfCode(nCode));
        return;
    }
    SendTransaction(pTrans, pPeer, 0);
}

void CTcJob::SubmitLogin() {
    SetJobText(kJobVerify);
    CTcClient* pClient = GetTcClient();
    CTcPeer* pPeer = GetTcPeer();
    if (!SequenceChecks(this, pClient, pPeer)) return;
    // Chosen anew for each connection: the server information may differ.
    m_wLoginFunc = 0;
    m_wLoginFunc = LoginFunction();
    SubmitDataCall(CallKind::Login, kTcStepLogin, 0, m_wLoginFunc, &m_Params);
}

void CTcJob::ReadDictInfo() {
    SetJobText(kJobDictInfo);
    CTcClient* pClient = GetTcClient();
    CTcPeer* pPeer = GetTcPeer();
    if (!SequenceChecks(this, pClient, pPeer)) return;
    SKEP_TRANSACTION* pTrans = pPeer->NewRequest(kTcStepDictInfo, kTcCmdDictInfo, 3, 4,
                                                 TcCipherKindOf(m_pModel->GetRequestCipher()));
    if (pTrans == nullptr) {
        CompleteCommError(kTcCodeNoTransaction, "%s", kTcTextNoTransaction);
        return;
    }
    BYTE* p = pTrans->m_pReqMsg->m_pBuf + kTcRequestHeadSize;
    Put32(p, pClient->LoginValues().dwLoginBranch);
    Put32(p + 4, 5);
    Put32(p + 8, static_cast<DWORD>(pClient->ServerConfig().nValue1));
    std::memcpy(p + 12, pClient->Profile().GetConfigsDigest(), 16);
    for (int i = 0; i < kTcFuncTypes; ++i)
        std::memcpy(p + 28 + 16 * i, pClient->GetFuncDictDigest(i), 16);
    for (int i = 0; i < 3; ++i)
        Put32(p + 124 + 4 * i, pClient->GetFuncDictSize(i));
    const DWORD dwBody = (pPeer->GetCapFlags() & (1 << 10)) != 0 ? 132 : 120;
    pTrans->m_pReqMsg->nLength = kTcRequestHeadSize + 4 + dwBody;
    SendTransaction(pTrans, pPeer, 0);
}

void CTcJob::DownloadDict() {
    SetJobText(kJobDictData);
    CTcClient* pClient = GetTcClient();
    CTcPeer* pPeer = GetTcPeer();
    if (!SequenceChecks(this, pClient, pPeer)) return;
    SKEP_TRANSACTION* pTrans = pPeer->NewRequest(kTcStepDictData, kTcCmdDictData, 3, 0,
                                                 TcCipherKindOf(m_pModel->GetRequestCipher()));
    if (pTrans == nullptr) {
        CompleteCommError(kTcCodeNoTransaction, "%s", kTcTextNoTransaction);
        return;
    }
    BYTE* p = pTrans->m_pReqMsg->m_pBuf + kTcRequestHeadSize;
    Put32(p, pClient->LoginValues().dwLoginBranch);
    p[4] = m_cDownloadType;
    std::memcpy(p + 5, pClient->GetFuncDictDigest(m_cDownloadType), 16);
    Put32(p + 21, pClient->GetFuncDictSize(m_cDownloadType));
    Put32(p + 25, m_Download.GetReceived());
    pTrans->m_pReqMsg->nLength = kTcRequestHeadSize + 29;
    SendTransaction(pTrans, pPeer, 0);
}

// --- Answers of the sequence ----------------------------------------------------

void CTcJob::OnSessionTransaction(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    const DWORD dwStep = pTrans->nUserValue;
    if (dwStep == kTcStepProbeConnect && pTrans->nKind == SKEPK_CONNECT) {
        OnProbeConnected(pPeer, pTrans);
        return;
    }
    if (dwStep == kTcStepSiteLoad || dwStep == kTcStepBranchLoad) {
        OnLoadAnswer(pPeer, pTrans);
        return;
    }
    if (pTrans->nKind != SKEPK_REQUEST) return;
    int nType = 0, nCode = 0;
    char szText[260];
    if (!CheckAnswer(pTrans, pPeer, &nType, &nCode, szText, sizeof(szText))) {
        CompleteEx(nType, nCode, "%s", szText);
        return;
    }
    m_dwStep = dwStep;
    ++m_nHold;
    if (!IsCurrentPeer(pPeer)) return;
    SKEP_MSG* pMsg = AnswerMsg(pTrans);
    bool bRepeat = false;
    int nResult = 0;
    switch (dwStep) {
        case kTcStepServerInfo:
            nResult = OnServerInfoAnswer(pPeer, pMsg);
            break;
        case kTcStepKeyExchange:
            nResult = OnKeyExchangeAnswer(pPeer, pMsg);
            break;
        case kTcStepLogin:
            nResult = OnLoginAnswer(pPeer, pMsg);
            break;
        case kTcStepDictInfo:
            nResult = OnDictInfoAnswer(pPeer, pMsg);
            break;
        case kTcStepDictData:
            nResult = OnDictDataAnswer(pPeer, pMsg, &bRepeat);
            break;
        case kTcStepSessionInfo:
            nResult = OnSessionInfoAnswer(pPeer, pTrans);
            break;
        case kTcStepShareholders:
            nResult = OnShareholderAnswer(pPeer, pTrans);
            break;
        case kTcStepBanks:
            nResult = OnBankAnswer(pPeer, pTrans);
            break;
        default:
            CompleteCommError(kTcCodeInternal, "%s", kTextInternal);
            break;
    }
    if (nResult != 2) return;
    if (bRepeat) --m_dwStep;
    Run();
}

int CTcJob::OnServerInfoAnswer(CTcPeer* pPeer, SKEP_MSG* pMsg) {
    CTcClient* pClient = GetTcClient();
    TcAnswerHead head;
    TcReadAnswerHead(pMsg->m_pBuf, pMsg->nLength, &head);
    BYTE* pBody = pMsg->m_pBuf + kTcAnswerHeadSize;
    const DWORD dwBody = pMsg->nLength - kTcAnswerHeadSize;
    if (!pPeer->DecipherAnswerBody(pBody, dwBody, head.wPlainLength)) {
        CompleteCommError(kTcCodeUnpack, "%s", kTcTextDecipher);
        return 0;
    }
    const int nCode =
        pPeer->UpdateServerInfo(pBody, dwBody, pClient->GetBrokerID(), pClient->GetCertVerify());
    if (nCode != 0) {
        CompleteCommError(nCode, "%s", TextOfCode(nCode));
        return 0;
    }
    pClient->SetCodePages(pPeer->GetTextCodePage(), pPeer->GetDictCodePage());
    TcEventArgs notice = {{(pPeer->GetSwitches() >> 3) & 1, 0, 0, 0}, ""};
    m_pModel->FireClientEvent(pClient, 8, &notice);
    pClient->LoadEntryCache();
    const WORD wCaps = pPeer->GetCapFlags();
    if ((wCaps & (1 << 13)) != 0) pClient->AddSessionFlags((wCaps & (1 << 14)) != 0 ? 5 : 4);
    pClient->SetServerBranchID(pPeer->GetBranchID());
    const DWORD* v = pPeer->GetServerValues();  // tags 31, 32, 45, 46, 47
    pClient->SetServerCounters(v[0], v[3], v[1], v[2], v[4]);
    return 2;
}

int CTcJob::OnKeyExchangeAnswer(CTcPeer* pPeer, SKEP_MSG* pMsg) {
    TcKeyExchangeAnswer answer;
    const int nCode = pPeer->TakeKeyExchangeAnswer(pMsg->m_pBuf, pMsg->nLength, &answer);
    if (nCode != 0) {
        CompleteCommError(nCode, "%s", TextOfCode(nCode));
        return 0;
    }
    CTcClient* pClient = GetTcClient();
    if (answer.dict0.Present()) pClient->SetLoginDict(answer.dict0.pData, answer.dict0.dwLength);
    if (answer.dict1.Present()) pClient->SetLoginDict2(answer.dict1.pData, answer.dict1.dwLength);
    return 2;
}

int CTcJob::OnLoginAnswer(CTcPeer*, SKEP_MSG* pMsg) {
    CTcClient* pClient = GetTcClient();
    TcDataAnswer answer;
    if (TcParseDataAnswer(pMsg->m_pBuf, pMsg->nLength, kTcCmdLogin, &answer) != 0) {
        CompleteCommError(kTcCodeBadLength, "%s", kTcTextBadLength);
        return 0;
    }
    const BYTE cFlags = static_cast<BYTE>((answer.dwStatus >> 1) & 0xFF);
    if (cFlags != 0) pClient->AddSessionFlags(cFlags);
    if (answer.nReturnCode < 0) {
        CompleteEx(kTcErrReturnCode, answer.nReturnCode, kTcTextReturnCode, answer.nReturnCode);
        return 0;
    }
    const WORD wStruct = static_cast<WORD>(m_wLoginFunc + 1);
    CIXCommon ix(m_pDict != nullptr ? &m_pDict->Dict() : nullptr);
    DWORD dwText = answer.dwLength;
    if (answer.pData[dwText - 1] == 0) --dwText;
    if (m_pDict == nullptr ||
        !ix.CreateStructToNodeRead(wStruct, reinterpret_cast<char*>(answer.pData), dwText)) {
        CompleteCommError(kTcCodeNoStruct, kTcTextNoDict, 0, wStruct);
        return 0;
    }
    m_Result.AppendAnswer(&ix, true, nullptr);
    FireTraffic(&ix, 0, m_dwRequestSerial);
    if (m_nErrType != 0) {
        Complete();
        return 0;
    }
    if (ix.GetReturnNo() < 0) {
        char szMessage[1024];
        ix.GetErrmsg(szMessage, sizeof(szMessage));
        CompleteEx(kTcErrReturnNo, ix.GetReturnNo(), "%s", szMessage);
        return 0;
    }
    if (ix.GetTotalReturn() < 1) {
        CompleteCommError(kTcCodeEmptyLogin, "%s", kTcTextEmptyLogin);
        return 0;
    }
    TALogPrintf(kTALogTrace, kLogRecv, "CTAJob_TC50_Login", static_cast<void*>(pClient),
                static_cast<void*>(this), answer.dwLength);
    TcLogDataSet(kTALogTrace, &ix);
    pClient->SetStartupTime(answer.dwStartup);
    pClient->TakeLoginAnswer(&ix);
    return 2;
}

int CTcJob::OnDictInfoAnswer(CTcPeer* pPeer, SKEP_MSG* pMsg) {
    CTcClient* pClient = GetTcClient();
    TcDictInfoAnswer answer;
    if (TcParseDictInfoAnswer(pMsg->m_pBuf, pMsg->nLength, (pPeer->GetCapFlags() & (1 << 11)) != 0,
                              &answer) != 0) {
        CompleteCommError(kTcCodeBadSections, "%s", kTcTextBadSections);
        return 0;
    }
    if (answer.configs.Present()) {
        pClient->Profile().SetConfigs(reinterpret_cast<const char*>(answer.configs.pData),
                                      static_cast<int>(answer.configs.dwLength));
    }
    std::string branch =
        answer.branch.Present() ? SectionText(answer.branch, 259) : pPeer->GetServerName();
    pClient->Profile().SetBranchName(branch.c_str(), &pClient->LoginValues());
    std::string astrTexts[3];
    for (int i = 0; i < 3; ++i)
        astrTexts[i] = SectionText(answer.texts[i], 4095);
    pClient->SetServerConfig(static_cast<int>(answer.dwValue20), static_cast<int>(answer.dwValue16),
                             astrTexts[0].c_str(), astrTexts[1].c_str(), astrTexts[2].c_str());
    const char* pszAnswer = pClient->LoginValues().szLoginAnswer;
    TcEventArgs event = {{pszAnswer[0] != '\0', 0, 0, 0}, pszAnswer};
    m_pModel->FireClientEvent(pClient, 11, &event);
    pClient->SetDictListFlag(answer.bDictsFollow);
    if (answer.bDictsFollow) {
        m_cDownloadType = 0;
        m_Download.Clear();
        return 2;
    }
    for (int i = 0; i < 4; ++i) {
        if (answer.dicts[i].Present() && answer.dicts[i].dwLength > 0) {
            pClient->SetFuncDict(i, answer.dicts[i].pData, answer.dicts[i].dwLength);
        }
    }
    return ProcessLoginResults();
}

int CTcJob::OnDictDataAnswer(CTcPeer*, SKEP_MSG* pMsg, bool* pbRepeat) {
    TcDictPiece piece;
    if (TcParseDictPiece(pMsg->m_pBuf, pMsg->nLength, &piece) != 0) {
        CompleteCommError(kTcCodeDictCheck, "%s", kTcTextDictCheck);
        return 0;
    }
    if (piece.dwLength != 0) {
        const int nCode = m_Download.Add(piece);
        if (nCode != 0) {
            CompleteCommError(nCode, "%s", TextOfCode(nCode));
            return 0;
        }
        if (!m_Download.IsComplete()) {
            *pbRepeat = true;
            return 2;
        }
        GetTcClient()->SetFuncDict(m_cDownloadType, m_Download.GetData(), m_Download.GetReceived());
    }
    m_Download.Clear();
    m_cDownloadType = m_cDownloadType < 2 ? static_cast<BYTE>(m_cDownloadType + 1) : kDownloadDone;
    if (m_cDownloadType == kDownloadDone) return ProcessLoginResults();
    *pbRepeat = true;
    return 2;
}

int CTcJob::ProcessLoginResults() {
    CTcClient* pClient = GetTcClient();
    CIXCommon* pLogin = m_Result.GetIX();
    if (pLogin->GetStructID() != 101) {
        CTcDict* pDict = pClient->GetFuncDict(0);
        const int nRows = m_Result.GetRowCount();
        for (int nRow = 1; nRow <= nRows; ++nRow) {
            CIXCommon nested(pDict != nullptr ? &pDict->Dict() : nullptr,
                             pDict != nullptr ? &pDict->Cache() : nullptr);
            if (pDict == nullptr || !pLogin->MoveToLine(static_cast<DWORD>(nRow)) ||
                !pLogin->GetItemIXCommonValueFromID(0, 0, false, &nested)) {
                if (pDict != nullptr) pDict->Release();
                CompleteCommError(kTcCodeNoTransaction, "%s", kTcTextLoginResults);
                return 0;
            }
            const int nReturnNo = nested.GetReturnNo();
            if (nReturnNo < 0) {
                char szMessage[1024];
                nested.GetErrmsg(szMessage, sizeof(szMessage));
                pLogin->FreeItemIXCommonValue(&nested);
                pDict->Release();
                CompleteEx(kTcErrReturnNo, nReturnNo, "%s", szMessage);
                return 0;
            }
            const WORD wStruct = nested.GetStructID();
            char szSection[32];
            if (wStruct == 101) {
                pClient->Profile().WriteUID(&nested);
            } else if (wStruct == 113) {
                if (nested.MoveToLine(1)) nested.SaveCacheFields();
            } else if (wStruct == 149) {
                pClient->Profile().WriteSubUIDs(&nested, pClient->LoginValues());
            } else {
                const char* pszName = wStruct == 909    ? "Yhxxs"
                                      : wStruct == 1123 ? "Gddms"
                                                        : nullptr;
                if (pszName == nullptr) {
                    std::snprintf(szSection, sizeof(szSection), "MoreInfos_%d", wStruct);
                    pszName = szSection;
                }
                pClient->Profile().WriteResultSection(&nested, pszName);
            }
            pLogin->FreeItemIXCommonValue(&nested);
        }
        if (pDict != nullptr) pDict->Release();
    }
    TcEventArgs args = {{0, 0, 0, 0}, nullptr, this};
    m_pModel->FireClientEvent(pClient, 6, &args);
    return 2;
}

int CTcJob::OnSessionInfoAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    CIXCommon ix;
    if (ParseFuncCallAnswer(pPeer, pTrans, &ix, true) != 2) return 0;
    if (ix.MoveToLine(1)) ix.SaveCacheFields();
    return 2;
}

int CTcJob::OnShareholderAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    return WriteAnswerSection(pPeer, pTrans, "Gddms");
}

int CTcJob::OnBankAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    return WriteAnswerSection(pPeer, pTrans, "Yhxxs");
}

int CTcJob::WriteAnswerSection(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans, const char* pszSection) {
    CIXCommon ix;
    if (ParseFuncCallAnswer(pPeer, pTrans, &ix, true) != 2) return 0;
    GetTcClient()->Profile().WriteResultSection(&ix, pszSection);
    return 2;
}

// --- Logout -------------------------------------------------------------------------

void CTcJob::LogoutStep() {
    CTcClient* pClient = GetTcClient();
    const DWORD dwNoted = pClient->GetState();
    pClient->SetState(kTcStateLoggingOut);
    CTcPeer* pPeer = GetTcPeer();
    if (pPeer == nullptr) {
        CTcPeer* pCurrent = pClient->GetTcPeer();
        if (pCurrent != nullptr) {
            SetCaller(pClient, pCurrent);
            pCurrent->Release(nullptr, 0);
            pPeer = GetTcPeer();
        }
    }
    if (dwNoted != kTcStateLoggedIn || pPeer == nullptr) {
        pClient->SetState(kTcStateLoggedOut);
        if (pPeer == nullptr) {
            CompleteOK("%s", "");
            return;
        }
    } else if (m_pModel->Options().cLogoutCall != 0) {
        SubmitFuncCall(kTcStepLogoutCall, 0, 116, nullptr);
        if (!IsCompleted()) return;
        pClient->SetState(kTcStateLoggedOut);
    } else {
        pClient->SetState(kTcStateLoggedOut);
    }
    pPeer->Close(2, 6, nullptr, FALSE);
    CompleteOK("%s", "");
}
