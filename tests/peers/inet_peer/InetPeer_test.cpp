// inet_peer over real loopback sockets, spoken to with the peers' own frames:
// the journal byte for byte, the load and touch answers with their variants,
// the key exchange and the session cipher after it, the named calls, and the
// address-query listener.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "crypto/pki/Pki.h"
#include "crypto/symmetric/SessionRender.h"
#include "tests/peers/common/AddressQuery.h"
#include "tests/peers/common/InetClient.h"
#include "tests/peers/common/X7Push.h"
#include "tests/peers/inet_peer/InetClientKeys.h"
#include "tests/peers/inet_peer/InetPeerCalls.h"
#include "tests/support/InetPeer.h"
#include "tests/support/PlainSocket.h"

namespace {

using namespace inetpeer;
using peer::InetAnswer;
using peer::InetClient;

constexpr const char* kInetPacketKey = "test pkt key1";

std::string PacketKeyOption() {
    return std::string("--packet-key=") + kInetPacketKey;
}

uint32_t InetAt32(const std::string& s, size_t nOffset) {
    return peer::Get32(reinterpret_cast<const uint8_t*>(s.data()) + nOffset);
}

class InetPeerTest : public testing::Test {
protected:
    bool StartAndConnect(std::vector<std::string> options, int nListeners = 1) {
        options.push_back(PacketKeyOption());
        if (!m_peer.Start(options, nListeners)) return false;
        m_client.Coder().SetPacketKey(kInetPacketKey);
        return m_client.Connect(m_peer.Port());
    }
    // One request and its single answer packet.
    InetAnswer Call(uint16_t nCommand, const std::string& option, const std::string& body,
                    int nCipher = 0) {
        InetAnswer answer;
        uint32_t nId = m_client.Send(nCommand, option, body, 0, nCipher);
        EXPECT_NE(nId, 0u);
        EXPECT_TRUE(m_client.Receive(&answer));
        EXPECT_EQ(answer.header.nTransId, nId);
        return answer;
    }
    InetAnswer Named(const std::string& name, const std::string& body, int nCipher = 0) {
        return Call(kCallCommand, name + std::string("\0\0", 2), body, nCipher);
    }

    InetPeer m_peer;
    InetClient m_client;
};

TEST_F(InetPeerTest, JournalHoldsEachRequestByteForByte) {
    ASSERT_TRUE(StartAndConnect({}));
    const std::string touch = TouchBody();
    InetAnswer answer = Call(kTouchCommand, "", touch);
    EXPECT_EQ(answer.header.nCommand, kTouchCommand);
    Call(kCallCommand, std::string("echo\0{}\0", 8), "hello", 2);

    std::vector<peer::JournalEntry> journal = m_peer.Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].nListener, 0);
    uint8_t abHeader[peer::kInetHeaderSize];
    peer::InetHeader h;
    h.nTransId = 1;
    h.nCommand = kTouchCommand;
    h.nPacked = h.nRaw = kTouchBodySize;
    peer::WriteInetHeader(abHeader, h);
    EXPECT_EQ(journal[0].header, std::string(reinterpret_cast<char*>(abHeader), sizeof(abHeader)));
    EXPECT_EQ(journal[0].option, "");
    EXPECT_EQ(journal[0].body, touch);
    // The body is journalled deciphered, the header as it came.
    EXPECT_EQ(journal[1].Command(), kCallCommand);
    EXPECT_EQ(journal[1].header[0], static_cast<char>(0x8B));
    EXPECT_EQ(journal[1].option, std::string("echo\0{}\0", 8));
    EXPECT_EQ(journal[1].body, "hello");
}

