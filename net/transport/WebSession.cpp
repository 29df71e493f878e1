#include "net/transport/WebSession.h"

#include <arpa/inet.h>
#include <strings.h>

#include <cstring>

#include "base/clib/Verify.h"

namespace {

constexpr int kListBlock = 10;

const char* const kAttributes[] = {"domain",   "path",   "expires", "max-age",
                                   "httponly", "secure", "samesite"};

bool IsAttribute(const TClibStr& name) {
    for (const char* pszAttribute : kAttributes) {
        if (strcasecmp(name.Str(), pszAttribute) == 0) return true;
    }
    return false;
}

bool EndsWithNoCase(const char* pszText, const char* pszSuffix) {
    size_t nText = std::strlen(pszText), nSuffix = std::strlen(pszSuffix);
    return nSuffix <= nText && strcasecmp(pszText + nText - nSuffix, pszSuffix) == 0;
}

// RFC 6265's domain-match of a host by a domain without its leading dot.
// An IPv4 or IPv6 address given as the host: no name lies below it.
bool IsAddressHost(const char* pszHost) {
    unsigned char ab[16];
    return inet_pton(AF_INET, pszHost, ab) == 1 || inet_pton(AF_INET6, pszHost, ab) == 1;
}

bool HostIsInDomain(const char* pszHost, const char* pszDomain) {
    if (pszDomain[0] == '\0') return false;
    if (strcasecmp(pszHost, pszDomain) == 0) return true;
    if (IsAddressHost(pszHost)) return false;
    size_t nHost = std::strlen(pszHost), nDomain = std::strlen(pszDomain);
    return nDomain < nHost && pszHost[nHost - nDomain - 1] == '.' &&
           EndsWithNoCase(pszHost, pszDomain);
}

bool PathMatches(const TClibStr& cookiePath, const char* pszPath) {
    int nLength = cookiePath.GetLength();
    return nLength == 0 || strncasecmp(pszPath, cookiePath.Str(), nLength) == 0;
}

}  // namespace

TClibStr WebUrlHost(const char* pszUrl) {
    if (pszUrl == nullptr) return TClibStr();
    const char* pszRest = std::strstr(pszUrl, "://");
    pszRest = pszRest != nullptr ? pszRest + 3 : pszUrl;
    TClibStr strHost, strPort;
    clibSplitHostPort(pszRest, strHost, strPort, FALSE);
    return strHost;
}

CWebSession::CWebSession() : m_lstCookies(kListBlock), m_lstSessionItems(kListBlock) {}

CWebSession::~CWebSession() = default;

void CWebSession::RemoveAll() {
    m_lstCookies.RemoveAll();
    m_lstSessionItems.RemoveAll();
}

void CWebSession::AssertValid() {
    for (TClibPosition pos = m_lstCookies.GetHeadPosition(); pos != nullptr;) {
        CLIB_VERIFY_TEXT(pos != nullptr, "pos");
        m_lstCookies.GetNext(pos);
    }
    for (TClibPosition pos = m_lstSessionItems.GetHeadPosition(); pos != nullptr;)
        m_lstSessionItems.GetNext(pos);
}

void CWebSession::TrimBlanks(TClibStr& str) {
    str.TrimLeft(" \t");
    str.TrimRight(" \t");
}

void CWebSession::SplitText(const char* pszText, const char* pszSeparator,
                            TClibArray<TClibStr>& aPieces) {
    aPieces.RemoveAll();
    if (pszText == nullptr || pszText[0] == '\0') return;
    size_t nSeparator = pszSeparator != nullptr ? std::strlen(pszSeparator) : 0;
    const char* p = pszText;
    for (;;) {
        const char* pEnd = nSeparator > 0 ? std::strstr(p, pszSeparator) : nullptr;
        TClibStr piece(
            p, pEnd != nullptr ? static_cast<int>(pEnd - p) : static_cast<int>(std::strlen(p)));
        TrimBlanks(piece);
        aPieces.Add(piece.Str());
        if (pEnd == nullptr) break;
        p = pEnd + nSeparator;
    }
}

