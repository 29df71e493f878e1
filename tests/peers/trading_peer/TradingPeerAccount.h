// trading_peer's market mode: the fund password of the demo customer and its
// change, function 108 (structure 109): the current password in field 135
// must match, the new one in field 137 (not empty) replaces it; a refusal
// carries kFundPasswordNo and kFundPasswordText. The trading password's
// change (106) is the login's, answered in TradingPeerMain.cpp.
//
// The bank side of the demo banks (TradingPeerBank.h): each bank account
// has a balance (kBankStart) and the password kBankPassword. Transfer 900
// (1108 "0" bank to securities, "1" back; amount 1107 in yuan) checks the
// passwords the entry's rule asks for (1: fund 135, 2: bank 1104, 3: both)
// and the balance of the side paying, moves the amount between the bank
// balance and the fund account's available funds (FundAdjustment) and
// answers field 149. Balance 904 answers field 1109 at once with a message
// in 149 holding the four characters "\r\n"; with --bank-async=K a request
// without a serial number (1106) is answered with 113 "1" and a serial
// number, and polls carrying it stay pending (113 "1") until the K-th,
// which carries the balance (K = 0: never). The second balance query 948
// answers field 5549 for the bank code 1101.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerData.h"

namespace tradingpeer {

constexpr const char* kFundPassword = "135790";  // the demo customer's at start
constexpr int kFundPasswordNo = -108;
constexpr const char* kFundPasswordText = "fund password wrong";

constexpr const char* kBankPassword = "8642";
constexpr int64_t kBankStart = 5000000;  // fen, every demo bank account
constexpr int kBankRefusedNo = -900;
constexpr const char* kBankSerial = "YH20261218001";

// The polls an asynchronous balance takes (0: the balance never comes);
// -1: balances come at once. Set once at start.
void SetBankAsync(int nPolls);
// The change of the available funds of fund account nFund (an index into
// DemoCustomer::funds, as DemoBank::nFund) by transfers, in fen.
int64_t FundAdjustment(int nFund);
// The bank account's balance now, in fen.
int64_t BankBalance(const std::string& bankAccount);

// Rows of 108, 900, 904 and 948; false for any other function. Any thread.
bool AnswerAccountFunction(uint16_t nFunction, RequestSet* pRequest,
                           std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary);

}  // namespace tradingpeer
