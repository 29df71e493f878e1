// inet_peer: the quote server of family 11 that the network engine's tests
// talk to. It prints the ports of its listeners (--listeners of them, then
// one address-query listener) on its first output line and ends when its
// standard input closes or after the idle limit.
//
// Options (all "--name=value"):
//   --listeners=N        family-11 listeners (default 1)
//   --site=I,max=M,cur=C,delay=MS,refuse
//                        script of listener I ("*": all): the load it reports,
//                        a delay before every load answer, or a refusal
//                        (accepted connections are closed at once)
//   --journal=PATH       request journal (RequestJournal.h)
//   --answers=PATH       answer journal in the same form: each packet sent,
//                        its header as sent and its body before coding
//   --keydir=DIR/        root and server keys (PeerKeys.h); made there if missing
//   --packet-key=TEXT    the Blowfish packet key both sides start with
//   --des-key=TEXT       the key of cipher 3
//   --session=T,S,C,K,B,A,H
//                        the seven session parameters the touch announces:
//                        key type, size index, session cipher, kept byte,
//                        digest before, digest after, hash type
//                        (default 0,2,9,0,0,0,7)
//   --load=normal|compressed|short24|short8|enciphered|oversized
//   --touch=normal|nosig|badsig|otherkey|short40|short30
//                        the touch's key block (InetSession.h)
//   --touch-query        the key block names the address-query listener
//   --exchange=normal|empty|overflow
//   --checkacc=ok|badlen|other|empty
//   --password=TEXT      the password "checkacc" expects (default "secret")
//   --route=TEXT         the route information of "route"
//   --slow-ms=MS         delay of "slow" (default 2000)
//   --query=56|34|other|huge
//                        answer of the address-query listener (AddressQuery.h)
//   --query-port=N       the port it names (default 7709)
//   --idle=SECONDS       idle limit (default 120)
//
// The named calls are listed in InetPeerCalls.h; the connect steps are those
// of tests/peers/common/InetSession.h.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/peers/common/AddressQuery.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/InetSession.h"
#include "tests/peers/common/PeerServer.h"
#include "tests/peers/common/X7Push.h"
#include "tests/peers/inet_peer/InetPeerCalls.h"

namespace {

using namespace inetpeer;
using peer::InetHeader;

constexpr size_t kOversizedLoad = 20000;

struct Site {
    uint32_t nMax = 100;
    uint32_t nCur = 0;
    int nDelayMs = 0;
    bool bRefuse = false;
};

struct Config {
    int nListeners = 1;
    std::vector<Site> sites;
    std::string load = "normal";
    bool bTouchQuery = false;
    std::string checkacc = "ok";
    std::string password = kDefaultPassword;
    std::string route = "peer-route-1";
    int nSlowMs = 2000;
    std::string query = "56";
    int nQueryPort = kDefaultQueryPort;
};

Config g_config;
peer::InetSessionConfig g_session;

// One accepted connection of a family-11 listener: the connect steps are the
// session's, the loads and named calls are answered here.
class Connection : public peer::InetConnection {
public:
    Connection(int fd, int nListener) : InetConnection(fd, nListener, g_session) {}
    ~Connection() override {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bClosing = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_slow)
            t.join();
    }

private:
    bool OnRequest(const InetHeader& h, const std::string& option,
                   const std::string& body) override;
    bool OnLoad(const InetHeader& h);
    bool OnCall(const InetHeader& h, const std::string& option, const std::string& body);
    bool OnCheckAcc(const InetHeader& h, const std::string& body);
    bool SendBroken(const InetHeader& h, const std::string& how);

    std::condition_variable m_wake;
    bool m_bClosing = false;  // under m_lock
    std::vector<std::thread> m_slow;
};

bool Connection::OnLoad(const InetHeader& h) {
    const Site& site = g_config.sites[static_cast<size_t>(Listener())];
    if (site.nDelayMs > 0) peer::SleepMs(site.nDelayMs);
    std::string body = peer::InetLoadBody(site.nMax, site.nCur);
    const std::string& variant = g_config.load;
    if (variant == "compressed") return Send(h, "", body, peer::kZlib, 0);
    if (variant == "enciphered") return Send(h, "", body, 0, peer::kCipherBlowfish);
    if (variant == "oversized") {
        // Compressed to a few bytes, but 20000 bytes once inflated: more
        // than a probe buffer holds.
        body.resize(kOversizedLoad, '\0');
        return Send(h, "", body, peer::kZlib, 0);
    }
    if (variant == "short24") body.resize(24);
    if (variant == "short8") body.resize(8);
    return Send(h, "", body, 0, 0);
}

