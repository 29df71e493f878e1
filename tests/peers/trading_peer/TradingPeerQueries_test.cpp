// The market mode's query functions: the dictionary holds a request and an
// answer structure for every function the query catalogue names, with
// unique field ids and items among its fields; the tables' rows, dates and
// funds read through the peer's own request reader.
#include "tests/peers/trading_peer/TradingPeerQueries.h"

#include "tests/peers/trading_peer/TradingPeerOrders.h"
#include "tests/peers/trading_peer/TradingPeerPanels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "data/ix/IXDict.h"
#include "tests/peers/trading_peer/TradingPeerTestSets.h"

namespace {

using namespace tradingpeer;
using QueryFields = std::vector<std::pair<WORD, std::string>>;

const PeerDict& QueryDict() {
    static PeerDict s_dict;
    if (!s_dict.pDict) {
        EXPECT_TRUE(LoadPeerDict(QIM_PEER_FIXTURES "/trading_market_dict.xml", &s_dict));
    }
    return s_dict;
}

std::string QueryDictText() {
    std::ifstream in(QIM_PEER_FIXTURES "/trading_market_dict.xml", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every function number of the query catalogue, its broker variants
// included (written from the catalogue's table).
const std::set<uint16_t> kCatalogueFunctions = {
    1122, 1114, 104,  1104, 1110, 1138, 1118, 514,  1116, 1340, 1156, 3200, 3274, 3204, 3276,
    3210, 3216, 3220, 1126, 3232, 3226, 3202, 3234, 3248, 1230, 3240, 3244, 3242, 3238, 1370,
    1372, 1548, 1550, 1546, 1120, 902,  952,  1132, 1176, 3286, 1174, 3316, 3318, 1564, 1566,
    1562, 3214, 3206, 3208, 1418, 3212, 1184, 3324, 1376, 3284, 3228, 1108, 1424, 1426, 3218,
    3256, 3260, 1408, 1404, 1726, 1730, 1728, 1398, 3262, 3326, 140,  1380, 3258, 122,
};

TEST(TradingPeerQueries, DictionaryHoldsEveryCatalogueFunction) {
    const std::string text = QueryDictText();
    std::multiset<int> ids;
    const std::regex field(R"re(<field id="(\d+)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), field);
         it != std::sregex_iterator(); ++it)
        ids.insert(std::stoi((*it)[1]));
    for (int id : ids)
        EXPECT_EQ(ids.count(id), 1u) << "field " << id << " defined twice";
    // Every item of every structure is a field of the dictionary.
    const std::regex item(R"re(<item id="(\d+)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), item);
         it != std::sregex_iterator(); ++it)
        EXPECT_EQ(ids.count(std::stoi((*it)[1])), 1u) << "item " << (*it)[1];
    const CIXDict& dict = *QueryDict().pDict;
    for (uint16_t n : kCatalogueFunctions) {
        SCOPED_TRACE(n);
        EXPECT_NE(dict.GetStructInfo(n), nullptr);
        EXPECT_NE(dict.GetStructInfo(static_cast<WORD>(n + 1)), nullptr);
    }
    // The tables answer with exactly their structure's items.
    for (const auto& [nFunction, columns] : QueryFunctionColumns()) {
        SCOPED_TRACE(nFunction);
        EXPECT_EQ(kCatalogueFunctions.count(nFunction), 1u);
        const std::regex answer("<response id=\"" + std::to_string(nFunction + 1) +
                                "\" name=\"\">([^\\n]*)</response>");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, answer));
        std::vector<WORD> items;
        const std::string inner = m[1];
        for (auto it = std::sregex_iterator(inner.begin(), inner.end(), item);
             it != std::sregex_iterator(); ++it)
            items.push_back(static_cast<WORD>(std::stoi((*it)[1])));
        EXPECT_EQ(items, columns);
    }
}

// The margin panels' functions answer one row with exactly their
// structure's items, each a text.
TEST(TradingPeerQueries, PanelAnswersCarryTheirStructuresItems) {
    const std::string text = QueryDictText();
    const DemoCustomer c = MakeDemoCustomer(kMarketDefaultSeed);
    const std::regex item(R"re(<item id="(\d+)")re");
    for (uint16_t nFunction : {3200, 3258, 3218}) {
        SCOPED_TRACE(nFunction);
        const std::regex answer("<response id=\"" + std::to_string(nFunction + 1) +
                                "\" name=\"\">([^\\n]*)</response>");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, answer));
        std::set<WORD> items;
        const std::string inner = m[1];
        for (auto it = std::sregex_iterator(inner.begin(), inner.end(), item);
             it != std::sregex_iterator(); ++it)
            items.insert(static_cast<WORD>(std::stoi((*it)[1])));
        std::vector<std::map<WORD, std::string>> rows;
        ASSERT_TRUE(AnswerPanelFunction(c, nFunction, &rows));
        ASSERT_EQ(rows.size(), 1u);
        std::set<WORD> fields;
        for (const auto& [w, value] : rows[0]) {
            fields.insert(w);
            EXPECT_FALSE(value.empty()) << w;
        }
        EXPECT_EQ(fields, items);
        EXPECT_EQ(QueryFunctionColumns().count(nFunction), 0u);
    }
    std::vector<std::map<WORD, std::string>> rows;
    EXPECT_FALSE(AnswerPanelFunction(c, 3204, &rows));
    EXPECT_TRUE(rows.empty());
}

