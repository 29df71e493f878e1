/*
 * Checks that the parsers of trading answers find each field at its byte offset and refuse lengths
 * that reach outside the received bytes. Typically a test writes a message field by field, copies
 * it into a block of its exact size and hands that block to a parser. Many results are pointers
 * into the block, so they are compared with its address and the block has to outlive them. Tables
 * of cases set the declared length apart from the bytes really there, including lengths that wrap
 * around in 32 bits. Dictionary pieces go one step further, into the download that joins them, and
 * the last test reads back what the log shows of a data set.
 */
#include "net/trading/TcAnswer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/Polymer.h"
#include "net/engine/base/TALog.h"
#include "net/trading/TcErrors.h"
#include "tests/net/trading/TradingFixtures.h"
#include "tests/net/trading/TradingLog.h"
#include "tests/support/ScratchDir.h"

namespace {

// An answer message built byte by byte, handed to the parsers in a block
// of exactly its size so that AddressSanitizer sees any read past it.
class Msg {
public:
    // The command goes to offset 10 only if the message has 12 bytes. Otherwise Put16 would grow a
    // shorter message and a test of a short input would lose its size.
    explicit Msg(size_t n = 16, WORD wCommand = 0) : m_bytes(n, 0) {
        if (n >= 12) Put16(10, wCommand);
    }
    // The Put methods grow the message when a value lies past its end, never shrink it, and return
    // the message so that calls can be chained.
    Msg& Put8(size_t at, BYTE v) {
        Fit(at + 1);
        m_bytes[at] = v;
        return *this;
    }
    // Low byte first, whatever the byte order of the machine: 0x2840 is stored as 40 28.
    Msg& Put16(size_t at, WORD v) {
        Fit(at + 2);
        for (int i = 0; i < 2; ++i)
            m_bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
        return *this;
    }
    Msg& Put32(size_t at, DWORD v) {
        Fit(at + 4);
        for (int i = 0; i < 4; ++i)
            m_bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
        return *this;
    }
    // With n of 0 nothing is copied, as an empty vector's data pointer may be null and memcpy must
    // not get one. The message still grows to reach the offset.
    Msg& PutBytes(size_t at, const void* p, size_t n) {
        Fit(at + n);
        if (n > 0) std::memcpy(m_bytes.data() + at, p, n);
        return *this;
    }
    // Sets the size both ways: it cuts off bytes that a case wants missing, or adds zero bytes up
    // to a fixed offset.
    Msg& Resize(size_t n) {
        m_bytes.resize(n);
        return *this;
    }
    size_t Size() const { return m_bytes.size(); }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    // Grows only, so a value written inside the message leaves its size alone. The gap before a
    // value written further on is filled with zeros.
    void Fit(size_t n) {
        if (m_bytes.size() < n) m_bytes.resize(n);
    }
    std::vector<BYTE> m_bytes;
};

// Owns the copy that the parsers read. It can't be copied itself, since two owners would free the
// same block.
class Exact {
public:
    // An empty message gets a block of one byte, because malloc(0) may return null, while the size
    // handed to the parser stays 0. The block is allocated from the message's own size, as m_n is
    // initialised after m_p.
    explicit Exact(const Msg& msg)
        : m_p(static_cast<BYTE*>(std::malloc(msg.Size() > 0 ? msg.Size() : 1))),
          m_n(static_cast<DWORD>(msg.Size())) {
        if (m_n > 0) std::memcpy(m_p, msg.Bytes().data(), m_n);
    }
    ~Exact() { std::free(m_p); }
    Exact(const Exact&) = delete;
    Exact& operator=(const Exact&) = delete;
    BYTE* Data() { return m_p; }
    DWORD Size() const { return m_n; }

private:
    BYTE* m_p;
    DWORD m_n;
};

// A section container holding the given sections.
std::vector<BYTE> Sections(const std::vector<std::pair<BYTE, std::string>>& sections) {
    // The working buffer is larger than the test sections need and is cut to the used size at the
    // end. The vector's size is then the container's exact length, which the cases rely on when
    // they declare one byte more or less.
    std::vector<BYTE> buffer(4096);
    CPolymer polymer;
    EXPECT_TRUE(polymer.Create(buffer.data(), static_cast<UINT>(buffer.size()), 0));
    // EXPECT is used because ASSERT returns without a value and can't stand in a function that
    // returns one.
    for (const auto& [tag, data] : sections)
        EXPECT_TRUE(polymer.SetItem(tag, data.data(), static_cast<UINT>(data.size())));
    buffer.resize(polymer.GetUsedSize());
    return buffer;
}

// Gives an absent section a text of its own, so that it can't be mistaken for a present section of
// length 0. The text is built from the length and needs no NUL.
std::string Text(const TcSection& s) {
    return s.Present() ? std::string(reinterpret_cast<const char*>(s.pData), s.dwLength)
                       : "<absent>";
}

TEST(TcAnswer, HeadNeedsSixteenBytes) {
    TcAnswerHead head;
    Msg msg(16, kTcCmdFuncCall);
    // The coding lies at 4, the transaction id at 5, the command at 10 and the two lengths at 12
    // and 14. The lengths of 300 and 290 are returned as they stand although no body follows: this
    // step reads the head alone.
    msg.Put8(4, 0x30).Put32(5, 77).Put16(12, 300).Put16(14, 290);
    Exact exact(msg);
    ASSERT_TRUE(TcReadAnswerHead(exact.Data(), exact.Size(), &head));
    EXPECT_EQ(head.wCommand, kTcCmdFuncCall);
    EXPECT_EQ(head.dwTransID, 77u);
    EXPECT_EQ(head.cCoding, 0x30);
    EXPECT_EQ(head.wBodyLength, 300);
    EXPECT_EQ(head.wPlainLength, 290);
    // The block still has 16 bytes, so the refusal comes from the size passed in.
    EXPECT_FALSE(TcReadAnswerHead(exact.Data(), 15, &head));
}

// The data length L of function, simple and login answers: 1 to 65535 and
// inside the bytes received.
TEST(TcAnswer, DataLengthMustLieInsideTheAnswer) {
    struct Case {
        WORD wCommand;
        DWORD dwDeclared;  // L as written
        DWORD dwPresent;   // data bytes actually there
        size_t nCut;       // message cut to this size when not 0
        int nExpected;
    };
    // The limits are tested on both sides, 65535 and 65536. The length 0xFFFFFFF8 is there for the
    // arithmetic: a function answer's data starts at 24, and 24 + 0xFFFFFFF8 wraps to 16 in 32
    // bits, which would pass a plain comparison with the 32 bytes present.
    const Case cases[] = {
        {kTcCmdFuncCall, 10, 10, 0, 0},
        {kTcCmdFuncCall, 65535, 65535, 0, 0},
        {kTcCmdFuncCall, 0, 0, 0, kTcCodeBadLength},
        {kTcCmdFuncCall, 65536, 65536, 0, kTcCodeBadLength},
        {kTcCmdFuncCall, 100, 99, 0, kTcCodeBadLength},
        {kTcCmdFuncCall, 0xFFFFFFF8u, 8, 0, kTcCodeBadLength},
        {kTcCmdFuncCall, 1, 1, 22, kTcCodeBadLength},  // no room for L itself
        {kTcCmdSimpCall, 10, 10, 0, 0},
        {kTcCmdSimpCall, 11, 10, 0, kTcCodeBadLength},
        {kTcCmdLogin, 10, 10, 0, 0},
        {kTcCmdLogin, 11, 10, 0, kTcCodeBadLength},
        {kTcCmdLogin, 1, 1, 20, kTcCodeBadLength},  // no room for the start-up time
    };
    for (const Case& c : cases) {
        // The return code's offset depends on the command: 16 for a function answer, 20 for a
        // simple one, 24 for a login, whose status and start-up time come first. L follows 4 bytes
        // later and the data 8 bytes later, so a login's data starts at 32.
        DWORD dwAt = c.wCommand == kTcCmdSimpCall ? 20 : c.wCommand == kTcCmdLogin ? 24 : 16;
        Msg msg(16, c.wCommand);
        if (c.wCommand == kTcCmdLogin) msg.Put32(16, 0x0A).Put32(20, 1234);
        msg.Put32(dwAt, static_cast<DWORD>(-5)).Put32(dwAt + 4, c.dwDeclared);
        // The real size comes from dwPresent, whatever length was declared just before.
        msg.Resize(dwAt + 8 + c.dwPresent);
        // Marks the first and the last data byte. With a single byte both writes hit the same
        // place and the 'z' stays, so the check of the last byte holds there too.
        if (c.dwPresent > 0) msg.Put8(dwAt + 8, 'x').Put8(dwAt + 7 + c.dwPresent, 'z');
        // The cut comes last; an earlier one would be undone by the writes, which grow the message
        // again.
        if (c.nCut != 0) msg.Resize(c.nCut);
        Exact exact(msg);
        TcDataAnswer answer;
        SCOPED_TRACE(testing::Message() << c.wCommand << " L=" << c.dwDeclared);
        // After an expected refusal the row is done, as the fields of a refused answer are not
        // checked.
        ASSERT_EQ(TcParseDataAnswer(exact.Data(), exact.Size(), c.wCommand, &answer), c.nExpected);
        if (c.nExpected != 0) continue;
        EXPECT_EQ(answer.nReturnCode, -5);
        EXPECT_EQ(answer.dwLength, c.dwDeclared);
        // The data is not copied: the pointer must lead into the block itself, right behind L.
        EXPECT_EQ(answer.pData, exact.Data() + dwAt + 8);
        EXPECT_EQ(answer.pData[answer.dwLength - 1], 'z');
        if (c.wCommand == kTcCmdLogin) {
            EXPECT_EQ(answer.dwStatus, 0x0Au);
            EXPECT_EQ(answer.dwStartup, 1234u);
        }
    }
}

// Unlike the data answers above, a raw answer may be empty: a length of 0 is accepted.
TEST(TcAnswer, RawLengthMustLieInsideTheAnswer) {
    struct Case {
        DWORD dwDeclared;
        DWORD dwPresent;
        int nExpected;
    };
    // The data starts at 24, so 0xFFFFFFFF would wrap to an end of 23 in 32 bits, inside the 29
    // bytes present.
    const Case cases[] = {
        {0, 0, 0}, {5, 5, 0}, {6, 5, kTcCodeBadLength}, {0xFFFFFFFFu, 5, kTcCodeBadLength}};
    for (const Case& c : cases) {
        Msg msg(16, 1);
        msg.Put32(16, 9).Put32(20, c.dwDeclared).Resize(24 + c.dwPresent);
        Exact exact(msg);
        TcRawAnswer answer;
        EXPECT_EQ(TcParseRawAnswer(exact.Data(), exact.Size(), &answer), c.nExpected)
            << c.dwDeclared;
        if (c.nExpected == 0) {
            EXPECT_EQ(answer.dwReturnNo, 9u);
            EXPECT_EQ(answer.dwLength, c.dwDeclared);
        }
    }
    // The length field takes bytes 20 to 23, so a message of 23 bytes lacks its last byte.
    Msg shortMsg(23, 1);
    Exact exact(shortMsg);
    TcRawAnswer answer;
    EXPECT_EQ(TcParseRawAnswer(exact.Data(), exact.Size(), &answer), kTcCodeBadLength);
}

TEST(TcAnswer, ErrorAnswerTextEndsAtTheBody) {
    // A text running to the end without its NUL is read to the end only.
    Msg msg(16, kTcCmdError);
    // The flags lie at 16, the code at 32 and the text from 38 on. Sixteen characters bring the
    // message to 54 bytes, with no byte left for a NUL.
    msg.Put8(16, 5).Put32(32, 4711).PutBytes(38, "no such function", 16);
    Exact exact(msg);
    TcErrorAnswer answer;
    char sz[260];
    TcParseErrorAnswer(exact.Data(), exact.Size(), &answer, sz, sizeof(sz));
    EXPECT_EQ(answer.cFlags, 5);
    EXPECT_EQ(answer.dwCode, 4711u);
    EXPECT_STREQ(sz, "no such function");

    // A buffer of four takes three characters and the NUL the parser adds.
    char small[4];
    TcParseErrorAnswer(exact.Data(), exact.Size(), &answer, small, sizeof(small));
    EXPECT_STREQ(small, "no ");

    // A long GBK text is cut between two characters: 259 bytes would end
    // inside the 130th.
    std::string gbk;
    for (int i = 0; i < 2011; ++i)
        gbk += "\xd6\xd0";
    Msg longMsg(16, kTcCmdError);
    longMsg.Put32(32, 4711).PutBytes(38, gbk.data(), gbk.size());
    Exact longExact(longMsg);
    TcParseErrorAnswer(longExact.Data(), longExact.Size(), &answer, sz, sizeof(sz));
    // The buffer of 260 leaves 259 bytes for text, so 129 whole characters of two bytes fit, 258
    // bytes. Comparing to a bool makes a failure print the length and not the raw GBK bytes.
    EXPECT_TRUE(std::string(sz) == gbk.substr(0, 258)) << std::strlen(sz);

    // Too short for the code and the text: zero and empty.
    Msg shortMsg(20, kTcCmdError);
    // The message ends at 20, behind the flags at 16 but before the code at 32. The buffer still
    // holds the long text from above, so the empty result shows that the parser overwrites it.
    shortMsg.Put8(16, 1);
    Exact shortExact(shortMsg);
    TcParseErrorAnswer(shortExact.Data(), shortExact.Size(), &answer, sz, sizeof(sz));
    EXPECT_EQ(answer.cFlags, 1);
    EXPECT_EQ(answer.dwCode, 0u);
    EXPECT_STREQ(sz, "");
}

// A 3005 answer: K at 16, the key material at 18, S at 534, sections at 538.
Msg KeyExchange(WORD wKey, const std::vector<BYTE>& sections, DWORD dwDeclaredS) {
    // The real sections and the declared S are passed separately so that a case can make them
    // disagree. Padding to 534 keeps S at its offset however short the key is.
    Msg msg(16, kTcCmdKeyExchange);
    msg.Put16(16, wKey).Resize(534).Put32(534, dwDeclaredS);
    msg.PutBytes(538, sections.data(), sections.size());
    // The key area ends at 534, after 516 bytes. A key declared as 600 is written up to there and
    // no further, or it would overwrite S and the case would fail for another reason.
    for (WORD i = 0; i < wKey && 18u + i < 534; ++i)
        msg.Put8(18 + i, static_cast<BYTE>(i));
    return msg;
}

TEST(TcAnswer, KeyExchangeChecksKeyAndSectionLengths) {
    // Tags 18 and 36 both lead to dict1: the parser's flag chooses, and the last check of this
    // test asks for 36.
    std::vector<BYTE> sections = Sections({{15, "dict-0"}, {18, "dict-1"}, {36, "dict-1b"}});
    DWORD dwS = static_cast<DWORD>(sections.size());
    struct Case {
        const char* pszName;
        WORD wKey;
        DWORD dwS;
        size_t nCut;
        int nExpected;
    };
    // The sections start at 538, so an S of 0xFFFFFFF0 would wrap to an end of 522. An S one byte
    // too small lies well inside the message but must fail too, because the container needs its
    // whole length. The cuts at 536 and 17 leave two bytes of S and one byte of K.
    const Case cases[] = {
        {"good", 64, dwS, 0, 0},
        {"largest key", 516, dwS, 0, 0},
        {"key above 516", 517, dwS, 0, kTcCodeBadSections},
        {"key of 600", 600, dwS, 0, kTcCodeBadSections},
        {"S beyond the body", 64, dwS + 1, 0, kTcCodeBadSections},
        {"S wrapping around", 64, 0xFFFFFFF0u, 0, kTcCodeBadSections},
        {"S smaller than the container", 64, dwS - 1, 0, kTcCodeBadSections},
        {"no S", 64, dwS, 536, kTcCodeBadSections},
        {"no K", 64, dwS, 17, kTcCodeBadSections},
        {"empty container", 64, 0, 538, kTcCodeBadSections},
    };
    for (const Case& c : cases) {
        Msg msg = KeyExchange(c.wKey, sections, c.dwS);
        if (c.nCut != 0) msg.Resize(c.nCut);
        Exact exact(msg);
        TcKeyExchangeAnswer answer;
        ASSERT_EQ(TcParseKeyExchangeAnswer(exact.Data(), exact.Size(), false, &answer), c.nExpected)
            << c.pszName;
        if (c.nExpected != 0) continue;
        EXPECT_EQ(answer.wKeyLength, c.wKey);
        EXPECT_EQ(answer.pKey, exact.Data() + 18);
        EXPECT_EQ(Text(answer.dict0), "dict-0");
        EXPECT_EQ(Text(answer.dict1), "dict-1");
    }
    // The same sections with the flag set: dict1 now comes from tag 36.
    Msg msg = KeyExchange(16, sections, dwS);
    Exact exact(msg);
    TcKeyExchangeAnswer answer;
    ASSERT_EQ(TcParseKeyExchangeAnswer(exact.Data(), exact.Size(), true, &answer), 0);
    EXPECT_EQ(Text(answer.dict1), "dict-1b");
}

TEST(TcAnswer, DictInfoSectionsMustLieInsideTheBody) {
    // The tags leave gaps: texts[0] and texts[1] come from 11 and 12 and texts[2] has no section.
    // Of the dictionaries, 17 and 19 fill entries 0 and 2, while 37 is the one that the parser's
    // flag brings into entry 2.
    std::vector<BYTE> sections = Sections(
        {{11, "t1"}, {12, "t2"}, {16, "cfg"}, {21, "branch"}, {17, "d0"}, {19, "d2"}, {37, "x2"}});
    DWORD dwS = static_cast<DWORD>(sections.size());
    // The bytes are the same on every call and just the declared length at 24 changes, so a
    // refusal can come from nothing else.
    auto build = [&](DWORD dwDeclared) {
        Msg msg(16, kTcCmdDictInfo);
        msg.Put32(16, 3).Put32(20, 4).Put32(24, dwDeclared);
        msg.PutBytes(28, sections.data(), sections.size());
        return msg;
    };
    {
        Exact exact(build(dwS));
        TcDictInfoAnswer answer;
        ASSERT_EQ(TcParseDictInfoAnswer(exact.Data(), exact.Size(), false, &answer), 0);
        EXPECT_EQ(answer.dwValue16, 3u);
        EXPECT_EQ(answer.dwValue20, 4u);
        EXPECT_EQ(Text(answer.texts[0]), "t1");
        EXPECT_EQ(Text(answer.texts[2]), "<absent>");
        EXPECT_EQ(Text(answer.configs), "cfg");
        EXPECT_EQ(Text(answer.branch), "branch");
        EXPECT_FALSE(answer.bDictsFollow);
        EXPECT_EQ(Text(answer.dicts[0]), "d0");
        EXPECT_EQ(Text(answer.dicts[1]), "<absent>");
        EXPECT_EQ(Text(answer.dicts[2]), "d2");
        // Parses into the answer that was already filled. Entry 0 must go back to absent, so
        // nothing of the first result may remain.
        ASSERT_EQ(TcParseDictInfoAnswer(exact.Data(), exact.Size(), true, &answer), 0);
        EXPECT_EQ(Text(answer.dicts[0]), "<absent>");
        EXPECT_EQ(Text(answer.dicts[2]), "x2");
    }
    // One byte too many, a length that wraps (28 + 0xFFFFFFFF gives 27), and a length of 0, which
    // leaves no room for a container.
    for (DWORD dwBad : {dwS + 1, 0xFFFFFFFFu, 0u}) {
        Exact exact(build(dwBad));
        TcDictInfoAnswer answer;
        EXPECT_EQ(TcParseDictInfoAnswer(exact.Data(), exact.Size(), false, &answer),
                  kTcCodeBadSections)
            << dwBad;
    }
    // One byte short of the fixed part: the length at 24 needs the message to reach 28.
    Msg shortMsg(27, kTcCmdDictInfo);
    Exact exact(shortMsg);
    TcDictInfoAnswer answer;
    EXPECT_EQ(TcParseDictInfoAnswer(exact.Data(), exact.Size(), false, &answer),
              kTcCodeBadSections);
}

// Lays out one piece: the digest of 16 bytes at 16, the total at 32, the offset at 36, the length
// at 40 and the bytes from 44 on. The digest must point to at least 16 bytes, and the declared
// length need not agree with the piece.
Msg DictPiece(const char* pszDigest, DWORD dwTotal, DWORD dwOffset, const std::string& piece,
              DWORD dwDeclared) {
    Msg msg(16, kTcCmdDictData);
    msg.PutBytes(16, pszDigest, 16).Put32(32, dwTotal).Put32(36, dwOffset).Put32(40, dwDeclared);
    msg.Resize(44);
    if (!piece.empty()) msg.PutBytes(44, piece.data(), piece.size());
    return msg;
}

TEST(TcAnswer, DictPieceMustLieInsideTheBody) {
    const char* digest = "0123456789abcdef";
    struct Case {
        DWORD dwDeclared;
        std::string piece;
        size_t nCut;
        int nExpected;
    };
    // A length of 0xFFFFFFFF would wrap to an end of 43, inside the 48 bytes present. The cut to
    // 43 takes the last byte of the length field. An empty piece is valid, unlike an empty data
    // answer.
    const Case cases[] = {
        {4, "abcd", 0, 0},
        {0, "", 0, 0},  // current: nothing follows
        {5, "abcd", 0, kTcCodeDictCheck},
        {0xFFFFFFFFu, "abcd", 0, kTcCodeDictCheck},
        {0, "", 43, kTcCodeDictCheck},
    };
    for (const Case& c : cases) {
        Msg msg = DictPiece(digest, 10, 0, c.piece, c.dwDeclared);
        if (c.nCut != 0) msg.Resize(c.nCut);
        Exact exact(msg);
        TcDictPiece piece;
        EXPECT_EQ(TcParseDictPiece(exact.Data(), exact.Size(), &piece), c.nExpected)
            << c.dwDeclared;
    }
}

// Pieces in order with the same digest and total make the dictionary; any
// other piece is refused and changes nothing.
TEST(TcAnswer, DictDownloadTakesOnlyPiecesThatFollow) {
    const char* digest = "0123456789abcdef";
    const char* other = "fedcba9876543210";
    struct Step {
        const char* pszDigest;
        DWORD dwTotal;
        DWORD dwOffset;
        std::string piece;
        int nExpected;
        DWORD dwReceived;  // afterwards
    };
    // Every row works on the state the rows before it left. The refused ones keep the count at 4,
    // so "efg" at offset 4 is then accepted and gives 7, and "hij" completes the 10 bytes. The
    // piece past the total would end at 4 + 9 = 13.
    const std::vector<Step> steps = {
        {digest, 10, 4, "zz", kTcCodeDictCheck, 0},         // not started
        {digest, 10, 0, "abcd", 0, 4},                      // start
        {other, 10, 4, "efg", kTcCodeDictCheck, 4},         // another digest
        {digest, 11, 4, "efg", kTcCodeDictCheck, 4},        // another total
        {digest, 10, 5, "efg", kTcCodeDictCheck, 4},        // a gap
        {digest, 10, 2, "efg", kTcCodeDictCheck, 4},        // an overlap
        {digest, 10, 4, "efghijklm", kTcCodeDictCheck, 4},  // past the total
        {digest, 10, 4, "efg", 0, 7},
        {digest, 10, 7, "hij", 0, 10},
    };
    CTcDictDownload download;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        Msg msg = DictPiece(s.pszDigest, s.dwTotal, s.dwOffset, s.piece,
                            static_cast<DWORD>(s.piece.size()));
        Exact exact(msg);
        TcDictPiece piece;
        // All pieces are well-formed by themselves, so a refusal below comes from the download and
        // not from the parser.
        ASSERT_EQ(TcParseDictPiece(exact.Data(), exact.Size(), &piece), 0);
        EXPECT_EQ(download.Add(piece), s.nExpected) << "step " << i;
        EXPECT_EQ(download.GetReceived(), s.dwReceived) << "step " << i;
    }
    ASSERT_TRUE(download.IsComplete());
    // The joined bytes show that the refused pieces, such as "zz", left no trace in the data.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(download.GetData()), 10), "abcdefghij");