// Reads "{'KEY':value ,'KEY':'quoted',...}" with \\ and \' escapes in the
// quoted values; false when the text is not of that shape.
bool ParseAccountText(const std::string& text, std::map<std::string, std::string>* pValues) {
    size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && text[i] == ' ')
            ++i;
    };
    auto quoted = [&](std::string* pOut) {
        if (i >= text.size() || text[i] != '\'') return false;
        for (++i; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size()) {
                pOut->push_back(text[++i]);
            } else if (text[i] == '\'') {
                ++i;
                return true;
            } else {
                pOut->push_back(text[i]);
            }
        }
        return false;
    };
    skip();
    if (i >= text.size() || text[i++] != '{') return false;
    for (;;) {
        skip();
        std::string key, value;
        if (!quoted(&key)) return false;
        skip();
        if (i >= text.size() || text[i++] != ':') return false;
        skip();
        if (i < text.size() && text[i] == '\'') {
            if (!quoted(&value)) return false;
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '}' && text[i] != ' ')
                value.push_back(text[i++]);
        }
        (*pValues)[key] = value;
        skip();
        if (i >= text.size()) return false;
        if (text[i] == '}') return i + 1 == text.size();
        if (text[i++] != ',') return false;
    }
}

bool Connection::OnCheckAcc(const InetHeader& h, const std::string& body) {
    std::map<std::string, std::string> values;
    std::string text;
    if (!ParseAccountText(body, &values)) {
        text = "[[-2, 'bad request']]";
    } else if (values["PSWD"] != g_config.password) {
        text = "[[-1, 'wrong password']]";
    } else if (g_config.checkacc == "other") {
        text = "[[1, 'account locked']]";
    } else {
        text = "[[0, '" + values["AID"] + "']]";
    }
    if (g_config.checkacc == "empty") return Send(h, "", "");
    std::string answer;
    uint32_t nLength = static_cast<uint32_t>(text.size());
    if (g_config.checkacc == "badlen") ++nLength;
    peer::Append32(&answer, nLength);
    answer += text;
    return Send(h, "", answer);
}

// Answers that put the client's reading out of step with the packets:
// half a packet, a length longer or shorter than the body sent, or bytes
// that are no header. Only "shorter" goes on answering afterwards.
bool Connection::SendBroken(const InetHeader& request, const std::string& how) {
    const std::string body(64, 'b');
    InetHeader h;
    h.nTransId = request.nTransId;
    h.nCommand = request.nCommand;
    h.nFragment = peer::kLastFragment;
    size_t nClaimed = body.size();
    if (how == "longer") nClaimed += 40;
    if (how == "shorter") nClaimed -= 8;
    h.nRaw = h.nPacked = static_cast<uint16_t>(nClaimed);
    std::string bytes = peer::InetPacket(h, "", body);
    if (how == "stall") bytes.resize(bytes.size() / 2);
    if (how == "garbage") bytes.assign(40, '\xA5');
    std::lock_guard<std::mutex> lock(m_lock);
    if (how != "shorter") m_bSilent = true;
    if (how == "trickle") {
        // A byte every 300 ms, until the client gives up on the connection.
        for (char c : bytes) {
            if (!peer::SendAll(Fd(), &c, 1)) return false;
            peer::SleepMs(300);
        }
        return true;
    }
    return peer::SendAll(Fd(), bytes.data(), bytes.size());
}

bool Connection::OnCall(const InetHeader& h, const std::string& option, const std::string& body) {
    const std::string name = option.substr(0, option.find('\0'));
    if (name == "echo") return Send(h, "", body);
    if (name == "three") {
        const uint8_t anFragments[3] = {1, 2, peer::kLastFragment};
        for (int i = 0; i < 3; ++i) {
            if (!Send(h, "", kThreeParts[i], 0, -1, anFragments[i])) return false;
        }
        return true;
    }
    if (name == "big") {
        for (int i = 0; i < kBigFragments; ++i) {
            uint8_t nFragment =
                i + 1 < kBigFragments ? static_cast<uint8_t>(i + 1) : peer::kLastFragment;
            if (!Send(h, "", BigPart(i), peer::kZlib, peer::kCipherBlowfish, nFragment))
                return false;
        }
        return true;
    }
    if (name == "route") {
        std::string answerOption = "{\"RI\":\"" + g_config.route + "\"}";
        answerOption.push_back('\0');
        return Send(h, answerOption, body);
    }
    if (name == "errtext") {
        // The test chooses the message bytes: empty, cut inside a character.
        const std::string text = body == "-" ? std::string() : peer::FromHex(body);
        if (text.empty() && body != "-") return SendError(h, kUnknownCode, "errtext: no hex");
        return SendError(h, kChosenErrorCode, text);
    }
    if (name == "x7") {
        peer::PushScript script;
        if (!peer::ParsePushScript(body, &script))
            return SendError(h, kUnknownCode, "x7: bad push " + body);
        std::string data;
        const uint16_t nCommand = peer::BuildPush(script, h.nTransId, &data);
        // The answer first: the push comes after it on the connection.
        return Send(h, "", body) && Push(peer::kX7SubType, nCommand, data);
    }
    if (name == "err7430") return SendError(h, -7430, kErrorText);
    if (name == "err7428") return SendError(h, -7428, kErrorText);
    if (name == "checkacc") return OnCheckAcc(h, body);
    if (name == "slow") {
        // On a thread of its own, so that the connection goes on reading.
        m_slow.emplace_back([this, h, body] {
            std::unique_lock<std::mutex> lock(m_lock);
            if (m_wake.wait_for(lock, std::chrono::milliseconds(g_config.nSlowMs),
                                [this] { return m_bClosing; })) {
                return;
            }
            lock.unlock();
            Send(h, "", body);
        });
        return true;
    }
    if (name == "stall" || name == "longer" || name == "shorter" || name == "garbage" ||
        name == "trickle")
        return SendBroken(h, name);
    if (name == "silent") {
        m_bSilent = true;
        return true;
    }
    if (name == "drop") {
        shutdown(Fd(), SHUT_RDWR);
        return false;
    }
    if (name == "push") {
        return Send(h, "", body) && Push(kPushSubType, kPushCommand, "push 201") &&
               Push(kPushSubType, kUnregisteredPush, "push 202");
    }
    return SendError(h, kUnknownCode, "unknown call " + name);
}