TEST_F(InetPeerTest, LoadAnswersFollowTheirVariant) {
    struct Case {
        const char* pszVariant;
        size_t nSize;
        int nCompress;
        int nCipher;
    };
    const Case cases[] = {{"normal", 25, 0, 0},
                          {"compressed", 25, 3, 0},
                          {"short24", 24, 0, 0},
                          {"short8", 8, 0, 0},
                          {"enciphered", 25, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszVariant);
        InetPeer peerProcess;
        ASSERT_TRUE(peerProcess.Start(
            {std::string("--load=") + c.pszVariant, PacketKeyOption(), "--site=*,max=300,cur=75"}));
        InetClient client;
        client.Coder().SetPacketKey(kInetPacketKey);
        ASSERT_TRUE(client.Connect(peerProcess.Port()));
        ASSERT_NE(client.Send(kLoadCommand, "", std::string(30, '\0')), 0u);
        InetAnswer answer;
        ASSERT_TRUE(client.Receive(&answer));
        EXPECT_EQ(answer.header.nCompress, c.nCompress);
        EXPECT_EQ(answer.header.nCipher, c.nCipher);
        ASSERT_EQ(answer.body.size(), c.nSize);
        EXPECT_EQ(InetAt32(answer.body, 1), 300u);
        if (c.nSize >= 9) {
            EXPECT_EQ(InetAt32(answer.body, 5), 75u);
        }
    }
}

TEST_F(InetPeerTest, ListenersFollowTheirScripts) {
    ASSERT_TRUE(m_peer.Start(
        {"--site=0,max=100,cur=90", "--site=1,max=200,cur=10,delay=50", "--site=2,refuse"}, 3));
    for (int i = 0; i < 2; ++i) {
        InetClient client;
        ASSERT_TRUE(client.Connect(m_peer.Port(static_cast<size_t>(i))));
        ASSERT_NE(client.Send(kLoadCommand, "", std::string(30, '\0')), 0u);
        InetAnswer answer;
        ASSERT_TRUE(client.Receive(&answer));
        EXPECT_EQ(InetAt32(answer.body, 1), i == 0 ? 100u : 200u);
        EXPECT_EQ(InetAt32(answer.body, 5), i == 0 ? 90u : 10u);
    }
    InetClient refused;
    ASSERT_TRUE(refused.Connect(m_peer.Port(2)));
    EXPECT_TRUE(refused.SeesEnd());
    std::vector<peer::JournalEntry> journal = m_peer.Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].nListener + journal[1].nListener, 1);

    // The finder's threshold: 25 listeners, each with a port of its own.
    InetPeer many;
    ASSERT_TRUE(many.Start({"--site=24,max=1000,cur=1"}, 25));
    std::set<unsigned short> ports;
    for (size_t i = 0; i <= 25; ++i)
        ports.insert(many.Port(i));
    EXPECT_EQ(ports.size(), 26u);
    EXPECT_EQ(ports.count(0), 0u);
    InetClient last;
    ASSERT_TRUE(last.Connect(many.Port(24)));
    ASSERT_NE(last.Send(kLoadCommand, "", std::string(30, '\0')), 0u);
    InetAnswer answer;
    ASSERT_TRUE(last.Receive(&answer));
    EXPECT_EQ(InetAt32(answer.body, 1), 1000u);
}

bool VerifiedByRoot(const KeyBlock& block) {
    peer::KeyPair root = InetPeer::RootKeys();
    return PkiVerifyDigest(reinterpret_cast<const BYTE*>(block.serverKey.data()),
                           static_cast<int>(block.serverKey.size()),
                           reinterpret_cast<const BYTE*>(block.sign.data()),
                           static_cast<int>(block.sign.size()), root.nType,
                           reinterpret_cast<const BYTE*>(root.publicArea.data()),
                           peer::kSignHashType, FALSE) != FALSE;
}

