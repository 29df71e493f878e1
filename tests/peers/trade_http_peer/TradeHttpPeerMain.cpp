// trade_http_peer: the HTTP/1.1 side of a trading site that the web site
// finder asks for its load. Each argument opens one listener:
//
//   trade_http_peer [SPEC ...]
//   SPEC: "max=M,now=N[,delay=MS]"  "/ng/apis/SiteInfo" answers the JSON form
//                                   of an answer data set whose row carries
//                                   "max" and "now" (after MS milliseconds)
//         "text"                    the answer's body is no JSON data set
//         "closed"                  the port is bound and released at once
//
// (no argument: one listener with max=100,now=10). Other paths get 404.
// Connections stay open for further requests (keep-alive). Ports are printed
// in order on the first output line, then the record listener's: a
// connection to it receives one line "N REQ <request line>" per request
// served. Ends when standard input closes or after the idle limit.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/str/ClibStr.h"
#include "data/ix/IXCommon.h"
#include "tests/peers/common/HttpMessage.h"
#include "tests/peers/common/PeerServer.h"

namespace {

constexpr const char* kSiteInfoPath = "/ng/apis/SiteInfo";

struct Spec {
    std::string max = "100";
    std::string now = "10";
    int nDelayMs = 0;
    bool bText = false;
    bool bClosed = false;
    std::string body;  // the answer's
};

std::vector<Spec> g_specs;
std::mutex g_mutex;
std::vector<std::string> g_records;  // guarded by g_mutex

// The load as a trading site hands it out: the JSON form of an answer data
// set with the fields "max" and "now" in its first row.
bool LoadBody(const Spec& spec, std::string* pBody) {
    CIXCommon ix;
    if (!ix.CreateStructAs("SiteInfo", nullptr, 0, 0, IXSTYLE_WRITE | IXSTYLE_GROWABLE, 0xB22) ||
        !ix.AddField("max") || !ix.AddField("now") || !ix.AddItemValue(spec.max.c_str()) ||
        !ix.AddItemValue(spec.now.c_str()) || !ix.AddEOL() ||
        !ix.SetReturn3(0, "ok", 1, "", 0, nullptr)) {
        return false;
    }
    TClibStr text;
    if (!ix.SaveToJSONMIX(false, nullptr, text)) return false;
    *pBody = text.Str();
    return true;
}

void Serve(int fd, int nListener) {
    if (nListener >= static_cast<int>(g_specs.size())) {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            for (const std::string& line : g_records)
                text += line + "\n";
        }
        peer::SendAll(fd, text.data(), text.size());
        return;
    }
    const Spec& spec = g_specs[static_cast<size_t>(nListener)];
    for (;;) {
        std::string request;
        if (!peer::ReadHttpRequest(fd, &request)) return;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_records.push_back(std::to_string(nListener) + " REQ " +
                                request.substr(0, request.find("\r\n")));
        }
        if (spec.nDelayMs > 0) peer::SleepMs(spec.nDelayMs);
        const bool bSiteInfo =
            request.rfind("GET ", 0) == 0 && peer::HttpRequestPath(request) == kSiteInfoPath;
        const std::string answer =
            bSiteInfo ? peer::HttpAnswer("200 OK", spec.body, "Content-Type: application/json\r\n")
                      : peer::HttpAnswer("404 Not Found", "unknown path");
        if (!peer::SendAll(fd, answer.data(), answer.size())) return;
    }
}

bool ParseSpec(const std::string& text, Spec* pSpec) {
    if (text == "closed") {
        pSpec->bClosed = true;
        return true;
    }
    size_t nPos = 0;
    while (nPos <= text.size()) {
        size_t nEnd = text.find(',', nPos);
        if (nEnd == std::string::npos) nEnd = text.size();
        const std::string item = text.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        if (item == "text") {
            pSpec->bText = true;
        } else if (item.rfind("max=", 0) == 0) {
            pSpec->max = item.substr(4);
        } else if (item.rfind("now=", 0) == 0) {
            pSpec->now = item.substr(4);
        } else if (item.rfind("delay=", 0) == 0) {
            pSpec->nDelayMs = std::atoi(item.c_str() + 6);
        } else {
            return false;
        }
    }
    if (pSpec->bText) {
        pSpec->body = "max=" + pSpec->max + " now=" + pSpec->now;
        return true;
    }
    return LoadBody(*pSpec, &pSpec->body);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        Spec spec;
        if (!ParseSpec(argv[i], &spec)) {
            std::fprintf(stderr, "trade_http_peer: bad listener %s\n", argv[i]);
            return 2;
        }
        g_specs.push_back(spec);
    }
    if (g_specs.empty()) {
        Spec spec;
        if (!ParseSpec("max=100,now=10", &spec)) return 2;
        g_specs.push_back(spec);
    }
    peer::ServerOptions options;
    options.nListeners = static_cast<int>(g_specs.size()) + 1;
    for (size_t i = 0; i < g_specs.size(); ++i) {
        if (g_specs[i].bClosed) options.closedListeners.push_back(static_cast<int>(i));
    }
    int nStatus = peer::RunServer(options, &Serve);
    std::fflush(stdout);
    _exit(nStatus);
}
