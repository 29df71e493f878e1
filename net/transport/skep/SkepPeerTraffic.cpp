// The session peer's traffic: requests queued by priority and sent one at a
// time, the received stream cut into packets and matched to their requests,
// cancellation and time-outs.
#include <cstring>
#include <utility>

#include "base/clib/DateTime.h"
#include "base/sys/Lock.h"
#include "net/transport/SockApi.h"
#include "net/transport/skep/SkepCliModel.h"
#include "net/transport/skep/SkepPeer.h"

namespace {

constexpr DWORD kNoSize = 0xFFFFFFFF;

bool IsOver(const SKEP_TRANSACTION* pTrans) {
    return pTrans->nState == SKEPS_CANCELLED || pTrans->nState == SKEPS_TIMED_OUT;
}

}  // namespace

SKEP_TRANSACTION* CSkepPeer::NewRequest(DWORD nUserValue) {
    if (m_pCliModel == nullptr) return nullptr;
    CAutoLock lock(&m_csPeer);
    return m_pCliModel->NewTransaction(m_nConnSerial, SKEPK_REQUEST, nUserValue);
}

void CSkepPeer::DropRequest(SKEP_TRANSACTION* pTrans, DWORD nType, DWORD nCode,
                            const char* pszText) {
    SetResult(pTrans, SKEPS_FAILED_WAITING, nType, nCode, pszText);
    m_pCliModel->ReleaseMessage(pTrans);
}

BOOL CSkepPeer::SendRequest(SKEP_TRANSACTION* pTrans, CSkepCaller* pCaller) {
    SKEP_MSG* pMsg = pTrans->m_pReqMsg;
    if (pMsg != nullptr) {
        pMsg->tStarted = 0;
        pMsg->nDone = 0;
        pMsg->nReady = 0;
        pMsg->bComplete = 0;
        pMsg->tCompleted = 0;
    }
    CAutoLock lock(&m_csPeer);
    m_pCliModel->BindTransaction(pTrans, this, pCaller);
    if (pMsg == nullptr || !EncodeRequest(pTrans, pMsg)) {
        SetResult(pTrans, SKEPS_FAILED_SENDING, SKEPE_SESSION, SKEPC_REFUSED, nullptr);
        AppendDelivery(pTrans);
        Signal();
        return FALSE;
    }
    QueueRequest(pTrans, pCaller, TRUE);
    return TRUE;
}

void CSkepPeer::FailRequest(SKEP_TRANSACTION* pTrans, DWORD nType, DWORD nCode, const char* pszText,
                            CSkepCaller* pCaller) {
    CAutoLock lock(&m_csPeer);
    m_pCliModel->BindTransaction(pTrans, this, pCaller);
    SetResult(pTrans, SKEPS_FAILED_SENDING, nType, nCode, pszText);
    AppendDelivery(pTrans);
    Signal();
}

BOOL CSkepPeer::MaySendHead() {
    if (m_lstSendQueue.GetCount() == 0) return FALSE;
    if (m_pCliModel->m_nMaxQueueDepth <= 0) return TRUE;
    return (m_lstSendQueue.GetHead()->wFlags & SKEPF_URGENT) != 0 ||
           m_lstWaiting.GetCount() < m_pCliModel->m_nMaxQueueDepth;
}

