// proxy_peer: the proxies the transport's proxy chains talk to. Each
// command-line argument opens one listener with its mode; the ports are
// printed in that order, followed by the port of the record listener (a
// connection to it receives every recorded request line and is closed).
//
// A mode is a kind with options, "kind[,option...]":
//   http        CONNECT, answered "HTTP/1.1 200 Connection established"
//   socks4 socks4a socks5
//   tunnel      CONNECT with the tunnel's User-Agent; relay: PROXYTO
//   echo        no proxy: echoes what it receives (a destination)
// Options:
//   status=TEXT     HTTP kinds: the status line's text after "HTTP/1.1 "
//                   ('_' stands for a blank), e.g. status=200_OK
//   auth=USER:PASS  HTTP: a Basic credentials check (407 without);
//                   SOCKS5: method 2 with that user name and password
//   user=ID         SOCKS4/4A: the user id must match (reply 91 else)
//   reply=N         SOCKS4: the reply byte; SOCKS5: the connect reply code
//   method=N        SOCKS5: the method chosen (e.g. 255)
//   bound=1|3|4     SOCKS5: the bound address type of the connect reply
//                   (any other: 4 address bytes under that type)
//   ver=N, authver=N, rsv=N
//                   SOCKS5: the version byte of the method choice, of the
//                   user/password status, and the reserved byte of the
//                   connect reply
//   block           relay: a second header block with IP and Port items
//   nohttp          relay: an answer not beginning with "HTTP/" (5 more bytes)
//   extra=HEX       bytes sent right behind the answer
//   noreply         the request is read but not answered (a later hop's
//                   answer arrives through an earlier one's extra bytes)
//   flood           HTTP kinds: an answer header that never ends (256 KiB)
//   v6              the listener is on ::1
//   silent          any kind: the connection is accepted, its bytes read,
//                   and nothing ever answered
//
// Names resolve from a small table (localhost, example.test, other.test:
// 127.0.0.1), never by DNS. Only loopback destinations are connected; any
// other is recorded and answered, never connected. Ends when standard
// input closes or after the idle limit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "tests/peers/common/PeerServer.h"

namespace {

struct Mode {
    std::string kind;
    std::string status = "200 Connection established";
    std::string auth;
    std::string user;
    int nReply = -1;
    int nMethod = -1;
    int nBound = 1;
    int nVersion = 5;
    int nAuthVersion = 1;
    int nReserved = 0;
    bool bBlock = false;
    bool bNoHttp = false;
    bool bNoReply = false;
    bool bFlood = false;
    bool bSilent = false;
    bool bIPv6 = false;
    std::string extra;
};

std::vector<Mode> g_modes;
std::mutex g_mutex;
std::vector<std::string> g_records;  // guarded by g_mutex

void Record(int nListener, const std::string& text) {
    std::string line = std::to_string(nListener) + " ";
    for (char c : text)
        line += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_records.push_back(line);
}

std::string FromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    return out;
}

Mode ParseMode(const std::string& text) {
    Mode mode;
    size_t nPos = 0;
    bool bFirst = true;
    while (nPos <= text.size()) {
        size_t nEnd = text.find(',', nPos);
        if (nEnd == std::string::npos) nEnd = text.size();
        std::string part = text.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        if (bFirst) {
            mode.kind = part;
            bFirst = false;
            continue;
        }
        size_t nEq = part.find('=');
        std::string key = part.substr(0, nEq);
        std::string value = nEq == std::string::npos ? "" : part.substr(nEq + 1);
        if (key == "status") {
            for (char& c : value)
                if (c == '_') c = ' ';
            mode.status = value;
        } else if (key == "auth") {
            mode.auth = value;
        } else if (key == "user") {
            mode.user = value;
        } else if (key == "reply") {
            mode.nReply = std::atoi(value.c_str());
        } else if (key == "method") {
            mode.nMethod = std::atoi(value.c_str());
        } else if (key == "bound") {
            mode.nBound = std::atoi(value.c_str());
        } else if (key == "ver") {
            mode.nVersion = std::atoi(value.c_str());
        } else if (key == "authver") {
            mode.nAuthVersion = std::atoi(value.c_str());
        } else if (key == "rsv") {
            mode.nReserved = std::atoi(value.c_str());
        } else if (key == "block") {
            mode.bBlock = true;
        } else if (key == "nohttp") {
            mode.bNoHttp = true;
        } else if (key == "flood") {
            mode.bFlood = true;
        } else if (key == "noreply") {
            mode.bNoReply = true;
        } else if (key == "silent") {
            mode.bSilent = true;
        } else if (key == "extra") {
            mode.extra = FromHex(value);
        } else if (key == "v6") {
            mode.bIPv6 = true;
        }
    }
    return mode;
}

