/*
 * Checks the trade signal functions, the queries on recorded signals, and the functions that read
 * account and contract fields. Signal tests look at the raw output line, which holds several rows
 * of one value per bar, while the signal record test calls implementations from the function table
 * on a context it prepares itself. Account tests write byte records into a stub host: the
 * security's contract record supplies a trading code and market, and these select the account
 * record. Host records and forced answers persist through a test, so the order of its steps
 * matters.
 */
#include "formula/LibTrading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "LibFixture.h"
#include "formula/FuncTable.h"

namespace {

class TradingTest : public LibFixture {};

TEST_F(TradingTest, SignalsCarryTheirConditionAndPrice) {
    std::vector<tag_BarRecord> bars = RandomWalk(60, 3);
    std::vector<float> c = Closes(bars);
    CalcRun run = RunText("X:BUY(CROSS(MA(C,5),MA(C,10)),C);", bars);
    ASSERT_EQ(run.nResult, 0);
    // The raw line is laid out in rows as long as the bar count: the condition in row 0, the price
    // in row 1, invalid values in row 2, and the signal's type number at the start of row 6. With
    // 60 bars that is index 360.
    const std::vector<float>& line = run.lines[0];
    std::vector<float> cross = Line("X:CROSS(MA(C,5),MA(C,10));", bars);
    EXPECT_EQ(line[6 * 60], 12.0f);
    EXPECT_EQ(line[6 * 60 + 1], 2.0f);
    for (size_t i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        // Where the averages are too short to give a cross, the signal holds 0 and not the invalid
        // marker.
        EXPECT_EQ(line[i], FmlIsValid(cross[i]) ? cross[i] : 0.0f);
        EXPECT_EQ(line[60 + i], c[i]);
        EXPECT_FALSE(FmlIsValid(line[120 + i]));
    }
    // The order matters: the position k in this list gives the expected type number 12 + k, from
    // 12 for BUY to 19 for CLOSEALLK.
    const char* const apszSignals[] = {"BUY",          "SELL",           "SELLSHORT", "BUYSHORT",
                                       "BUYSHORT_BUY", "SELL_SELLSHORT", "CLOSEALLD", "CLOSEALLK"};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(apszSignals[k]);
        run = RunText("X:" + std::string(apszSignals[k]) + "(C>O,O);", Candles());
        ASSERT_EQ(run.nResult, 0);
        // Candles has four bars, so row 6 starts at index 24 and the price row covers indexes 4 to
        // 7.
        EXPECT_EQ(run.lines[0][24], static_cast<float>(12 + k));
        EXPECT_EQ(run.lines[0][25], 2.0f);
        EXPECT_TRUE(SameSeries(run.Values(0), {1, 0, 1, 0}));
        EXPECT_TRUE(
            SameSeries(std::vector<float>(run.lines[0].begin() + 4, run.lines[0].begin() + 8),
                       {4.5f, 6.5f, 3, 8}));
    }
}

TEST_F(TradingTest, WithoutSignalRecordsEveryQueryIsZero) {
    for (const char* pszQuery :
         {"ISLASTBUY", "ISLASTSELL", "ISLASTSELLSHORT", "ISLASTBUYSHORT", "LASTSIGNAL", "BUYPRICE",
          "BUYBARS", "SELLSHORTPRICE", "SELLSHORTBARS", "SELLPRICE", "SELLBARS", "BUYSHORTPRICE",
          "BUYSHORTBARS"}) {
        SCOPED_TRACE(pszQuery);
        // The query is the second output, hence index 1. The BUY statement before it leaves no
        // record that the query could find.
        std::vector<float> y =
            Line(std::string("B:BUY(C>0,C);X:") + pszQuery + ";", RandomWalk(20, 1), 1);
        EXPECT_EQ(y, std::vector<float>(20, 0.0f));
    }
    // AUTOFILTER differs from the queries above: its series is invalid, not 0.
    EXPECT_TRUE(SameSeries(Eval("AUTOFILTER", {1, 2}), InvalidSeries(2)));
}

