/*
 * Resolves folder and file to real paths before comparing them, so a symbolic link is judged by
 * its target, then checks owner and mode from the file up to the folder.
 */
#include "platform/TrustedFile.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace platform {

namespace {

// Group and other write bits: mode 0644 passes, 0664 leaves 020 and fails.
constexpr mode_t kWritableByOthers = 022;

}  // namespace

bool IsTrustedFile(const char* pszPath, const char* pszFolder, char* pszResolved) {
    if (pszPath == nullptr || pszPath[0] == 0 || pszFolder == nullptr) return false;
    char szDir[PATH_MAX];
    if (realpath(pszFolder, szDir) == nullptr) return false;
    std::string path = pszPath;
    if (path.find("..") != std::string::npos) return false;
    if (path[0] != '/') path = std::string(szDir) + "/" + path;
    if (realpath(path.c_str(), pszResolved) == nullptr) return false;
    size_t nDir = std::strlen(szDir);
    // The byte after the prefix must be a slash, or /opt/app would also take in /opt/app2/x.so.
    if (std::strncmp(pszResolved, szDir, nDir) != 0 || pszResolved[nDir] != '/') return false;
    // Owned by the running user or root, and written by nobody else.
    const uid_t nUser = getuid();
    auto trusted = [nUser](const struct stat& st) {
        return (st.st_uid == nUser || st.st_uid == 0) && (st.st_mode & kWritableByOthers) == 0;
    };
    struct stat st;
    if (stat(pszResolved, &st) != 0 || !S_ISREG(st.st_mode) || !trusted(st)) return false;
    // Every folder from the given folder down to the file.
    std::string folder = pszResolved;
    // For /opt/app/lib/x.so under /opt/app (nDir 8) the cuts fall at 12 and 8: lib is checked,
    // then the folder itself, and the loop ends.
    for (size_t at = folder.rfind('/'); at != std::string::npos && at >= nDir;
         at = folder.rfind('/')) {
        folder.resize(at);
        if (stat(folder.c_str(), &st) != 0 || !trusted(st)) return false;
        if (at == nDir) break;
    }
    return true;
}

}  // namespace platform
