#include "crypto/symmetric/IteratedHash.h"

#include <cstring>

#include "base/clib/Alloc.h"

template <class T>
TIteratedHash<T>::TIteratedHash(UINT nBlockSize, UINT nDigestSize)
    : m_nBlockSize(nBlockSize),
      m_nCountLo(0),
      m_nCountHi(0),
      m_nBlockWords(nBlockSize / sizeof(T)),
      m_pData(nullptr),
      m_nDigestWords(nDigestSize / sizeof(T)),
      m_pDigest(nullptr) {
    m_pData = static_cast<BYTE*>(clibMalloc(m_nBlockSize, __FILE__, __LINE__));
    if (m_pData == nullptr) return;
    m_pDigest = static_cast<T*>(clibMalloc(m_nDigestWords * sizeof(T), __FILE__, __LINE__));
    if (m_pDigest == nullptr) {
        clibFree(m_pData, __FILE__, __LINE__);
        m_pData = nullptr;
    }
}

template <class T>
TIteratedHash<T>::~TIteratedHash() {
    clibFree(m_pData, __FILE__, __LINE__);
    clibFree(m_pDigest, __FILE__, __LINE__);
}

template <class T>
void TIteratedHash<T>::Update(const BYTE* pData, UINT nLength) {
    if (!IsReady() || pData == nullptr || nLength == 0) return;
    T nOldLo = m_nCountLo;
    m_nCountLo = nOldLo + (static_cast<T>(nLength) << 3);
    if (m_nCountLo < nOldLo) m_nCountHi++;
    m_nCountHi += static_cast<T>(nLength) >> (8 * sizeof(T) - 3);

    UINT nPos = (nOldLo >> 3) & (m_nBlockSize - 1);
    if (nPos != 0) {
        // Compared this way round so that a length near 2^32 cannot wrap.
        if (nLength < m_nBlockSize - nPos) {
            std::memcpy(m_pData + nPos, pData, nLength);
            return;
        }
        UINT nFill = m_nBlockSize - nPos;
        std::memcpy(m_pData + nPos, pData, nFill);
        HashBlock(m_pData);
        pData += nFill;
        nLength -= nFill;
    }
    // Whole blocks are compressed straight from the caller's bytes: the word
    // loads of HashBlock do not need any alignment.
    while (nLength >= m_nBlockSize) {
        HashBlock(pData);
        pData += m_nBlockSize;
        nLength -= m_nBlockSize;
    }
    if (nLength > 0) std::memcpy(m_pData, pData, nLength);
}

template <class T>
UINT TIteratedHash<T>::PadLastBlock(UINT nLastBlockSize, BYTE byPad) {
    UINT nPos = (m_nCountLo >> 3) & (m_nBlockSize - 1);
    if (!IsReady()) return nPos;
    m_pData[nPos] = byPad;
    if (nLastBlockSize < nPos + 1) {
        std::memset(m_pData + nPos + 1, 0, m_nBlockSize - nPos - 1);
        HashBlock(m_pData);
        std::memset(m_pData, 0, nLastBlockSize);
    } else {
        std::memset(m_pData + nPos + 1, 0, nLastBlockSize - nPos - 1);
    }
    return nPos;
}

template class TIteratedHash<unsigned int>;
