#include "crypto/symmetric/Blowfish.h"

#include <cstring>

#include "base/clib/Alloc.h"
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

void CBlowfish::EncipherBlock(DWORD* pLeft, DWORD* pRight) const {
    DWORD l = *pLeft, r = *pRight;
    for (int i = 0; i < kBlowfishRounds; i += 2) {
        l ^= m_P[i];
        r ^= F(l);
        r ^= m_P[i + 1];
        l ^= F(r);
    }
    *pLeft = r ^ m_P[kBlowfishRounds + 1];
    *pRight = l ^ m_P[kBlowfishRounds];
}

void CBlowfish::DecipherBlock(DWORD* pLeft, DWORD* pRight) const {
    DWORD l = *pLeft, r = *pRight;
    for (int i = kBlowfishRounds + 1; i > 1; i -= 2) {
        l ^= m_P[i];
        r ^= F(l);
        r ^= m_P[i - 1];
        l ^= F(r);
    }
    *pLeft = r ^ m_P[0];
    *pRight = l ^ m_P[1];
}

bool CBlowfish::Encrypt(void* pBuffer, int nLength) const {
    if (!m_bKeySet || nLength < 0 || nLength % kBlowfishBlock != 0) return false;
    BYTE* p = static_cast<BYTE*>(pBuffer);
    for (int i = 0; i < nLength; i += kBlowfishBlock) {
        DWORD l = crypto::LoadLe32(p + i), r = crypto::LoadLe32(p + i + 4);
        EncipherBlock(&l, &r);
        crypto::StoreLe32(p + i, l);
        crypto::StoreLe32(p + i + 4, r);
    }
    return true;
}

bool CBlowfish::Decrypt(void* pBuffer, int nLength) const {
    if (!m_bKeySet || nLength < 0 || nLength % kBlowfishBlock != 0) return false;
    BYTE* p = static_cast<BYTE*>(pBuffer);
    for (int i = 0; i < nLength; i += kBlowfishBlock) {
        DWORD l = crypto::LoadLe32(p + i), r = crypto::LoadLe32(p + i + 4);
        DecipherBlock(&l, &r);
        crypto::StoreLe32(p + i, l);
        crypto::StoreLe32(p + i + 4, r);
    }
    return true;
}

bool CBlowfish::EncryptText(const char* pszText, char* pszOut, int nOutSize) const {
    if (pszText == nullptr) pszText = "";
    size_t n = std::strlen(pszText);
    size_t nWork = kBlowfishBlock * ((n + kBlowfishBlock) / kBlowfishBlock);
    if (!m_bKeySet || nWork > 0x3FFFFFFF) {
        crypto::ClearText(pszOut, nOutSize);
        return false;
    }
    BYTE* pWork = static_cast<BYTE*>(clibMalloc(nWork, "", 0));
    if (pWork == nullptr) {
        crypto::ClearText(pszOut, nOutSize);
        return false;
    }
    std::memset(pWork, 0, nWork);
    std::memcpy(pWork, pszText, n);
    Encrypt(pWork, static_cast<int>(nWork));
    bool bOk = crypto::BytesToUpperHex(pWork, static_cast<int>(nWork), pszOut, nOutSize);
    clibFree(pWork, "", 0);
    return bOk;
}

bool CBlowfish::DecryptText(const char* pszHex, char* pszOut, int nOutSize) const {
    size_t n = pszHex != nullptr ? std::strlen(pszHex) : 0;
    if (pszHex == nullptr || n % (2 * kBlowfishBlock) != 0 || !m_bKeySet || n > 0x7FFFFFFF) {
        crypto::ClearText(pszOut, nOutSize);
        return false;
    }
    int nBytes = static_cast<int>(n / 2);
    BYTE* pWork = static_cast<BYTE*>(clibMalloc(nBytes + 1, "", 0));
    if (pWork == nullptr) {
        crypto::ClearText(pszOut, nOutSize);
        return false;
    }
    crypto::LenientHexToBytes(pszHex, nBytes, pWork);
    pWork[nBytes] = 0;
    Decrypt(pWork, nBytes);
    size_t nText = std::strlen(reinterpret_cast<char*>(pWork));
    bool bOk = pszOut != nullptr && nText < static_cast<size_t>(nOutSize > 0 ? nOutSize : 0);
    if (bOk) {
        std::memcpy(pszOut, pWork, nText + 1);
    } else {
        crypto::ClearText(pszOut, nOutSize);
    }
    crypto::WipeBytes(pWork, static_cast<size_t>(nBytes));
    clibFree(pWork, "", 0);
    return bOk;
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