TEST_F(InetPeerTest, TouchAnswersCarryTheSignedKeyBlock) {
    const std::string pfx = ScratchDir::Read(InetPeer::KeyFolder() + "qim.pfx");
    EXPECT_EQ(pfx, InetPeer::RootKeys().PublicBlob());

    struct Case {
        const char* pszVariant;
        size_t nSize;  // 0: a key block follows
        bool bSigned;
    };
    const Case cases[] = {{"normal", 0, true},
                          {"nosig", 0, false},
                          {"badsig", 0, false},
                          {"short40", 40, false},
                          {"short30", 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszVariant);
        InetPeer peerProcess;
        ASSERT_TRUE(peerProcess.Start(
            {std::string("--touch=") + c.pszVariant, "--session=0,2,10,0,1,0,5"}));
        InetClient client;
        ASSERT_TRUE(client.Connect(peerProcess.Port()));
        ASSERT_NE(client.Send(kTouchCommand, "", TouchBody()), 0u);
        InetAnswer answer;
        ASSERT_TRUE(client.Receive(&answer));
        if (c.nSize != 0) {
            EXPECT_EQ(answer.body.size(), c.nSize);
            continue;
        }
        // The client's address as the server sees it, ::127.0.0.1.
        EXPECT_EQ(answer.body.substr(0, 16),
                  std::string(12, '\0') + std::string("\x7f\x00\x00\x01", 4));
        EXPECT_GT(InetAt32(answer.body, kTouchTimeOffset), 1700000000u);
        KeyBlock block;
        ASSERT_TRUE(ReadKeyBlock(answer.body, &block));
        EXPECT_EQ(block.params, std::string("\0\x02\x0a\0\x01\0\x05", 7));
        EXPECT_EQ(block.rest, "");
        EXPECT_EQ(VerifiedByRoot(block), c.bSigned);
        if (std::string(c.pszVariant) == "nosig") {
            EXPECT_EQ(block.sign, "");
        }
    }
}

TEST_F(InetPeerTest, TouchNamesTheAddressQueryListener) {
    ASSERT_TRUE(StartAndConnect({"--touch-query"}));
    InetAnswer answer = Call(kTouchCommand, "", TouchBody());
    KeyBlock block;
    ASSERT_TRUE(ReadKeyBlock(answer.body, &block));
    const std::string text = "127.0.0.1," + std::to_string(m_peer.QueryPort());
    ASSERT_EQ(block.rest.size(), 1 + text.size() + 1 + 2);
    EXPECT_EQ(block.rest[0], 2);
    EXPECT_EQ(block.rest.substr(1, text.size() + 1), text + std::string(1, '\0'));
    sockaddr_in local = {};
    socklen_t nLen = sizeof(local);
    ASSERT_EQ(getsockname(m_client.Fd(), reinterpret_cast<sockaddr*>(&local), &nLen), 0);
    EXPECT_EQ(peer::Get16(reinterpret_cast<const uint8_t*>(block.rest.data()) + text.size() + 2),
              ntohs(local.sin_port));
}

TEST_F(InetPeerTest, ProposedPacketKeyTakesOverAfterTheTouch) {
    ASSERT_TRUE(StartAndConnect({}));
    const std::string proposed = "Ab3dEf7hIj1kLm9n";
    Call(kTouchCommand, "", TouchBody(proposed));
    m_client.Coder().SetPacketKey(proposed);
    InetAnswer answer = Named("echo", "under the proposed key", 2);
    EXPECT_EQ(answer.header.nCipher, 2);
    EXPECT_EQ(answer.body, "under the proposed key");
}

