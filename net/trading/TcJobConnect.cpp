// The connection step of the connect, login and reconnect jobs (site probes,
// their scoring and the report in the log) and the heartbeat request.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/clib/Alloc.h"
#include "base/clib/DateTime.h"
#include "base/clib/ParamRecord.h"
#include "base/clib/SafeFormat.h"
#include "base/str/ClibStr.h"
#include "net/engine/base/TABytes.h"
#include "net/engine/base/TALog.h"
#include "net/trading/TcCliModel.h"
#include "net/trading/TcClient.h"
#include "net/trading/TcErrors.h"
#include "net/trading/TcJob.h"
#include "net/trading/TcJobTexts.h"
#include "net/trading/TcPeer.h"
#include "net/trading/TcSiteFinder.h"

namespace {

constexpr DWORD kLoadBodySize = 48;
constexpr DWORD kNeverFinished = 99999;
constexpr DWORD kLoadMinBody = 12;  // current, maximum, flags or delay
constexpr DWORD kLoadDetailsBody = 89;
constexpr DWORD kLoadDelayBody = 93;
constexpr DWORD kTunnelHostSize = 32;

using tabytes::Get32;
using tabytes::Put16;
using tabytes::Put32;

ULONGLONG NowMs() {
    return static_cast<ULONGLONG>(clibGetTimeMs());
}

void Refuse(TcProbeRecord* pRecord) {
    pRecord->bAnswered = false;
    pRecord->bRefused = true;
    pRecord->dwErrType = kTcErrClient;
    pRecord->dwErrCode = kTcCodeRefused;
    std::snprintf(pRecord->szResult, sizeof(pRecord->szResult), "%s", kTextRefused);
}

}  // namespace

DWORD TcProbeMetric(DWORD dwNetworkDelay, DWORD dwBackEndDelay, DWORD dwCur, DWORD dwMax,
                    DWORD dwWeights) {
    const DWORD w1 = std::min<DWORD>(dwWeights & 0xFF, 100);
    const DWORD w3 = (dwWeights >> 8) & 0xFF;
    const DWORD w2 = std::min<DWORD>((dwWeights >> 16) & 0xFF, 100);
    DWORD c = dwNetworkDelay + dwBackEndDelay;
    if (w3 > 0) c = std::max(c, w3) - w3;
    double x = c / 10.0;
    const DWORD v =
        static_cast<DWORD>(static_cast<ULONGLONG>(dwCur) * 100 / std::max<DWORD>(dwMax, 1));
    double e = 0;
    if (v >= 91) {
        e = 3.0 * v;
        x *= 7;
    } else if (v >= 81) {
        e = 2.0 * v;
        x *= 8;
    } else {
        e = v;
        x *= 9;
    }
    const ULONGLONG s = static_cast<ULONGLONG>(std::floor(e + x));
    return static_cast<DWORD>((100 - w2) * ((100 - w1) * s / 100) / 100);
}

