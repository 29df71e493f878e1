#include "base/clib/Sequence.h"

#include <cstring>

namespace {

// Block lengths are little-endian whatever the machine.
void StoreLength(BYTE* p, UINT nLength, UINT nWidth) {
    p[0] = static_cast<BYTE>(nLength);
    if (nWidth == 2) p[1] = static_cast<BYTE>(nLength >> 8);
}

UINT LoadLength(const BYTE* p, UINT nWidth) {
    return nWidth == 2 ? static_cast<UINT>(p[0]) | static_cast<UINT>(p[1]) << 8 : p[0];
}

// Sizes are added in 64 bits so that no sum wraps.
inline ULONGLONG Sum(UINT a, UINT b, UINT c = 0) {
    return static_cast<ULONGLONG>(a) + b + c;
}

}  // namespace

CSequence::CSequence() {
    Attach(nullptr, 0, 0);
}

CSequence::CSequence(void* pBuffer, UINT nCapacity, UINT nDataLength) {
    Attach(pBuffer, nCapacity, nDataLength);
}

void CSequence::Attach(void* pBuffer, UINT nCapacity, UINT nDataLength) {
    m_pBuffer = static_cast<BYTE*>(pBuffer);
    m_nCapacity = pBuffer != nullptr ? nCapacity : 0;
    m_nDataLength = nDataLength;
    m_nPosition = 0;
    m_bOverflow = 0;
}

void CSequence::Advance(UINT nCount, bool bRaiseLength) {
    m_nPosition += nCount;
    if (bRaiseLength && m_nPosition > m_nDataLength) m_nDataLength = m_nPosition;
}

BOOL CSequence::Skip(UINT nCount) {
    if (Sum(m_nPosition, nCount) >= m_nCapacity) return Overflow();
    Advance(nCount, true);
    return TRUE;
}

BOOL CSequence::Write(const void* pData, UINT nCount) {
    if (Sum(m_nPosition, nCount) >= m_nCapacity || (pData == nullptr && nCount > 0))
        return Overflow();
    if (nCount > 0) std::memcpy(m_pBuffer + m_nPosition, pData, nCount);
    Advance(nCount, true);
    return TRUE;
}

BOOL CSequence::WriteString(const char* pszText) {
    if (pszText == nullptr) pszText = "";
    size_t nLen = std::strlen(pszText);
    if (static_cast<ULONGLONG>(m_nPosition) + nLen + 1 > m_nCapacity) return Overflow();
    std::memcpy(m_pBuffer + m_nPosition, pszText, nLen + 1);
    Advance(static_cast<UINT>(nLen + 1), true);
    return TRUE;
}

int CSequence::BeginBlock(UINT nWidth) {
    if (Sum(m_nPosition, nWidth) >= m_nCapacity || m_nPosition > 0x7FFFFFFF) {
        Overflow();
        return -1;
    }
    int nOffset = static_cast<int>(m_nPosition);
    StoreLength(m_pBuffer + m_nPosition, 0, nWidth);
    Advance(nWidth, true);
    return nOffset;
}

BOOL CSequence::EndBlock(int nOffset, UINT nWidth) {
    if (nOffset < 0 || Sum(static_cast<UINT>(nOffset), nWidth) > m_nPosition) return Overflow();
    UINT nLength = m_nPosition - static_cast<UINT>(nOffset) - nWidth;
    if (nLength >= (nWidth == 2 ? 65536u : 256u)) return Overflow();
    StoreLength(m_pBuffer + nOffset, nLength, nWidth);
    return TRUE;
}

int CSequence::BeginBlock16() {
    return BeginBlock(2);
}

int CSequence::BeginBlock8() {
    return BeginBlock(1);
}

BOOL CSequence::EndBlock16(int nOffset) {
    return EndBlock(nOffset, 2);
}

BOOL CSequence::EndBlock8(int nOffset) {
    return EndBlock(nOffset, 1);
}

BOOL CSequence::WriteBlock(const void* pData, UINT nCount, UINT nWidth, bool bRaiseLength) {
    // A count the length field cannot hold would be read back wrongly.
    if (nCount >= (nWidth == 2 ? 65536u : 256u) || Sum(m_nPosition, nCount, nWidth) > m_nCapacity ||
        (pData == nullptr && nCount > 0))
        return Overflow();
    StoreLength(m_pBuffer + m_nPosition, nCount, nWidth);
    if (nCount > 0) std::memcpy(m_pBuffer + m_nPosition + nWidth, pData, nCount);
    Advance(nCount + nWidth, bRaiseLength);
    return TRUE;
}

BOOL CSequence::WriteBlock16(const void* pData, UINT nCount) {
    return WriteBlock(pData, nCount, 2, true);
}