TEST_F(InetPeerTest, KeyExchangeGivesTheSessionCipherBothWays) {
    struct Case {
        const char* pszSession;
        int nCipherType;
        bool bBefore, bAfter;
        int nHash;
    };
    const Case cases[] = {{"0,2,9,0,0,0,7", 9, false, false, 7},
                          {"0,2,10,0,1,1,5", 10, true, true, 5},
                          {"0,2,2,0,0,1,8", 2, false, true, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSession);
        InetPeer peerProcess;
        ASSERT_TRUE(
            peerProcess.Start({std::string("--session=") + c.pszSession, PacketKeyOption()}));
        InetClient client;
        client.Coder().SetPacketKey(kInetPacketKey);
        ASSERT_TRUE(client.Connect(peerProcess.Port()));
        ASSERT_NE(client.Send(kTouchCommand, "", TouchBody()), 0u);
        InetAnswer touch;
        ASSERT_TRUE(client.Receive(&touch));
        KeyBlock block;
        ASSERT_TRUE(ReadKeyBlock(touch.body, &block));

        KeyExchange exchange(0, peer::kDefaultKeySizeIndex);
        std::string body, sessionKey;
        ASSERT_TRUE(exchange.Body(block.serverKey, kInetPacketKey, &body));
        ASSERT_NE(client.Send(kKeyExchangeCommand, "", body, 0, 2), 0u);
        InetAnswer answer;
        ASSERT_TRUE(client.Receive(&answer));
        EXPECT_EQ(answer.header.nCipher, 2);
        ASSERT_TRUE(exchange.SessionKey(answer.body, &sessionKey));
        EXPECT_EQ(sessionKey.size(), static_cast<size_t>(TSessionRender::GetKeyLength(
                                         c.nCipherType, peer::kDefaultKeySizeIndex)));
        ASSERT_TRUE(
            client.Coder().SetSession(c.nCipherType, sessionKey, c.bBefore, c.bAfter, c.nHash));
        const std::string text(300, 's');
        ASSERT_NE(client.Send(kCallCommand, std::string("echo\0\0", 6), text, 3, 1), 0u);
        ASSERT_TRUE(client.Receive(&answer));
        EXPECT_EQ(answer.header.nCipher, 1);
        EXPECT_EQ(answer.body, text);
        EXPECT_EQ(peerProcess.Journal().back().body, text);
    }
}

TEST_F(InetPeerTest, KeyExchangeAnswerVariantsAndRefusals) {
    for (const char* pszVariant : {"empty", "overflow"}) {
        SCOPED_TRACE(pszVariant);
        InetPeer peerProcess;
        ASSERT_TRUE(
            peerProcess.Start({std::string("--exchange=") + pszVariant, PacketKeyOption()}));
        InetClient client;
        client.Coder().SetPacketKey(kInetPacketKey);
        ASSERT_TRUE(client.Connect(peerProcess.Port()));
        ASSERT_NE(client.Send(kKeyExchangeCommand, "", std::string(1, '\0'), 0, 2), 0u);
        InetAnswer answer;
        ASSERT_TRUE(client.Receive(&answer));
        EXPECT_EQ(answer.header.nCommand, kKeyExchangeCommand);
        KeyExchange exchange(0, peer::kDefaultKeySizeIndex);
        std::string key;
        EXPECT_FALSE(exchange.SessionKey(answer.body, &key));
    }
    // A body that is no key exchange gets an error answer, not a hang.
    ASSERT_TRUE(StartAndConnect({}));
    InetAnswer answer = Call(kKeyExchangeCommand, "", "\0\x05", 2);
    EXPECT_EQ(answer.header.nCommand, peer::kErrorCommand);
}

