// The session peer's proxy chain: after the TCP connect to the first hop,
// each configured hop's handshake runs asynchronously on the connect record,
// stepping its event so that the I/O threads hand each completion here.
// Everything runs with the peer lock held.
#include <cstring>

#include "base/clib/Base64.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/Verify.h"
#include "net/transport/HostAddress.h"
#include "net/transport/ProxyProtocol.h"
#include "net/transport/SockApi.h"
#include "net/transport/skep/SkepCliModel.h"
#include "net/transport/skep/SkepPeer.h"

namespace {

constexpr DWORD kProxyMessageLimit = 4096;  // a hop's message must stay below
constexpr int kProxyLineSize = 2048;        // request texts: at most 2047 characters
const char kTunnelTail[] = "User-Agent: VoreR/0.1\r\n\r\n";

enum {
    STEP_CONNECTED = 1,
    STEP_HTTP_SENT = 9,
    STEP_HTTP_ANSWER = 10,
    STEP_SOCKS4_SENT = 11,
    STEP_SOCKS4_REPLY = 12,
    STEP_SOCKS4A_SENT = 13,
    STEP_SOCKS4A_REPLY = 14,
    STEP_GREETING_SENT = 15,
    STEP_METHOD_REPLY = 16,
    STEP_USERPASS_SENT = 17,
    STEP_USERPASS_REPLY = 18,
    STEP_CONNECT_SENT = 19,
    STEP_CONNECT_REPLY = 20,
    STEP_TUNNEL_SENT = 21,
    STEP_TUNNEL_ANSWER = 22,
};

DWORD StepOf(DWORD nEvent) {
    return (nEvent - SKEP_FIRST_PROXYEVT) % SKEP_PROXYEVT_HOP;
}

void Wipe(void* p, size_t n) {
    volatile BYTE* pb = static_cast<volatile BYTE*>(p);
    while (n-- > 0)
        *pb++ = 0;
}

}  // namespace

const char* CSkepPeer::ProxyDestination(int nHop, WORD* pnPort) {
    for (int i = nHop + 1; i < kProxyHops; ++i) {
        if (m_PeerOpt.m_naProxyType[i] == PROXY_NONE) continue;
        *pnPort = m_PeerOpt.m_waProxyPort[i];
        return m_PeerOpt.m_szaProxyServer[i];
    }
    *pnPort = m_nPort;
    return m_szHost;
}

