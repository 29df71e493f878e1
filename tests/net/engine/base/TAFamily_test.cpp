/*
 * Checks the CTAFamily helpers that build, measure, parse and judge packets of the inet, trade and
 * HTTP families, and the process-wide packet key text. Answers are put together by hand at fixed
 * byte offsets, so the parser is held against a layout written out here and not against the
 * request builder. Answer11 and Answer14 make the header, ErrorBody a refusal to go inside it, and
 * some tests alter single bytes before handing the packet over. Multi-byte fields are copied in
 * the machine's own order while the expected bytes are low byte first, so the tests need a
 * little-endian machine.
 */
#include "net/engine/base/TAFamily.h"

#include <cstring>
#include <string>
#include <vector>

#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAErrors.h"

namespace {

using Bytes = std::vector<BYTE>;

// Copies the characters without a terminating zero, so size() is the exact message length that the
// HTTP cases count with.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A family-11 answer: header, option, body, with the lengths given.
Bytes Answer11(DWORD nTransId, WORD wCommand, const Bytes& option, const Bytes& body,
               BYTE bFragment = kTALastFragment) {
    // The vector starts zeroed, so byte 12, which is not set below, stays 0.
    Bytes packet(kTAHeader11, 0);
    packet[0] = 11;
    std::memcpy(&packet[1], &nTransId, 4);
    // The option length has a single byte, so an option passed here may have 255 bytes at most;
    // 256 would be recorded as 0.
    packet[5] = static_cast<BYTE>(option.size());
    WORD wLength = static_cast<WORD>(body.size());
    // Both 16-bit length fields get the same value because the body is neither compressed nor
    // enciphered.
    std::memcpy(&packet[6], &wLength, 2);
    std::memcpy(&packet[8], &wLength, 2);
    std::memcpy(&packet[10], &wCommand, 2);
    packet[13] = bFragment;
    packet.insert(packet.end(), option.begin(), option.end());
    packet.insert(packet.end(), body.begin(), body.end());
    return packet;
}

// A family-14 answer: 16-byte header and body.
Bytes Answer14(DWORD nTransId, WORD wCommand, const Bytes& body) {
    // Bytes 0 to 4 stay 0, so the flag byte at 4 says no cipher and no compression until a test
    // changes it. Unlike family 11, the id starts at byte 5 and there is no option.
    Bytes packet(kTAAnswerHeader14, 0);
    std::memcpy(&packet[5], &nTransId, 4);
    std::memcpy(&packet[10], &wCommand, 2);
    WORD wLength = static_cast<WORD>(body.size());
    std::memcpy(&packet[12], &wLength, 2);
    std::memcpy(&packet[14], &wLength, 2);
    packet.insert(packet.end(), body.begin(), body.end());
    return packet;
}

// A server error body: code at 6 (family 11) or 16 (family 14), text behind.
Bytes ErrorBody(DWORD nCodeAt, int nCode, const std::string& text) {
    // Six bytes are reserved from the code on: four for the code and two left at zero. The text
    // therefore starts at body offset 12 for family 11 and 22 for family 14.
    Bytes body(nCodeAt + 6, 0);
    std::memcpy(&body[nCodeAt], &nCode, 4);
    body.insert(body.end(), text.begin(), text.end());
    // The terminating zero is part of the body and counts in the header's length fields.
    body.push_back(0);
    return body;
}

TEST(TAFamilyTest, BuildsRequestHeadersByteForByte) {
    BYTE packet[32];
    // The filler differs from zero, so zeros found in the header were written by the builder, and
    // bytes behind it show whether they were touched.
    std::memset(packet, 0xEE, sizeof(packet));
    ASSERT_TRUE(
        CTAFamily::BuildRequestHeader(kTAFamilyInet, packet, sizeof(packet), 11, 2, 7, 3, 1234));
    // Cipher 2 sits in bits 6-7 of the first byte: 2 << 6 | 11 = 0x8B. Id 7 follows at byte 1,
    // option length 3 at byte 5, and command 1234 = 0x04D2 at byte 10, low byte first.
    const BYTE kInet[] = {0x8B, 0x07, 0x00, 0x00, 0x00, 0x03, 0, 0, 0, 0, 0xD2, 0x04, 0x00, 0x64};
    EXPECT_EQ(Bytes(packet, packet + 14), Bytes(kInet, kInet + 14));
    EXPECT_EQ(packet[14], 0xEE);

    // Cipher 1 with compression: 0x20 | 0x10 | 14.
    ASSERT_TRUE(
        CTAFamily::BuildRequestHeader(kTAFamilyTrade, packet, sizeof(packet), 14, 1, 9, 0, 5));
    ASSERT_TRUE(
        CTAFamily::SetPacketFlags(kTAFamilyTrade, packet, sizeof(packet), 3, 1, 40, 64, 0, 100));
    EXPECT_EQ(packet[0], 0x3E);
    TARequestInfo info{};
    // A trade request header has 12 bytes, while the trade answers built above have 16, so the two
    // directions must not share one header length.
    ASSERT_TRUE(CTAFamily::GetRequestHeaderInfo(kTAFamilyTrade, packet, 12, &info));
    // Trade packets have one compression bit, so the 3 passed in is kept as 0x10 and reported as 3
    // again.
    EXPECT_EQ(info.nCompress, 3);
    EXPECT_EQ(info.nCipher, 1);
    EXPECT_EQ(info.nHeaderLength, 12u);

    // Family 11: compression and cipher land in bits 4-7, the record's
    // sub-type and fragment number in bytes 12 and 13.
    ASSERT_TRUE(
        CTAFamily::BuildRequestHeader(kTAFamilyInet, packet, sizeof(packet), 11, 0, 1, 0, 9803));
    ASSERT_TRUE(CTAFamily::SetPacketFlags(kTAFamilyInet, packet, 14, 3, 3, 48, 40, 2, 7));
    // Family 11 has two bits for each: cipher 3 << 6 | compression 3 << 4 | 11 = 0xFB.
    EXPECT_EQ(packet[0], 0xFB);
    // The two lengths are told apart by their values: the first one passed, 48, belongs at byte 6
    // and the second, 40, at byte 8.
    EXPECT_EQ(packet[6] | packet[7] << 8, 48);
    EXPECT_EQ(packet[8] | packet[9] << 8, 40);
    EXPECT_EQ(packet[12], 2);
    EXPECT_EQ(packet[13], 7);
    ASSERT_TRUE(CTAFamily::GetRequestHeaderInfo(kTAFamilyInet, packet, 14, &info));
    EXPECT_EQ(info.nCompress, 3);
    EXPECT_EQ(info.nCipher, 3);

    // HTTP requests are built by their jobs; other families are refused.
    EXPECT_TRUE(CTAFamily::BuildRequestHeader(kTAFamilyHttp, nullptr, 0, 14, 0, 1, 0, 0));
    EXPECT_FALSE(CTAFamily::BuildRequestHeader(12, packet, sizeof(packet), 11, 0, 1, 0, 0));
    // One byte less than the 14-byte header must be refused.
    EXPECT_FALSE(CTAFamily::BuildRequestHeader(kTAFamilyInet, packet, 13, 11, 0, 1, 0, 0));
}

TEST(TAFamilyTest, MeasuresPacketsBeingReceived) {
    Bytes inet = Answer11(5, 9803, Text("op"), Bytes(300, 1));
    Bytes trade = Answer14(5, 9, Bytes(70, 1));
    struct Case {
        int nFamily;
        const Bytes* pPacket;
        DWORD nReceived;
        DWORD nExpected;
    } kCases[] = {
        {kTAFamilyInet, &inet, 0, 14},    {kTAFamilyInet, &inet, 13, 14},
        {kTAFamilyInet, &inet, 14, 316},  {kTAFamilyTrade, &trade, 10, 16},
        {kTAFamilyTrade, &trade, 16, 86}, {99, &inet, 14, kTAUnknownLength},
    };
    // Until the header is complete the result is the header length, 14 or 16, which tells the
    // receiver how much to read first. After that it is the whole packet: 14 + 2 option + 300 body
    // = 316, and 16 + 70 = 86.
    for (const Case& c : kCases) {
        EXPECT_EQ(CTAFamily::GetPacketLength(c.nFamily, 4096, c.pPacket->data(), c.nReceived),
                  c.nExpected)
            << c.nFamily << "/" << c.nReceived;
    }
    Bytes http = Text("HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nabc");
    // The first 20 bytes hold no blank line, so the end of the HTTP message is unknown and the
    // capacity passed in, 4096, is returned.
    EXPECT_EQ(CTAFamily::GetPacketLength(kTAFamilyHttp, 4096, http.data(), 20), 4096u);
    // Three body bytes have arrived but 12 are promised. The result is header plus promised body,
    // 39 + 12 = 51, whatever has been received.
    EXPECT_EQ(CTAFamily::GetPacketLength(kTAFamilyHttp, 4096, http.data(), http.size()),
              http.size() - 3 + 12);
    // Probes: the capacity must hold the answer header.
    EXPECT_EQ(CTAFamily::ProbeAnswerLength(kTAFamilyInet, 13, inet.data(), 14), kTAUnknownLength);
    EXPECT_EQ(CTAFamily::ProbeAnswerLength(kTAFamilyTrade, 15, trade.data(), 16), kTAUnknownLength);
    // With enough capacity the inet probe gives the full packet length again; HTTP below has no
    // probe answer even when its header is complete.
    EXPECT_EQ(CTAFamily::ProbeAnswerLength(kTAFamilyInet, 16384, inet.data(), 14), 316u);
    EXPECT_EQ(CTAFamily::ProbeAnswerLength(kTAFamilyHttp, 16384, http.data(), http.size()),
              kTAUnknownLength);
}

TEST(TAFamilyTest, ParsesHttpHeaders) {
    struct Case {
        const char* pszText;
        bool bComplete;
        DWORD nHeaderEnd;
        DWORD nBody;
    } kCases[] = {
        // 15-character status line, a 17-character header line in lower case.
        {"HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello", true, 38, 5},
        {"HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", true, 30, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length:  0X10 \r\n\r\n", true, 43, 16},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5: 6\r\n\r\n", true, 41, 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", false, 0, 0},
    };
    // The header end counts the status line, the header lines and the blank line: 17 + 19 + 2 = 38
    // in the first case. The length may be hexadecimal, 0X10 giving 16, with blanks around it,
    // while a second colon makes the line count as no length at all.
    for (const Case& c : kCases) {
        Bytes data = Text(c.pszText);
        DWORD nEnd = 0, nBody = 0;
        ASSERT_EQ(CTAFamily::ParseHttpHeader(data.data(), data.size(), &nEnd, &nBody), c.bComplete)
            << c.pszText;
        if (!c.bComplete) continue;
        EXPECT_EQ(nEnd, c.nHeaderEnd) << c.pszText;
        EXPECT_EQ(nBody, c.nBody) << c.pszText;
    }
    // Beyond 260 lines no line counts.
    std::string many = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n";
    // With the status and length lines this makes 260 lines before the blank one, the last number
    // at which the length is still found.
    for (int i = 0; i < 258; ++i)
        many += "X: y\r\n";
    std::string over = many + "X: y\r\n\r\n";
    many += "\r\n";
    DWORD nEnd = 0, nBody = 0;
    ASSERT_TRUE(CTAFamily::ParseHttpHeader(Text(many).data(), many.size(), &nEnd, &nBody));
    EXPECT_EQ(nBody, 7u);
    // nBody still holds 7 from the call before, so the 0 below must have been written by this
    // call. The header itself still parses; the 261st line costs just the length.
    ASSERT_TRUE(CTAFamily::ParseHttpHeader(Text(over).data(), over.size(), &nEnd, &nBody));
    EXPECT_EQ(nBody, 0u);
}

TEST(TAFamilyTest, ParsesAnswerHeadersOfEveryFamily) {
    Bytes inet = Answer11(77, 9803, Text("opt"), Text("body!"), 2);
    inet[0] = 0x3B | 0x80;  // compression 3, cipher 2
    TAAnswerInfo info{};
    ASSERT_TRUE(CTAFamily::ParseAnswerHeader(kTAFamilyInet, inet.data(), inet.size(), &info));
    EXPECT_EQ(info.nCompress, 3);
    EXPECT_EQ(info.nCipher, 2);
    EXPECT_EQ(info.nHeaderLength, 14u);
    EXPECT_EQ(info.nOptionLength, 3u);
    EXPECT_EQ(info.nPackedLength, 5u);
    TAAnswerClass cls{};
    ASSERT_TRUE(CTAFamily::ClassifyAnswer(kTAFamilyInet, inet.data(), inet.size(), &cls));
    EXPECT_EQ(cls.nTransId, 77u);
    EXPECT_EQ(cls.wCommand, 9803);
    EXPECT_EQ(cls.bFragment, 2);
    DWORD nOption = 0, nBody = 0;
    BYTE *pOption = nullptr, *pBody = nullptr;
    // The parts follow each other without gaps: the option starts at 14 and the body at 14 + 3 =
    // 17. The packet is 22 bytes long, so 21 bytes are refused below.
    ASSERT_TRUE(CTAFamily::LocateAnswer(kTAFamilyInet, inet.data(), inet.size(), &nOption, &nBody,
                                        &pOption, &pBody));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pOption), nOption), "opt");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pBody), nBody), "body!");
    // A header promising more than the packet holds is not located.
    EXPECT_FALSE(CTAFamily::LocateAnswer(kTAFamilyInet, inet.data(), inet.size() - 1, &nOption,
                                         &nBody, &pOption, &pBody));
    EXPECT_FALSE(CTAFamily::ParseAnswerHeader(kTAFamilyInet, inet.data(), 13, &info));

    Bytes trade = Answer14(0, 4, Text("abc"));
    trade[4] = 0xF0 | 0x10;  // cipher 7, compressed
    ASSERT_TRUE(CTAFamily::ParseAnswerHeader(kTAFamilyTrade, trade.data(), trade.size(), &info));
    // Cipher 7 takes the upper three bits, 0xE0, and compression the bit 0x10, which is reported
    // as 3 as for trade requests.
    EXPECT_EQ(info.nCompress, 3);
    EXPECT_EQ(info.nCipher, 7);
    EXPECT_EQ(info.nHeaderLength, 16u);
    EXPECT_EQ(info.nOptionLength, 0u);
    ASSERT_TRUE(CTAFamily::ClassifyAnswer(kTAFamilyTrade, trade.data(), trade.size(), &cls));
    // Family 14 answers carry no fragment number, so each one counts as the last fragment.
    EXPECT_EQ(cls.bFragment, kTALastFragment);
    ASSERT_TRUE(CTAFamily::SetDecodedLength(kTAFamilyTrade, trade.data(), trade.size(), 2));
    // The decoded length goes into the field at byte 12; its low byte is enough to check for the
    // value 2.
    EXPECT_EQ(trade[12], 2);

    // HTTP: a text body, a binary body (compression at byte 2, id at 5) and
    // a binary body shorter than its own header, which is no packet.
    Bytes text = Text("HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello");
    ASSERT_TRUE(CTAFamily::ParseAnswerHeader(kTAFamilyHttp, text.data(), text.size(), &info));
    EXPECT_EQ(info.nCompress, 0);
    // For a text body the raw length is the body alone, 5, while the packed length is the whole
    // message, 38 + 5 = 43.
    EXPECT_EQ(info.nRawLength, 5u);
    EXPECT_EQ(info.nPackedLength, 43u);
    ASSERT_TRUE(CTAFamily::ClassifyAnswer(kTAFamilyHttp, text.data(), text.size(), &cls));
    EXPECT_EQ(cls.nTransId, 0u);
    ASSERT_TRUE(CTAFamily::LocateAnswer(kTAFamilyHttp, text.data(), text.size(), &nOption, &nBody,
                                        &pOption, &pBody));
    // The HTTP header is handed out in place of an option, so pOption points at the start of the
    // message.
    EXPECT_EQ(nOption, 38u);
    EXPECT_EQ(pOption, text.data());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pBody), nBody), "hello");

    Bytes binary = Text("HTTP/1.1 200 OK\r\nContent-Length: 24\r\n\r\n");
    Bytes packet(24, 0);
    packet[0] = 1;
    packet[2] = 3;
    packet[5] = 0x44;
    packet[6] = 0x33;
    binary.insert(binary.end(), packet.begin(), packet.end());
    ASSERT_TRUE(CTAFamily::ParseAnswerHeader(kTAFamilyHttp, binary.data(), binary.size(), &info));
    EXPECT_EQ(info.nCompress, 3);
    // The binary body has a header of 20 bytes of its own, so 24 bytes leave 4 of content.
    EXPECT_EQ(info.nRawLength, 4u);
    ASSERT_TRUE(CTAFamily::ClassifyAnswer(kTAFamilyHttp, binary.data(), binary.size(), &cls));
    EXPECT_EQ(cls.nTransId, 0x3344u);

    // All three lengths are below the 20 header bytes, 19 being the largest that must fail. The
    // filler value 1 is the first byte used in the binary body above.
    for (DWORD nShort : {1u, 5u, 19u}) {
        Bytes shortBody =
            Text("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(nShort) + "\r\n\r\n");
        shortBody.insert(shortBody.end(), nShort, 1);
        EXPECT_FALSE(
            CTAFamily::ParseAnswerHeader(kTAFamilyHttp, shortBody.data(), shortBody.size(), &info))
            << nShort;
        EXPECT_FALSE(
            CTAFamily::ClassifyAnswer(kTAFamilyHttp, shortBody.data(), shortBody.size(), &cls));
    }
    // A body the message does not hold yet.
    EXPECT_FALSE(
        CTAFamily::ParseAnswerHeader(kTAFamilyHttp, binary.data(), binary.size() - 1, &info));
}

