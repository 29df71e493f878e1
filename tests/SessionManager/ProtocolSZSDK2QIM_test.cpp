// Level-2 conversion: the vendor's JSON turned into the core's records
// (checked byte for byte against layouts written out here), the merges into
// kept answers staying inside what those answers hold, and the service on a
// live session: requests handed to the vendor side as notifications, the
// test answering as the vendor, the quote server's answers held and
// answered again with the snapshot merged in, and malformed vendor texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/HQRecords.h"
#include "SessionManager/ProtocolSZSDK2QIM.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/peers/common/QuoteAnswers.h"

namespace {

using namespace qim::mobile;
using qim::verav::IJob;

// A record written field by field at its offsets.
class Layout {
public:
    // Every byte starts as zero, so comparing a whole record also checks the gaps between the
    // fields a test names.
    explicit Layout(size_t n) : m_bytes(n, 0) {}
    template <class T>
    Layout& At(size_t nOffset, T value) {
        // The template argument sets the width written, which is why callers spell out int16_t or
        // float. memcpy is used because many offsets, such as 35 or 43, are not aligned; nOffset
        // plus the size must stay within the n given to the constructor.
        std::memcpy(m_bytes.data() + nOffset, &value, sizeof value);
        return *this;
    }
    // No terminator is copied; the zero fill provides it wherever the text is shorter than its
    // field.
    Layout& Text(size_t nOffset, const char* psz) {
        std::memcpy(m_bytes.data() + nOffset, psz, std::strlen(psz));
        return *this;
    }
    const L2Bytes& Bytes() const { return m_bytes; }

private:
    L2Bytes m_bytes;
};

// A parsed JSON text, released at the end of the scope.
class Parsed {
public:
    explicit Parsed(const std::string& text) : m_h(JsonParseText(text.c_str(), 936, 936)) {}
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
    JsonNode* Root() const { return m_h; }
    // A member of the root (released with the root's scope).
    JsonNode* Member(const char* pszName) {
        // The child's handle is kept in m_members, so the returned pointer can be used for as long
        // as this Parsed object lives.
        m_members.emplace_back(JsonGetChild(m_h, pszName, FALSE));
        return m_members.back();
    }

private:
    CJsonRef m_h;
    std::vector<CJsonRef> m_members;  // before the root goes
};

// Builds a request with the code at byte 4 and then sets single bytes from (offset, value) pairs;
// a value is cut to its low byte. The 4651 request puts its fields elsewhere and is written with
// Layout in the tests.
L2Bytes Request(int nFunc, int nMarket, const char* pszCode, std::vector<std::pair<int, int>> bytes,
                size_t nSize = 40) {
    Layout req(nSize);
    req.At<int16_t>(0, static_cast<int16_t>(nFunc)).At<int16_t>(2, static_cast<int16_t>(nMarket));
    req.Text(4, pszCode);
    L2Bytes out = req.Bytes();
    for (auto [nOffset, nValue] : bytes)
        out[nOffset] = static_cast<BYTE>(nValue);
    return out;
}

// The bids run from the worst to the best price and the asks from the best to the worst, so a
// converter has to turn the bids round. There are three bids but two asks, and the volumes have
// fractions on both sides of one half, to tell rounding from cutting.
const char kSnapText[] =
    "{\"datetime\":\"20240102093015\",\"preClosePrice\":10.5,\"openPrice\":10.6,"
    "\"highPrice\":11,\"lowPrice\":10.1,\"lastPrice\":10.8,\"volume\":123456.7,"
    "\"amount\":99887766,\"openInterest\":42.9,\"afterHoursVolume\":3.5,"
    "\"buyPrices\":[10.7,10.75,10.79],\"buyVolumes\":[100.5,200.4,300.6],"
    "\"sellPrices\":[10.81,10.82],\"sellVolumes\":[400.5,500.4],"
    "\"averageBuyPrice\":10.4,\"averageSellPrice\":11.2,\"totalBuyVolume\":7000,"
    "\"totalSellVolume\":8000}";

// The snapshot record of kSnapText for L levels.
L2Bytes ExpectedSnap(int nLevels, bool bRound) {
    // The bid count limits the levels: asking for 10 gives 3 levels and 159 bytes, asking for 2
    // gives 139. Byte 24 holds the number of levels actually written.
    Layout r(99 + 20 * std::min(3, nLevels));
    r.At<int16_t>(0, 1).Text(2, "600000").At<uint8_t>(24, std::min(3, nLevels));
    // The time is the hhmmss part of the text as a plain number: 20240102093015 gives 93015.
    r.At<int32_t>(35, 93015).At<float>(43, 10.5f).At<float>(47, 10.6f).At<float>(51, 11.0f);
    r.At<float>(55, 10.1f).At<float>(59, 10.8f).At<int32_t>(67, 123456).At<float>(75, 99887766.0f);
    // Open interest 42.9 is cut to 42, and the total volume is cut whatever bRound says. The
    // after-hours volume is multiplied by 100, so 3.5 becomes 350.
    r.At<int32_t>(79, 42).At<float>(90, 350.0f);
    const float bid[] = {10.79f, 10.75f, 10.7f};
    const int bidVolRound[] = {301, 200, 101}, bidVolTrunc[] = {300, 200, 100};
    const float ask[] = {10.81f, 10.82f};
    const int askVolRound[] = {401, 500}, askVolTrunc[] = {400, 500};
    for (int k = 0; k < nLevels && k < 3; ++k) {
        // A level takes 20 bytes: bid price at 0, bid volume at 4, ask price at 10, ask volume at
        // 14. With rounding 300.6 becomes 301 and 100.5 becomes 101; without it they become 300
        // and 100.
        r.At<float>(99 + 20 * k, bid[k])
            .At<int32_t>(103 + 20 * k, bRound ? bidVolRound[k] : bidVolTrunc[k]);
        // The third level has no ask, so its ask fields stay zero although the level is counted.
        if (k < 2)
            r.At<float>(109 + 20 * k, ask[k])
                .At<int32_t>(113 + 20 * k, bRound ? askVolRound[k] : askVolTrunc[k]);
    }
    return r.Bytes();
}

TEST(L2Convert, SnapshotRecordByLevelsAndRounding) {
    Parsed snap(kSnapText);
    ASSERT_NE(snap.Root(), nullptr);
    EXPECT_EQ(L2SnapshotRecord(snap.Root(), 1, "600000", 10, true), ExpectedSnap(10, true));
    EXPECT_EQ(L2SnapshotRecord(snap.Root(), 1, "600000", 10, false), ExpectedSnap(10, false));
    EXPECT_EQ(L2SnapshotRecord(snap.Root(), 1, "600000", 2, true), ExpectedSnap(2, true));
    L2Bytes none = L2SnapshotRecord(snap.Root(), 1, "600000", 0, true);
    EXPECT_EQ(none.size(), 99u);
    EXPECT_EQ(none[24], 0);

    // Wrong types and short texts: zeros where nothing is usable, no crash.
    Parsed bad(
        "{\"datetime\":\"93\",\"lastPrice\":\"x\",\"buyPrices\":{},\"sellPrices\":[1,2],"
        "\"volume\":1e30}");
    // The bids alone set the level count: buyPrices is no array, so the two ask prices add no
    // level and the record stays at its 99-byte head.
    L2Bytes rec = L2SnapshotRecord(bad.Root(), 1, "600000", 5, true);
    ASSERT_EQ(rec.size(), 99u);
    EXPECT_EQ(rec[24], 0);  // no bid prices
    // Both start from values other than the expected ones, so the checks cannot pass on their
    // initial contents.
    int32_t nTime = -1, nVol = 0;
    std::memcpy(&nTime, rec.data() + 35, 4);
    std::memcpy(&nVol, rec.data() + 67, 4);
    EXPECT_EQ(nTime, 0);
    EXPECT_EQ(nVol, INT32_MAX);  // saturated, not undefined
    EXPECT_EQ(L2SnapshotRecord(nullptr, 1, "", 1, true).size(), 99u);
}

// The one-pass reading of a snapshot text gives what the parsed JSON gives,
// and leaves to the parser what it does not read the same way.
TEST(L2Convert, FlatSnapshotReadingAgreesWithTheParsedText) {
    // bFlat says whether the one-pass reader accepts the text. When it refuses, L2SnapValuesOfText
    // must still give the parser's result, so a refusal costs time but never changes a value.
    struct Case {
        const char* pszText;
        bool bFlat;
    } const cases[] = {
        {kSnapText, true},
        {"{}", true},
        {" {\"lastPrice\" : -0 , \"volume\":1E3,\"amount\":2e-2}\n", true},
        // Strings, literals, the later of two members, wrong types.
        {"{\"datetime\":20240102093015,\"lastPrice\":\"10.8\",\"openPrice\":true,"
         "\"highPrice\":null,\"buyPrices\":[1,\"2\",null,false],\"lastPrice\":5,"
         "\"buyVolumes\":7,\"sellPrices\":{\"a\":1}}",
         false},
        {"{\"datetime\":[1],\"lastPrice\":[2],\"buyPrices\":3,\"buyPrices\":[4],"
         "\"averageBuyPrice\":1.5,\"totalBuyVolume\":\"12\"}",
         true},
        {"{\"lastPrice\":1e400}", false},   // out of range: the parser's strtod decides
        {"{\"lastPrice\":1.5e+3}", false},  // '+' is no word character of the parser
        {"{\"lastPrice\":01}", false},
        {"{\" lastPrice\":1}", false},  // the parser trims names
        {"{\"lastPrice\":\"1\\u0031\"}", false},
        {"{\"lastPrice\":TRUE}", false},
        {"{'lastPrice':1}", false},
        {"{lastPrice:1}", false},
        {"{\"buyPrices\":[1,2,]}", false},
        {"{\"lastPrice\":1} x", false},
        {"{\"lastPrice\":1", false},
        {"[1,2]", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        L2SnapValues flat;
        EXPECT_EQ(L2ReadFlatSnapText(c.pszText, &flat), c.bFlat);
        Parsed parsed(c.pszText);
        const L2SnapValues tree = L2SnapValuesOf(parsed.Root());
        const L2SnapValues both = L2SnapValuesOfText(c.pszText);
        // Checks the values read from the tree and from the text against the record made directly
        // from the parsed root, for every case including texts the parser cannot read as an
        // object.
        for (const L2SnapValues* p : {&tree, &both}) {
            EXPECT_EQ(L2SnapshotRecord(*p, 1, "600000", 10, true),
                      L2SnapshotRecord(parsed.Root(), 1, "600000", 10, true));
            // These values have to be compared on their own: the averages and totals are not part
            // of the snapshot record, and the record shows volumes just for the levels it writes,
            // already rounded.
            EXPECT_EQ(p->fAvgBuy, tree.fAvgBuy);
            EXPECT_EQ(p->fTotalBuy, tree.fTotalBuy);
            EXPECT_EQ(p->buyVolumes, tree.buyVolumes);
        }
        // A refused text promises nothing about flat, so its contents are compared just for the
        // accepted ones.
        if (c.bFlat) {
            EXPECT_EQ(L2SnapshotRecord(flat, 1, "600000", 10, true),
                      L2SnapshotRecord(tree, 1, "600000", 10, true));
            EXPECT_EQ(flat.fAvgBuy, tree.fAvgBuy);
            EXPECT_EQ(flat.fTotalBuy, tree.fTotalBuy);
            EXPECT_EQ(flat.buyVolumes, tree.buyVolumes);
        }
    }
}

TEST(L2Convert, TickAnswerNewestFirstWithAttachBlock) {
    Parsed data(
        "[{\"transactionPrice\":10.5,\"transactionTime\":9301512,\"singleVolume\":100.9,"
        "\"transactionStatus\":\"B\"},{\"transactionPrice\":10.6,\"transactionTime\":14595900,"
        "\"singleVolume\":5,\"transactionStatus\":\"S\"},{\"transactionPrice\":1,"
        "\"transactionTime\":0,\"singleVolume\":1,\"transactionStatus\":\"N\"}]");
    // Bytes 30 and 31 of the request come back in bytes 31 and 32 of the answer, and byte 36 asks
    // for the 120-byte attach block, reported in byte 28.
    const L2Bytes req = Request(4655, 1, "600000", {{30, 7}, {31, 1}, {36, 1}});
    Layout want(39 + 18 * 3 + 120);
    want.At<int16_t>(0, 1).Text(2, "600000").At<uint8_t>(28, 1).At<uint16_t>(29, 3);
    want.At<uint8_t>(31, 7).At<uint8_t>(32, 1).At<int32_t>(35, 3);
    // The vendor lists the oldest trade first, so the third trade fills the first 18-byte slot.
    // The status sits at byte 16 of a slot: 0 for B, 1 for S and -1 for anything else.
    want.At<int32_t>(39, 0).At<float>(43, 1.0f).At<int32_t>(47, 1).At<int16_t>(55, -1);
    // The last two digits of the vendor's time are dropped and the rest is read as hhmmss:
    // 14595900 gives 14:59:59, which is 53999 seconds of the day.
    want.At<int32_t>(57, 14 * 3600 + 59 * 60 + 59).At<float>(61, 10.6f).At<int32_t>(65, 5);
    want.At<int16_t>(73, 1);
    want.At<int32_t>(75, 9 * 3600 + 30 * 60 + 15).At<float>(79, 10.5f).At<int32_t>(83, 100);
    want.At<int16_t>(91, 0);
    // The attach block follows the last trade, at 39 + 3 * 18 = 93.
    want.At<uint8_t>(93 + 44, 2).At<uint8_t>(93 + 45, 1);
    EXPECT_EQ(L2TickAnswer(data.Root(), req.data(), static_cast<int>(req.size())), want.Bytes());

    // No trades: room for one, zero.
    Parsed empty("[]");
    const L2Bytes plain = Request(4655, 1, "600000", {});
    L2Bytes rec = L2TickAnswer(empty.Root(), plain.data(), static_cast<int>(plain.size()));
    ASSERT_EQ(rec.size(), 57u);
    EXPECT_EQ(L2Bytes(rec.begin() + 39, rec.end()), L2Bytes(18, 0));
    rec = L2TickAnswer(empty.Root(), req.data(), static_cast<int>(req.size()));
    ASSERT_EQ(rec.size(), 57u + 120u);
    // With no trades the block starts right behind the 39-byte head, and the room for one trade is
    // left at the very end, after the block.
    EXPECT_EQ(rec[39 + 44], 2);
    EXPECT_EQ(L2Bytes(rec.end() - 18, rec.end()), L2Bytes(18, 0));

    // 70,000 trades: the 16-bit count holds the newest 65,535.
    std::string many = "[";
    // Appending 00 to i gives a time that turns back into i when its last two digits are dropped,
    // so the trade number can be read from the answer.
    for (int i = 0; i < 70000; ++i)
        many += std::string(i ? "," : "") + "{\"transactionTime\":" + std::to_string(i) + "00}";
    many += "]";
    Parsed big(many);
    rec = L2TickAnswer(big.Root(), plain.data(), static_cast<int>(plain.size()));
    ASSERT_EQ(rec.size(), 39u + 18u * 65535u);
    uint16_t nCount = 0;
    int32_t nFirst = 0, nLast = 0;
    std::memcpy(&nCount, rec.data() + 29, 2);
    std::memcpy(&nFirst, rec.data() + 39, 4);
    std::memcpy(&nLast, rec.data() + rec.size() - 18, 4);
    EXPECT_EQ(nCount, 65535);
    EXPECT_EQ(nFirst, 69999 % 100 + 69999 / 100 % 100 * 60 + 69999 / 10000 * 3600);
    const int nOldest = 70000 - 65535;
    // The oldest trade kept is number 4465, read as 44 minutes and 65 seconds, that is 2705. The
    // conversion does not check the range of minutes or seconds, and this sum follows it.
    EXPECT_EQ(nLast, nOldest % 100 + nOldest / 100 % 100 * 60 + nOldest / 10000 * 3600);
}

// Trades of every odd shape: values of strings read as numbers, values of
// other types, names in another case and non-finite numbers as 0, the
// status only as the one-letter texts, a trade that is no object as zeros.
TEST(L2Convert, TickAnswerReadsOddTradesAsTheTreeDoes) {
    Parsed data(
        "[5,"
        "{\"transactionTime\":\"9301512\",\"transactionPrice\":\"10.25\",\"singleVolume\":true,"
        "\"transactionStatus\":\"S\"},"
        "{\"transactionStatus\":\"BB\",\"transactionTime\":{\"a\":1},\"singleVolume\":[1],"
        "\"transactionPrice\":null},"
        "{\"TransactionTime\":9301512,\"transactionPrice\":1e999,\"singleVolume\":-2.5e9,"
        "\"transactionStatus\":1},"
        "{\"transactionStatus\":\"B\",\"transactionTime\":\"0x2710\",\"singleVolume\":\" 7\","
        "\"transactionPrice\":0.1}]");
    const L2Bytes req = Request(4655, 1, "600000", {});
    Layout want(39 + 18 * 5);
    want.At<int16_t>(0, 1).Text(2, "600000").At<uint16_t>(29, 5).At<int32_t>(35, 5);
    // The last trade comes first: "0x2710" is read as 10000, which drops to 100 and so means one
    // minute, 60 seconds. The text " 7" is read as 7 in spite of its leading blank.
    want.At<int32_t>(39, 60).At<float>(43, 0.1f).At<int32_t>(47, 7).At<int16_t>(55, 0);
    // The fourth trade: -2.5e9 does not fit 32 bits and stops at INT32_MIN, 1e999 becomes 0, and
    // the wrongly cased time name is not found. Its status is a number, not a text, and so gives
    // -1.
    want.At<int32_t>(65, INT32_MIN).At<int16_t>(73, -1);
    want.At<int16_t>(91, -1);
    want.At<int32_t>(93, 9 * 3600 + 30 * 60 + 15).At<float>(97, 10.25f).At<int16_t>(109, 1);
    // The element 5 is no object, yet it still takes a slot: zeros with status -1, so the trade
    // count matches the array length.
    want.At<int16_t>(127, -1);
    EXPECT_EQ(L2TickAnswer(data.Root(), req.data(), static_cast<int>(req.size())), want.Bytes());
}

TEST(L2Convert, MinuteAnswerAndQueueRecord) {
    Parsed minutes(
        "[{\"datetime\":\"202401020931\",\"closePrice\":10500,\"averagePrice\":10400,"
        "\"tradeVolume\":1200,\"reference_price\":10000},{\"datetime\":\"1\","
        "\"closePrice\":10600}]");
    // Bytes 26 to 29 are copied to bytes 24 to 27 of the answer. Byte 30 asks for the attach
    // block, which starts at 35 + 2 * 18 = 71.
    const L2Bytes req = Request(4653, 1, "600000", {{26, 1}, {27, 2}, {28, 3}, {29, 4}, {30, 1}});
    Layout want(35 + 36 + 120);
    want.At<int16_t>(0, 1).Text(2, "600000").At<uint8_t>(24, 1).At<uint8_t>(25, 2);
    // Vendor prices are in thousandths here: reference_price 10000 becomes 10.0, and 10500 becomes
    // 10.5.
    want.At<uint8_t>(26, 3).At<uint8_t>(27, 4).At<uint8_t>(28, 1).At<float>(29, 10.0f);
    // The time is minutes since midnight: 0931 gives 571. The second entry's datetime is too short
    // and gives 0, and its missing average and volume stay zero, but its price is kept.
    want.At<uint16_t>(33, 2).At<uint16_t>(35, 9 * 60 + 31).At<float>(37, 10.5f);
    want.At<float>(41, 10.4f).At<int32_t>(45, 1200);
    want.At<uint16_t>(53, 0).At<float>(55, 10.6f);
    want.At<uint8_t>(71 + 44, 2).At<uint8_t>(71 + 45, 1);
    EXPECT_EQ(L2MinuteAnswer(minutes.Root(), req.data(), static_cast<int>(req.size())),
              want.Bytes());

    // 60 sizes a side: 50 kept each; pushes count what is kept.
    std::string sizes = "[";
    for (int i = 1; i <= 60; ++i)
        sizes += std::string(i > 1 ? "," : "") + std::to_string(i * 100);
    sizes += "]";
    // The two sides are read from opposite ends: the first entry of buyList and the last of
    // sellList, so neither [9] nor [7] may show up in the record.
    Parsed queue(
        "{\"buyList\":[{\"QUANTITY_\":" + sizes +
        "},{\"QUANTITY_\":[9]}],"
        "\"sellList\":[{\"QUANTITY_\":[7]},{\"QUANTITY_\":[250,350]}],"
        "\"buy1Num\":70,\"sell1Num\":2,\"HQInfo\":{\"buyPrice\":10.5,\"sellPrice\":10.6}}");
    Layout answer(242);
    // The counts report the sizes kept, not the vendor's numbers: buy1Num says 70, but 50 fit. The
    // buy sizes start at byte 40 and the sell sizes at 140, two bytes apiece.
    answer.At<int16_t>(0, 1).Text(2, "600000").At<int16_t>(36, 50).At<int16_t>(38, 2);
    for (int i = 0; i < 50; ++i)
        answer.At<int16_t>(40 + 2 * i, static_cast<int16_t>(i + 1));
    // Sizes are stored in hundreds and cut: 250 gives 2 and 350 gives 3.
    answer.At<int16_t>(140, 2).At<int16_t>(142, 3);
    EXPECT_EQ(L2QueueRecord(queue.Root(), 1, "600000", nullptr), answer.Bytes());
    Layout push = answer;
    // A push differs from an answer just in the two prices taken from HQInfo; passing null for it
    // leaves them zero.
    push.At<float>(28, 10.5f).At<float>(32, 10.6f).At<int16_t>(36, 50).At<int16_t>(38, 2);
    EXPECT_EQ(L2QueueRecord(queue.Root(), 1, "600000", queue.Member("HQInfo")), push.Bytes());
    // Not an object: an empty record.
    Parsed wrong("[1,2]");
    L2Bytes empty = L2QueueRecord(wrong.Root(), 1, "600000", nullptr);
    EXPECT_EQ(empty.size(), 242u);
    EXPECT_EQ(empty[40], 0);
}

TEST(L2Convert, SecurityRules) {
    // The market matters as much as the code: 000001 is an index on market 1 but not on market 0.
    // An empty code counts as an index with 0 decimals.
    struct {
        int nMarket;
        const char* pszCode;
        bool bIndex;
        int nDecimals;
    } const cases[] = {
        {1, "600000", false, 2}, {1, "880001", true, 2},  {1, "000001", true, 2},
        {1, "990001", true, 2},  {1, "201000", false, 3}, {1, "900001", false, 3},
        {0, "399001", true, 2},  {0, "131810", false, 3}, {0, "159915", false, 3},
        {2, "510050", false, 3}, {0, "000001", false, 2}, {1, "", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nMarket) + ":" + c.pszCode);
        EXPECT_EQ(IsIndexCode(c.nMarket, c.pszCode), c.bIndex);
        EXPECT_EQ(GetPriceDecimals(c.nMarket, c.pszCode), c.nDecimals);
    }
}

// A combined quote with section 0 and the levels the counts give.
L2Bytes Comb(int nLevels, bool b80) {
    // A 96-byte head, 120 bytes of section 0, 80 optional bytes, then 20 per level, so Comb(5,
    // false) has 316 bytes. Bytes 0 and 1 flag the two sections and byte 5 gives the level count.
    Layout comb(96 + 120 + (b80 ? 80 : 0) + 20 * nLevels);
    comb.At<uint8_t>(0, 1)
        .At<uint8_t>(1, b80 ? 1 : 0)
        .At<uint8_t>(5, static_cast<uint8_t>(nLevels));
    L2Bytes out = comb.Bytes();
    // Fills everything after the first 8 bytes with non-zero values from 0x40 to 0x46, so that
    // bytes a merge must leave alone can be told from bytes it cleared.
    for (size_t i = 8; i < out.size(); ++i)
        out[i] = static_cast<BYTE>(0x40 + i % 7);
    return out;
}

TEST(L2Merge, IntoCombinedQuoteWithinItsSections) {
    Parsed snapObject(kSnapText);
    const L2Bytes snap = ExpectedSnap(10, true);
    L2Bytes ans = Comb(5, false);
    const L2Bytes before = ans;
    MergeL2Into4650(ans, snap, snapObject.Root());
    L2Bytes want = before;
    // Copies n bytes from the snapshot record to offset nTo of section 0, which starts at byte 96.
    // Snapshot fields that are zero are copied as well and must replace the fill pattern.
    auto copy = [&](int nTo, int nFrom, int n) {
        std::memcpy(want.data() + 96 + nTo, snap.data() + nFrom, n);
    };
    // One copy covers four floats that lie side by side in both records: the previous close, open,
    // high and low prices.
    copy(12, 43, 16);
    copy(28, 59, 4);
    copy(32, 63, 4);
    copy(36, 67, 4);
    copy(40, 75, 4);
    copy(52, 87, 2);
    copy(54, 71, 4);
    copy(66, 83, 4);
    copy(74, 79, 4);
    const float fAvgBuy = 10.4f, fAvgSell = 11.2f;
    const int32_t nBuy = 7000, nSell = 8000;
    // These four values are not in the snapshot record; the merge takes them from the parsed
    // vendor object, which is why it is handed both.
    std::memcpy(want.data() + 96 + 98, &fAvgBuy, 4);
    std::memcpy(want.data() + 96 + 102, &fAvgSell, 4);
    std::memcpy(want.data() + 96 + 106, &nBuy, 4);
    std::memcpy(want.data() + 96 + 110, &nSell, 4);
    // Five levels in the answer, three in the snapshot: three replaced.
    std::memcpy(want.data() + want.size() - 100, snap.data() + 99, 60);
    EXPECT_EQ(ans, want);

    // What the answer does not hold is never written.
    struct {
        const char* pszWhat;
        L2Bytes ans;
    } const untouched[] = {
        {"no section 0",
         [] {
             L2Bytes a = Comb(5, false);
             a[0] = 0;
             return a;
         }()},
        {"cut inside section 0",
         [] {
             L2Bytes a = Comb(5, false);
             // Section 0 ends at byte 216, so an answer of 150 bytes claims a section it does not
             // fully hold and must stay as it is.
             a.resize(150);
             return a;
         }()},
        {"empty", L2Bytes()},
    };
    for (const auto& c : untouched) {
        SCOPED_TRACE(c.pszWhat);
        L2Bytes a = c.ans;
        MergeL2Into4650(a, snap, snapObject.Root());
        EXPECT_EQ(a, c.ans);
    }
    // Level count beyond the answer: section 0 merged, levels left alone.
    L2Bytes lying = Comb(0, false);
    lying[5] = 200;
    const L2Bytes lyingBefore = lying;
    MergeL2Into4650(lying, snap, nullptr);
    // Comb(0, false) ends at byte 216, so both ranges are empty; the check fails if the merge
    // lengthens the answer to fit the 200 levels it claims.
    EXPECT_EQ(L2Bytes(lying.begin() + 216, lying.end()),
              L2Bytes(lyingBefore.begin() + 216, lyingBefore.end()));
    // A short snapshot merges nothing.
    L2Bytes a = Comb(5, false);
    MergeL2Into4650(a, L2Bytes(50, 1), nullptr);
    EXPECT_EQ(a, Comb(5, false));
}

TEST(L2Merge, IntoFieldMaskValuesTheAnswerHolds) {
    const L2Bytes snap = ExpectedSnap(10, true);
    const L2Bytes comb = Comb(5, true);
    // The values start at byte 94 with 4 bytes for every set bit, in rising bit order: bits 0, 1,
    // 4, 6 and 29 lie at 94, 98, 102, 106 and 110. A bit the merge does not handle, such as bit 1,
    // still takes its slot.
    const uint32_t nMask = (1u << 0) | (1u << 1) | (1u << 4) | (1u << 6) | (1u << 29);
    Layout mask(94 + 5 * 4);
    mask.At<uint32_t>(0, nMask).At<int16_t>(24, 1);
    // The marker value carries the slot number in its low byte, so a test can tell which slot it
    // is looking at.
    for (int i = 0; i < 5; ++i)
        mask.At<uint32_t>(94 + 4 * i, 0xEE000000u | i);
    L2Bytes ans = mask.Bytes();
    MergeL2Into4651(ans, snap, comb);
    L2Bytes want = mask.Bytes();
    std::memcpy(want.data() + 94, snap.data() + 43, 4);        // bit 0
    std::memcpy(want.data() + 102, snap.data() + 59, 4);       // bit 4 (bit 1 kept)
    std::memcpy(want.data() + 106, comb.data() + 96 + 86, 4);  // bit 6
    // Offset 258 lies in the 80-byte section of the combined quote, which starts at 216, so this
    // bit needs that section to be there.
    std::memcpy(want.data() + 110, comb.data() + 258, 4);      // bit 29
    EXPECT_EQ(ans, want);

    // A cut answer: only the slots it holds.
    L2Bytes cut(mask.Bytes().begin(), mask.Bytes().begin() + 94 + 6);
    MergeL2Into4651(cut, snap, comb);
    EXPECT_EQ(cut.size(), 100u);
    EXPECT_EQ(0, std::memcmp(cut.data() + 94, snap.data() + 43, 4));
    EXPECT_EQ(cut[98], 1);  // the second slot's first bytes untouched
    // Without the 80-byte section bit 29 keeps its value; without section
    // 0 nothing is merged.
    L2Bytes no80 = mask.Bytes();
    MergeL2Into4651(no80, snap, Comb(5, false));
    EXPECT_EQ(0, std::memcmp(no80.data() + 110, mask.Bytes().data() + 110, 4));
    L2Bytes noComb = mask.Bytes();
    // The combined quote's first byte is 0, so it has no section 0; then not even the bits fed
    // from the snapshot are merged.
    MergeL2Into4651(noComb, snap, L2Bytes(100, 0));
    EXPECT_EQ(noComb, mask.Bytes());
}

// ---- The service on a live session -----------------------------------------

// Stands in for the quote maintenance service: records what pushes it gets.
class PushSink : public CDataServiceBase {
public:
    PushSink(IMBClient* pClient, IAppCore* pCore)
        : CDataServiceBase(pClient, pCore, "HQDataMaintainSvr", kServiceHookMiddle) {
        // The core makes the sink through CreateSink, so the test has no pointer of its own and
        // finds the object here.
        s_pLast = this;
    }
    ~PushSink() override {
        // Clears the pointer just when it is still this object's, so the end of an older sink does
        // not hide a newer one.
        if (s_pLast == this) s_pLast = nullptr;
    }
    int SetOptV(const char* pszKey, va_list args) override {
        // The arguments have to be read in the order and with the types the sender passes them:
        // bytes, length, record type. The bytes are copied, so a record stays readable after the
        // call returns.
        const BYTE* p = va_arg(args, const BYTE*);
        const int n = va_arg(args, int);
        const int nType = va_arg(args, int);
        records.push_back({pszKey, L2Bytes(p, p + n), nType});
        return 0;
    }
    struct Record {
        std::string key;
        L2Bytes bytes;
        int nType;
    };
    std::vector<Record> records;
    static PushSink* s_pLast;
};
PushSink* PushSink::s_pLast = nullptr;
IDataService* CreateSink(IMBClient* pClient, IAppCore* pCore) {
    return new PushSink(pClient, pCore);
}
const ServiceClassRecord kSinkRecord = {"CPushSink", "HQDataMaintainSvr", &CreateSink};

class L2ServiceTest : public CoreRoadTest {
protected:
    // Both service classes are registered before the session is made. The sink is registered here
    // but created just in the push test, while the Level-2 service is created through the
    // session's own client.
    void SetUp() override {
        StartPeer("cluster 1\nstock 1 600000 levels=5 s80=1 now=12.5\nstock 1 880301\n");
        StartCore("{\"Public\":{\"UserSZYL2\":1}}");
        m_core.GetDataModel()->RegisterService(CProtocolSZSDK2QIMSrc::GetClassRecord());
        m_core.GetDataModel()->RegisterService(&kSinkRecord);
        m_pSession = NewSession("HQSession");
        ASSERT_NE(m_pSession, nullptr);
        LogIn(m_pSession);
        m_pService = static_cast<CProtocolSZSDK2QIMSrc*>(
            ClientOf(m_pSession)->CreateService("ProtocolSZSDK2QIMSrc"));
        ASSERT_NE(m_pService, nullptr);
        ASSERT_TRUE(m_pService->UsesL2());
        TakenKinds();
    }
    IJob* Send(int nFunc, const L2Bytes& body, int nTarget, uint64_t nData) {
        IJob* pJob =
            Redirect(m_pSession, nFunc,
                     std::string(reinterpret_cast<const char*>(body.data()), body.size()), nData);
        pJob->Set("Target", nTarget);
        m_pSession->SendJob(pJob);
        pJob->Release();
        return pJob;  // the address only: the vendor's "JobID"
    }
    // The next vendor request posted to the session, parsed; its JobID.
    uint64_t NextVendorRequest(int nFunc, std::string* pText = nullptr) {
        // Looks at no more than three messages. Answers that are not vendor requests go to
        // m_other, where NextAnswer finds them, so the two helpers can be called in either order.
        // 0 means that no vendor request came.
        for (int i = 0; i < 3; ++i) {
            TakenMsg msg;
            if (!WaitMsg(m_pSession, SMK_JobAnswer, &msg)) return 0;
            if (msg.strName != "Local:ProtocolSZSDK2QIMSrc") {
                m_other.push_back(msg);
                continue;
            }
            const LocalAnswer local = ReadLocal(msg.strBody, "ProtocolSZSDK2QIMSrc");
            Parsed json(local.content);
            EXPECT_EQ(JsonAsInteger(json.Member("FuncID")), nFunc) << local.content;
            if (pText != nullptr) *pText = local.content;
            JsonNode* hID = json.Member("JobID");
            return std::strtoull(JsonGetText(hID, TRUE), nullptr, 10);
        }
        return 0;
    }
    TakenMsg NextAnswer(uint64_t nData) {
        // Searches the messages set aside earlier first, since the wanted answer may have come
        // while a vendor request was awaited.
        for (size_t i = 0; i < m_other.size(); ++i)
            if (m_other[i].nJobData == nData) {
                TakenMsg m = m_other[i];
                m_other.erase(m_other.begin() + static_cast<long>(i));
                return m;
            }
        TakenMsg msg;
        // Other answers met while waiting are kept for later calls. When the wait runs out the
        // test is marked as failed, and the returned message is not the wanted one.
        while (WaitMsg(m_pSession, SMK_JobAnswer, &msg)) {
            if (msg.nJobData == nData) return msg;
            m_other.push_back(msg);
        }
        ADD_FAILURE() << "no answer for " << nData;
        return msg;
    }
    static std::string Ans(uint64_t nJobID, int nFunc, const std::string& data, bool bHex = false) {
        char szID[40];
        // The vendor may send the JobID back as a plain number or as a quoted hexadecimal text;
        // bHex picks the second form.
        std::snprintf(szID, sizeof(szID), bHex ? "\"0X%llX\"" : "%llu",
                      static_cast<unsigned long long>(nJobID));
        return std::string("{\"JobID\":") + szID + ",\"FuncID\":" + std::to_string(nFunc) +
               ",\"Data\":" + data + "}";
    }
    // A 4680 answer carries its snapshot as a JSON text inside a JSON string, so quotes and
    // backslashes need escaping. Other control characters are not handled, and kSnapText has none.
    static std::string Quoted(const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        return out + "\"";
    }