DWORD CSkepPeer::StartProxyHop(SKEP_TRANSACTION* pTrans, int nHop) {
    int nType = m_PeerOpt.m_naProxyType[nHop];
    if (nType == PROXY_NONE) {
        CLIB_VERIFY_TEXT(FALSE, "m_PeerOpt.m_naProxyType[nProxyNo] != PROXY_NONE");
        FailConnect(SKEPE_SESSION, SKEPC_PROXY_TYPE);
        return SKEPC_PROXY_TYPE;
    }
    m_nProxyHop = nHop;
    WORD nPort = 0;
    const char* pszTarget = ProxyDestination(nHop, &nPort);
    // Host lists come from servers: a text that would add lines or fields
    // to a request never reaches the proxy.
    if (nType >= PROXY_HTTP && nType <= PROXY_RELAY && nType != PROXY_SOCKS4 &&
        !ProxyHostTextIsSafe(pszTarget)) {
        FailConnect(SKEPE_SESSION, SKEPC_BAD_REQUEST);
        return SKEPC_BAD_REQUEST;
    }
    BYTE abRequest[kProxyMessageLimit];
    char* pszRequest = reinterpret_cast<char*>(abRequest);
    int nLength = 0;
    DWORD nStep = 0;
    const char* pszUser = m_PeerOpt.m_baProxyAuth[nHop] ? m_PeerOpt.m_szaProxyUser[nHop] : "";
    switch (nType) {
        case PROXY_HTTP: {
            nStep = STEP_HTTP_SENT;
            nLength = ProxyRequestLine(pszRequest, kProxyLineSize, "CONNECT", pszTarget, nPort);
            if (nLength > 0 && m_PeerOpt.m_baProxyAuth[nHop]) {
                char szPair[kProxyCredentialSize * 2];
                char szBase64[kProxyCredentialSize * 4];
                clibSafeSprintf(szPair, sizeof(szPair), "%s:%s", m_PeerOpt.m_szaProxyUser[nHop],
                                m_PeerOpt.m_szaProxyPassword[nHop]);
                clibBase64Encode(szPair, -1, szBase64, sizeof(szBase64));
                Wipe(szPair, sizeof(szPair));
                clibSafeCatPrintf(pszRequest, kProxyLineSize, "Proxy-Authorization: Basic %s\r\n",
                                  szBase64);
                Wipe(szBase64, sizeof(szBase64));
                if (m_PeerOpt.m_szProxyDomain[0] != '\0') {
                    clibSafeCatPrintf(pszRequest, kProxyLineSize,
                                      "WWW-Authenticate: Negotiate\r\nWWW-Authenticate: NTLM\r\n"
                                      "WWW-Authenticate: Basic realm=%s\r\n",
                                      m_PeerOpt.m_szProxyDomain);
                }
            }
            if (nLength > 0) {
                clibSafeCatPrintf(pszRequest, kProxyLineSize, "\r\n");
                nLength = static_cast<int>(std::strlen(pszRequest));
                if (nLength >= kProxyLineSize - 1) nLength = 0;  // cut
            }
            break;
        }
        case PROXY_SOCKS4: {
            nStep = STEP_SOCKS4_SENT;
            BOOL bIPv6 = FALSE;
            clibIPAddr addr = ResolveHostAddress(pszTarget, TRUE, &bIPv6);
            if (IsUnresolvedAddress(addr)) {
                FailConnect(SKEPE_SYSTEM, SOCKERR_UNRESOLVED);
                return SOCKERR_UNRESOLVED;
            }
            nLength =
                Socks4Request(abRequest, sizeof(abRequest), kSocksConnect, nPort, addr, pszUser);
            break;
        }
        case PROXY_SOCKS4A:
            nStep = STEP_SOCKS4A_SENT;
            nLength = Socks4aRequest(abRequest, sizeof(abRequest), kSocksConnect, nPort, pszTarget,
                                     pszUser);
            break;
        case PROXY_SOCKS5: {
            nStep = STEP_GREETING_SENT;
            const BYTE abMethods[] = {kSocks5NoAuth, kSocks5UserPass};
            nLength = Socks5Greeting(abRequest, sizeof(abRequest),
                                     m_PeerOpt.m_baProxyAuth[nHop] ? 2 : 1, abMethods);
            break;
        }
        case PROXY_TUNNEL:
        case PROXY_RELAY:
            nStep = STEP_TUNNEL_SENT;
            nLength =
                ProxyRequestLine(pszRequest, kProxyLineSize,
                                 nType == PROXY_TUNNEL ? "CONNECT" : "PROXYTO", pszTarget, nPort);
            if (nLength > 0) {
                clibSafeCatPrintf(pszRequest, kProxyLineSize, "%s", kTunnelTail);
                nLength = static_cast<int>(std::strlen(pszRequest));
                if (nLength >= kProxyLineSize - 1) nLength = 0;
            }
            break;
        default:
            FailConnect(SKEPE_SESSION, SKEPC_PROXY_TYPE);
            return SKEPC_PROXY_TYPE;
    }
    if (nLength <= 0 || static_cast<DWORD>(nLength) >= kProxyMessageLimit) {
        Wipe(abRequest, sizeof(abRequest));
        FailConnect(SKEPE_SESSION, SKEPC_BAD_REQUEST);
        return SKEPC_BAD_REQUEST;
    }
    DWORD nError = SendProxyRequest(pTrans, nStep, abRequest, static_cast<DWORD>(nLength));
    Wipe(abRequest, sizeof(abRequest));
    return nError;
}

