/*
 * Keeps the demo customer's money and fund password in memory and answers the functions that read
 * or change them. AnswerAccountFunction checks the request, then either calls Refuse or changes
 * the shared state and adds one row. A transfer is stored as two changes, one to the bank balance
 * and one to the fund account's delta, which FundAdjustment reports to other code. One mutex
 * guards all the state, and the public functions take it themselves.
 */
#include "tests/peers/trading_peer/TradingPeerAccount.h"

#include <cstdlib>
#include <mutex>

#include "tests/peers/common/MarketGenerator.h"
#include "tests/peers/trading_peer/TradingPeerBank.h"

namespace tradingpeer {

namespace {

std::mutex g_accountLock;
std::string g_fundPassword = kFundPassword;    // guarded by g_accountLock
std::map<std::string, int64_t> g_bankBalance;  // guarded by g_accountLock
// By fund account, as DemoBank::nFund: the session's field 121 is the
// trading stack's cached value, not the account the bank is bound to.
std::map<int, int64_t> g_fundDelta;  // guarded by g_accountLock
int g_nAsyncPolls = -1;              // guarded by g_accountLock
int g_nPollsSeen = 0;                // guarded by g_accountLock

// Null for an unknown account. The pointer stays good, as the bank list is static and constant.
const DemoBank* FindBank(const std::string& account) {
    for (const DemoBank& b : DemoBanks())
        if (account == b.pszAccount) return &b;
    return nullptr;
}

// Call with g_accountLock held. An account seen for the first time gets the starting balance, and
// the reference remains valid when other accounts are added, as map entries do not move.
int64_t& BalanceOf(const std::string& account) {
    auto it = g_bankBalance.find(account);
    if (it == g_bankBalance.end()) it = g_bankBalance.emplace(account, kBankStart).first;
    return it->second;
}

// The sign is set apart because -5 / 100 is 0 and would lose it: -5 gives "-0.05", 5000000 gives
// "50000.00".
std::string Yuan(int64_t nFen) {
    const char* pszSign = nFen < 0 ? "-" : "";
    const int64_t n = nFen < 0 ? -nFen : nFen;
    std::string cents = std::to_string(n % 100);
    if (cents.size() < 2) cents.insert(0, "0");
    return pszSign + std::to_string(n / 100) + "." + cents;
}

// An amount in yuan with at most two decimals, in fen; -1 when it is not one.
int64_t Fen(const std::string& text) {
    if (text.empty()) return -1;
    int64_t nWhole = 0, nCents = 0;
    // -1 until the point is seen, then the number of decimals read.
    int nDecimals = -1;
    for (char c : text) {
        if (c == '.') {
            if (nDecimals >= 0) return -1;
            nDecimals = 0;
        } else if (c >= '0' && c <= '9') {
            if (nDecimals < 0) {
                nWhole = nWhole * 10 + (c - '0');
                // The bound keeps the later multiplication by 100 far inside 64 bits, however many
                // digits come.
                if (nWhole > 1000000000000) return -1;
            } else if (++nDecimals <= 2) {
                nCents = nCents * 10 + (c - '0');
            } else {
                return -1;
            }
        } else {
            return -1;
        }
    }
    // A single decimal means tenths: "12.5" has nCents 5, made 50, and gives 1250.
    if (nDecimals == 1) nCents *= 10;
    return nWhole * 100 + nCents;
}

// Rows are not cleared here, so a refusal has to come before any row is added, as it does below.
void Refuse(Summary* pSummary, int nNo, const std::string& text) {
    pSummary->nReturnNo = nNo;
    pSummary->message = text;
    pSummary->nTotal = 0;
}

// Whether the rule's passwords came right (1 fund, 2 bank, 3 and above both).
bool PasswordsOk(int nRule, RequestSet* pRequest) {
    if (nRule == 0) return true;
    // Rule 1 leaves out the bank password and rule 2 the fund password; rule 3 leaves out neither.
    const bool bFund = nRule != 2, bBank = nRule != 1;
    if (bFund && pRequest->Get(135, true) != g_fundPassword) return false;
    if (bBank && pRequest->Get(1104, true) != kBankPassword) return false;
    return true;
}

}  // namespace

void SetBankAsync(int nPolls) {
    std::lock_guard<std::mutex> lock(g_accountLock);
    g_nAsyncPolls = nPolls;
}

int64_t FundAdjustment(int nFund) {
    std::lock_guard<std::mutex> lock(g_accountLock);
    // Looked up without inserting; a fund account with no transfers counts as 0.
    auto it = g_fundDelta.find(nFund);
    return it != g_fundDelta.end() ? it->second : 0;
}

int64_t BankBalance(const std::string& bankAccount) {
    std::lock_guard<std::mutex> lock(g_accountLock);
    return BalanceOf(bankAccount);
}

bool AnswerAccountFunction(uint16_t nFunction, RequestSet* pRequest,
                           std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary) {
    if (nFunction != 108 && nFunction != 900 && nFunction != 904 && nFunction != 948) return false;
    // Held to the end, so that checking a balance and moving the money are one step. The mutex is
    // not recursive: nothing below may call BankBalance or FundAdjustment.
    std::lock_guard<std::mutex> lock(g_accountLock);
    if (nFunction == 108) {
        const std::string newPassword = pRequest->Get(137, true);
        if (pRequest->Get(135, true) != g_fundPassword || newPassword.empty()) {
            Refuse(pSummary, kFundPasswordNo, kFundPasswordText);
            return true;
        }
        // Transfers and balance queries that ask for the fund password need the new one from now
        // on.
        g_fundPassword = newPassword;
        pRows->push_back({{120, pRequest->Get(120)}});
        return true;
    }
    if (nFunction == 948) {
        // The second balance query names the bank by its code alone.
        for (const DemoBank& b : DemoBanks()) {
            if (pRequest->Get(1101) == b.pszCode) {
                pRows->push_back({{5549, Yuan(BalanceOf(b.pszAccount))}});
                return true;
            }
        }
        Refuse(pSummary, kBankRefusedNo, "no such bank");
        return true;
    }
    const DemoBank* pBank = FindBank(pRequest->Get(1103));
    // Code and account must belong together: "0101" with the account of bank "0202" is refused.
    if (pBank == nullptr || pRequest->Get(1101) != pBank->pszCode) {
        Refuse(pSummary, kBankRefusedNo, "no such bank account");
        return true;
    }
    if (nFunction == 900) {
        const bool bIn = pRequest->Get(1108) == "0";
        if (!PasswordsOk(bIn ? pBank->nInRule : pBank->nOutRule, pRequest)) {
            Refuse(pSummary, kBankRefusedNo, "bank or fund password wrong");
            return true;
        }
        const int64_t nFen = Fen(pRequest->Get(1107));
        int64_t& nBank = BalanceOf(pBank->pszAccount);
        // Fen's -1 for unreadable text is refused here together with zero. A transfer in of
        // exactly the bank balance passes.
        if (nFen <= 0 || (bIn && nFen > nBank)) {
            Refuse(pSummary, kBankRefusedNo, "amount above the bank balance");
            return true;
        }
        // The two changes cancel out: 1000.00 yuan in takes the bank from 5000000 to 4900000 fen
        // and adds 100000 to the fund's delta.
        nBank += bIn ? -nFen : nFen;
        g_fundDelta[pBank->nFund] += bIn ? nFen : -nFen;
        pRows->push_back({{149, peer::ToGb18030("转账成功")}});
        return true;
    }
    // 904: the balance, at once or after polls.
    if (!PasswordsOk(pBank->nBalanceRule, pRequest)) {
        Refuse(pSummary, kBankRefusedNo, "bank or fund password wrong");
        return true;
    }
    // Worked out anew for each request, so a poll that ends the waiting carries the balance of
    // that moment.
    const std::string balance = Yuan(BalanceOf(pBank->pszAccount));
    if (g_nAsyncPolls >= 0) {
        // A request without a serial number starts a new wait. The count is shared by all
        // accounts, so this also restarts a wait under way for another one.
        if (pRequest->Get(1106).empty()) {
            g_nPollsSeen = 0;
            pRows->push_back({{113, "1"}, {1106, kBankSerial}});
            return true;
        }
        ++g_nPollsSeen;
        // With K = 2 the first poll counts 1 and stays pending, and the second counts 2 and gets
        // the balance.
        if (g_nAsyncPolls == 0 || g_nPollsSeen < g_nAsyncPolls) {
            pRows->push_back({{113, "1"}, {1106, kBankSerial}});
            return true;
        }
        pRows->push_back({{113, "0"}, {1109, balance}});
        return true;
    }
    pRows->push_back({{1109, balance}, {149, peer::ToGb18030("余额查询成功\\r\\n请核对")}});
    return true;
}

}  // namespace tradingpeer