    // Totals above 16 MiB, or a first piece longer than its total.
    for (DWORD dwTotal : {kTcMaxDictLength + 1, 0xFFFFFFFFu, 2u}) {
        // A new download for each total, so the piece is judged as a first one. For the total of 2
        // it is the four bytes of "abcd" that don't fit.
        CTcDictDownload fresh;
        Msg msg = DictPiece(digest, dwTotal, 0, "abcd", 4);
        Exact exact(msg);
        TcDictPiece piece;
        ASSERT_EQ(TcParseDictPiece(exact.Data(), exact.Size(), &piece), 0);
        EXPECT_EQ(fresh.Add(piece), kTcCodeDictCheck) << dwTotal;
        EXPECT_FALSE(fresh.IsComplete());
    }
    // Clearing a complete download takes it back to the state before the first piece.
    download.Clear();
    EXPECT_FALSE(download.IsComplete());
    EXPECT_EQ(download.GetReceived(), 0u);
}

TEST(TcAnswer, PushedBlockMustLieInsideTheMessage) {
    struct Case {
        DWORD dwDeclared;
        DWORD dwPresent;
        size_t nCut;
        int nExpected;
    };
    // The block's data starts at 46, so 0xFFFFFFFF would wrap to an end of 45. A length of 0 is
    // refused here, while a raw answer accepts it. The cut to 45 leaves three of the length's four
    // bytes.
    const Case cases[] = {
        {6, 6, 0, 0},
        {7, 6, 0, kTcCodeBadLength},
        {0, 0, 0, kTcCodeBadLength},
        {65536, 65536, 0, kTcCodeBadLength},
        {0xFFFFFFFFu, 4, 0, kTcCodeBadLength},
        {6, 6, 45, kTcCodeBadLength},  // no room for the block's length
    };
    for (const Case& c : cases) {
        Msg msg(16, kTcCmdPushed);
        // The function type is one byte at 16, so the structure id behind it starts at the odd
        // offset 17.
        msg.Put8(16, 2).Put16(17, 1201).Put32(42, c.dwDeclared).Resize(46 + c.dwPresent);
        if (c.nCut != 0) msg.Resize(c.nCut);
        Exact exact(msg);
        TcPushedAnswer answer;
        ASSERT_EQ(TcParsePushedAnswer(exact.Data(), exact.Size(), &answer), c.nExpected)
            << c.dwDeclared;
        if (c.nExpected != 0) continue;
        EXPECT_EQ(answer.cFuncType, 2);
        EXPECT_EQ(answer.wStructID, 1201);
        EXPECT_EQ(answer.dwLength, c.dwDeclared);
        EXPECT_EQ(answer.pData, exact.Data() + 46);
    }
}

