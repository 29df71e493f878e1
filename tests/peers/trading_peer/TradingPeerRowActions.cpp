#include "tests/peers/trading_peer/TradingPeerRowActions.h"

#include <mutex>
#include <utility>

#include "tests/peers/common/MarketGenerator.h"

namespace tradingpeer {

namespace {

constexpr uint16_t kFuncCostPrice = 1128;
constexpr uint16_t kFuncHoldings = 1114;
constexpr int kRefusedNo = -1;
constexpr size_t kMaxPlaces = 3;

std::mutex g_costLock;
// Cost texts by (holder, code); guarded by g_costLock.
std::map<std::pair<std::string, std::string>, std::string> g_costs;

// Digits with at most one point and kMaxPlaces after it, above zero.
bool IsCostText(const std::string& text) {
    size_t nPoint = std::string::npos;
    bool bNonZero = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && nPoint == std::string::npos && i > 0) {
            nPoint = i;
        } else if (c >= '0' && c <= '9') {
            bNonZero = bNonZero || c != '0';
        } else {
            return false;
        }
    }
    if (nPoint != std::string::npos &&
        (text.size() - nPoint - 1 > kMaxPlaces || nPoint + 1 == text.size()))
        return false;
    return bNonZero;
}

void Refuse(Summary* pSummary, const char* pszText) {
    pSummary->nReturnNo = kRefusedNo;
    pSummary->message = peer::ToGb18030(pszText);
    pSummary->nTotal = 0;
}

}  // namespace

bool AnswerRowActionFunction(const DemoCentre& centre, uint16_t nFunction, RequestSet* pRequest,
                             std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary) {
    if (nFunction != kFuncCostPrice) return false;
    const std::string code = pRequest->Get(140);
    const std::string holder = pRequest->Get(123);
    const std::string cost = pRequest->Get(202);
    bool bHeld = false;
    for (const DemoPosition& p : centre.Customer().positions)
        bHeld = bHeld || (p.code == code && p.holder == holder);
    if (!bHeld) {
        Refuse(pSummary, kNoHoldingText);
        return true;
    }
    if (!IsCostText(cost)) {
        Refuse(pSummary, kBadCostText);
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(g_costLock);
        g_costs[{holder, code}] = cost;
    }
    pRows->push_back({{140, code}, {202, cost}});
    return true;
}

void ApplyRowActions(uint16_t nFunction, std::vector<std::map<WORD, std::string>>* pRows) {
    if (nFunction != kFuncHoldings) return;
    std::lock_guard<std::mutex> lock(g_costLock);
    if (g_costs.empty()) return;
    for (auto& row : *pRows) {
        auto it = g_costs.find({row[123], row[140]});
        if (it != g_costs.end()) row[202] = it->second;
    }
}

}  // namespace tradingpeer
