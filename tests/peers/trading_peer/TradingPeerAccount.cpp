#include "tests/peers/trading_peer/TradingPeerAccount.h"

#include <mutex>

namespace tradingpeer {

namespace {

std::mutex g_fundLock;
std::string g_fundPassword = kFundPassword;  // guarded by g_fundLock

}  // namespace

bool AnswerAccountFunction(uint16_t nFunction, RequestSet* pRequest,
                           std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary) {
    if (nFunction != 108) return false;
    std::lock_guard<std::mutex> lock(g_fundLock);
    const std::string newPassword = pRequest->Get(137, true);
    if (pRequest->Get(135, true) != g_fundPassword || newPassword.empty()) {
        pSummary->nReturnNo = kFundPasswordNo;
        pSummary->message = kFundPasswordText;
        pSummary->nTotal = 0;
        return true;
    }
    g_fundPassword = newPassword;
    pRows->push_back({{120, pRequest->Get(120)}});
    return true;
}

}  // namespace tradingpeer
