// The demo account's state file (--demo-state=PATH; scripts/run.sh keeps it
// in qim-local/trading-state): what DemoBook::State gives, kept between runs
// so that a user who starts again finds the account as it was left.
//
// The file is text, one record a line, words split at single blanks, an
// empty word written "-":
//   qim-demo-state 1
//   day YYYYMMDD
//   next CONTRACT                      the next contract number
//   fund ACCOUNT CREDIT BALANCE AVAILABLE
//   position MARKET CODE HOLDER FUND SEAT CREDIT QUANTITY COST SELLABLE FROZEN
//   order CONTRACT FUNCTION CODE HOLDER FUND CREDIT FLAG SELL PRICE QUANTITY
//         FILLED CANCELLED MARKETORDER AFTERHOURS SECOND
//   fill CONTRACT CODE HOLDER SELL PRICE QUANTITY SECOND
//   bought CODE HOLDER QUANTITY
// Amounts and prices in hundredths; flags 0 or 1; seconds of the day.
//
// The file is read as input from outside: a record that does not fit the
// centre (a code its market lacks, a holder or fund account that is not the
// customer's, a number out of range (a price above 1,000,000 yuan, a
// quantity above 10^10), a filled quantity above the order's,
// a contract at or above the next number) makes the whole file refused with
// its line and reason, and the caller starts a fresh account.
#pragma once

#include <string>

#include "tests/peers/trading_peer/TradingPeerBook.h"
#include "tests/peers/trading_peer/TradingPeerOrders.h"

namespace tradingpeer {

constexpr const char* kDemoStateHeader = "qim-demo-state 1";
// Far above any account's file; a longer one is refused unread.
constexpr size_t kMaxDemoStateBytes = 4u << 20;

// The file's text of state.
std::string DemoStateText(const DemoState& state);

// The state of text over the centre's customer and market (position names
// from the market); false with "line N: reason" in *pError, *pState then
// unspecified.
bool ParseDemoState(const std::string& text, const DemoCentre& centre, DemoState* pState,
                    std::string* pError);

// The next trading day after last: the same funds with nothing held
// (available equal to the balance), the positions with every share
// sellable (but those frozen whole), and no orders, fills or purchases;
// contracts from 1.
DemoState NextDemoDay(const DemoState& last, const std::string& day);

// Whether text is a date YYYYMMDD (month 1–12, day 1–31).
bool IsDemoDay(const std::string& text);

enum class DemoStateLoad { kNone, kLoaded, kBroken };
// Reads the file at path: kNone when there is none, kBroken (with the
// reason, naming the file, in *pError) when it is not a regular file,
// cannot be read, is too long or does not parse.
DemoStateLoad LoadDemoState(const std::string& path, const DemoCentre& centre, DemoState* pState,
                            std::string* pError);

// Writes the state whole to path + ".tmp" (mode 0600), then renames it
// over path; false with the reason in *pError, path left as it was.
bool SaveDemoState(const std::string& path, const DemoState& state, std::string* pError);

}  // namespace tradingpeer