int TcReadLoadAnswer(const BYTE* pMsg, DWORD dwLength, TcProbeRecord* pRecord) {
    pRecord->bAnswered = false;
    TcAnswerHead head;
    if (!TcReadAnswerHead(pMsg, dwLength, &head) || dwLength < kTcAnswerHeadSize + kLoadMinBody) {
        pRecord->dwErrType = kTcErrClient;
        pRecord->dwErrCode = kTcCodeStale;
        std::snprintf(pRecord->szResult, sizeof(pRecord->szResult), "%s", kTcTextMalformed);
        return kTcCodeStale;
    }
    // Fields are read only where the body holds them.
    const DWORD dwBody = std::min<DWORD>(head.wPlainLength, dwLength - kTcAnswerHeadSize);
    const WORD wCommand = head.wCommand;
    const bool bSite = wCommand == 3000 || wCommand == 3100 || wCommand == 3130;
    const bool bBranch = wCommand == 3010 || wCommand == 3101 || wCommand == 3131;
    if (!bSite && !bBranch) {
        pRecord->dwErrType = kTcErrClient;
        pRecord->dwErrCode = kTcCodeInternal;
        std::snprintf(pRecord->szResult, sizeof(pRecord->szResult), "%s", kTextInternal);
        return 0;
    }
    pRecord->dwCur = Get32(pMsg + 16);
    pRecord->dwMax = Get32(pMsg + 20);
    const DWORD dwWord = Get32(pMsg + 24);
    pRecord->bAnswered = true;
    pRecord->bRefused = false;
    pRecord->dwErrType = 0;
    pRecord->dwErrCode = 0;
    std::snprintf(pRecord->szResult, sizeof(pRecord->szResult), "%s", kTextSiteOk);
    pRecord->szTunnelHost[0] = '\0';
    pRecord->dwTunnelMode = 1;
    pRecord->abSwitches[0] = 1;
    pRecord->abSwitches[1] = 0;
    pRecord->abSwitches[2] = 0;
    if (dwBody >= kLoadDetailsBody) {
        std::memcpy(pRecord->abDetails, pMsg + 28, sizeof(pRecord->abDetails));
        // The host name need not end with a NUL: at most its 32 bytes.
        const char* pHost = reinterpret_cast<const char*>(pMsg + 66);
        size_t n = strnlen(pHost, kTunnelHostSize);
        std::memcpy(pRecord->szTunnelHost, pHost, n);
        pRecord->szTunnelHost[n] = '\0';
        pRecord->dwTunnelMode = Get32(pMsg + 98);
        std::memcpy(pRecord->abSwitches, pMsg + 102, 3);
    }
    if (bSite) {
        pRecord->dwBackEndDelay = 100;
        pRecord->cTunnelReport = static_cast<BYTE>((dwWord >> 1) & 1);
        if ((dwWord & 1) != 0) {
            Refuse(pRecord);
            pRecord->bAnswered = true;
        }
        if (dwBody >= kLoadDelayBody) {
            pRecord->dwBackEndDelay = Get32(pMsg + 105);
            if (pRecord->dwBackEndDelay == 0xFFFFFFFF) Refuse(pRecord);
        }
    } else {
        pRecord->dwBackEndDelay = dwWord;
        pRecord->cTunnelReport = dwBody >= kLoadDelayBody ? (pMsg[105] & 1) : 0;
        if (dwWord == 0xFFFFFFFF) Refuse(pRecord);
    }
    return 0;
}

// --- Connection step -----------------------------------------------------------

