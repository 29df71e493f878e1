// rpc_peer: the remote-call server of family 11 that the network engine's
// tests talk to. It prints the port of its listener on its first output line
// and ends when its standard input closes or after the idle limit.
//
// Options (all "--name=value"):
//   --journal=PATH       request journal (RequestJournal.h)
//   --packet-key=TEXT    the Blowfish packet key both sides start with
//   --load=normal|short8 the load answer (25 bytes, or 8)
//   --listeners=N        listeners (default 1), all serving alike
//   --site=I|*,cur=C,max=M,wait=MS
//                        the load answer of listener I (default max 100,
//                        cur 3), given after MS milliseconds
//   --touch=normal|short|shortkey
//                        the touch and session-key answers: 16 bytes, both
//                        of 10 bytes, or only the session key's
//   --login-id=TEXT, --password=TEXT
//                        what the login must carry (RpcPeerCalls.h defaults)
//   --route=TEXT         the route information of "route"
//   --push-dump=DIR/     every push's data also written to DIR/push-N
//   --idle=SECONDS       idle limit (default 120)
//
// The commands and the remote calls are listed in RpcPeerCalls.h.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "tests/peers/common/BodyCoder.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/PeerServer.h"
#include "tests/peers/common/RequestJournal.h"
#include "tests/peers/rpc_peer/RpcPeerCalls.h"