TEST(TcAnswer, NoticeUnderFortySevenBytesIsDropped) {
    Msg msg(16, kTcCmdNotice);
    // The 64-bit value is stored as two halves, the low one at 21 and the high one at 25, which
    // gives 0x5566778811223344.
    msg.Put8(16, 3).Put32(21, 0x11223344).Put32(25, 0x55667788).Put32(29, 10).Put16(33, 11);
    msg.Put32(35, 12).Put32(39, 13).Put32(43, 14).Put16(47, 15).Put16(49, 16);
    // The text fills 51 to 62 and ends the message, so the terminator that the check below relies
    // on has to come from the parser.
    msg.PutBytes(51, "ABCDEFGHIJKL", 12);  // twelve characters, no NUL
    ASSERT_EQ(msg.Size(), 16u + 47u);
    {
        Exact exact(msg);
        TcNotice notice;
        ASSERT_TRUE(TcParseNotice(exact.Data(), exact.Size(), &notice));
        EXPECT_EQ(notice.cKind, 3);
        EXPECT_EQ(notice.qwValue, 0x5566778811223344ull);
        EXPECT_EQ(notice.dwValue1, 10u);
        EXPECT_EQ(notice.wValue2, 11);
        EXPECT_EQ(notice.dwValue3, 12u);
        EXPECT_EQ(notice.dwValue5, 14u);
        EXPECT_EQ(notice.wValue6, 15);
        EXPECT_EQ(notice.wValue7, 16);
        EXPECT_STREQ(notice.szText, "ABCDEFGHIJKL");
    }
    // Takes away just the last character of the text: the notice is refused as a whole and not
    // delivered with a shorter text.
    msg.Resize(16 + 46);
    Exact exact(msg);
    TcNotice notice;
    EXPECT_FALSE(TcParseNotice(exact.Data(), exact.Size(), &notice));
}