    ISession* m_pSession = nullptr;
    CProtocolSZSDK2QIMSrc* m_pService = nullptr;
    std::vector<TakenMsg> m_other;
};

TEST_F(L2ServiceTest, VendorRequestsAndAnswersByFunction) {
    // Not handled: other targets, other markets, sector indexes.
    struct {
        int nTarget, nMarket;
        const char* pszCode;
    } const passing[] = {{1, 1, "600000"}, {4, 0, "000001"}, {4, 1, "880301"}};
    uint64_t nData = 100;
    for (const auto& p : passing) {
        SCOPED_TRACE(p.pszCode);
        Send(4680, Request(4680, p.nMarket, p.pszCode, {{26, 5}}, 37), p.nTarget, ++nData);
        TakenMsg answer = NextAnswer(nData);
        EXPECT_EQ(answer.nErrType, 0);
        // The answer came from the peer and no vendor job was opened, so the request passed
        // straight through.
        EXPECT_EQ(m_pService->VendorJobCount(), 0);
    }

    // 4655, 4671, 4680 of a handled security go to the vendor side.
    std::string text;
    // Takes the blanks out, so the searches below do not depend on how the JSON writer spaces its
    // text.
    auto compact = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
        return t;
    };
    // Byte 26 goes out as ldate, 30 as startxh, 34 as wantnum and 36 as has_attachinfo.
    Send(4655, Request(4655, 1, "600000", {{26, 1}, {30, 2}, {34, 3}, {36, 1}}, 46), 4, 201);
    const uint64_t nTicks = NextVendorRequest(4655, &text);
    ASSERT_NE(nTicks, 0u);
    text = compact(text);
    EXPECT_NE(text.find("\"Data\":{\"setcode\":1,\"code\":\"600000\",\"ldate\":1,\"startxh\":2,"
                        "\"wantnum\":3,\"has_attachinfo\":1}"),
              std::string::npos)
        << text;
    Send(4671, Request(4671, 1, "600000", {}), 4, 202);
    const uint64_t nQueue = NextVendorRequest(4671);
    Send(4680, Request(4680, 1, "600000", {{26, 3}}, 37), 4, 203);
    const uint64_t nSnap = NextVendorRequest(4680, &text);
    EXPECT_NE(compact(text).find("\"has_bspnum\":3"), std::string::npos) << text;
    EXPECT_EQ(m_pService->VendorJobCount(), 3);