// The table of names; "" when the name is not in it.
std::string ResolveName(const std::string& host) {
    if (host == "localhost" || host == "example.test" || host == "other.test") return "127.0.0.1";
    return "";
}

bool IsLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1";
}

// A connection to a loopback destination, or -1.
int ConnectLoopback(const std::string& address, int nPort) {
    if (!IsLoopback(address)) return -1;
    struct sockaddr_storage ss = {};
    socklen_t nLen;
    if (address == "::1") {
        auto* p6 = reinterpret_cast<sockaddr_in6*>(&ss);
        p6->sin6_family = AF_INET6;
        p6->sin6_addr = in6addr_loopback;
        p6->sin6_port = htons(static_cast<uint16_t>(nPort));
        nLen = sizeof(sockaddr_in6);
    } else {
        auto* p4 = reinterpret_cast<sockaddr_in*>(&ss);
        p4->sin_family = AF_INET;
        if (inet_pton(AF_INET, address.c_str(), &p4->sin_addr) != 1) return -1;
        p4->sin_port = htons(static_cast<uint16_t>(nPort));
        nLen = sizeof(sockaddr_in);
    }
    int fd = socket(ss.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&ss), nLen) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// An address literal as it is, a name through the table.
std::string Destination(const std::string& host) {
    struct in_addr a4;
    struct in6_addr a6;
    if (inet_pton(AF_INET, host.c_str(), &a4) == 1 || inet_pton(AF_INET6, host.c_str(), &a6) == 1)
        return host;
    return ResolveName(host);
}

// Copies both ways until either side ends.
void Relay(int fdA, int fdB) {
    char buf[65536];
    struct pollfd fds[2] = {{fdA, POLLIN, 0}, {fdB, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, 1000) < 0) return;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0) continue;
            ssize_t n = recv(fds[i].fd, buf, sizeof(buf), 0);
            if (n <= 0) return;
            if (!peer::SendAll(fds[1 - i].fd, buf, static_cast<size_t>(n))) return;
        }
    }
}

// Bytes up to and including the first blank line (at most 8 KiB).
bool ReadHeader(int fd, std::string* pHeader) {
    char c;
    while (pHeader->size() < 8192) {
        if (!peer::RecvAll(fd, &c, 1)) return false;
        *pHeader += c;
        if (pHeader->size() >= 4 && pHeader->compare(pHeader->size() - 4, 4, "\r\n\r\n") == 0)
            return true;
    }
    return false;
}

bool ReadCString(int fd, std::string* pText) {
    char c;
    while (pText->size() < 1024) {
        if (!peer::RecvAll(fd, &c, 1)) return false;
        if (c == '\0') return true;
        *pText += c;
    }
    return false;
}

std::string Base64(const std::string& text) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        unsigned n = (static_cast<unsigned char>(text[i]) << 16) |
                     (static_cast<unsigned char>(text[i + 1]) << 8) |
                     static_cast<unsigned char>(text[i + 2]);
        for (int k = 3; k >= 0; --k)
            out += kAlphabet[(n >> (6 * k)) & 63];
    }
    if (i < text.size()) {
        unsigned n = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) n |= static_cast<unsigned char>(text[i + 1]) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < text.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Answers (unless noreply), then relays to the destination when it is one.
void Finish(int fd, const Mode& mode, const std::string& answer, int fdDest) {
    if (!mode.bNoReply &&
        !peer::SendAll(fd, (answer + mode.extra).data(), answer.size() + mode.extra.size())) {
        if (fdDest >= 0) close(fdDest);
        return;
    }
    if (fdDest >= 0) {
        Relay(fd, fdDest);
        close(fdDest);
    }
}

