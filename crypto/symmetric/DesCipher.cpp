// The DES cipher object: keying by text and mode, enciphering in units, the
// text helpers and the triple DES class of the cipher factory.
#include <cstring>
#include <mutex>

#include "crypto/symmetric/BufferFraming.h"
#include "crypto/symmetric/ByteOrder.h"
#include "crypto/symmetric/DesCipher.h"
#include "crypto/symmetric/HexText.h"

namespace {

struct KeyTextSetting {
    char szText[kDesKeyTextMax + 1];
};

// Being constexpr, it lets both settings below be initialised as constants, before any run-time
// initialiser could key a cipher. The zeroed struct supplies the terminator.
constexpr KeyTextSetting InitialKeyText(const char* pszBuiltin) {
    KeyTextSetting s{};
    for (int i = 0; i < kDesKeyTextMax && pszBuiltin[i] != '\0'; ++i)
        s.szText[i] = pszBuiltin[i];
    return s;
}

// The key texts used in place of a missing key; guarded by g_KeyTextLock.
std::mutex g_KeyTextLock;
KeyTextSetting g_DefaultKeyText = InitialKeyText(kDesBuiltinDefaultKeyText);
KeyTextSetting g_NullKeyText = InitialKeyText(kDesBuiltinNullKeyText);

// NULL selects the built-in text. strncpy fills the rest of the setting with zeros, so no tail of
// a longer earlier text stays behind, and the last byte is set by hand because strncpy adds no
// zero to a text of 259 or more characters.
void StoreKeyText(char* pszSetting, const char* pszText, const char* pszBuiltin) {
    std::lock_guard<std::mutex> lock(g_KeyTextLock);
    if (pszText == nullptr) pszText = pszBuiltin;
    std::strncpy(pszSetting, pszText, kDesKeyTextMax);
    pszSetting[kDesKeyTextMax] = '\0';
}

// The length is taken under the lock too, so a concurrent StoreKeyText cannot change the text
// between measuring and copying. A text that does not fit is cut: 11 characters into a 5-byte
// buffer leave 4 and the zero.
void LoadKeyText(const char* pszSetting, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return;
    std::lock_guard<std::mutex> lock(g_KeyTextLock);
    size_t n = std::strlen(pszSetting);
    if (n > static_cast<size_t>(nSize - 1)) n = static_cast<size_t>(nSize - 1);
    std::memcpy(pszBuffer, pszSetting, n);
    pszBuffer[n] = '\0';
}

}  // namespace

void CDesCipher::SetDefaultKeyText(const char* pszText) {
    StoreKeyText(g_DefaultKeyText.szText, pszText, kDesBuiltinDefaultKeyText);
}

void CDesCipher::SetNullKeyText(const char* pszText) {
    StoreKeyText(g_NullKeyText.szText, pszText, kDesBuiltinNullKeyText);
}

void CDesCipher::GetDefaultKeyText(char* pszBuffer, int nSize) {
    LoadKeyText(g_DefaultKeyText.szText, pszBuffer, nSize);
}

void CDesCipher::GetNullKeyText(char* pszBuffer, int nSize) {
    LoadKeyText(g_NullKeyText.szText, pszBuffer, nSize);
}

// The kept schedules and their flags must go together with the key: a flag left set would make
// SwitchDirection bring back schedules of the previous key.
void CDesCipher::ZeroAll() {
    m_nMode = 0;
    m_wDirection = kDesEncrypt;
    crypto::WipeBytes(m_abyKey, sizeof(m_abyKey));
    crypto::WipeBytes(m_aSchedule, sizeof(m_aSchedule));
    crypto::WipeBytes(m_aKept, sizeof(m_aKept));
    m_abKept[kDesEncrypt] = m_abKept[kDesDecrypt] = false;
}

CDesCipher::~CDesCipher() {
    ZeroAll();
}

// Works on a local copy of the default text, so the lock is held only while copying and not during
// the key schedule.
CDesCipher::CDesCipher(int nMode) {
    ZeroAll();
    char szKey[kDesKeyTextMax + 1];
    GetDefaultKeyText(szKey, sizeof(szKey));
    SetKey(szKey, nMode);
    crypto::WipeBytes(szKey, sizeof(szKey));
}

CDesCipher::CDesCipher(const char* pszKey, int nMode) {
    ZeroAll();
    SetKey(pszKey, nMode);
}

// A null pointer or a length of zero or less gives an empty text, not NULL, so SetKey derives a
// key from the empty text here and does not fall back to the null-key text.
CDesCipher::CDesCipher(const void* pKey, int nLength, int nMode) {
    ZeroAll();
    char szKey[kDesKeyTextMax + 1] = {0};
    if (pKey != nullptr && nLength > 0) {
        std::memcpy(szKey, pKey,
                    static_cast<size_t>(nLength < kDesKeyTextMax ? nLength : kDesKeyTextMax));
    }
    SetKey(szKey, nMode);
    crypto::WipeBytes(szKey, sizeof(szKey));
}