void CTcJob::ConnectStep() {
    SetJobText(kJobConnecting);
    CTcClient* pClient = GetTcClient();
    const DWORD dwState = pClient->GetState();
    if (dwState != kTcStateConnecting && dwState != kTcStateReconnecting) {
        CompleteCommError(kTcCodeStale, "%s", kTcTextBusy);
        return;
    }
    TcGroupRecord group;
    std::vector<TcSiteRecord> sites;
    const DWORD dwGroup = pClient->GetIDGroup();
    if (!m_pModel->GetGroupSites(pClient, dwGroup, &group, &sites) || sites.empty()) {
        CompleteCommError(kTcCodeNoGroup, "%s", kTextNoGroup);
        return;
    }
    clibConnParam conn;
    clibTextParam text;
    clibPairParam pair;
    clibInitConnParam(&conn);
    clibInitTextParam(&text);
    clibInitPairParam(&pair);
    if (!m_pModel->GetGroupOptions(dwGroup, &conn) ||
        !m_pModel->GetClientSessionTexts(pClient, &text, &pair)) {
        CompleteCommError(kTcCodeTunnel, "%s", kTcTextTunnelMode);
        return;
    }
    const TcModelOptions& opts = m_pModel->Options();
    char szLine[256];
    std::snprintf(szLine, sizeof(szLine), "Connect to peers, DeviceMode=%d,DeviceType=%d\r\n",
                  conn.nValue1, pair.nSecond);
    Report(szLine);
    std::snprintf(szLine, sizeof(szLine), "Global's TCPTunnelMode=%u\r\n",
                  opts.dwDefaultTunnelMode);
    Report(szLine);
    std::snprintf(szLine, sizeof(szLine), "Group's TCPTunnelMode=%u\r\n", group.dwTunnelMode);
    Report(szLine);
    ReleaseProbes(nullptr);

    bool bParallel = m_nJobType == kTcJobConnect;
    if (m_nJobType == kTcJobLogin) bParallel = group.cFlag != 0;
    if (m_nJobType == kTcJobReconnect) bParallel = opts.dwSiteProbeMode == 1;
    m_bParallel = bParallel;
    if (bParallel && opts.cConnectionStep != 0) {
        // Fast-site mode: the site finder picks one site, which gets the probe.
        SetJobText(kJobFastSite);
        Report(kLogFastSite);
        CTcSiteFinder* pFinder = new CTcSiteFinder;
        pFinder->InitializeFinder(m_pModel, pClient);
        pFinder->m_nDeadline = clibGetTimeMs() + 15000;
        TClibStr strReport;
        const int nFound = pFinder->FindNearSite(strReport);
        std::vector<char> table(16384);
        pFinder->FormatResultTable(table.data(), static_cast<int>(table.size()));
        pFinder->SafeClose();
        Report(strReport.Str());
        Report(table.data());
        std::snprintf(szLine, sizeof(szLine), kLogFastSiteDone, nFound);
        Report(szLine);
        if (nFound < 0) {
            CompleteCommError(kTcCodeClearCredentials, "%s", kTcTextConnectFailed);
            return;
        }
        const TcSiteRecord& site =
            static_cast<size_t>(nFound) < sites.size() ? sites[nFound] : sites[0];
        StartProbe(site, m_pModel->PickTunnelMode(site.dwTunnelMode, group.dwTunnelMode), &conn,
                   &text, &pair);
        if (!m_probes.empty()) EvaluateProbes();
        return;
    }
    if (bParallel) {
        SetJobText(kJobParallel);
        Report(kLogParallel);
        for (const TcSiteRecord& site : sites) {
            StartProbe(site, m_pModel->PickTunnelMode(site.dwTunnelMode, group.dwTunnelMode), &conn,
                       &text, &pair);
        }
        if (!m_probes.empty()) EvaluateProbes();
        return;
    }
    size_t nIndex = 0;
    for (size_t i = 0; i < sites.size(); ++i) {
        if (static_cast<int>(sites[i].dwSiteID) == group.nValue) nIndex = i;
    }
    char szText[260];
    clibSafeSprintf(szText, sizeof(szText), kJobConnectSite, sites[nIndex].szLabel);
    SetJobText(szText);
    if (m_nJobType == kTcJobReconnect) {
        const int nLast = pClient->GetLastSiteIndex();
        if (nLast >= 0 && static_cast<size_t>(nLast) < sites.size()) nIndex = nLast;
        const size_t nCount = sites.size();
        if (nCount > 1 && pClient->GetFailedReconnects() > 0) {
            if (opts.dwSiteProbeMode == 2) {
                nIndex = (nIndex + 1 + static_cast<size_t>(std::rand()) % (nCount - 1)) % nCount;
            } else if (opts.dwSiteProbeMode == 3) {
                nIndex = (nIndex + 1) % nCount;
            }
        }
        pClient->SetLastSiteIndex(static_cast<int>(nIndex));
    }
    const TcSiteRecord& site = sites[nIndex];
    StartProbe(site, m_pModel->PickTunnelMode(site.dwTunnelMode, group.dwTunnelMode), &conn, &text,
               &pair);
    if (!m_probes.empty()) EvaluateProbes();
    clibSecureZero(&text, sizeof(text));
}

void CTcJob::StartProbe(const TcSiteRecord& site, DWORD dwTunnelMode, const clibConnParam* pConn,
                        const clibTextParam* pText, const clibPairParam* pPair) {
    CTcPeer* pPeer = m_pModel->CreatePeer(site.dwValue1);
    m_probes.emplace_back();
    TcProbeRecord& record = m_probes.back();
    record.dwSiteID = site.dwSiteID;
    clibSafeSprintf(record.szName, sizeof(record.szName), "%s(%s,%d)", site.szLabel, site.szAddress,
                    site.wPort);
    record.dwWeights = site.dwValue2;
    record.pPeer = pPeer;
    record.qwStart = NowMs();
    if (pPeer == nullptr || !pPeer->ConnectSite(site.szLabel, site.szAddress, site.wPort,
                                                static_cast<int>(dwTunnelMode), pConn, pText, pPair,
                                                kTcStepProbeConnect, this)) {
        record.qwFinish = NowMs();
        record.dwErrType = kTcErrClient;
        record.dwErrCode = kTcCodeNoTransaction;
        std::snprintf(record.szResult, sizeof(record.szResult), "%s", kTcTextNoTransaction);
    }
}

void CTcJob::Report(const char* pszText) {
    if (pszText == nullptr || pszText[0] == '\0') return;
    TALogPrintf(kTALogInfo, "%s", pszText);
    m_pModel->LogText(pszText);
}

