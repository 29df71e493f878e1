/*
 * Builds the user's data directory, ending in a slash, from the first of XDG_DATA_HOME, HOME and
 * the password entry that passes IsAbsolute; if that path does not fit the buffer, the call fails
 * without trying the next.
 */
#include "platform/DataDir.h"
#include "platform/HomeLookup.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool Put(char* pszBuffer, size_t nSize, const char* pszBase, const char* pszTail) {
    size_t nBase = std::strlen(pszBase);
    // Base "/data" with an empty tail gives "/data/", and so does "/data/".
    bool bSlash = nBase > 0 && pszBase[nBase - 1] == '/';
    int n = std::snprintf(pszBuffer, nSize, "%s%s%s", pszBase, bSlash ? "" : "/", pszTail);
    // The count leaves out the terminator, so n equal to nSize already means a cut path.
    if (n < 0 || static_cast<size_t>(n) >= nSize) {
        pszBuffer[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace

bool GetUserDataDir(char* pszBuffer, size_t nSize) {
    if (pszBuffer == nullptr || nSize == 0) return false;
    pszBuffer[0] = '\0';
    const char* pszXdg = std::getenv("XDG_DATA_HOME");
    if (IsAbsolute(pszXdg)) return Put(pszBuffer, nSize, pszXdg, "");
    const char* pszHome = std::getenv("HOME");
    if (IsAbsolute(pszHome)) return Put(pszBuffer, nSize, pszHome, ".local/share/");

    struct passwd pwd;
    struct passwd* pResult = nullptr;
    char szWork[kPasswdBufferSize];
    // A user without an entry gives 0 with pResult null, hence both tests.
    if (getpwuid_r(getuid(), &pwd, szWork, sizeof(szWork), &pResult) != 0 || pResult == nullptr ||
        !IsAbsolute(pResult->pw_dir)) {
        return false;
    }
    return Put(pszBuffer, nSize, pResult->pw_dir, ".local/share/");
}

}  // namespace platform