TEST(TcAnswer, TaggedMessageNeedsItsAreaInsideTheBody) {
    // The explicit length keeps the NUL inside the section; built from the literal alone, the
    // string would stop before it.
    std::vector<BYTE> withText = Sections({{0, std::string("hello\0", 6)}, {5, "x"}});
    std::vector<BYTE> withoutText = Sections({{5, "x"}});
    // The first word lies at 16, the area's length at 28 and the area from 32 on.
    auto build = [](DWORD dwFirst, const std::vector<BYTE>& area, DWORD dwDeclared) {
        Msg msg(16, kTcCmdTagged);
        msg.Put32(16, dwFirst).Put32(28, dwDeclared).Resize(32);
        msg.PutBytes(32, area.data(), area.size());
        return msg;
    };
    DWORD dwWith = static_cast<DWORD>(withText.size());
    struct Case {
        const char* pszName;
        Msg msg;
        TcTaggedResult expected;
        const char* pszText;
    };
    std::vector<BYTE> junk(30, 0xEE);
    // Lengths that don't fit the body mean dropped: 32 + 0xFFFFFFF0 would wrap to 16, and 31 bytes
    // leave a body of 15. An area that fits but is empty or no container is ignored, as is a first
    // word other than 0. A missing tag 0 is still an event, with an empty text.
    const Case cases[] = {
        {"event", build(0, withText, dwWith), kTcTaggedEvent, "hello"},
        {"no tag 0", build(0, withoutText, static_cast<DWORD>(withoutText.size())), kTcTaggedEvent,
         ""},
        {"area beyond the body", build(0, withText, dwWith + 1), kTcTaggedDropped, ""},
        {"area length wrapping", build(0, withText, 0xFFFFFFF0u), kTcTaggedDropped, ""},
        {"body under 16", Msg(31, kTcCmdTagged), kTcTaggedDropped, ""},
        {"not for the model", build(1, withText, dwWith), kTcTaggedIgnored, ""},
        {"empty area", build(0, {}, 0), kTcTaggedIgnored, ""},
        {"malformed area", build(0, junk, 30), kTcTaggedIgnored, ""},
    };
    for (const Case& c : cases) {
        Exact exact(c.msg);
        // The old content shows that the parser sets the text for every outcome, also when it
        // drops or ignores the message.
        char sz[64] = "stale";
        EXPECT_EQ(TcParseTaggedMessage(exact.Data(), exact.Size(), sz, sizeof(sz)), c.expected)
            << c.pszName;
        EXPECT_STREQ(sz, c.pszText) << c.pszName;
    }
}

