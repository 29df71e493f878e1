// trading_peer over real loopback sockets, spoken to with the peers' own
// family-14 frames: the load probes and their variants, the server
// information of step 3002 with its tags and signature, the key negotiation
// of step 3005 and the session cipher after it, the heartbeat and errors.
#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <map>

#include "crypto/pki/Pki.h"
#include "crypto/symmetric/SessionRender.h"
#include "tests/peers/common/AddressQuery.h"
#include "tests/peers/common/TagArea.h"
#include "tests/peers/common/TradingClient.h"
#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "tests/peers/trading_peer/TradingPeerData.h"
#include "tests/support/TestCerts.h"
#include "tests/support/TradingPeer.h"

namespace {

using namespace tradingpeer;
using peer::InetClient;
using peer::TradingAnswer;
using peer::TradingClient;

constexpr const char* kTradingPacketKey = "trade pkt k13";

uint32_t TradingAt32(const std::string& s, size_t nOffset) {
    return peer::Get32(reinterpret_cast<const uint8_t*>(s.data()) + nOffset);
}

uint16_t At16(const std::string& s, size_t nOffset) {
    return peer::Get16(reinterpret_cast<const uint8_t*>(s.data()) + nOffset);
}

class TradingPeerTest : public testing::Test {
protected:
    bool StartAndConnect(std::vector<std::string> options, int nListeners = 1) {
        options.push_back(std::string("--packet-key=") + kTradingPacketKey);
        if (!m_peer.Start(options, nListeners)) return false;
        m_client.Coder().SetPacketKey(kTradingPacketKey);
        return m_client.Connect(m_peer.Port());
    }
    TradingAnswer Call(uint16_t nCommand, const std::string& option, const std::string& body,
                       int nCipher = 0) {
        TradingAnswer answer;
        uint32_t nId = m_client.Send(nCommand, option, body, false, nCipher);
        EXPECT_NE(nId, 0u);
        EXPECT_TRUE(m_client.Receive(&answer));
        EXPECT_EQ(answer.header.nTransId, nId);
        return answer;
    }
    // The body of a step answered under the packet key (whole units).
    std::string Deciphered(const TradingAnswer& answer) {
        std::string body = answer.body;
        peer::BodyCoder coder;
        coder.SetPacketKey(kTradingPacketKey);
        EXPECT_TRUE(coder.PacketDecryptUnits(&body));
        return body;
    }

