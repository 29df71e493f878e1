// The cookie jar of the HTTP client: it adds a "Cookie:" line to each
// request and takes "Set-Cookie" and "ASPSessionID" lines from each answer.
//
// Where the request rules are loose it follows RFC 6265: a cookie without
// a Domain attribute is host-only (sent back to the answering host alone);
// a Domain that does not domain-match the answering host is dropped; a
// domain matches a host only at a '.' boundary. A Domain written with a
// leading dot (".example.test") is sent to the hosts below it, not to the
// name itself. Attributes (Expires, Max-Age, HttpOnly, Secure, SameSite,
// Domain, Path) are never stored as cookies. Names, domains and paths
// compare without ASCII case.
//
// Not locked: a session belongs to one call sequence at a time.
#pragma once

#include <new>

#include "base/coll/ClibArray.h"
#include "base/coll/ClibList.h"
#include "base/str/ClibStr.h"

class CWebSession {
public:
    class CCookieItem {
    public:
        virtual ~CCookieItem() = default;
        TClibStr m_strDomain;  // lower case; the answering host for host-only cookies
        TClibStr m_strPath;    // lower case; empty: every path
        TClibStr m_strName;
        TClibStr m_strValue;
        bool m_bHostOnly = false;
    };
    class CSessionItem {
    public:
        virtual ~CSessionItem() = default;
        TClibStr m_strName;
        TClibStr m_strValue;
    };

    CWebSession();
    virtual ~CWebSession();
    CWebSession(const CWebSession&) = delete;
    CWebSession& operator=(const CWebSession&) = delete;

    // Appends "Cookie: a=1; b=2;\r\n" with the cookies that match the URL's
    // host and the path (nothing when none does).
    void BuildCookieHeader(const char* pszUrl, const char* pszPath, TClibStr& strRequest);
    // Stores the cookies and session items of an answer header from the URL's
    // host.
    void TakeCookies(const char* pszUrl, const char* pszIgnored, const char* pszHeader);
    // One header value: cookies (bCookie) set by the host, or session items.
    void ParseCookieLine(BOOL bCookie, const char* pszHost, const char* pszValue);
    // Sets a cookie valid for the domain and below it (host-only when
    // bHostOnly); domain and path are lower-cased; an entry with equal
    // domain, path and name gets the new value.
    void SetCookie(const char* pszDomain, const char* pszPath, const char* pszName,
                   const char* pszValue, bool bHostOnly = false);
    void SetSessionItem(const char* pszName, const char* pszValue);
    // The value of the first cookie of the name that would be sent to the
    // host ("" when none); a leading "." of the text is ignored.
    TClibStr GetCookie(const char* pszHost, const char* pszName);
    TClibStr GetSessionItem(const char* pszName);
    int GetCookieCount() const { return m_lstCookies.GetCount(); }

    // The pieces between separators, each trimmed of blanks; an empty text
    // gives no piece.
    static void SplitText(const char* pszText, const char* pszSeparator,
                          TClibArray<TClibStr>& aPieces);
    static void TrimBlanks(TClibStr& str);
    void RemoveAll();
    void AssertValid();

private:
    // Whether the cookie goes to the host (lower case).
    static bool DomainMatches(const CCookieItem& cookie, const char* pszHost);

    TClibList<CCookieItem> m_lstCookies;
    TClibList<CSessionItem> m_lstSessionItems;
};

// The items are objects: the lists construct and destroy them in their nodes.
template <>
inline void ConstructElements<CWebSession::CCookieItem>(CWebSession::CCookieItem* p, int n) {
    for (int i = 0; i < n; ++i)
        new (p + i) CWebSession::CCookieItem();
}
template <>
inline void DestructElements<CWebSession::CCookieItem>(CWebSession::CCookieItem* p, int n) {
    for (int i = 0; i < n; ++i)
        p[i].~CCookieItem();
}
template <>
inline void ConstructElements<CWebSession::CSessionItem>(CWebSession::CSessionItem* p, int n) {
    for (int i = 0; i < n; ++i)
        new (p + i) CWebSession::CSessionItem();
}
template <>
inline void DestructElements<CWebSession::CSessionItem>(CWebSession::CSessionItem* p, int n) {
    for (int i = 0; i < n; ++i)
        p[i].~CSessionItem();
}

// The host of a URL text ("scheme://host:port", "host:port" or "host"),
// trimmed and lower-cased.
TClibStr WebUrlHost(const char* pszUrl);
