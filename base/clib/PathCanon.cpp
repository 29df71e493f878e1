#include "base/clib/PathCanon.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsDotsOnly(const std::string& strComponent) {
    return !strComponent.empty() && strComponent.find_first_not_of('.') == std::string::npos;
}

std::string Trim(const char* pBegin, const char* pEnd) {
    while (pBegin < pEnd && IsSpace(*pBegin))
        ++pBegin;
    while (pEnd > pBegin && IsSpace(pEnd[-1]))
        --pEnd;
    return std::string(pBegin, pEnd);
}

// The length of the path's root, or 0 when it is not absolute in its style.
size_t RootLength(const char* pszPath, char cSep, bool bBackslash) {
    if (pszPath[0] == cSep && pszPath[1] == cSep) return 2;
    if (!bBackslash) return pszPath[0] == cSep ? 1 : 0;
    return pszPath[0] != '\0' && pszPath[1] == ':' ? 2 : 0;
}

void CopyOut(const std::string& strResult, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return;
    size_t nCopy = strResult.size() < static_cast<size_t>(nSize) ? strResult.size() : nSize - 1;
    std::memcpy(pszBuffer, strResult.data(), nCopy);
    pszBuffer[nCopy] = '\0';
}

}  // namespace

extern "C" BOOL clibCanonicalizePath(const char* pszPath, char* pszBuffer, int nSize,
                                     BOOL bBackslash) {
    if (pszPath == nullptr) return FALSE;
    const char cSep = bBackslash ? '\\' : '/';
    size_t nRoot = RootLength(pszPath, cSep, bBackslash);
    if (nRoot == 0) return FALSE;
    std::string strResult(pszPath, nRoot);
    if (strResult.size() == 2 && strResult[1] == ':') strResult += cSep;  // "C:" + "\"

    std::vector<std::string> components;
    const char* p = pszPath + nRoot;
    while (*p != '\0') {
        const char* pSep = std::strchr(p, cSep);
        const char* pEnd = pSep != nullptr ? pSep : p + std::strlen(p);
        std::string strComponent = Trim(p, pEnd);
        p = pSep != nullptr ? pSep + 1 : pEnd;
        if (strComponent.empty()) continue;
        if (IsDotsOnly(strComponent) && pSep != nullptr) {
            // k dots move up k - 1 levels, never above the first component.
            for (size_t nUp = strComponent.size() - 1; nUp > 0; --nUp) {
                if (components.size() < 2) return FALSE;
                components.pop_back();
            }
            continue;
        }
        components.push_back(strComponent);
    }

    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0) strResult += cSep;
        strResult += components[i];
    }
    if (strResult.size() >= 2 && strResult[0] == cSep && strResult[1] == cSep) {
        strResult[0] = '\\';
        strResult[1] = '\\';
    }
    size_t nLen = std::strlen(pszPath);
    if (nLen > 0 && pszPath[nLen - 1] == cSep && strResult.back() != cSep) strResult += cSep;
    CopyOut(strResult, pszBuffer, nSize);
    return TRUE;
}

extern "C" BOOL clibMakeAbsolutePath(char* pszPath, int nSize, const char* pszBase,
                                     BOOL bBackslash) {
    if (pszPath == nullptr || nSize <= 0) return FALSE;
    const char cSep = bBackslash ? '\\' : '/';
    const char cOther = bBackslash ? '/' : '\\';
    std::string strPath = pszPath;
    std::string strBase = pszBase != nullptr ? pszBase : "";
    for (std::string* pText : {&strPath, &strBase}) {
        for (char& c : *pText) {
            if (c == cOther) c = cSep;
        }
    }

    bool bNetwork = strPath.size() >= 2 && strPath[0] == cSep && strPath[1] == cSep;
    bool bAbsolute = bBackslash ? strPath.size() >= 2 && strPath[1] == ':'
                                : !strPath.empty() && strPath[0] == cSep;
    std::string strFull;
    if (bNetwork || bAbsolute) {
        strFull = strPath;
    } else if (strBase.empty()) {
        return FALSE;
    } else if (bBackslash && !strPath.empty() && strPath[0] == cSep) {
        if (strBase.size() < 2 || strBase[1] != ':') return FALSE;
        strFull = strBase.substr(0, 2) + strPath;  // the base folder's drive
    } else {
        if (bBackslash && strBase.size() >= 2 && strBase[1] != ':') return FALSE;
        if (strBase.back() != cSep) return FALSE;
        strFull = strBase + strPath;
    }
    return clibCanonicalizePath(strFull.c_str(), pszPath, nSize, bBackslash);
}