    TradingPeer m_peer;
    TradingClient m_client;
};

TEST_F(TradingPeerTest, LoadProbesFollowTheSiteScript) {
    struct Case {
        const char* pszSite;
        uint16_t nCommand;
        uint16_t nAnswer;
        size_t nSize;
        uint32_t nThird;  // flags (3000) or back-end delay (3010)
        bool bZlib;
    };
    const Case cases[] = {
        {"*,cur=5,max=50,flags=2,size=88", 3000, 3000, 88, 2, false},
        {"*,cur=5,max=50,flags=1,size=89,answer=1,host=tunnel.example,mode=3,sw=101", 3000, 3100,
         89, 1, false},
        {"*,cur=5,max=50,delay=0xFFFFFFFF,size=93,answer=2,zlib", 3000, 3130, 93, 0, true},
        {"*,cur=5,max=50,size=8", 3000, 3000, 8, 0, false},
        {"*,cur=5,max=50,delay=40,flags=2,size=93,answer=1", 3010, 3101, 93, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSite);
        TradingPeer peerProcess;
        ASSERT_TRUE(peerProcess.Start({std::string("--site=") + c.pszSite}));
        TradingClient client;
        ASSERT_TRUE(client.Connect(peerProcess.Port()));
        ASSERT_NE(client.Send(c.nCommand, "", std::string(48, '\0')), 0u);
        TradingAnswer answer;
        ASSERT_TRUE(client.Receive(&answer));
        EXPECT_EQ(answer.header.nCommand, c.nAnswer);
        EXPECT_EQ(answer.header.bZlib, c.bZlib);
        ASSERT_EQ(answer.body.size(), c.nSize);
        EXPECT_EQ(TradingAt32(answer.body, 0), 5u);
        if (c.nSize < 12) continue;
        EXPECT_EQ(TradingAt32(answer.body, 4), 50u);
        EXPECT_EQ(TradingAt32(answer.body, 8), c.nThird);
        if (c.nSize < 89) continue;
        if (c.nCommand == 3000 && c.nSize == 89) {
            EXPECT_STREQ(answer.body.c_str() + 50, "tunnel.example");
            EXPECT_EQ(TradingAt32(answer.body, 82), 3u);
            EXPECT_EQ(answer.body.substr(86, 3), std::string("\x01\x00\x01", 3));
        }
        if (c.nSize < 93) continue;
        // Offset 105 of the answer: the back-end delay (3000) or the tunnel
        // report bit (3010).
        EXPECT_EQ(TradingAt32(answer.body, 89), c.nCommand == 3000 ? 0xFFFFFFFFu : 1u);
    }
}

struct ServerInfo {
    std::string fixed;
    std::map<uint8_t, std::string> tags;
};

bool ReadServerInfo(const std::string& body, ServerInfo* p) {
    if (body.size() < kInfoAnswerFixed) return false;
    p->fixed = body.substr(0, kInfoAnswerFixed);
    return TradingAt32(body, 40) == body.size() - kInfoAnswerFixed &&
           peer::ParseTagArea(body.substr(kInfoAnswerFixed), &p->tags);
}

std::string TradingInfoRequest(bool bShort) {
    std::string body(bShort ? kInfoShortRequest : kInfoRequestFixed, '\0');
    body[0] = 27;
    if (bShort) return body;
    std::string tags =
        peer::BuildTagArea({{4, std::string("\xa8\x03\0\0", 4)}, {7, "\xf9\x01\0\0"}});
    peer::Put32(reinterpret_cast<uint8_t*>(body.data()) + 88, static_cast<uint32_t>(tags.size()));
    return body + tags;
}

TEST_F(TradingPeerTest, ServerInfoCarriesSignedKeyAndTags) {
    ASSERT_TRUE(StartAndConnect({"--caps=0x2040", "--scntr", "--session=0,2,10,0,1,1,5"}));
    for (bool bShort : {true, false}) {
        TradingAnswer answer = Call(kServerInfoCommand, "", TradingInfoRequest(bShort));
        EXPECT_EQ(answer.header.nCipher, 0);
        ServerInfo info;
        ASSERT_TRUE(ReadServerInfo(Deciphered(answer), &info));
        EXPECT_EQ(info.fixed.substr(0, 4), std::string("\x7f\0\0\x01", 4));
        EXPECT_EQ(At16(info.fixed, 4), kBranchId);
        EXPECT_STREQ(info.fixed.c_str() + 6, kServerName);
        EXPECT_EQ(info.fixed[17], 2);
        EXPECT_EQ(info.fixed[26], 10);
        EXPECT_EQ(info.fixed[28], 1 | 2 | 4);
        EXPECT_EQ(info.fixed[29], 5);
        EXPECT_EQ(At16(info.fixed, 30), 0x2040);
        EXPECT_EQ(TradingAt32(info.fixed, 36), kSessionValue);
        EXPECT_EQ(info.tags[3], "127.0.0.1," + std::to_string(m_peer.QueryPort()));
        EXPECT_EQ(info.tags[6], KeyedPeer::ServerKeys().PublicBlob());
        peer::KeyPair root = KeyedPeer::RootKeys();
        EXPECT_TRUE(PkiVerifyDigest(reinterpret_cast<const BYTE*>(info.tags[6].data()),
                                    static_cast<int>(info.tags[6].size()),
                                    reinterpret_cast<const BYTE*>(info.tags[29].data()),
                                    static_cast<int>(info.tags[29].size()), root.nType,
                                    reinterpret_cast<const BYTE*>(root.publicArea.data()), 7,
                                    FALSE));
        ASSERT_EQ(info.tags[7].size(), 3 * kRecordSize);
        EXPECT_EQ(info.tags[7].substr(18, 8), std::string("60\0\0\0\0\0\0", 8));
        EXPECT_EQ(info.tags[7].substr(kRecordSize + 18, 8), std::string("600\0\0\0\0\0", 8));
        EXPECT_EQ(info.tags[7].substr(2 * kRecordSize + 18, 8), "60000001");
        EXPECT_EQ(info.tags[4].size(), 2 * kRecordSize);
        EXPECT_EQ(info.tags[5].size(), kNameRecordSize);
        EXPECT_EQ(info.tags[48].size(), 18u);
        EXPECT_EQ(TradingAt32(info.tags[33], 0), 936u);
        EXPECT_EQ(info.tags.count(28), 0u);
    }
    // A request whose tag area length does not match is refused with 4200.
    std::string bad = TradingInfoRequest(false);
    bad[88] = 1;
    TradingAnswer refused = Call(kServerInfoCommand, "", bad);
    EXPECT_EQ(refused.header.nCommand, peer::kF14ErrorCommand);
}

TEST_F(TradingPeerTest, ServerInfoVariants) {
    peer::KeyPair root = KeyedPeer::RootKeys();
    for (const char* pszVariant : {"nosig", "badsig", "zip", "short40", "tagbeyond"}) {
        SCOPED_TRACE(pszVariant);
        TradingPeer peerProcess;
        ASSERT_TRUE(peerProcess.Start({std::string("--info=") + pszVariant,
                                       std::string("--packet-key=") + kTradingPacketKey}));
        TradingClient client;
        ASSERT_TRUE(client.Connect(peerProcess.Port()));
        ASSERT_NE(client.Send(kServerInfoCommand, "", TradingInfoRequest(true)), 0u);
        TradingAnswer answer;
        ASSERT_TRUE(client.Receive(&answer));
        std::string body = Deciphered(answer);
        const std::string variant = pszVariant;
        if (variant == "short40") {
            EXPECT_EQ(body.size(), 40u);
            continue;
        }
        ServerInfo info;
        if (variant == "tagbeyond") {
            EXPECT_FALSE(ReadServerInfo(body, &info));
            EXPECT_GT(TradingAt32(body, 40), body.size() - kInfoAnswerFixed);
            continue;
        }
        ASSERT_TRUE(ReadServerInfo(body, &info));
        if (variant == "nosig") {
            EXPECT_EQ(info.tags.count(29), 0u);
        }
        if (variant == "badsig") {
            EXPECT_FALSE(PkiVerifyDigest(reinterpret_cast<const BYTE*>(info.tags[6].data()),
                                         static_cast<int>(info.tags[6].size()),
                                         reinterpret_cast<const BYTE*>(info.tags[29].data()),
                                         static_cast<int>(info.tags[29].size()), root.nType,
                                         reinterpret_cast<const BYTE*>(root.publicArea.data()), 7,
                                         FALSE));
        }
        if (variant == "zip") {
            const std::string& zip = info.tags[28];
            ASSERT_GT(zip.size(), 30u);
            EXPECT_EQ(zip.substr(0, 4), "PK\x03\x04");
            EXPECT_NE(zip.find("patched"), std::string::npos);
        }
    }
}

// The 3005 body: addresses and versions, the key block of the client's
// public key (whole 8-byte units Blowfish-enciphered), the digests and,
// with the extended body, the tag area with tag 3 the sealed digest.
std::string KeyRequest(const std::string& publicBlob, const std::string& sealed, size_t nForm) {
    std::string body(kKeyRequestScntr, '\0');
    body[10] = 40;
    if (!publicBlob.empty()) {
        peer::Put32(reinterpret_cast<uint8_t*>(body.data()) + 16, 1);
        peer::Put16(reinterpret_cast<uint8_t*>(body.data()) + 20,
                    static_cast<uint16_t>(publicBlob.size()));
        std::string key = publicBlob;
        CBlowfish blowfish(kTradingPacketKey, 13);
        blowfish.Encrypt(key.data(), static_cast<int>(key.size() / 8 * 8));
        body.replace(22, key.size(), key);
    }
    if (nForm == kKeyRequestPlain) return body.substr(0, kKeyRequestPlain);
    if (nForm == kKeyRequestScntr) return body;
    std::string tags = peer::BuildTagArea({{0, std::string("broker\0", 7)},
                                           {1, std::string("qim\0", 4)},
                                           {3, sealed},
                                           {17, std::string(18, '\0')}});
    std::string length;
    peer::Append32(&length, static_cast<uint32_t>(tags.size()));
    return body + length + tags;
}

TEST_F(TradingPeerTest, KeyNegotiationKeysTheSessionCipher) {
    struct Case {
        std::vector<std::string> options;
        size_t nForm;
    };
    const Case cases[] = {{{}, kKeyRequestPlain},
                          {{"--scntr"}, kKeyRequestScntr},
                          {{"--scntr", "--caps=0x840"}, kKeyRequestExtended}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nForm);
        TradingPeer peerProcess;
        std::vector<std::string> options = c.options;
        options.push_back(std::string("--packet-key=") + kTradingPacketKey);
        options.push_back("--session=0,2,10,0,1,0,5");
        ASSERT_TRUE(peerProcess.Start(options));
        TradingClient client;
        client.Coder().SetPacketKey(kTradingPacketKey);
        ASSERT_TRUE(client.Connect(peerProcess.Port()));

        std::string pub(kPkiPublicBlobArea, '\0'), pri(kPkiPrivateBlobArea, '\0');
        ASSERT_EQ(PkiGenerateKeyPair(reinterpret_cast<BYTE*>(pub.data()),
                                     reinterpret_cast<BYTE*>(pri.data()), 0,
                                     peer::kDefaultKeySizeIndex, FALSE, FALSE),
                  0);
        const std::string blob = pub.substr(
            0, static_cast<size_t>(PkiGetKeyBlobSize(0, peer::kDefaultKeySizeIndex, TRUE)));
        std::string server = KeyedPeer::ServerKeys().publicArea;
        std::string sealed(1024, '\0');
        int nSealed =
            PkiSealDigest(reinterpret_cast<const BYTE*>(blob.data()), static_cast<int>(blob.size()),
                          reinterpret_cast<BYTE*>(sealed.data()), 1024, 0,
                          reinterpret_cast<const BYTE*>(server.data()), 7, FALSE);
        ASSERT_GT(nSealed, 0);
        sealed.resize(static_cast<size_t>(nSealed));

        ASSERT_NE(client.Send(kKeyExchangeCommand, std::string("\x07\x00", 2),
                              KeyRequest(blob, sealed, c.nForm)),
                  0u);
        TradingAnswer answer;
        ASSERT_TRUE(client.Receive(&answer));
        ASSERT_EQ(answer.header.nCommand, kKeyExchangeCommand);
        peer::BodyCoder coder;
        coder.SetPacketKey(kTradingPacketKey);
        std::string body = answer.body;
        ASSERT_TRUE(coder.PacketDecryptUnits(&body));
        const size_t nKey = At16(body, 0);
        ASSERT_GT(nKey, 0u);
        ASSERT_LE(nKey, kKeyBlockSize);
        std::string key = body.substr(2, nKey);
        key.resize(4096, '\0');
        int n = PkiPrivateDecrypt(0, reinterpret_cast<BYTE*>(key.data()), static_cast<int>(nKey),
                                  4096, reinterpret_cast<const BYTE*>(pri.data()));
        ASSERT_EQ(n, TSessionRender::GetKeyLength(10, 0));
        std::map<uint8_t, std::string> sections;
        ASSERT_EQ(TradingAt32(body, kKeyAnswerSections), body.size() - kKeyAnswerSections - 4);
        ASSERT_TRUE(peer::ParseTagArea(body.substr(kKeyAnswerSections + 4), &sections));
        const bool bSecond = c.nForm == kKeyRequestExtended;
        // The login dictionaries in their binary form: type 0 as section 15
        // (and 35 with bit 11), type 1 as 18 (36 with bit 11).
        PeerDict login, aux;
        ASSERT_TRUE(LoadPeerDict(QIM_PEER_FIXTURES "/trading_login_dict.xml", &login));
        ASSERT_TRUE(LoadPeerDict(QIM_PEER_FIXTURES "/trading_aux_dict.xml", &aux));
        EXPECT_EQ(sections[15], login.binary);
        EXPECT_EQ(sections[bSecond ? 36 : 18], aux.binary);
        EXPECT_EQ(sections.count(bSecond ? 18 : 36), 0u);
        if (bSecond) {
            EXPECT_EQ(sections[35], login.binary);
        }

        // The session cipher carries the next request.
        ASSERT_TRUE(
            client.Coder().SetSession(10, key.substr(0, static_cast<size_t>(n)), true, false, 5));
        ASSERT_NE(client.Send(kHeartBeatCommand, "", std::string(kHeartBeatBody, '\x01'), true, 1),
                  0u);
        ASSERT_TRUE(client.Receive(&answer));
        EXPECT_EQ(answer.header.nCommand, kHeartBeatCommand);
        EXPECT_EQ(peerProcess.Journal().back().body, std::string(kHeartBeatBody, '\x01'));
        // Answers of the login sequence come back under the cipher of their
        // request.
        ASSERT_NE(client.Send(kDictInfoCommand, std::string(4, '\0'),
                              std::string(kDictInfoBody, '\0'), true, 1),
                  0u);
        ASSERT_TRUE(client.Receive(&answer));
        EXPECT_EQ(answer.header.nCommand, kDictInfoCommand);
        EXPECT_EQ(answer.header.nCipher, 1);
        EXPECT_TRUE(answer.header.bZlib);
        ASSERT_GT(answer.body.size(), 12u);
        EXPECT_TRUE(peer::ParseTagArea(answer.body.substr(12), &sections));
    }
}