TcProbeRecord* CTcJob::FindProbe(CTcPeer* pPeer) {
    for (TcProbeRecord& record : m_probes) {
        if (record.pPeer != nullptr && record.pPeer == pPeer) return &record;
    }
    return nullptr;
}

void CTcJob::ReleaseProbes(CTcPeer* pKeep) {
    while (!m_probes.empty()) {
        CTcPeer* pPeer = m_probes.front().pPeer;
        m_probes.pop_front();
        if (pPeer == nullptr) continue;
        if (pPeer != pKeep) pPeer->Close(2, 6, nullptr, FALSE);
        pPeer->Release(nullptr, 0);
    }
}

void CTcJob::OnProbeConnected(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    TcProbeRecord* pRecord = FindProbe(pPeer);
    if (pRecord == nullptr) return;
    if (pTrans->nState == SKEPS_DONE && pPeer->GetState() == SKEPPEER_CONNECTED) {
        if (m_pModel->Options().cSiteFinderMode != 0) {
            SendBranchLoadProbe(pPeer);
        } else {
            SetJobText(kJobSiteLoad);
            SendLoadProbe(pPeer, false);
        }
        return;
    }
    pRecord->qwFinish = NowMs();
    pRecord->bAnswered = false;
    pRecord->dwErrType = pTrans->nErrType;
    pRecord->dwErrCode = pTrans->nErrCode;
    std::snprintf(pRecord->szResult, sizeof(pRecord->szResult), kTextTransport,
                  static_cast<int>(pTrans->nErrType), static_cast<int>(pTrans->nErrCode));
    EvaluateProbes();
}

void CTcJob::SendBranchLoadProbe(CTcPeer* pPeer) {
    SetJobText(kJobBranchLoad);
    const DWORD dwState = GetTcClient()->GetState();
    if (dwState != kTcStateConnecting && dwState != kTcStateReconnecting) {
        CompleteCommError(kTcCodeStale, "%s", kTcTextBusy);
        return;
    }
    SendLoadProbe(pPeer, true);
}

void CTcJob::SendLoadProbe(CTcPeer* pPeer, bool bBranch) {
    CTcClient* pClient = GetTcClient();
    SKEP_TRANSACTION* pTrans = pPeer->NewRequest(bBranch ? kTcStepBranchLoad : kTcStepSiteLoad,
                                                 bBranch ? 3010 : 3000, 3, 0, TcCipherKind::kPlain);
    if (pTrans == nullptr) {
        TcProbeRecord* pRecord = FindProbe(pPeer);
        if (pRecord != nullptr) {
            pRecord->qwFinish = NowMs();
            pRecord->dwErrType = kTcErrClient;
            pRecord->dwErrCode = kTcCodeNoTransaction;
            std::snprintf(pRecord->szResult, sizeof(pRecord->szResult), "%s", kTcTextNoTransaction);
        }
        EvaluateProbes();
        return;
    }
    BYTE* pBody = pTrans->m_pReqMsg->m_pBuf + kTcRequestHeadSize;
    if (bBranch) Put16(pBody, pClient->GetBranchID());
    Put32(pBody + 40, static_cast<DWORD>(pPeer->GetConnectionType()));
    pTrans->m_pReqMsg->nLength = kTcRequestHeadSize + kLoadBodySize;
    SendTransaction(pTrans, pPeer, 0);
}

void CTcJob::OnLoadAnswer(CTcPeer* pPeer, SKEP_TRANSACTION* pTrans) {
    TcProbeRecord* pRecord = FindProbe(pPeer);
    if (pRecord == nullptr) return;
    pRecord->qwFinish = NowMs();
    pRecord->bAnswered = false;
    int nType = 0, nCode = 0;
    char szText[260];
    if (!CheckAnswer(pTrans, pPeer, &nType, &nCode, szText, sizeof(szText))) {
        pRecord->dwErrType = static_cast<DWORD>(nType);
        pRecord->dwErrCode = static_cast<DWORD>(nCode);
        std::snprintf(pRecord->szResult, sizeof(pRecord->szResult), "%s", szText);
    } else {
        SKEP_MSG* pMsg = AnswerMsg(pTrans);
        TcReadLoadAnswer(pMsg->m_pBuf, pMsg->nLength, pRecord);
        pPeer->SetTunnelReport(pRecord->cTunnelReport);
    }
    EvaluateProbes();
}

