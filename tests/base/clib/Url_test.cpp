/*
 * Checks how a host and port are found in a text, how a URL is divided into its parts and which
 * schemes count as a URL. The host functions come in three forms: one returns pointers and lengths
 * into the constant text, one cuts the caller's text in place and one copies into sized buffers.
 * UrlParts gathers the many output buffers of the URL splitter, so a table row needs one call and
 * then one comparison for each part.
 */
#include "base/clib/Url.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The found parts are not terminated, so the length decides where they end. A null pointer becomes
// "<null>", which keeps a missing part apart from an empty one.
std::string Part(const char* p, int n) {
    return p == nullptr ? "<null>" : std::string(p, n);
}

TEST(HostPort, FindWithoutCopying) {
    struct Case {
        const char* pszText;
        BOOL bKeep;
        const char* pszHost;
        const char* pszPort;
    };
    // Without brackets the first ":" divides, so "fe80::1" yields host "fe80" and port ":1"; an
    // IPv6 address therefore needs its brackets. bKeep decides whether they stay in the host. A
    // part with no characters is reported as null.
    const Case cases[] = {
        {"  10.0.0.1:7709", FALSE, "10.0.0.1", "7709"},
        {"host", FALSE, "host", "<null>"},
        {"[fe80::1]:80", FALSE, "fe80::1", "80"},
        {"[fe80::1]:80", TRUE, "[fe80::1]", "80"},
        {"[fe80::1]", FALSE, "fe80::1", "<null>"},
        {"[fe80::1]x", FALSE, "fe80::1", "<null>"},  // no ":" behind the "]"
        {"[fe80::1", FALSE, "<null>", "<null>"},
        {"fe80::1", FALSE, "fe80", ":1"},
        {"   ", FALSE, "<null>", "<null>"},
        {":80", FALSE, "<null>", "80"},
        {"host:", FALSE, "host", "<null>"},
    };
    for (const auto& c : cases) {
        // The pointers start as non-null junk, so a row expecting "<null>" passes only if the
        // function itself stores null.
        const char* pHost = reinterpret_cast<const char*>(1);
        const char* pPort = reinterpret_cast<const char*>(1);
        int nHost = -1, nPort = -1;
        // A length of -1 takes the text up to its terminator.
        clibFindHostPort(c.pszText, -1, &pHost, &nHost, &pPort, &nPort, c.bKeep);
        EXPECT_EQ(Part(pHost, nHost), c.pszHost) << c.pszText;
        EXPECT_EQ(Part(pPort, nPort), c.pszPort) << c.pszText;
    }
    const char* pHost = nullptr;
    const char* pPort = nullptr;
    int nHost = 0, nPort = 0;
    // Five characters of "ab:12345" are "ab:12", so the port ends after two digits although more
    // follow.
    clibFindHostPort("ab:12345", 5, &pHost, &nHost, &pPort, &nPort, FALSE);  // length limits
    EXPECT_EQ(Part(pPort, nPort), "12");
}

TEST(HostPort, SplitInPlaceAndIntoBuffers) {
    char text[32] = " host :\t80 ";
    char* pHost = nullptr;
    char* pPort = nullptr;
    // Both results are read as plain strings, so the ends of host and port are written into the
    // text itself, which has to be writable.
    clibSplitHostPortInPlace(text, &pHost, &pPort, FALSE);
    EXPECT_STREQ(pHost, "host");
    EXPECT_STREQ(pPort, "80");

    char host[8], port[4];
    clibSplitHostPortTo(" [::1]:443 ", host, sizeof(host), port, sizeof(port), TRUE);
    EXPECT_STREQ(host, "[::1]");
    EXPECT_STREQ(port, "443");
    clibSplitHostPortTo("averylonghost:123456", host, sizeof(host), port, sizeof(port), FALSE);
    EXPECT_STREQ(host, "averylo");  // cut to size-1
    EXPECT_STREQ(port, "123");
    // Both buffers still hold the cut texts of the call before, so null input has to overwrite
    // them.
    clibSplitHostPortTo(nullptr, host, sizeof(host), port, sizeof(port), FALSE);
    EXPECT_STREQ(host, "");
    EXPECT_STREQ(port, "");
}

// clibSplitUrl receives no buffer sizes, so these arrays must keep the sizes given by the CLIB_URL
// constants.
struct UrlParts {
    char szScheme[CLIB_URL_SCHEME_SIZE];
    char szHost[CLIB_URL_HOST_SIZE];
    WORD nPort = 0;
    char szFolder[CLIB_URL_PATH_SIZE];
    char szPath[CLIB_URL_PATH_SIZE];
    char szFile[CLIB_URL_PATH_SIZE];
    char szFragment[CLIB_URL_PATH_SIZE];
    // No row expects 9, so a 0 or 1 found here later was stored by the call.
    BYTE bUserInfo = 9;
    char szUser[CLIB_URL_USER_SIZE];
    char szPassword[CLIB_URL_USER_SIZE];

    int Split(const char* pszUrl) {
        return clibSplitUrl(pszUrl, szScheme, szHost, &nPort, szFolder, szPath, szFile, szFragment,
                            &bUserInfo, szUser, szPassword);
    }
};