TEST_F(TradingPeerTest, KeyNegotiationRefusalsAndVariants) {
    ASSERT_TRUE(StartAndConnect({"--scntr"}));
    // 570 bytes where 586 are due, and a key block longer than its field.
    EXPECT_EQ(Call(kKeyExchangeCommand, std::string(2, '\0'), KeyRequest("", "", kKeyRequestPlain))
                  .header.nCommand,
              peer::kF14ErrorCommand);
    std::string oversized = KeyRequest("", "", kKeyRequestScntr);
    peer::Put32(reinterpret_cast<uint8_t*>(oversized.data()) + 16, 1);
    peer::Put16(reinterpret_cast<uint8_t*>(oversized.data()) + 20, 600);
    EXPECT_EQ(Call(kKeyExchangeCommand, std::string(2, '\0'), oversized).header.nCommand,
              peer::kF14ErrorCommand);

    for (const char* pszVariant : {"k600", "sbeyond"}) {
        SCOPED_TRACE(pszVariant);
        TradingPeer peerProcess;
        ASSERT_TRUE(peerProcess.Start({std::string("--exchange=") + pszVariant,
                                       std::string("--packet-key=") + kTradingPacketKey}));
        TradingClient client;
        ASSERT_TRUE(client.Connect(peerProcess.Port()));
        ASSERT_NE(client.Send(kKeyExchangeCommand, std::string(2, '\0'),
                              KeyRequest("", "", kKeyRequestPlain)),
                  0u);
        TradingAnswer answer;
        ASSERT_TRUE(client.Receive(&answer));
        std::string body = Deciphered(answer);
        if (std::string(pszVariant) == "k600") {
            EXPECT_EQ(At16(body, 0), 600);
        } else {
            EXPECT_GT(TradingAt32(body, kKeyAnswerSections), body.size() - kKeyAnswerSections - 4);
        }
    }
}

