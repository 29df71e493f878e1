// skep_peer: the server the session layer's tests talk to. It speaks the test
// framing (SkepFrame.h) on 127.0.0.1, prints its port, and obeys a command at
// the start of each request body:
//
//   echo            a final answer carrying the request's body
//   part N [MS]     N partial answers (steps 1 to N, MS ms apart), then a final one
//   delay MS        the echo after MS milliseconds
//   push            a packet of an unknown transaction, then the echo
//   early           the echo as soon as the header is read; the body is
//                   drained only after 300 ms (the answer overtakes the send)
//   closewith       the echo and the close in one go (end of stream with data)
//   reset           an abortive close, no answer
//   size0           a header whose size field is 0
//   sizebig         a header with an impossibly large size
//   silent          no answer at all
//
// It ends when its standard input closes, or after two idle minutes.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/peers/common/PeerServer.h"
#include "tests/peers/skep_peer/SkepFrame.h"

namespace {

using skepframe::Header;

constexpr size_t kCommandBytes = 64;  // the command is read from the first bytes
constexpr uint32_t kPushTransId = 0xFFFFFFF0;
constexpr int kEarlyDrainDelayMs = 300;
constexpr uint32_t kImpossibleSize = 0xFFFFFF00;
constexpr int kReceiveBuffer = 16384;  // small, so that large requests meet back-pressure

bool SendPacket(int fd, const Header& h, const std::string& body) {
    std::string packet = skepframe::Packet(h, body);
    return peer::SendAll(fd, packet.data(), packet.size());
}

bool SendBareHeader(int fd, const Header& h, uint32_t nTotal) {
    uint8_t abHeader[skepframe::kHeaderSize];
    Header bad = h;
    bad.nTotal = nTotal;
    skepframe::Write(abHeader, bad);
    return peer::SendAll(fd, abHeader, sizeof(abHeader));
}

// The close that follows sends a reset instead of an orderly end.
void AbortiveClose(int fd) {
    struct linger lg = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
}

// Serves one connection; returns when it ends.
void Serve(int fd, int) {
    for (;;) {
        uint8_t abHeader[skepframe::kHeaderSize];
        if (!peer::RecvAll(fd, abHeader, sizeof(abHeader))) return;
        Header req;
        if (!skepframe::Read(abHeader, &req) || req.nTotal < skepframe::kHeaderSize) return;
        size_t nBody = req.nTotal - skepframe::kHeaderSize;
        std::string body(std::min(nBody, kCommandBytes), '\0');
        if (!peer::RecvAll(fd, body.data(), body.size())) return;
        std::string command = body.substr(0, body.find('\n'));
        Header answer = req;
        answer.nStep = skepframe::kFinalStep;

        if (command == "early") {
            if (!SendPacket(fd, answer, "early")) return;
            peer::SleepMs(kEarlyDrainDelayMs);
        }
        std::string rest(nBody - body.size(), '\0');
        if (!peer::RecvAll(fd, rest.data(), rest.size())) return;
        body += rest;

        if (command == "echo") {
            if (!SendPacket(fd, answer, body)) return;
        } else if (command.rfind("part ", 0) == 0) {
            int nParts = std::atoi(command.c_str() + 5);
            const char* pszGap = std::strchr(command.c_str() + 5, ' ');
            int nGap = pszGap != nullptr ? std::atoi(pszGap + 1) : 0;
            for (int i = 1; i <= nParts; ++i) {
                if (nGap > 0) peer::SleepMs(nGap);
                Header part = req;
                part.nStep = static_cast<uint8_t>(i);
                if (!SendPacket(fd, part, "part " + std::to_string(i))) return;
            }
            if (nGap > 0) peer::SleepMs(nGap);
            if (!SendPacket(fd, answer, "final")) return;
        } else if (command.rfind("delay ", 0) == 0) {
            peer::SleepMs(std::atoi(command.c_str() + 6));
            if (!SendPacket(fd, answer, body)) return;
        } else if (command == "push") {
            Header push = req;
            push.nTransId = kPushTransId;
            if (!SendPacket(fd, push, "pushed") || !SendPacket(fd, answer, body)) return;
        } else if (command == "closewith") {
            // Answer and close together: the end of stream follows the data.
            std::string packet = skepframe::Packet(answer, body);
            peer::SendAll(fd, packet.data(), packet.size());
            shutdown(fd, SHUT_WR);
            return;
        } else if (command == "reset") {
            AbortiveClose(fd);
            return;
        } else if (command == "size0") {
            if (!SendBareHeader(fd, answer, 0)) return;
        } else if (command == "sizebig") {
            if (!SendBareHeader(fd, answer, kImpossibleSize)) return;
        } else if (command != "silent" && command != "early") {
            return;  // unknown command: the test made a mistake
        }
    }
}

}  // namespace

int main() {
    peer::ServerOptions options;
    options.nReceiveBuffer = kReceiveBuffer;
    int nStatus = peer::RunServer(options, &Serve);
    std::fflush(stdout);
    _exit(nStatus);
}