void CTcJob::EvaluateProbes() {
    const ProbeScore score = ScoreProbes();
    if (!score.bAllDone && !ProbesDecided(score)) return;
    ReportProbes(score.pBest);
    if (score.pBest == nullptr) {
        FailWithoutSite();
        return;
    }
    m_dwJobLong = score.pBest->dwSiteID;
    if (m_nJobType == kTcJobConnect) {
        ReleaseProbes(nullptr);
        CompleteOK("%s", "");
        return;
    }
    AdoptProbe(score.pBest);
}

CTcJob::ProbeScore CTcJob::ScoreProbes() {
    ProbeScore score;
    for (TcProbeRecord& record : m_probes) {
        if (record.qwFinish == 0) {
            score.bAllDone = false;
            continue;
        }
        if (!record.bAnswered || record.bRefused || record.dwBackEndDelay == 0xFFFFFFFF) continue;
        ++score.nValid;
        record.dwMetric =
            TcProbeMetric(static_cast<DWORD>(record.qwFinish - record.qwStart),
                          record.dwBackEndDelay, record.dwCur, record.dwMax, record.dwWeights);
        if (score.pBest == nullptr || record.dwMetric < score.pBest->dwMetric) {
            score.pBest = &record;
        }
    }
    return score;
}

bool CTcJob::ProbesDecided(const ProbeScore& score) {
    if (score.pBest == nullptr) return false;
    const TcModelOptions& opts = m_pModel->Options();
    if (opts.cAnswerTiming != 0) return true;
    const size_t nCount = m_probes.size();
    size_t nQuorum = opts.adwAnswerTiming[1] != 0 ? std::max<size_t>(opts.adwAnswerTiming[1], 3)
                                                  : (nCount < 6 ? 3 : nCount / 2);
    nQuorum = std::min(nQuorum, nCount);
    const DWORD dwLimit = opts.adwAnswerTiming[0];
    if (dwLimit != 0) return NowMs() - m_qwStart >= dwLimit || score.nValid > nQuorum;
    return score.nValid >= nQuorum;
}

void CTcJob::ReportProbes(const TcProbeRecord* pBest) {
    std::string report;
    char szLine[1024];
    if (m_probes.size() > 1) {
        if (pBest != nullptr) {
            std::snprintf(szLine, sizeof(szLine), kReportBest, pBest->szName);
        } else {
            std::snprintf(szLine, sizeof(szLine), "%s", kReportNone);
        }
        report += szLine;
        AppendProbeTable(&report);
    } else if (m_probes.size() == 1) {
        const TcProbeRecord& record = m_probes.front();
        if (pBest != nullptr) {
            std::snprintf(szLine, sizeof(szLine), kReportOne, record.szName);
        } else {
            std::snprintf(szLine, sizeof(szLine), kReportOneFailed, record.szName,
                          static_cast<int>(record.dwErrType), static_cast<int>(record.dwErrCode),
                          record.szResult);
        }
        report += szLine;
    }
    Report(report.c_str());
}

void CTcJob::AppendProbeTable(std::string* pReport) {
    std::string& report = *pReport;
    char szLine[1024];
    std::snprintf(szLine, sizeof(szLine), "%3s %6s %5s %4s %7s %6s %5s %5s %6s %6s %-40s %s\r\n",
                  "ID", "METRIC", "DELAY", "STAT", "WEIGHTS", "IDELAY", "CUR", "MAX", "LOADER",
                  "EXCEPT", "SITE", "RESULT");
    report += szLine;
    for (const TcProbeRecord& record : m_probes) {
        const bool bDone = record.qwFinish != 0;
        const DWORD w = record.dwWeights;
        std::snprintf(szLine, sizeof(szLine),
                      "%3d %6d %5d %4s %3d/%-3d %6d %5d %5d %6d %6s %-40s %d,%d,%s",
                      static_cast<int>(record.dwSiteID),
                      static_cast<int>(bDone ? record.dwMetric : kNeverFinished),
                      static_cast<int>(bDone ? record.qwFinish - record.qwStart : kNeverFinished),
                      record.bAnswered ? "OK" : "--", static_cast<int>(w & 0xFF),
                      static_cast<int>((w >> 16) & 0xFF), static_cast<int>((w >> 8) & 0xFF),
                      static_cast<int>(record.dwCur), static_cast<int>(record.dwMax),
                      static_cast<int>(record.dwBackEndDelay), record.bRefused ? "YES" : "NO",
                      record.szName, static_cast<int>(record.dwErrType),
                      static_cast<int>(record.dwErrCode), record.szResult);
        report += szLine;
        if (report.empty() || report.back() != '\n') report += "\r\n";
    }
    report += "\r\n";
}

