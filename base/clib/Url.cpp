/*
 * Takes URLs and "host:port" texts apart without allocating. clibFindHostPort only locates the two
 * parts, CutHostPort terminates them inside a writable text, and the public splitters return them
 * in place or copied. clibSplitUrl works on a local copy from front to back: scheme, user
 * information, host and port, then fragment, folder and file name. Each step moves the pointer
 * past what it consumed, so the order of the steps is part of the parsing. Parts that do not fit
 * their buffers are cut.
 */
#include "base/clib/Url.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/clib/ClibShared.h"
#include "base/clib/TextFunc.h"

namespace {

constexpr size_t kHostPortWork = 2048;  // clibSplitHostPortTo's copy
constexpr size_t kUrlWork = 2084;       // a URL of at most 2083 characters

// Copies at most nMax characters and terminates.
void CopyMax(char* pszOut, const char* psz, size_t nMax) {
    // pszOut needs nMax + 1 bytes, which is why callers pass the buffer size less one. The source
    // is read no further than nMax.
    size_t n = strnlen(psz, nMax);
    std::memcpy(pszOut, psz, n);
    pszOut[n] = '\0';
}

void CopyCut(char* pszOut, size_t nSize, const char* p, size_t nLen) {
    // Ignoring a null output lets the URL splitter copy every part without asking which ones the
    // caller wants. A size of 0 must stop here, as nSize - 1 would wrap to a huge limit.
    if (pszOut == nullptr || nSize == 0) return;
    if (nLen > nSize - 1) nLen = nSize - 1;
    std::memcpy(pszOut, p, nLen);
    pszOut[nLen] = '\0';
}

// Trims blanks and tabs at both ends, never below one character.
char* TrimKeepOne(char* p) {
    // The start moves by pointer, the end by writing zeros. Three blanks shrink to one, so a part
    // that was found does not become an empty string.
    size_t n = std::strlen(p);
    while (n > 1 && clibIsBlankOrTab(*p)) {
        ++p;
        --n;
    }
    while (n > 1 && clibIsBlankOrTab(p[n - 1]))
        p[--n] = '\0';
    return p;
}

// Expects the scheme with its "://", the form TakeScheme produces; "https" alone would match no
// entry and get the fallback.
WORD DefaultPort(const char* pszScheme) {
    static const struct {
        const char* pszScheme;
        WORD nPort;
    } kDefaults[] = {{"ftp://", 21}, {"http://", 80}, {"https://", 443}, {"ssh://", 22}};
    for (const auto& d : kDefaults) {
        if (strcasecmp(pszScheme, d.pszScheme) == 0) return d.nPort;
    }
    return 1080;
}

// Takes the scheme off the front of the work text into pszScheme.
char* TakeScheme(char* pszWork, char* pszScheme) {
    char* pSep = std::strstr(pszWork, "://");
    if (pSep == nullptr) {
        CopyCut(pszScheme, CLIB_URL_SCHEME_SIZE, "http://", 7);
        return pszWork;
    }
    CopyCut(pszScheme, CLIB_URL_SCHEME_SIZE, pszWork, static_cast<size_t>(pSep - pszWork) + 3);
    clibMakeLower(pszScheme);
    return pSep + 3;
}

}  // namespace

extern "C" void clibFindHostPort(const char* pszText, int nLength, const char** ppHost, int* pnHost,
                                 const char** ppPort, int* pnPort, BOOL bKeepBrackets) {
    const char* pHost = nullptr;
    const char* pPort = nullptr;
    size_t nHost = 0, nPort = 0;
    if (pszText != nullptr) {
        // A negative length means a terminated text. Otherwise the range ends at nLength or at an
        // earlier zero.
        size_t nLen =
            nLength < 0 ? std::strlen(pszText) : strnlen(pszText, static_cast<size_t>(nLength));
        const char* pEnd = pszText + nLen;
        const char* p = pszText;
        while (p < pEnd && *p == ' ')
            ++p;
        if (p < pEnd && *p == '[') {
            const char* pClose =
                static_cast<const char*>(std::memchr(p, ']', static_cast<size_t>(pEnd - p)));
            if (pClose != nullptr) {
                // The brackets keep the colons of an IPv6 address out of the port search.
                // "[::1]:80" gives the host "::1" with length 3, or "[::1]" with length 5 when
                // brackets are kept, and the port "80". Without a closing "]" neither part is
                // reported.
                pHost = bKeepBrackets ? p : p + 1;
                nHost = static_cast<size_t>((bKeepBrackets ? pClose + 1 : pClose) - pHost);
                if (pClose + 1 < pEnd &&
                    std::memchr(pClose + 1, ':', static_cast<size_t>(pEnd - pClose - 1)) !=
                        nullptr &&
                    pClose + 2 <= pEnd) {
                    pPort = pClose + 2;
                    nPort = static_cast<size_t>(pEnd - pPort);
                }
            }
        } else if (p < pEnd) {
            // The first colon ends the host, so an IPv6 address is only recognized in brackets.
            const char* pColon =
                static_cast<const char*>(std::memchr(p, ':', static_cast<size_t>(pEnd - p)));
            pHost = p;
            nHost = static_cast<size_t>((pColon == nullptr ? pEnd : pColon) - p);
            if (pColon != nullptr) {
                pPort = pColon + 1;
                nPort = static_cast<size_t>(pEnd - pPort);
            }
        }
    }
    // Empty parts are reported as null: "host:" has no port and ":80" no host. The callers below
    // test for null only.
    if (nHost == 0) pHost = nullptr;
    if (nPort == 0) pPort = nullptr;
    if (ppHost != nullptr) *ppHost = pHost;
    if (pnHost != nullptr) *pnHost = static_cast<int>(nHost);
    if (ppPort != nullptr) *ppPort = pPort;
    if (pnPort != nullptr) *pnPort = static_cast<int>(nPort);
}