TEST_F(TradingPeerTest, HeartBeatErrorsAndAddressQuery) {
    ASSERT_TRUE(StartAndConnect({"--query=34"}));
    EXPECT_EQ(Call(kHeartBeatCommand, "", std::string(kHeartBeatBody, '\0')).header.nCommand,
              kHeartBeatCommand);
    TradingAnswer error = Call(kHeartBeatCommand, "", std::string(16, '\0'));
    EXPECT_EQ(error.header.nCommand, peer::kF14ErrorCommand);
    error = Call(4100, "", "command");
    ASSERT_EQ(error.header.nCommand, peer::kF14ErrorCommand);
    // The code at packet offset 32 and the text at 38.
    EXPECT_EQ(static_cast<int32_t>(TradingAt32(error.body, 16)), kUnknownCode);
    EXPECT_STREQ(error.body.c_str() + 22, "unknown command");

    InetClient query;
    ASSERT_TRUE(query.Connect(m_peer.QueryPort()));
    std::string request(16, '\0');
    peer::F14Request h;
    h.nKind = 12;
    h.nPacked = h.nRaw = 6;
    h.nCommand = peer::kAddressQueryCommand;
    peer::WriteF14Request(reinterpret_cast<uint8_t*>(request.data()), h);
    request[12] = 1;
    ASSERT_TRUE(query.SendBytes(request));
    std::string answer;
    ASSERT_TRUE(query.RecvBytes(16 + 9, &answer));
    EXPECT_EQ(answer.substr(16), "127.0.0.1");
    EXPECT_EQ(m_peer.Journal().back().nListener, 1);

    // Unsolicited packets on request, whole and short.
    for (uint16_t nCommand : {kNoticePush, kJobPush, kTaggedPush}) {
        for (bool bShort : {false, true}) {
            ASSERT_NE(m_client.Send(nCommand, "", bShort ? "short" : ""), 0u);
            TradingAnswer push;
            ASSERT_TRUE(m_client.Receive(&push));
            EXPECT_EQ(push.header.nTransId, 0u);
            EXPECT_EQ(push.header.nCommand, nCommand);
            if (bShort) {
                EXPECT_EQ(push.body.size(), kShortPush);
            } else if (nCommand == kNoticePush) {
                ASSERT_EQ(push.body.size(), 48u);
                EXPECT_EQ(TradingAt32(push.body, 13), 13u);
                EXPECT_EQ(At16(push.body, 33), 33u);
                EXPECT_STREQ(push.body.c_str() + 35, kNoticeText);
            } else if (nCommand == kTaggedPush) {
                std::map<uint8_t, std::string> tags;
                EXPECT_EQ(TradingAt32(push.body, 0), 0u);
                ASSERT_EQ(TradingAt32(push.body, 12), push.body.size() - 16);
                ASSERT_TRUE(peer::ParseTagArea(push.body.substr(16), &tags));
                EXPECT_STREQ(tags[0].c_str(), kTaggedText);
            }
        }
    }

    TradingPeer silent;
    ASSERT_TRUE(silent.Start({"--silent-heartbeat"}));
    TradingClient client;
    ASSERT_TRUE(client.Connect(silent.Port()));
    ASSERT_NE(client.Send(kHeartBeatCommand, "", std::string(kHeartBeatBody, '\0')), 0u);
    client.SetWaitMs(300);
    TradingAnswer none;
    EXPECT_FALSE(client.Receive(&none));
}

