#include "crypto/symmetric/Blowfish.h"

#include <cstring>

#include "crypto/symmetric/BufferFraming.h"
#include "crypto/symmetric/ByteOrder.h"
#include "crypto/symmetric/HexText.h"

CBlowfish::CBlowfish() : m_bKeySet(false) {
    CopyInitialTables();
}

CBlowfish::CBlowfish(const void* pKey, int nKeyLength) : m_bKeySet(false) {
    CopyInitialTables();
    SetKey(pKey, nKeyLength);
}

CBlowfish CBlowfish::Keyless() {
    CBlowfish bf;
    bf.m_bKeyless = true;
    return bf;
}

CBlowfish::~CBlowfish() {
    crypto::WipeBytes(m_P, sizeof(m_P));
    crypto::WipeBytes(m_S, sizeof(m_S));
}

void CBlowfish::CopyInitialTables() {
    std::memcpy(m_P, s_aInitP, sizeof(m_P));
    std::memcpy(m_S, s_aInitS, sizeof(m_S));
}

void CBlowfish::SetKey(const void* pKey, int nKeyLength) {
    if (m_bKeySet) CopyInitialTables();
    const BYTE* pbyKey = static_cast<const BYTE*>(pKey);
    if (pbyKey != nullptr && nKeyLength > 0) {
        int j = 0;
        for (int i = 0; i < kBlowfishRounds + 2; ++i) {
            DWORD nWord = 0;
            for (int k = 0; k < 4; ++k) {
                nWord = (nWord << 8) | pbyKey[j];
                if (++j >= nKeyLength) j = 0;
            }
            m_P[i] ^= nWord;
        }
    }
    DWORD l = 0, r = 0;
    for (int i = 0; i < kBlowfishRounds + 2; i += 2) {
        EncipherBlock(&l, &r);
        m_P[i] = l;
        m_P[i + 1] = r;
    }
    for (auto& box : m_S) {
        for (int i = 0; i < 256; i += 2) {
            EncipherBlock(&l, &r);
            box[i] = l;
            box[i + 1] = r;
        }
    }
    m_bKeySet = true;
}

// Blocks are independent (ECB): four at a time keep the processor busy while
// each block's rounds wait on their table reads.
template <bool bEncipher>
void CBlowfish::RunBlocks(BYTE* p, int nLength) const {
    constexpr int kLanes = 4;
    constexpr int kLaneBytes = kLanes * kBlowfishBlock;
    int i = 0;
    for (; i + kLaneBytes <= nLength; i += kLaneBytes) {
        DWORD l[kLanes], r[kLanes];
        for (int k = 0; k < kLanes; ++k) {
            l[k] = crypto::LoadLe32(p + i + k * kBlowfishBlock);
            r[k] = crypto::LoadLe32(p + i + k * kBlowfishBlock + 4);
        }
#pragma GCC unroll 8
        for (int n = 0; n < kBlowfishRounds; n += 2) {
            const int a = bEncipher ? n : kBlowfishRounds + 1 - n;
            const int b = bEncipher ? n + 1 : kBlowfishRounds - n;
            for (int k = 0; k < kLanes; ++k) {
                l[k] ^= m_P[a];
                r[k] ^= F(l[k]);
            }
            for (int k = 0; k < kLanes; ++k) {
                r[k] ^= m_P[b];
                l[k] ^= F(r[k]);
            }
        }
        const int nLast = bEncipher ? kBlowfishRounds + 1 : 0;
        const int nNext = bEncipher ? kBlowfishRounds : 1;
        for (int k = 0; k < kLanes; ++k) {
            crypto::StoreLe32(p + i + k * kBlowfishBlock, r[k] ^ m_P[nLast]);
            crypto::StoreLe32(p + i + k * kBlowfishBlock + 4, l[k] ^ m_P[nNext]);
        }
    }
    for (; i < nLength; i += kBlowfishBlock) {
        DWORD l = crypto::LoadLe32(p + i), r = crypto::LoadLe32(p + i + 4);
        if (bEncipher) {
            EncipherBlock(&l, &r);
        } else {
            DecipherBlock(&l, &r);
        }
        crypto::StoreLe32(p + i, l);
        crypto::StoreLe32(p + i + 4, r);
    }
}

