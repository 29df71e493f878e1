// The column fetch (function 4651) end to end against quote_peer: the
// request records and their batches, the routing, the "retstr" text read
// back with RapidJSON and compared with values computed here from the
// builder's rows, and the answers that must not be taken twice.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "tests/ui/quote/hub/HubQuoteFixture.h"

namespace {

using platform::CValue;

constexpr uint32_t kMark = peer::kMaskValueMark;

// Every column number with a rule, and one without (7).
const int kAllColumns[] = {2,   3,   4,   5,   6,   9,   10,  11,  12,  14,   15,   17,   19,   20,
                           23,  24,  25,  26,  35,  36,  37,  38,  39,  46,   52,   83,   85,   89,
                           100, 107, 110, 168, 169, 170, 171, 172, 173, 1001, 1002, 1003, 1004, 7};

std::string Json(const std::vector<std::pair<int, std::string>>& stocks,
                 const std::vector<int>& columns) {
    std::string j = "{\"StkInfo\":[";
    for (size_t i = 0; i < stocks.size(); ++i)
        j += (i ? ",[" : "[") + std::to_string(stocks[i].first) + ",\"" + stocks[i].second + "\"]";
    j += "],\"ColID\":[";
    for (size_t i = 0; i < columns.size(); ++i)
        j += (i ? "," : "") + std::to_string(columns[i]);
    return j + "]}";
}

// Percent-escapes every byte that is not a letter or digit, as pages send it.
std::string Escaped(const std::string& text) {
    std::string out;
    char sz[4];
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            std::snprintf(sz, sizeof(sz), "%%%02X", c);
            out += sz;
        }
    }
    return out;
}

// --- The column values computed here from a row's raw values -----------------

struct Row {
    int nMarket = 0;
    std::string code, name;
    std::map<int, uint32_t> values;  // bit -> raw 4 bytes
    float F(int nBit) const {
        auto it = values.find(nBit);
        return it == values.end() ? 0.f : std::bit_cast<float>(it->second);
    }
    uint32_t U(int nBit) const {
        auto it = values.find(nBit);
        return it == values.end() ? 0 : it->second;
    }
    int Decimals() const {
        auto it = values.find(31);
        return it == values.end() || it->second > 5 ? 2 : static_cast<int>(it->second);
    }
};

std::string Fmt(const char* pszFormat, double f) {
    char sz[512];
    std::snprintf(sz, sizeof(sz), pszFormat, f);
    return sz;
}

std::string Price(const Row& r, double f) {
    char sz[512];
    std::snprintf(sz, sizeof(sz), "%.*f", r.Decimals(), f);
    return sz;
}

// The text of a column, or none for a column without a rule.
std::optional<std::string> ColumnText(int nColumn, const Row& r) {
    const float close = r.F(0), open = r.F(1), high = r.F(2), low = r.F(3), now = r.F(4);
    const bool bDeal = now > 0.00001f;
    const bool bChange = bDeal && close > 0.000001f;
    switch (nColumn) {
        case 2:
        case 173:
            return Price(r, close);
        case 3:
            return Price(r, open);
        case 4:
            return Price(r, high);
        case 5:
            return Price(r, low);
        case 6:
        case 168:
        case 171:
        case 172:
            return Price(r, bDeal ? now : close);
        case 9:
            return Fmt("%.0f", static_cast<float>(r.U(5)));
        case 10:
            return Fmt("%.2f", r.F(7));
        case 11:
            return std::to_string(static_cast<int32_t>(r.U(26)));
        case 12:
            return Price(r, bChange ? now - close : 0.f);
        case 14:
            return Fmt("%.2f%%", bChange ? (now - close) * 100 / close : 0.f);
        case 15:
            return Fmt("%.2f%%", high > 0.00001f && low > 0.000001f && close > 0.000001f
                                     ? (high - low) * 100 / close
                                     : 0.f);
        case 17:
            return Fmt("%.2f", r.F(16));
        case 19:
            return std::to_string(r.U(8));
        case 20:
            return std::to_string(r.U(9));
        // The level lists hold the volume as text; read back as an int.
        case 23:
        case 1001:
            return std::to_string(std::min<int64_t>(r.U(24), INT32_MAX));
        case 24:
        case 1002:
            return std::to_string(std::min<int64_t>(r.U(25), INT32_MAX));
        case 25:
            return Price(r, r.F(17));
        case 26:
            return Price(r, r.F(18));
        case 35:
            return Fmt("%.2f", r.F(6));
        case 36:
            return Fmt("%.2f%%", r.F(27));
        case 37:
            return Fmt("%.2f", r.F(11));
        case 38:
            return Fmt("%.2f", r.F(11) * (bDeal ? now : close));
        case 39:
            return Fmt("%.2f", r.F(15));
        case 46:
        case 89:
        case 100:
            return Fmt("%.2f", r.F(23));
        case 52:
            return Fmt("%.2f", r.F(10));
        case 83:
            return Fmt("%.2f", r.F(12));
        case 85:
        case 110:
            return Fmt("%.2f", r.F(13));
        case 107:
            return std::to_string(static_cast<int32_t>(r.U(22) - r.U(21)));
        case 169:
        case 170:
            return Price(r, r.F(14));
        case 1003:
            return std::to_string(static_cast<int32_t>(r.U(28)));
        case 1004:
            return Fmt("%.2f%%", r.F(29));
        default:
            return std::nullopt;
    }
}