TEST(TcAnswer, ServerInfoNeedsFortyFourBytesAndItsTagArea) {
    std::vector<BYTE> tags = Sections({{24, "desc"}});
    // Here the parser gets the body without the 16-byte head, so the offsets count from 0.
    Msg body(44);
    body.Put32(0, 0x0100007F).Put16(4, 321).PutBytes(6, "SERVERNAME1", 11);  // no NUL
    body.Put8(17, 2).Put8(18, 1).Put8(25, 2).Put8(26, 3).Put8(27, 4).Put8(28, 0x21);
    body.Put8(29, 5).Put16(30, 0x2840).Put32(32, 66).Put32(36, 77);
    body.Put32(40, static_cast<DWORD>(tags.size())).PutBytes(44, tags.data(), tags.size());
    {
        Exact exact(body);
        TcServerInfo info;
        ASSERT_EQ(TcParseServerInfo(exact.Data(), exact.Size(), &info), 0);
        EXPECT_EQ(info.dwInetIP, 0x0100007Fu);
        EXPECT_EQ(info.wBranchID, 321);
        // All 11 bytes of the field are characters, and the parser keeps ten of them and ends the
        // text itself.
        EXPECT_STREQ(info.szServerName, "SERVERNAME");
        EXPECT_EQ(info.cLookupMode, 2);
        EXPECT_EQ(info.abSecurity[0], 1);
        EXPECT_EQ(info.cKeySizeIndex, 2);
        EXPECT_EQ(info.cCipherType, 3);
        EXPECT_EQ(info.cCipherMode, 4);
        EXPECT_EQ(info.cSwitches, 0x21);
        EXPECT_EQ(info.cDigestType, 5);
        EXPECT_EQ(info.wCapFlags, 0x2840);
        EXPECT_EQ(info.dwValue2, 66u);
        EXPECT_EQ(info.dwSessionValue, 77u);
        EXPECT_EQ(info.pTags, exact.Data() + 44);
        EXPECT_EQ(info.dwTagsLength, tags.size());
    }
    struct Case {
        const char* pszName;
        size_t nSize;
        DWORD dwTags;
        int nExpected;
    };
    // The tag area starts at 44, so the last two rows have 10 bytes of it. A length of 11 is one
    // too many, and 0xFFFFFFFD would wrap to an end of 41.
    const Case cases[] = {
        {"no tags", 44, 0, 0},
        {"40 bytes", 40, 0, kTcCodeBadSections},
        {"43 bytes", 43, 0, kTcCodeBadSections},
        {"tag area beyond the body", 44 + 10, 11, kTcCodeBadSections},
        {"tag area length wrapping", 44 + 10, 0xFFFFFFFDu, kTcCodeBadSections},
    };
    for (const Case& c : cases) {
        Msg msg(c.nSize);
        // Writing the length at 40 would grow a shorter message to 44 bytes and turn the short
        // cases into valid ones.
        if (c.nSize >= 44) msg.Put32(40, c.dwTags);
        Exact exact(msg);
        TcServerInfo info;
        EXPECT_EQ(TcParseServerInfo(exact.Data(), exact.Size(), &info), c.nExpected) << c.pszName;
    }
}