void CSkepPeer::QueueRequest(SKEP_TRANSACTION* pTrans, CSkepCaller* pCaller, BOOL bBound) {
    CAutoLock lock(&m_csPeer);
    SetMark(pTrans, SKEPEVT_SEND);
    if (!bBound) m_pCliModel->BindTransaction(pTrans, this, pCaller);
    if (!m_pCliModel->FitMsgBuffer(pTrans->m_pReqMsg)) {
        SetResult(pTrans, SKEPS_FAILED_SENDING, SKEPE_SESSION, SKEPC_NO_MEMORY, nullptr);
        AppendDelivery(pTrans);
        Signal();
        return;
    }
    if (m_nState != SKEPPEER_CONNECTED) {
        SetResult(pTrans, SKEPS_FAILED_SENDING, SKEPE_SESSION, SKEPC_NOT_CONNECTED, nullptr);
        AppendDelivery(pTrans);
        Signal();
        return;
    }
    if (pTrans->wFlags & SKEPF_URGENT) {
        TClibPosition pos = m_lstSendQueue.GetHeadPosition();
        while (pos != nullptr && (m_lstSendQueue.GetAt(pos)->wFlags & SKEPF_URGENT) != 0) {
            m_lstSendQueue.GetNext(pos);
        }
        if (pos != nullptr) {
            m_lstSendQueue.InsertBefore(pos, pTrans);
        } else {
            m_lstSendQueue.AddTail(pTrans);
        }
    } else {
        m_lstSendQueue.AddTail(pTrans);
    }
    if (m_pSending != nullptr) return;
    if ((pTrans->wFlags & SKEPF_URGENT) == 0 && m_pCliModel->m_nMaxQueueDepth > 0 &&
        m_lstWaiting.GetCount() >= m_pCliModel->m_nMaxQueueDepth) {
        return;
    }
    Pump(FALSE, FALSE);
}

BOOL CSkepPeer::CancelRequest(DWORD nTransId) {
    CAutoLock lock(&m_csPeer);
    for (TClibPosition pos = m_lstSendQueue.GetHeadPosition(); pos != nullptr;) {
        TClibPosition posThis = pos;
        SKEP_TRANSACTION* pTrans = m_lstSendQueue.GetNext(pos);
        if (pTrans->nTransId != nTransId || IsOver(pTrans)) continue;
        m_lstSendQueue.RemoveAt(posThis);
        SetResult(pTrans, SKEPS_CANCELLED, SKEPE_SESSION, SKEPC_CANCELLED, nullptr);
        AppendDelivery(pTrans);
        Signal();
        return TRUE;
    }
    for (TClibPosition pos = m_lstWaiting.GetHeadPosition(); pos != nullptr;) {
        SKEP_TRANSACTION* pTrans = m_lstWaiting.GetNext(pos);
        if (pTrans->nTransId != nTransId || IsOver(pTrans)) continue;
        // Delivered now; the waiting list keeps its own reference until the
        // answer or the end of the connection consumes it.
        m_pCliModel->AddRefMessage(pTrans);
        SetResult(pTrans, SKEPS_CANCELLED, SKEPE_SESSION, SKEPC_CANCELLED, nullptr);
        AppendDelivery(pTrans);
        Signal();
        return TRUE;
    }
    return FALSE;
}

SKEP_TRANSACTION* CSkepPeer::FindWaiting(DWORD nTransId, BOOL bFinal) {
    CAutoLock lock(&m_csPeer);
    if (m_pSending != nullptr && m_pSending->nTransId == nTransId) {
        m_pCliModel->AddRefMessage(m_pSending);
        if (bFinal) m_pSending->bAbandoned = 1;
        return m_pSending;
    }
    for (TClibPosition pos = m_lstWaiting.GetHeadPosition(); pos != nullptr;) {
        TClibPosition posThis = pos;
        SKEP_TRANSACTION* pTrans = m_lstWaiting.GetNext(pos);
        if (pTrans->nTransId != nTransId) continue;
        if (bFinal) {
            m_lstWaiting.RemoveAt(posThis);
            pTrans->bWaiting = 0;
        } else {
            m_pCliModel->AddRefMessage(pTrans);
        }
        return pTrans;
    }
    return nullptr;
}