// A builder's row: every bit of the mask carries the mark with its number.
Row MarkedRow(int nMarket, const std::string& code, const std::string& name, uint64_t nMask) {
    Row r{nMarket, code, name, {}};
    for (int nBit = 0; nBit < 64; ++nBit) {
        if (nMask >> nBit & 1) r.values[nBit] = kMark | static_cast<uint32_t>(nBit);
    }
    return r;
}

// Checks "retstr" against the rows: RapidJSON must read it, and every row's
// values equal the ones computed here.
void ExpectRetstr(const std::string& text, const std::vector<int>& columns,
                  const std::vector<Row>& rows) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    ASSERT_FALSE(doc.HasParseError()) << text;
    ASSERT_TRUE(doc.IsObject());
    std::string colid = "[";
    for (size_t i = 0; i < columns.size(); ++i)
        colid += (i ? "," : "") + std::to_string(columns[i]);
    ASSERT_TRUE(doc.HasMember("ColID") && doc["ColID"].IsString());
    EXPECT_EQ(doc["ColID"].GetString(), colid + "]");
    ASSERT_TRUE(doc.HasMember("StkInfo") && doc["StkInfo"].IsArray());
    const auto& list = doc["StkInfo"];
    ASSERT_EQ(list.Size(), rows.size()) << text;
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const Row& r = rows[i];
        std::vector<std::string> want;
        for (int c : columns) {
            if (auto v = ColumnText(c, r)) want.push_back(*v);
        }
        const auto& row = list[i];
        ASSERT_TRUE(row.IsArray());
        ASSERT_EQ(row.Size(), 3 + want.size());
        EXPECT_EQ(row[0].GetInt(), r.nMarket);
        EXPECT_EQ(row[1].GetString(), r.code);
        EXPECT_EQ(row[2].GetString(), r.name);
        for (size_t k = 0; k < want.size(); ++k)
            EXPECT_EQ(row[static_cast<rapidjson::SizeType>(3 + k)].GetString(), want[k])
                << "value " << k;
    }
}

// The request's mask as the columns ask it (bit 31 always).
uint32_t MaskOf(const std::vector<int>& columns) {
    const std::map<int, uint32_t> bits = {
        {2, 1u << 0},     {3, 1u << 1},    {4, 1u << 2},     {5, 1u << 3},   {6, 1u << 4},
        {9, 1u << 5},     {10, 1u << 7},   {11, 1u << 26},   {12, 0x11},     {14, 0x11},
        {15, 0xC},        {17, 1u << 16},  {19, 1u << 8},    {20, 1u << 9},  {23, 1u << 24},
        {1001, 1u << 24}, {24, 1u << 25},  {1002, 1u << 25}, {25, 1u << 17}, {26, 1u << 18},
        {35, 1u << 6},    {36, 1u << 27},  {37, 1u << 11},   {38, 0x810},    {39, 1u << 15},
        {46, 1u << 23},   {89, 1u << 23},  {100, 1u << 23},  {52, 1u << 10}, {83, 1u << 12},
        {85, 1u << 13},   {110, 1u << 13}, {107, 3u << 21},  {168, 0x10},    {171, 0x10},
        {172, 0x10},      {169, 1u << 14}, {170, 1u << 14},  {173, 1},       {1003, 1u << 28},
        {1004, 1u << 29}};
    uint32_t n = 1u << 31;
    for (int c : columns) {
        auto it = bits.find(c);
        if (it != bits.end()) n |= it->second;
    }
    return n;
}

