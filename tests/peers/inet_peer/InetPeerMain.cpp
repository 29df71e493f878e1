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
//                        (default 0,0,9,0,0,0,7)
//   --load=normal|compressed|short24|short8|enciphered|oversized
//   --touch=normal|nosig|badsig|short40|short30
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
//   --files=DIR/         root of the file service (InetPeerFiles.h)
//   --file-block=N       its block size (default 1000)
//   --file-fault=LIST    its faults
//   --file-record=DIR/   its answers, one file each
//
// The named calls are listed in InetPeerCalls.h and InetPeerFiles.h.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "crypto/pki/Pki.h"
#include "crypto/symmetric/SessionRender.h"
#include "tests/peers/common/AddressQuery.h"
#include "tests/peers/common/BodyCoder.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/PeerKeys.h"
#include "tests/peers/common/PeerServer.h"
#include "tests/peers/common/RequestJournal.h"
#include "tests/peers/inet_peer/InetPeerCalls.h"
#include "tests/peers/inet_peer/InetPeerFiles.h"

namespace {

using namespace inetpeer;
using peer::InetHeader;

constexpr size_t kSessionParams = 7;
constexpr size_t kMaxLength = 0xFFFF;
constexpr size_t kProposedKeyOffset = 63;
constexpr size_t kProposedKeySize = 16;
constexpr int kSealedKeyCapacity = 4096;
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
    std::string packetKey;
    std::string desKey;
    BYTE abSession[kSessionParams] = {0, 0, 9, 0, 0, 0, 7};
    std::string load = "normal";
    std::string touch = "normal";
    bool bTouchQuery = false;
    std::string exchange = "normal";
    std::string checkacc = "ok";
    std::string password = kDefaultPassword;
    std::string route = "peer-route-1";
    int nSlowMs = 2000;
    std::string query = "56";
    int nQueryPort = kDefaultQueryPort;
    unsigned short nQueryListenerPort = 0;
    peer::KeyPair root;
    peer::KeyPair server;
    bool bKeys = false;
};

Config g_config;
peer::RequestJournal g_journal;
peer::RequestJournal g_answers;

std::string RandomText(size_t n) {
    static const char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device device;
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text.push_back(kChars[device() % 62]);
    return text;
}

// One accepted connection of a family-11 listener.
class Connection {
public:
    Connection(int fd, int nListener) : m_fd(fd), m_nListener(nListener) {
        if (!g_config.packetKey.empty()) m_coder.SetPacketKey(g_config.packetKey);
        if (!g_config.desKey.empty()) m_coder.SetDesKey(g_config.desKey);
    }
    ~Connection() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bClosing = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_slow)
            t.join();
    }

    void Serve();

private:
    bool Send(const InetHeader& request, const std::string& option, const std::string& body,
              int nCompress = 0, int nCipher = -1, uint8_t nFragment = peer::kLastFragment);
    bool SendError(const InetHeader& request, int32_t nCode, const std::string& text);
    bool Push(uint8_t nSubType, uint16_t nCommand, const std::string& body);
    bool OnLoad(const InetHeader& h);
    bool OnTouch(const InetHeader& h, const std::string& body);
    bool OnExchange(const InetHeader& h, const std::string& body);
    bool OnCall(const InetHeader& h, const std::string& option, const std::string& body);
    bool OnCheckAcc(const InetHeader& h, const std::string& body);
    bool OnFileCall(const InetHeader& h, const std::string& name, const std::string& body);
    std::string ClientAddress(uint16_t* pnPort) const;

    int m_fd;
    int m_nListener;
    peer::BodyCoder m_coder;  // used under m_lock once slow calls run
    std::mutex m_lock;        // guards the sends, the coder and m_bClosing
    std::condition_variable m_wake;
    bool m_bClosing = false;
    bool m_bSilent = false;
    std::vector<std::thread> m_slow;
};

