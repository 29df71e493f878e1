#include "net/transport/skep/SkepPeerOpt.h"

#include <string.h>

#include "net/transport/skep/SkepTypes.h"

namespace {

constexpr int kDefaultSendBuf = 16384;
constexpr int kDefaultRecvBuf = 65536;
constexpr int kDefaultCompressMin = 1024;
constexpr WORD kDefaultProxyPort = 80;
constexpr int kDefaultCreateTimeout = 10000;
constexpr int kDefaultBalanceTimeout = 8000;
constexpr int kDefaultTransTimeout = 10000;

}  // namespace

void SkepInitPeerOpt(SKEP_PEEROPT* pOpt) {
    SkepWipePeerOpt(pOpt);
    pOpt->bNoDelay = 1;
    pOpt->nSendBuf = kDefaultSendBuf;
    pOpt->nRecvBuf = kDefaultRecvBuf;
    pOpt->nLargestSend = -1;
    pOpt->nLargestRecv = -1;
    pOpt->nCompressMin = kDefaultCompressMin;
    for (int i = 0; i < kProxyHops; ++i) {
        pOpt->m_naProxyType[i] = PROXY_NONE;
        pOpt->m_waProxyPort[i] = kDefaultProxyPort;
    }
    pOpt->bProxyResolves = 1;
    pOpt->nLinkValue = 1;
    pOpt->nCreateTimeout = kDefaultCreateTimeout;
    pOpt->nBalanceTimeout = kDefaultBalanceTimeout;
    pOpt->nTransTimeout = kDefaultTransTimeout;
}

void SkepCopyPeerOpt(SKEP_PEEROPT* pTarget, const SKEP_PEEROPT* pSource) {
    if (pTarget == pSource) return;
    SkepWipePeerOpt(pTarget);
    if (pSource != nullptr) memcpy(pTarget, pSource, sizeof(*pTarget));
}

void SkepWipePeerOpt(SKEP_PEEROPT* pOpt) {
    explicit_bzero(pOpt, sizeof(*pOpt));
}