void ServeHttp(int fd, int nListener, const Mode& mode) {
    std::string header;
    if (!ReadHeader(fd, &header)) return;
    size_t nLineEnd = header.find("\r\n");
    std::string line = header.substr(0, nLineEnd);
    Record(nListener, "HTTP " + line);
    for (size_t nPos = nLineEnd + 2; nPos < header.size();) {
        size_t nEnd = header.find("\r\n", nPos);
        if (nEnd == nPos || nEnd == std::string::npos) break;
        Record(nListener, "HDR " + header.substr(nPos, nEnd - nPos));
        nPos = nEnd + 2;
    }
    // "VERB host:port HTTP/1.1" with "[v6]:port" for IPv6 hosts.
    size_t nSp1 = line.find(' '), nSp2 = line.rfind(' ');
    std::string target =
        nSp1 != std::string::npos && nSp2 > nSp1 ? line.substr(nSp1 + 1, nSp2 - nSp1 - 1) : "";
    size_t nColon = target.rfind(':');
    std::string host = nColon != std::string::npos ? target.substr(0, nColon) : target;
    int nPort = nColon != std::string::npos ? std::atoi(target.c_str() + nColon + 1) : 0;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (mode.bFlood) {
        std::string flood =
            "HTTP/1.1 200 Connection established\r\nX: " + std::string(256 << 10, 'x');
        peer::SendAll(fd, flood.data(), flood.size());
        peer::SleepMs(1000);
        return;
    }
    if (!mode.auth.empty() && header.find("Proxy-Authorization: Basic " + Base64(mode.auth) +
                                          "\r\n") == std::string::npos) {
        std::string answer = "HTTP/1.1 407 Proxy Authentication Required\r\n\r\n";
        peer::SendAll(fd, answer.data(), answer.size());
        return;
    }
    std::string answer = (mode.bNoHttp ? "" : "HTTP/1.1 ") + mode.status + "\r\n";
    if (mode.kind == "relay") answer += "Server: proxy_peer\r\n";
    answer += "\r\n";
    if (mode.bBlock) answer += "IP: 10.1.2.3\r\nport : 8443\r\n\r\n";
    if (mode.bNoHttp) answer += "12345";
    std::string dest = Destination(host);
    bool bGranted = mode.status.rfind("200", 0) == 0;
    Finish(fd, mode, answer, bGranted ? ConnectLoopback(dest, nPort) : -1);
}

void ServeSocks4(int fd, int nListener, const Mode& mode) {
    unsigned char abHead[8];
    if (!peer::RecvAll(fd, abHead, sizeof(abHead))) return;
    std::string user;
    if (!ReadCString(fd, &user)) return;
    int nPort = (abHead[2] << 8) | abHead[3];
    char szAddr[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, abHead + 4, szAddr, sizeof(szAddr));
    std::string dest = szAddr;
    bool bNamed = abHead[4] == 0 && abHead[5] == 0 && abHead[6] == 0 && abHead[7] != 0;
    if (bNamed) {
        std::string host;
        if (!ReadCString(fd, &host)) return;
        Record(nListener, "SOCKS4A " + host + " " + std::to_string(nPort) + " user=" + user);
        dest = ResolveName(host);
    } else {
        Record(nListener, "SOCKS4 " + dest + " " + std::to_string(nPort) + " user=" + user);
    }
    int nReply = mode.nReply >= 0 ? mode.nReply : 90;
    if ((!mode.user.empty() && user != mode.user) || dest.empty()) nReply = 91;
    std::string answer = {0, static_cast<char>(nReply), 0, 0, 0, 0, 0, 0};
    Finish(fd, mode, answer, nReply == 90 ? ConnectLoopback(dest, nPort) : -1);
}