namespace {

using namespace rpcpeer;
using peer::InetHeader;

constexpr size_t kMaxLength = 0xFFFF;

// The load answer of one listener.
struct Site {
    uint32_t nCur = 3;
    uint32_t nMax = 100;
    int nWaitMs = 0;
};

struct Config {
    std::vector<Site> sites;
    std::string packetKey;
    std::string load = "normal";
    std::string touch = "normal";
    std::string loginId = kDefaultLoginId;
    std::string password = kDefaultPassword;
    std::string route = kDefaultRoute;
    std::string pushDump;
};

Config g_config;
peer::RequestJournal g_journal;
std::atomic<int> g_nPushes{0};

// Reads texts, integers and 16-bit blocks without passing the end.
class Reader {
public:
    explicit Reader(const std::string& data) : m_data(data) {}
    bool Text(std::string* p) {
        size_t nEnd = m_data.find('\0', m_at);
        if (nEnd == std::string::npos) return false;
        *p = m_data.substr(m_at, nEnd - m_at);
        m_at = nEnd + 1;
        return true;
    }
    bool Bytes(size_t n, std::string* p) {
        if (m_data.size() - m_at < n) return false;
        *p = m_data.substr(m_at, n);
        m_at += n;
        return true;
    }
    bool U8(uint32_t* p) { return Int(1, p); }
    bool U16(uint32_t* p) { return Int(2, p); }
    bool U32(uint32_t* p) { return Int(4, p); }
    bool Block(std::string* p) { return peer::ReadBlock16(m_data, &m_at, p); }
    bool AtEnd() const { return m_at == m_data.size(); }

private:
    bool Int(size_t n, uint32_t* p) {
        std::string bytes;
        if (!Bytes(n, &bytes)) return false;
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
        *p = v;
        return true;
    }
    const std::string& m_data;
    size_t m_at = 0;
};

// A remote call as the peer reads it.
struct Call {
    std::string optDomain, optName;
    uint32_t nZone = 0, nEntry = 0, nOrg = 0;
    std::string device, build, uorg, uid, uname;
    uint32_t nUserServer = 0, nSession = 0, nSocket = 0, nUserOrg = 0;
    uint32_t nFromExtern = 0, nCallType = 0, nPartition = 0, nMSFlag = 0, nCodePage = 0;
    std::string domain, ap, name, option, body;
};

bool ParseUser(const std::string& block, Call* c) {
    Reader r(block);
    std::string skip;
    uint32_t n = 0;
    return r.Text(&c->device) && r.Bytes(16, &skip) && r.Bytes(6, &skip) && r.Text(&c->build) &&
           r.U16(&n) && r.U32(&n) && r.U16(&n) && r.U8(&n) && r.U32(&c->nUserOrg) &&
           r.Text(&c->uorg) && r.Text(&c->uid) && r.U32(&n) && r.Text(&c->uname) && r.U32(&n) &&
           r.Bytes(16, &skip) && r.U32(&c->nUserServer) && r.U32(&c->nSession) &&
           r.U32(&c->nSocket) && r.AtEnd();
}

bool ParseCall(const std::string& option, const std::string& body, Call* c) {
    Reader o(option);
    std::string block;
    if (!o.Block(&block) || !o.AtEnd()) return false;
    Reader ob(block);
    if (!ob.Text(&c->optDomain) || !ob.Text(&c->optName) || !ob.U8(&c->nZone) ||
        !ob.U16(&c->nEntry) || !ob.U32(&c->nOrg) || !ob.AtEnd()) {
        return false;
    }
    Reader r(body);
    std::string user, call;
    if (!r.Block(&user) || !r.Block(&call) || !r.Block(&c->body) || !r.AtEnd()) return false;
    if (!ParseUser(user, c)) return false;
    Reader k(call);
    uint32_t nZero1 = 1, nZero2 = 1;
    return k.U8(&c->nFromExtern) && k.Text(&c->domain) && k.Text(&c->ap) && k.U8(&c->nCallType) &&
           k.U8(&c->nPartition) && k.U8(&c->nMSFlag) && k.Text(&c->name) && k.U32(&c->nCodePage) &&
           k.U32(&nZero1) && k.U32(&nZero2) && k.Text(&c->option) && k.AtEnd() && nZero1 == 0 &&
           nZero2 == 0 && c->name == c->optName && c->domain == c->optDomain;
}

std::string WhoAmI(const Call& c) {
    char sz[160];
    std::snprintf(sz, sizeof(sz), "zone=%u;entry=%u;org=%u;ext=%u;type=%u;part=%u;ms=%u;cp=%u;",
                  c.nZone, c.nEntry, c.nOrg, c.nFromExtern, c.nCallType, c.nPartition, c.nMSFlag,
                  c.nCodePage);
    char szIds[96];
    std::snprintf(szIds, sizeof(szIds), "server=%u;session=%u;socket=%u;", c.nUserServer,
                  c.nSession, c.nSocket);
    return "domain=" + c.domain + ";ap=" + c.ap + ";name=" + c.name + ";" + sz + szIds +
           "device=" + c.device + ";build=" + c.build + ";uid=" + c.uid + ";uorg=" + c.uorg +
           ";uname=" + c.uname + ";option=" + c.option + ";body=" + c.body;
}

// "I|*,key=value,..." into the sites; false when malformed.
bool ParseSite(const std::string& text) {
    size_t nComma = text.find(',');
    const std::string index = text.substr(0, nComma);
    bool bAny = false;
    for (size_t i = 0; i < g_config.sites.size(); ++i) {
        if (index != "*" && index != std::to_string(i)) continue;
        bAny = true;
        for (size_t n = nComma; n != std::string::npos;) {
            size_t nNext = text.find(',', n + 1);
            const std::string item = text.substr(n + 1, nNext - n - 1);
            n = nNext;
            const size_t nEq = item.find('=');
            const std::string key = item.substr(0, nEq);
            const long long nValue =
                nEq == std::string::npos ? 0 : std::strtoll(item.c_str() + nEq + 1, nullptr, 0);
            if (key == "cur") {
                g_config.sites[i].nCur = static_cast<uint32_t>(nValue);
            } else if (key == "max") {
                g_config.sites[i].nMax = static_cast<uint32_t>(nValue);
            } else if (key == "wait") {
                g_config.sites[i].nWaitMs = static_cast<int>(nValue);
            } else {
                return false;
            }
        }
    }
    return bAny;
}

class Connection {
public:
    Connection(int fd, int nListener) : m_fd(fd), m_nListener(nListener) {
        if (!g_config.packetKey.empty()) m_coder.SetPacketKey(g_config.packetKey);
    }
    void Serve();

private:
    bool Send(const InetHeader& request, const std::string& option, const std::string& body,
              uint8_t nFragment = peer::kLastFragment);
    bool SendError(const InetHeader& request, int32_t nCode, const std::string& text);
    bool Push(uint16_t nCommand, const std::string& data);
    bool OnInvoke(const InetHeader& h, const std::string& option, const std::string& body);
    std::string ClientAddress() const;

