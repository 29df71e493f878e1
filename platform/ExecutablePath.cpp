#include "platform/ExecutablePath.h"

#include <limits.h>
#include <unistd.h>

namespace platform {

bool GetExecutablePath(char* pszBuffer, size_t nSize) {
    if (pszBuffer == nullptr || nSize == 0) return false;
    pszBuffer[0] = '\0';
    ssize_t n = readlink("/proc/self/exe", pszBuffer, nSize);
    if (n < 0 || static_cast<size_t>(n) >= nSize) {
        pszBuffer[0] = '\0';
        return false;
    }
    pszBuffer[n] = '\0';
    return true;
}

std::string GetExecutableFolder() {
    char szPath[PATH_MAX];
    if (!GetExecutablePath(szPath, sizeof(szPath))) return std::string();
    std::string path = szPath;
    const size_t nSlash = path.rfind('/');
    return nSlash == std::string::npos ? std::string() : path.substr(0, nSlash);
}

}  // namespace platform