bool CWebSession::DomainMatches(const CCookieItem& cookie, const char* pszHost) {
    const char* pszDomain = cookie.m_strDomain.Str();
    if (cookie.m_bHostOnly) return strcasecmp(pszHost, pszDomain) == 0;
    // ".example.test" reaches the names below it only.
    if (pszDomain[0] == '.') return !IsAddressHost(pszHost) && EndsWithNoCase(pszHost, pszDomain);
    return HostIsInDomain(pszHost, pszDomain);
}

void CWebSession::BuildCookieHeader(const char* pszUrl, const char* pszPath, TClibStr& strRequest) {
    TClibStr strHost = WebUrlHost(pszUrl);
    if (pszPath == nullptr) pszPath = "";
    TClibStr strLine;
    for (TClibPosition pos = m_lstCookies.GetHeadPosition(); pos != nullptr;) {
        const CCookieItem& cookie = m_lstCookies.GetNext(pos);
        if (!DomainMatches(cookie, strHost.Str()) || !PathMatches(cookie.m_strPath, pszPath))
            continue;
        strLine += " ";
        strLine += cookie.m_strName;
        strLine += "=";
        strLine += cookie.m_strValue;
        strLine += ";";
    }
    if (strLine.GetLength() == 0) return;
    strRequest += "Cookie:";
    strRequest += strLine;
    strRequest += "\r\n";
}

void CWebSession::TakeCookies(const char* pszUrl, const char*, const char* pszHeader) {
    if (pszHeader == nullptr) return;
    TClibStr strHost = WebUrlHost(pszUrl);
    TClibArray<TClibStr> aLines;
    SplitText(pszHeader, "\r\n", aLines);
    for (int i = 0; i < aLines.GetSize(); ++i) {
        // A header line is cut at its first ':' only: values hold colons.
        const char* pszLine = aLines[i].Str();
        const char* pszColon = std::strchr(pszLine, ':');
        if (pszColon == nullptr) continue;
        TClibStr strName(pszLine, static_cast<int>(pszColon - pszLine));
        TrimBlanks(strName);
        TClibStr strValue(pszColon + 1);
        TrimBlanks(strValue);
        if (strcasecmp(strName.Str(), "Set-Cookie") == 0) {
            ParseCookieLine(TRUE, strHost.Str(), strValue.Str());
        } else if (strcasecmp(strName.Str(), "ASPSessionID") == 0) {
            ParseCookieLine(FALSE, strHost.Str(), strValue.Str());
        }
    }
}

void CWebSession::ParseCookieLine(BOOL bCookie, const char* pszHost, const char* pszValue) {
    if (pszHost == nullptr) pszHost = "";
    TClibArray<TClibStr> aParts;
    SplitText(pszValue, ";", aParts);
    TClibStr strDomain, strPath;
    bool bHasDomain = false;
    TClibArray<TClibStr> aNames, aValues;
    for (int i = 0; i < aParts.GetSize(); ++i) {
        const char* pszPart = aParts[i].Str();
        const char* pszEq = std::strchr(pszPart, '=');
        TClibStr strName = pszEq != nullptr ? TClibStr(pszPart, static_cast<int>(pszEq - pszPart))
                                            : TClibStr(pszPart);
        TClibStr strValue = pszEq != nullptr ? TClibStr(pszEq + 1) : TClibStr();
        TrimBlanks(strName);
        TrimBlanks(strValue);
        if (strName.GetLength() == 0) continue;
        if (!bCookie) {
            SetSessionItem(strName.Str(), strValue.Str());
            continue;
        }
        if (strcasecmp(strName.Str(), "domain") == 0) {
            strDomain = strValue;
            bHasDomain = strValue.GetLength() > 0;
        } else if (strcasecmp(strName.Str(), "path") == 0) {
            strPath = strValue;
        } else if (!IsAttribute(strName)) {
            aNames.Add(strName.Str());
            aValues.Add(strValue.Str());
        }
    }
    if (!bCookie || aNames.GetSize() == 0) return;
    if (bHasDomain) {
        // A server sets cookies for its own domain only.
        const char* pszDomain = strDomain.Str();
        if (!HostIsInDomain(pszHost, pszDomain[0] == '.' ? pszDomain + 1 : pszDomain)) return;
    }
    // A server named by its address sets cookies for that address alone
    // (RFC 6265 5.1.3).
    if (IsAddressHost(pszHost)) bHasDomain = false;
    for (int i = 0; i < aNames.GetSize(); ++i) {
        SetCookie(bHasDomain ? strDomain.Str() : pszHost, strPath.Str(), aNames[i].Str(),
                  aValues[i].Str(), !bHasDomain);
    }
}

