/*
 * Provides trading signals, queries about earlier signals, and account and contract figures. The
 * signal routines write a condition and a price plane and flag the newest bar in the context's
 * signal records; the query routines read those records and answer each bar from the bars before
 * it. The account and contract routines ask the host for a record and spread one field of it over
 * every bar. Flags, queries, offsets and field types are template arguments, so each installed
 * function is a plain pointer with its choice fixed at compile time.
 */
#include "formula/LibTrading.h"

#include <cstdint>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/HostData.h"
#include "formula/HostRecords.h"
#include "formula/LibSupport.h"

namespace {

enum : int32_t {
    kIdBuy = 1257,
    kIdSell = 1258,
    kIdSellShort = 1259,
    kIdBuyShort = 1260,
    kIdBuyShortBuy = 1261,
    kIdSellSellShort = 1262,
    kIdCloseAllLong = 1263,
    kIdCloseAllShort = 1264,
    kIdAutoFilter = 1265,
    kIdIsLastBuy = 1266,
    kIdIsLastSell = 1267,
    kIdIsLastSellShort = 1268,
    kIdIsLastBuyShort = 1269,
    kIdLastSignal = 1270,
    kIdBuyPrice = 1271,
    kIdBuyBars = 1272,
    kIdSellShortPrice = 1273,
    kIdSellShortBars = 1274,
    kIdSellPrice = 1275,
    kIdSellBars = 1276,
    kIdBuyShortPrice = 1277,
    kIdBuyShortBars = 1278,
    kIdBuyPosition = 1279,
    kIdTodayBuy = 1280,
    kIdBuyAvgPrice = 1281,
    kIdBuyProfitLoss = 1282,
    kIdSellPosition = 1283,
    kIdTodaySell = 1284,
    kIdSellAvgPrice = 1285,
    kIdSellProfitLoss = 1286,
    kIdTotalPosition = 1287,
    kIdCanUsePosition = 1288,
    kIdTotalAvgPrice = 1289,
    kIdFreeMoney = 1290,
    kIdCurrentEquity = 1291,
    kIdPreviousEquity = 1292,
    kIdProfitLoss = 1293,
    kIdTotalMargin = 1294,
    kIdFeeRate = 1295,
    kIdMarginRate = 1296,
    kIdCloseProfit = 1320,
};

// Signal flags of a bar's record.
enum : uint64_t {
    // Each flag is the lowest bit of its own hex digit, so flags combine by OR: buy-short with buy
    // is 0x1001. The highest is bit 28, which keeps any combination positive as a signed 32-bit
    // number, as HoldsSignal needs.
    kFlagBuy = 0x1,
    kFlagSell = 0x10,
    kFlagSellShort = 0x100,
    kFlagBuyShort = 0x1000,
    kFlagBuyShortBuy = 0x10000,
    kFlagSellSellShort = 0x100000,
    kFlagCloseAllLong = 0x1000000,
    kFlagCloseAllShort = 0x10000000,
};

// ---- Signals ---------------------------------------------------------------

// A signal function (COND, PRICE): COND in plane 0, PRICE in plane 1, the
// condition 0 where either is invalid; a signal at the newest bar is
// recorded (nRecorded: the combined signals record both flags).
template <uint64_t nRecorded>
int Signal(CCalcContext* p, float* y, float* const* a) {
    const float* pfCond = a[0];
    const float* pfPrice = a[1];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    // The price plane starts n floats into the result, so y must have room for at least 2n values.
    float* pfPricePlane = y + n;
    for (int i = 0; i < n; ++i) {
        bool bValid = FmlIsValid(pfCond[i]) && FmlIsValid(pfPrice[i]);
        // An invalid price clears the condition as well, while the price plane takes the price as
        // it stands, marker included.
        y[i] = bValid ? pfCond[i] : 0.0f;
        pfPricePlane[i] = pfPrice[i];
    }
    // Recording asks for a condition equal to 1 within the tolerance: a 2 is passed on in plane 0
    // but sets no flag. Earlier bars' records are not touched, even where their condition is 1.
    if (p->m_pSignals != nullptr && FmlEqualsOne(pfCond[n - 1])) {
        // OR keeps flags other signals have set on the same bar, and running the same formula
        // again changes nothing. Nothing in these routines clears a flag.
        p->m_pSignals[n - 1].nFlags |= nRecorded;
    }
    return 0;
}

// The signal numbers LASTSIGNAL reports, in the order it tests the flags.
struct SignalNumber {
    uint64_t nFlag;
    float fNumber;
};
// The order matters when a bar has several flags, as the first match wins. Sell with sell-short
// (0x110) reports 3, and buy with buy-short (0x1001) reports 1, because kFlagBuy stands before
// kFlagBuyShort.
constexpr SignalNumber kSignalOrder[] = {
    {kFlagCloseAllShort, 8}, {kFlagCloseAllLong, 7}, {kFlagSellSellShort, 6}, {kFlagBuyShortBuy, 5},
    {kFlagSellShort, 3},     {kFlagSell, 2},         {kFlagBuy, 1},           {kFlagBuyShort, 4},
};

// A bar holds a signal when its flags, read as a signed 32-bit number, are
// above 0.
bool HoldsSignal(const tag_SignalRecord& record) {
    // Bits above 31 are dropped by the first cast, and bit 31 makes the number negative:
    // 0x10000000 holds a signal, 0x80000001 does not.
    return static_cast<int32_t>(static_cast<uint32_t>(record.nFlags)) > 0;
}

float LastSignalNumber(uint64_t nFlags) {
    for (const SignalNumber& entry : kSignalOrder) {
        if (nFlags & entry.nFlag) return entry.fNumber;
    }
    // Reached when a record holds a signal but none of the listed flags.
    return 0.0f;
}

// kLastSignal and kIsLast look at the newest signal of whatever kind; kPrice and kBars look for
// one flag and pass over other signals.
enum class Query { kLastSignal, kIsLast, kPrice, kBars };

// The queries of earlier signals, at every bar from the newest earlier bar
// holding a signal (kLastSignal, kIsLast) or holding the flag (kPrice,
// kBars); 0 at every bar without signal records.
template <Query eQuery, uint64_t nFlag>
int SignalQuery(CCalcContext* p, float* y, float* const*) {
    int n = p->m_nBarCount;
    // Zero is the answer wherever no earlier signal qualifies, so the loop writes just the bars
    // that have one.
    FmlFillRange(y, 0, n, 0.0f);
    const tag_SignalRecord* pRecords = p->m_pSignals;
    if (pRecords == nullptr) return 0;
    // -1 means that no such bar has been met yet; both are bar indexes.
    int nLastAny = -1;
    int nLastFlag = -1;
    for (int i = 0; i < n; ++i) {
        // The answer is given before the bar's own record is looked at below, so a signal shows
        // from the next bar on. Moving the update above the switch would let a bar see itself.
        switch (eQuery) {
            case Query::kLastSignal:
                if (nLastAny >= 0) y[i] = LastSignalNumber(pRecords[nLastAny].nFlags);
                break;
            case Query::kIsLast:
                // A later signal of another kind ends the answer: buy at bar 3 and sell at bar 5
                // give ISLASTBUY 1 at bars 4 and 5, and 0 from bar 6.
                if (nLastAny >= 0 && (pRecords[nLastAny].nFlags & nFlag)) y[i] = 1.0f;
                break;
            case Query::kPrice:
                // The price is the close of the flagged bar, not the PRICE argument the signal was
                // given. Without bars the answer stays 0.
                if (nLastFlag >= 0 && p->m_pBars != nullptr) y[i] = p->m_pBars[nLastFlag].fClose;
                break;
            case Query::kBars:
                // Never 0 for a found signal: one at bar 3 gives 1 at bar 4 and 2 at bar 5.
                if (nLastFlag >= 0) y[i] = FmlCountValue(i - nLastFlag);
                break;
        }
        if (HoldsSignal(pRecords[i])) {
            nLastAny = i;
            // Kept apart from nLastAny so that it outlives later signals with other flags.
            if (pRecords[i].nFlags & nFlag) nLastFlag = i;
        }
    }
    return 0;
}

// Takes nothing from its arguments or the signal records; the marker is its answer at every bar.
int AutoFilter(CCalcContext* p, float* y, float* const*) {
    FmlInvalidRange(y, 0, p->m_nBarCount);
    return 0;
}

// ---- Account and contract -----------------------------------------------------

enum class TradingField { kInt64, kFloat, kDouble };

// The field type must match what the record stores at that offset, since nothing checks the pair.
// The result is a float, so large positions and amounts are rounded: 16777217 becomes 16777216.
template <TradingField eField>
float ReadField(const void* pRecord, size_t nOffset) {
    switch (eField) {
        case TradingField::kInt64:
            return static_cast<float>(FmlRecordField<int64_t>(pRecord, nOffset));
        case TradingField::kFloat:
            return FmlRecordFloat(pRecord, nOffset);
        case TradingField::kDouble:
            return static_cast<float>(FmlRecordDouble(pRecord, nOffset));
    }
    return 0.0f;
}

// The contract record of the current security. Hosts that fill it while
// answering 0 still have it read; an answer above one record voids it.
void AskContract(CCalcContext* p, uint8_t* pRecord) {
    // The size is passed as a constant because pRecord is a bare pointer; the caller's buffer must
    // hold kFmlContractBytes.
    FmlAskHostKeep(p, p->m_acCode, p->m_nMarket, kFmlHostPosition, pRecord, kFmlContractBytes, 1,
                   1);
}

// FEERATE and MARGINRATE: a field of the contract record at every bar.
template <size_t nOffset>
int ContractValue(CCalcContext* p, float* y, float* const*) {
    uint8_t abContract[kFmlContractBytes];
    AskContract(p, abContract);
    // The host is asked once per call, and the one value is repeated over all bars.
    FmlFillRange(y, 0, p->m_nBarCount, FmlRecordFloat(abContract, nOffset));
    return 0;
}

// The account functions: a field of the account record of the contract's
// trading code (the security's own code and market when the contract names
// none) at every bar; 0 without a host.
template <size_t nOffset, TradingField eField>
int AccountValue(CCalcContext* p, float* y, float* const*) {
    int n = p->m_nBarCount;
    // Tested before either record is requested, so without a host the answer does not depend on
    // record contents.
    if (FmlGetDataCallback() == nullptr) {
        FmlFillRange(y, 0, n, 0.0f);
        return 0;
    }
    uint8_t abContract[kFmlContractBytes];
    // The contract has to be asked first, because the code and market in it select the account
    // record requested below.
    AskContract(p, abContract);
    char acCode[kFmlCodeChars + 1];
    int16_t nMarket = FmlRecordInt16(abContract, kFmlContractMarket);
    // The code may run from its offset to the end of the record, hence the length by subtraction;
    // acCode has one extra byte for the terminator.
    FmlRecordText(abContract, sizeof(abContract), kFmlContractCode,
                  kFmlContractBytes - kFmlContractCode, acCode, sizeof(acCode));
    const char* pszCode = acCode;
    // Code and market are replaced together, so the contract's market is never paired with the
    // security's own code.
    if (acCode[0] == '\0') {
        pszCode = p->m_acCode;
        nMarket = p->m_nMarket;
    }
    uint8_t abAccount[kFmlAccountBytes];
    FmlAskHostKeep(p, pszCode, nMarket, kFmlHostAccount, abAccount, sizeof(abAccount), 1, 1);
    FmlFillRange(y, 0, n, ReadField<eField>(abAccount, nOffset));
    return 0;
}

}  // namespace