    int m_fd;
    int m_nListener;
    peer::BodyCoder m_coder;
    std::mutex m_lock;
};

bool Connection::Send(const InetHeader& request, const std::string& option, const std::string& body,
                      uint8_t nFragment) {
    InetHeader h;
    h.nTransId = request.nTransId;
    h.nCommand = request.nCommand;
    h.nCipher = request.nCipher;
    h.nOptionLength = static_cast<uint8_t>(option.size());
    h.nFragment = nFragment;
    std::string packed;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_coder.Encode(body, 0, h.nCipher, &packed) || packed.size() > kMaxLength) return false;
    h.nRaw = static_cast<uint16_t>(body.size());
    h.nPacked = static_cast<uint16_t>(packed.size());
    std::string packet = peer::InetPacket(h, option, packed);
    return peer::SendAll(m_fd, packet.data(), packet.size());
}

bool Connection::SendError(const InetHeader& request, int32_t nCode, const std::string& text) {
    InetHeader h = request;
    h.nCommand = peer::kErrorCommand;
    h.nCipher = 0;
    return Send(h, "", peer::InetErrorBody(nCode, text));
}

bool Connection::Push(uint16_t nCommand, const std::string& data) {
    if (!g_config.pushDump.empty()) {
        std::string path = g_config.pushDump + "push-" + std::to_string(++g_nPushes);
        if (FILE* fp = std::fopen(path.c_str(), "wb")) {
            std::fwrite(data.data(), 1, data.size(), fp);
            std::fclose(fp);
        }
    }
    InetHeader h;
    h.nTransId = 0;
    h.nCommand = nCommand;
    h.nSubType = kPushSubType;
    h.nRaw = h.nPacked = static_cast<uint16_t>(data.size());
    std::string packet = peer::InetPacket(h, "", data);
    std::lock_guard<std::mutex> lock(m_lock);
    return peer::SendAll(m_fd, packet.data(), packet.size());
}

std::string Connection::ClientAddress() const {
    std::string address(16, '\0');
    sockaddr_storage ss = {};
    socklen_t nLen = sizeof(ss);
    if (getpeername(m_fd, reinterpret_cast<sockaddr*>(&ss), &nLen) != 0) return address;
    if (ss.ss_family == AF_INET) {
        const auto* p4 = reinterpret_cast<const sockaddr_in*>(&ss);
        std::memcpy(address.data() + 12, &p4->sin_addr, 4);  // ::a.b.c.d
    } else if (ss.ss_family == AF_INET6) {
        const auto* p6 = reinterpret_cast<const sockaddr_in6*>(&ss);
        std::memcpy(address.data(), &p6->sin6_addr, 16);
    }
    return address;
}

bool Connection::OnInvoke(const InetHeader& h, const std::string& option, const std::string& body) {
    Call c;
    if (!ParseCall(option, body, &c)) return SendError(h, kUnknownCode, "invoke body");
    if (c.name == "echo") return Send(h, "", c.body);
    if (c.name == "whoami") return Send(h, "", WhoAmI(c));
    if (c.name == "frag") {
        for (int i = 0; i < 3; ++i) {
            if (!Send(h, "", kFragParts[i], kFragNumbers[i])) return false;
        }
        return true;
    }
    if (c.name == "route") {
        std::string answerOption = "{\"RI\":\"" + g_config.route + "\"}";
        answerOption.push_back('\0');
        return Send(h, answerOption, c.body);
    }
    if (c.name == "err7430") return SendError(h, -7430, "route gone");
    if (c.name == "push") {
        PushScript script;
        if (!ParsePushScript(c.body, &script)) return SendError(h, kUnknownCode, "push script");
        std::string data;
        uint16_t nCommand = BuildPush(script, h.nTransId, &data);
        return Push(nCommand, data) && Send(h, "", "pushed");
    }
    return SendError(h, kUnknownCode, "unknown call " + c.name);
}