bool Connection::Send(const InetHeader& request, const std::string& option, const std::string& body,
                      int nCompress, int nCipher, uint8_t nFragment) {
    InetHeader h;
    h.nTransId = request.nTransId;
    h.nCommand = request.nCommand;
    h.nCompress = static_cast<uint8_t>(nCompress);
    h.nCipher = static_cast<uint8_t>(nCipher < 0 ? request.nCipher : nCipher);
    h.nOptionLength = static_cast<uint8_t>(option.size());
    h.nFragment = nFragment;
    std::string packed;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_coder.Encode(body, nCompress, h.nCipher, &packed)) return false;
    if (packed.size() > kMaxLength || body.size() > kMaxLength) {
        // The 16-bit lengths cannot say it (an echo of 65535 bytes padded by
        // the cipher): an error answer instead of a frame that lies.
        h.nCommand = peer::kErrorCommand;
        h.nCipher = 0;
        h.nOptionLength = 0;
        const std::string error = peer::InetErrorBody(kUnknownCode, "answer too large");
        h.nRaw = h.nPacked = static_cast<uint16_t>(error.size());
        std::string packet = peer::InetPacket(h, "", error);
        return peer::SendAll(m_fd, packet.data(), packet.size());
    }
    h.nRaw = static_cast<uint16_t>(body.size());
    h.nPacked = static_cast<uint16_t>(packed.size());
    std::string packet = peer::InetPacket(h, option, packed);
    g_answers.Record(m_nListener, packet.substr(0, peer::kInetHeaderSize), option, body);
    return peer::SendAll(m_fd, packet.data(), packet.size());
}

bool Connection::SendError(const InetHeader& request, int32_t nCode, const std::string& text) {
    InetHeader h = request;
    h.nCommand = peer::kErrorCommand;
    return Send(h, "", peer::InetErrorBody(nCode, text), 0, 0);
}

bool Connection::Push(uint8_t nSubType, uint16_t nCommand, const std::string& body) {
    InetHeader h;
    h.nTransId = 0;
    h.nCommand = nCommand;
    h.nSubType = nSubType;
    h.nRaw = h.nPacked = static_cast<uint16_t>(body.size());
    std::string packet = peer::InetPacket(h, "", body);
    g_answers.Record(m_nListener, packet.substr(0, peer::kInetHeaderSize), "", body);
    std::lock_guard<std::mutex> lock(m_lock);
    return peer::SendAll(m_fd, packet.data(), packet.size());
}

std::string Connection::ClientAddress(uint16_t* pnPort) const {
    std::string address(16, '\0');
    sockaddr_storage ss = {};
    socklen_t nLen = sizeof(ss);
    *pnPort = 0;
    if (getpeername(m_fd, reinterpret_cast<sockaddr*>(&ss), &nLen) != 0) return address;
    if (ss.ss_family == AF_INET) {
        const auto* p4 = reinterpret_cast<const sockaddr_in*>(&ss);
        std::memcpy(address.data() + 12, &p4->sin_addr, 4);  // ::a.b.c.d
        *pnPort = ntohs(p4->sin_port);
    } else if (ss.ss_family == AF_INET6) {
        const auto* p6 = reinterpret_cast<const sockaddr_in6*>(&ss);
        std::memcpy(address.data(), &p6->sin6_addr, 16);
        *pnPort = ntohs(p6->sin6_port);
    }
    return address;
}

bool Connection::OnLoad(const InetHeader& h) {
    const Site& site = g_config.sites[static_cast<size_t>(m_nListener)];
    if (site.nDelayMs > 0) peer::SleepMs(site.nDelayMs);
    std::string body(kLoadAnswerSize, '\0');
    peer::Put32(reinterpret_cast<uint8_t*>(body.data()) + 1, site.nMax);
    peer::Put32(reinterpret_cast<uint8_t*>(body.data()) + 5, site.nCur);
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

bool Connection::OnTouch(const InetHeader& h, const std::string& body) {
    if (body.size() != kTouchBodySize) return SendError(h, kUnknownCode, "touch body size");
    uint16_t nPort = 0;
    std::string answer = ClientAddress(&nPort);
    answer.append(20, '\0');
    peer::Append32(&answer, static_cast<uint32_t>(std::time(nullptr)));
    const std::string& variant = g_config.touch;
    if (variant != "short40" && variant != "short30") {
        std::string block(reinterpret_cast<const char*>(g_config.abSession), kSessionParams);
        std::string serverKey = g_config.server.PublicBlob();
        std::string sign = peer::SignByRoot(g_config.root, serverKey);
        if (variant == "nosig") sign.clear();
        if (variant == "badsig" && !sign.empty()) sign[sign.size() / 2] ^= 0x01;
        peer::AppendBlock16(&block, serverKey);
        peer::AppendBlock16(&block, sign);
        if (g_config.bTouchQuery) {
            block.push_back(2);
            block += "127.0.0.1," + std::to_string(g_config.nQueryListenerPort);
            block.push_back('\0');
            peer::Append16(&block, nPort);
        }
        peer::AppendBlock16(&answer, block);
    }
    if (variant == "short30") answer.resize(30);
    if (!Send(h, "", answer, 0, 0)) return false;
    // WeakAlgoRirm: the client proposed the packet key the connection uses from now on.
    std::string proposed = body.substr(kProposedKeyOffset, kProposedKeySize);
    if (proposed != std::string(kProposedKeySize, '\0')) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_coder.SetPacketKey(proposed.substr(0, proposed.find('\0')));
    }
    return true;
}

