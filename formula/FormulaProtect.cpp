#include "formula/FormulaProtect.h"

#include <string.h>

#include <cstring>

#include "formula/FormulaText.h"

namespace {

const CBlowfish g_keyless = CBlowfish::Keyless();

TFmlTextSetting<kFmlProtectPrefixMax>& PrefixSetting() {
    static TFmlTextSetting<kFmlProtectPrefixMax> s_setting(kFmlDefaultProtectPrefix);
    return s_setting;
}

// The key text: prefix and password, without terminator in the count.
int BuildKeyText(const char* pszPassword, char (&acKey)[kFmlKeyTextBytes]) {
    FmlGetProtectKeyPrefix(acKey, kFmlProtectPrefixMax + 1);
    size_t nPrefix = std::strlen(acKey);
    size_t nPassword = FmlFieldLen(pszPassword, kFmlPasswordBytes);
    std::memcpy(acKey + nPrefix, pszPassword, nPassword);
    acKey[nPrefix + nPassword] = '\0';
    return static_cast<int>(nPrefix + nPassword);
}

}  // namespace

const CBlowfish& FmlKeylessCipher() {
    return g_keyless;
}

void FmlSetProtectKeyPrefix(const char* pszPrefix) {
    PrefixSetting().Set(pszPrefix);
}

void FmlGetProtectKeyPrefix(char* pszBuffer, int nSize) {
    PrefixSetting().Get(pszBuffer, nSize);
}

void FmlSealPassword(char* pField, const char* pszPassword) {
    if (pField == nullptr) return;
    std::memset(pField, 0, kFmlPasswordBytes);
    if (pszPassword != nullptr) {
        std::memcpy(pField, pszPassword, FmlFieldLen(pszPassword, kFmlPasswordBytes));
    }
    g_keyless.Encrypt(pField, kFmlPasswordSealedBytes);
}

void FmlOpenPassword(const char* pField, char* pszPassword) {
    if (pszPassword == nullptr) return;
    std::memset(pszPassword, 0, kFmlPasswordBytes + 1);
    if (pField == nullptr) return;
    std::memcpy(pszPassword, pField, kFmlPasswordBytes);
    g_keyless.Decrypt(pszPassword, kFmlPasswordSealedBytes);
}

void FmlProtectText(const char* pPasswordField, char* pText, int nLen, bool bEncipher) {
    CFmlProtectKey key;
    key.Apply(pPasswordField, pText, nLen, bEncipher);
}

CFmlProtectKey::~CFmlProtectKey() {
    FmlWipe(m_acField, sizeof(m_acField));
    FmlWipe(&m_cipher, sizeof(m_cipher));
}

void CFmlProtectKey::Apply(const char* pPasswordField, char* pText, int nLen, bool bEncipher) {
    int nSpan = FmlProtectedSpan(nLen);
    if (pText == nullptr || pPasswordField == nullptr || nSpan == 0) return;
    if (!m_bKeyed || std::memcmp(m_acField, pPasswordField, kFmlPasswordBytes) != 0) {
        char acPassword[kFmlPasswordBytes + 1];
        char acKey[kFmlKeyTextBytes];
        FmlOpenPassword(pPasswordField, acPassword);
        int nKey = BuildKeyText(acPassword, acKey);
        m_cipher.SetKey(acKey, nKey);
        std::memcpy(m_acField, pPasswordField, kFmlPasswordBytes);
        m_bKeyed = true;
        FmlWipe(acPassword, sizeof(acPassword));
        FmlWipe(acKey, sizeof(acKey));
    }
    if (bEncipher) {
        m_cipher.Encrypt(pText, nSpan);
    } else {
        m_cipher.Decrypt(pText, nSpan);
    }
}

void FmlWipe(void* p, size_t nBytes) {
    if (p != nullptr && nBytes > 0) explicit_bzero(p, nBytes);
}
