/*
 * Gives the default provider's answers to the queries that have an output. Each sets its output to
 * zero, empty text or the fixed refusal, so a caller that ignores the return code reads no
 * leftovers. A NULL output is skipped; no state is kept and no order of calls is needed.
 */
#include "net/transport/skep/SSLProvider.h"

#include "base/clib/SafeFormat.h"

const char kSslNotSupportText[] = "ssl not support";

int CSSLProviderAPI::GetPeerVerified(void*, void*, int, BYTE* pbVerified) {
    if (pbVerified != nullptr) *pbVerified = 0;
    return kSslNotSupported;
}

int CSSLProviderAPI::GetPeerSubject(char* pszText, int nSize, void*) {
    if (pszText != nullptr && nSize > 0) pszText[0] = '\0';
    return kSslNotSupported;
}

// Just the number is cleared; the name buffer stays as the caller left it.
int CSSLProviderAPI::GetCipherInfo(void*, char*, int, void*, void*, void*, int* pnBits) {
    if (pnBits != nullptr) *pnBits = 0;
    return kSslNotSupported;
}

int CSSLProviderAPI::GetProtocolInfo(void*, char*, int, void*, void*, void*, int* pnVersion) {
    if (pnVersion != nullptr) *pnVersion = 0;
    return kSslNotSupported;
}

int CSSLProviderAPI::GetSessionState(void*, void*, void*, void*, void*, int* pnState) {
    if (pnState != nullptr) *pnState = 0;
    return kSslNotSupported;
}

int CSSLProviderAPI::GetLastErrorText(char* pszText, int nSize) {
    if (pszText != nullptr) clibSafeSprintf(pszText, nSize, "%s", kSslNotSupportText);
    return 0;
}

int CSSLProviderAPI::GetLastError(int* pnCode, char* pszText, int nSize) {
    if (pnCode != nullptr) *pnCode = kSslNotSupported;
    if (pszText != nullptr) clibSafeSprintf(pszText, nSize, "%s", kSslNotSupportText);
    return 0;
}