bool Connection::OnExchange(const InetHeader& h, const std::string& body) {
    const std::string& variant = g_config.exchange;
    if (variant == "empty") return Send(h, "", "");
    if (variant == "overflow") {
        std::string answer(1, '\0');
        peer::Append16(&answer, 500);
        answer += "short";
        return Send(h, "", answer);
    }
    // 0, block16 { type, block16 enciphered public key, block16 sealed digest },
    // block16 own address.
    size_t nOffset = 1;
    std::string outer, key, sealed, address;
    size_t nInner = 1;
    if (body.empty() || !peer::ReadBlock16(body, &nOffset, &outer) || outer.empty() ||
        !peer::ReadBlock16(outer, &nInner, &key) || !peer::ReadBlock16(outer, &nInner, &sealed) ||
        !peer::ReadBlock16(body, &nOffset, &address) || address.size() != 16) {
        return SendError(h, kUnknownCode, "key exchange body");
    }
    const int nType = static_cast<uint8_t>(outer[0]);
    if (nType != g_config.server.nType || key.empty() ||
        key.size() > static_cast<size_t>(kPkiPublicBlobArea)) {
        return SendError(h, kUnknownCode, "key exchange type");
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_coder.PacketDecryptUnits(&key)) return false;
    }
    if (!PkiCheckSealedDigest(
            reinterpret_cast<const BYTE*>(key.data()), static_cast<int>(key.size()),
            reinterpret_cast<const BYTE*>(sealed.data()), static_cast<int>(sealed.size()), nType,
            reinterpret_cast<const BYTE*>(g_config.server.privateArea.data()), peer::kSignHashType,
            FALSE)) {
        return SendError(h, kUnknownCode, "key exchange digest");
    }
    const BYTE* p = g_config.abSession;
    const std::string sessionKey =
        RandomText(static_cast<size_t>(TSessionRender::GetKeyLength(p[2], p[1])));
    std::string clientKey = key;
    clientKey.resize(kPkiPublicBlobArea, '\0');
    std::string sealedKey = sessionKey;
    sealedKey.resize(kSealedKeyCapacity, '\0');
    int n = PkiPublicEncrypt(nType, reinterpret_cast<BYTE*>(sealedKey.data()),
                             static_cast<int>(sessionKey.size()), kSealedKeyCapacity,
                             reinterpret_cast<const BYTE*>(clientKey.data()));
    if (n <= 0) return SendError(h, kUnknownCode, "key exchange seal");
    sealedKey.resize(static_cast<size_t>(n));
    std::string inner, answer(1, '\0');
    peer::AppendBlock16(&inner, sealedKey);
    peer::AppendBlock16(&answer, inner);
    if (!Send(h, "", answer)) return false;
    std::lock_guard<std::mutex> lock(m_lock);
    return m_coder.SetSession(p[2], sessionKey, p[4] != 0, p[5] != 0, p[6]);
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

bool Connection::OnFileCall(const InetHeader& h, const std::string& name, const std::string& body) {
    FileReply reply = FileCall(name, body);
    if (reply.bError) return SendError(h, kUnknownCode, reply.errorText);
    for (const FileReply::Packet& packet : reply.packets) {
        if (!Send(h, "", packet.body, 0, -1, packet.nFragment)) return false;
    }
    if (reply.bDrop) shutdown(m_fd, SHUT_RDWR);
    return !reply.bDrop;
}

bool Connection::OnCall(const InetHeader& h, const std::string& option, const std::string& body) {
    const std::string name = option.substr(0, option.find('\0'));
    if (IsFileCall(name)) return OnFileCall(h, name, body);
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
    if (name == "silent") {
        m_bSilent = true;
        return true;
    }
    if (name == "drop") {
        shutdown(m_fd, SHUT_RDWR);
        return false;
    }
    if (name == "push") {
        return Send(h, "", body) && Push(kPushSubType, kPushCommand, "push 201") &&
               Push(kPushSubType, kUnregisteredPush, "push 202");
    }
    return SendError(h, kUnknownCode, "unknown call " + name);
}