void CWebSession::SetCookie(const char* pszDomain, const char* pszPath, const char* pszName,
                            const char* pszValue, bool bHostOnly) {
    CCookieItem item;
    item.m_strDomain = pszDomain != nullptr ? pszDomain : "";
    item.m_strDomain.MakeLower();
    item.m_strPath = pszPath != nullptr ? pszPath : "";
    item.m_strPath.MakeLower();
    item.m_strName = pszName != nullptr ? pszName : "";
    item.m_strValue = pszValue != nullptr ? pszValue : "";
    item.m_bHostOnly = bHostOnly;
    for (TClibPosition pos = m_lstCookies.GetHeadPosition(); pos != nullptr;) {
        CCookieItem& cookie = m_lstCookies.GetNext(pos);
        if (cookie.m_bHostOnly == bHostOnly &&
            strcasecmp(cookie.m_strDomain.Str(), item.m_strDomain.Str()) == 0 &&
            strcasecmp(cookie.m_strPath.Str(), item.m_strPath.Str()) == 0 &&
            strcasecmp(cookie.m_strName.Str(), item.m_strName.Str()) == 0) {
            cookie.m_strValue = item.m_strValue;
            return;
        }
    }
    m_lstCookies.AddTail(item);
}

void CWebSession::SetSessionItem(const char* pszName, const char* pszValue) {
    for (TClibPosition pos = m_lstSessionItems.GetHeadPosition(); pos != nullptr;) {
        CSessionItem& item = m_lstSessionItems.GetNext(pos);
        if (strcasecmp(item.m_strName.Str(), pszName) == 0) {
            item.m_strValue = pszValue != nullptr ? pszValue : "";
            return;
        }
    }
    CSessionItem item;
    item.m_strName = pszName;
    item.m_strValue = pszValue != nullptr ? pszValue : "";
    m_lstSessionItems.AddTail(item);
}

TClibStr CWebSession::GetCookie(const char* pszHost, const char* pszName) {
    TClibStr strHost = pszHost != nullptr ? pszHost : "";
    strHost.MakeLower();
    if (strHost.Str()[0] == '.') strHost = strHost.Mid(1);
    for (TClibPosition pos = m_lstCookies.GetHeadPosition(); pos != nullptr;) {
        const CCookieItem& cookie = m_lstCookies.GetNext(pos);
        if (strcasecmp(cookie.m_strName.Str(), pszName) == 0 &&
            DomainMatches(cookie, strHost.Str()))
            return cookie.m_strValue;
    }
    return TClibStr();
}

TClibStr CWebSession::GetSessionItem(const char* pszName) {
    for (TClibPosition pos = m_lstSessionItems.GetHeadPosition(); pos != nullptr;) {
        const CSessionItem& item = m_lstSessionItems.GetNext(pos);
        if (strcasecmp(item.m_strName.Str(), pszName) == 0) return item.m_strValue;
    }
    return TClibStr();
}