    // Malformed or foreign texts answer no job.
    for (const std::string& bad :
         {std::string("not json"), std::string("null"), Ans(12345, 4655, "[]"),
          Ans(nTicks, 4680, Quoted(kSnapText)), Ans(nQueue + 1, 4671, "{}"),
          std::string("{\"FuncID\":4655,\"Data\":[]}")}) {
        SCOPED_TRACE(bad);
        m_pService->SetOpt("SetAnsData", bad.c_str());
        EXPECT_EQ(m_pService->VendorJobCount(), 3);
    }
    Drain();
    for (const TakenMsg& m : m_taken)
        EXPECT_FALSE(m.nJobData >= 201 && m.nJobData <= 203) << m.nJobData;
    m_taken.clear();

    // Answers, the hexadecimal JobID too.
    m_pService->SetOpt("SetAnsData", Ans(nTicks, 4655,
                                         "[{\"transactionPrice\":10.5,\"transactionTime\":9301512,"
                                         "\"singleVolume\":100,\"transactionStatus\":\"B\"}]",
                                         true)
                                         .c_str());
    TakenMsg ticks = NextAnswer(201);
    EXPECT_EQ(ticks.strBody.size(), 39u + 18u + 120u);
    m_pService->SetOpt(
        "SetAnsData",
        Ans(nQueue, 4671, "{\"buyList\":[{\"QUANTITY_\":[500]}],\"buy1Num\":1}").c_str());
    TakenMsg queue = NextAnswer(202);
    ASSERT_EQ(queue.strBody.size(), 242u);
    EXPECT_EQ(static_cast<BYTE>(queue.strBody[40]), 5);
    m_pService->SetOpt("SetAnsData", Ans(nSnap, 4680, Quoted(kSnapText)).c_str());
    TakenMsg snap = NextAnswer(203);
    // Byte 26 of the request asked for 3 levels, and vendor answers to jobs are rounded.
    EXPECT_EQ(L2Bytes(snap.strBody.begin(), snap.strBody.end()), ExpectedSnap(3, true));
    EXPECT_EQ(m_pService->VendorJobCount(), 0);
}