DWORD CSkepPeer::SendProxyRequest(SKEP_TRANSACTION* pTrans, DWORD nStep, const BYTE* pData,
                                  DWORD nLength) {
    SKEP_MSG* pReq = pTrans->m_pReqMsg;
    SKEP_MSG* pAns = pTrans->m_pAnsMsg;
    if (pReq == nullptr || pAns == nullptr || !m_pCliModel->GrowMsgBuffer(pReq, nLength, 0) ||
        !m_pCliModel->GrowMsgBuffer(pAns, kProxyMessageLimit, pAns->nDone)) {
        FailConnect(SKEPE_SESSION, SKEPC_NO_MEMORY);
        return SKEPC_NO_MEMORY;
    }
    std::memcpy(pReq->m_pBuf, pData, nLength);
    pReq->nLength = nLength;
    pReq->nDone = pReq->nReady = 0;
    // Bytes that came behind the previous hop's answer are the start of this
    // hop's answer: they stay.
    pAns->nReady = 0;
    pTrans->eOvlEvt = SKEP_FIRST_PROXYEVT + SKEP_PROXYEVT_HOP * m_nProxyHop + nStep;
    if (!SendProxyChunk(pTrans)) return SKEPC_BAD_REQUEST;
    return 0;
}

BOOL CSkepPeer::SendProxyChunk(SKEP_TRANSACTION* pTrans) {
    SKEP_MSG* pReq = pTrans->m_pReqMsg;
    DWORD nLength = pReq->nLength - pReq->nDone;
    if (m_PeerOpt.nLargestSend > 0 && nLength > static_cast<DWORD>(m_PeerOpt.nLargestSend))
        nLength = static_cast<DWORD>(m_PeerOpt.nLargestSend);
    pTrans->ioBuf.len = nLength;
    pTrans->ioBuf.buf = reinterpret_cast<char*>(pReq->m_pBuf + pReq->nDone);
    pTrans->nIoLength = nLength;
    m_pCliModel->TrackIo(this, pTrans);
    DWORD nError = 0;
    if (!SockSendAsync(m_hSocket, &pTrans->ioBuf, &pTrans->ovl, &nError)) {
        m_pCliModel->UntrackIo(pTrans);
        FailConnect(SKEPE_SYSTEM, nError);
        return FALSE;
    }
    return TRUE;
}

BOOL CSkepPeer::ReceiveProxyAnswer(SKEP_TRANSACTION* pTrans) {
    SKEP_MSG* pAns = pTrans->m_pAnsMsg;
    DWORD nLength = pAns->nCapacity - pAns->nDone;
    if (nLength == 0) {
        // The answer filled the buffer without its end.
        FailConnect(SKEPE_SESSION, SKEPC_BAD_REQUEST);
        return FALSE;
    }
    if (m_PeerOpt.nLargestRecv > 0 && nLength > static_cast<DWORD>(m_PeerOpt.nLargestRecv))
        nLength = static_cast<DWORD>(m_PeerOpt.nLargestRecv);
    pTrans->ioBuf.len = nLength;
    pTrans->ioBuf.buf = reinterpret_cast<char*>(pAns->m_pBuf + pAns->nDone);
    pTrans->nIoLength = nLength;
    m_pCliModel->TrackIo(this, pTrans);
    DWORD nError = 0;
    if (!SockRecvAsync(m_hSocket, &pTrans->ioBuf, &pTrans->ovl, &nError)) {
        m_pCliModel->UntrackIo(pTrans);
        FailConnect(SKEPE_SYSTEM, nError);
        return FALSE;
    }
    return TRUE;
}