TEST_F(InetPeerTest, NamedCallsAnswerByName) {
    ASSERT_TRUE(StartAndConnect({"--route=r-77", "--slow-ms=100"}));
    EXPECT_EQ(Named("echo", "abc").body, "abc");

    // Three fragments, numbered 1, 2 and 100, in order.
    uint32_t nId = m_client.Send(kCallCommand, std::string("three\0\0", 7), "");
    for (int i = 0; i < 3; ++i) {
        InetAnswer part;
        ASSERT_TRUE(m_client.Receive(&part));
        EXPECT_EQ(part.header.nTransId, nId);
        EXPECT_EQ(part.header.nFragment, i < 2 ? i + 1 : 100);
        EXPECT_EQ(part.body, kThreeParts[i]);
    }

    InetAnswer route = Named("route", "x");
    EXPECT_EQ(route.option, std::string("{\"RI\":\"r-77\"}\0", 14));
    EXPECT_EQ(route.body, "x");

    for (int nCode : {-7430, -7428}) {
        InetAnswer error = Named("err" + std::to_string(-nCode), "");
        EXPECT_EQ(error.header.nCommand, peer::kErrorCommand);
        EXPECT_EQ(static_cast<int32_t>(InetAt32(error.body, 6)), nCode);
        EXPECT_STREQ(error.body.c_str() + 12, kErrorText);
    }
    EXPECT_EQ(Named("nosuchcall", "").header.nCommand, peer::kErrorCommand);
    // Error texts the test chooses, byte for byte: none, half a GB18030
    // character; a body that is no hex is refused with another code.
    for (const std::string& text : {std::string(), std::string("\xc4\xe3\xba")}) {
        InetAnswer error = Named("errtext", text.empty() ? "-" : peer::ToHex(text));
        EXPECT_EQ(error.header.nCommand, peer::kErrorCommand);
        EXPECT_EQ(static_cast<int32_t>(InetAt32(error.body, 6)), kChosenErrorCode);
        EXPECT_EQ(error.body.substr(12), text + '\0');
    }
    EXPECT_EQ(static_cast<int32_t>(InetAt32(Named("errtext", "zz").body, 6)), kUnknownCode);
    // An echo whose padding would not fit the 16-bit length is refused (the
    // request itself goes compressed).
    const std::string large(65529, 'e');
    EXPECT_EQ(m_client.Send(kCallCommand, std::string("echo\0\0", 6), large, 0, 2), 0u);
    ASSERT_NE(m_client.Send(kCallCommand, std::string("echo\0\0", 6), large, 3, 2), 0u);
    InetAnswer refused;
    ASSERT_TRUE(m_client.Receive(&refused));
    EXPECT_EQ(refused.header.nCommand, peer::kErrorCommand);
    EXPECT_EQ(Named("echo", large).body, large);

    // The slow answer comes after an echo sent behind it.
    uint32_t nSlow = m_client.Send(kCallCommand, std::string("slow\0\0", 6), "late");
    uint32_t nEcho = m_client.Send(kCallCommand, std::string("echo\0\0", 6), "early");
    InetAnswer first, second;
    ASSERT_TRUE(m_client.Receive(&first));
    ASSERT_TRUE(m_client.Receive(&second));
    EXPECT_EQ(first.header.nTransId, nEcho);
    EXPECT_EQ(second.header.nTransId, nSlow);
    EXPECT_EQ(second.body, "late");

    // The push: the echo, then two server packets without a transaction.
    nId = m_client.Send(kCallCommand, std::string("push\0\0", 6), "p");
    InetAnswer echo, push1, push2;
    ASSERT_TRUE(m_client.Receive(&echo));
    ASSERT_TRUE(m_client.Receive(&push1));
    ASSERT_TRUE(m_client.Receive(&push2));
    EXPECT_EQ(echo.header.nTransId, nId);
    EXPECT_EQ(push1.header.nTransId, 0u);
    EXPECT_EQ(push1.header.nSubType, kPushSubType);
    EXPECT_EQ(push1.header.nCommand, kPushCommand);
    EXPECT_EQ(push2.header.nCommand, kUnregisteredPush);

    // An X7 push on request: the echo of its words, then the push that the
    // common writer makes of them, after the answer.
    const std::string words = "cmd=route type=102 body=kick ap=ap-7";
    nId = m_client.Send(kCallCommand, std::string("x7\0\0", 4), words);
    InetAnswer x7Echo, x7;
    ASSERT_TRUE(m_client.Receive(&x7Echo));
    ASSERT_TRUE(m_client.Receive(&x7));
    EXPECT_EQ(x7Echo.header.nTransId, nId);
    EXPECT_EQ(x7Echo.body, words);
    peer::PushScript script;
    ASSERT_TRUE(peer::ParsePushScript(words, &script));
    std::string data;
    EXPECT_EQ(x7.header.nCommand, peer::BuildPush(script, nId, &data));
    EXPECT_EQ(x7.header.nSubType, peer::kX7SubType);
    EXPECT_EQ(x7.header.nTransId, 0u);
    EXPECT_EQ(x7.body, data);
    EXPECT_EQ(Named("x7", "cmd=nosuch").header.nCommand, peer::kErrorCommand);
}