// With signal records present (nothing in this system provides them), the
// signal functions record their flags at the newest bar and the queries
// read them.
TEST_F(TradingTest, SignalRecordsWhenAContextHasThem) {
    std::vector<tag_BarRecord> bars = DayBars({10, 11, 12, 13, 14});
    CCalcContext context;
    context.Reset("600000", 1, 4, bars.data(), 5, 0);
    // One record per bar. The context only gets a pointer to them, so the vector must outlive the
    // calls and must not be resized.
    std::vector<tag_SignalRecord> records(5, tag_SignalRecord{0, 0});
    context.m_pSignals = records.data();
    // Runs a function by its id on ready argument series, without a formula text. The output
    // series is borrowed from the context, so its values are copied out before it is given back.
    auto call = [&context](int32_t nId, std::vector<float*> args) {
        float* pf = context.TakeSeries();
        FmlFindFunctionById(nId)->pfnImpl(&context, pf, args.data());
        std::vector<float> values(pf, pf + 5);
        context.GiveBackSeries(pf);
        return values;
    };
    // Only the newest bar has a condition of 1, and only its record is expected to change.
    std::vector<float> yes = {0, 0, 0, 0, 1};
    std::vector<float> price = {1, 1, 1, 1, 1};
    call(1261, {yes.data(), price.data()});  // BUYSHORT_BUY records both flags
    EXPECT_EQ(records[4].nFlags, 0x1001u);
    yes[4] = 0.5f;  // not one: nothing recorded
    call(1258, {yes.data(), price.data()});
    EXPECT_EQ(records[4].nFlags, 0x1001u);
    // The flags are now 0x10 at bar 1, nothing in the low 32 bits at bar 2, 0x1000 at bar 3 and
    // 0x1001 at bar 4. The queries below look only at bars before the current one: bar 1 still
    // answers 0, bars 2 and 3 find bar 1, and bar 4 finds bar 3. The record of bar 2 is passed
    // over.
    records[1].nFlags = 0x10;
    records[2].nFlags = 0x100000000ull;  // not above 0 as a 32-bit number
    records[3].nFlags = 0x1000;
    EXPECT_EQ(call(1270, {}), (std::vector<float>{0, 0, 2, 2, 4}));     // LASTSIGNAL
    EXPECT_EQ(call(1267, {}), (std::vector<float>{0, 0, 1, 1, 0}));     // ISLASTSELL
    // The price and the distance go back to the last sell even when another signal followed it:
    // bar 4 still gives 11, three bars after bar 1.
    EXPECT_EQ(call(1275, {}), (std::vector<float>{0, 0, 11, 11, 11}));  // SELLPRICE
    EXPECT_EQ(call(1276, {}), (std::vector<float>{0, 0, 1, 2, 3}));     // SELLBARS
    // The only record BUYBARS could count is on the newest bar itself, which no query includes.
    EXPECT_EQ(call(1272, {}), (std::vector<float>{0, 0, 0, 0, 0}));     // BUYBARS
}

// ---- Account and contract values --------------------------------------------

struct AccountField {
    const char* pszName;
    // The byte offset of the field within the account record.
    size_t nOffset;
    // Chooses the width FillAccount writes, so it must agree with how the function reads the
    // field.
    int nType;  // 0 int64, 1 float, 2 double
    double fValue;
};