void ServeSocks5(int fd, int nListener, const Mode& mode) {
    unsigned char abHead[2];
    if (!peer::RecvAll(fd, abHead, 2)) return;
    std::string methods(abHead[1], '\0');
    if (!peer::RecvAll(fd, methods.data(), methods.size())) return;
    std::string hex;
    for (unsigned char c : methods) {
        char sz[4];
        std::snprintf(sz, sizeof(sz), "%02x", c);
        hex += sz;
    }
    Record(nListener, "SOCKS5 methods=" + hex);
    int nMethod = mode.nMethod >= 0 ? mode.nMethod : (mode.auth.empty() ? 0 : 2);
    unsigned char abChoice[2] = {static_cast<unsigned char>(mode.nVersion),
                                 static_cast<unsigned char>(nMethod)};
    if (!peer::SendAll(fd, abChoice, 2) || nMethod == 0xFF) return;
    if (nMethod == 2) {
        unsigned char nVer, nLen;
        if (!peer::RecvAll(fd, &nVer, 1) || !peer::RecvAll(fd, &nLen, 1)) return;
        std::string user(nLen, '\0');
        if (!peer::RecvAll(fd, user.data(), user.size()) || !peer::RecvAll(fd, &nLen, 1)) return;
        std::string password(nLen, '\0');
        if (!peer::RecvAll(fd, password.data(), password.size())) return;
        Record(nListener, "SOCKS5AUTH " + user);
        bool bOk = user + ":" + password == mode.auth;
        unsigned char abStatus[2] = {static_cast<unsigned char>(mode.nAuthVersion),
                                     static_cast<unsigned char>(bOk ? 0 : 1)};
        if (!peer::SendAll(fd, abStatus, 2) || !bOk) return;
    }
    unsigned char abRequest[4];
    if (!peer::RecvAll(fd, abRequest, 4)) return;
    std::string host;
    if (abRequest[3] == 1) {
        unsigned char ab[4];
        if (!peer::RecvAll(fd, ab, 4)) return;
        char sz[INET_ADDRSTRLEN];
        host = inet_ntop(AF_INET, ab, sz, sizeof(sz));
    } else if (abRequest[3] == 4) {
        unsigned char ab[16];
        if (!peer::RecvAll(fd, ab, 16)) return;
        char sz[INET6_ADDRSTRLEN];
        host = inet_ntop(AF_INET6, ab, sz, sizeof(sz));
    } else {
        unsigned char nLen;
        if (!peer::RecvAll(fd, &nLen, 1)) return;
        host.resize(nLen);
        if (!peer::RecvAll(fd, host.data(), host.size())) return;
    }
    unsigned char abPort[2];
    if (!peer::RecvAll(fd, abPort, 2)) return;
    int nPort = (abPort[0] << 8) | abPort[1];
    Record(nListener, "SOCKS5 CONNECT type=" + std::to_string(abRequest[3]) + " " + host + " " +
                          std::to_string(nPort));
    std::string dest = Destination(host);
    int nReply = mode.nReply >= 0 ? mode.nReply : (dest.empty() ? 4 : 0);
    std::string answer = {5, static_cast<char>(nReply), static_cast<char>(mode.nReserved),
                          static_cast<char>(mode.nBound)};
    if (mode.nBound == 3) {
        std::string name = "bound.example.test";
        answer += static_cast<char>(name.size());
        answer += name;
    } else if (mode.nBound == 4) {
        answer += std::string(15, '\0') + '\1';
    } else {
        answer += std::string("\x7f\0\0\x01", 4);
    }
    answer += std::string("\x1f\x90", 2);
    Finish(fd, mode, answer, nReply == 0 ? ConnectLoopback(dest, nPort) : -1);
}

void ServeEcho(int fd) {
    char buf[65536];
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof(buf), 0);
        if (n <= 0 || !peer::SendAll(fd, buf, static_cast<size_t>(n))) return;
    }
}

void ServeRecords(int fd) {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        for (const std::string& line : g_records)
            text += line + "\n";
    }
    peer::SendAll(fd, text.data(), text.size());
}

void Serve(int fd, int nListener) {
    if (nListener >= static_cast<int>(g_modes.size())) {
        ServeRecords(fd);
        return;
    }
    const Mode& mode = g_modes[nListener];
    if (mode.bSilent) {
        Record(nListener, "SILENT");
        char buf[4096];
        while (recv(fd, buf, sizeof(buf), 0) > 0) {
        }
        return;
    }
    if (mode.kind == "http" || mode.kind == "tunnel" || mode.kind == "relay") {
        ServeHttp(fd, nListener, mode);
    } else if (mode.kind == "socks4" || mode.kind == "socks4a") {
        ServeSocks4(fd, nListener, mode);
    } else if (mode.kind == "socks5") {
        ServeSocks5(fd, nListener, mode);
    } else if (mode.kind == "echo") {
        ServeEcho(fd);
    }
}

}  // namespace

int main(int argc, char** argv) {
    peer::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        g_modes.push_back(ParseMode(argv[i]));
        if (g_modes.back().bIPv6) options.ipv6Listeners.push_back(i - 1);
    }
    options.nListeners = static_cast<int>(g_modes.size()) + 1;
    int nStatus = peer::RunServer(options, &Serve);
    std::fflush(stdout);
    _exit(nStatus);
}
