// The quote login's requests and answers read back at the offsets of their
// tables with the tests' own readers, and the requests written out by hand:
// a login test that trusts these must not inherit a layout fault.
#include "tests/peers/common/QuoteLoginAnswers.h"

#include <gtest/gtest.h>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/QuoteChannelFrame.h"
#include "tests/peers/common/TestBytes.h"

namespace {

using namespace testbytes;

TEST(QuoteLoginAnswers, ProbeRequestIsTheEightyBytesOfTheTables) {
    // Header: info 0, object 1, request 1, priority 1, lengths 70 and 70;
    // body: 4623, 4, "999" and its zero in 11 bytes, 39, 7050, 50 zeros.
    const std::string expected =
        "00"
        "0100"
        "0100"
        "01"
        "4600"
        "4600"
        "0f12"
        "0400"
        "3939390000000000000000"
        "27"
        "8a1b0000" +
        std::string(100, '0');
    EXPECT_EQ(peer::ToHex(peer::ProbeRequestBytes("999", 7050)), expected);
    EXPECT_EQ(peer::ProbeRequestBytes("999", 7050).size(), peer::kProbeRequestSize);

    // A broker id of ten digits keeps its zero; a longer one is cut there.
    const std::string body = peer::BaseDataRequestBody("12345678901234", -1);
    ASSERT_EQ(body.size(), peer::kBaseDataRequestSize);
    EXPECT_EQ(body.substr(4, 11), std::string("1234567890") + '\0');
    EXPECT_EQ(U32At(body, 16), 0xFFFFFFFFu);
}

TEST(QuoteLoginAnswers, RequestReadersTakeTheirTablesAndRefuseTheRest) {
    std::string base(70, '\0');
    PutU16(&base, 0, 4623);
    base.replace(4, 4, std::string("1234") + '\0');
    base[9] = 'x';  // after the zero: not part of the id
    PutU32(&base, 16, 7050);
    peer::BaseDataRequest b;
    ASSERT_TRUE(peer::ReadBaseDataRequest(base, &b));
    EXPECT_EQ(b.brokerId, "1234");
    EXPECT_EQ(b.nVersion, 7050);

    std::string page(15, '\0');
    PutU16(&page, 0, 4682);
    page[2] = 1;
    PutU32(&page, 3, 1000);
    PutU32(&page, 7, 500);
    peer::StockChainRequest p;
    ASSERT_TRUE(peer::ReadStockChainRequest(page, &p));
    EXPECT_EQ(p.nMarket, 1);
    EXPECT_EQ(p.nOffset, 1000u);
    EXPECT_EQ(p.nWanted, 500u);

    std::string sf(8, '\0');
    PutU16(&sf, 0, 9205);
    PutU32(&sf, 2, 1123);
    PutU16(&sf, 6, 500);
    ASSERT_TRUE(peer::ReadSfStockChainRequest(sf, &p));
    EXPECT_EQ(p.nMarket, 0);
    EXPECT_EQ(p.nOffset, 1123u);
    EXPECT_EQ(p.nWanted, 500u);

    std::string info(106, '\0');
    PutU16(&info, 0, 4629);
    info.replace(6, 11, "timecfg.ini");
    peer::FileRequest f;
    ASSERT_TRUE(peer::ReadFileLenRequest(info, &f));
    EXPECT_EQ(f.name, "timecfg.ini");

    std::string part(114, '\0');
    PutU16(&part, 0, 4631);
    PutU16(&part, 2, 1);
    PutU32(&part, 6, 30000);
    PutU32(&part, 10, 15000);
    part.replace(14, 16, "qimbase/hspy.dat");
    ASSERT_TRUE(peer::ReadFilePartRequest(part, &f));
    EXPECT_EQ(f.name, "qimbase/hspy.dat");
    EXPECT_EQ(f.nOffset, 30000u);
    EXPECT_EQ(f.nWanted, 15000u);

    // A name that fills its 100 bytes has no zero: the reader stops at the
    // field's end, not beyond it.
    std::string full = info;
    full.replace(6, 100, std::string(100, 'n'));
    full += "tail";
    ASSERT_TRUE(peer::ReadFileLenRequest(full, &f));
    EXPECT_EQ(f.name, std::string(100, 'n'));

    // Short bodies and other functions are refused and change nothing.
    struct Case {
        const char* pszWhat;
        bool (*pRead)(const std::string&);
        std::string body;
    } const refused[] = {
        {"short base",
         [](const std::string& s) {
             peer::BaseDataRequest r;
             return peer::ReadBaseDataRequest(s, &r);
         },
         base.substr(0, 69)},
        {"page as base",
         [](const std::string& s) {
             peer::BaseDataRequest r;
             return peer::ReadBaseDataRequest(s, &r);
         },
         page + std::string(60, '\0')},
        {"short page",
         [](const std::string& s) {
             peer::StockChainRequest r;
             return peer::ReadStockChainRequest(s, &r);
         },
         page.substr(0, 14)},
        {"short sf page",
         [](const std::string& s) {
             peer::StockChainRequest r;
             return peer::ReadSfStockChainRequest(s, &r);
         },
         sf.substr(0, 7)},
        {"short info",
         [](const std::string& s) {
             peer::FileRequest r;
             return peer::ReadFileLenRequest(s, &r);
         },
         info.substr(0, 105)},
        {"info as part",
         [](const std::string& s) {
             peer::FileRequest r;
             return peer::ReadFilePartRequest(s, &r);
         },
         info + std::string(8, '\0')},
        {"empty",
         [](const std::string& s) {
             peer::FileRequest r;
             return peer::ReadFilePartRequest(s, &r);
         },
         ""},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(c.pRead(c.body)) << c.pszWhat;
}

TEST(QuoteLoginAnswers, BaseDataFieldsSitAtTheirOffsets) {
    peer::BaseDataAnswer a;
    a.nResult = 0;
    a.nError = -7;
    a.nMajor = 7;
    a.nMinor = 6;
    a.nForced = 1;
    a.nDate = 20261215;
    a.nTime = 93000;
    a.nDayFlag = -1;
    a.nShenzhen = 1234;
    a.nShanghai = 600;
    const std::string s = peer::BuildBaseDataAnswer(a);
    ASSERT_EQ(s.size(), 87u);
    EXPECT_EQ(ByteAt(s, 0), 0);
    EXPECT_EQ(static_cast<int32_t>(U32At(s, 1)), -7);
    EXPECT_EQ(U16At(s, 5), 7);
    EXPECT_EQ(U16At(s, 7), 6);
    EXPECT_EQ(ByteAt(s, 9), 1);
    EXPECT_EQ(U32At(s, 22), 20261215u);
    EXPECT_EQ(U32At(s, 26), 93000u);
    EXPECT_EQ(ByteAt(s, 62), 0xFF);
    EXPECT_EQ(U32At(s, 79), 1234u);
    EXPECT_EQ(U32At(s, 83), 600u);
    // Every byte the tables do not name is zero.
    std::string rest = s;
    for (auto [nAt, nWidth] : {std::pair{0, 10}, {22, 8}, {62, 1}, {79, 8}})
        rest.replace(static_cast<size_t>(nAt), static_cast<size_t>(nWidth), nWidth, '\0');
    EXPECT_EQ(rest, std::string(87, '\0'));
}

TEST(QuoteLoginAnswers, CodeTablePagesHoldTheirRecords) {
    std::vector<peer::StockEntry> all;
    for (int i = 0; i < 1234; ++i) {
        char sz[8];
        std::snprintf(sz, sizeof(sz), "%06d", i + 1);
        all.push_back({0, sz, "N" + std::to_string(i), "P" + std::to_string(i)});
    }
    // A page at 1,000 of 1,234 wanting 500: the 234 left, 35 bytes each.
    const std::string s = peer::BuildStockChainAnswer(peer::PageOf(all, 1000, 500));
    ASSERT_EQ(s.size(), 8u + 234 * 35);
    EXPECT_EQ(U32At(s, 4), 234u);
    EXPECT_EQ(TextAt(s, 8 + 1, 6), "001001");
    EXPECT_EQ(TextAt(s, 8 + 233 * 35 + 1, 6), "001234");
    EXPECT_EQ(TextAt(s, 8 + 233 * 35 + 7, 16), "N1233");
    EXPECT_EQ(TextAt(s, 8 + 233 * 35 + 23, 8), "P1233");
    EXPECT_TRUE(peer::PageOf(all, 1234, 500).empty());
    EXPECT_EQ(peer::PageOf(all, 0, 500).size(), 500u);

    // Texts are cut to their width; a count of its own is written as given.
    peer::StockEntry wide{1, "6000001", std::string(20, 'n'), std::string(9, 's')};
    const std::string w = peer::BuildStockChainAnswer({wide}, -3);
    ASSERT_EQ(w.size(), 8u + 35);
    EXPECT_EQ(static_cast<int32_t>(U32At(w, 4)), -3);
    EXPECT_EQ(ByteAt(w, 8), 1);
    EXPECT_EQ(w.substr(9, 6), "600000");
    EXPECT_EQ(w.substr(15, 16), std::string(16, 'n'));
    EXPECT_EQ(w.substr(31, 8), std::string(8, 's'));
    EXPECT_EQ(w.substr(39, 4), std::string(4, '\0'));
}

TEST(QuoteLoginAnswers, ExtendedMarketRecordsAreSixtyFourBytes) {
    peer::SfStockEntry e;
    e.nBigMarket = 3;
    e.nSetcode = 31;
    e.nDocNum = 2;
    e.nSubType = 0x1234;
    e.code = "00700";
    e.name = "NAME";
    e.spell = "SPELL";
    e.fUnit = 100.0f;
    e.fAmoUnit = 0.5f;
    e.nNeedJustCJL = 1;
    e.nSubMarket = -2;
    e.nVolBaseRate = 0xA1B2C3D4;
    e.nPriceMinRate = -300;
    e.nPriceUpDownRate = -5;
    e.nByte63 = 0x7E;
    const std::string s = peer::BuildSfStockChainAnswer({e, e}, 1000);
    ASSERT_EQ(s.size(), 6u + 2 * 64);
    EXPECT_EQ(U16At(s, 4), 1000);
    const size_t r = 6 + 64;  // the second record
    EXPECT_EQ(ByteAt(s, r), 3);
    EXPECT_EQ(ByteAt(s, r + 1), 31);
    EXPECT_EQ(ByteAt(s, r + 2), 2);
    EXPECT_EQ(U16At(s, r + 3), 0x1234);
    EXPECT_EQ(TextAt(s, r + 5, 9), "00700");
    EXPECT_EQ(TextAt(s, r + 14, 17), "NAME");
    EXPECT_EQ(TextAt(s, r + 31, 9), "SPELL");
    EXPECT_EQ(FloatAt(s, r + 40), 100.0f);
    EXPECT_EQ(FloatAt(s, r + 44), 0.5f);
    EXPECT_EQ(ByteAt(s, r + 48), 1);
    EXPECT_EQ(static_cast<int8_t>(ByteAt(s, r + 49)), -2);
    EXPECT_EQ(s.substr(r + 50, 6), std::string(6, '\0'));
    EXPECT_EQ(U32At(s, r + 56), 0xA1B2C3D4u);
    EXPECT_EQ(static_cast<int16_t>(U16At(s, r + 60)), -300);
    EXPECT_EQ(static_cast<int8_t>(ByteAt(s, r + 62)), -5);
    // BondMarket: the four bytes from 60.
    EXPECT_EQ(U32At(s, r + 60), 0x7EFBFED4u);
    // The count is 16 bits: a negative one is its two's complement.
    EXPECT_EQ(U16At(peer::BuildSfStockChainAnswer({}, -1), 4), 0xFFFF);
}

TEST(QuoteLoginAnswers, FileAnswersCarryLengthDigestAndPart) {
    const std::string digest = "0123456789abcdef0123456789abcdef";
    struct Case {
        const char* pszWhat;
        std::string answer;
        size_t nSize;
        uint32_t nLength;
        uint8_t nFlag;
    } const cases[] = {
        {"digest", peer::BuildFileLenAnswer(45000, 1, digest), 9 + 33, 45000, 1},
        {"no digest", peer::BuildFileLenAnswer(12, 0, ""), 10, 12, 0},
        {"no host file", peer::BuildFileLenAnswer(0, 0, ""), 10, 0, 0},
        {"no zero", peer::BuildFileLenAnswer(5, 1, digest, false), 9 + 32, 5, 1},
        {"largest", peer::BuildFileLenAnswer(0x7FFFFFFF, 1, digest), 42, 0x7FFFFFFF, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        ASSERT_EQ(c.answer.size(), c.nSize);
        EXPECT_EQ(U32At(c.answer, 4), c.nLength);
        EXPECT_EQ(ByteAt(c.answer, 8), c.nFlag);
        EXPECT_EQ(c.answer.substr(0, 4), std::string(4, '\0'));
    }
    EXPECT_EQ(cases[0].answer.substr(9), digest + '\0');
    EXPECT_EQ(cases[3].answer.substr(9), digest);

    const std::string part = peer::BuildFilePartAnswer(1, "abc");
    EXPECT_EQ(peer::ToHex(part),
              "01000000"
              "03000000"
              "616263");
    EXPECT_EQ(static_cast<int32_t>(U32At(peer::BuildFilePartAnswer(1, "abc", -1), 4)), -1);
    EXPECT_EQ(U32At(peer::BuildFilePartAnswer(0, ""), 0), 0u);
}

TEST(QuoteLoginAnswers, AnAnswerOfNoBodyIsExactlyItsHeader) {
    peer::ChannelAnswer a;
    a.nObj = 1;
    a.nReq = 1;
    a.nFunction = peer::kBaseDataFunction;
    const std::string bytes = peer::BuildChannelAnswer(a);
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(U16At(bytes, 12), 0);  // the length the probe waits for
    EXPECT_EQ(U16At(bytes, 10), 4623);
}

}  // namespace
