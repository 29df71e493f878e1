// The peers' own frames and body coder: the byte vectors of the wire tables
// and round trips of every compression and cipher, so that the peers can
// serve as an independent check of the engine's framing.
#include "tests/peers/common/InetFrame.h"

#include <gtest/gtest.h>

#include "tests/peers/common/BodyCoder.h"

namespace {

using peer::InetHeader;

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

TEST(InetFrameTest, WritesTheFamilyElevenRequestBytes) {
    InetHeader h;
    h.nCipher = 2;
    h.nTransId = 7;
    h.nOptionLength = 3;
    h.nCommand = 1234;
    uint8_t ab[peer::kInetHeaderSize];
    peer::WriteInetHeader(ab, h);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ab), sizeof(ab)),
              Bytes({0x8B, 0x07, 0x00, 0x00, 0x00, 0x03, 0, 0, 0, 0, 0xD2, 0x04, 0x00, 0x64}));

    h.nCompress = 3;
    h.nCipher = 1;
    h.nPacked = 0x1234;
    h.nRaw = 0xFFFF;
    h.nSubType = 2;
    h.nFragment = 1;
    peer::WriteInetHeader(ab, h);
    EXPECT_EQ(ab[0], 0x7B);
    InetHeader back = peer::ReadInetHeader(ab);
    EXPECT_EQ(back.nKind, 11);
    EXPECT_EQ(back.nCompress, 3);
    EXPECT_EQ(back.nCipher, 1);
    EXPECT_EQ(back.nTransId, 7u);
    EXPECT_EQ(back.nPacked, 0x1234);
    EXPECT_EQ(back.nRaw, 0xFFFF);
    EXPECT_EQ(back.nCommand, 1234);
    EXPECT_EQ(back.nSubType, 2);
    EXPECT_EQ(back.nFragment, 1);
}

TEST(InetFrameTest, WritesTheFamilyFourteenHeaders) {
    peer::F14Request request;
    request.nCipher = 1;
    request.bZlib = true;
    request.nTransId = 0x01020304;
    request.nCommand = 4072;
    request.nPacked = request.nRaw = 6;
    uint8_t ab[peer::kF14AnswerHeaderSize];
    peer::WriteF14Request(ab, request);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ab), peer::kF14RequestHeaderSize),
              Bytes({0x3E, 4, 3, 2, 1, 0, 6, 0, 6, 0, 0xE8, 0x0F}));
    peer::F14Request back = peer::ReadF14Request(ab);
    EXPECT_TRUE(back.bZlib);
    EXPECT_EQ(back.nCipher, 1);
    EXPECT_EQ(back.nKind, 14);

    peer::F14Answer answer;
    answer.nCipher = 7;
    answer.nTransId = 9;
    answer.nCommand = 4200;
    answer.nPacked = 56;
    answer.nRaw = 40000;
    peer::WriteF14Answer(ab, answer);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ab), sizeof(ab)),
              Bytes({0, 0, 0, 0, 0xE0, 9, 0, 0, 0, 0, 0x68, 0x10, 56, 0, 0x40, 0x9C}));
    peer::F14Answer a = peer::ReadF14Answer(ab);
    EXPECT_EQ(a.nTransId, 9u);
    EXPECT_EQ(a.nRaw, 40000);
    EXPECT_FALSE(a.bZlib);
}

TEST(InetFrameTest, ErrorBodyPlacesCodeAndText) {
    // With an option of 2 bytes the code is at packet offset 22, the text at 28.
    InetHeader h;
    h.nCommand = peer::kErrorCommand;
    std::string packet = peer::InetPacket(h, "xy", peer::InetErrorBody(-7430, "gone"));
    ASSERT_GE(packet.size(), 33u);
    EXPECT_EQ(static_cast<int32_t>(peer::Get32(reinterpret_cast<uint8_t*>(packet.data()) + 22)),
              -7430);
    EXPECT_STREQ(packet.c_str() + 28, "gone");
}