bool CBlowfish::Encrypt(void* pBuffer, int nLength) const {
    if (!(m_bKeySet || m_bKeyless) || nLength < 0 || nLength % kBlowfishBlock != 0) return false;
    RunBlocks<true>(static_cast<BYTE*>(pBuffer), nLength);
    return true;
}

bool CBlowfish::Decrypt(void* pBuffer, int nLength) const {
    if (!(m_bKeySet || m_bKeyless) || nLength < 0 || nLength % kBlowfishBlock != 0) return false;
    RunBlocks<false>(static_cast<BYTE*>(pBuffer), nLength);
    return true;
}

namespace {

bool EncryptInPlace(void* pCipher, BYTE* pBuffer, int nLength) {
    return static_cast<const CBlowfish*>(pCipher)->Encrypt(pBuffer, nLength);
}

bool DecryptInPlace(void* pCipher, BYTE* pBuffer, int nLength) {
    return static_cast<const CBlowfish*>(pCipher)->Decrypt(pBuffer, nLength);
}

}  // namespace

bool CBlowfish::EncryptText(const char* pszText, char* pszOut, int nOutSize) const {
    return crypto::EncipherTextToHex(const_cast<CBlowfish*>(this), EncryptInPlace, kBlowfishBlock,
                                     pszText, pszOut, nOutSize);
}

bool CBlowfish::DecryptText(const char* pszHex, char* pszOut, int nOutSize) const {
    return crypto::DecipherHexToText(const_cast<CBlowfish*>(this), DecryptInPlace, kBlowfishBlock,
                                     pszHex, pszOut, nOutSize);
}

bool BlowfishEncryptText(const char* pszText, char* pszOut, int nOutSize, const char* pszKey) {
    if (pszKey == nullptr) pszKey = "";
    CBlowfish ctx(pszKey, static_cast<int>(std::strlen(pszKey)));
    return ctx.EncryptText(pszText, pszOut, nOutSize);
}

bool BlowfishDecryptText(const char* pszHex, char* pszOut, int nOutSize, const char* pszKey) {
    if (pszKey == nullptr) pszKey = "";
    CBlowfish ctx(pszKey, static_cast<int>(std::strlen(pszKey)));
    return ctx.DecryptText(pszHex, pszOut, nOutSize);
}

void TBLOWFIS::EncryptBlock(const BYTE* pSrc, BYTE* pDst) {
    if (pSrc != pDst) std::memcpy(pDst, pSrc, kBlowfishBlock);
    m_Blowfish.Encrypt(pDst, kBlowfishBlock);
}

void TBLOWFIS::DecryptBlock(const BYTE* pSrc, BYTE* pDst) {
    if (pSrc != pDst) std::memcpy(pDst, pSrc, kBlowfishBlock);
    m_Blowfish.Decrypt(pDst, kBlowfishBlock);
}

namespace {

void EncryptBlowfishBlocks(void* pCipher, const BYTE* pSrc, BYTE* pDst, size_t nBlocks) {
    const CBlowfish* pBf = static_cast<const CBlowfish*>(pCipher);
    for (size_t i = 0; i < nBlocks; ++i, pSrc += kBlowfishBlock, pDst += kBlowfishBlock) {
        DWORD l = crypto::LoadLe32(pSrc), r = crypto::LoadLe32(pSrc + 4);
        pBf->EncipherBlock(&l, &r);
        crypto::StoreLe32(pDst, l);
        crypto::StoreLe32(pDst + 4, r);
    }
}

void DecryptBlowfishBlocks(void* pCipher, const BYTE* pSrc, BYTE* pDst, size_t nBlocks) {
    const CBlowfish* pBf = static_cast<const CBlowfish*>(pCipher);
    for (size_t i = 0; i < nBlocks; ++i, pSrc += kBlowfishBlock, pDst += kBlowfishBlock) {
        DWORD l = crypto::LoadLe32(pSrc), r = crypto::LoadLe32(pSrc + 4);
        pBf->DecipherBlock(&l, &r);
        crypto::StoreLe32(pDst, l);
        crypto::StoreLe32(pDst + 4, r);
    }
}

}  // namespace

int TBLOWFIS::EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    return FramedEncryptBuffer(&m_Blowfish, EncryptBlowfishBlocks, kBlowfishBlock, pData, nLength,
                               pOut, nCapacity);
}

int TBLOWFIS::DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    return FramedDecryptBuffer(&m_Blowfish, DecryptBlowfishBlocks, kBlowfishBlock, pData, nLength,
                               pOut, nCapacity);
}