TEST(TcAnswer, LookupEndpointSplitsAtCommaElseColon) {
    struct Case {
        std::string text;
        bool bSplit;
        const char* pszHost;
        WORD wPort;
    };
    // A comma is looked for first, so the colon in "host:1,2" stays in the host. Two separators of
    // the deciding kind are refused. The last text is ten bytes long with a NUL inside: what
    // follows the NUL must not count, or its second comma would cause a refusal.
    const Case cases[] = {
        {"127.0.0.1,4072", true, "127.0.0.1", 4072},
        {"127.0.0.1:4072", true, "127.0.0.1", 4072},
        {"host:1,2", true, "host:1", 2},
        {",4072", true, "", 4072},
        {"127.0.0.1", false, "", 0},
        {"a,b,c", false, "", 0},
        {"a:b:c", false, "", 0},
        {std::string("h,7\0junk,9", 10), true, "h", 7},
    };
    for (const Case& c : cases) {
        // Both outputs start with leftover values, so a refused text must reset the host to empty
        // and the port to 0.
        char szHost[256] = "stale";
        WORD wPort = 99;
        EXPECT_EQ(TcSplitLookupEndpoint(c.text.data(), static_cast<DWORD>(c.text.size()), szHost,
                                        sizeof(szHost), &wPort),
                  c.bSplit)
            << c.text;
        EXPECT_STREQ(szHost, c.pszHost) << c.text;
        EXPECT_EQ(wPort, c.wPort) << c.text;
    }
}