class HubColumns : public HubQuoteTest {
protected:
    // The "retstr" of the view's call n.
    std::string Retstr(size_t n) { return ResultText(m_view->calls.at(n).result, "retstr"); }
    // The parser on a body with the columns, then the loop's pending turn.
    std::string Parse(const std::string& body, const std::vector<int>& columns) {
        auto p = std::make_shared<QimObjectDict>();
        (*p)["destview"] = QimObject(m_view);
        CValue ids = CValue::Array();
        for (int c : columns)
            ids.Append(CValue::Integer(c));
        (*p)["ColID"] = QimObject(ids);
        m_view->calls.clear();
        EXPECT_TRUE(m_hub->OnReceiveHq2(Answer(body), p));
        m_loop.RunPending();
        return m_view->calls.size() == 1 ? Retstr(0) : std::string();
    }
};

TEST_F(HubColumns, EveryColumnOfTheTableFromTheBuildersRows) {
    StartHub("stock 1 600000 name=Pu\"fa\\Bank\nstock 0 000001 name=Ping\n");
    const std::vector<int> columns(std::begin(kAllColumns), std::end(kAllColumns));
    ASSERT_TRUE(m_hub->FetchHqInfo2(Escaped(Json({{1, "600000"}, {0, "000001"}}, columns)),
                                    QimObject(m_view), QimObject(CValue::Text("bar"))));
    ASSERT_TRUE(WaitCalls(1));
    const HubTestView::Call& call = m_view->calls[0];
    EXPECT_EQ(call.selector, "OnHQMmpRecive2:Option:");
    EXPECT_EQ(call.option.value().AsText(), "bar");
    EXPECT_EQ(call.heldKeys, (std::set<std::string>{"destview", "option"}));
    const uint64_t nMask = MaskOf(columns);
    ExpectRetstr(
        Retstr(0), columns,
        {MarkedRow(1, "600000", "Pu\"fa\\Bank", nMask), MarkedRow(0, "000001", "Ping", nMask)});
    // Quotation marks and backslashes come escaped, plain texts as they are.
    EXPECT_NE(Retstr(0).find("[1,\"600000\",\"Pu\\\"fa\\\\Bank\""), std::string::npos) << Retstr(0);

    // The request: mask, count, keys.
    const std::vector<peer::JournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 1u);
    const std::string& body = journal[0].body;
    ASSERT_EQ(body.size(), 24u + 2 * 24);
    uint32_t nLow, nHigh;
    std::memcpy(&nLow, &body[2], 4);
    std::memcpy(&nHigh, &body[6], 4);
    EXPECT_EQ(nLow, static_cast<uint32_t>(nMask));
    EXPECT_EQ(nHigh, 0u);
    EXPECT_EQ(HexOf(body.substr(22, 2)), "0200");
    EXPECT_EQ(HexOf(body.substr(24, 8)), "0100" + HexOf("600000"));
    EXPECT_EQ(HexOf(body.substr(48, 8)), "0000" + HexOf("000001"));
}

