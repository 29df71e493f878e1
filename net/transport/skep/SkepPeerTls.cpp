// The SSL steps of the session peer's pump: received bytes go through the
// session's read side, request bytes through its write side, and the
// session's own output (handshake data) leaves as SSL-output records
// (kind 7) whenever nothing else is sent. Everything runs with the peer lock
// held.
#include <cstring>

#include "base/clib/DateTime.h"

#include "net/transport/skep/SkepCliModel.h"
#include "net/transport/skep/SkepPeer.h"

namespace {

constexpr int kSslTextSize = 256;
constexpr DWORD kPlainChunk = 16 * 1024 + 256;  // one record's plaintext, and some

}  // namespace

BOOL CSkepPeer::SslStep(BOOL bAfterSend, BOOL bAfterRecv) {
    if (m_pSSLSession->Step(bAfterSend, bAfterRecv)) return TRUE;
    int nCode = 0;
    char szText[kSslTextSize] = {};
    if (m_pSSLSession->GetErrorState(&nCode, szText, sizeof(szText))) return TRUE;
    Break(SKEPE_SESSION, static_cast<DWORD>(nCode), szText);
    return FALSE;
}

BOOL CSkepPeer::SslReceive(SKEP_MSG* pMsg) {
    int nCode = 0;
    char szText[kSslTextSize] = {};
    if (pMsg->nDone > pMsg->nReady) {
        DWORD nFed = pMsg->nDone - pMsg->nReady;
        DWORD nConsumed = 0;
        if (!m_pSSLSession->Feed(pMsg->m_pBuf + pMsg->nReady, nFed, &nConsumed, &nCode, szText,
                                 sizeof(szText))) {
            Break(SKEPE_SESSION, static_cast<DWORD>(nCode), szText);
            return FALSE;
        }
        if (nConsumed != nFed) {
            // The session keeps every byte it is given; anything else would
            // lose part of the stream.
            Break(SKEPE_SESSION, SKEPC_NO_MEMORY);
            return FALSE;
        }
        pMsg->nDone = pMsg->nReady;
    }
    for (;;) {
        if (pMsg->nCapacity - pMsg->nDone < kPlainChunk &&
            !m_pCliModel->GrowMsgBuffer(pMsg, pMsg->nDone + kPlainChunk, pMsg->nDone)) {
            Break(SKEPE_SESSION, SKEPC_NO_MEMORY);
            return FALSE;
        }
        DWORD nRoom = pMsg->nCapacity - pMsg->nDone;
        DWORD nLength = nRoom;
        if (!m_pSSLSession->ReadPlain(pMsg->m_pBuf + pMsg->nDone, &nLength, &nCode, szText,
                                      sizeof(szText))) {
            Break(SKEPE_SESSION, static_cast<DWORD>(nCode), szText);
            return FALSE;
        }
        pMsg->nDone += nLength;
        if (nLength < nRoom) break;
    }
    pMsg->nReady = pMsg->nDone;
    return TRUE;
}

BOOL CSkepPeer::SslSend(SKEP_MSG* pMsg) {
    int nCode = 0;
    char szText[kSslTextSize] = {};
    if (pMsg->nReady < pMsg->nLength) {
        DWORD nConsumed = 0;
        if (!m_pSSLSession->Write(pMsg->m_pBuf + pMsg->nReady, pMsg->nLength - pMsg->nReady,
                                  &nConsumed, &nCode, szText, sizeof(szText))) {
            Break(SKEPE_SESSION, static_cast<DWORD>(nCode), szText);
            return FALSE;
        }
        if (nConsumed == 0 && pMsg->nReady == pMsg->nDone) {
            // The handshake is not through: the request waits at the head.
            m_lstSendQueue.AddHead(m_pSending);
            m_pSending = nullptr;
            return TakeSslOutput();
        }
        DWORD nPending = 0;
        m_pSSLSession->Control(kSslControlPendingOutput, nullptr, &nPending);
        // The consumed plaintext is replaced by the session's output; what
        // was not consumed moves behind it.
        DWORD nRest = pMsg->nLength - pMsg->nReady - nConsumed;
        DWORD nNew = pMsg->nReady + nPending + nRest;
        if (!m_pCliModel->GrowMsgBuffer(pMsg, nNew, pMsg->nLength)) {
            Break(SKEPE_SESSION, SKEPC_NO_MEMORY);
            return FALSE;
        }
        std::memmove(pMsg->m_pBuf + pMsg->nReady + nPending,
                     pMsg->m_pBuf + pMsg->nReady + nConsumed, nRest);
        DWORD nTaken = nPending;
        m_pSSLSession->TakeOutput(pMsg->m_pBuf + pMsg->nReady, &nTaken, &nCode, szText,
                                  sizeof(szText));
        if (nTaken != nPending) {
            std::memmove(pMsg->m_pBuf + pMsg->nReady + nTaken,
                         pMsg->m_pBuf + pMsg->nReady + nPending, nRest);
        }
        pMsg->nReady += nTaken;
        pMsg->nLength = pMsg->nReady + nRest;
    }
    return pMsg->nReady > pMsg->nDone ? TRUE : FALSE;
}

BOOL CSkepPeer::TakeSslOutput() {
    DWORD nPending = 0;
    m_pSSLSession->Control(kSslControlPendingOutput, nullptr, &nPending);
    if (nPending == 0) return FALSE;
    SKEP_TRANSACTION* pTrans = m_pCliModel->NewTransaction(m_nConnSerial, SKEPK_SSL_OUTPUT, 0);
    if (pTrans == nullptr || pTrans->m_pReqMsg == nullptr ||
        !m_pCliModel->GrowMsgBuffer(pTrans->m_pReqMsg, nPending, 0)) {
        if (pTrans != nullptr) m_pCliModel->ReleaseMessage(pTrans);
        Break(SKEPE_SESSION, SKEPC_NO_MEMORY);
        return FALSE;
    }
    m_pCliModel->BindTransaction(pTrans, this, nullptr);
    SKEP_MSG* pMsg = pTrans->m_pReqMsg;
    DWORD nTaken = nPending;
    int nCode = 0;
    char szText[kSslTextSize] = {};
    m_pSSLSession->TakeOutput(pMsg->m_pBuf, &nTaken, &nCode, szText, sizeof(szText));
    if (nTaken == 0) {
        m_pCliModel->UnbindTransaction(pTrans);
        return FALSE;
    }
    pMsg->nLength = pMsg->nReady = nTaken;
    pMsg->nDone = 0;
    pMsg->tStarted = clibGetTimeMs();
    m_pSending = pTrans;
    return TRUE;
}