TEST(InetFrameTest, BlocksAndHexRefuseWhatDoesNotFit) {
    std::string data;
    peer::AppendBlock16(&data, "abc");
    peer::AppendBlock16(&data, "");
    size_t nOffset = 0;
    std::string block;
    ASSERT_TRUE(peer::ReadBlock16(data, &nOffset, &block));
    EXPECT_EQ(block, "abc");
    ASSERT_TRUE(peer::ReadBlock16(data, &nOffset, &block));
    EXPECT_EQ(block, "");
    EXPECT_FALSE(peer::ReadBlock16(data, &nOffset, &block));
    std::string cut = Bytes({5, 0, 'a', 'b'});
    nOffset = 0;
    EXPECT_FALSE(peer::ReadBlock16(cut, &nOffset, &block));
    EXPECT_EQ(nOffset, 0u);

    EXPECT_EQ(peer::ToHex(Bytes({0, 0xAB, 0x7F})), "00ab7f");
    EXPECT_EQ(peer::FromHex("00AB7f"), Bytes({0, 0xAB, 0x7F}));
    EXPECT_EQ(peer::FromHex("abc"), "");
    EXPECT_EQ(peer::FromHex("zz"), "");
}

std::string Sample(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>((i * 31 + i / 7) % 251));
    return s;
}

struct SessionCase {
    int nCipherType;
    bool bBefore;
    bool bAfter;
    int nHashType;
};

void KeyBoth(peer::BodyCoder* a, peer::BodyCoder* b, const SessionCase& c) {
    for (peer::BodyCoder* p : {a, b}) {
        p->SetPacketKey("packet key 13");
        p->SetDesKey("des key text");
        ASSERT_TRUE(p->SetSession(c.nCipherType, "0123456789abcdefABCDEF0123456789", c.bBefore,
                                  c.bAfter, c.nHashType));
    }
}

TEST(BodyCoderTest, EveryCompressionAndCipherRoundTrips) {
    const SessionCase sessions[] = {
        {9, false, false, 7}, {10, true, true, 5}, {2, true, false, 8}, {5, false, true, 1}};
    const size_t sizes[] = {0, 1, 7, 8, 47, 48, 1000, 60000};
    for (const SessionCase& session : sessions) {
        peer::BodyCoder sender, receiver;
        KeyBoth(&sender, &receiver, session);
        for (int nCompress : {0, 3}) {
            for (int nCipher = 0; nCipher <= 3; ++nCipher) {
                for (size_t n : sizes) {
                    SCOPED_TRACE(testing::Message()
                                 << "session " << session.nCipherType << " compress " << nCompress
                                 << " cipher " << nCipher << " size " << n);
                    std::string plain = Sample(n), packed, back;
                    ASSERT_TRUE(sender.Encode(plain, nCompress, nCipher, &packed));
                    if (nCipher == 2 && nCompress == 0) {
                        EXPECT_EQ(packed.size() % 8, 0u);
                    }
                    if (nCipher == 3) {
                        EXPECT_EQ(packed.size() % 48, 0u);
                    }
                    if (nCipher != 0 && n >= 8) {
                        EXPECT_NE(packed.substr(0, 8), plain.substr(0, 8));
                    }
                    ASSERT_TRUE(receiver.Decode(packed, nCompress, nCipher, n, &back));
                    EXPECT_EQ(back, plain);
                }
            }
        }
    }
}

TEST(BodyCoderTest, RefusesMissingKeysAndDamagedBodies) {
    peer::BodyCoder keyless;
    std::string out;
    EXPECT_FALSE(keyless.Encode("abc", 0, 1, &out));
    EXPECT_FALSE(keyless.Encode("abc", 0, 2, &out));
    EXPECT_FALSE(keyless.Encode("abc", 0, 3, &out));
    EXPECT_FALSE(keyless.Encode("abc", 1, 0, &out));
    EXPECT_FALSE(keyless.Decode("abcdefgh", 0, 2, 8, &out));

    peer::BodyCoder a, b;
    KeyBoth(&a, &b, {9, true, true, 7});
    std::string packed;
    ASSERT_TRUE(a.Encode(Sample(100), 0, 1, &packed));
    packed[packed.size() / 2] ^= 1;
    EXPECT_FALSE(b.Decode(packed, 0, 1, 100, &out));
    // A zlib stream cut short, or one that inflates beyond the raw length.
    ASSERT_TRUE(a.Encode(Sample(1000), 3, 0, &packed));
    EXPECT_FALSE(b.Decode(packed.substr(0, packed.size() / 2), 3, 0, 1000, &out));
    EXPECT_FALSE(b.Decode(packed, 3, 0, 999, &out));
    // A raw length beyond the deciphered bytes.
    ASSERT_TRUE(a.Encode(Sample(8), 0, 2, &packed));
    EXPECT_FALSE(b.Decode(packed, 0, 2, 9, &out));
}

}  // namespace
