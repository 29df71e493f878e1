// quote_peer's quote lists: the answers the list book builds from a table
// of securities, read back with the tests' own readers at the offsets of the
// answer tables (never with the interface's or the bridge's readers); the
// fault knobs; and the peer over loopback on its two channel listeners with
// its request journal.
#include "tests/peers/quote_peer/QuotePeerLists.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "tests/peers/common/TestBytes.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"
#include "tests/support/PlainSocket.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchDir.h"

namespace {

using namespace testbytes;
using quotepeer::ListBook;

// Bits of the masks by number (mask 2's from 32), as the tests name them.
constexpr int kClose = 0, kNow = 4, kVol = 5, kXsflag = 31, kZangsu = 37;
// Bits 8 and 9 are clear here, so a test that wants INSIDE and OUTSIDE in ranking rows has to send
// its own mask. With both ranking masks a row is 68 + 4 * 30 = 188 bytes.
constexpr uint32_t kRankingMask1 = 0xCCE1FCFF;
constexpr uint32_t kRankingMask2 = 0x0200083F;
// The 32-bit integer fields' bits.
constexpr int kIntBits[] = {5, 19, 20, 21, 22, 24, 25, 26, 28, 30, 31, 34, 35, 43, 44, 58};
// INSIDE and OUTSIDE: unsigned counts in the field-mask quote (4651),
// floats in the ranking's rows.
constexpr int kInside = 8, kOutside = 9;

// GB18030 of the names the scenario gives.
const std::string kJia = "\xbc\xd7";  // 甲
const std::string kYi = "\xd2\xd2";   // 乙

// The numbers are picked so that sorting shows. By change, 600001 and 300001 tie at +10%, 000001
// is +5%, 600003 has no last price and counts as 0, and 600002 is -10%. Blocks 880301, 880303 and
// 880302 are at +10%, +1% and -5%, while 880304 has no close and ranks as 0. Changing a price or
// the line order changes the expected lists in several tests.
constexpr char kTable[] =
    "list 1 600001 name=甲 CLOSE=10 NOW=11 VOL=100 ZANGSU=0.7\n"
    "list 1 600002 name=乙 CLOSE=10 NOW=9\n"
    "list 1 600003 name=丙 CLOSE=10 NOW=0\n"
    "list 0 000001 name=丁 CLOSE=20 NOW=21 sub=BK1\n"
    "list 0 300001 name=戊 CLOSE=5 NOW=5.5 sub=BK1 XSFLAG=3\n"
    "list 31 00700 name=港股 domain=9 CLOSE=300 NOW=310\n"
    "listblock 1 880301 name=科技 type=2 close=100 now=110 speed=0.5 domain=4\n"
    "listblock 1 880302 name=银行 type=2 close=100 now=95 speed=1.5 lead=0,000001\n"
    "listblock 1 880303 name=地区 type=3 close=100 now=101 speed=-1 lead=none\n"
    "listblock 1 880304 name=空 type=2 close=0 now=5 lead=1,999999\n"
    "listnew 1 688801 name=新一 i24=787801 f28=12.5 f32=22.1 i36=15000 f40=0.0325 "
    "i44=20260105 f48=30 i52=20260112\n"
    "listnew 0 301801 name=新二 i24=301801 f28=30 i36=5000 i44=20260107\n";

// The values are held as double so that one map takes floats, signed integers and unsigned 32-bit
// counts. A bit the answer's mask lacks has no entry, so at() throws for it instead of passing as
// 0.
struct Row {
    int16_t nMarket = 0;
    std::string code, name;
    std::map<int, double> values;  // by bit
};
// nCount is kept as sent, and rows holds what could really be read. The two differ when a fault
// knob falsifies the count, and bWhole is false then.
struct FieldAnswer {
    uint32_t nMask1 = 0, nMask2 = 0;
    int16_t nCount = 0;
    std::vector<Row> rows;
    bool bWhole = false;  // the size is the header and the rows exactly
};

// The answer of the function (4651 or 4652) as the answer table lays it
// out: the rows the count announces, each with one value per set bit.
FieldAnswer ReadFieldAnswer(const std::string& a, uint16_t nFunction) {
    // Less than the 26-byte header gives the default answer: zero masks, no rows and bWhole false.
    FieldAnswer out;
    if (a.size() < 26) return out;
    out.nMask1 = U32At(a, 0);
    out.nMask2 = U32At(a, 4);
    out.nCount = static_cast<int16_t>(U16At(a, 24));
    // The values of a row follow in ascending bit order, mask 1 before mask 2, so the position in
    // this list is the value's slot in the row. Bit 37, for example, is tested as bit 5 of mask 2.
    std::vector<int> bits;
    for (int nBit = 0; nBit < 64; ++nBit) {
        if (((nBit < 32 ? out.nMask1 : out.nMask2) >> (nBit % 32)) & 1u) bits.push_back(nBit);
    }
    // The fixed part is 2 bytes of market, 22 of code and 44 of name. The rest depends on the mask
    // the answer carries, not on the mask that was requested.
    const size_t nRow = 68 + 4 * bits.size();
    size_t nAt = 26;
    // A negative count yields no rows, and a count larger than the bytes present stops at the last
    // full row, so faulty answers can be read too. Surplus bytes do not show here; bWhole reports
    // them.
    for (int16_t i = 0; i < out.nCount && nAt + nRow <= a.size(); ++i, nAt += nRow) {
        Row r;
        r.nMarket = static_cast<int16_t>(U16At(a, nAt));
        r.code = TextAt(a, nAt + 2, 22);
        r.name = TextAt(a, nAt + 24, 44);
        for (size_t k = 0; k < bits.size(); ++k) {
            const size_t nValue = nAt + 68 + 4 * k;
            const bool bInt =
                std::find(std::begin(kIntBits), std::end(kIntBits), bits[k]) != std::end(kIntBits);
            // The same two bits have different types in the two functions, which is why the reader
            // needs nFunction. Read as signed, a count of 3000000000 would come out negative.
            const bool bCount = nFunction == 4651 && (bits[k] == kInside || bits[k] == kOutside);
            if (bCount)
                r.values[bits[k]] = U32At(a, nValue);
            else
                r.values[bits[k]] =
                    bInt ? static_cast<int32_t>(U32At(a, nValue)) : FloatAt(a, nValue);
        }
        out.rows.push_back(r);
    }
    // The sign is tested first because a negative count cast to size_t would become a huge number.
    // With two rows of 188 bytes the size has to be 26 + 376 = 402; one byte more or less makes
    // this false.
    out.bWhole = out.nCount >= 0 && a.size() == 26 + nRow * static_cast<size_t>(out.nCount);
    return out;
}

// Keeps the order of the answer, so comparing the result checks sorting and paging as well as
// membership.
std::vector<std::string> Codes(const FieldAnswer& a) {
    std::vector<std::string> codes;
    for (const Row& r : a.rows)
        codes.push_back(r.code);
    return codes;
}

// A ranking request with the ranking's mask 1.
std::string Ranking(uint16_t nDomain, const std::string& sub, uint16_t nColumn, uint16_t nSortType,
                    uint32_t nStart, uint16_t nWanted, uint32_t nMask2 = kRankingMask2) {
    return testbytes::RankingRequest(nDomain, sub, nColumn, nSortType, nStart, nWanted,
                                     kRankingMask1, nMask2);
}

// Builds the 20 bytes of a block request, with the bytes not set here left at zero. The default of
// 300 wanted is more than the table or the market holds, so by default nothing is cut off.
std::string BlockRequest(uint8_t nType, bool bAscending, bool bBySpeed, bool bSpeeds,
                         uint16_t nWanted = 300) {
    std::string r(20, '\0');
    PutU16(&r, 0, 4657);
    PutU16(&r, 2, nWanted);
    r[4] = static_cast<char>(nType);
    r[5] = bAscending ? 1 : 0;
    r[6] = bBySpeed ? 1 : 0;
    r[7] = bSpeeds ? 1 : 0;
    r[10] = 1;
    return r;
}

// The function number at the start is the only part set. The 16 bytes matter, as a request one
// byte shorter is refused.
std::string NewShareRequest() {
    std::string r(16, '\0');
    PutU16(&r, 0, 4658);
    return r;
}

// Applies the text line by line and stops at the first refused one. The fatal assertion leaves
// only this function, but googletest also skips the test body when it failed during SetUp. It
// needs a void return type, so this cannot return a success flag.
void Load(quotepeer::Scenario* p, const std::string& text) {
    size_t nFrom = 0;
    while (nFrom < text.size()) {
        const size_t nEnd = text.find('\n', nFrom);
        // For a last line without a newline nEnd is npos; the length is then far too large and
        // substr clamps it to the end of the text.
        const std::string line = text.substr(nFrom, nEnd - nFrom);
        std::string why;
        ASSERT_TRUE(p->Apply(line, false, &why)) << line << ": " << why;
        nFrom = nEnd == std::string::npos ? text.size() : nEnd + 1;
    }
}

// googletest builds a new fixture for each test, so lines and faults applied in one test do not
// reach the next.
class QuotePeerLists : public ::testing::Test {
protected:
    void SetUp() override { Load(&m_scenario, kTable); }
    // Expects the book to accept the request. The check is non-fatal because a function that
    // returns a value cannot use ASSERT, so a test carries on with the body it has after a
    // refusal. Tests of refusals call Answer directly.
    std::string Ask(uint16_t nFunction, const std::string& request) {
        std::string body;
        EXPECT_TRUE(Lists().Answer(nFunction, request, &body)) << nFunction;
        return body;
    }
    ListBook& Lists() { return m_scenario.Lists(); }
    // Applies one line after the table is loaded and returns whether it was accepted. The reason
    // is dropped, so tests of refused lines check the result and the unchanged data.
    bool Line(const std::string& line) {
        std::string why;
        return m_scenario.Apply(line, true, &why);
    }