// The query pages title their columns with the dictionary's captions: every
// answer column of both dictionaries has a title in Chinese, as a broker's
// centre gives it (the paged call's numbered columns aside).
TEST(TradingPeerQueries, AnswerColumnsHaveChineseTitles) {
    for (const char* pszName : {"trading_market_dict.xml", "trading_aux_dict.xml"}) {
        SCOPED_TRACE(pszName);
        const std::string path = std::string(QIM_PEER_FIXTURES "/") + pszName;
        PeerDict dict;
        ASSERT_TRUE(LoadPeerDict(path, &dict));
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string xml = text.str();
        const std::regex answer(R"re(<response id="(\d+)" name="">([^\n]*)</response>)re");
        const std::regex item(R"re(<item id="(\d+)")re");
        int nColumns = 0;
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), answer);
             it != std::sregex_iterator(); ++it) {
            const int nAnswer = std::stoi((*it)[1]);
            if (nAnswer == 1201 || nAnswer == 1211) continue;
            const std::string inner = (*it)[2];
            for (auto f = std::sregex_iterator(inner.begin(), inner.end(), item);
                 f != std::sregex_iterator(); ++f) {
                const auto wField = static_cast<WORD>(std::stoi((*f)[1]));
                SCOPED_TRACE("answer " + std::to_string(nAnswer) + ", field " +
                             std::to_string(wField));
                const IXFieldInfo* pInfo = dict.pDict->GetFieldInfo(0, wField);
                ASSERT_NE(pInfo, nullptr);
                const std::string caption = pInfo->m_szCaption;
                EXPECT_FALSE(caption.empty());
                EXPECT_EQ(std::count_if(caption.begin(), caption.end(),
                                        [](char c) {
                                            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                                        }),
                          0)
                    << caption;
                ++nColumns;
            }
        }
        EXPECT_GT(nColumns, 0);
    }
}

std::vector<std::map<WORD, std::string>> AskQuery(uint16_t nFunction, const QueryFields& fields) {
    std::vector<std::tuple<WORD, std::string, bool>> all;
    for (const auto& [id, value] : fields)
        all.emplace_back(id, value, false);
    RequestSet request(QueryDict().pDict.get(), nFunction,
                       tradingpeer_test::RequestText(*QueryDict().pDict, nFunction, all));
    EXPECT_TRUE(request.IsOpen());
    std::vector<std::map<WORD, std::string>> rows;
    Summary summary;
    EXPECT_TRUE(AnswerQueryFunction(MakeDemoCustomer(kMarketDefaultSeed), nFunction, &request,
                                    &rows, &summary));
    return rows;
}

// Dates inside the request's range, 3 to 20 rows, "\s" in 1217.
TEST(TradingPeerQueries, TablesWithinTheDates) {
    for (const auto& [nFunction, columns] : QueryFunctionColumns()) {
        if (nFunction == 104) continue;
        SCOPED_TRACE(nFunction);
        const auto rows = AskQuery(nFunction, {{126, "20240301"}, {127, "20240315"}});
        EXPECT_GE(rows.size(), 3u);
        EXPECT_LE(rows.size(), 20u);
        for (const auto& row : rows) {
            EXPECT_EQ(row.size(), columns.size());
            if (row.count(150) != 0) {
                EXPECT_GE(row.at(150), "20240301");
                EXPECT_LE(row.at(150), "20240315");
            }
            if (row.count(1217) != 0) {
                EXPECT_NE(row.at(1217).find("\\s"), std::string::npos);
            }
        }
    }
    // Without dates: today's.
    for (const auto& row : AskQuery(1104, {}))
        EXPECT_EQ(row.at(150), "20240315");
}