BOOL CSequence::WriteBlock8(const void* pData, UINT nCount) {
    return WriteBlock(pData, nCount, 1, true);
}

BOOL CSequence::ReadWithin(void* pTarget, UINT nCount, UINT nLimit) {
    if (Sum(m_nPosition, nCount) > nLimit || (pTarget == nullptr && nCount > 0)) return FALSE;
    if (nCount > 0) std::memcpy(pTarget, m_pBuffer + m_nPosition, nCount);
    m_nPosition += nCount;
    return TRUE;
}

BOOL CSequence::Read(void* pTarget, UINT nCount) {
    return ReadWithin(pTarget, nCount, DataLimit());
}

BOOL CSequence::ReadStringWithin(char* pszTarget, UINT nSize, UINT nLimit) {
    if (pszTarget == nullptr || nSize == 0 || m_nPosition >= nLimit) return FALSE;
    const BYTE* pText = m_pBuffer + m_nPosition;
    const void* pZero = std::memchr(pText, 0, nLimit - m_nPosition);
    if (pZero == nullptr) return FALSE;
    UINT nLen = static_cast<UINT>(static_cast<const BYTE*>(pZero) - pText);
    UINT nCopy = nLen < nSize - 1 ? nLen : nSize - 1;
    std::memcpy(pszTarget, pText, nCopy);
    pszTarget[nCopy] = 0;
    m_nPosition += nLen + 1;
    return TRUE;
}

BOOL CSequence::ReadString(char* pszTarget, UINT nSize) {
    return ReadStringWithin(pszTarget, nSize, DataLimit());
}

BOOL CSequence::ReadStringPtr(const char** ppszText) {
    if (ppszText == nullptr) return FALSE;
    *ppszText = "";
    UINT nLimit = DataLimit();
    if (m_nPosition >= nLimit) return FALSE;
    const BYTE* pText = m_pBuffer + m_nPosition;
    const void* pZero = std::memchr(pText, 0, nLimit - m_nPosition);
    if (pZero == nullptr) return FALSE;
    *ppszText = reinterpret_cast<const char*>(pText);
    m_nPosition += static_cast<UINT>(static_cast<const BYTE*>(pZero) - pText) + 1;
    return TRUE;
}

bool CSequence::PeekBlock(UINT nWidth, UINT& rnData, UINT& rnLength) const {
    if (Sum(m_nPosition, nWidth) > m_nCapacity) return false;
    rnLength = LoadLength(m_pBuffer + m_nPosition, nWidth);
    rnData = m_nPosition + nWidth;
    return Sum(rnData, rnLength) <= m_nCapacity;
}

BOOL CSequence::ReadBlock(void* pTarget, UINT nSize, UINT* pnLength, UINT nWidth) {
    if (pTarget == nullptr || nSize == 0) return FALSE;
    std::memset(pTarget, 0, nSize);
    UINT nData, nLength;
    if (!PeekBlock(nWidth, nData, nLength) || nSize < nLength) return FALSE;
    if (nLength > 0) std::memcpy(pTarget, m_pBuffer + nData, nLength);
    if (pnLength != nullptr) *pnLength = nLength;
    m_nPosition = nData + nLength;
    return TRUE;
}

BOOL CSequence::ReadBlock16(void* pTarget, UINT nSize, UINT* pnLength) {
    return ReadBlock(pTarget, nSize, pnLength, 2);
}

BOOL CSequence::ReadBlock8(void* pTarget, UINT nSize, UINT* pnLength) {
    return ReadBlock(pTarget, nSize, pnLength, 1);
}

BOOL CSequence::ReadBlock16Ptr(const BYTE** ppData, UINT* pnLength) {
    UINT nData, nLength;
    if (ppData == nullptr || !PeekBlock(2, nData, nLength)) return FALSE;
    *ppData = nLength > 0 ? m_pBuffer + nData : nullptr;
    if (pnLength != nullptr) *pnLength = nLength;
    m_nPosition = nData + nLength;
    return TRUE;
}

BOOL CSequence::ReadBlock8Ptr(const BYTE** ppData, UINT* pnLength) {
    UINT nData, nLength;
    if (ppData == nullptr || !PeekBlock(1, nData, nLength)) return FALSE;
    *ppData = m_pBuffer + nData;
    if (pnLength != nullptr) *pnLength = nLength;
    m_nPosition = nData + nLength;
    return TRUE;
}

BOOL CSequence::ReadBlock16Seq(CSequence& sub) {
    UINT nData, nLength;
    if (&sub == this || !PeekBlock(2, nData, nLength)) return FALSE;
    sub.Attach(m_pBuffer + nData, nLength, nLength);
    m_nPosition = nData + nLength;
    return TRUE;
}