void CDesCipher::SetKey(const char* pszKey, int nMode) {
    // A shorter key of another mode would leave bytes of the old one behind.
    ZeroAll();
    m_nMode = nMode;
    char szText[kDesKeyTextMax + 1] = {0};
    if (pszKey == nullptr) {
        GetNullKeyText(szText, sizeof(szText));
    } else {
        // The array starts zeroed and is one byte longer than the copy, so the text stays
        // terminated even at 259 characters. A private copy is needed because the derivation
        // overwrites it.
        std::strncpy(szText, pszKey, kDesKeyTextMax);
    }
    m_wDirection = kDesEncrypt;
    if (nMode == kDesModeTwoKeyTriple) {
        DeriveKey16(szText, m_abyKey);
        SetKeys2(m_abyKey, kDesEncrypt);
    } else if (nMode == kDesModeSingle || nMode == kDesModeOneKeyTriple) {
        DeriveKey8(szText, m_abyKey);
        BuildSchedule(m_abyKey, kDesEncrypt);
        // Modes 0 and 1 never build the other two schedules; keeping them zero
        // (DES with all-zero round keys twice is the identity) makes mode 1 of
        // a re-keyed object encipher as mode 0, as a fresh object does.
        std::memset(m_aSchedule[1], 0, sizeof(m_aSchedule[1]));
        std::memset(m_aSchedule[2], 0, sizeof(m_aSchedule[2]));
    } else {
        DeriveKey24(szText, m_abyKey);
        SetKeys3(m_abyKey, kDesEncrypt);
    }
    // Keeps the enciphering schedules at once, so that returning to this direction after a
    // decryption is a copy and not a rebuild.
    std::memcpy(m_aKept[kDesEncrypt], m_aSchedule, sizeof(m_aSchedule));
    m_abKept[kDesEncrypt] = true;
    crypto::WipeBytes(szText, sizeof(szText));
}

// Must agree with the mode switch in Cipher, which steps by these lengths, and with SetKey, where
// unknown modes also take the 24-byte path.
int CDesCipher::BlockSize() const {
    switch (m_nMode) {
        case kDesModeSingle:
        case kDesModeOneKeyTriple:
            return kDesUnitSingle;
        case kDesModeTwoKeyTriple:
            return kDesUnitDouble;
        default:
            return kDesUnitTriple;
    }
}

// Builds from the derived key in m_abyKey, so the key text is not needed again. The direction
// comes from m_wDirection, which the caller must have set beforehand.
void CDesCipher::RebuildSchedules() {
    if (m_nMode == kDesModeTwoKeyTriple) {
        SetKeys2(m_abyKey, m_wDirection);
    } else if (m_nMode == kDesModeSingle || m_nMode == kDesModeOneKeyTriple) {
        BuildSchedule(m_abyKey, m_wDirection);
    } else {
        SetKeys3(m_abyKey, m_wDirection);
    }
}

// After SetKey, the first Decrypt builds and keeps the deciphering schedules; later changes of
// direction only copy.
void CDesCipher::SwitchDirection(int nDirection) {
    m_wDirection = static_cast<WORD>(nDirection);
    if (!m_abKept[nDirection]) {
        RebuildSchedules();
        std::memcpy(m_aKept[nDirection], m_aSchedule, sizeof(m_aSchedule));
        m_abKept[nDirection] = true;
        return;
    }
    // Modes 0 and 1 build only the first schedule; the others stay as they are.
    const bool bFirstOnly = m_nMode == kDesModeSingle || m_nMode == kDesModeOneKeyTriple;
    std::memcpy(m_aSchedule, m_aKept[nDirection],
                bFirstOnly ? sizeof(m_aSchedule[0]) : sizeof(m_aSchedule));
}

// The direction is switched before the length is checked, so a refused call can still change the
// schedules; m_wDirection changes with them and the next call starts from a matching state. A null
// buffer is accepted only with length 0.
bool CDesCipher::Cipher(int nDirection, void* pBuffer, int nLength) {
    if (nDirection != m_wDirection) SwitchDirection(nDirection);
    int nUnit = BlockSize();
    if (nLength < 0 || nLength % nUnit != 0) return false;
    if (nLength > 0 && pBuffer == nullptr) return false;
    BYTE* p = static_cast<BYTE*>(pBuffer);
    BYTE* pEnd = p + nLength;
    switch (m_nMode) {
        case kDesModeSingle:
            for (; p < pEnd; p += kDesUnitSingle)
                CipherBlock8(p, p);
            break;
        case kDesModeOneKeyTriple:
            for (; p < pEnd; p += kDesUnitSingle)
                CipherBlock8Triple(p, p);
            break;
        case kDesModeTwoKeyTriple:
            for (; p < pEnd; p += kDesUnitDouble)
                CipherBlock16(p, p);
            break;
        default:
            for (; p < pEnd; p += kDesUnitTriple)
                CipherBlock24(p, p);
            break;
    }
    return true;
}