void FmlInstallTrading() {
    // All functions here are installed as writing every value. An early return added to one of
    // them must therefore fill the result first, as AccountValue does without a host.
    constexpr uint32_t kWhole = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kIdBuy, Signal<kFlagBuy>, kWhole);
    FmlSetFunctionImpl(kIdSell, Signal<kFlagSell>, kWhole);
    FmlSetFunctionImpl(kIdSellShort, Signal<kFlagSellShort>, kWhole);
    FmlSetFunctionImpl(kIdBuyShort, Signal<kFlagBuyShort>, kWhole);
    // The combined signals record the two flags they stand for.
    FmlSetFunctionImpl(kIdBuyShortBuy, Signal<kFlagBuyShort | kFlagBuy>, kWhole);
    FmlSetFunctionImpl(kIdSellSellShort, Signal<kFlagSell | kFlagSellShort>, kWhole);
    FmlSetFunctionImpl(kIdCloseAllLong, Signal<kFlagCloseAllLong>, kWhole);
    FmlSetFunctionImpl(kIdCloseAllShort, Signal<kFlagCloseAllShort>, kWhole);

    FmlSetFunctionImpl(kIdAutoFilter, AutoFilter, kWhole);
    // This query reports whatever signal is newest and has no use for a flag, so it passes 0.
    FmlSetFunctionImpl(kIdLastSignal, SignalQuery<Query::kLastSignal, 0>, kWhole);
    FmlSetFunctionImpl(kIdIsLastBuy, SignalQuery<Query::kIsLast, kFlagBuy>, kWhole);
    FmlSetFunctionImpl(kIdIsLastSell, SignalQuery<Query::kIsLast, kFlagSell>, kWhole);
    FmlSetFunctionImpl(kIdIsLastSellShort, SignalQuery<Query::kIsLast, kFlagSellShort>, kWhole);
    FmlSetFunctionImpl(kIdIsLastBuyShort, SignalQuery<Query::kIsLast, kFlagBuyShort>, kWhole);
    // A price query and its bars query take the same flag, so both refer to the same signal bar.
    FmlSetFunctionImpl(kIdBuyPrice, SignalQuery<Query::kPrice, kFlagBuy>, kWhole);
    FmlSetFunctionImpl(kIdBuyBars, SignalQuery<Query::kBars, kFlagBuy>, kWhole);
    FmlSetFunctionImpl(kIdSellPrice, SignalQuery<Query::kPrice, kFlagSell>, kWhole);
    FmlSetFunctionImpl(kIdSellBars, SignalQuery<Query::kBars, kFlagSell>, kWhole);
    FmlSetFunctionImpl(kIdSellShortPrice, SignalQuery<Query::kPrice, kFlagSellShort>, kWhole);
    FmlSetFunctionImpl(kIdSellShortBars, SignalQuery<Query::kBars, kFlagSellShort>, kWhole);
    FmlSetFunctionImpl(kIdBuyShortPrice, SignalQuery<Query::kPrice, kFlagBuyShort>, kWhole);
    FmlSetFunctionImpl(kIdBuyShortBars, SignalQuery<Query::kBars, kFlagBuyShort>, kWhole);

    // Offset and type are chosen as a pair: positions and today's counts are 64-bit integers,
    // average prices floats, and money amounts doubles.
    FmlSetFunctionImpl(kIdBuyPosition, AccountValue<kFmlAccountBuyPosition, TradingField::kInt64>,
                       kWhole);
    FmlSetFunctionImpl(kIdBuyAvgPrice, AccountValue<kFmlAccountBuyAvgPrice, TradingField::kFloat>,
                       kWhole);
    FmlSetFunctionImpl(kIdBuyProfitLoss, AccountValue<kFmlAccountBuyProfit, TradingField::kDouble>,
                       kWhole);
    FmlSetFunctionImpl(kIdSellPosition, AccountValue<kFmlAccountSellPosition, TradingField::kInt64>,
                       kWhole);
    FmlSetFunctionImpl(kIdSellAvgPrice, AccountValue<kFmlAccountSellAvgPrice, TradingField::kFloat>,
                       kWhole);
    FmlSetFunctionImpl(kIdSellProfitLoss,
                       AccountValue<kFmlAccountSellProfit, TradingField::kDouble>, kWhole);
    FmlSetFunctionImpl(kIdTodayBuy, AccountValue<kFmlAccountTodayBuy, TradingField::kInt64>,
                       kWhole);
    FmlSetFunctionImpl(kIdTodaySell, AccountValue<kFmlAccountTodaySell, TradingField::kInt64>,
                       kWhole);
    FmlSetFunctionImpl(kIdTotalAvgPrice,
                       AccountValue<kFmlAccountTotalAvgPrice, TradingField::kFloat>, kWhole);
    FmlSetFunctionImpl(kIdTotalPosition,
                       AccountValue<kFmlAccountTotalPosition, TradingField::kInt64>, kWhole);
    FmlSetFunctionImpl(kIdCanUsePosition,
                       AccountValue<kFmlAccountAvailablePosition, TradingField::kInt64>, kWhole);
    FmlSetFunctionImpl(kIdFreeMoney, AccountValue<kFmlAccountFreeMoney, TradingField::kDouble>,
                       kWhole);
    FmlSetFunctionImpl(kIdCurrentEquity, AccountValue<kFmlAccountEquity, TradingField::kDouble>,
                       kWhole);
    FmlSetFunctionImpl(kIdPreviousEquity,
                       AccountValue<kFmlAccountPreviousEquity, TradingField::kDouble>, kWhole);
    FmlSetFunctionImpl(kIdProfitLoss, AccountValue<kFmlAccountProfitLoss, TradingField::kDouble>,
                       kWhole);
    FmlSetFunctionImpl(kIdTotalMargin, AccountValue<kFmlAccountMargin, TradingField::kDouble>,
                       kWhole);
    FmlSetFunctionImpl(kIdCloseProfit, AccountValue<kFmlAccountClosedProfit, TradingField::kDouble>,
                       kWhole);
    // The two rates come from the contract record, not the account record, and are read as floats
    // without a type argument.
    FmlSetFunctionImpl(kIdFeeRate, ContractValue<kFmlContractFeeRate>, kWhole);
    FmlSetFunctionImpl(kIdMarginRate, ContractValue<kFmlContractMarginRate>, kWhole);
}
