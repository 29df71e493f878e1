// Feature ids: the feature of every kind over both account kinds, the broker
// rule that empties field 362, and the three ways a request fills it.
#include "trade/order/TradeFeatureIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int32_t kOrdinary = 0;
constexpr int32_t kCredit = 1;

TEST(TradeFeatureIds, FeatureOfEveryKind) {
    struct Case {
        int32_t nHost;
        int32_t nTradeType;
        int32_t nTag;
        const char* pszFeature;
    } cases[] = {
        // Ordinary: the conversion kinds over any tag, then the tag.
        {kOrdinary, 40, 0, "Stock.Kzzzg"},
        {kOrdinary, 41, 1, "Stock.Zqhs"},
        {kOrdinary, 0, 0, "Stock.Buy"},
        {kOrdinary, 2, 0, "Stock.Buy"},
        {kOrdinary, 24, 24, "Stock.singlexgsg"},
        {kOrdinary, 27, 27, "Stock.Kcb_phdjmr"},
        {kOrdinary, 28, 28, "Stock.Kcb_phdjmc"},
        {kOrdinary, 60, 60, "Stock.ppcjmr_sz"},
        {kOrdinary, 61, 61, "Stock.ppcjmc_sz"},
        {kOrdinary, 1, 1, "Stock.Sell"},
        {kOrdinary, 25, 25, "Stock.Sell"},
        {kOrdinary, 26, 26, "Stock.Sell"},
        {kOrdinary, 8, 32, "Stock.Sell"},
        {kOrdinary, 0, -1, "Stock.Sell"},
        // Any host type but 1 is ordinary.
        {2, 0, 0, "Stock.Buy"},
        {-1, 40, 1, "Stock.Kzzzg"},
        // Credit: tags 0, 1, 60, 61 first, whatever the trade type.
        {kCredit, 0, 0, "Credit.dbpmr"},
        {kCredit, 2, 0, "Credit.dbpmr"},
        {kCredit, 40, 0, "Credit.dbpmr"},
        {kCredit, 21, 1, "Credit.dbpmc"},
        {kCredit, 8, 60, "Credit.ppcjmr_sz"},
        {kCredit, 3, 61, "Credit.ppcjmc_sz"},
        // Then the trade type.
        {kCredit, 2, 2, "Credit.Rzbuy"},
        {kCredit, 3, 3, "Credit.Rqsell"},
        {kCredit, 8, 8, "Credit.Dbphz"},
        {kCredit, 20, 20, "Credit.mqhk"},
        {kCredit, 21, 21, "Credit.Mqhq"},
        {kCredit, 22, 22, "Credit.hk"},
        {kCredit, 23, 23, "Credit.Xqhq"},
        {kCredit, 40, 40, "Credit.Kzzzg"},
        {kCredit, 41, 41, "Credit.Zqhs"},
        {kCredit, 2, 24, "Credit.Rzbuy"},
        // Then the other tags; the after-hours kinds keep "Stock.".
        {kCredit, 24, 24, "Credit.singlexgsg"},
        {kCredit, 27, 27, "Stock.Kcb_phdjmr"},
        {kCredit, 28, 28, "Stock.Kcb_phdjmc"},
        {kCredit, 25, 25, "Stock.Buy"},
        {kCredit, 26, 26, "Stock.Buy"},
        {kCredit, 9, 32, "Stock.Buy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFeatureID(c.nTradeType, c.nTag, c.nHost), c.pszFeature)
            << "host " << c.nHost << " type " << c.nTradeType << " tag " << c.nTag;
    }
}

TEST(TradeFeatureIds, BrokerRuleThatEmptiesTheField) {
    struct Case {
        const char* pszQsjc;
        int32_t nHost;
        int32_t nTag;
        bool bNull;
    } cases[] = {
        {"BRKE", 0, 0, true},  {"BRKE", 0, 1, true},  {"BRKE", 0, 60, true},
        {"BRKE", 0, 61, true}, {"BRKE", 0, 2, false}, {"BRKE", 0, 24, false},
        {"BRKE", 1, 0, false}, {"BRKE", 2, 0, false}, {"BRKC", 0, 0, false},
        {"", 0, 0, false},     {"brke", 0, 0, false}, {"BRKEX", 0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsQsFeatureIDNULL(c.pszQsjc, c.nHost, c.nTag), c.bNull)
            << c.pszQsjc << " host " << c.nHost << " tag " << c.nTag;
    }
}

TEST(TradeFeatureIds, FieldRulesABC) {
    const std::string kMenu = "MAC.Menu.Buy";
    struct Case {
        const char* pszWhat;
        TradeFeatureInputs in;
        const char* pszFeatureArg;
        const char* pszA;
        const char* pszB;  // nullptr: no field
        const char* pszC;
    } cases[] = {
        {"no menu id, MAC",
         {0, 0, 0, "BRKA", "", false},
         "Stock.Sell",
         "MAC.Stock.Buy",
         "MAC.Stock.Sell",
         "MAC.Stock.Sell"},
        {"no menu id, PC",
         {0, 1, 0, "BRKC", "", true},
         "Stock.Sell",
         "PC.Stock.Sell",
         "PC.Stock.Sell",
         "PC.Stock.Sell"},
        {"credit, no menu id",
         {2, 0, 1, "BRKA", "", false},
         "Credit.Rzbuy",
         "MAC.Credit.dbpmr",
         "MAC.Credit.Rzbuy",
         "MAC.Credit.Rzbuy"},
        {"no menu id, empty argument",
         {0, 0, 0, "BRKA", "", false},
         "",
         "MAC.Stock.Buy",
         nullptr,
         "MAC."},
        {"menu id",
         {0, 0, 0, "BRKA", kMenu, false},
         "Stock.Sell",
         "MAC.Menu.Buy",
         "MAC.Menu.Buy",
         "MAC.Menu.Buy"},
        // BRKE, ordinary, tag 0: the queries send an empty field, the
        // main send keeps the menu id.
        {"BRKE buy", {0, 0, 0, "BRKE", kMenu, false}, "Stock.Buy", "", "MAC.Menu.Buy", ""},
        {"BRKE without menu id",
         {0, 0, 0, "BRKE", "", false},
         "Stock.Buy",
         "MAC.Stock.Buy",
         "MAC.Stock.Buy",
         "MAC.Stock.Buy"},
        {"BRKE credit",
         {0, 0, 1, "BRKE", kMenu, false},
         "",
         "MAC.Menu.Buy",
         "MAC.Menu.Buy",
         "MAC.Menu.Buy"},
        {"BRKE financing",
         {2, 2, 0, "BRKE", kMenu, false},
         "",
         "MAC.Menu.Buy",
         "MAC.Menu.Buy",
         "MAC.Menu.Buy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(FeatureField362A(c.in), c.pszA);
        const std::optional<std::string> b = FeatureField362B(c.in, c.pszFeatureArg);
        if (c.pszB == nullptr) {
            EXPECT_FALSE(b.has_value()) << *b;
        } else {
            EXPECT_EQ(b, std::optional<std::string>(c.pszB));
        }
        EXPECT_EQ(FeatureField362C(c.in, c.pszFeatureArg), c.pszC);
    }
    EXPECT_EQ(FeatureIdWithPlatform(true, "X"), "PC.X");
    EXPECT_EQ(FeatureIdWithPlatform(false, ""), "MAC.");
}

}  // namespace
