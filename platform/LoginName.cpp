#include "platform/LoginName.h"
#include "platform/HomeLookup.h"

#include <pwd.h>
#include <unistd.h>

#include <cstring>

namespace platform {

bool GetLoginName(char* pszBuffer, size_t nSize) {
    if (pszBuffer == nullptr || nSize == 0) return false;
    pszBuffer[0] = '\0';
    if (getlogin_r(pszBuffer, nSize) == 0 && pszBuffer[0] != '\0') return true;
    pszBuffer[0] = '\0';

    struct passwd pwd;
    struct passwd* pResult = nullptr;
    char szWork[kPasswdBufferSize];
    if (getpwuid_r(getuid(), &pwd, szWork, sizeof(szWork), &pResult) != 0 || pResult == nullptr ||
        pResult->pw_name == nullptr || pResult->pw_name[0] == '\0') {
        return false;
    }
    size_t nLen = std::strlen(pResult->pw_name);
    if (nLen >= nSize) return false;
    std::memcpy(pszBuffer, pResult->pw_name, nLen + 1);
    return true;
}

}  // namespace platform