TEST_F(TradingPeerTest, TlsListenerSpeaksTheSameProtocol) {
    ScratchDir certs;
    ASSERT_TRUE(TestCerts::Make(certs.Path()));
    ASSERT_TRUE(m_peer.Start({"--tls=" + certs / "good.pem" + "," + certs / "good.key",
                              "--site=0,cur=3,max=30,size=88"}));
    InetClient tcp;
    ASSERT_TRUE(tcp.Connect(m_peer.Port(2)));
    SSL_CTX* pContext = SSL_CTX_new(TLS_client_method());
    ASSERT_NE(pContext, nullptr);
    ASSERT_EQ(SSL_CTX_load_verify_locations(pContext, (certs / "ca.pem").c_str(), nullptr), 1);
    SSL_CTX_set_verify(pContext, SSL_VERIFY_PEER, nullptr);
    SSL* pSsl = SSL_new(pContext);
    SSL_set_fd(pSsl, tcp.Fd());
    SSL_set1_host(pSsl, "127.0.0.1");
    ASSERT_EQ(SSL_connect(pSsl), 1);

    std::string request(peer::kF14RequestHeaderSize, '\0');
    peer::F14Request h;
    h.nTransId = 9;
    h.nCommand = kSiteLoadCommand;
    h.nPacked = h.nRaw = 48;
    peer::WriteF14Request(reinterpret_cast<uint8_t*>(request.data()), h);
    request += std::string(48, '\0');
    size_t nDone = 0;
    ASSERT_EQ(SSL_write_ex(pSsl, request.data(), request.size(), &nDone), 1);
    std::string answer(16 + 88, '\0');
    for (size_t nRead = 0, n = 0; nRead < answer.size(); nRead += n)
        ASSERT_EQ(SSL_read_ex(pSsl, answer.data() + nRead, answer.size() - nRead, &n), 1);
    peer::F14Answer a = peer::ReadF14Answer(reinterpret_cast<const uint8_t*>(answer.data()));
    EXPECT_EQ(a.nTransId, 9u);
    EXPECT_EQ(a.nCommand, kSiteLoadCommand);
    EXPECT_EQ(TradingAt32(answer, 16), 3u);
    EXPECT_EQ(TradingAt32(answer, 20), 30u);
    SSL_shutdown(pSsl);
    SSL_free(pSsl);
    SSL_CTX_free(pContext);
}

}  // namespace