bool Connection::OnRequest(const InetHeader& h, const std::string& option,
                           const std::string& body) {
    switch (h.nCommand) {
        case kLoadCommand:
            return OnLoad(h);
        case kCallCommand:
            return OnCall(h, option, body);
        case kRedirectCommand:
        case kRedirectNoTouchCommand:
            return Send(h, option, body);
        case kVersionCommand:
            return Send(h, "", kVersionText);
        default:
            // A raw command: its option and body come back as they came.
            return Send(h, option, body);
    }
}

void Serve(int fd, int nListener) {
    if (nListener == g_config.nListeners) {
        peer::ServeAddressQuery(fd, nListener, &g_session.journal, g_config.query,
                                g_config.nQueryPort);
        return;
    }
    if (g_config.sites[static_cast<size_t>(nListener)].bRefuse) return;
    // Answers go out at once, as a quote server sends them: pipelined calls
    // are not held back waiting for the client's delayed acknowledgement.
    peer::SendAtOnce(fd);
    Connection connection(fd, nListener);
    connection.Serve();
}

bool ParseSite(const std::string& text) {
    size_t nComma = text.find(',');
    std::string index = text.substr(0, nComma);
    std::vector<Site*> sites;
    for (size_t i = 0; i < g_config.sites.size(); ++i) {
        if (index == "*" || index == std::to_string(i)) sites.push_back(&g_config.sites[i]);
    }
    if (sites.empty()) return false;
    while (nComma != std::string::npos) {
        size_t nNext = text.find(',', nComma + 1);
        std::string item = text.substr(nComma + 1, nNext - nComma - 1);
        nComma = nNext;
        size_t nEq = item.find('=');
        std::string key = item.substr(0, nEq);
        long nValue = nEq == std::string::npos ? 0 : std::atol(item.c_str() + nEq + 1);
        for (Site* p : sites) {
            if (key == "max")
                p->nMax = static_cast<uint32_t>(nValue);
            else if (key == "cur")
                p->nCur = static_cast<uint32_t>(nValue);
            else if (key == "delay")
                p->nDelayMs = static_cast<int>(nValue);
            else if (key == "refuse")
                p->bRefuse = true;
            else
                return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    peer::InetSessionFiles session;
    peer::ServerOptions options;
    std::vector<std::string> sites;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        size_t nEq = arg.find('=');
        std::string key = arg.substr(0, nEq);
        std::string value = nEq == std::string::npos ? "" : arg.substr(nEq + 1);
        if (key == "--listeners")
            g_config.nListeners = std::max(1, std::atoi(value.c_str()));
        else if (key == "--site")
            sites.push_back(value);
        else if (peer::TakeSessionOption(key, value, &session, &g_session))
            continue;
        else if (key == "--load")
            g_config.load = value;
        else if (key == "--touch-query")
            g_config.bTouchQuery = true;
        else if (key == "--exchange")
            g_session.exchange = value;
        else if (key == "--checkacc")
            g_config.checkacc = value;
        else if (key == "--password")
            g_config.password = value;
        else if (key == "--route")
            g_config.route = value;
        else if (key == "--slow-ms")
            g_config.nSlowMs = std::atoi(value.c_str());
        else if (key == "--query")
            g_config.query = value;
        else if (key == "--query-port")
            g_config.nQueryPort = std::atoi(value.c_str());
        else if (key == "--idle")
            options.nIdleSeconds = std::atoi(value.c_str());
        else {
            std::fprintf(stderr, "inet_peer: bad option %s\n", arg.c_str());
            return 2;
        }
    }
    g_config.sites.resize(static_cast<size_t>(g_config.nListeners));
    for (const std::string& site : sites) {
        if (!ParseSite(site)) {
            std::fprintf(stderr, "inet_peer: bad site %s\n", site.c_str());
            return 2;
        }
    }
    if (!peer::OpenSession("inet_peer", session, &g_session)) return 2;
    options.nListeners = g_config.nListeners + 1;
    // The touch names the query listener, whose port is known only once it
    // listens.
    options.onPorts = [](const std::vector<int>& ports) {
        if (g_config.bTouchQuery)
            g_session.nQueryListenerPort = static_cast<unsigned short>(ports.back());
    };
    int nStatus = peer::RunServer(options, [](int fd, int nListener) { Serve(fd, nListener); });
    std::fflush(stdout);
    _exit(nStatus);
}