namespace {

// Finds host and port in a writable text and terminates both inside it.
void CutHostPort(char* pszText, BOOL bKeepBrackets, char** ppHost, char** ppPort) {
    const char* pHost = nullptr;
    const char* pPort = nullptr;
    int nHost = 0, nPort = 0;
    clibFindHostPort(pszText, -1, &pHost, &nHost, &pPort, &nPort, bKeepBrackets);
    // Both parts point into pszText, which the caller may change.
    *ppHost = const_cast<char*>(pHost);
    *ppPort = const_cast<char*>(pPort);
    // The port runs to the end of the text, so its zero lands on the existing one. The host's zero
    // replaces the colon or the closing bracket behind it: in "host:80" it goes to index 4, and
    // the port at index 5 stays intact.
    if (*ppPort != nullptr) (*ppPort)[nPort] = '\0';
    if (*ppHost != nullptr) (*ppHost)[nHost] = '\0';
}

}  // namespace

extern "C" void clibSplitHostPortInPlace(char* pszText, char** ppHost, char** ppPort,
                                         BOOL bKeepBrackets) {
    char* pHost = nullptr;
    char* pPort = nullptr;
    CutHostPort(pszText, bKeepBrackets, &pHost, &pPort);
    // The results point into pszText and may start behind its first character, so they must not be
    // freed on their own.
    if (ppHost != nullptr) *ppHost = pHost == nullptr ? nullptr : TrimKeepOne(pHost);
    if (ppPort != nullptr) *ppPort = pPort == nullptr ? nullptr : TrimKeepOne(pPort);
}

extern "C" void clibSplitHostPortTo(const char* pszText, char* pszHost, int nHostSize,
                                    char* pszPort, int nPortSize, BOOL bKeepBrackets) {
    // Both outputs are emptied first, so a part that is absent, or a null text, reads as "".
    if (pszHost != nullptr && nHostSize > 0) pszHost[0] = '\0';
    if (pszPort != nullptr && nPortSize > 0) pszPort[0] = '\0';
    if (pszText == nullptr) return;
    char szWork[kHostPortWork];
    CopyMax(szWork, pszText, sizeof(szWork) - 1);
    char* pHost = nullptr;
    char* pPort = nullptr;
    CutHostPort(szWork, bKeepBrackets, &pHost, &pPort);
    // The size is tested before the cast, because a negative one would turn into a huge size_t.
    if (pHost != nullptr && nHostSize > 0) {
        char* p = clibTrim(pHost);
        CopyCut(pszHost, static_cast<size_t>(nHostSize), p, std::strlen(p));
    }
    if (pPort != nullptr && nPortSize > 0) {
        char* p = clibTrim(pPort);
        CopyCut(pszPort, static_cast<size_t>(nPortSize), p, std::strlen(p));
    }
}