SKEP_MSG* CSkepPeer::TakeCompleteMessages(SKEP_TRANSACTION* pTrans, BOOL bFromRequest) {
    CAutoLock lock(&m_csPeer);
    SKEP_MSG** ppHead = bFromRequest ? &pTrans->m_pReqMsg : &pTrans->m_pAnsMsg;
    SKEP_MSG* pFirst = *ppHead;
    if (pFirst == nullptr || !pFirst->bComplete) return nullptr;
    SKEP_MSG* pLast = pFirst;
    while (pLast->pNext != nullptr && pLast->pNext->bComplete)
        pLast = pLast->pNext;
    *ppHead = pLast->pNext;
    pLast->pNext = nullptr;
    return pFirst;
}

void CSkepPeer::CheckTimeouts(int64_t nNowMs) {
    CAutoLock lock(&m_csPeer);
    if (m_PeerOpt.nTransTimeout == 0) return;
    auto bExpired = [&](const SKEP_TRANSACTION* pTrans) {
        int64_t nLimit = pTrans->nTimeout != 0 ? pTrans->nTimeout : m_PeerOpt.nTransTimeout;
        return !IsOver(pTrans) && nNowMs - pTrans->tBound > nLimit;
    };
    for (TClibPosition pos = m_lstSendQueue.GetHeadPosition(); pos != nullptr;) {
        TClibPosition posThis = pos;
        SKEP_TRANSACTION* pTrans = m_lstSendQueue.GetNext(pos);
        if (!bExpired(pTrans)) continue;
        m_lstSendQueue.RemoveAt(posThis);
        SetResult(pTrans, SKEPS_TIMED_OUT, SKEPE_SESSION, SKEPC_TIMED_OUT, nullptr);
        AppendDelivery(pTrans);
        Signal();
    }
    for (TClibPosition pos = m_lstWaiting.GetHeadPosition(); pos != nullptr;) {
        SKEP_TRANSACTION* pTrans = m_lstWaiting.GetNext(pos);
        if (!bExpired(pTrans)) continue;
        m_pCliModel->AddRefMessage(pTrans);
        SetResult(pTrans, SKEPS_TIMED_OUT, SKEPE_SESSION, SKEPC_TIMED_OUT, nullptr);
        AppendDelivery(pTrans);
        Signal();
    }
}

DWORD CSkepPeer::NeedBytes(SKEP_MSG* pMsg) {
    DWORD nSize = GetPacketSize(pMsg->nCapacity, pMsg->m_pBuf, pMsg->nReady);
    if (nSize != 0 && nSize >= pMsg->nCapacity &&
        !m_pCliModel->GrowMsgBuffer(pMsg, nSize, pMsg->nDone)) {
        return kNoSize;
    }
    return nSize;
}

// The pump.

void CSkepPeer::Pump(BOOL bAfterSend, BOOL bAfterRecv) {
    if (m_nState != SKEPPEER_CONNECTED) return;
    if (m_pSSLSession != nullptr && !SslStep(bAfterSend, bAfterRecv)) return;
    if (m_pRecv == nullptr || bAfterRecv) {
        PumpReceive();
        if (m_nState != SKEPPEER_CONNECTED) return;
    }
    PumpSend(bAfterSend);
}

void CSkepPeer::PumpReceive() {
    BOOL bTook = FALSE;
    if (m_pRecv != nullptr) {
        SKEP_MSG* pMsg = m_pRecv->m_pAnsMsg;
        if (m_pSSLSession != nullptr) {
            if (!SslReceive(pMsg)) return;
        } else {
            pMsg->nReady = pMsg->nDone;
        }
        if (pMsg->nReady > 0 && !TakePackets(&bTook)) return;
    }
    IssueReceive(bTook);
}