bool CDesCipher::Encrypt(void* pBuffer, int nLength) {
    return Cipher(kDesEncrypt, pBuffer, nLength);
}

bool CDesCipher::Decrypt(void* pBuffer, int nLength) {
    return Cipher(kDesDecrypt, pBuffer, nLength);
}

namespace {

// Adapters that give the member functions the plain signature the hex helpers call; pCipher must
// point to a CDesCipher.
bool EncryptInPlace(void* pCipher, BYTE* pBuffer, int nLength) {
    return static_cast<CDesCipher*>(pCipher)->Encrypt(pBuffer, nLength);
}

bool DecryptInPlace(void* pCipher, BYTE* pBuffer, int nLength) {
    return static_cast<CDesCipher*>(pCipher)->Decrypt(pBuffer, nLength);
}

}  // namespace

// The unit length decides the padding: 5 characters and their zero fill 8 bytes in mode 0, which
// takes 16 hex digits and 17 bytes of output, but 16 bytes and 33 bytes of output in mode 2.
bool CDesCipher::EncryptText(const char* pszText, char* pszOut, int nOutSize) {
    return crypto::EncipherTextToHex(this, EncryptInPlace, BlockSize(), pszText, pszOut, nOutSize);
}

bool CDesCipher::DecryptText(const char* pszHex, char* pszOut, int nOutSize) {
    return crypto::DecipherHexToText(this, DecryptInPlace, BlockSize(), pszHex, pszOut, nOutSize);
}

// The object lives for this call only, and its destructor wipes the key and schedules. A NULL key
// selects the null-key text.
bool DesEncryptText(const char* pszText, char* pszOut, int nOutSize, const char* pszKey,
                    int nMode) {
    CDesCipher des(pszKey, nMode);
    return des.EncryptText(pszText, pszOut, nOutSize);
}

bool DesDecryptText(const char* pszHex, char* pszOut, int nOutSize, const char* pszKey, int nMode) {
    CDesCipher des(pszKey, nMode);
    return des.DecryptText(pszHex, pszOut, nOutSize);
}

// The cipher works in place, so the block is first moved to the destination; memmove allows the
// two to overlap. The length is exactly one unit, so the length check in Cipher passes.
void T3DES::EncryptBlock(const BYTE* pSrc, BYTE* pDst) {
    int nUnit = m_Des.BlockSize();
    if (pSrc != pDst) std::memmove(pDst, pSrc, static_cast<size_t>(nUnit));
    m_Des.Encrypt(pDst, nUnit);
}

void T3DES::DecryptBlock(const BYTE* pSrc, BYTE* pDst) {
    int nUnit = m_Des.BlockSize();
    if (pSrc != pDst) std::memmove(pDst, pSrc, static_cast<size_t>(nUnit));
    m_Des.Decrypt(pDst, nUnit);
}

namespace {

// Moves all units at once and ciphers them in one call. The cast to int is lossless for the
// framing functions, whose block counts come from an int length.
void CipherDesUnits(CDesCipher* pDes, bool bEncrypt, const BYTE* pSrc, BYTE* pDst, size_t nUnits) {
    size_t nBytes = nUnits * static_cast<size_t>(pDes->BlockSize());
    if (pSrc != pDst) std::memmove(pDst, pSrc, nBytes);
    if (bEncrypt) {
        pDes->Encrypt(pDst, static_cast<int>(nBytes));
    } else {
        pDes->Decrypt(pDst, static_cast<int>(nBytes));
    }
}

// The unit depends on the mode at run time, whereas CipherEachBlock needs its block size at
// compile time; hence this pair of block functions.
void EncryptDesUnits(void* pCipher, const BYTE* pSrc, BYTE* pDst, size_t nUnits) {
    CipherDesUnits(static_cast<CDesCipher*>(pCipher), true, pSrc, pDst, nUnits);
}

void DecryptDesUnits(void* pCipher, const BYTE* pSrc, BYTE* pDst, size_t nUnits) {
    CipherDesUnits(static_cast<CDesCipher*>(pCipher), false, pSrc, pDst, nUnits);
}

}  // namespace

// The context handed over is &m_Des and not this, since the block functions cast it back to
// CDesCipher. In mode 3, 30 bytes become 48 enciphered bytes plus the trailer, 52 in all.
int T3DES::EncryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    return FramedEncryptBuffer(&m_Des, EncryptDesUnits, m_Des.BlockSize(), pData, nLength, pOut,
                               nCapacity);
}

int T3DES::DecryptBuffer(const BYTE* pData, int nLength, BYTE* pOut, int nCapacity) {
    return FramedDecryptBuffer(&m_Des, DecryptDesUnits, m_Des.BlockSize(), pData, nLength, pOut,
                               nCapacity);
}