void CTcJob::FailWithoutSite() {
    if (m_probes.size() == 1) {
        const TcProbeRecord record = m_probes.front();
        ReleaseProbes(nullptr);
        CompleteEx(static_cast<int>(record.dwErrType), static_cast<int>(record.dwErrCode), "%s",
                   record.szResult);
        return;
    }
    ReleaseProbes(nullptr);
    CompleteCommError(kTcCodeClearCredentials, "%s", kTcTextConnectFailed);
}

int CTcJob::FitTunnel(const TcProbeRecord& best, char* pszText, int nSize) {
    CTcPeer* pPeer = best.pPeer;
    const DWORD dwMode = static_cast<DWORD>(pPeer->GetConnectionType());
    const DWORD dwRequired = best.dwTunnelMode;
    clibSafeSprintf(pszText, nSize, "%s", kTcTextTunnelMode);
    if (dwMode == 2) {
        if (dwRequired != 1 && dwRequired != 3) return kTcCodeClearCredentials;
        // The open plain connection takes the tunnel the site asks for;
        // mode 3 puts the provider's secure session on it.
        if (pPeer->SetTunnelMode(static_cast<int>(dwRequired), 0, 0)) return 0;
        clibSafeSprintf(pszText, nSize, "%s", pPeer->GetTunnelError());
        return kTcCodeTunnel;
    }
    return dwMode != 3 && dwMode != dwRequired ? kTcCodeClearCredentials : 0;
}

void CTcJob::AdoptProbe(TcProbeRecord* pBest) {
    // The chosen connection must fit the tunnel mode the site asks for.
    CTcPeer* pPeer = pBest->pPeer;
    char szText[256];  // the peer may go with the probes
    const int nCode = FitTunnel(*pBest, szText, sizeof(szText));
    pPeer->SetHostName(pBest->szTunnelHost);
    if (nCode != 0) {
        ReleaseProbes(nullptr);
        CompleteCommError(nCode, "%s", szText);
        return;
    }
    pPeer->SetChannelSwitches(pBest->abSwitches[0] != 0, pBest->abSwitches[1],
                              pBest->abSwitches[2]);
    CTcClient* pClient = GetTcClient();
    pClient->AttachPeer(pPeer);
    SetCaller(pClient, pPeer);
    pClient->SetQosInfo(pBest->dwSiteID, static_cast<DWORD>(pBest->qwFinish - pBest->qwStart),
                        pBest->dwBackEndDelay, pBest->dwCur, pBest->dwMax, pBest->dwMetric);
    pClient->SetTunnelReport(pBest->cTunnelReport);
    ReleaseProbes(pPeer);
    RequestServerInfo();
}

// --- Heartbeat ---------------------------------------------------------------------

void CTcJob::SendHeartBeat() {
    SetJobText(kJobHeartBeat);
    CTcClient* pClient = GetTcClient();
    CTcPeer* pPeer = GetTcPeer();
    if (pPeer == nullptr) {
        CompleteCommError(kTcCodeCommFault, "%s", kTcTextCommFault);
        return;
    }
    SKEP_TRANSACTION* pTrans =
        pPeer->NewRequest(kTcStepHeartBeat, kTcCmdHeartBeat, 3, 0, TcCipherKind::kPlain);
    if (pTrans == nullptr) {
        pPeer->DropHeartBeat();
        CompleteCommError(kTcCodeNoTransaction, "%s", kTcTextNoTransaction);
        return;
    }
    BYTE* pBody = pTrans->m_pReqMsg->m_pBuf + kTcRequestHeadSize;
    Put32(pBody, pClient != nullptr ? pClient->LoginValues().dwLoginBranch : 0);
    Put32(pBody + 4, pPeer->GetSessionValue());
    Put32(pBody + 8, pClient != nullptr ? static_cast<DWORD>(pClient->ServerConfig().nValue1) : 0);
    pTrans->m_pReqMsg->nLength = kTcRequestHeadSize + 17;
    pTrans->nTimeout = 2000 + 2000 * m_pModel->Options().dwHeartBeatInterval;
    SendTransaction(pTrans, pPeer, SKEPF_URGENT);
}
