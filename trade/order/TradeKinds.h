// The order form's kinds: the four axes a page's run tag gives (tag, trade
// type, host type, subscription flag), their named values, and the rules
// that classify a kind. The tag and the trade type are open sets (a page
// may carry any number and then gets the ordinary form of its tag), so
// they stay 32-bit integers with named constants; the closed sets are
// enumerations.
//
// Everything here is a pure function of its arguments; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wtkind {

// Most decimals a price of the form has.
inline constexpr int32_t kMaxDecimals = 10;

// Trade types (tradeTypes).
inline constexpr int32_t kTypeBuy = 0;  // collateral buy on a credit account
inline constexpr int32_t kTypeSell = 1;
inline constexpr int32_t kTypeRzBuy = 2;   // financing buy
inline constexpr int32_t kTypeRqSell = 3;  // short sell
inline constexpr int32_t kTypeDbphz = 8;   // collateral transfer
inline constexpr int32_t kTypeMqhk = 20;   // sell to repay
inline constexpr int32_t kTypeMqhq = 21;   // buy to return
inline constexpr int32_t kTypeXjhk = 22;   // cash repayment
inline constexpr int32_t kTypeXqhq = 23;   // securities return
inline constexpr int32_t kTypeXgsg = 24;   // IPO subscription
inline constexpr int32_t kTypeKcbBuy = 25;
inline constexpr int32_t kTypeKcbSell = 26;
inline constexpr int32_t kTypeHyzq = 29;  // contract extension (30 alike)
inline constexpr int32_t kTypeHyzq2 = 30;
inline constexpr int32_t kTypeKzzzg = 40;   // bond conversion
inline constexpr int32_t kTypeZqhs = 41;    // bond put-back
inline constexpr int32_t kTypeHkrqfy = 43;  // short-fee repayment
inline constexpr int32_t kTypePpBuy = 60;   // bond matched buy
inline constexpr int32_t kTypePpSell = 61;  // bond matched sell

// Tags (ntag).
inline constexpr int32_t kTagBuy = 0;
inline constexpr int32_t kTagSell = 1;
inline constexpr int32_t kTagRzBuy = 2;
inline constexpr int32_t kTagRqSell = 3;
inline constexpr int32_t kTagMqhk = 20;
inline constexpr int32_t kTagMqhq = 21;
inline constexpr int32_t kTagXgsg = 24;
inline constexpr int32_t kTagPhBuy = 27;  // after-hours fixed-price buy
inline constexpr int32_t kTagPhSell = 28;
inline constexpr int32_t kTagKzzzg = 40;
inline constexpr int32_t kTagZqhs = 41;
inline constexpr int32_t kTagPpBuy = 60;
inline constexpr int32_t kTagPpSell = 61;
// The tags of the Hong Kong connect sells a position record names.
inline constexpr int32_t kTagHgtSell = 32;
inline constexpr int32_t kTagSgtSell = 35;

}  // namespace wtkind

// Host type (m_nhostype): 1 is a credit account, any other value ordinary.
enum class EWtHostType : int32_t { kOrdinary = 0, kCredit = 1 };

// Subscription flag (m_nzqsgflag), taken from the run tag only in 0..5.
enum class EWtSgFlag : int32_t {
    kIpo = 0,
    kIpoNoMax = 1,
    kOffering = 2,
    kInquiry = 3,
    kOffering2 = 4,
    kInquiry2 = 5,
};

// The direction flag of an order (GetBsFlag).
enum class EWtBsFlag : int32_t {
    kBuy = 0,
    kSell = 1,
    kConvert = 5,
    kPutBack = 6,
    kMarketBuy = 67,
    kMarketSell = 68,
    kAfterHoursBuy = 102,
    kAfterHoursSell = 103,
};

// The order-method codes of the price-mode lists.
enum class EWtfsCode : int32_t {
    kLimit = 0,
    kCounterBest = 1,
    kOwnBest = 2,
    kIoc = 3,
    kFiveIoc = 4,
    kFok = 5,
    kFiveToLimit = 6,
    kAfterHours = 10,
};

// The combo name of a method code ("" for a code outside the table).
std::string WtfsName(EWtfsCode nCode);

// The run tag of a page item, read component by component.
struct CWtRunTag {
    int32_t ntag = 0;
    int32_t tradeTypes = 0;
    int32_t hostType = 0;
    int32_t zqsgflag = 0;  // 0..5
    int32_t nComponents = 0;
};

// Components 0, 1, 2 and 5 of a comma-separated run tag, each read as the
// configuration reads an integer text (blanks and a sign, digits up to the
// first non-digit, none giving 0, saturating at the 32-bit range); missing
// ones are 0 and a subscription flag outside 0..5 is 0.
CWtRunTag ReadWtRunTag(std::string_view runTag);

// The classifying rules, on the kind axes and the broker code.
bool WtIsBuyGn(int32_t ntag);
bool WtIsRightTradeType(int32_t tradeTypes);
bool WtIsSpecialView(int32_t tradeTypes);
bool WtIsNoSjFace(int32_t tradeTypes, int32_t ntag, std::string_view qsjc);
bool WtIsPcKcbMode(int32_t tradeTypes, std::string_view qsjc);
bool WtIsHasBjfsCombo(int32_t tradeTypes);
// The price decimals n stands for on the form: n itself in
// 0..wtkind::kMaxDecimals, none outside it (no more than the price field's
// formatter and the price units hold). The centre's answers and the
// market rules give the form its decimals through it.
std::optional<int32_t> WtPriceDecimals(int64_t n);
// A price as a whole number of its unit (10^-decimals), rounded half away
// from zero, so that two prices compare as the exchange sees them: a typed
// 10.11 is never above a limit of 10.11 held as 10.1099997. Decimals are
// clamped to 0..10; a value that is not finite counts as 0.
int64_t WtPriceUnits(double fPrice, int32_t nDecimals);
// -1, 0 or 1 as a is below, at or above b in whole units.
int WtComparePrices(double a, double b, int32_t nDecimals);
// A typed decimal text: digits with at most one point; none for anything
// else (an empty field included).
std::optional<double> WtReadTypedPrice(const std::string& text);
// The integer a text starts with (blanks, a sign, digits), clamped to 32
// bits; 0 when it starts with none.
int64_t WtLeadingInt(std::string_view text);

// The operation name the confirmation shows for a credit account (empty
// for a kind with none); an ordinary account uses the direction word.
std::string WtCreditOperationName(int32_t tradeTypes, int32_t nHzfx, std::string_view qsjc);