void Connection::Serve() {
    for (;;) {
        uint8_t abHeader[peer::kInetHeaderSize];
        if (!peer::RecvAll(m_fd, abHeader, sizeof(abHeader))) return;
        InetHeader h = peer::ReadInetHeader(abHeader);
        std::string option(h.nOptionLength, '\0'), packed(h.nPacked, '\0');
        if (!peer::RecvAll(m_fd, option.data(), option.size()) ||
            !peer::RecvAll(m_fd, packed.data(), packed.size())) {
            return;
        }
        std::string body;
        bool bDecoded;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            bDecoded = m_coder.Decode(packed, h.nCompress, h.nCipher, h.nRaw, &body);
        }
        g_journal.Record(0, std::string(reinterpret_cast<char*>(abHeader), sizeof(abHeader)),
                         option, bDecoded ? body : packed);
        if (!bDecoded) {
            if (!SendError(h, kUnknownCode, "undecodable body")) return;
            continue;
        }
        bool bGoOn = true;
        switch (h.nCommand) {
            case kLoadCommand: {
                const Site& site = g_config.sites[static_cast<size_t>(m_nListener)];
                if (site.nWaitMs > 0) peer::SleepMs(site.nWaitMs);
                std::string answer = peer::InetLoadBody(site.nMax, site.nCur);
                if (g_config.load == "short8") answer.resize(8);
                bGoOn = Send(h, "", answer);
                break;
            }
            case kTouchCommand:
            case kSessionKeyCommand: {
                size_t nWanted = h.nCommand == kTouchCommand ? kTouchBodySize : kSessionKeyBodySize;
                if (body.size() != nWanted) {
                    bGoOn = SendError(h, kUnknownCode, "body size");
                    break;
                }
                std::string answer = ClientAddress();
                if (g_config.touch == "short" ||
                    (g_config.touch == "shortkey" && h.nCommand == kSessionKeyCommand)) {
                    answer.resize(10);
                }
                bGoOn = Send(h, "", answer);
                break;
            }
            case kLoginCommand: {
                if (body.size() != kLoginBodySize) {
                    bGoOn = SendError(h, kUnknownCode, "body size");
                    break;
                }
                std::string id = body.substr(4, 16), password = body.substr(20, 16);
                id.resize(id.find('\0') != std::string::npos ? id.find('\0') : id.size());
                password.resize(password.find('\0') != std::string::npos ? password.find('\0')
                                                                         : password.size());
                if (id != g_config.loginId || password != g_config.password) {
                    bGoOn = SendError(h, kLoginRefused, "login refused");
                    break;
                }
                bGoOn = Send(h, "", ClientAddress());
                break;
            }
            case kInvokeCommand:
                bGoOn = OnInvoke(h, option, body);
                break;
            case kHeartBeatCommand:
                bGoOn = Send(h, "", std::string(1, '\0'));
                break;
            case kCloseCommand:
                Send(h, "", std::string(1, '\0'));
                return;
            default:
                bGoOn = SendError(h, kUnknownCode, "unknown command");
                break;
        }
        if (!bGoOn) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string journal;
    peer::ServerOptions options;
    std::vector<std::string> sites;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        size_t nEq = arg.find('=');
        std::string key = arg.substr(0, nEq);
        std::string value = nEq == std::string::npos ? "" : arg.substr(nEq + 1);
        if (key == "--journal")
            journal = value;
        else if (key == "--packet-key")
            g_config.packetKey = value;
        else if (key == "--load")
            g_config.load = value;
        else if (key == "--listeners")
            options.nListeners = std::max(1, std::atoi(value.c_str()));
        else if (key == "--site")
            sites.push_back(value);
        else if (key == "--touch")
            g_config.touch = value;
        else if (key == "--login-id")
            g_config.loginId = value;
        else if (key == "--password")
            g_config.password = value;
        else if (key == "--route")
            g_config.route = value;
        else if (key == "--push-dump")
            g_config.pushDump = value;
        else if (key == "--idle")
            options.nIdleSeconds = std::atoi(value.c_str());
        else {
            std::fprintf(stderr, "rpc_peer: bad option %s\n", arg.c_str());
            return 2;
        }
    }
    g_config.sites.resize(static_cast<size_t>(options.nListeners));
    for (const std::string& site : sites) {
        if (!ParseSite(site)) {
            std::fprintf(stderr, "rpc_peer: bad site %s\n", site.c_str());
            return 2;
        }
    }
    if (!g_journal.Open(journal)) {
        std::fprintf(stderr, "rpc_peer: cannot write %s\n", journal.c_str());
        return 2;
    }
    int nStatus = peer::RunServer(options, [](int fd, int nListener) {
        Connection connection(fd, nListener);
        connection.Serve();
    });
    std::fflush(stdout);
    _exit(nStatus);
}