TEST_F(L2ServiceTest, KeptAnswersHeldAndAnsweredWithTheSnapshot) {
    FakeClockScope& clock = FakeClock();
    // The server's own answers first (target 1: not handled).
    const L2Bytes comb = Request(4650, 1, "600000", {{26, 1}, {27, 1}, {29, 1}, {31, 10}});
    Send(4650, comb, 1, 1);
    const std::string raw4650 = NextAnswer(1).strBody;
    // Bit 29 of the 4651 merge reads bytes 258 to 261 of the combined quote, so the server's
    // answer must reach past 262 for the later steps to mean anything.
    ASSERT_GT(raw4650.size(), 262u);
    Layout mask(48);
    mask.At<uint32_t>(2, (1u << 0) | (1u << 4) | (1u << 29)).At<int16_t>(22, 1).At<int16_t>(24, 1);
    mask.Text(26, "600000");
    Send(4651, mask.Bytes(), 1, 2);
    const std::string raw4651 = NextAnswer(2).strBody;
    ASSERT_GE(raw4651.size(), 94u + 12u);

    // The first 4650 goes to the server and asks for a snapshot; its answer
    // waits for the snapshot and comes back merged.
    Send(4650, Request(4650, 1, "600000", {}), 4, 10);
    const uint64_t nSnap = NextVendorRequest(4680);
    ASSERT_NE(nSnap, 0u);
    // Waits until the server's answer is in before the vendor answers. Finding no answer for job
    // 10 then proves that it is held for the snapshot, not for the server.
    ASSERT_TRUE(WaitUntil([this] { return !m_pService->IsFlying("600000", 1, 4650); }));
    Drain();
    for (const TakenMsg& m : m_taken)
        EXPECT_NE(m.nJobData, 10u);
    m_taken.clear();
    m_pService->SetOpt("SetAnsData", Ans(nSnap, 4680, Quoted(kSnapText)).c_str());
    const std::string merged4650 = NextAnswer(10).strBody;
    L2Bytes want(raw4650.begin(), raw4650.end());
    Parsed snapObject(kSnapText);
    // The expected bytes come from the same merge functions the L2Merge tests check on their own,
    // so this test is about when they are applied and to which answers.
    MergeL2Into4650(want, ExpectedSnap(10, true), snapObject.Root());
    EXPECT_EQ(L2Bytes(merged4650.begin(), merged4650.end()), want);
    // Guards against a merge that changes nothing, which would satisfy the comparison above if
    // both sides skipped it.
    EXPECT_NE(merged4650, raw4650);

    // 4651: the first goes out, a second while it flies is held; both come
    // back merged after the next snapshot.
    Send(4651, mask.Bytes(), 4, 11);
    Send(4651, mask.Bytes(), 4, 12);
    // One snapshot serves both requests: a single vendor answer has to release 11 and 12.
    const uint64_t nSnap2 = NextVendorRequest(4680);
    ASSERT_NE(nSnap2, 0u);
    ASSERT_TRUE(WaitUntil([this] { return !m_pService->IsFlying("600000", 1, 4651); }));
    m_pService->SetOpt("SetAnsData", Ans(nSnap2, 4680, Quoted(kSnapText)).c_str());
    L2Bytes want4651(raw4651.begin(), raw4651.end());
    // The combined quote passed here is the merged one, not the server's raw answer, because the
    // service keeps 4650 and uses it to fill 4651.
    MergeL2Into4651(want4651, ExpectedSnap(10, true), want);
    for (uint64_t nData : {11u, 12u}) {
        const std::string body = NextAnswer(nData).strBody;
        EXPECT_EQ(L2Bytes(body.begin(), body.end()), want4651) << nData;
    }
    float fClose = 0;
    std::memcpy(&fClose, want4651.data() + 94, 4);
    EXPECT_FLOAT_EQ(fClose, 10.5f);

    // Fresh answer and snapshot: answered at once from the kept answer.
    Send(4651, mask.Bytes(), 4, 13);
    // No vendor answer is given for this request, so it can be satisfied just from what is kept;
    // the fake clock has not moved since the snapshot.
    EXPECT_EQ(NextAnswer(13).strBody, std::string(want4651.begin(), want4651.end()));
    // 5 s later the snapshot is too old: held, a snapshot asked for.
    clock.Advance(5);
    Send(4651, mask.Bytes(), 4, 14);
    const uint64_t nSnap3 = NextVendorRequest(4680);
    ASSERT_NE(nSnap3, 0u);
    m_pService->SetOpt("SetAnsData", Ans(nSnap3, 4680, Quoted(kSnapText)).c_str());
    EXPECT_EQ(NextAnswer(14).strBody.size(), want4651.size());
}