void CSkepPeer::OnProxySendDone(BOOL bSuccess, DWORD nBytes, DWORD nError) {
    SKEP_TRANSACTION* pTrans = m_pConnecting;
    if (pTrans == nullptr) return;
    if (!bSuccess) {
        FailConnect(SKEPE_SYSTEM, nError);
        return;
    }
    if (nBytes == 0) {
        FailConnect(SKEPE_SYSTEM, SOCKERR_PEER_CLOSED);
        return;
    }
    SKEP_MSG* pReq = pTrans->m_pReqMsg;
    pReq->nDone += nBytes;
    if (pReq->nDone < pReq->nLength) {
        SendProxyChunk(pTrans);
        return;
    }
    ++pTrans->eOvlEvt;  // the answer step
    if (pTrans->m_pAnsMsg->nDone > 0) {
        ExamineProxyAnswer(pTrans);
    } else {
        ReceiveProxyAnswer(pTrans);
    }
}

void CSkepPeer::OnProxyRecvDone(BOOL bSuccess, DWORD nBytes, DWORD nError) {
    SKEP_TRANSACTION* pTrans = m_pConnecting;
    if (pTrans == nullptr) return;
    if (!bSuccess) {
        FailConnect(SKEPE_SYSTEM, nError);
        return;
    }
    if (nBytes == 0) {
        FailConnect(SKEPE_SYSTEM, SOCKERR_PEER_CLOSED);
        return;
    }
    pTrans->m_pAnsMsg->nDone += nBytes;
    ExamineProxyAnswer(pTrans);
}

void CSkepPeer::ExamineProxyAnswer(SKEP_TRANSACTION* pTrans) {
    SKEP_MSG* pAns = pTrans->m_pAnsMsg;
    const BYTE* p = pAns->m_pBuf;
    DWORD nHeld = pAns->nDone;
    DWORD nLength = 0;
    int nResult = PROXYANS_MORE;
    DWORD nStep = StepOf(pTrans->eOvlEvt);
    switch (nStep) {
        case STEP_HTTP_ANSWER:
            nResult = ProxyCheckConnectAnswer(p, nHeld, &nLength);
            if (nResult == PROXYANS_REFUSED) {
                FailConnect(SKEPE_SESSION, SKEPC_PROXY_REFUSED);
                return;
            }
            break;
        case STEP_SOCKS4_REPLY:
        case STEP_SOCKS4A_REPLY:
            nResult = ProxyCheckSocks4Reply(p, nHeld, &nLength);
            if (nResult == PROXYANS_REFUSED) {
                FailConnect(SKEPE_SESSION, SKEPC_PROXY_REFUSED);
                return;
            }
            break;
        case STEP_METHOD_REPLY:
        case STEP_USERPASS_REPLY: {
            nResult = nStep == STEP_USERPASS_REPLY ? ProxyCheckSocks5AuthStatus(p, nHeld, &nLength)
                                                   : ProxyCheckSocks5Choice(p, nHeld, &nLength);
            if (nResult == PROXYANS_MORE) break;
            if (nResult != PROXYANS_OK && nStep == STEP_METHOD_REPLY) {
                FailConnect(SKEPE_SESSION, SKEPC_PROXY_REFUSED);
                return;
            }
            BYTE nValue = nResult == PROXYANS_OK ? p[1] : 0xFF;
            std::memmove(pAns->m_pBuf, pAns->m_pBuf + 2, nHeld - 2);
            pAns->nDone -= 2;
            if (nStep == STEP_USERPASS_REPLY) {
                if (nValue != 0) {
                    FailConnect(SKEPE_SESSION, SKEPC_PROXY_REFUSED);
                } else {
                    SendSocks5Connect(pTrans);
                }
            } else if (nValue == kSocks5UserPass) {
                if (!m_PeerOpt.m_baProxyAuth[m_nProxyHop]) {
                    FailConnect(SKEPE_SESSION, SKEPC_PROXY_NO_AUTH);
                    return;
                }
                BYTE abRequest[kProxyMessageLimit];
                int n = Socks5UserPassRequest(abRequest, sizeof(abRequest),
                                              m_PeerOpt.m_szaProxyUser[m_nProxyHop],
                                              m_PeerOpt.m_szaProxyPassword[m_nProxyHop]);
                if (n <= 0) {  // a name or password over 255 bytes
                    FailConnect(SKEPE_SESSION, SKEPC_BAD_REQUEST);
                    return;
                }
                SendProxyRequest(pTrans, STEP_USERPASS_SENT, abRequest, static_cast<DWORD>(n));
                Wipe(abRequest, sizeof(abRequest));
            } else if (nValue == kSocks5NoAuth) {
                SendSocks5Connect(pTrans);
            } else {
                FailConnect(SKEPE_SESSION, SKEPC_SOCKS5_METHOD);
            }
            return;
        }
        case STEP_CONNECT_REPLY:
            nResult = ProxyCheckSocks5Reply(p, nHeld, &nLength);
            if (nResult == PROXYANS_REFUSED || nResult == PROXYANS_UNSUPPORTED) {
                FailConnect(SKEPE_SESSION,
                            nResult == PROXYANS_REFUSED ? SKEPC_SOCKS5_REPLY : SKEPC_SOCKS5_METHOD);
                return;
            }
            break;
        case STEP_TUNNEL_ANSWER: {
            DWORD nBlock = 0, nBlockLength = 0;
            nResult = ProxyCheckTunnelAnswer(p, nHeld, &nLength, &nBlock, &nBlockLength);
            if (nResult == PROXYANS_REFUSED) {
                FailConnect(SKEPE_SESSION, SKEPC_PROXY_REFUSED);
                return;
            }
            if (nResult == PROXYANS_OK && nBlockLength > 0) {
                char szIp[64];
                WORD nPort = 0;
                if (ProxyReadAddressBlock(p + nBlock, nBlockLength, szIp, sizeof(szIp), &nPort)) {
                    m_aReportedAddr[0] = clibStrToIPAddr(szIp);
                    m_anReportedPort[0] = nPort;
                }
            }
            break;
        }
        default:
            FailConnect(SKEPE_SESSION, SKEPC_PROXY_UNEXPECTED);
            return;
    }
    if (nResult == PROXYANS_MORE) {
        if (nLength > pAns->nCapacity) {
            FailConnect(SKEPE_SESSION, SKEPC_BAD_REQUEST);
            return;
        }
        ReceiveProxyAnswer(pTrans);
        return;
    }
    ProxyHopDone(pTrans, nLength);
}

