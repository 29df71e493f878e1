// push_peer: the push server of the push link (cluster "10000"). One
// family-11 listener on 127.0.0.1 (a port the system picks, printed on the
// first output line); the connect steps are those of
// tests/peers/common/InetSession.h and every request is journaled.
//
// The load probe is answered with a light load. Raw command 10200, the
// link's login: a body of exactly 114 bytes is
// answered by the login answer of the mode; any other size by an error.
// The answer holds the device token at offset 0 (8 bytes, little-endian)
// and the registration flag at offset 73.
// Options: --keydir, --packet-key, --journal, --answers (InetSession.h),
// --idle=SECONDS.
//
// Commands on standard input, one a line, answered by one line:
//   token N                the device token the next logins assign: "ok"
//   login ok|flag0|short|error|silent   the next logins: an 80-byte answer
//                          with flag 1, the same with flag 0, a 73-byte
//                          answer, an error answer, no answer: "ok"
//   push TYPE HEX          a route push of the type with that body on every
//                          link that logged in: "ok N" (the links pushed)
//   count                  "ok N": the logins received so far
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/InetSession.h"
#include "tests/peers/common/PeerServer.h"
#include "tests/peers/common/X7Push.h"

namespace {

constexpr uint16_t kLoginCommand = 10200;
constexpr size_t kLoginBodySize = 114;
constexpr size_t kLoginAnswerSize = 80;
constexpr size_t kShortAnswerSize = 73;
constexpr size_t kFlagOffset = 73;
constexpr int32_t kLoginRefused = -3;

class Connection;

peer::InetSessionConfig g_session;
std::mutex g_lock;
uint64_t g_nToken = 0x0102030405060708ULL;  // guarded by g_lock
std::string g_mode = "ok";                  // guarded by g_lock
int g_nLogins = 0;                          // guarded by g_lock
std::set<Connection*> g_linked;             // guarded by g_lock: logged-in links

std::string LoginAnswer(uint64_t nToken, bool bRegister, size_t nSize) {
    std::string answer(kLoginAnswerSize, '\0');
    for (int i = 0; i < 8; ++i)
        answer[static_cast<size_t>(i)] = static_cast<char>((nToken >> (8 * i)) & 0xFF);
    answer[kFlagOffset] = bRegister ? 1 : 0;
    answer.resize(nSize);
    return answer;
}

class Connection : public peer::InetConnection {
public:
    Connection(int fd, int nListener) : InetConnection(fd, nListener, g_session) {}
    ~Connection() override {
        std::lock_guard<std::mutex> lock(g_lock);
        g_linked.erase(this);
    }

    // Under g_lock (the command thread's push).
    bool PushRoute(uint32_t nType, const std::string& body) {
        peer::PushScript script;
        script.nType = nType;
        script.body = "raw";
        script.raw = body;
        std::string data;
        const uint16_t nCommand = peer::BuildPush(script, 0, &data);
        return Push(peer::kX7SubType, nCommand, data);
    }

private:
    bool OnRequest(const peer::InetHeader& h, const std::string&,
                   const std::string& body) override {
        if (h.nCommand == peer::kLoadCommand) return SendLoad(h);
        if (h.nCommand != kLoginCommand) return SendError(h, peer::kUnknownCode, "unknown command");
        if (body.size() != kLoginBodySize)
            return SendError(h, peer::kUnknownCode, "login body size");
        std::string mode;
        uint64_t nToken = 0;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            ++g_nLogins;
            mode = g_mode;
            nToken = g_nToken;
        }
        if (mode == "silent") return true;
        if (mode == "error") return SendError(h, kLoginRefused, "login refused");
        if (mode == "short") return Send(h, "", LoginAnswer(nToken, false, kShortAnswerSize), 0, 0);
        // Linked before the answer goes out (the client may take it, and its
        // test push, before this thread runs on), under the lock so that no
        // push overtakes the answer.
        std::lock_guard<std::mutex> lock(g_lock);
        g_linked.insert(this);
        return Send(h, "", LoginAnswer(nToken, mode == "ok", kLoginAnswerSize), 0, 0);
    }
};

std::string OnCommand(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::lock_guard<std::mutex> lock(g_lock);
    if (word == "token") {
        std::string value;
        in >> value;
        g_nToken = std::strtoull(value.c_str(), nullptr, 10);
        return "ok";
    }
    if (word == "login") {
        std::string mode;
        in >> mode;
        if (mode != "ok" && mode != "flag0" && mode != "short" && mode != "error" &&
            mode != "silent")
            return "error bad mode";
        g_mode = mode;
        return "ok";
    }
    if (word == "push") {
        std::string type, hex;
        in >> type >> hex;
        const std::string body = hex == "-" ? std::string() : peer::FromHex(hex);
        int nPushed = 0;
        for (Connection* p : g_linked)
            nPushed +=
                p->PushRoute(static_cast<uint32_t>(std::strtoul(type.c_str(), nullptr, 10)), body)
                    ? 1
                    : 0;
        return "ok " + std::to_string(nPushed);
    }
    if (word == "count") return "ok " + std::to_string(g_nLogins);
    return "error unknown command " + line;
}

}  // namespace

int main(int argc, char** argv) {
    peer::InetSessionFiles files;
    peer::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        size_t nEq = arg.find('=');
        std::string key = arg.substr(0, nEq);
        std::string value = nEq == std::string::npos ? "" : arg.substr(nEq + 1);
        if (key == "--idle") {
            options.nIdleSeconds = std::atoi(value.c_str());
        } else if (!peer::TakeSessionOption(key, value, &files, &g_session)) {
            std::fprintf(stderr, "push_peer: bad option %s\n", arg.c_str());
            return 2;
        }
    }
    if (!peer::OpenSession("push_peer", files, &g_session)) return 2;
    signal(SIGPIPE, SIG_IGN);
    options.nListeners = 1;
    options.onCommand = OnCommand;
    int nStatus = peer::RunInetServer<Connection>(options);
    std::fflush(stdout);
    _exit(nStatus);
}