TEST_F(L2ServiceTest, ShortServerAnswersAreNotKept) {
    // The server answers 4650 with 120 bytes that claim section 0 and five
    // levels: not kept, passed on as it came, no merge into it.
    ASSERT_EQ(m_peer.Command("fault 4650 1 600000 length=120"), "ok");
    Send(4650, Request(4650, 1, "600000", {}), 4, 20);
    const uint64_t nSnap = NextVendorRequest(4680);
    // Read before the vendor answers: a 120-byte answer cannot hold section 0, so it is passed on
    // without waiting for the snapshot.
    const std::string short4650 = NextAnswer(20).strBody;
    EXPECT_EQ(short4650.size(), 120u);
    m_pService->SetOpt("SetAnsData", Ans(nSnap, 4680, Quoted(kSnapText)).c_str());
    // The next request is not answered from a kept answer: it goes out.
    ASSERT_EQ(m_peer.Command("fault 4650 1 600000 clear"), "ok");
    Send(4650, Request(4650, 1, "600000", {}), 4, 21);
    const uint64_t nSnap2 = NextVendorRequest(4680);
    // The request was sent on to the server again, and its full answer is kept this time, waiting
    // for the second snapshot.
    ASSERT_TRUE(WaitUntil([this] { return !m_pService->IsFlying("600000", 1, 4650); }));
    m_pService->SetOpt("SetAnsData", Ans(nSnap2, 4680, Quoted(kSnapText)).c_str());
    EXPECT_GT(NextAnswer(21).strBody.size(), 262u);
}

