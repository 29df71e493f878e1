#include "net/engine/base/SafeMemoryString.h"

#include <cstring>

#include "net/engine/base/TALog.h"
#include "platform/Random.h"

namespace {

// A key from fresh random bytes, or the cipher's default key when the kernel
// source fails (reported through the log).
const BYTE* FreshKey(BYTE* pKey) {
    if (!SafeMemoryString::MakeKey(pKey)) {
        TALogPrintf(kTALogError, "SafeMemoryString, no random key bytes");
        return nullptr;
    }
    return pKey;
}

void Wipe(void* p, size_t n) {
    volatile BYTE* q = static_cast<volatile BYTE*>(p);
    while (n-- > 0)
        *q++ = 0;
}

}  // namespace

bool SafeMemoryString::MakeKey(BYTE* pKey) {
    for (int i = 0; i < kSafeStringKeySize; ++i) {
        do {
            if (!platform::FillRandom(&pKey[i], 1)) return false;
        } while (pKey[i] == 0);
    }
    return true;
}

SafeMemoryString::SafeMemoryString(const BYTE* pKey)
    : m_Cipher(pKey, pKey != nullptr ? kSafeStringKeySize : 0, kDesModeThreeKeyTriple),
      m_nLength(0) {
    std::memset(m_abyData, 0, sizeof(m_abyData));
}

SafeMemoryString::SafeMemoryString() : SafeMemoryString(nullptr) {
    BYTE abyKey[kSafeStringKeySize];
    if (FreshKey(abyKey) != nullptr) {
        char szKey[kSafeStringKeySize + 1];
        std::memcpy(szKey, abyKey, kSafeStringKeySize);
        szKey[kSafeStringKeySize] = '\0';
        m_Cipher.SetKey(szKey, kDesModeThreeKeyTriple);
        Wipe(szKey, sizeof(szKey));
    }
    Wipe(abyKey, sizeof(abyKey));
}

SafeMemoryString::~SafeMemoryString() {
    Wipe(m_abyData, sizeof(m_abyData));
}

void SafeMemoryString::SetData(const char* pszText) {
    Wipe(m_abyData, sizeof(m_abyData));
    m_nLength = 0;
    size_t n = pszText != nullptr ? std::strlen(pszText) : 0;
    if (n > static_cast<size_t>(kSafeStringMaxText)) {
        TALogPrintf(kTALogDebug, "SafeMemoryString::SetData, text of %zu bytes refused", n);
        return;
    }
    int nUnit = m_Cipher.BlockSize();
    int nStored = (static_cast<int>(n) + nUnit - 1) / nUnit * nUnit;
    std::memcpy(m_abyData, pszText, n);
    if (!m_Cipher.Encrypt(m_abyData, nStored)) {
        Wipe(m_abyData, sizeof(m_abyData));
        TALogPrintf(kTALogDebug, "SafeMemoryString::SetData, CDes3.Encrypt failed");
        return;
    }
    m_nLength = nStored;
}

void SafeMemoryString::GetData(char* pszBuffer, int* pnLength) {
    if (pszBuffer == nullptr || pnLength == nullptr || m_nLength == 0 || *pnLength < m_nLength) {
        return;
    }
    std::memcpy(pszBuffer, m_abyData, m_nLength);
    if (!m_Cipher.Decrypt(pszBuffer, m_nLength)) {
        Wipe(pszBuffer, m_nLength);
        TALogPrintf(kTALogDebug, "SafeMemoryString::GetData, CDes3.Decrypt failed");
        return;
    }
    // A text that fills its last unit has no zero of its own.
    int nText = static_cast<int>(strnlen(pszBuffer, m_nLength));
    if (*pnLength > m_nLength) pszBuffer[m_nLength] = '\0';
    *pnLength = nText;
}