BOOL CSkepPeer::TakePackets(BOOL* pbTook) {
    SKEP_MSG* pMsg = m_pRecv->m_pAnsMsg;
    DWORD nSize = NeedBytes(pMsg);
    if (nSize == 0 || nSize > pMsg->nCapacity) {
        Break(SKEPE_SESSION, SKEPC_MALFORMED);
        return FALSE;
    }
    while (pMsg->nReady >= nSize) {
        SKEP_TRANSACTION* pMatch = nullptr;
        WORD wPacket = 0;
        int nValue = 0;
        DWORD nStep = kSkepFinalStep;
        if (!MatchPacket(m_pRecv, &pMatch, &wPacket, &nValue, &nStep)) {
            Break(SKEPE_SESSION, SKEPC_MALFORMED);
            return FALSE;
        }
        if (pMatch != nullptr && IsOver(pMatch)) {
            // The caller has its result: the packet is passed on once, as an
            // unmatched packet, and the cancelled record is not matched again.
            m_pCliModel->ReleaseMessage(pMatch);
            pMatch = nullptr;
        }
        if (pMatch == nullptr) {
            pMatch = m_pCliModel->NewTransaction(m_nConnSerial, SKEPK_UNMATCHED, 0);
            if (pMatch == nullptr) {
                Break(SKEPE_SESSION, SKEPC_NO_MEMORY);
                return FALSE;
            }
            m_pCliModel->BindTransaction(pMatch, this, nullptr);
        } else if (nStep < kSkepFinalStep) {
            if ((pMatch->wFlags & SKEPF_STEPWISE) == 0) {
                m_pCliModel->ReleaseMessage(pMatch);
                Break(SKEPE_SESSION, SKEPC_BAD_REQUEST);
                return FALSE;
            }
            m_pCliModel->BindTransaction(pMatch, this, nullptr);  // one more delivery
        }
        SKEP_MSG* pTarget = pMatch->m_pAnsMsg;
        if (pTarget == nullptr || pTarget->bComplete) {
            pTarget = m_pCliModel->NewMsg(SPBUFT_NULL);
            if (pTarget != nullptr) CSkepCliModel::AppendMsg(&pMatch->m_pAnsMsg, pTarget);
        }
        if (pTarget != nullptr && pMsg->eBufType == SPBUFT_HEAP && pMsg->nDone == nSize) {
            // A large packet alone in the buffer changes hands instead of
            // being copied; the receive side starts again with a small one.
            std::swap(pTarget->m_pBuf, pMsg->m_pBuf);
            std::swap(pTarget->nCapacity, pMsg->nCapacity);
            std::swap(pTarget->eBufType, pMsg->eBufType);
            if (pMsg->m_pBuf == nullptr && !m_pCliModel->GrowMsgBuffer(pMsg, 1, 0)) {
                pTarget->nLength = 0;
                SetResult(pMatch, SKEPS_FAILED_WAITING, SKEPE_SESSION, SKEPC_NO_MEMORY, nullptr);
                AppendDelivery(pMatch);
                Break(SKEPE_SESSION, SKEPC_NO_MEMORY);
                return FALSE;
            }
        } else if (pTarget == nullptr || !m_pCliModel->GrowMsgBuffer(pTarget, nSize, 0)) {
            SetResult(pMatch, SKEPS_FAILED_WAITING, SKEPE_SESSION, SKEPC_NO_MEMORY, nullptr);
            AppendDelivery(pMatch);
            Break(SKEPE_SESSION, SKEPC_NO_MEMORY);
            return FALSE;
        } else {
            std::memcpy(pTarget->m_pBuf, pMsg->m_pBuf, nSize);
        }
        pTarget->nLength = nSize;
        pTarget->wPacket = wPacket;
        pTarget->nPacketValue = nValue;
        pTarget->nStep = nStep;
        pTarget->tStarted = pTarget->tCompleted = clibGetTimeMs();
        pTarget->bComplete = 1;
        if (pMsg->nDone > nSize)
            std::memmove(pMsg->m_pBuf, pMsg->m_pBuf + nSize, pMsg->nDone - nSize);
        pMsg->nDone -= nSize;
        pMsg->nReady -= nSize;
        // What is left came with the bytes just read.
        m_tPacketStart = m_tLastReceive;
        *pbTook = TRUE;
        AppendDelivery(pMatch);
        Signal();
        nSize = NeedBytes(pMsg);
        if (nSize == 0 || nSize > pMsg->nCapacity) {
            Break(SKEPE_SESSION, SKEPC_MALFORMED);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CSkepPeer::IssueReceive(BOOL bTookPackets) {
    if (m_pRecv == nullptr) {
        m_pRecv = m_pCliModel->NewTransaction(m_nConnSerial, SKEPK_RECEIVE, 0);
        if (m_pRecv == nullptr) {
            Break(SKEPE_SESSION, SKEPC_NO_MEMORY);
            return FALSE;
        }
    }
    SKEP_MSG* pMsg = m_pRecv->m_pAnsMsg;
    // A buffer grown beyond the pool classes for a large packet, or handed
    // over with it, is re-fitted to the bytes still held; a pool buffer keeps
    // its size for the next packets of the same kind.
    if (bTookPackets && pMsg->eBufType == SPBUFT_HEAP) {
        pMsg->nLength = pMsg->nDone;
        if (!m_pCliModel->FitMsgBuffer(pMsg)) {
            Break(SKEPE_SESSION, SKEPC_NO_MEMORY);
            return FALSE;
        }
    }
    DWORD nNeed = NeedBytes(pMsg);
    if (nNeed > pMsg->nCapacity || pMsg->nDone >= pMsg->nCapacity) {
        Break(SKEPE_SESSION, SKEPC_MALFORMED);
        return FALSE;
    }
    DWORD nLength = pMsg->nCapacity - pMsg->nDone;
    if (m_PeerOpt.nLargestRecv > 0 && nLength > static_cast<DWORD>(m_PeerOpt.nLargestRecv))
        nLength = static_cast<DWORD>(m_PeerOpt.nLargestRecv);
    m_pRecv->ioBuf.len = nLength;
    m_pRecv->ioBuf.buf = reinterpret_cast<char*>(pMsg->m_pBuf + pMsg->nDone);
    m_pRecv->nIoLength = nLength;
    m_pRecv->eOvlEvt = SKEPEVT_RECV;
    m_pCliModel->TrackIo(this, m_pRecv);
    DWORD nError = 0;
    if (!SockRecvAsync(m_hSocket, &m_pRecv->ioBuf, &m_pRecv->ovl, &nError)) {
        m_pCliModel->UntrackIo(m_pRecv);
        Break(SKEPE_SYSTEM, nError);
        return FALSE;
    }
    return TRUE;
}

void CSkepPeer::PumpSend(BOOL bAfterSend) {
    if (m_pSending != nullptr && !bAfterSend) return;
    if (m_pSending == nullptr) {
        if (!MaySendHead()) {
            // Idle: the session's own output (handshake data) goes alone.
            if (m_pSSLSession == nullptr || !TakeSslOutput()) return;
            StartSend();
            return;
        }
        SKEP_TRANSACTION* pTrans = m_lstSendQueue.RemoveHead();
        SKEP_MSG* pMsg = pTrans->m_pReqMsg;
        if (pMsg->tStarted != 0) {  // went out before: starts again
            pMsg->nDone = 0;
            pMsg->nReady = 0;
        }
        pMsg->tStarted = clibGetTimeMs();
        m_pSending = pTrans;
    }
    SKEP_MSG* pMsg = m_pSending->m_pReqMsg;
    if (m_pSSLSession != nullptr && m_pSending->nKind != SKEPK_SSL_OUTPUT) {
        // May put the request back and send handshake data in its place.
        if (!SslSend(pMsg)) return;
    } else if (m_pSSLSession == nullptr) {
        pMsg->nReady = pMsg->nLength;
    }
    StartSend();
}

void CSkepPeer::StartSend() {
    SKEP_MSG* pMsg = m_pSending->m_pReqMsg;
    DWORD nLength = pMsg->nReady - pMsg->nDone;
    if (m_PeerOpt.nLargestSend > 0 && nLength > static_cast<DWORD>(m_PeerOpt.nLargestSend))
        nLength = static_cast<DWORD>(m_PeerOpt.nLargestSend);
    m_pSending->ioBuf.len = nLength;
    m_pSending->ioBuf.buf = reinterpret_cast<char*>(pMsg->m_pBuf + pMsg->nDone);
    m_pSending->nIoLength = nLength;
    m_pSending->eOvlEvt = SKEPEVT_SEND;
    m_pCliModel->TrackIo(this, m_pSending);
    DWORD nError = 0;
    if (!SockSendAsync(m_hSocket, &m_pSending->ioBuf, &m_pSending->ovl, &nError)) {
        m_pCliModel->UntrackIo(m_pSending);
        Break(SKEPE_SYSTEM, nError);
    }
}

void CSkepPeer::OnSendDone(BOOL bSuccess, DWORD nBytes, DWORD nError) {
    SKEP_TRANSACTION* pTrans = m_pSending;
    if (pTrans == nullptr) return;
    if (!bSuccess) {
        Break(SKEPE_SYSTEM, nError);
        return;
    }
    if (nBytes == 0 && pTrans->nIoLength > 0) {
        // A send that moved nothing would leave the rest of the request
        // behind: the connection is gone.
        Break(SKEPE_SYSTEM, SOCKERR_PEER_CLOSED);
        return;
    }
    SKEP_MSG* pMsg = pTrans->m_pReqMsg;
    pMsg->nDone += nBytes;
    m_tLastActivity = m_tLastSend = clibGetTimeMs();
    if (pMsg->nDone >= pMsg->nLength && pMsg->nReady >= pMsg->nLength) {
        pMsg->bComplete = 1;
        pMsg->tCompleted = m_tLastSend;
        m_pSending = nullptr;
        if (pTrans->bAbandoned) {
            m_pCliModel->ReleaseMessage(pTrans);  // its answer came first
        } else if (pTrans->nKind == SKEPK_SSL_OUTPUT) {
            m_pCliModel->UnbindTransaction(pTrans);
        } else if (pTrans->wFlags & SKEPF_STEPWISE) {
            if ((pTrans->wFlags & SKEPF_NO_ANSWER) == 0 && !pTrans->bWaiting) {
                m_pCliModel->AddRefMessage(pTrans);
                pTrans->bWaiting = 1;
                m_lstWaiting.AddTail(pTrans);
                m_pCliModel->BindTransaction(pTrans, this, nullptr);
            }
            AppendDelivery(pTrans);  // the caller learns that it was sent
            Signal();
        } else if (pTrans->wFlags & SKEPF_NO_ANSWER) {
            m_pCliModel->UnbindTransaction(pTrans);
        } else {
            pTrans->bWaiting = 1;
            m_lstWaiting.AddTail(pTrans);
        }
    }
    Pump(TRUE, FALSE);
}

void CSkepPeer::OnRecvDone(BOOL bSuccess, DWORD nBytes, DWORD nError) {
    if (m_pRecv == nullptr) return;
    if (!bSuccess) {
        Break(SKEPE_SYSTEM, nError);
        return;
    }
    if (nBytes == 0) {
        Break(SKEPE_SYSTEM, SOCKERR_PEER_CLOSED);
        return;
    }
    const int64_t tNow = clibGetTimeMs();
    // Bytes after none held, or after whole packets were taken, start a packet.
    if (m_pRecv->m_pAnsMsg->nDone == 0) m_tPacketStart = tNow;
    m_pRecv->m_pAnsMsg->nDone += nBytes;
    m_tLastActivity = m_tLastReceive = tNow;
    Pump(FALSE, TRUE);
    if (m_nState == SKEPPEER_CONNECTED && m_pSending == nullptr &&
        m_pCliModel->m_nMaxQueueDepth > 0 && MaySendHead()) {
        Pump(FALSE, FALSE);
    }
}