extern "C" int clibSplitUrl(const char* pszUrl, char* pszScheme, char* pszHost, WORD* pnPort,
                            char* pszFolder, char* pszPath, char* pszFileName, char* pszFragment,
                            BYTE* pbUserInfo, char* pszUser, char* pszPassword) {
    if (pszUrl == nullptr) return -1;
    char szWork[kUrlWork];
    CopyMax(szWork, pszUrl, sizeof(szWork) - 1);
    char* p = clibTrim(szWork);
    char szScheme[CLIB_URL_SCHEME_SIZE];
    p = TakeScheme(p, szScheme);
    CopyCut(pszScheme, CLIB_URL_SCHEME_SIZE, szScheme, std::strlen(szScheme));

    // User information lies inside the authority only, so an "@" in the path,
    // query or fragment cannot move the host.
    size_t nAuthority = std::strcspn(p, "/?#");
    // User information has to go before the host is split, since the colon in "u:p@h:81" would
    // otherwise end the host at "u".
    char* pAt = static_cast<char*>(std::memchr(p, '@', nAuthority));
    if (pbUserInfo != nullptr) *pbUserInfo = pAt != nullptr ? 1 : 0;
    CopyCut(pszUser, CLIB_URL_USER_SIZE, "", 0);
    CopyCut(pszPassword, CLIB_URL_USER_SIZE, "", 0);
    if (pAt != nullptr) {
        *pAt = '\0';
        // For "@h:81" the zero just written stands at p[0], and a search from p + 1 would run on
        // into the host and cut at its port. Starting at the second character also keeps a leading
        // colon as part of the user name.
        char* pColon = p[0] == '\0' ? nullptr : std::strchr(p + 1, ':');
        if (pColon != nullptr) {
            *pColon = '\0';
            CopyCut(pszPassword, CLIB_URL_USER_SIZE, pColon + 1, std::strlen(pColon + 1));
        }
        // Copied after the colon was zeroed, so the user name ends there and does not include the
        // password.
        CopyCut(pszUser, CLIB_URL_USER_SIZE, p, std::strlen(p));
        p = pAt + 1;
    }

    char* pSlash = std::strchr(p, '/');
    char szHostPart[kUrlWork];
    size_t nHostPart = pSlash == nullptr ? std::strlen(p) : static_cast<size_t>(pSlash - p);
    CopyCut(szHostPart, sizeof(szHostPart), p, nHostPart);
    // Leaves p at the first "/" or at the terminator, so the rest is either empty or starts with a
    // slash.
    p += nHostPart;
    char szHost[CLIB_URL_HOST_SIZE];
    char szPort[CLIB_URL_HOST_SIZE];
    clibSplitHostPortTo(szHostPart, szHost, sizeof(szHost), szPort, sizeof(szPort), FALSE);
    CopyCut(pszHost, CLIB_URL_HOST_SIZE, szHost, std::strlen(szHost));
    WORD nPort = static_cast<WORD>(std::atol(szPort));
    // An absent port reads as 0, as does one without leading digits, and both get the scheme's
    // default. An explicit ":0" is treated the same way.
    if (nPort == 0) nPort = DefaultPort(szScheme);
    if (pnPort != nullptr) *pnPort = nPort;

    // The fragment is cut off before the last slash is looked for: "/a#b/c" gives the path "/a"
    // and the fragment "b/c", and not a folder "/a#b/".
    char* pHash = std::strchr(p, '#');
    CopyCut(pszFragment, CLIB_URL_PATH_SIZE, "", 0);
    if (pHash != nullptr) {
        *pHash = '\0';
        CopyCut(pszFragment, CLIB_URL_PATH_SIZE, pHash + 1, std::strlen(pHash + 1));
    }
    char szPath[CLIB_URL_PATH_SIZE];
    CopyCut(szPath, sizeof(szPath), p, std::strlen(p));
    char* pLast = std::strrchr(szPath, '/');
    // The folder keeps its final slash, so folder and file name joined give the path again:
    // "/a/b.txt" splits into "/a/" and "b.txt".
    size_t nFolder =
        pLast == nullptr ? std::strlen(szPath) : static_cast<size_t>(pLast - szPath) + 1;
    CopyCut(pszFolder, CLIB_URL_PATH_SIZE, szPath, nFolder);
    const char* pFile = pLast == nullptr ? szPath : pLast + 1;
    CopyCut(pszFileName, CLIB_URL_PATH_SIZE, pFile, std::strlen(pFile));
    if (szPath[0] == '\0') CopyCut(szPath, sizeof(szPath), "/", 1);
    CopyCut(pszPath, CLIB_URL_PATH_SIZE, szPath, std::strlen(szPath));
    return 0;
}

extern "C" int clibGetUrlScheme(const char* pszUrl, char* pszScheme) {
    if (pszUrl == nullptr) return -1;
    char szWork[kUrlWork];
    CopyMax(szWork, pszUrl, sizeof(szWork) - 1);
    TakeScheme(clibTrim(szWork), pszScheme);
    return 0;
}

extern "C" BOOL clibIsUrl(const char* pszText) {
    if (pszText == nullptr) return FALSE;
    char szWork[kHostPortWork];
    CopyMax(szWork, pszText, sizeof(szWork) - 1);
    const char* p = clibTrimSpaces(szWork);
    return strncasecmp(p, "ftp://", 6) == 0 || strncasecmp(p, "http://", 7) == 0 ||
           strncasecmp(p, "https://", 8) == 0;
}
