// trade_http_peer: the HTTP/1.1 side of a trading site that the web site
// finder asks for its load. Each argument opens one listener:
//
//   trade_http_peer [SCRIPT ...]
//   SCRIPT: "max=M,now=N[,delay=MS]"  "/ng/apis/SiteInfo" answers the JSON form
//                                   of an answer data set whose row carries
//                                   "max" and "now" (after MS milliseconds)
//         "text"                    the answer's body is no JSON data set
//         "closed"                  the port is held bound, not listening
//         "fault=NAME"              a fault of the trading endpoint
//
// (no argument: one listener with max=100,now=10). A path beginning with
// "/echo" is answered "200 Echoed" with the whole request received (request
// line, headers and body) as the body. Other POST requests go to the trading
// endpoint (TradeHttpTrading.h), given "--keys=FOLDER/" and "--des-key=TEXT"
// before the scripts. Other paths get 404.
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
#include "tests/peers/trade_http_peer/TradeHttpTrading.h"

namespace {

constexpr const char* kSiteInfoPath = "/ng/apis/SiteInfo";
constexpr const char* kEchoPath = "/echo";

struct ListenerScript {
    std::string max = "100";
    std::string now = "10";
    int nDelayMs = 0;
    bool bText = false;
    bool bClosed = false;
    std::string fault;
    std::string body;  // the answer's
};

std::vector<ListenerScript> g_scripts;
std::mutex g_mutex;
std::vector<std::string> g_records;  // guarded by g_mutex
std::vector<int> g_ports;            // written before any connection is served

void Record(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records.push_back(line);
}

// The load as a trading site hands it out: the JSON form of an answer data
// set with the fields "max" and "now" in its first row.
bool LoadBody(const ListenerScript& script, std::string* pBody) {
    CIXCommon ix;
    if (!ix.CreateStructAs("SiteInfo", nullptr, 0, 0, IXSTYLE_WRITE | IXSTYLE_GROWABLE, 0xB22) ||
        !ix.AddField("max") || !ix.AddField("now") || !ix.AddItemValue(script.max.c_str()) ||
        !ix.AddItemValue(script.now.c_str()) || !ix.AddEOL() ||
        !ix.SetReturn3(0, "ok", 1, "", 0, nullptr)) {
        return false;
    }
    TClibStr text;
    if (!ix.SaveToJSONMIX(false, nullptr, text)) return false;
    *pBody = text.Str();
    return true;
}

void Serve(int fd, int nListener) {
    if (nListener >= static_cast<int>(g_scripts.size())) {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            for (const std::string& line : g_records)
                text += line + "\n";
        }
        peer::SendAll(fd, text.data(), text.size());
        return;
    }
    const ListenerScript& script = g_scripts[static_cast<size_t>(nListener)];
    for (;;) {
        std::string request;
        if (!peer::ReadHttpRequest(fd, &request)) return;
        if (request.rfind("POST ", 0) == 0 &&
            peer::HttpRequestPath(request).rfind(kEchoPath, 0) != 0) {
            trade::ServeConnection(fd, nListener, g_ports[static_cast<size_t>(nListener)],
                                   script.fault, request, &Record);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_records.push_back(std::to_string(nListener) + " REQ " +
                                request.substr(0, request.find("\r\n")));
        }
        if (script.nDelayMs > 0) peer::SleepMs(script.nDelayMs);
        const bool bSiteInfo =
            request.rfind("GET ", 0) == 0 && peer::HttpRequestPath(request) == kSiteInfoPath;
        const bool bEcho = peer::HttpRequestPath(request).rfind(kEchoPath, 0) == 0;
        const std::string answer =
            bSiteInfo
                ? peer::HttpAnswer("200 OK", script.body, "Content-Type: application/json\r\n")
            : bEcho ? peer::HttpAnswer("200 Echoed", request)
                    : peer::HttpAnswer("404 Not Found", "unknown path");
        if (!peer::SendAll(fd, answer.data(), answer.size())) return;
    }
}

bool ParseScript(const std::string& text, ListenerScript* pScript) {
    if (text == "closed") {
        pScript->bClosed = true;
        return true;
    }
    size_t nPos = 0;
    while (nPos <= text.size()) {
        size_t nEnd = text.find(',', nPos);
        if (nEnd == std::string::npos) nEnd = text.size();
        const std::string item = text.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        if (item == "text") {
            pScript->bText = true;
        } else if (item.rfind("max=", 0) == 0) {
            pScript->max = item.substr(4);
        } else if (item.rfind("now=", 0) == 0) {
            pScript->now = item.substr(4);
        } else if (item.rfind("fault=", 0) == 0 && trade::IsKnownFault(item.substr(6))) {
            pScript->fault = item.substr(6);
        } else if (item.rfind("delay=", 0) == 0) {
            pScript->nDelayMs = std::atoi(item.c_str() + 6);
        } else {
            return false;
        }
    }
    if (pScript->bText) {
        pScript->body = "max=" + pScript->max + " now=" + pScript->now;
        return true;
    }
    return LoadBody(*pScript, &pScript->body);
}

}  // namespace

int main(int argc, char** argv) {
    trade::Options trading;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--keys=", 0) == 0 || arg.rfind("--des-key=", 0) == 0) {
            (arg[2] == 'k' ? trading.keyFolder : trading.desKey) = arg.substr(arg.find('=') + 1);
            continue;
        }
        ListenerScript script;
        if (!ParseScript(argv[i], &script)) {
            std::fprintf(stderr, "trade_http_peer: bad listener %s\n", argv[i]);
            return 2;
        }
        g_scripts.push_back(script);
    }
    if (g_scripts.empty()) {
        ListenerScript script;
        if (!ParseScript("max=100,now=10", &script)) return 2;
        g_scripts.push_back(script);
    }
    trade::Configure(trading);
    peer::ServerOptions options;
    options.onPorts = [](const std::vector<int>& ports) { g_ports = ports; };
    options.nListeners = static_cast<int>(g_scripts.size()) + 1;
    for (size_t i = 0; i < g_scripts.size(); ++i) {
        if (g_scripts[i].bClosed) options.closedListeners.push_back(static_cast<int>(i));
    }
    int nStatus = peer::RunServer(options, &Serve);
    std::fflush(stdout);
    _exit(nStatus);
}
