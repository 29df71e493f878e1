// tpjy_peer: a trading service reached by named calls (command 9803) on
// family-11 sessions, for the trading session of type 5 and the multi
// trading sessions. Its listeners (--listeners of them) are on 127.0.0.1
// with ports the system picks, printed on its first output line; it ends
// when its standard input closes or after the idle limit. The connect steps
// are those of tests/peers/common/InetSession.h; the calls are answered by
// the desk of TpjyDesk.h.
//
// Options (all "--name=value"):
//   --listeners=N        listeners (default 1)
//   --journal=PATH       request journal (RequestJournal.h)
//   --answers=PATH       answer journal in the same form
//   --rows=PATH          the request rows of the named calls
//                        (RowJournal.h), the call's name first as "@call"
//   --keydir=DIR/, --packet-key=TEXT, --des-key=TEXT, --session=...
//                        the session's (InetSession.h)
//   --fail, --error, --silent, --drop, --relogin, --expect112
//                        the desk's rules (TpjyDesk.h)
//   --idle=SECONDS       idle limit (default 120)
// Other commands than the load probe and the named calls get an error
// answer.
//
// Commands on standard input, one a line, each answered by one line:
//   drop [ACCOUNT]       closes the sessions (of the account's logins):
//                        "ok N" with the number closed
//   rule --NAME=VALUE    one more rule of the desk, for the calls that
//                        follow: "ok"
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/InetSession.h"
#include "tests/peers/common/PeerServer.h"
#include "tests/peers/common/RowJournal.h"
#include "tests/peers/tpjy_peer/TpjyDesk.h"

namespace {

class Connection;

peer::InetSessionConfig g_session;
peer::RowJournal g_rows;
tpjypeer::Desk g_desk;
std::mutex g_lock;
std::set<Connection*> g_live;  // guarded by g_lock

class Connection : public peer::InetConnection {
public:
    Connection(int fd, int nListener) : InetConnection(fd, nListener, g_session) {
        std::lock_guard<std::mutex> lock(g_lock);
        g_live.insert(this);
    }
    ~Connection() override {
        std::lock_guard<std::mutex> lock(g_lock);
        g_live.erase(this);
    }

    // Under g_lock.
    bool Drop(const std::string& account) {
        if (!account.empty() && account != m_account) return false;
        shutdown(Fd(), SHUT_RDWR);
        return true;
    }

private:
    bool OnRequest(const peer::InetHeader& h, const std::string& option,
                   const std::string& body) override {
        if (h.nCommand == peer::kLoadCommand) return SendLoad(h);
        if (h.nCommand != peer::kCallCommand)
            return SendError(h, peer::kUnknownCode, "unknown command");
        const std::string name = option.substr(0, option.find('\0'));
        peer::DataRow row;
        const tpjypeer::Reply reply = g_desk.Call(name, body, &m_link, &row);
        g_rows.Record(Listener(), {row});
        {
            std::lock_guard<std::mutex> lock(g_lock);
            m_account = m_link.account;
        }
        switch (reply.action) {
            case tpjypeer::Reply::kAnswer:
                return Send(h, "", reply.body);
            case tpjypeer::Reply::kError:
                return SendError(h, reply.nCode, reply.body);
            case tpjypeer::Reply::kSilent:
                return true;
            case tpjypeer::Reply::kDrop:
                shutdown(Fd(), SHUT_RDWR);
                return false;
        }
        return false;
    }

    tpjypeer::Link m_link;  // the serving thread's
    std::string m_account;  // guarded by g_lock
};

std::string OnCommand(const std::string& line) {
    std::istringstream in(line);
    std::string word, account;
    in >> word >> account;
    if (word == "rule") {
        const size_t nEq = account.find('=');
        if (nEq == std::string::npos ||
            !g_desk.TakeOption(account.substr(0, nEq), account.substr(nEq + 1)))
            return "error bad rule " + account;
        return "ok";
    }
    if (word != "drop") return "error unknown command " + line;
    std::lock_guard<std::mutex> lock(g_lock);
    int nDropped = 0;
    for (auto it = g_live.begin(); it != g_live.end();) {
        if (!(*it)->Drop(account)) {
            ++it;
            continue;
        }
        // Out of the list with the close: a drop once the client has linked
        // again must not count this one, whose thread may not have run on.
        it = g_live.erase(it);
        ++nDropped;
    }
    return "ok " + std::to_string(nDropped);
}

}  // namespace

int main(int argc, char** argv) {
    peer::InetSessionFiles files;
    peer::ServerOptions options;
    std::string rows;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        size_t nEq = arg.find('=');
        std::string key = arg.substr(0, nEq);
        std::string value = nEq == std::string::npos ? "" : arg.substr(nEq + 1);
        if (key == "--listeners") {
            options.nListeners = std::max(1, std::atoi(value.c_str()));
        } else if (key == "--rows") {
            rows = value;
        } else if (key == "--idle") {
            options.nIdleSeconds = std::atoi(value.c_str());
        } else if (!peer::TakeSessionOption(key, value, &files, &g_session) &&
                   !g_desk.TakeOption(key, value)) {
            std::fprintf(stderr, "tpjy_peer: bad option %s\n", arg.c_str());
            return 2;
        }
    }
    if (!peer::OpenSession("tpjy_peer", files, &g_session)) return 2;
    if (!g_rows.Open(rows)) {
        std::fprintf(stderr, "tpjy_peer: cannot write %s\n", rows.c_str());
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    options.onCommand = OnCommand;
    int nStatus = peer::RunInetServer<Connection>(options);
    std::fflush(stdout);
    _exit(nStatus);
}
