#include "SessionManager/HomePath.h"

#include <cstring>
#include <vector>

#include "base/clib/PathCanon.h"

namespace qim::mobile {

namespace {

// The canonical form of an absolute path; empty when it has none.
std::string Canonical(const char* pszPath) {
    std::vector<char> buffer(std::strlen(pszPath) + 2, '\0');
    if (!clibCanonicalizePath(pszPath, buffer.data(), static_cast<int>(buffer.size()), FALSE))
        return std::string();
    return std::string(buffer.data());
}

}  // namespace

bool IsPathBelow(const char* pszPath, const char* pszFolder) {
    if (pszPath == nullptr || pszFolder == nullptr || pszPath[0] != '/' || pszFolder[0] != '/')
        return false;
    std::string strPath = Canonical(pszPath);
    std::string strFolder = Canonical(pszFolder);
    if (strPath.empty() || strFolder.empty()) return false;
    if (strFolder.back() != '/') strFolder += '/';
    return strPath.size() > strFolder.size() &&
           strPath.compare(0, strFolder.size(), strFolder) == 0;
}

bool IsPlainFileName(const std::string& strName) {
    return !strName.empty() && strName != "." && strName != ".." &&
           strName.find_first_of("/\\") == std::string::npos;
}

}  // namespace qim::mobile