TEST_F(InetPeerTest, BigAnswerComesInSixteenCodedFragments) {
    ASSERT_TRUE(StartAndConnect({}));
    uint32_t nId = m_client.Send(kCallCommand, std::string("big\0\0", 5), "");
    for (int i = 0; i < kBigFragments; ++i) {
        InetAnswer part;
        ASSERT_TRUE(m_client.Receive(&part));
        EXPECT_EQ(part.header.nTransId, nId);
        EXPECT_EQ(part.header.nFragment, i + 1 < kBigFragments ? i + 1 : 100);
        EXPECT_EQ(part.header.nCompress, 3);
        EXPECT_EQ(part.header.nCipher, 2);
        EXPECT_EQ(part.header.nRaw, kBigFragmentSize);
        EXPECT_LT(part.packed.size(), kBigFragmentSize / 2);
        EXPECT_EQ(part.body, BigPart(i));
    }
}

TEST_F(InetPeerTest, AccountCheckParsesTheTextAndAnswersItsVariant) {
    const std::string good =
        "{'BTYPE':1 ,'ATYPE':0,'AID':'u1','SID':'','PSWD':'se\\'cr\\\\et','RYYB':'','LYYB':''}";
    struct Case {
        const char* pszVariant;
        std::string body;
        std::string text;  // the answer text after the length word
        int nLengthDelta;
    };
    const Case cases[] = {
        {"ok", good, "[[0, 'u1']]", 0},
        {"badlen", good, "[[0, 'u1']]", 1},
        {"other", good, "[[1, 'account locked']]", 0},
        {"ok", "{'BTYPE':1 ,'ATYPE':0,'AID':'u1','PSWD':'wrong'}", "[[-1, 'wrong password']]", 0},
        {"ok", "{'BTYPE':1,'PSWD':'unterminated}", "[[-2, 'bad request']]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        InetPeer peerProcess;
        ASSERT_TRUE(
            peerProcess.Start({std::string("--checkacc=") + c.pszVariant, "--password=se'cr\\et"}));
        InetClient client;
        ASSERT_TRUE(client.Connect(peerProcess.Port()));
        ASSERT_NE(client.Send(kCallCommand, std::string("checkacc\0\0", 10), c.body), 0u);
        InetAnswer answer;
        ASSERT_TRUE(client.Receive(&answer));
        ASSERT_GE(answer.body.size(), 4u);
        EXPECT_EQ(InetAt32(answer.body, 0), c.text.size() + static_cast<size_t>(c.nLengthDelta));
        EXPECT_EQ(answer.body.substr(4), c.text);
    }
    InetPeer empty;
    ASSERT_TRUE(empty.Start({"--checkacc=empty"}));
    InetClient client;
    ASSERT_TRUE(client.Connect(empty.Port()));
    ASSERT_NE(client.Send(kCallCommand, std::string("checkacc\0\0", 10), good), 0u);
    InetAnswer answer;
    ASSERT_TRUE(client.Receive(&answer));
    EXPECT_EQ(answer.body, "");
}

TEST_F(InetPeerTest, ServiceCommandsAnswer) {
    ASSERT_TRUE(StartAndConnect({}));
    EXPECT_EQ(Call(kHeartBeatCommand, "", std::string(1, '\0')).body, std::string(1, '\0'));
    for (uint16_t nCommand : {kRedirectCommand, kRedirectNoTouchCommand}) {
        InetAnswer redirect = Call(nCommand, std::string("\x01\x02\x03\x01", 4), "payload");
        EXPECT_EQ(redirect.header.nCommand, nCommand);
        EXPECT_EQ(redirect.option, std::string("\x01\x02\x03\x01", 4));
        EXPECT_EQ(redirect.body, "payload");
    }
    EXPECT_EQ(Call(kVersionCommand, "", std::string(22, '\0')).body, kVersionText);
    // A raw command comes back with its option and body.
    InetAnswer raw = Call(4321, std::string("entry\0", 6), "raw body");
    EXPECT_EQ(raw.header.nCommand, 4321);
    EXPECT_EQ(raw.option, std::string("entry\0", 6));
    EXPECT_EQ(raw.body, "raw body");
    // The close is answered, then the connection ends.
    EXPECT_EQ(Call(kCloseCommand, "", std::string(1, '\0')).header.nCommand, kCloseCommand);
    EXPECT_TRUE(m_client.SeesEnd());
}

TEST_F(InetPeerTest, SilentAndDropEndTheConversationTheirWay) {
    ASSERT_TRUE(StartAndConnect({}));
    ASSERT_NE(m_client.Send(kCallCommand, std::string("silent\0\0", 8), ""), 0u);
    ASSERT_NE(m_client.Send(kHeartBeatCommand, "", std::string(1, '\0')), 0u);
    m_client.SetWaitMs(300);
    InetAnswer answer;
    EXPECT_FALSE(m_client.Receive(&answer));

    InetClient dropped;
    ASSERT_TRUE(dropped.Connect(m_peer.Port()));
    ASSERT_NE(dropped.Send(kCallCommand, std::string("drop\0\0", 6), ""), 0u);
    EXPECT_TRUE(dropped.SeesEnd());
    // Both requests are in the journal even though neither was answered.
    EXPECT_EQ(m_peer.Journal().size(), 3u);
}

TEST_F(InetPeerTest, AddressQueryAnswersItsVariant) {
    struct Case {
        const char* pszVariant;
        uint16_t nMarker;
        std::string body;
    };
    const Case cases[] = {{"56", 56, "127.0.0.1,7711"},
                          {"34", 34, "127.0.0.1"},
                          {"other", 12, "127.0.0.1,7711"},
                          {"huge", 56, std::string(40000, '1')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszVariant);
        InetPeer peerProcess;
        ASSERT_TRUE(
            peerProcess.Start({std::string("--query=") + c.pszVariant, "--query-port=7711"}));
        PlainSocket s = PlainSocket::Connect(peerProcess.QueryPort());
        std::string request(16, '\0');
        peer::F14Request h;
        h.nKind = 12;
        h.nPacked = h.nRaw = 6;
        h.nCommand = peer::kAddressQueryCommand;
        peer::WriteF14Request(reinterpret_cast<uint8_t*>(request.data()), h);
        request[12] = 1;
        ASSERT_TRUE(s.SendAll(request));
        std::string answer = s.RecvAll();
        ASSERT_GE(answer.size(), peer::kF14AnswerHeaderSize);
        peer::F14Answer a = peer::ReadF14Answer(reinterpret_cast<const uint8_t*>(answer.data()));
        EXPECT_EQ(a.nCommand, peer::kAddressQueryCommand);
        EXPECT_EQ(a.nRaw, c.nMarker);
        EXPECT_EQ(a.nPacked, c.body.size());
        EXPECT_EQ(answer.substr(peer::kF14AnswerHeaderSize), c.body);
        std::vector<peer::JournalEntry> journal = peerProcess.Journal();
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0].header + journal[0].body, request);
        EXPECT_EQ(journal[0].nListener, 1);
    }
}

}  // namespace
