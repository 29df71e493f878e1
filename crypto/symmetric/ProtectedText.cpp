/*
 * Turns a text into a masked, DES-enciphered blob printed as a byte table, and turns such a blob
 * back into text. Encoding hashes the text with SM3, takes the DES key from the masked digest,
 * enciphers the padded text and masks the whole blob. Decoding unmasks a private copy, checks its
 * shape, rebuilds the same key from the trailer and deciphers. Both directions must agree on the
 * header, the trailer and the mask order.
 */
#include "crypto/symmetric/ProtectedText.h"

#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/SafeFormat.h"
#include "crypto/symmetric/ByteOrder.h"
#include "crypto/symmetric/DesCipher.h"
#include "crypto/symmetric/Sm3.h"

namespace {

constexpr size_t kHeaderBytes = 4;
constexpr size_t kKeyBytes = 32;
constexpr size_t kTrailerBytes = kHeaderBytes + kKeyBytes;
constexpr size_t kUnit = 8;
constexpr size_t kMaxEnciphered = 0xFFF8;  // the largest multiple of 8 the length field holds
constexpr int kBytesPerLine = 16;

const char kEmptyText[] = "";

// XOR is its own inverse, so the same call masks and unmasks. A tail shorter than four bytes is
// left as it is.
void MaskWords(BYTE* p, size_t n, DWORD dwMask) {
    for (size_t i = 0; i + 4 <= n; i += 4)
        crypto::StoreLe32(p + i, crypto::LoadLe32(p + i) ^ dwMask);
}

// The key text: the key material up to its first zero byte.
void KeyTextOf(const BYTE* pMaterial, char* pszKey) {
    std::memcpy(pszKey, pMaterial, kKeyBytes);
    pszKey[kKeyBytes] = '\0';
}

}  // namespace

bool EncodeProtectedText(const char* pszText, WORD wFlag, DWORD dwMask, char* pszOut,
                         int nOutSize) {
    if (pszOut != nullptr && nOutSize > 0) std::memset(pszOut, 0, static_cast<size_t>(nOutSize));
    if (wFlag != 0 || pszText == nullptr || pszOut == nullptr) return false;
    size_t n = std::strlen(pszText);
    // Rounds up past the text so that at least one zero byte follows it: 5 bytes give 8, and 8
    // bytes give 16. The decoder relies on that zero.
    size_t c = kUnit * ((n + kUnit) / kUnit);
    if (c > kMaxEnciphered) return false;
    size_t nBlob = c + kTrailerBytes;
    // Five characters per byte, two per line break and 32 for the frame and the final zero. A
    // 5-byte text has c = 8 and a 44-byte blob: 220 + 4 + 32 = 256, so 257 is the smallest size
    // accepted.
    if (static_cast<size_t>(nOutSize) <= 5 * nBlob + 2 * (nBlob / kBytesPerLine) + 32) return false;

    BYTE* pBlob = static_cast<BYTE*>(clibMalloc(nBlob, __FILE__, __LINE__));
    if (pBlob == nullptr) return false;
    std::memset(pBlob, 0, nBlob);
    BYTE* pMaterial = pBlob + kHeaderBytes + c;
    Sm3Context sm3;
    Sm3Init(&sm3);
    Sm3Update(&sm3, reinterpret_cast<const BYTE*>(pszText), n);
    Sm3Final(&sm3, pMaterial);
    // The key is taken from the digest after this masking. As 4 + c is a multiple of 4, the mask
    // over the whole blob later hits the same words and cancels this one; the decoder's single
    // pass then restores exactly these key bytes.
    MaskWords(pMaterial, kKeyBytes, dwMask);

    char szKey[kKeyBytes + 1];
    KeyTextOf(pMaterial, szKey);
    CDesCipher des(szKey, kDesModeOneKeyTriple);
    crypto::WipeBytes(szKey, sizeof(szKey));
    crypto::StoreLe16(pBlob + 2, static_cast<uint16_t>(c));
    std::memcpy(pBlob + kHeaderBytes, pszText, n);
    des.Encrypt(pBlob + kHeaderBytes, static_cast<int>(c));
    MaskWords(pBlob, nBlob, dwMask);

    int nPos = clibSafeSprintf(pszOut, nOutSize, "[%d]={", static_cast<int>(nBlob));
    for (size_t i = 0; i < nBlob; ++i) {
        // The last byte has no comma; a line break follows every sixteenth.
        nPos +=
            clibSafeSprintf(pszOut + nPos, nOutSize - nPos, "0X%02X%s%s", pBlob[i],
                            i + 1 < nBlob ? "," : "", (i + 1) % kBytesPerLine == 0 ? "\r\n" : "");
    }
    clibSafeSprintf(pszOut + nPos, nOutSize - nPos, "};");
    clibFree(pBlob, __FILE__, __LINE__);
    return true;
}

const char* DecodeProtectedText(const BYTE* pBlob, int nLength, DWORD dwMask, char* pszOut,
                                int nOutSize) {
    if (pszOut != nullptr && nOutSize > 0) std::memset(pszOut, 0, static_cast<size_t>(nOutSize));
    if (pBlob == nullptr || nLength <= 0 || pszOut == nullptr) return kEmptyText;
    size_t nBlob = static_cast<size_t>(nLength);
    if (nBlob < kTrailerBytes) return kEmptyText;

    BYTE* pWork = static_cast<BYTE*>(clibMalloc(nBlob, __FILE__, __LINE__));
    if (pWork == nullptr) return kEmptyText;
    std::memcpy(pWork, pBlob, nBlob);
    MaskWords(pWork, nBlob, dwMask);

    const char* pszResult = kEmptyText;
    size_t c = crypto::LoadLe16(pWork + 2);
    // c comes from the data, so it is tied to the blob's real size before it is used as an offset:
    // a 44-byte blob passes only with c = 8.
    bool bShape = crypto::LoadLe16(pWork) == 0 && c <= static_cast<size_t>(nOutSize) &&
                  nBlob == c + kTrailerBytes && c > 0 && c % kUnit == 0;
    if (bShape) {
        char szKey[kKeyBytes + 1];
        KeyTextOf(pWork + kHeaderBytes + c, szKey);
        CDesCipher des(szKey, kDesModeOneKeyTriple);
        crypto::WipeBytes(szKey, sizeof(szKey));
        BYTE* pText = pWork + kHeaderBytes;
        des.Decrypt(pText, static_cast<int>(c));
        // A blob that deciphers without a terminating zero is not one of ours.
        if (std::memchr(pText, 0, c) != nullptr) {
            std::memcpy(pszOut, pText, c);
            pszResult = pszOut;
        }
    }
    // The copy now holds key material and perhaps the plain text, so it is wiped for rejected
    // blobs too.
    crypto::WipeBytes(pWork, nBlob);
    clibFree(pWork, __FILE__, __LINE__);
    return pszResult;
}
