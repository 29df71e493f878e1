// quote_peer's ex-rights answers (4638) on its channel listeners: the
// records a scenario line gives a security, else, in market mode, the
// generated history of a stock of the market, else none; and the faults of
// those answers. The bytes are those of tests/peers/common/ExRightsAnswers.h.
//
// Generated history (oldest first): kind 1 events over the past four years
// (a cash dividend, bonus shares with a dividend, a rights issue with its
// price, bonus and transferred shares with a dividend), one kind 2 record
// between them, and, for the stocks whose bars mark a 10-for-10 bonus
// (MarketDay::StockExRights), that bonus on the bars' day, so that a click
// on the chart's ex-rights mark finds its row.
//
// Scenario lines (also taken as commands):
//   cqcx MARKET CODE [r=DATE,KIND,DIVIDEND,PRICE,BONUS,RIGHTS]...
//        the records of the security's answers, in answer order (no r:
//        an answer without records); replaces its earlier line.
//   cqcxfault [status=0|-1|-2] [empty] [count=N] [code=TEXT] [market=N]
//          [length=N] [partial] [delay=MS] [times=N] | cqcxfault clear
//        the answers made faulty: status 0 none (the client's time-out), -1
//        a body that does not inflate, -2 the connection closed; empty an
//        empty body; count the record count written as N (signed 32 bits);
//        code the code field (bytes 2-37) written with TEXT's bytes (36 or
//        more: its first 36, no zero byte); market the market written as N;
//        length the body cut or zero-padded to N bytes; partial the body cut
//        right after the last record's kind byte; delay the answer MS
//        milliseconds late; times only the next N answers (default: all
//        until "clear").
//   cqcxclear  the scenario's records and fault go.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/peers/common/ExRightsAnswers.h"

namespace quotepeer {

class MarketDay;
struct ChannelRule;

// The generated history of the market's stock number nStock (from 0) seen
// on nToday; nBonusDate the day of its 10-for-10 bonus (0: none).
std::vector<peer::ExRightsRecord> MarketExRights(size_t nStock, uint32_t nToday,
                                                 uint32_t nBonusDate);

// Any thread.
class ExRightsBook {
public:
    static bool Takes(const std::string& verb);
    bool Apply(const std::vector<std::string>& words, std::string* pError);
    void SetMarket(std::shared_ptr<const MarketDay> pMarket);
    // The answer of a 4638 request into *pRule (its body, and the fault's
    // status and delay); false for another request.
    bool Answer(const std::string& request, ChannelRule* pRule);

private:
    struct Fault {
        int nStatus = 1;
        bool bEmpty = false;
        bool bCount = false;
        int32_t nCount = 0;
        bool bCode = false;
        std::string code;
        bool bMarket = false;
        int16_t nMarket = 0;
        long nLength = -1;
        bool bPartial = false;
        int nDelayMs = 0;
        long nTimes = 0;
    };
    bool ApplyRecords(const std::vector<std::string>& words, std::string* pError);
    bool ApplyFault(const std::vector<std::string>& words, std::string* pError);
    static void Malform(const Fault& f, size_t nRecords, std::string* pBody);

    std::mutex m_lock;
    std::map<std::pair<int, std::string>, std::vector<peer::ExRightsRecord>> m_records;
    bool m_bFault = false;  // guarded by m_lock, as the rest
    Fault m_fault;
    std::shared_ptr<const MarketDay> m_pMarket;
};

}  // namespace quotepeer
