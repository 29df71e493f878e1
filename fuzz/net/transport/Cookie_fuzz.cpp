// The cookie jar over arbitrary answer headers: the input is split into the
// answering host (up to the first newline) and the header text. Stored
// cookies never hold an attribute name, and building the request line
// afterwards works for the answering host and for another.
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/transport/WebSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t nLine = text.find('\n');
    std::string host = nLine == std::string::npos ? "example.test" : text.substr(0, nLine);
    std::string header = nLine == std::string::npos ? text : text.substr(nLine + 1);
    if (host.find('\0') != std::string::npos || header.find('\0') != std::string::npos) return 0;
    CWebSession session;
    std::string url = "http://" + host + ":80";
    session.TakeCookies(url.c_str(), nullptr, header.c_str());
    session.ParseCookieLine(TRUE, host.c_str(), header.c_str());
    for (const char* pszAttribute : {"expires", "path", "domain", "max-age", "httponly"}) {
        if (session.GetCookie(host.c_str(), pszAttribute).GetLength() > 0) abort();
    }
    TClibStr request;
    session.BuildCookieHeader(url.c_str(), "/", request);
    session.BuildCookieHeader("http://other.test", "/a/b", request);
    session.AssertValid();
    return 0;
}