// This table both fills the record and gives the expected results. The values all differ, so a
// function that reads a neighbouring field is noticed, and each is exact in float, so converting
// the result loses nothing.
const AccountField kAccountFields[] = {
    {"BUYPOSITION", kFmlAccountBuyPosition, 0, 1001},
    {"BUYAVGPRICE", kFmlAccountBuyAvgPrice, 1, 10.25},
    {"BUYPROFITLOSS", kFmlAccountBuyProfit, 2, -1003.5},
    {"SELLPOSITION", kFmlAccountSellPosition, 0, 1004},
    {"SELLAVGPRICE", kFmlAccountSellAvgPrice, 1, 11.5},
    {"SELLPROFITLOSS", kFmlAccountSellProfit, 2, 1006.25},
    {"TODAYBUY", kFmlAccountTodayBuy, 0, 1007},
    {"TODAYSELL", kFmlAccountTodaySell, 0, 1008},
    {"TOTALAVGPRICE", kFmlAccountTotalAvgPrice, 1, 12.75},
    {"TOTALPOSITION", kFmlAccountTotalPosition, 0, 1010},
    {"CANUSEPOSITION", kFmlAccountAvailablePosition, 0, 1011},
    {"FREEMONEY", kFmlAccountFreeMoney, 2, 1012.5},
    {"CURRENTEQUITY", kFmlAccountEquity, 2, 1013.5},
    {"PREVIOUSEQUITY", kFmlAccountPreviousEquity, 2, 1014.5},
    {"PROFITLOSS", kFmlAccountProfitLoss, 2, -1015.5},
    {"TOTALMARGIN", kFmlAccountMargin, 2, 1016.5},
    {"CLOSEPROFIT", kFmlAccountClosedProfit, 2, 1017.5},
};

// An account record whose fields hold distinct values.
void FillAccount(std::vector<uint8_t>* pRecord) {
    for (const AccountField& field : kAccountFields) {
        // The fields are copied bytewise because a byte buffer promises no alignment for an int64
        // or a double. The record must already have its full size.
        uint8_t* p = pRecord->data() + field.nOffset;
        if (field.nType == 0) {
            int64_t n = static_cast<int64_t>(field.fValue);
            std::memcpy(p, &n, sizeof(n));
        } else if (field.nType == 1) {
            float f = static_cast<float>(field.fValue);
            std::memcpy(p, &f, sizeof(f));
        } else {
            std::memcpy(p, &field.fValue, sizeof(field.fValue));
        }
    }
}

std::vector<uint8_t>& Contract(StubHost& host, const char* pszCode, int16_t nMarket, float fFee,
                               float fMargin) {
    // The record is filed under the security the formulas run on, whatever trading code is written
    // into it. The returned reference lets a test change the bytes afterwards.
    std::vector<uint8_t>& record = host.Record("600000", 1, kFmlHostPosition, kFmlContractBytes);
    std::memcpy(record.data() + kFmlContractFeeRate, &fFee, sizeof(fFee));
    std::memcpy(record.data() + kFmlContractMarginRate, &fMargin, sizeof(fMargin));
    std::memcpy(record.data() + kFmlContractMarket, &nMarket, sizeof(nMarket));
    // No terminator is copied, so the code ends only where the following byte is already zero. An
    // empty code writes nothing.
    std::memcpy(record.data() + kFmlContractCode, pszCode, std::strlen(pszCode));
    return record;
}

class AccountTest : public TradingTest {
protected:
    // The value every bar of FUNCTION holds (they all must hold the same).
    float Value(const std::string& strFunction) {
        std::vector<float> y = Eval(strFunction, {1, 2, 3});
        // Comparing bits lets a NaN result pass here, which the test with NaN fields depends on.
        EXPECT_TRUE(SameBits(y[0], y[2]));
        return y[0];
    }
    StubHost m_host;
};

TEST_F(AccountTest, EachFunctionReadsItsOwnField) {
    // The trading code and market differ from the security's 600000 and 1, so an account lookup
    // that ignored the contract would find no record.
    Contract(m_host, "IF2406", 47, 0.00025f, 0.12f);
    FillAccount(&m_host.Record("IF2406", 47, kFmlHostAccount, kFmlAccountBytes));
    for (bool bAnswerZero : {false, true}) {
        SCOPED_TRACE(bAnswerZero ? "filled while answering 0" : "answered 1");
        // In the second pass the host fills the buffers but answers that it gave 0 records. The
        // values must be used all the same.
        if (bAnswerZero) {
            m_host.Security("600000", 1).forced[kFmlHostPosition] = 0;
            m_host.Security("IF2406", 47).forced[kFmlHostAccount] = 0;
        }
        for (const AccountField& field : kAccountFields) {
            SCOPED_TRACE(field.pszName);
            EXPECT_EQ(Value(field.pszName), static_cast<float>(field.fValue));
        }
        EXPECT_EQ(Value("FEERATE"), 0.00025f);
        EXPECT_EQ(Value("MARGINRATE"), 0.12f);
    }
    // The account is asked for the contract's trading code and market.
    auto it = std::find_if(m_host.calls.rbegin(), m_host.calls.rend(),
                           [](const StubCall& call) { return call.nKind == kFmlHostAccount; });
    // FEERATE and MARGINRATE ran last and need only the contract, so the newest account request is
    // searched for from the end. The iterator must be checked before it is read.
    ASSERT_NE(it, m_host.calls.rend());
    const StubCall& account = *it;
    EXPECT_EQ(account.strCode, "IF2406");
    EXPECT_EQ(account.nMarket, 47);
    EXPECT_EQ(account.nCount, 1);
    EXPECT_TRUE(account.bZeroed);
}