void Connection::Serve() {
    if (g_config.sites[static_cast<size_t>(m_nListener)].bRefuse) return;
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
        g_journal.Record(m_nListener,
                         std::string(reinterpret_cast<char*>(abHeader), sizeof(abHeader)), option,
                         bDecoded ? body : packed);
        if (m_bSilent) continue;
        if (!bDecoded) {
            if (!SendError(h, kUnknownCode, "undecodable body")) return;
            continue;
        }
        bool bGoOn = true;
        switch (h.nCommand) {
            case kLoadCommand:
                bGoOn = OnLoad(h);
                break;
            case kTouchCommand:
                bGoOn = OnTouch(h, body);
                break;
            case kKeyExchangeCommand:
                bGoOn = OnExchange(h, body);
                break;
            case kCallCommand:
                bGoOn = OnCall(h, option, body);
                break;
            case kHeartBeatCommand:
                bGoOn = Send(h, "", std::string(1, '\0'));
                break;
            case kCloseCommand:
                Send(h, "", std::string(1, '\0'));
                return;
            case kRedirectCommand:
            case kRedirectNoTouchCommand:
                bGoOn = Send(h, option, body);
                break;
            case kVersionCommand:
                bGoOn = Send(h, "", kVersionText);
                break;
            default:
                bGoOn = SendError(h, kUnknownCode, "unknown command");
                break;
        }
        if (!bGoOn) return;
    }
}

void Serve(int fd, int nListener) {
    if (nListener == g_config.nListeners) {
        peer::ServeAddressQuery(fd, nListener, &g_journal, g_config.query, g_config.nQueryPort);
        return;
    }
    // Answers go out at once, as a quote server sends them: pipelined calls
    // are not held back waiting for the client's delayed acknowledgement.
    int nOne = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof(nOne));
    Connection connection(fd, nListener);
    connection.Serve();
}

bool ParseSession(const std::string& text) {
    int an[kSessionParams];
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d,%d", &an[0], &an[1], &an[2], &an[3], &an[4],
                    &an[5], &an[6]) != static_cast<int>(kSessionParams)) {
        return false;
    }
    for (size_t i = 0; i < kSessionParams; ++i)
        g_config.abSession[i] = static_cast<BYTE>(an[i]);
    return true;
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
    std::string journal, answers, keydir, files, fileFaults, fileRecord;
    uint32_t nFileBlock = 0;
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
        else if (key == "--journal")
            journal = value;
        else if (key == "--answers")
            answers = value;
        else if (key == "--keydir")
            keydir = value;
        else if (key == "--packet-key")
            g_config.packetKey = value;
        else if (key == "--des-key")
            g_config.desKey = value;
        else if (key == "--session" && ParseSession(value))
            continue;
        else if (key == "--load")
            g_config.load = value;
        else if (key == "--touch")
            g_config.touch = value;
        else if (key == "--touch-query")
            g_config.bTouchQuery = true;
        else if (key == "--exchange")
            g_config.exchange = value;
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
        else if (key == "--files")
            files = value;
        else if (key == "--file-block")
            nFileBlock = static_cast<uint32_t>(std::atol(value.c_str()));
        else if (key == "--file-fault")
            fileFaults = value;
        else if (key == "--file-record")
            fileRecord = value;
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
    if (!ConfigureFiles(files, nFileBlock, fileFaults, fileRecord)) {
        std::fprintf(stderr, "inet_peer: bad file fault %s\n", fileFaults.c_str());
        return 2;
    }
    if (keydir.empty() || !peer::LoadOrMakeRootKeys(keydir, &g_config.root) ||
        !peer::LoadOrMakeKeyPair(keydir,
                                 "server-" + std::to_string(g_config.abSession[0]) + "-" +
                                     std::to_string(g_config.abSession[1]),
                                 g_config.abSession[0], g_config.abSession[1], &g_config.server)) {
        std::fprintf(stderr, "inet_peer: no keys (--keydir)\n");
        return 2;
    }
    for (auto [pJournal, pPath] :
         {std::pair{&g_journal, &journal}, std::pair{&g_answers, &answers}}) {
        if (!pJournal->Open(*pPath)) {
            std::fprintf(stderr, "inet_peer: cannot write %s\n", pPath->c_str());
            return 2;
        }
    }
    options.nListeners = g_config.nListeners + 1;
    // The touch names the query listener, whose port is known only once it
    // listens.
    options.onPorts = [](const std::vector<int>& ports) {
        g_config.nQueryListenerPort = static_cast<unsigned short>(ports.back());
    };
    int nStatus = peer::RunServer(options, [](int fd, int nListener) { Serve(fd, nListener); });
    std::fflush(stdout);
    _exit(nStatus);
}