    quotepeer::Scenario m_scenario;
};

TEST_F(QuotePeerLists, RankingPagesAreFilteredSortedAndPagedAsAsked) {
    using Codes_ = std::vector<std::string>;
    // In these cases sort type 1 is down, 2 is up and 0 keeps table order. Column 14 is the
    // change, 6 the price and 9999 the code. By price 600003 counts with its close of 10, as its
    // last is 0, and so stands between 600001 at 11 and 600002 at 9. An unknown domain or sub-code
    // gives an empty page, not a refusal.
    struct Case {
        const char* pszName;
        uint16_t nDomain;
        const char* pszSub;
        uint16_t nColumn, nSortType;
        // Start and count are added with care in mind at the top of the range: 0xFFFFFFFF + 30
        // wraps to 29 in 32 bits, and a page end computed that way would lie before its start.
        // That case expects no rows.
        uint32_t nStart;
        uint16_t nWanted;
        Codes_ codes;
    } const cases[] = {
        {"Shanghai A by change, down", 1, "", 14, 1, 0, 30, {"600001", "600003", "600002"}},
        {"up", 1, "", 14, 2, 0, 30, {"600002", "600003", "600001"}},
        {"unsorted: table order", 1, "", 14, 0, 0, 30, {"600001", "600002", "600003"}},
        {"both A lists, ties in table order",
         4,
         "",
         14,
         1,
         0,
         30,
         {"600001", "300001", "000001", "600003", "600002"}},
        {"the second page", 4, "", 14, 1, 2, 2, {"000001", "600003"}},
        {"the last page short", 4, "", 14, 1, 4, 2, {"600002"}},
        {"past the end", 4, "", 14, 1, 5, 30, {}},
        {"far past the end", 4, "", 14, 1, 0xFFFFFFFF, 30, {}},
        {"no rows wanted", 4, "", 14, 1, 0, 0, {}},
        {"a sub-code", 4, "BK1", 6, 1, 0, 30, {"000001", "300001"}},
        {"a sub-code no one has", 4, "BK2", 6, 1, 0, 30, {}},
        {"growth board", 3, "", 14, 1, 0, 30, {"300001"}},
        {"a domain given", 9, "", 14, 1, 0, 30, {"00700"}},
        {"an unknown domain", 7, "", 14, 1, 0, 30, {}},
        {"by code, up", 4, "", 9999, 2, 0, 3, {"000001", "300001", "600001"}},
        {"by price, down", 4, "", 6, 1, 0, 30, {"000001", "600001", "600003", "600002", "300001"}},
        {"a column without a rule",
         4,
         "",
         777,
         1,
         0,
         30,
         {"600001", "600002", "600003", "000001", "300001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const FieldAnswer a = ReadFieldAnswer(
            Ask(4652, Ranking(c.nDomain, c.pszSub, c.nColumn, c.nSortType, c.nStart, c.nWanted)),
            4652);
        // Holds for the empty pages too: they are the 26-byte header with count 0 and the masks
        // still filled in.
        EXPECT_TRUE(a.bWhole);
        EXPECT_EQ(a.nCount, static_cast<int16_t>(c.codes.size()));
        EXPECT_EQ(Codes(a), c.codes);
        EXPECT_EQ(a.nMask1, kRankingMask1);
        EXPECT_EQ(a.nMask2, kRankingMask2);
    }

    // The values of a row, each as its field's type; bits that name no field
    // are left out of the answer's mask.
    const FieldAnswer a =
        ReadFieldAnswer(Ask(4652, Ranking(4, "", 14, 1, 0, 2, kRankingMask2 | 0x40)), 4652);
    // 0x40 in mask 2 is bit 38. The reader takes the row size from the mask sent back, so a bit
    // without a value has to go from the mask as well, or the fields behind it would be read 4
    // bytes off.
    EXPECT_EQ(a.nMask2, kRankingMask2);
    ASSERT_EQ(a.rows.size(), 2u);
    const Row& first = a.rows[0];
    EXPECT_EQ(first.nMarket, 1);
    EXPECT_EQ(first.name, kJia);
    // 22 bits of mask 1 (NHSY has none) and 8 of mask 2.
    EXPECT_EQ(first.values.size(), 30u);
    EXPECT_FLOAT_EQ(first.values.at(kClose), 10.0f);
    EXPECT_FLOAT_EQ(first.values.at(kNow), 11.0f);
    EXPECT_EQ(first.values.at(kVol), 100);
    // The line of 600001 gives no XSFLAG and the answer carries 2, so 2 is the default. The 3
    // given for 300001 replaces it, and a VOL that was not given is 0.
    EXPECT_EQ(first.values.at(kXsflag), 2);
    EXPECT_FLOAT_EQ(first.values.at(kZangsu), 0.7f);
    EXPECT_EQ(a.rows[1].values.at(kXsflag), 3);
    EXPECT_EQ(a.rows[1].values.at(kVol), 0);

    // Requests that are no ranking requests are not the lists'.
    std::string body;
    EXPECT_FALSE(Lists().Answer(4652, Ranking(1, "", 14, 1, 0, 30).substr(0, 44), &body));
    EXPECT_FALSE(Lists().Answer(4650, Ranking(1, "", 14, 1, 0, 30), &body));
}

// The data move with a later line: the next page is sorted anew.
TEST_F(QuotePeerLists, ALaterLineChangesTheSecurityInPlace) {
    // 12 against a close of 10 is +20%, which moves 600002 from last place to ahead of 600001 at
    // +10%. The line gives neither name nor close, and both have to survive it.
    ASSERT_TRUE(Line("list 1 600002 NOW=12"));
    const FieldAnswer a = ReadFieldAnswer(Ask(4652, Ranking(1, "", 14, 1, 0, 30)), 4652);
    EXPECT_EQ(Codes(a), (std::vector<std::string>{"600002", "600001", "600003"}));
    EXPECT_EQ(a.rows[0].name, kYi);
    // The emptied table still answers a ranking request, with no rows; Ask would record a refusal
    // as a failure.
    ASSERT_TRUE(Line("listclear"));
    EXPECT_TRUE(ReadFieldAnswer(Ask(4652, Ranking(1, "", 14, 1, 0, 30)), 4652).rows.empty());
}

TEST_F(QuotePeerLists, FieldMaskQuotesNameEverySecurityAskedFor) {
    // 0x80000011 asks for bits 0, 4 and 31, and 0x20 for bit 37. 0x40 is bit 38, which names no
    // field and is dropped. That leaves four values, so a row is 84 bytes. The keys come from two
    // markets, and the rows have to keep the order of the request.
    const FieldAnswer a =
        ReadFieldAnswer(Ask(4651, FieldMaskRequest(0x80000011, 0x20 | 0x40,
                                                   {{1, "600001"}, {1, "999998"}, {31, "00700"}})),
                        4651);
    EXPECT_TRUE(a.bWhole);
    EXPECT_EQ(a.nMask1, 0x80000011u);
    EXPECT_EQ(a.nMask2, 0x20u);
    ASSERT_EQ(a.rows.size(), 3u);
    EXPECT_EQ(a.rows[0].name, kJia);
    EXPECT_FLOAT_EQ(a.rows[0].values.at(kNow), 11.0f);
    EXPECT_FLOAT_EQ(a.rows[0].values.at(kZangsu), 0.7f);
    // A security the table lacks: its key, no name, no values.
    EXPECT_EQ(a.rows[1].code, "999998");
    EXPECT_EQ(a.rows[1].name, "");
    // This includes bit 31, which is 2 by default for a listed security. A security that is not
    // listed gets no defaults.
    for (const auto& [nBit, value] : a.rows[1].values)
        EXPECT_EQ(value, 0) << nBit;
    EXPECT_EQ(a.rows[2].nMarket, 31);
    EXPECT_FLOAT_EQ(a.rows[2].values.at(kNow), 310.0f);

    // More securities than one answer holds: as many as fit.
    std::vector<std::pair<int16_t, std::string>> many(1000, {1, "600001"});
    const std::string big = Ask(4651, FieldMaskRequest(0xFFFFFFFF, 0xFFFFFFFF, many));
    // The channel header gives the body's length in 16 bits, so a longer body could not be sent
    // whole.
    EXPECT_LE(big.size(), 0xFFFFu);
    // With both masks full, 51 of the 64 bits name a field and a row takes 272 bytes. 65509 / 272
    // rounds down to 240 rows, 65306 bytes in all. The count has to be 240 as well, not the 1000
    // asked for, or bWhole fails.
    EXPECT_EQ(ReadFieldAnswer(big, 4651).rows.size(), (0xFFFFu - 26) / (68 + 4 * 51));
    EXPECT_TRUE(ReadFieldAnswer(big, 4651).bWhole);

    // Not the lists': no listed security, no keys, fewer bytes than keys.
    std::string body;
    // One listed security among the keys is enough for an answer, as above; with none of them
    // listed the request is refused. This differs from the ranking, where a page without matches
    // is still an answer.
    EXPECT_FALSE(Lists().Answer(4651, FieldMaskRequest(1, 0, {{1, "999998"}}), &body));
    EXPECT_FALSE(Lists().Answer(4651, FieldMaskRequest(1, 0, {}), &body));
    EXPECT_FALSE(
        Lists().Answer(4651, FieldMaskRequest(1, 0, {{1, "600001"}}).substr(0, 47), &body));
}

// INSIDE and OUTSIDE as the answers carry them: unsigned counts in the
// field-mask quote (truncated, held within 0 and 2^32 - 1), floats in the
// ranking's rows.
TEST_F(QuotePeerLists, InsideAndOutsideAreCountsInTheQuoteAndFloatsInTheRows) {
    // Asks for these two bits alone, so INSIDE lies directly behind the 68 fixed bytes of the row
    // and OUTSIDE 4 bytes after it.
    constexpr uint32_t kBoth = 1u << kInside | 1u << kOutside;
    // The second case lies between 2^31 and 2^32, where a signed conversion would go wrong. The
    // third goes past both ends: -5 becomes 0 and 1e12 becomes 0xFFFFFFFF in the quote, while the
    // rows keep both values as they are.
    struct Case {
        const char* pszLine;
        double fInside, fOutside;    // the line's values: the rows' floats
        uint32_t nInside, nOutside;  // the quote's words
    } const cases[] = {
        {"list 1 600001 INSIDE=123456.75 OUTSIDE=654321", 123456.75, 654321, 123456, 654321},
        {"list 1 600001 INSIDE=3000000000.5 OUTSIDE=0", 3000000000.5, 0, 3000000000u, 0},
        {"list 1 600001 INSIDE=-5 OUTSIDE=1e12", -5, 1e12, 0, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLine);
        // Each case overwrites the values the one before left on the same security, so a line has
        // to give both fields.
        ASSERT_TRUE(Line(c.pszLine));
        const std::string quote = Ask(4651, FieldMaskRequest(kBoth, 0, {{1, "600001"}}));
        ASSERT_EQ(quote.size(), 26u + 68 + 8);
        // Read as raw words, not through ReadFieldAnswer, so the check does not depend on how that
        // reader chooses a value's type.
        EXPECT_EQ(U32At(quote, 26 + 68), c.nInside);
        EXPECT_EQ(U32At(quote, 26 + 72), c.nOutside);
        const FieldAnswer rows = ReadFieldAnswer(
            Ask(4652, testbytes::RankingRequest(1, "", 14, 1, 0, 30, kBoth, 0)), 4652);
        // Looked up by code, so the check does not depend on where the ranking puts the security.
        const auto it = std::find_if(rows.rows.begin(), rows.rows.end(),
                                     [](const Row& r) { return r.code == "600001"; });
        ASSERT_NE(it, rows.rows.end());
        // Both sides are narrowed to float first. 3000000000.5 has no exact float, and the
        // expected value has to be rounded the same way as the one that was sent.
        EXPECT_FLOAT_EQ(static_cast<float>(it->values.at(kInside)), static_cast<float>(c.fInside));
        EXPECT_FLOAT_EQ(static_cast<float>(it->values.at(kOutside)),
                        static_cast<float>(c.fOutside));
    }
}

// One record of 160 bytes: 80 for the block and 80 for its leading stock, both laid out as market,
// code, name, price, rise speed and close. The markets are not read here.
struct Block {
    std::string code, name;
    float fNow, fSpeed, fClose;
    std::string leadCode, leadName;
    float fLeadNow, fLeadSpeed, fLeadClose;
};

// Reads as many full records as the bytes hold and hands the announced count back separately. A
// caller can so tell a wrong count from missing records. A cut record at the end is left out.
std::vector<Block> ReadBlocks(const std::string& a, int16_t* pnCount) {
    std::vector<Block> out;
    *pnCount = static_cast<int16_t>(U16At(a, 2));
    for (size_t nAt = 4; nAt + 160 <= a.size(); nAt += 160) {
        out.push_back({TextAt(a, nAt + 2, 22), TextAt(a, nAt + 24, 44), FloatAt(a, nAt + 68),
                       FloatAt(a, nAt + 72), FloatAt(a, nAt + 76), TextAt(a, nAt + 82, 22),
                       TextAt(a, nAt + 104, 44), FloatAt(a, nAt + 148), FloatAt(a, nAt + 152),
                       FloatAt(a, nAt + 156)});
    }
    return out;
}

TEST_F(QuotePeerLists, BlockRankingsCarryTheirLeadingStocks) {
    // Type 0 means blocks of every type, which brings in 880303 of type 3. 880304 has no close to
    // compare with and counts as 0% change, between +10% and -5%. By rise speed it is last, since
    // its line gives no speed: 1.5, 0.5, 0.
    struct Case {
        const char* pszName;
        uint8_t nType;
        bool bAscending, bBySpeed;
        uint16_t nWanted;
        std::vector<std::string> codes;
    } const cases[] = {
        {"industry blocks by change", 2, false, false, 300, {"880301", "880304", "880302"}},
        {"every block", 0, false, false, 300, {"880301", "880303", "880304", "880302"}},
        {"up", 2, true, false, 300, {"880302", "880304", "880301"}},
        {"by rise speed", 2, false, true, 300, {"880302", "880301", "880304"}},
        {"as many as wanted", 2, false, false, 1, {"880301"}},
        {"a type without blocks", 9, false, false, 300, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const std::string a =
            Ask(4657, BlockRequest(c.nType, c.bAscending, c.bBySpeed, true, c.nWanted));
        int16_t nCount = 0;
        const std::vector<Block> blocks = ReadBlocks(a, &nCount);
        EXPECT_EQ(U16At(a, 0), 1);
        // The header is 4 bytes, so a type without blocks is answered with those 4 bytes and count
        // 0.
        EXPECT_EQ(a.size(), 4 + 160 * c.codes.size());
        EXPECT_EQ(nCount, static_cast<int16_t>(c.codes.size()));
        std::vector<std::string> codes;
        for (const Block& b : blocks)
            codes.push_back(b.code);
        EXPECT_EQ(codes, c.codes);
    }

    int16_t nCount = 0;
    std::vector<Block> blocks = ReadBlocks(Ask(4657, BlockRequest(0, false, false, true)), &nCount);
    // Fatal, because the checks below use fixed positions. By change the order is 880301, 880303,
    // 880304, 880302.
    ASSERT_EQ(blocks.size(), 4u);
    // The best member of its domain (the first of two at +10%).
    EXPECT_EQ(blocks[0].name, "\xbf\xc6\xbc\xbc");
    EXPECT_FLOAT_EQ(blocks[0].fNow, 110.0f);
    EXPECT_FLOAT_EQ(blocks[0].fSpeed, 0.5f);
    EXPECT_FLOAT_EQ(blocks[0].fClose, 100.0f);
    // 880301 names no leading stock but has domain 4, where 600001 and 300001 are both at +10%;
    // the earlier one in the table wins.
    EXPECT_EQ(blocks[0].leadCode, "600001");
    EXPECT_EQ(blocks[0].leadName, kJia);
    EXPECT_FLOAT_EQ(blocks[0].fLeadNow, 11.0f);
    // The leading stock's speed is its ZANGSU, 0.7 on the line of 600001.
    EXPECT_FLOAT_EQ(blocks[0].fLeadSpeed, 0.7f);
    EXPECT_FLOAT_EQ(blocks[0].fLeadClose, 10.0f);
    // No leading stock, or one the table lacks: an empty record.
    const std::string a = Ask(4657, BlockRequest(0, false, false, true));
    // Position 1 is 880303 with lead=none, and position 2 is 880304, whose lead 1,999999 is not in
    // the table. The raw 80 bytes are compared so that a market number or bytes behind a text's
    // end show up too.
    for (size_t i : {1, 2}) {
        EXPECT_EQ(a.substr(4 + 160 * i + 80, 80), std::string(80, '\0')) << blocks[i].code;
    }
    // Given by lead=0,000001 on the block's own line, so it does not come from a domain.
    EXPECT_EQ(blocks[3].leadCode, "000001");
    // Without rise speeds asked for, every speed is 0.
    blocks = ReadBlocks(Ask(4657, BlockRequest(0, false, false, false)), &nCount);
    for (const Block& b : blocks) {
        EXPECT_EQ(b.fSpeed, 0.0f) << b.code;
        EXPECT_EQ(b.fLeadSpeed, 0.0f) << b.code;
    }
}

TEST_F(QuotePeerLists, NewSharesComeInTableOrder) {
    // The fields of a listnew line are named by type and offset within the record: i24 is the
    // integer at byte 24, f28 the float at byte 28. The answer is a 2-byte count and records of 56
    // bytes, so the second one starts at 58.
    const std::string a = Ask(4658, NewShareRequest());
    ASSERT_EQ(a.size(), 2u + 2 * 56);
    EXPECT_EQ(U16At(a, 0), 2);
    EXPECT_EQ(U16At(a, 2), 1);
    EXPECT_EQ(TextAt(a, 2 + 2, 11), "688801");
    EXPECT_EQ(TextAt(a, 2 + 13, 11), "\xd0\xc2\xd2\xbb");  // 新一
    EXPECT_EQ(U32At(a, 2 + 24), 787801u);
    EXPECT_FLOAT_EQ(FloatAt(a, 2 + 28), 12.5f);
    EXPECT_FLOAT_EQ(FloatAt(a, 2 + 32), 22.1f);
    EXPECT_EQ(U32At(a, 2 + 36), 15000u);
    EXPECT_FLOAT_EQ(FloatAt(a, 2 + 40), 0.0325f);
    EXPECT_EQ(U32At(a, 2 + 44), 20260105u);
    EXPECT_FLOAT_EQ(FloatAt(a, 2 + 48), 30.0f);
    EXPECT_EQ(U32At(a, 2 + 52), 20260112u);
    EXPECT_EQ(TextAt(a, 58 + 2, 11), "301801");
    // The line of 301801 gives neither f40 nor i52, and fields left out are sent as 0.
    EXPECT_FLOAT_EQ(FloatAt(a, 58 + 40), 0.0f);
    EXPECT_EQ(U32At(a, 58 + 52), 0u);
    std::string body;
    EXPECT_FALSE(Lists().Answer(4658, NewShareRequest().substr(0, 15), &body));
}

TEST_F(QuotePeerLists, FaultKnobsMakeTheAnswersFaulty) {
    const std::string ranking = Ranking(4, "", 14, 1, 0, 30);
    const std::string blocks = BlockRequest(0, false, false, true);
    const std::string mask = FieldMaskRequest(0x11, 0, {{1, "600001"}});
    // The sizes of the sound answers are measured before the first fault is set: 26 + 5 * 188 =
    // 966 bytes for the ranking and 4 + 4 * 160 = 644 for the blocks. The checks below compare
    // against them.
    const size_t nRankingSize = Ask(4652, ranking).size();
    const size_t nBlocksSize = Ask(4657, blocks).size();
    // A count fault changes the announced number and leaves the rows, cut takes bytes off the end
    // and leaves the count, and tail sends the header alone with count 0. names=bad puts the byte
    // 0xFF before the name, which starts no character in GB18030. In a block record both names are
    // affected.
    struct Case {
        const char* pszLine;
        uint16_t nFunction;
        std::string request;
        std::function<void(const std::string&)> check;
    } const cases[] = {
        {"listfault 4652 tail", 4652, ranking,
         [](const std::string& a) {
             EXPECT_EQ(a.size(), 26u);
             EXPECT_EQ(U16At(a, 24), 0);
             EXPECT_EQ(U32At(a, 0), kRankingMask1);
         }},
        {"listfault 4652 count=-1", 4652, ranking,
         [&](const std::string& a) {
             EXPECT_EQ(static_cast<int16_t>(U16At(a, 24)), -1);
             EXPECT_EQ(a.size(), nRankingSize);
         }},
        {"listfault 4658 count=9", 4658, NewShareRequest(),
         [](const std::string& a) {
             EXPECT_EQ(U16At(a, 0), 9);
             EXPECT_EQ(a.size(), 2u + 2 * 56);
         }},
        {"listfault 4658 count=-2", 4658, NewShareRequest(),
         [](const std::string& a) { EXPECT_EQ(static_cast<int16_t>(U16At(a, 0)), -2); }},
        {"listfault 4657 cut=40", 4657, blocks,
         [&](const std::string& a) {
             EXPECT_EQ(a.size(), nBlocksSize - 40);
             EXPECT_EQ(U16At(a, 2), 4);
         }},
        {"listfault 4657 head=0", 4657, blocks,
         [](const std::string& a) { EXPECT_EQ(U16At(a, 0), 0); }},
        {"listfault 4657 tail", 4657, blocks,
         [](const std::string& a) { EXPECT_EQ(a, std::string("\x01\x00\x00\x00", 4)); }},
        {"listfault 4652 names=empty", 4652, ranking,
         [](const std::string& a) {
             const FieldAnswer f = ReadFieldAnswer(a, 4652);
             ASSERT_EQ(f.rows.size(), 5u);
             for (const Row& r : f.rows)
                 EXPECT_EQ(r.name, "") << r.code;
         }},
        {"listfault 4651 names=bad", 4651, mask,
         [](const std::string& a) {
             EXPECT_EQ(ReadFieldAnswer(a, 4651).rows.at(0).name, "\xff" + kJia);
         }},
        {"listfault 4657 names=bad", 4657, blocks,
         [](const std::string& a) {
             EXPECT_EQ(ByteAt(a, 4 + 24), 0xFF);
             EXPECT_EQ(ByteAt(a, 4 + 80 + 24), 0xFF);
         }},
        {"listfault 4658 names=empty", 4658, NewShareRequest(),
         [](const std::string& a) { EXPECT_EQ(ByteAt(a, 2 + 13), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszLine);
        ASSERT_TRUE(Line(c.pszLine));
        // Asked twice, because a fault without times= stays until it is cleared.
        c.check(Ask(c.nFunction, c.request));
        // Until cleared.
        c.check(Ask(c.nFunction, c.request));
        // Several cases share a function, so a fault left in place would still act in the next
        // case.
        ASSERT_TRUE(Line("listfault " + std::to_string(c.nFunction) + " clear"));
    }
    EXPECT_EQ(Ask(4652, ranking).size(), nRankingSize);

    // times=N: the next N answers only.
    ASSERT_TRUE(Line("listfault 4652 tail times=2"));
    // The third answer is back to full size, so the knob counts answers and then switches itself
    // off.
    EXPECT_EQ(Ask(4652, ranking).size(), 26u);
    EXPECT_EQ(Ask(4652, ranking).size(), 26u);
    EXPECT_EQ(Ask(4652, ranking).size(), nRankingSize);
    // A fault of 4651 is not spent on a request that is not the lists'.
    ASSERT_TRUE(Line("listfault 4651 tail times=1"));
    std::string body;
    // The refused request comes first on purpose of the count: the single fault is still there for
    // the next request, whose answer is the bare header, and the one after that is whole again
    // with 26 + 68 + 8 bytes.
    EXPECT_FALSE(Lists().Answer(4651, FieldMaskRequest(1, 0, {{1, "999998"}}), &body));
    EXPECT_EQ(Ask(4651, mask).size(), 26u);
    EXPECT_EQ(Ask(4651, mask).size(), 26u + 68 + 8);
}

TEST_F(QuotePeerLists, BadLinesAreRefusedAndChangeNothing) {
    // Several of these sit just past a limit: 70000 does not fit a 16-bit domain, 256 not the
    // one-byte block type and 40000 not the signed 16-bit count. The 23 characters of one code
    // exceed its 22-byte field. The 11 of the new share's code would fill its 11-byte field and
    // leave no room for a terminating zero.
    for (const char* psz : {"list 1",
                            "list x 600000",
                            "list 1 " /* no code */,
                            "list 1 600000 FOO=1",
                            "list 1 600000 NOW=abc",
                            "list 1 600000 NOW=inf",
                            "list 1 600000 domain=1,x",
                            "list 1 600000 domain=70000",
                            "list 1 600000 sub=123456789012",
                            "list 1 600000 namehex=zz",
                            "list 1 12345678901234567890123 NOW=1",
                            "listblock 1 880301 lead=1",
                            "listblock 1 880301 type=256",
                            "listblock 1 880301 close=x",
                            "listnew 1 12345678901",
                            "listnew 1 688801 f40=x",
                            "listnew 1 688801 i99=1",
                            "listfault 4650 tail",
                            "listfault 4652",
                            "listfault 4652 names=odd",
                            "listfault 4652 count=40000",
                            "listfault 4652 times=0",
                            "listclear now"}) {
        SCOPED_TRACE(psz);
        EXPECT_FALSE(Line(psz));
    }
    // A line applied in part would leave 600000 behind as a sixth row, and an accepted listclear
    // would leave none.
    const FieldAnswer a = ReadFieldAnswer(Ask(4652, Ranking(4, "", 14, 1, 0, 30)), 4652);
    EXPECT_EQ(a.rows.size(), 5u);
    EXPECT_FLOAT_EQ(a.rows[0].values.at(kNow), 11.0f);
}

// Over loopback: the lists on both channel listeners, the journal of the
// requests byte for byte, and the channel rules that answer nothing or
// close the connection with a request in flight.
class QuotePeerListsServed : public ::testing::Test {
protected:
    void SetUp() override {
        // The two clusters become listeners 0 and 1 in the journal, reached as hosts 100.1 and
        // 101.1. The table is the one the tests without sockets use, so the same orders are
        // expected.
        ASSERT_TRUE(
            m_peer.Start(std::string("cluster 100 channel\ncluster 101 channel\n") + kTable));
    }
    PlainSocket Connect(const std::string& host) {
        PlainSocket s = PlainSocket::Connect(m_peer.Port(host));
        // Bounds each receive to 10 seconds, so a peer that sends nothing makes the test fail
        // instead of hanging it.
        timeval bound = {10, 0};
        setsockopt(s.Fd(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
        return s;
    }
    // Cuts the first 10 bytes off a request built by the same helper the tests send with; the
    // journal holds header and body apart.
    static std::string Header(const std::string& body, uint16_t nObj, uint16_t nReq) {
        return ChannelRequest(body, nObj, nReq).substr(0, 10);
    }
    // The answer's header (16 bytes) and body; empty when the peer closed.
    static std::pair<std::string, std::string> Read(PlainSocket& s) {
        // The body's length is the 16-bit word at byte 12 of the header, so the header has to be
        // complete before the body can be read.
        const std::string head = s.RecvExactly(16);
        if (head.size() != 16) return {};
        return {head, s.RecvExactly(U16At(head, 12))};
    }

    QuotePeer m_peer;
};

TEST_F(QuotePeerListsServed, BothListenersAnswerAndJournalEveryRequest) {
    PlainSocket main = Connect("100.1");
    PlainSocket extended = Connect("101.1");
    const std::string ranking = Ranking(1, "", 14, 1, 0, 30);
    const std::string mask = FieldMaskRequest(0x11, 0, {{31, "00700"}});
    // The answer repeats the 7 at byte 5 and the request number at byte 7 of its header, and gives
    // the list function at byte 10.
    ASSERT_TRUE(main.SendAll(ChannelRequest(ranking, 7, 4652)));
    auto [head, body] = Read(main);
    ASSERT_EQ(head.size(), 16u);
    EXPECT_EQ(U16At(head, 5), 7);
    EXPECT_EQ(U16At(head, 7), 4652);
    EXPECT_EQ(U16At(head, 10), 4652);
    EXPECT_EQ(Codes(ReadFieldAnswer(body, 4652)),
              (std::vector<std::string>{"600001", "600003", "600002"}));

    // The request number in the header, 14651, differs from the function in the body, 4651. The
    // answer carries both, so a client can match it by the number it chose and still see the
    // function.
    ASSERT_TRUE(extended.SendAll(ChannelRequest(mask, 3, 14651)));
    std::tie(head, body) = Read(extended);
    EXPECT_EQ(U16At(head, 7), 14651);
    EXPECT_EQ(U16At(head, 10), 4651);
    const FieldAnswer a = ReadFieldAnswer(body, 4651);
    ASSERT_EQ(a.rows.size(), 1u);
    EXPECT_FLOAT_EQ(a.rows[0].values.at(kNow), 310.0f);

    // A command changes the data for the requests that follow.
    EXPECT_EQ(m_peer.Command("list 1 600002 NOW=12"), "ok");
    EXPECT_EQ(m_peer.Command("listfault 4658 count=-1"), "ok");
    // A refused command answers with a text that starts with "error" and must not disturb the
    // data: the next ranking still sees NOW=12 and has 600002 first at +20%.
    EXPECT_EQ(m_peer.Command("list 1 600002 NOW=x").rfind("error", 0), 0u);
    ASSERT_TRUE(main.SendAll(ChannelRequest(ranking, 7, 4652)));
    std::tie(head, body) = Read(main);
    EXPECT_EQ(ReadFieldAnswer(body, 4652).rows.at(0).code, "600002");
    const std::string shares = NewShareRequest();
    ASSERT_TRUE(main.SendAll(ChannelRequest(shares, 7, 4658)));
    std::tie(head, body) = Read(main);
    EXPECT_EQ(static_cast<int16_t>(U16At(body, 0)), -1);

    const std::vector<peer::JournalEntry> journal = m_peer.Journal();
    // Two rankings, one field-mask quote and one new-share request. The three commands are not in
    // the journal. The entries are in the order of arrival across both listeners, which is certain
    // because each answer was read before the next request went out.
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[0].nListener, 0);
    EXPECT_EQ(journal[0].header, Header(ranking, 7, 4652));
    EXPECT_EQ(journal[0].body, ranking);
    EXPECT_EQ(journal[1].nListener, 1);
    EXPECT_EQ(journal[1].header, Header(mask, 3, 14651));
    EXPECT_EQ(journal[1].body, mask);
    EXPECT_EQ(journal[3].body, shares);
    EXPECT_EQ(m_peer.ChannelRequests(4652).size(), 2u);
    // Found under 4651 although its header says 14651, so the lookup goes by the function and not
    // by the request number.
    ASSERT_EQ(m_peer.ChannelRequests(4651).size(), 1u);
    EXPECT_EQ(m_peer.ChannelRequests(4651)[0].nListener, 1);
}

TEST_F(QuotePeerListsServed, ATimeOutAndADisconnectWithARequestInFlight) {
    const std::string ranking = Ranking(1, "", 14, 1, 0, 30);
    const std::string shares = NewShareRequest();
    // No answer: the channel answers in order, so the next answer read is
    // the one of the request that follows.
    ASSERT_EQ(m_peer.Command("chan 4652 silent"), "ok");
    PlainSocket s = Connect("100.1");
    // Both requests go out in one send on one connection. The first answer to arrive belongs to
    // the second request, so the silent one does not block those behind it.
    ASSERT_TRUE(s.SendAll(ChannelRequest(ranking, 1, 4652) + ChannelRequest(shares, 1, 4658)));
    auto [head, body] = Read(s);
    EXPECT_EQ(U16At(head, 10), 4658);

    // The connection closed instead of an answer; the request is journalled.
    ASSERT_EQ(m_peer.Command("chan 4652 close"), "ok");
    // A new connection, so the close cannot be mixed up with anything left on the first one, which
    // stays open.
    PlainSocket t = Connect("100.1");
    ASSERT_TRUE(t.SendAll(ChannelRequest(ranking, 2, 4652)));
    EXPECT_EQ(Read(t).first, "");
    const std::vector<peer::JournalEntry> journal = m_peer.Journal();
    // The silent ranking, the new-share request and the ranking that met the close. Requests are
    // journalled whether or not they get an answer.
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal[2].body, ranking);
    EXPECT_NE(journal[2].nConnection, journal[0].nConnection);
}

// --- The market mode -----------------------------------------------------------

using quotepeer::MarketWalk;

// A fixed date handed to the market, so the new shares' dates come out the same on every run.
constexpr uint32_t kListsToday = 20260105;

// The change of a row as the lists show it: the price (the close when the
// last is 0) against the close.
double ChangeRate(const Row& r) {
    // The row has to come from masks with bits 0 and 4, or at() throws. A close of 10 and a last
    // of 9 give -0.1. Without a last price the change is 0, and without a close it is 0 too, which
    // also avoids dividing by zero.
    const double fClose = r.values.at(kClose);
    const double fPrice = r.values.at(kNow) == 0 ? fClose : r.values.at(kNow);
    return fClose > 0 && fPrice > 0 ? (fPrice - fClose) / fClose : 0;
}

TEST(QuotePeerListsMarket, TheMarketsTableHasBoardsBlocksAndNewShares) {
    // The fixed seed and step count make the walk repeatable.
    MarketWalk walk(MarketWalk::kDefaultSeed, MarketWalk::kDefaultCount);
    for (int i = 0; i < 8; ++i)
        walk.Step();
    const quotepeer::ListTable t = walk.Lists(kListsToday);
    ASSERT_EQ(t.securities.size(), walk.Securities().size());
    std::map<int, int> members;
    std::set<std::string> keys;
    for (size_t i = 0; i < t.securities.size(); ++i) {
        const quotepeer::ListSecurity& s = t.securities[i];
        SCOPED_TRACE(s.key.code);
        // Collects market and code together, for the check further down that no new share is
        // already listed.
        keys.insert(std::to_string(s.key.nMarket) + s.key.code);
        // Strictly ascending by market and then code, which also rules out the same security
        // twice.
        if (i > 0) {
            const peer::SecurityKey& k = t.securities[i - 1].key;
            EXPECT_LT(std::tie(k.nMarket, k.code), std::tie(s.key.nMarket, s.key.code));
        }
        for (int nDomain : s.domains)
            ++members[nDomain];
        const bool bIndex = s.key.code == "999999" || s.key.code.rfind("39", 0) == 0;
        // An index is in the index list only; a stock in its board's lists
        // and its industry's block.
        EXPECT_EQ(s.domains.size(), bIndex ? 1u : s.key.code.rfind("30", 0) == 0 ? 4u : 3u);
        if (bIndex) continue;
        // BELONGHY counts from 1, so the first industry is 1 there, index 0 here and block 880301.
        // A stock without an industry would give -1 and stops at the assertion.
        const int nIndustry = static_cast<int>(s.Value("BELONGHY")) - 1;
        ASSERT_GE(nIndustry, 0);
        EXPECT_EQ(s.domains.back(), MarketWalk::IndustryDomain(nIndustry));
        EXPECT_EQ(s.subCode, std::to_string(880301 + nIndustry));
        EXPECT_EQ(s.Value("XSFLAG"), 2);
        EXPECT_GT(s.Value("ZGB"), 0);
        EXPECT_GT(s.Value("HSL"), 0);
    }
    EXPECT_EQ(members[quotepeer::kDomainIndexes], 3);
    EXPECT_GT(members[quotepeer::kDomainGrowth], 20);
    EXPECT_GT(members[quotepeer::kDomainShanghaiA], 100);
    // The two exchanges' lists together make up the list of A shares, so the growth stocks must be
    // counted in exactly one of them besides their own list.
    EXPECT_EQ(members[quotepeer::kDomainShenzhenA] + members[quotepeer::kDomainShanghaiA],
              members[quotepeer::kDomainAShares]);

    ASSERT_EQ(t.blocks.size(), 12u);
    for (size_t k = 0; k < t.blocks.size(); ++k) {
        const quotepeer::ListBlock& b = t.blocks[k];
        SCOPED_TRACE(b.key.code);
        EXPECT_EQ(b.key.code, std::to_string(880301 + k));
        EXPECT_EQ(b.nType, quotepeer::kBlockTypeIndustry);
        // The block's domain is the one the interface derives from its code.
        EXPECT_EQ(b.nDomain, 20000 + 301 + static_cast<int>(k));
        // The block's prices are worked out again as the plain mean over the securities that carry
        // its domain, without weights. The tolerance leaves room for rounding.
        double fClose = 0, fNow = 0;
        int nMembers = 0;
        for (const quotepeer::ListSecurity& s : t.securities) {
            if (std::find(s.domains.begin(), s.domains.end(), b.nDomain) == s.domains.end())
                continue;
            fClose += s.Value("CLOSE");
            fNow += s.Value("NOW");
            ++nMembers;
        }
        // Fatal, since an empty block would be divided by zero below.
        ASSERT_GT(nMembers, 0);
        EXPECT_NEAR(b.fClose, fClose / nMembers, 0.01);
        EXPECT_NEAR(b.fNow, fNow / nMembers, 0.01);
    }

    ASSERT_EQ(t.newShares.size(), 5u);
    for (size_t i = 0; i < t.newShares.size(); ++i) {
        const peer::NewShareRecord& r = t.newShares[i];
        SCOPED_TRACE(r.key.code);
        EXPECT_EQ(keys.count(std::to_string(r.key.nMarket) + r.key.code), 0u);
        // The dates run from two days before the given day to two days after it: 20260103 to
        // 20260107. Plain addition works because no month ends in between.
        EXPECT_EQ(r.n36, static_cast<int32_t>(20260103 + i));
        // Rate and listing date only for the subscriptions two days back.
        EXPECT_EQ(r.f40 > 0, i < 2);
        EXPECT_EQ(r.n52 != 0, i < 2);
        EXPECT_FALSE(r.name.empty());
    }
    // A date moved across a month's end.
    EXPECT_EQ(walk.Lists(20260301).newShares[0].n36, 20260227);
    // The day's counts on the composite indexes: one subscription today,
    // no listing, no bond.
    int nIndexes = 0;
    for (const quotepeer::ListSecurity& s : t.securities) {
        const bool bComposite = (s.key.nMarket == 1 && s.key.code == "999999") ||
                                (s.key.nMarket == 0 && s.key.code == "399001");
        if (!bComposite) continue;
        ++nIndexes;
        EXPECT_EQ(s.Value("VolInStock"), 1000000) << s.key.code;
    }
    // Makes sure the loop really met both indexes, as it would otherwise pass without checking
    // anything.
    EXPECT_EQ(nIndexes, 2);
}

// What the base-information panel reads of a security: the time and the
// trading status from the market's clock, 20% limits and the after-hours
// volume for STAR and ChiNext codes, the STAR listing type, the industry's
// change, margin flags; and the page's mask answered with them.
TEST(QuotePeerListsMarket, SnapshotFieldsFollowTheClockAndTheBoard) {
    MarketWalk walk(MarketWalk::kDefaultSeed, MarketWalk::kDefaultCount);
    for (int i = 0; i < 8; ++i)
        walk.Step();
    // The clock counts seconds since midnight, while HqTime shows the digits of the time: 10:30:05
    // goes in as 37805 and comes out as 103005.
    auto at = [](int h, int m, int sec) { return h * 3600 + m * 60 + sec; };
    struct Case {
        int nClock;
        double fTime;
        int nStatus;
        bool bAfterHours;
    };
    // A clock of -1 gives time 0 and status 0. The other rows sit on or near the changes of
    // status: 9:24:59 is still 2, 14:57 is 4 and 15:00 is 5. After-hours volume is absent at 15:00
    // and there at 15:10, with the status unchanged.
    const Case cases[] = {
        {-1, 0, 0, false},
        {at(9, 0, 0), 90000, 1, false},
        {at(9, 15, 0), 91500, 2, false},
        {at(9, 24, 59), 92459, 2, false},
        {at(10, 30, 5), 103005, 3, false},
        {at(14, 57, 0), 145700, 4, false},
        {at(15, 0, 0), 150000, 5, false},
        {at(15, 10, 0), 151000, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nClock);
        const quotepeer::ListTable t = walk.Lists(kListsToday, c.nClock);
        int nStar = 0, nGrowth = 0, nMargin = 0;
        for (const quotepeer::ListSecurity& s : t.securities) {
            SCOPED_TRACE(s.key.code);
            const bool bIndex = s.key.code == "999999" || s.key.code.rfind("39", 0) == 0;
            EXPECT_EQ(s.Value("HqTime"), c.fTime);
            // Indexes carry the time but keep status 0 at every hour tested.
            EXPECT_EQ(s.Value("KSSZT"), bIndex ? 0 : c.nStatus);
            if (bIndex) continue;
            // Market and code prefix are tested together, as the same digits may stand for
            // something else in the other market.
            const bool bStar = s.key.nMarket == 1 && s.key.code.rfind("688", 0) == 0;
            const bool bGrowth = s.key.nMarket == 0 && s.key.code.rfind("30", 0) == 0;
            nStar += bStar;
            nGrowth += bGrowth;
            const double fClose = s.Value("CLOSE");
            const double fLimit = bStar || bGrowth ? 0.2 : 0.1;
            // A price rounded to 0.01 is at most 0.005 off, and 0.006 allows for that. For a close
            // of 10 the limits are 12 and 8 on the two 20% boards, 11 and 9 elsewhere.
            EXPECT_NEAR(s.Value("ZTPRICE"), fClose * (1 + fLimit), 0.006);
            EXPECT_NEAR(s.Value("DTPRICE"), fClose * (1 - fLimit), 0.006);
            EXPECT_EQ(s.Value("SPECTYPE"), bStar ? 50100 : 0);
            // Compares two truth values, so it also fails when volume appears too early or on
            // another board.
            EXPECT_EQ(s.Value("PHVOL") > 0, c.bAfterHours && (bStar || bGrowth));
            const double fFlag = s.Value("FLAG");
            EXPECT_TRUE(fFlag == 0 || fFlag == 2) << fFlag;
            nMargin += fFlag == 2;
            // The two ratios are checked only where MGSY is positive; for the other stocks nothing
            // is claimed.
            if (s.Value("MGSY") > 0) {
                EXPECT_GT(s.Value("SYLSTA"), 0);
                EXPECT_GT(s.Value("SYLTTM"), 0);
            }
            // The industry's change is its block's.
            const int nIndustry = static_cast<int>(s.Value("BELONGHY")) - 1;
            ASSERT_GE(nIndustry, 0);
            // Relies on the blocks standing in the order of their industries, so that BELONGHY - 1
            // is the index.
            const quotepeer::ListBlock& b = t.blocks[static_cast<size_t>(nIndustry)];
            // In percent, not as a fraction: a block that goes from 100 to 101 gives 1.
            EXPECT_NEAR(s.Value("HYZF"), (b.fNow - b.fClose) * 100 / b.fClose, 0.01);
        }
        // These counts show that the loop met stocks of each kind, without which the checks above
        // would prove little.
        EXPECT_EQ(nStar, MarketWalk::kStarStocks);
        EXPECT_GT(nGrowth, 20);
        EXPECT_GT(nMargin, 20);
    }

    // The page's full mask for a STAR stock: the fields above in their
    // slots, the bits no field of the book names left out of the answer.
    const quotepeer::ListTable t = walk.Lists(kListsToday, at(15, 10, 0));
    // Points into t, which has to stay in place until the last comparison below. The loop does not
    // stop at a match, so the last STAR stock is taken.
    const quotepeer::ListSecurity* pStar = nullptr;
    for (const quotepeer::ListSecurity& s : t.securities)
        if (s.key.code.rfind("688", 0) == 0) pStar = &s;
    ASSERT_NE(pStar, nullptr);
    ListBook book;
    book.SetMarket(t);
    std::string body;
    ASSERT_TRUE(book.Answer(
        4651, FieldMaskRequest(0xFFFFFFFF, 0x07FF58FF, {{pStar->key.nMarket, pStar->key.code}}),
        &body));
    const FieldAnswer a = ReadFieldAnswer(body, 4651);
    EXPECT_TRUE(a.bWhole);
    // Dropped from the request are bits 38, 39 and 50 to 55 (0x00FC00C0 in mask 2). The slots read
    // below lie behind some of these or among them, so they come out right only if the mask and
    // the values agree.
    EXPECT_EQ(a.nMask2, 0x0703583Fu);
    ASSERT_EQ(a.rows.size(), 1u);
    const std::map<int, double>& v = a.rows[0].values;
    EXPECT_EQ(v.at(58), 5);       // trading status
    EXPECT_EQ(v.at(43), 50100);   // listing type
    EXPECT_EQ(v.at(20), 151000);  // time
    EXPECT_GT(v.at(46), 0);       // after-hours volume
    EXPECT_FLOAT_EQ(static_cast<float>(v.at(32)), static_cast<float>(pStar->Value("ZTPRICE")));
    EXPECT_FLOAT_EQ(static_cast<float>(v.at(29)), static_cast<float>(pStar->Value("HYZF")));
    // The day's volume split between the bid and the ask, in counts.
    EXPECT_EQ(v.at(kInside), std::floor(pStar->Value("VOL") / 2));
    EXPECT_EQ(v.at(kInside) + v.at(kOutside), v.at(kVol));
    EXPECT_GT(v.at(kOutside), 0);
}

TEST(QuotePeerListsMarket, RankingsFollowTheRequestedColumnAsTheMarketMoves) {
    MarketWalk walk(MarketWalk::kDefaultSeed, MarketWalk::kDefaultCount);
    ListBook lists;
    // Asks for the first 30 A shares in the given order. It reads the book as it is at the call,
    // so the same request gives another page after SetMarket.
    auto page = [&](uint16_t nColumn, uint16_t nType) {
        std::string body;
        EXPECT_TRUE(lists.Answer(
            4652, Ranking(quotepeer::kDomainAShares, "", nColumn, nType, 0, 30), &body));
        return ReadFieldAnswer(body, 4652);
    };
    lists.SetMarket(walk.Lists(kListsToday));
    const std::vector<std::string> before = Codes(page(14, 1));
    for (int i = 0; i < 10; ++i)
        walk.Step();
    // The book keeps the table it was given; steps of the walk reach it only through a new
    // SetMarket.
    lists.SetMarket(walk.Lists(kListsToday));
    // Each column is paired with the bit that carries its value in the row. These bits all have to
    // be in the ranking masks, because at() throws for one that is missing.
    struct Case {
        uint16_t nColumn, nType;
        int nBit;  // the value sorted by; -1: the change rate
    } const cases[] = {{14, 1, -1}, {14, 2, -1}, {10, 1, 7},  {36, 1, 27},
                       {35, 2, 6},  {46, 1, 37}, {6, 2, kNow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nColumn);
        const FieldAnswer a = page(c.nColumn, c.nType);
        // A short page could pass the order check below with few or no pairs compared.
        ASSERT_EQ(a.rows.size(), 30u);
        for (size_t i = 1; i < a.rows.size(); ++i) {
            const double x =
                c.nBit < 0 ? ChangeRate(a.rows[i - 1]) : a.rows[i - 1].values.at(c.nBit);
            const double y = c.nBit < 0 ? ChangeRate(a.rows[i]) : a.rows[i].values.at(c.nBit);
            // Floats of the answer against the peer's doubles.
            const double fSlack = 1e-6 * std::max(1.0, std::fabs(x));
            if (c.nType == 1)
                EXPECT_GE(x + fSlack, y) << i;
            else
                EXPECT_LE(x - fSlack, y) << i;
        }
    }
    // The market moved the ranking by change.
    EXPECT_NE(Codes(page(14, 1)), before);
}

// The zones of the shipped zone file find their lists in the market: every
// ranking zone a full page, the block zone its blocks with leading stocks,
// the new-share zone its records.
TEST(QuotePeerListsMarket, TheShippedZonesFindTheirListsInTheMarket) {
    const std::string text =
        ScratchDir::Read(QIM_SOURCE_ROOT "/resources/home/config/hqzoneinfo2.xml");
    MarketWalk walk(MarketWalk::kDefaultSeed, MarketWalk::kDefaultCount);
    ListBook lists;
    lists.SetMarket(walk.Lists(kListsToday));
    const std::regex zone("<Zone ([^>]*)/>"), attribute("(\\w+)=\"([^\"]*)\"");
    int nZones = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), zone), end; it != end; ++it) {
        std::map<std::string, std::string> a;
        // Has to be a named string: the iterators below point into it and would dangle on a
        // temporary.
        const std::string attributes = (*it)[1];
        for (std::sregex_iterator at(attributes.begin(), attributes.end(), attribute); at != end;
             ++at)
            a[(*at)[1]] = (*at)[2];
        SCOPED_TRACE(a["ID"]);
        // Counted before the zones are told apart, so the total at the end includes the history
        // zone, which asks the peer for nothing.
        ++nZones;
        std::string body;
        const std::string kind = a["ColType"];
        if (kind == "QIM_HISTORY_STOCK") continue;
        if (kind == "QimBKZS" || kind == "QimBKZS2") {
            // SortType 2 means ascending, and column 46, the rise speed in the rankings, selects
            // sorting by speed. A missing blocktype would make stoi throw, which fails the test.
            ASSERT_TRUE(
                lists.Answer(4657,
                             BlockRequest(static_cast<uint8_t>(std::stoi(a["blocktype"])),
                                          a["SortType"] == "2", a["SortColID"] == "46", true),
                             &body));
            int16_t nCount = 0;
            for (const Block& b : ReadBlocks(body, &nCount)) {
                EXPECT_FALSE(b.name.empty()) << b.code;
                EXPECT_FALSE(b.leadName.empty()) << b.code;
            }
            // The wanted count is left at 300, so the whole set of 12 industry blocks has to come
            // back.
            EXPECT_EQ(nCount, 12);
            continue;
        }
        if (kind == "QIM_XGSG_STOCK") {
            ASSERT_TRUE(lists.Answer(4658, NewShareRequest(), &body));
            EXPECT_GT(U16At(body, 0), 0);
            continue;
        }
        // The page size comes from the file, so the market needs at least that many securities in
        // each zone's domain. A zone that asks for more than its domain holds fails here.
        const int nShown = std::stoi(a["shownum"]);
        ASSERT_TRUE(
            lists.Answer(4652,
                         Ranking(static_cast<uint16_t>(std::stoi(a["Domain"])), a["SubCode"],
                                 static_cast<uint16_t>(std::stoi(a["SortColID"])),
                                 static_cast<uint16_t>(std::stoi(a["SortType"])), 0,
                                 static_cast<uint16_t>(nShown)),
                         &body));
        EXPECT_EQ(ReadFieldAnswer(body, 4652).rows.size(), static_cast<size_t>(nShown));
    }
    // Also guards against the pattern matching nothing, which would let the loop pass unused. A
    // zone added to or removed from the file changes this number.
    EXPECT_EQ(nZones, 14);
}

// The peer's market mode serves the lists on its channel listeners.
TEST(QuotePeerListsMarket, ThePeerServesTheListsOfItsMarket) {
    QuotePeer peer;
    // No scenario text is given; the data come from the market the option switches on.
    ASSERT_TRUE(peer.Start("", {"--market=5"}));
    PlainSocket s = PlainSocket::Connect(peer.Port("100.1"));
    timeval bound = {10, 0};
    setsockopt(s.Fd(), SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
    // Sends one request and reads its answer, giving an empty string when the sending fails or no
    // full header arrives.
    auto ask = [&](const std::string& body, uint16_t nReq) {
        if (!s.SendAll(ChannelRequest(body, 1, nReq))) return std::string();
        const std::string head = s.RecvExactly(16);
        return head.size() == 16 ? s.RecvExactly(U16At(head, 12)) : std::string();
    };
    const FieldAnswer ranking =
        ReadFieldAnswer(ask(Ranking(quotepeer::kDomainShanghaiA, "", 14, 0, 0, 30), 4652), 4652);
    // Fatal, because the fourth row is used further down. Sort type 0 leaves the rows in table
    // order.
    ASSERT_EQ(ranking.rows.size(), 30u);
    for (const Row& r : ranking.rows) {
        EXPECT_EQ(r.nMarket, 1);
        // The Shanghai index 999999 would fail this, so it also shows that indexes stay out of the
        // stock list.
        EXPECT_EQ(r.code[0], '6');
        EXPECT_FALSE(r.name.empty());
    }
    int16_t nCount = 0;
    EXPECT_EQ(ReadBlocks(ask(BlockRequest(2, false, false, true), 4657), &nCount).size(), 12u);
    EXPECT_EQ(U16At(ask(NewShareRequest(), 4658), 0), 5);
    // The recently viewed of the main markets by 4651.
    const FieldAnswer viewed = ReadFieldAnswer(
        ask(FieldMaskRequest(0x80000011, 0, {{1, ranking.rows[3].code}, {0, "399006"}}), 4651),
        4651);
    ASSERT_EQ(viewed.rows.size(), 2u);
    EXPECT_EQ(viewed.rows[0].name, ranking.rows[3].name);
    EXPECT_EQ(viewed.rows[1].name, "\xb4\xb4\xd2\xb5\xb0\xe5\xd6\xb8");  // 创业板指
}

}  // namespace