TEST(TcAnswer, MarketRulePrefixesCompareWithinEightBytes) {
    // Records: 60, 600, a full eight-byte prefix followed by the kind, and a
    // second 60.
    std::vector<BYTE> records(4 * kTcMarketRuleSize, 0);
    // Copies the prefix without a NUL; the zeros of the vector end a prefix shorter than eight
    // bytes. The kind is written at 26 and 27, low byte first.
    auto set = [&](int i, BYTE market, const char* pszPrefix, size_t n, WORD wKind) {
        BYTE* p = records.data() + i * kTcMarketRuleSize;
        p[0] = market;
        std::memcpy(p + kTcMarketPrefixOffset, pszPrefix, n);
        p[26] = static_cast<BYTE>(wKind);
        p[27] = static_cast<BYTE>(wKind >> 8);
    };
    set(0, 1, "60", 2, 0x3131);
    set(1, 2, "600", 3, 0);
    set(2, 3, "12345678", 8, 0x3939);  // no NUL before the kind's bytes
    set(3, 4, "60", 2, 0);
    struct Case {
        const char* pszCode;
        int nRecord;  // -1: none
    };
    // The longest matching prefix wins, so "600000" takes 600 and not 60. Of two equal prefixes
    // the first record wins, so "601000" takes record 0 and not 3. The bytes behind the full
    // prefix are both '9' in ASCII: a comparison running past eight bytes would see "1234567899"
    // and miss "123456789". A code shorter than the prefixes finds nothing.
    const Case cases[] = {
        {"600000", 1},    {"601000", 0},   {"60", 0},       {"6", -1},
        {"123456789", 2}, {"12345678", 2}, {"1234567", -1}, {"", -1},
    };
    // Drops the default 16 bytes, so that the block holds the four records and nothing behind
    // them.
    Msg exactRecords;
    exactRecords.Resize(0).PutBytes(0, records.data(), records.size());
    Exact exact(exactRecords);
    for (const Case& c : cases) {
        const BYTE* p = TcFindMarketRule(exact.Data(), 4, c.pszCode);
        // Comparing addresses tells the two records with the prefix 60 apart, which comparing
        // their prefixes could not.
        const BYTE* pExpected =
            c.nRecord < 0 ? nullptr : exact.Data() + c.nRecord * kTcMarketRuleSize;
        EXPECT_EQ(p, pExpected) << c.pszCode;
    }
}

