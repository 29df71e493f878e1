#include "tests/peers/common/InetSession.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>

#include "crypto/pki/Pki.h"
#include "crypto/symmetric/SessionRender.h"
#include "tests/peers/common/PeerServer.h"

namespace peer {
namespace {

constexpr size_t kMaxLength = 0xFFFF;
constexpr size_t kProposedKeyOffset = 63;
constexpr size_t kProposedKeySize = 16;
constexpr int kSealedKeyCapacity = 4096;

std::string RandomText(size_t n) {
    static const char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device device;
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text.push_back(kChars[device() % 62]);
    return text;
}

}  // namespace

bool ParseSessionParams(const std::string& text, uint8_t* pabSession) {
    int an[kSessionParams];
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d,%d", &an[0], &an[1], &an[2], &an[3], &an[4],
                    &an[5], &an[6]) != static_cast<int>(kSessionParams)) {
        return false;
    }
    for (size_t i = 0; i < kSessionParams; ++i)
        pabSession[i] = static_cast<uint8_t>(an[i]);
    return true;
}

bool LoadSessionKeys(const std::string& keydir, InetSessionConfig* pConfig) {
    const uint8_t* p = pConfig->abSession;
    return !keydir.empty() && LoadOrMakeRootKeys(keydir, &pConfig->root) &&
           LoadOrMakeKeyPair(keydir, "server-" + std::to_string(p[0]) + "-" + std::to_string(p[1]),
                             p[0], p[1], &pConfig->server) &&
           (pConfig->touch != "otherkey" ||
            LoadOrMakeKeyPair(keydir, "other-root", kRootKeyType, kDefaultKeySizeIndex,
                              &pConfig->otherRoot));
}

bool TakeSessionOption(const std::string& key, const std::string& value, InetSessionFiles* pFiles,
                       InetSessionConfig* pConfig) {
    if (key == "--journal")
        pFiles->journal = value;
    else if (key == "--answers")
        pFiles->answers = value;
    else if (key == "--keydir")
        pFiles->keydir = value;
    else if (key == "--packet-key")
        pConfig->packetKey = value;
    else if (key == "--des-key")
        pConfig->desKey = value;
    else if (key == "--touch")
        pConfig->touch = value;
    else if (key != "--session" || !ParseSessionParams(value, pConfig->abSession))
        return false;
    return true;
}

bool OpenSession(const char* pszProgram, const InetSessionFiles& files,
                 InetSessionConfig* pConfig) {
    if (!LoadSessionKeys(files.keydir, pConfig)) {
        std::fprintf(stderr, "%s: no keys (--keydir)\n", pszProgram);
        return false;
    }
    for (auto [pJournal, pPath] : {std::pair{&pConfig->journal, &files.journal},
                                   std::pair{&pConfig->answers, &files.answers}}) {
        if (!pJournal->Open(*pPath)) {
            std::fprintf(stderr, "%s: cannot write %s\n", pszProgram, pPath->c_str());
            return false;
        }
    }
    return true;
}

InetConnection::InetConnection(int fd, int nListener, InetSessionConfig& config)
    : m_fd(fd), m_nListener(nListener), m_config(config) {
    if (!config.packetKey.empty()) m_coder.SetPacketKey(config.packetKey);
    if (!config.desKey.empty()) m_coder.SetDesKey(config.desKey);
}

uint32_t InetConnection::ServerTime() const {
    return static_cast<uint32_t>(std::time(nullptr));
}

bool InetConnection::Send(const InetHeader& request, const std::string& option,
                          const std::string& body, int nCompress, int nCipher, uint8_t nFragment) {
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
        h.nCommand = kErrorCommand;
        h.nCipher = 0;
        h.nOptionLength = 0;
        const std::string error = InetErrorBody(kUnknownCode, "answer too large");
        h.nRaw = h.nPacked = static_cast<uint16_t>(error.size());
        std::string packet = InetPacket(h, "", error);
        return SendAll(m_fd, packet.data(), packet.size());
    }
    h.nRaw = static_cast<uint16_t>(body.size());
    h.nPacked = static_cast<uint16_t>(packed.size());
    std::string packet = InetPacket(h, option, packed);
    m_config.answers.Record(m_nListener, packet.substr(0, kInetHeaderSize), option, body);
    return SendAll(m_fd, packet.data(), packet.size());
}

bool InetConnection::SendError(const InetHeader& request, int32_t nCode, const std::string& text) {
    InetHeader h = request;
    h.nCommand = kErrorCommand;
    return Send(h, "", InetErrorBody(nCode, text), 0, 0);
}

bool InetConnection::SendLoad(const InetHeader& request, uint32_t nMax, uint32_t nCur) {
    return Send(request, "", InetLoadBody(nMax, nCur), 0, 0);
}

bool InetConnection::Push(uint8_t nSubType, uint16_t nCommand, const std::string& body) {
    InetHeader h;
    h.nTransId = 0;
    h.nCommand = nCommand;
    h.nSubType = nSubType;
    h.nRaw = h.nPacked = static_cast<uint16_t>(body.size());
    std::string packet = InetPacket(h, "", body);
    m_config.answers.Record(m_nListener, packet.substr(0, kInetHeaderSize), "", body);
    std::lock_guard<std::mutex> lock(m_lock);
    return SendAll(m_fd, packet.data(), packet.size());
}

