/*
 * Serves the new-share list and decides the orders sent from query rows. ParseCreditOption gathers
 * the scenario first; the constructor fixes it and the issue list, which stay const from then on.
 * Answer claims a call by its number and fields, or returns kNotMine with rows, summary and
 * counters untouched, so the caller can still pass it on. A claimed order is numbered, then timed
 * out, refused or given a contract, under m_lock throughout.
 */
#include "tests/peers/trading_peer/TradingPeerCredit.h"

#include <cstdlib>

#include "tests/peers/common/MarketGenerator.h"
#include "tests/peers/trading_peer/TradingPeerBook.h"

namespace tradingpeer {

namespace {

constexpr uint16_t kFuncNewShares = 1380;
constexpr uint16_t kFuncOrder = 202;

// Takes digits alone, so a sign, a space or an empty text fails and *pn stays as it was. At most
// 12 digits keep atoll within int64_t.
bool IsWholeNumber(const std::string& text, int64_t* pn) {
    if (text.empty() || text.size() > 12) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    *pn = std::atoll(text.c_str());
    return true;
}

}  // namespace

bool ParseCreditOption(const std::string& key, const std::string& value,
                       CreditScenario* pScenario) {
    if (key == "--new-shares") {
        // atoi gives 0 for text that is no number, so "abc" and "2" both end as 3 issues, and this
        // option is accepted with whatever value.
        pScenario->nIssues = std::max(3, std::atoi(value.c_str()));
        return true;
    }
    if (key == "--batch-timeout") {
        const int n = std::atoi(value.c_str());
        if (n <= 0) return false;
        pScenario->timeouts.insert(n);
        return true;
    }
    if (key == "--batch-refuse") {
        const size_t nColon = value.find(':');
        // atoi stops at the colon: "2:no quota" gives n = 2 and the text "no quota". A second text
        // for the same n replaces the first.
        const int n = std::atoi(value.c_str());
        if (nColon == std::string::npos || n <= 0) return false;
        pScenario->refusals[n] = value.substr(nColon + 1);
        return true;
    }
    return false;
}

std::vector<NewShareIssue> NewShareIssues(int nIssues) {
    std::vector<NewShareIssue> issues = {
        {"732001", "沪新一号", "18.88", 1, "上海A股", kNewShareQuotaSh},
        {"301901", "创新二号", "25.50", 0, "深圳创业板", kNewShareQuotaSz},
        {"001399", "深新三号", "9.99", 0, "深圳A股", 0},
    };
    for (int i = 3; i < nIssues; ++i) {
        // Odd i is Shanghai: i = 3 gives 732403 and i = 4 gives 001404.
        const bool bSh = i % 2 == 1;
        char szCode[16];
        std::snprintf(szCode, sizeof(szCode), "%s%03d", bSh ? "732" : "001", 400 + i);
        issues.push_back({szCode, "新股" + std::to_string(i), "10.00", bSh ? 1 : 0,
                          bSh ? "上海A股" : "深圳A股", bSh ? kNewShareQuotaSh : kNewShareQuotaSz});
    }
    return issues;
}

// m_issues reads m_scenario, not the moved-from parameter; this holds because m_scenario is
// declared first in the class.
DemoCredit::DemoCredit(CreditScenario scenario)
    : m_scenario(std::move(scenario)), m_issues(NewShareIssues(m_scenario.nIssues)) {}

DemoCredit::EResult DemoCredit::Answer(uint16_t nFunction, RequestSet* pRequest,
                                       std::vector<std::map<WORD, std::string>>* pRows,
                                       Summary* pSummary) {
    if (nFunction == kFuncNewShares) {
        for (const NewShareIssue& s : m_issues) {
            pRows->push_back({{140, s.code},
                              {141, peer::ToGb18030(s.name)},
                              {418, s.price},
                              {131, std::to_string(s.nQuota)},
                              {125, std::to_string(s.nKind)},
                              {101, peer::ToGb18030(s.market)}});
        }
        return EResult::kAnswered;
    }
    if (nFunction != kFuncOrder) return EResult::kNotMine;
    // Orders of the order form (the book's) carry 1302 "39" too: a
    // subscription names an issue of the list, an extension a contract.
    const std::string flag = pRequest->Get(130);
    const std::string code = pRequest->Get(140);
    const std::string contract = pRequest->Get(146);
    const NewShareIssue* pIssue = nullptr;
    for (const NewShareIssue& s : m_issues)
        if (s.code == code) pIssue = &s;
    const bool bSubscription = pRequest->Get(1302) == "39" && pIssue != nullptr;
    const bool bExtension =
        (flag == "93" || flag == "8") && !contract.empty() && (code.empty() || code == contract);
    if (!bSubscription && !bExtension) return EResult::kNotMine;

    std::lock_guard<std::mutex> lock(m_lock);
    // Counted before the time-out and the checks, so refused and timed-out orders use up a number
    // but no contract: with --batch-timeout=2, orders 1 and 3 get contracts 1 and 2.
    const int nOrdinal = ++m_nOrders;
    if (m_scenario.timeouts.count(nOrdinal) != 0) return EResult::kTimeOut;
    std::string reason;
    // A configured refusal comes before the field checks and also applies to extensions, which
    // have no field checks here.
    if (const auto it = m_scenario.refusals.find(nOrdinal); it != m_scenario.refusals.end()) {
        reason = it->second;
    } else if (bSubscription) {
        int64_t nQuantity = 0;
        if (pRequest->Get(125) != std::to_string(pIssue->nKind))
            reason = "股东代码不存在";
        else if (!IsWholeNumber(pRequest->Get(144), &nQuantity) || nQuantity < 1 ||
                 nQuantity > pIssue->nQuota)
            reason = "超过申购额度";
    }
    if (!reason.empty()) {
        pSummary->nReturnNo = kRefusedNo;
        pSummary->message = peer::ToGb18030(reason);
        pSummary->nTotal = 0;
        return EResult::kAnswered;
    }
    pRows->push_back({{146, std::to_string(m_nContract++)}, {149, ""}});
    return EResult::kAnswered;
}

}  // namespace tradingpeer
