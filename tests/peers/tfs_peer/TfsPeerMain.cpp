// tfs_peer: the file server of family 11 that the engine's file jobs talk
// to. It runs the connect steps of tests/peers/common/InetSession.h (touch,
// key exchange, heartbeat, close) and serves the "QIMDFS.*" calls from a
// scratch root (TfsPeerFiles.h). It prints the ports of its listeners on its
// first output line: --listeners of them, then one plain listener serving
// the same files without framing (the benchmarks' reference), and ends when
// its standard input closes or after the idle limit.
//
// Options (all "--name=value"):
//   --listeners=N        family-11 listeners (default 1)
//   --journal=PATH       request journal (RequestJournal.h)
//   --answers=PATH       answer journal in the same form
//   --keydir=DIR/        root and server keys (PeerKeys.h); made there if missing
//   --packet-key=TEXT    the Blowfish packet key both sides start with
//   --des-key=TEXT       the key of cipher 3
//   --session=T,S,C,K,B,A,H
//                        the seven session parameters the touch announces
//                        (default 0,2,9,0,0,0,7)
//   --files=DIR/         root of the file service (required)
//   --file-block=N       its block size (default 1000)
//   --file-fault=LIST    its faults (TfsPeerFiles.h)
//   --file-record=DIR/   its answers, one file each
//   --idle=SECONDS       idle limit (default 120)
//
// Besides the file calls, "echo" answers the request's body, so that a test
// sees the connection's own calls go on after a transfer, and the account
// check "ACL.checkuser" logs the user-service sessions in (AccountCheck.h).
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/InetSession.h"
#include "tests/peers/common/PeerServer.h"
#include "tests/peers/quote_peer/QuotePeerSubscribe.h"
#include "tests/peers/tfs_peer/TfsPeerFiles.h"
#include "tests/peers/usersvc_peer/AccountCheck.h"

namespace {

using peer::InetHeader;

constexpr char kAccountCheck[] = "ACL.checkuser";

peer::InetSessionConfig g_session;
int g_nListeners = 1;

class Connection : public peer::InetConnection {
public:
    Connection(int fd, int nListener) : InetConnection(fd, nListener, g_session) {}

private:
    bool OnRequest(const InetHeader& h, const std::string& option,
                   const std::string& body) override {
        if (h.nCommand == peer::kLoadCommand) return SendLoad(h);
        if (h.nCommand != peer::kCallCommand)
            return SendError(h, peer::kUnknownCode, "unknown command");
        const std::string name = option.substr(0, option.find('\0'));
        if (name == "echo") return Send(h, "", body);
        if (name == kAccountCheck) return Send(h, "", CheckAccount(body));
        if (!tfspeer::IsFileCall(name))
            return SendError(h, peer::kUnknownCode, "unknown call " + name);
        tfspeer::FileReply reply = tfspeer::FileCall(name, body);
        if (reply.bError) return SendError(h, peer::kUnknownCode, reply.errorText);
        const int nHold = tfspeer::HeldBlockAnswers();
        if (nHold > 0 && name == "QIMDFS.UpLoadBody") {
            m_held.emplace_back(h, std::move(reply));
            if (static_cast<int>(m_held.size()) < nHold && !m_held.back().second.bWhole)
                return true;
            for (const auto& [request, held] : m_held) {
                if (!SendReply(request, held)) return false;
            }
            m_held.clear();
            return true;
        }
        return SendReply(h, reply);
    }

    static std::string CheckAccount(const std::string& body) {
        std::vector<peer::DataRow> rows;
        uint32_t nOpt = quotepeer::kDefaultRequestOpt;
        if (!quotepeer::ReadRequestRows(kAccountCheck, body, &rows, &nOpt) || rows.empty())
            return usersvc::WriteAnswer(kAccountCheck, nOpt, -1, "bad request", {}, {}, false);
        return usersvc::CheckAccount(rows[0], nOpt, false).answer;
    }

    bool SendReply(const InetHeader& h, const tfspeer::FileReply& reply) {
        for (const tfspeer::FileReply::Packet& packet : reply.packets) {
            if (!Send(h, "", packet.body, 0, -1, packet.nFragment)) return false;
        }
        // A connection dropped mid-transfer: the client sees its end at once.
        if (reply.bDrop) shutdown(Fd(), SHUT_RDWR);
        return !reply.bDrop;
    }

    std::vector<std::pair<InetHeader, tfspeer::FileReply>> m_held;  // hold-blocks
};

void Serve(int fd, int nListener) {
    peer::SendAtOnce(fd);
    if (nListener == g_nListeners) {
        tfspeer::ServeRaw(fd);
        return;
    }
    Connection connection(fd, nListener);
    connection.Serve();
}

}  // namespace

int main(int argc, char** argv) {
    std::string files, fileFaults, fileRecord;
    peer::InetSessionFiles session;
    uint32_t nFileBlock = 0;
    peer::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const size_t nEq = arg.find('=');
        const std::string key = arg.substr(0, nEq);
        const std::string value = nEq == std::string::npos ? "" : arg.substr(nEq + 1);
        if (key == "--listeners")
            g_nListeners = std::max(1, std::atoi(value.c_str()));
        else if (peer::TakeSessionOption(key, value, &session, &g_session))
            continue;
        else if (key == "--files")
            files = value;
        else if (key == "--file-block")
            nFileBlock = static_cast<uint32_t>(std::atol(value.c_str()));
        else if (key == "--file-fault")
            fileFaults = value;
        else if (key == "--file-record")
            fileRecord = value;
        else if (key == "--idle")
            options.nIdleSeconds = std::atoi(value.c_str());
        else {
            std::fprintf(stderr, "tfs_peer: bad option %s\n", arg.c_str());
            return 2;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "tfs_peer: no file root (--files)\n");
        return 2;
    }
    if (!tfspeer::ConfigureFiles(files, nFileBlock, fileFaults, fileRecord)) {
        std::fprintf(stderr, "tfs_peer: bad file fault %s\n", fileFaults.c_str());
        return 2;
    }
    if (!peer::OpenSession("tfs_peer", session, &g_session)) return 2;
    options.nListeners = g_nListeners + 1;
    int nStatus = peer::RunServer(options, [](int fd, int nListener) { Serve(fd, nListener); });
    std::fflush(stdout);
    _exit(nStatus);
}