TEST_F(L2ServiceTest, PushesReachTheMaintenanceService) {
    ASSERT_NE(m_core.CreateService(nullptr, "HQDataMaintainSvr"), nullptr);
    PushSink* pSink = PushSink::s_pLast;
    ASSERT_NE(pSink, nullptr);
    // A push without a code is refused with 1. Unreadable text and a function that has no push
    // record return 0 but must not reach the sink.
    EXPECT_EQ(m_pService->SetOpt("SetPushData", "{\"FuncID\":4680}", "", 1), 1);
    EXPECT_EQ(m_pService->SetOpt("SetPushData", "nonsense", "600000", 1), 0);
    EXPECT_EQ(m_pService->SetOpt("SetPushData", "{\"FuncID\":4655,\"Data\":[]}", "600000", 1), 0);
    EXPECT_TRUE(pSink->records.empty());
    const std::string push4680 = "{\"FuncID\":4680,\"Data\":" + Quoted(kSnapText) + "}";
    EXPECT_EQ(m_pService->SetOpt("SetPushData", push4680.c_str(), "600000", 1), 0);
    EXPECT_EQ(m_pService->SetOpt("SetPushData",
                                 "{\"FuncID\":4671,\"Data\":{\"buyList\":[{\"QUANTITY_\":[100]}]},"
                                 "\"HQInfo\":{\"buyPrice\":1.5,\"sellPrice\":1.6}}",
                                 "600000", 1),
              0);
    // Stops the test before the records are indexed if one of the two pushes did not arrive.
    ASSERT_EQ(pSink->records.size(), 2u);
    EXPECT_EQ(pSink->records[0].key, "SetPushHQ");
    EXPECT_EQ(pSink->records[0].nType, 111);
    // Pushed volumes are cut, not rounded: 100.5 becomes 100 here, where an answer to a request
    // holds 101.
    EXPECT_EQ(pSink->records[0].bytes, ExpectedSnap(10, false));
    EXPECT_TRUE(CheckAnsLen(nullptr, 111, nullptr, 0, pSink->records[0].bytes.data(),
                            static_cast<int>(pSink->records[0].bytes.size())));
    EXPECT_EQ(pSink->records[1].key, "SetQueue");
    EXPECT_EQ(pSink->records[1].nType, 112);
    EXPECT_EQ(pSink->records[1].bytes.size(), 242u);
    EXPECT_TRUE(CheckAnsLen(nullptr, 112, nullptr, 0, pSink->records[1].bytes.data(), 242));
}

}  // namespace