// An answer passes when its command is the expected one or its id is 0. Command 100 in family 11
// and 4200 in family 14 mean a server error, reported as type 4 with the server's code and text;
// another command or family gives type 7 with a fixed code and text.
TEST(TAFamilyTest, ChecksAnswersAgainstTheExpectedCommand) {
    // Two characters of two bytes each. A cut after an odd number of these bytes would leave half
    // a character.
    const std::string kServerText = "\xb7\xfe\xce\xf1";  // GBK
    struct Case {
        const char* pszName;
        int nFamily;
        Bytes packet;
        WORD wExpected;
        int nTextSize;
        bool bOk;
        int nType;
        int nCode;
        std::string text;
    } kCases[] = {
        {"same command", kTAFamilyInet, Answer11(3, 9803, {}, Text("x")), 9803, 64, true, 0, 0, ""},
        {"id 0 passes", kTAFamilyInet, Answer11(0, 1, {}, Text("x")), 9803, 64, true, 0, 0, ""},
        {"trade id 0 passes", kTAFamilyTrade, Answer14(0, 77, Text("x")), 9, 64, true, 0, 0, ""},
        {"error answer with option", kTAFamilyInet,
         Answer11(3, 100, Text("op"), ErrorBody(6, -7430, kServerText)), 9803, 64, false, 4, -7430,
         kServerText},
        {"error text cut", kTAFamilyInet, Answer11(3, 100, {}, ErrorBody(6, 5, "abcdef")), 9803, 4,
         false, 4, 5, "abc"},
        {"error text cut between characters", kTAFamilyInet,
         Answer11(3, 100, {}, ErrorBody(6, 5, "a" + kServerText)), 9803, 5, false, 4, 5,
         "a" + kServerText.substr(0, 2)},
        {"trade error text cut between characters", kTAFamilyTrade,
         Answer14(3, 4200, ErrorBody(16, 5, kServerText)), 9, 4, false, 4, 5,
         kServerText.substr(0, 2)},
        {"error without text", kTAFamilyInet, Answer11(3, 100, {}, Bytes(8, 0)), 9803, 64, false, 4,
         0, ""},
        {"error body cut short", kTAFamilyInet, Answer11(3, 100, {}, Bytes(3, 0xFF)), 9803, 64,
         false, 4, 0, ""},
        {"trade error", kTAFamilyTrade, Answer14(3, 4200, ErrorBody(16, -7428, "bad")), 9, 64,
         false, 4, -7428, "bad"},
        {"other command", kTAFamilyInet, Answer11(3, 9804, {}, {}), 9803, 64, false, 7, 10007,
         kTATextProtocolTooNew},
        {"other command, text cut", kTAFamilyTrade, Answer14(3, 8, {}), 9, 5, false, 7, 10007,
         std::string(kTATextProtocolTooNew, 4)},
        {"other family", 12, Answer11(3, 9803, {}, {}), 9803, 64, false, 7, 10006,
         kTATextFrameTooNew},
        {"http", kTAFamilyHttp, Text("junk"), 1, 64, true, 0, 0, ""},
    };
    for (Case& c : kCases) {
        int nType = 0, nCode = 0;
        char szText[64] = "";
        // The text size includes the terminating zero. Size 5 leaves four bytes for "a" plus two
        // characters, but the fourth would split the second one, so three are kept. A body too
        // short to hold the code gives code 0 and no text.
        bool bOk = CTAFamily::CheckAnswer(c.nFamily, c.wExpected, c.packet.data(), c.packet.size(),
                                          &nType, &nCode, szText, c.nTextSize);
        EXPECT_EQ(bOk, c.bOk) << c.pszName;
        if (bOk) continue;
        EXPECT_EQ(nType, c.nType) << c.pszName;
        EXPECT_EQ(nCode, c.nCode) << c.pszName;
        EXPECT_EQ(szText, c.text) << c.pszName;
    }
    // A centre's long refusal keeps 1023 bytes, the last character whole.
    std::string refusal;
    // 2011 characters make 4022 bytes, and the "A" added below makes the text length odd.
    for (int i = 0; i < 2011; ++i)
        refusal += kServerText.substr(0, 2);
    for (int nFamily : {kTAFamilyInet, kTAFamilyTrade}) {
        SCOPED_TRACE(nFamily);
        const Bytes body = ErrorBody(nFamily == kTAFamilyInet ? 6 : 16, 5, refusal + "A");
        const Bytes answer =
            nFamily == kTAFamilyInet ? Answer11(3, 100, {}, body) : Answer14(3, 4200, body);
        char szLong[1024];
        // Type and code pointers may be null when the caller wants just the verdict and the text.
        EXPECT_FALSE(CTAFamily::CheckAnswer(nFamily, 9803, answer.data(), answer.size(), nullptr,
                                            nullptr, szLong, sizeof(szLong)));
        // The buffer has room for 1023 bytes of text, but 511 whole characters take 1022, so the
        // last free byte is left unused.
        EXPECT_EQ(std::string(szLong), refusal.substr(0, 1022));
    }
    // Error answer of family 11 with option length 2: code at packet offset
    // 22, text at 28.
    Bytes packet = Answer11(3, 100, Text("op"), ErrorBody(6, 0x01020304, "T"));
    EXPECT_EQ(packet[22], 0x04);
    EXPECT_EQ(packet[28], 'T');
    // Type and code are set even without a text buffer.
    int nType = 0, nCode = 0;
    // Expected command 1 differs from the answer's 100, yet the result is the server's code and
    // not 10007, because the error command is recognised first.
    EXPECT_FALSE(CTAFamily::CheckAnswer(kTAFamilyInet, 1, packet.data(), packet.size(), &nType,
                                        &nCode, nullptr, 0));
    EXPECT_EQ(nCode, 0x01020304);
}