TEST(TcAnswer, LoggedDataSetsHideProtectedFields) {
    EXPECT_TRUE(TcIsProtectedField(134));
    EXPECT_TRUE(TcIsProtectedField(1239));
    EXPECT_FALSE(TcIsProtectedField(120));

    const std::string& path = TradingTestLog();
    std::vector<char> buffer(4096);
    // The request writes straight into the buffer, so the buffer shows the data set's real content
    // before and after logging.
    CIXCommon request(&FixtureDict());
    ASSERT_TRUE(
        request.CreateStructToNodeWrite(106, buffer.data(), static_cast<DWORD>(buffer.size())));
    ASSERT_TRUE(request.SetItemValue(120, "A001"));
    ASSERT_TRUE(request.SetItemValue(134, "Old-Secret"));
    ASSERT_TRUE(request.SetItemValue(136, "New-Secret"));
    ASSERT_TRUE(request.AddEOL());
    ASSERT_TRUE(request.SetEOR());
    std::string before(buffer.data(), request.GetDataLength());
    // Makes sure the value is readable in the data set; otherwise its absence from the log would
    // prove nothing.
    ASSERT_NE(before.find("Old-Secret"), std::string::npos);

    TcLogDataSet(kTALogTrace, &request);
    std::string log = ScratchDir::Read(path);
    // The plain field proves that the set was logged at all. Both hidden values contain "Secret",
    // so one search covers fields 134 and 136.
    EXPECT_NE(log.find("A001"), std::string::npos) << log;
    EXPECT_EQ(log.find("Secret"), std::string::npos) << log;
    EXPECT_NE(log.find("**********"), std::string::npos) << log;
    // The data set itself is left as it was.
    EXPECT_EQ(std::string(buffer.data(), request.GetDataLength()), before);
}

}  // namespace