TEST(TradingPeerQueries, FundsPerCurrency) {
    const DemoCustomer c = MakeDemoCustomer(kMarketDefaultSeed);
    for (const bool bCredit : {false, true}) {
        SCOPED_TRACE(bCredit);
        const auto rows = AskQuery(104, bCredit ? QueryFields{{1228, "2"}} : QueryFields{});
        ASSERT_EQ(rows.size(), 3u);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(rows[static_cast<size_t>(k)].at(132), std::to_string(k));
        // The renminbi row is the fund account of the kind.
        const DemoFundAccount& f = c.funds[bCredit ? 2 : 0];
        char sz[32];
        std::snprintf(sz, sizeof(sz), "%lld.%02lld", static_cast<long long>(f.nAvailable / 100),
                      static_cast<long long>(f.nAvailable % 100));
        EXPECT_EQ(rows[0].at(301), sz);
        // The fields the funds summary reads add up: the balance is the
        // available and the frozen funds, the assets the available, frozen
        // and in-transit funds with the market value.
        for (const auto& row : rows) {
            SCOPED_TRACE(row.at(132));
            auto cents = [&](WORD w) {
                return std::llround(std::strtod(row.at(w).c_str(), nullptr) * 100);
            };
            EXPECT_EQ(cents(300), cents(301) + cents(161));
            EXPECT_EQ(cents(310), cents(301) + cents(161) + cents(280) + cents(205));
            EXPECT_EQ(cents(302), cents(301) - cents(280));
        }
    }
    // A market value handed over (the demo account's positions at the walk's
    // prices) is the renminbi row's, and its assets follow; the other
    // currencies keep theirs.
    const auto plain = AskQuery(104, {});
    RequestSet request(QueryDict().pDict.get(), 104,
                       tradingpeer_test::RequestText(*QueryDict().pDict, 104, {}));
    std::vector<std::map<WORD, std::string>> rows;
    Summary summary;
    ASSERT_TRUE(AnswerQueryFunction(c, 104, &request, &rows, &summary, int64_t{1234567}));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at(205), "12345.67");
    auto cents = [](const std::string& s) {
        return std::llround(std::strtod(s.c_str(), nullptr) * 100);
    };
    EXPECT_EQ(cents(rows[0].at(310)) - cents(plain[0].at(310)), 1234567 - cents(plain[0].at(205)));
    EXPECT_EQ(rows[1].at(205), plain[1].at(205));
}

// The holdings' query columns: one row of registration flag 10 (the
// position frozen whole), market value and profit from the last price.
TEST(TradingPeerQueries, HoldingsCarryTheQueryColumns) {
    const DemoCentre centre(kMarketDefaultSeed);
    std::vector<std::tuple<WORD, std::string, bool>> none;
    RequestSet request(QueryDict().pDict.get(), 1114,
                       tradingpeer_test::RequestText(*QueryDict().pDict, 1114, none));
    std::vector<std::map<WORD, std::string>> rows;
    Summary summary;
    ASSERT_TRUE(AnswerOrderFunction(centre, 1114, &request, &rows, &summary));
    ASSERT_FALSE(rows.empty());
    int nTen = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at(140));
        nTen += row.at(213) == "10";
        const peer::MarketSecurity* s = centre.Find(row.at(140));
        ASSERT_NE(s, nullptr);
        const int64_t nQuantity = std::stoll(row.at(200));
        EXPECT_EQ(row.at(205), YuanText(s->nLast * nQuantity));
        EXPECT_EQ(row.at(204), row.at(327));
        EXPECT_FALSE(row.at(141).empty());
    }
    EXPECT_EQ(nTen, 1);
}

TEST(TradingPeerQueries, ScenarioOptions) {
    QueryScenario scenario;
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"--query-refuse", "1104:无此功能"},
                                                          {"--query-rows", "1110:350"},
                                                          {"--query-total", "1110:900"}}) {
        EXPECT_TRUE(ParseQueryOption(key, value, &scenario)) << key;
    }
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"--query-rows", "1110"}, {"--query-total", "1110:0"}, {"--query-x", "1:1"}}) {
        QueryScenario other;
        EXPECT_FALSE(ParseQueryOption(key, value, &other)) << key << value;
    }
    const DemoCustomer c = MakeDemoCustomer(kMarketDefaultSeed);
    auto rows = AskQuery(1104, {});
    Summary refused;
    ApplyQueryScenario(scenario, c, 1104, &rows, &refused);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(refused.nReturnNo, kQueryRefusalNo);
    EXPECT_EQ(refused.message, peer::ToGb18030("无此功能"));
    rows = AskQuery(1110, {});
    Summary many;
    ApplyQueryScenario(scenario, c, 1110, &rows, &many);
    EXPECT_EQ(rows.size(), 350u);
    EXPECT_EQ(many.nTotal, 900);
}

}  // namespace
