// How formula texts are disguised in the user formula file: the text area is
// enciphered with Blowfish in its keyless state (the initial tables, no key
// schedule), a protected formula's password is held with its first 16 bytes
// enciphered the same way, and a protected formula's text is enciphered
// beforehand with the key text made of a prefix and the password. Stored
// files depend on every detail, and the keys are known: this is obfuscation,
// not protection.
#pragma once

#include <cstddef>
#include <mutex>

#include "crypto/symmetric/Blowfish.h"
#include "formula/FormulaText.h"

constexpr int kFmlPasswordBytes = 20;        // the record's password field
constexpr int kFmlPasswordSealedBytes = 16;  // of which enciphered
constexpr int kFmlKeyTextBytes = 64;         // prefix + password + terminator
constexpr const char kFmlDefaultProtectPrefix[] = "qzvk";
// Longest prefix setting: with a whole password it still fits the key text.
constexpr int kFmlProtectPrefixMax = kFmlKeyTextBytes - 1 - kFmlPasswordBytes;

// A text setting of at most N bytes with its default; any thread may set or
// read it.
template <size_t N>
class TFmlTextSetting {
public:
    explicit TFmlTextSetting(const char* pszDefault) : m_pszDefault(pszDefault) { Set(nullptr); }
    TFmlTextSetting(const TFmlTextSetting&) = delete;
    TFmlTextSetting& operator=(const TFmlTextSetting&) = delete;

    // Null restores the default; a longer text is cut between characters.
    void Set(const char* pszText) {
        std::lock_guard<std::mutex> lock(m_lock);
        FmlCopyText(m_acText, sizeof(m_acText), pszText != nullptr ? pszText : m_pszDefault);
    }
    // The setting, cut to fit the buffer.
    void Get(char* pszBuffer, int nSize) const {
        if (pszBuffer == nullptr || nSize <= 0) return;
        std::lock_guard<std::mutex> lock(m_lock);
        FmlCopyText(pszBuffer, static_cast<size_t>(nSize), m_acText);
    }

private:
    mutable std::mutex m_lock;
    char m_acText[N + 1];  // guarded by m_lock
    const char* m_pszDefault;
};

// The process-wide keyless state, made by a static initialiser. Enciphering
// does not change it; callers may still take a copy per use.
const CBlowfish& FmlKeylessCipher();

// The prefix of the protection key text ("qzvk" unless set otherwise; null
// restores it; cut to kFmlProtectPrefixMax characters). Any thread may call
// these; set it before files are read or written.
void FmlSetProtectKeyPrefix(const char* pszPrefix);
void FmlGetProtectKeyPrefix(char* pszBuffer, int nSize);

// Writes a password (cut to 20 bytes, zero-padded) into a 20-byte password
// field, its first 16 bytes enciphered with the keyless state.
void FmlSealPassword(char* pField, const char* pszPassword);
// Deciphers a 20-byte password field into a buffer of 21 bytes; the password
// ends at its first zero byte (at most 20 characters).
void FmlOpenPassword(const char* pField, char* pszPassword);

// The number of leading bytes of a protected text of nLen bytes that are
// enciphered: nLen - 1 rounded down to whole blocks, so that 1 to 8 bytes at
// its end stay plain.
inline int FmlProtectedSpan(int nLen) {
    return nLen > 1 ? (nLen - 1) / kBlowfishBlock * kBlowfishBlock : 0;
}
// Enciphers (or deciphers) the protected span of a text in place with the key
// of the sealed password field. The password and key text pass through local
// buffers that are cleared before returning.
void FmlProtectText(const char* pPasswordField, char* pText, int nLen, bool bEncipher);

// The same for the formulas of one pass over a file: the key schedule is run
// once for consecutive formulas with the same password. Everything derived
// from the password is cleared when the object goes.
class CFmlProtectKey {
public:
    CFmlProtectKey() = default;
    ~CFmlProtectKey();
    CFmlProtectKey(const CFmlProtectKey&) = delete;
    CFmlProtectKey& operator=(const CFmlProtectKey&) = delete;

    void Apply(const char* pPasswordField, char* pText, int nLen, bool bEncipher);

private:
    char m_acField[kFmlPasswordBytes] = {};  // the sealed password the key belongs to
    bool m_bKeyed = false;
    CBlowfish m_cipher;
};

// Clears memory that held a secret, in a way the compiler keeps.
void FmlWipe(void* p, size_t nBytes);