TEST_F(HubColumns, ConditionalColumnsDecimalsAndNames) {
    StartHub();
    const std::vector<int> columns = {2, 6, 12, 14, 15, 38, 7, 25};
    struct Case {
        const char* what;
        std::map<int, uint32_t> values;  // the bits the row carries
        const char* name;
    };
    auto f = [](float x) { return std::bit_cast<uint32_t>(x); };
    const Case cases[] = {
        {"a deal today", {{0, f(10.f)}, {2, f(10.8f)}, {3, f(9.9f)}, {4, f(10.5f)}, {31, 2}}, "A"},
        {"no deal: the close stands in", {{0, f(10.f)}, {4, 0}, {31, 3}}, "B"},
        {"decimals 7 written with 2", {{0, f(10.f)}, {4, f(10.25f)}, {31, 7}}, "C"},
        {"no decimals bit", {{0, f(10.f)}, {4, f(10.25f)}}, "D"},
        {"column 15 without the close", {{2, f(10.8f)}, {3, f(9.9f)}, {31, 2}}, "E"},
        {"a best bid", {{0, f(3.f)}, {17, f(2.99f)}, {31, 3}}, "F"},
        {"control character and quote in the name", {{31, 2}}, "G\x01\"H\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t nLow = 0;
        for (const auto& [nBit, v] : c.values)
            nLow |= 1u << nBit;
        peer::SecurityData d;
        d.name = c.name;
        std::string body = peer::FieldMaskAnswer(nLow, 0, {{{1, "600000"}, &d}});
        // The builder's marks replaced by the case's values, bit by bit.
        size_t nAt = peer::kFieldMaskHead + peer::kFieldMaskItemHead;
        std::vector<std::pair<size_t, std::string>> patches;
        for (const auto& [nBit, v] : c.values) {
            patches.push_back({nAt, std::string(reinterpret_cast<const char*>(&v), 4)});
            nAt += 4;
        }
        body = peer::Malform(body, -1, patches);
        Row r{1, "600000", c.name, c.values};
        const std::string text = Parse(body, columns);
        ExpectRetstr(text, columns, {r});
        if (std::string(c.name).find('\x01') != std::string::npos) {
            EXPECT_NE(text.find("\"G\\u0001\\\"H\\\\\""), std::string::npos) << text;
        }
    }
    // Spot values, written out.
    EXPECT_EQ(ColumnText(6, Row{1, "", "", {{0, f(10.f)}, {31, 3}}}), "10.000");
    EXPECT_EQ(ColumnText(14, Row{1, "", "", {{0, f(10.f)}, {4, f(10.5f)}}}), "5.00%");
}

TEST_F(HubColumns, BatchesOfEightyEntriesSharingOneParameterDictionary) {
    std::string lines;
    std::vector<std::pair<int, std::string>> stocks;
    for (int i = 0; i < 81; ++i) {
        char sz[8];
        std::snprintf(sz, sizeof(sz), "6%05d", i);
        stocks.push_back({1, sz});
        lines += "stock 1 " + std::string(sz) + "\n";
    }
    // The extended batch goes out with market -1: the peer knows it there.
    lines += "stock -1 HK0001\n";
    StartHub(lines, true, true);
    stocks.push_back({-3, "HK0001"});
    const std::vector<int> columns = {2, 4};
    ASSERT_TRUE(
        m_hub->FetchHqInfo2(Escaped(Json(stocks, columns)), QimObject(m_view), QimObject()));
    // Two main batches and the extended one, each pending under its own key
    // with the one dictionary.
    const auto& pending = m_hub->PendingRequests();
    ASSERT_EQ(pending.size(), 3u);
    for (const auto& [key, p] : pending)
        EXPECT_EQ(p, pending.begin()->second) << key;
    ASSERT_TRUE(WaitCalls(3));
    RunFor(0.2);
    EXPECT_EQ(m_view->calls.size(), 3u);
    EXPECT_TRUE(pending.empty());

    std::vector<peer::JournalEntry> journal = Journal();
    ASSERT_EQ(journal.size(), 3u);
    std::map<int, std::vector<std::string>> byListener;
    for (const peer::JournalEntry& e : journal) {
        // ColID [2, 4]: bits 0, 2 and 31 exactly.
        EXPECT_EQ(HexOf(e.body.substr(2, 8)), "0500008000000000");
        byListener[e.nListener].push_back(e.body);
    }
    ASSERT_EQ(byListener[kMainListener].size(), 2u);
    EXPECT_EQ(byListener[kMainListener][0].size(), 24u + 80 * 24);
    EXPECT_EQ(byListener[kMainListener][1].size(), 24u + 24);
    EXPECT_EQ(byListener[kMainListener][1].substr(26, 6), "600080");
    // Market -3 goes out as -1 on the extended channel.
    ASSERT_EQ(byListener[kSfListener].size(), 1u);
    EXPECT_EQ(HexOf(byListener[kSfListener][0].substr(22, 4)), "0100ffff");

    size_t nRows = 0;
    for (size_t i = 0; i < 3; ++i) {
        rapidjson::Document doc;
        doc.Parse(Retstr(i).c_str());
        ASSERT_FALSE(doc.HasParseError());
        nRows += doc["StkInfo"].Size();
    }
    EXPECT_EQ(nRows, 80u + 1 + 1);
}

TEST_F(HubColumns, CounterPastTheSignedRangeAndSecondAnswersDropped) {
    StartHub("stock 1 600000\nchan 4651 twice\n");
    // 4651 + 30000 leaves the signed 16 bits: the key is negative on both sides.
    for (int i = 0; i < 30000; ++i)
        m_hub->GetLockIndex();
    ASSERT_TRUE(
        m_hub->FetchHqInfo2(Escaped(Json({{1, "600000"}}, {2})), QimObject(m_view), QimObject()));
    ASSERT_EQ(m_hub->PendingRequests().count(std::to_string(int16_t(4651 + 30000) - 4651)), 1u);
    ASSERT_TRUE(WaitCalls(1));
    RunFor(0.3);
    EXPECT_EQ(m_view->calls.size(), 1u) << "the second answer of one key was taken";
    EXPECT_TRUE(m_hub->PendingRequests().empty());
}

TEST_F(HubColumns, RequestsNamingNothingAndTheExtendedChannelLoggedOut) {
    StartHub("", true, false);
    int nPrompts = 0;
    QimQuoteHosts::SetSfLoginPrompt([&] { ++nPrompts; });
    EXPECT_FALSE(
        m_hub->FetchHqInfo2(Escaped(Json({{1, "600000"}}, {2})), QimObject(), QimObject()));
    EXPECT_FALSE(m_hub->FetchHqInfo2(Escaped("{\"StkInfo\":[],\"ColID\":[2]}"), QimObject(m_view),
                                     QimObject()));
    EXPECT_FALSE(m_hub->FetchHqInfo2("not json", QimObject(m_view), QimObject()));
    // The extended batch is dropped: no index, no entry, nothing sent.
    EXPECT_TRUE(
        m_hub->FetchHqInfo2(Escaped(Json({{71, "00700"}}, {2})), QimObject(m_view), QimObject()));
    EXPECT_TRUE(m_hub->PendingRequests().empty());
    EXPECT_EQ(m_hub->GetLockIndex(), 0);
    ASSERT_TRUE(RunUntil([&] { return nPrompts == 1; }));
    EXPECT_TRUE(Journal().empty());
    // An empty body: the column list and an empty list of rows.
    EXPECT_EQ(Parse("", {2, 4}), "{\"ColID\":\"[2,4]\",\"StkInfo\":[]}");
}

}  // namespace

