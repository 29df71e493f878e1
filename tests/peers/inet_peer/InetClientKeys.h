// The client's side of inet_peer's keyed session, for the peer's tests and
// the engine's benchmarks: the touch answer's key block, and the key
// exchange (the client's public key enciphered with the packet key and
// sealed for the server, the session key it gets back).
#pragma once

#include <string>

#include "crypto/pki/Pki.h"
#include "crypto/symmetric/Blowfish.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/inet_peer/InetPeerCalls.h"

namespace inetpeer {

// The 82-byte touch body with a recognisable pattern, and an optional
// proposed packet key at offset 63.
inline std::string TouchBody(const std::string& proposed = "") {
    std::string body(kTouchBodySize, '\0');
    for (size_t i = 0; i < 63; ++i)
        body[i] = static_cast<char>(i + 1);
    body.replace(63, proposed.size(), proposed);
    body[80] = 2;  // EncryptLv
    body[81] = 5;
    return body;
}

// The touch answer: address, time and the key block signed by the root.
struct KeyBlock {
    std::string params, serverKey, sign, rest;
};

inline bool ReadKeyBlock(const std::string& answer, KeyBlock* p) {
    size_t nOffset = kTouchKeyBlockOffset, nInner = 7;
    std::string block;
    if (!peer::ReadBlock16(answer, &nOffset, &block) || block.size() < 7) return false;
    p->params = block.substr(0, 7);
    if (!peer::ReadBlock16(block, &nInner, &p->serverKey) ||
        !peer::ReadBlock16(block, &nInner, &p->sign)) {
        return false;
    }
    p->rest = block.substr(nInner);
    return nOffset == answer.size();
}

// The client's half of the key exchange: its public key enciphered with the
// packet key and sealed for the server, the session key it gets back.
class KeyExchange {
public:
    explicit KeyExchange(int nType, int nSizeIndex) : m_nType(nType) {
        m_public.assign(kPkiPublicBlobArea, '\0');
        m_private.assign(kPkiPrivateBlobArea, '\0');
        m_bKeys = PkiGenerateKeyPair(reinterpret_cast<BYTE*>(m_public.data()),
                                     reinterpret_cast<BYTE*>(m_private.data()), nType, nSizeIndex,
                                     FALSE, FALSE) == 0;
        m_nPublic = PkiGetKeyBlobSize(nType, nSizeIndex, TRUE);
    }
    bool Body(const std::string& serverKey, const std::string& packetKey, std::string* pBody) {
        if (!m_bKeys) return false;
        std::string area = serverKey;
        area.resize(kPkiPublicBlobArea, '\0');
        std::string sealed(4096, '\0');
        const std::string own = m_public.substr(0, static_cast<size_t>(m_nPublic));
        int n = PkiSealDigest(reinterpret_cast<const BYTE*>(own.data()), m_nPublic,
                              reinterpret_cast<BYTE*>(sealed.data()), 4096, m_nType,
                              reinterpret_cast<const BYTE*>(area.data()), 7, FALSE);
        if (n <= 0) return false;
        sealed.resize(static_cast<size_t>(n));
        std::string enciphered = own;
        CBlowfish blowfish(packetKey.data(), static_cast<int>(packetKey.size()));
        blowfish.Encrypt(enciphered.data(), static_cast<int>(own.size() / 8 * 8));
        std::string inner(1, static_cast<char>(m_nType));
        peer::AppendBlock16(&inner, enciphered);
        peer::AppendBlock16(&inner, sealed);
        *pBody = std::string(1, '\0');
        peer::AppendBlock16(pBody, inner);
        peer::AppendBlock16(pBody, std::string(16, '\x11'));
        return true;
    }
    bool SessionKey(const std::string& answer, std::string* pKey) {
        size_t nOffset = 1, nInner = 0;
        std::string outer, sealed;
        if (!peer::ReadBlock16(answer, &nOffset, &outer) ||
            !peer::ReadBlock16(outer, &nInner, &sealed)) {
            return false;
        }
        sealed.resize(4096, '\0');
        int n = PkiPrivateDecrypt(m_nType, reinterpret_cast<BYTE*>(sealed.data()),
                                  static_cast<int>(nInner - 2), 4096,
                                  reinterpret_cast<const BYTE*>(m_private.data()));
        if (n <= 0) return false;
        *pKey = sealed.substr(0, static_cast<size_t>(n));
        return true;
    }

private:
    int m_nType;
    int m_nPublic = 0;
    bool m_bKeys = false;
    std::string m_public, m_private;
};

}  // namespace inetpeer