TEST(SplitUrl, Parts) {
    struct Case {
        const char* pszUrl;
        const char *pszScheme, *pszHost;
        WORD nPort;
        // Path stands before folder here, while the call in Split passes folder first; new rows
        // must follow this order.
        const char *pszPath, *pszFolder, *pszFile, *pszFragment;
        BYTE bUserInfo;
        const char *pszUser, *pszPassword;
    };
    // The scheme is put in lower case and keeps its "://", while the host keeps its case. A
    // missing port or port 0 becomes the default of the scheme, such as 22 for ssh, and 1080 for a
    // scheme without one. The path divides behind its last "/", so "/a/b.html" gives "/a/" and
    // "b.html", and a query stays with the file. The first ":" ends the user name, which leaves
    // "pa:ss" as the password.
    const Case cases[] = {
        {"HTTPS://Example:8443/a/b.html#top", "https://", "Example", 8443, "/a/b.html", "/a/",
         "b.html", "top", 0, "", ""},
        {"ftp://user:pa:ss@host/x", "ftp://", "host", 21, "/x", "/", "x", "", 1, "user", "pa:ss"},
        {"ftp://host", "ftp://", "host", 21, "/", "", "", "", 0, "", ""},
        {"host/x", "http://", "host", 80, "/x", "/", "x", "", 0, "", ""},
        {"https://[fe80::1]/", "https://", "fe80::1", 443, "/", "/", "", "", 0, "", ""},
        {"ssh://h:0", "ssh://", "h", 22, "/", "", "", "", 0, "", ""},
        {"gopher://h", "gopher://", "h", 1080, "/", "", "", "", 0, "", ""},
        {"http://:secret@h", "http://", "h", 80, "/", "", "", "", 1, ":secret", ""},
        // "@" outside the authority is no user information.
        {"http://good.example/a@evil.example/x", "http://", "good.example", 80, "/a@evil.example/x",
         "/a@evil.example/", "x", "", 0, "", ""},
        {"http://good.example#@evil.example", "http://", "good.example#@evil.example", 80, "/", "",
         "", "", 0, "", ""},
        {"  http://u@h:81/p?q=1#f  ", "http://", "h", 81, "/p?q=1", "/", "p?q=1", "f", 1, "u", ""},
    };
    for (const auto& c : cases) {
        UrlParts u;
        ASSERT_EQ(u.Split(c.pszUrl), 0);
        EXPECT_STREQ(u.szScheme, c.pszScheme) << c.pszUrl;
        EXPECT_STREQ(u.szHost, c.pszHost) << c.pszUrl;
        EXPECT_EQ(u.nPort, c.nPort) << c.pszUrl;
        EXPECT_STREQ(u.szPath, c.pszPath) << c.pszUrl;
        EXPECT_STREQ(u.szFolder, c.pszFolder) << c.pszUrl;
        EXPECT_STREQ(u.szFile, c.pszFile) << c.pszUrl;
        EXPECT_STREQ(u.szFragment, c.pszFragment) << c.pszUrl;
        EXPECT_EQ(u.bUserInfo, c.bUserInfo) << c.pszUrl;
        EXPECT_STREQ(u.szUser, c.pszUser) << c.pszUrl;
        EXPECT_STREQ(u.szPassword, c.pszPassword) << c.pszUrl;
    }
    UrlParts u;
    EXPECT_EQ(u.Split(nullptr), -1);
}

TEST(SplitUrl, LongPartsAreCut) {
    // The user and host parts must be longer than their buffers for the exact lengths below to
    // hold; constants raised well beyond 300 would need longer input.
    std::string url = "http://" + std::string(300, 'u') + "@" + std::string(300, 'h') + "/" +
                      std::string(3000, 'p');
    UrlParts u;
    ASSERT_EQ(u.Split(url.c_str()), 0);
    EXPECT_EQ(std::strlen(u.szUser), CLIB_URL_USER_SIZE - 1u);
    EXPECT_EQ(std::strlen(u.szHost), CLIB_URL_HOST_SIZE - 1u);
    EXPECT_LT(std::strlen(u.szPath), static_cast<size_t>(CLIB_URL_PATH_SIZE));
    std::string scheme(100, 'x');
    scheme += "://h";
    ASSERT_EQ(u.Split(scheme.c_str()), 0);
    EXPECT_EQ(std::strlen(u.szScheme), CLIB_URL_SCHEME_SIZE - 1u);
    // A scheme that had to be cut is still treated as unknown and gets port 1080.
    EXPECT_EQ(u.nPort, 1080);
}

TEST(SplitUrl, SchemeAndUrlTest) {
    char scheme[CLIB_URL_SCHEME_SIZE];
    EXPECT_EQ(clibGetUrlScheme(" FTP://x", scheme), 0);
    EXPECT_STREQ(scheme, "ftp://");
    EXPECT_EQ(clibGetUrlScheme("x/y", scheme), 0);
    EXPECT_STREQ(scheme, "http://");
    EXPECT_EQ(clibGetUrlScheme(nullptr, scheme), -1);
    EXPECT_TRUE(clibIsUrl("  HTTP://x"));
    EXPECT_TRUE(clibIsUrl("https://x"));
    EXPECT_TRUE(clibIsUrl("ftp://x"));
    // A well-formed scheme is not enough: "file" is refused, while http, https and ftp pass in
    // either case.
    EXPECT_FALSE(clibIsUrl("file:///x"));
    EXPECT_FALSE(clibIsUrl(nullptr));
}

}  // namespace