namespace {

// Malformed answers from quote_peer: rows as far as the body holds them,
// and every value consumed by its bit, those the hub does not show too.
TEST_F(HubColumns, MalformedAnswersGiveWhatFits) {
    StartHub();
    peer::SecurityData d;
    d.name = "N";
    const std::vector<peer::FieldMaskItem> items = {{{1, "600000"}, &d}, {{1, "600001"}, &d}};
    const uint32_t nLow = 1u << 0 | 1u << 4 | 1u << 31;
    const std::string two = peer::FieldMaskAnswer(nLow, 0, items);
    // Bits 19, 20 and 30, and bit 40 of the high word, carried as well.
    const uint32_t nOddLow = nLow | 1u << 19 | 1u << 20 | 1u << 30;
    const std::string odd = peer::FieldMaskAnswer(nOddLow, 1u << 8, items);
    struct Case {
        const char* what;
        std::string body;
        uint64_t nMask;
        size_t nRows;
    };
    const Case cases[] = {
        {"300 rows announced, two there",
         peer::Malform(two, -1, {{24, std::string("\x2c\x01", 2)}}), nLow, 2},
        {"a count of -1", peer::Malform(two, -1, {{24, "\xff\xff"}}), nLow, 0},
        {"the last row cut", two.substr(0, two.size() - 1), nLow, 1},
        {"bits 19, 20, 30 and 40", odd, nOddLow | uint64_t{1} << 40, 2},
    };
    const std::vector<int> columns = {2, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Peer("chan 4651 hex=" + HexOf(c.body));
        m_view->calls.clear();
        ASSERT_TRUE(m_hub->FetchHqInfo2(Escaped(Json({{1, "600000"}, {1, "600001"}}, columns)),
                                        QimObject(m_view), QimObject()));
        ASSERT_TRUE(WaitCalls(1));
        std::vector<Row> rows;
        for (size_t i = 0; i < c.nRows; ++i)
            rows.push_back(MarkedRow(1, i == 0 ? "600000" : "600001", "N", c.nMask));
        ExpectRetstr(Retstr(0), columns, rows);
    }
}

}  // namespace