TEST(TAFamilyTest, LocatesRequestsAndBuildsProbes) {
    BYTE packet[64] = {};
    ASSERT_TRUE(
        CTAFamily::BuildRequestHeader(kTAFamilyInet, packet, sizeof(packet), 11, 0, 1, 5, 9803));
    DWORD nHeader = 0, nOption = 0;
    BYTE* pBody = nullptr;
    // The option length is read back from byte 5 of the header, so the body starts at 14 + 5 = 19;
    // a size of 18 is refused below.
    ASSERT_TRUE(CTAFamily::LocateRequest(kTAFamilyInet, packet, sizeof(packet), &nHeader, &nOption,
                                         &pBody));
    EXPECT_EQ(nHeader, 14u);
    EXPECT_EQ(nOption, 5u);
    EXPECT_EQ(pBody, packet + 19);
    ASSERT_TRUE(CTAFamily::LocateRequest(kTAFamilyHttp, packet, sizeof(packet), &nHeader, &nOption,
                                         &pBody));
    // An HTTP request has no binary header to skip, so its body is the packet start.
    EXPECT_EQ(pBody, packet);
    EXPECT_FALSE(CTAFamily::LocateRequest(kTAFamilyInet, packet, 18, &nHeader, &nOption, &pBody));

    BYTE probe[16];
    std::memset(probe, 0xAA, sizeof(probe));
    ASSERT_TRUE(CTAFamily::BuildProbeRequest(kTAFamilyInet, probe, 14, 11, &nHeader, &nOption));
    ASSERT_TRUE(CTAFamily::SetProbeRequest(kTAFamilyInet, probe, 14, 9900, 0));
    // All 14 bytes were 0xAA before, so id, lengths and option length were cleared by the probe
    // builder. Command 9900 = 0x26AC stands at byte 10.
    const BYTE kProbe[] = {11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAC, 0x26, 0x00, 0x64};
    EXPECT_EQ(Bytes(probe, probe + 14), Bytes(kProbe, kProbe + 14));
    EXPECT_EQ(probe[14], 0xAA);
    EXPECT_FALSE(CTAFamily::BuildProbeRequest(kTAFamilyInet, probe, 13, 11, &nHeader, &nOption));
    // There is no probe request for HTTP, even with room enough.
    EXPECT_FALSE(CTAFamily::BuildProbeRequest(kTAFamilyHttp, probe, 16, 14, &nHeader, &nOption));
    ASSERT_TRUE(CTAFamily::BuildProbeRequest(kTAFamilyTrade, probe, 12, 14, &nHeader, &nOption));
    EXPECT_EQ(nHeader, 12u);
    EXPECT_EQ(probe[0], 14);
}

// The first check relies on the key text not having been changed earlier in this process.
TEST(PacketKeyTest, OneProcessWideSettingWithItsDefault) {
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    EXPECT_STREQ(szKey, kTADefaultPacketKey);
    EXPECT_EQ(std::strlen(kTADefaultPacketKey), 13u);
    TASetPacketKeyText("another-key");
    TAGetPacketKeyText(szKey, sizeof(szKey));
    EXPECT_STREQ(szKey, "another-key");
    // Null restores the default, which also leaves the setting as later tests in the same process
    // expect it.
    TASetPacketKeyText(nullptr);
    TAGetPacketKeyText(szKey, sizeof(szKey));
    EXPECT_STREQ(szKey, kTADefaultPacketKey);
}

}  // namespace