std::string InetConnection::ClientAddress(uint16_t* pnPort) const {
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

bool InetConnection::OnTouch(const InetHeader& h, const std::string& body) {
    if (body.size() != kTouchBodySize) return SendError(h, kUnknownCode, "touch body size");
    uint16_t nPort = 0;
    std::string answer = ClientAddress(&nPort);
    answer.append(20, '\0');
    Append32(&answer, ServerTime());
    const std::string& variant = m_config.touch;
    if (variant != "short40" && variant != "short30") {
        std::string block(reinterpret_cast<const char*>(m_config.abSession), kSessionParams);
        std::string serverKey = m_config.server.PublicBlob();
        std::string sign =
            SignByRoot(variant == "otherkey" ? m_config.otherRoot : m_config.root, serverKey);
        if (variant == "nosig") sign.clear();
        if (variant == "badsig" && !sign.empty()) sign[sign.size() / 2] ^= 0x01;
        AppendBlock16(&block, serverKey);
        AppendBlock16(&block, sign);
        if (m_config.nQueryListenerPort != 0) {
            block.push_back(2);
            block += "127.0.0.1," + std::to_string(m_config.nQueryListenerPort);
            block.push_back('\0');
            Append16(&block, nPort);
        }
        AppendBlock16(&answer, block);
    }
    if (variant == "short30") answer.resize(30);
    // A session from before the answer goes out: the client may act on the
    // answer (and its test drop the connection) before this thread runs on.
    OnTouched();
    if (!Send(h, "", answer, 0, 0)) return false;
    // The client proposed the packet key the connection uses from now on.
    std::string proposed = body.substr(kProposedKeyOffset, kProposedKeySize);
    if (proposed != std::string(kProposedKeySize, '\0')) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_coder.SetPacketKey(proposed.substr(0, proposed.find('\0')));
    }
    return true;
}

bool InetConnection::OnExchange(const InetHeader& h, const std::string& body) {
    const std::string& variant = m_config.exchange;
    if (variant == "empty") return Send(h, "", "");
    if (variant == "overflow") {
        std::string answer(1, '\0');
        Append16(&answer, 500);
        answer += "short";
        return Send(h, "", answer);
    }
    // 0, block16 { type, block16 enciphered public key, block16 sealed digest },
    // block16 own address.
    size_t nOffset = 1;
    std::string outer, key, sealed, address;
    size_t nInner = 1;
    if (body.empty() || !ReadBlock16(body, &nOffset, &outer) || outer.empty() ||
        !ReadBlock16(outer, &nInner, &key) || !ReadBlock16(outer, &nInner, &sealed) ||
        !ReadBlock16(body, &nOffset, &address) || address.size() != 16) {
        return SendError(h, kUnknownCode, "key exchange body");
    }
    const KeyPair& server = m_config.server;
    const int nType = static_cast<uint8_t>(outer[0]);
    if (nType != server.nType || key.empty() ||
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
            reinterpret_cast<const BYTE*>(server.privateArea.data()), kSignHashType, FALSE)) {
        return SendError(h, kUnknownCode, "key exchange digest");
    }
    const uint8_t* p = m_config.abSession;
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
    AppendBlock16(&inner, sealedKey);
    AppendBlock16(&answer, inner);
    if (!Send(h, "", answer)) return false;
    std::lock_guard<std::mutex> lock(m_lock);
    return m_coder.SetSession(p[2], sessionKey, p[4] != 0, p[5] != 0, p[6]);
}

void InetConnection::Serve() {
    for (;;) {
        uint8_t abHeader[kInetHeaderSize];
        if (!RecvAll(m_fd, abHeader, sizeof(abHeader))) return;
        InetHeader h = ReadInetHeader(abHeader);
        std::string option(h.nOptionLength, '\0'), packed(h.nPacked, '\0');
        if (!RecvAll(m_fd, option.data(), option.size()) ||
            !RecvAll(m_fd, packed.data(), packed.size())) {
            return;
        }
        std::string body;
        bool bDecoded;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            bDecoded = m_coder.Decode(packed, h.nCompress, h.nCipher, h.nRaw, &body);
        }
        m_config.journal.Record(m_nListener,
                                std::string(reinterpret_cast<char*>(abHeader), sizeof(abHeader)),
                                option, bDecoded ? body : packed);
        if (m_bSilent) continue;
        if (!bDecoded) {
            if (!SendError(h, kUnknownCode, "undecodable body")) return;
            continue;
        }
        bool bGoOn = true;
        switch (h.nCommand) {
            case kTouchCommand:
                bGoOn = OnTouch(h, body);
                break;
            case kKeyExchangeCommand:
                bGoOn = OnExchange(h, body);
                break;
            case kHeartBeatCommand:
                bGoOn = Send(h, "", std::string(1, '\0'));
                break;
            case kCloseCommand:
                Send(h, "", std::string(1, '\0'));
                return;
            default:
                bGoOn = OnRequest(h, option, body);
                break;
        }
        if (!bGoOn) return;
    }
}

}  // namespace peer