TEST_F(AccountTest, WithoutAUsableAnswerTheValuesAreZero) {
    // No records at all.
    EXPECT_EQ(Value("BUYPOSITION"), 0.0f);
    EXPECT_EQ(Value("FEERATE"), 0.0f);
    // A contract without a trading code: the security's own code and market.
    Contract(m_host, "", 5, 0.5f, 0.25f);
    FillAccount(&m_host.Record("600000", 1, kFmlHostAccount, kFmlAccountBytes));
    EXPECT_EQ(Value("TOTALPOSITION"), 1010.0f);
    EXPECT_EQ(m_host.calls.back().strCode, "600000");
    EXPECT_EQ(m_host.calls.back().nMarket, 1);
    // More records than asked void the answer, of either kind.
    m_host.Security("600000", 1).forced[kFmlHostAccount] = 2;
    EXPECT_EQ(Value("TOTALPOSITION"), 0.0f);
    m_host.Security("600000", 1).forced[kFmlHostAccount] = -1;
    EXPECT_EQ(Value("TOTALPOSITION"), 1010.0f);  // filled, answered below 0: kept
    // The same limit holds for the contract record: its margin rate of 0.25 reads as 0.
    m_host.Security("600000", 1).forced[kFmlHostPosition] = 3;
    EXPECT_EQ(Value("MARGINRATE"), 0.0f);
    // No host.
    FmlSetDataCallback(nullptr);
    EXPECT_EQ(Value("TOTALPOSITION"), 0.0f);
    EXPECT_EQ(Value("MARGINRATE"), 0.0f);
}

TEST_F(AccountTest, AnUnterminatedTradingCodeIsReadWithinItsRecord) {
    std::vector<uint8_t>& contract = Contract(m_host, "", 9, 0, 0);
    // The fill runs from the code to the end of the record, leaving no zero byte to stop at.
    // Fields before the code keep their values.
    std::memset(contract.data() + kFmlContractCode, 'A', kFmlContractBytes - kFmlContractCode);
    // The code must be cut at kFmlCodeChars characters, and the account is stored under exactly
    // that text, so a longer or shorter reading finds nothing.
    std::string strCode(kFmlCodeChars, 'A');
    FillAccount(&m_host.Record(strCode, 9, kFmlHostAccount, kFmlAccountBytes));
    EXPECT_EQ(Value("TODAYSELL"), 1008.0f);
    EXPECT_EQ(m_host.calls.back().strCode, strCode);
    // NaN and infinite fields pass through as they are.
    std::vector<uint8_t>& account = m_host.Record(strCode, 9, kFmlHostAccount, kFmlAccountBytes);
    double fNaN = std::numeric_limits<double>::quiet_NaN();
    std::memcpy(account.data() + kFmlAccountFreeMoney, &fNaN, sizeof(fNaN));
    // 1e300 is a finite double far beyond the float range, so it becomes infinity in the float
    // series.
    double fHuge = 1e300;
    std::memcpy(account.data() + kFmlAccountEquity, &fHuge, sizeof(fHuge));
    EXPECT_TRUE(std::isnan(Value("FREEMONEY")));
    EXPECT_TRUE(std::isinf(Value("CURRENTEQUITY")));
}

}  // namespace