void CSkepPeer::SendSocks5Connect(SKEP_TRANSACTION* pTrans) {
    WORD nPort = 0;
    const char* pszTarget = ProxyDestination(m_nProxyHop, &nPort);
    BOOL bIPv6 = FALSE;
    clibIPAddr addr =
        ResolveHostAddress(pszTarget, m_PeerOpt.bProxyResolves ? FALSE : TRUE, &bIPv6);
    BYTE nType = IsUnresolvedAddress(addr) ? kSocks5AddrName
                 : bIPv6                   ? kSocks5AddrIPv6
                                           : kSocks5AddrIPv4;
    BYTE abRequest[kProxyMessageLimit];
    int nLength = Socks5ConnectRequest(abRequest, sizeof(abRequest), kSocksConnect, nType, addr,
                                       pszTarget, nPort);
    if (nLength <= 0) {
        FailConnect(SKEPE_SESSION, SKEPC_BAD_REQUEST);
        return;
    }
    SendProxyRequest(pTrans, STEP_CONNECT_SENT, abRequest, static_cast<DWORD>(nLength));
}

void CSkepPeer::ProxyHopDone(SKEP_TRANSACTION* pTrans, DWORD nConsumed) {
    SKEP_MSG* pAns = pTrans->m_pAnsMsg;
    if (nConsumed > pAns->nDone) nConsumed = pAns->nDone;
    std::memmove(pAns->m_pBuf, pAns->m_pBuf + nConsumed, pAns->nDone - nConsumed);
    pAns->nDone -= nConsumed;
    pAns->nReady = 0;
    for (int i = m_nProxyHop + 1; i < kProxyHops; ++i) {
        if (m_PeerOpt.m_naProxyType[i] != PROXY_NONE) {
            StartProxyHop(pTrans, i);
            return;
        }
    }
    Established();
}
