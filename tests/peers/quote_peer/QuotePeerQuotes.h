// quote_peer's quote data: the securities its scenario describes, the
// answers of the quote functions for them, the faults that make those
// answers malformed, and the server time its touch reports. The grammar of
// the lines (also taken as commands while the peer runs):
//
//   stock MARKET CODE [words]     a security, or changes to one
//   fault FUNC MARKET CODE [length=N] [set=OFFSET:HEX]... [times=N] | clear
//   servertime now | SECONDS | now+SECONDS | now-SECONDS
//
// Stock words: the quote record's words (QuotePeerScript.h: time itemnum
// close open high low now vol restvol volume phvolume s32 s66 s74 b52 b53
// b118 levels=N pattern=K, level=BUYP,BUYV,SELLP,SELLV[,BUYSEATS,SELLSEATS]:
// one level of the book (the first of a line replaces the levels; the
// bytes of tests/peers/common/IntradayAnswers.h)), the queue record's (bid ask bids asks; they
// give the security a queue record), and
//   name=TEXT date=YYYYMMDD cjbs=N average=F snap=OFFSET:HEX (snapshot
//   bytes, repeatable) snapshot=0|1 (whether 4650 carries the snapshot;
//   default 1) decimals=N (-128 to 255: a signed byte) unit=F unitflag=N floatvol=N b89=N b94=N
//   s80=N (80-byte sections) s240=N,N,N (240-byte sections of counts 2..4)
//   minutes=N firstminute=M ticks=N bars=N mask=LOW,HIGH (hex words: the
//   fields the server has for the field-mask quote; default all).
// A new security starts from close=10 (every other value 0, 5 levels of
// pattern 0); peer::SecurityData and tests/peers/common/QuoteAnswers.h give
// what each answer holds.
//
// Answers, for a redirect whose request names a known security (head A:
// function 0, market 2, code 4):
//   4643 after-hours trades (AfterHoursAnswer: STAR and ChiNext codes)
//   4650 combined quote (the security's levels, whatever the request asks)
//   4651 field-mask quote, count at 22, keys of 24 bytes (market, code) from
//        24; the request's mask and the security's (the first known one's)
//   4653 minutes (date at 26, attach flag at 30)
//   4654 daily bars (period at 26)
//   4655 ticks (date 26, start 30, count 34, attach flag 36)
//   4671 the queue record (an empty one when the security has none)
//   4680 the quote record
// A fault makes the answers of that function for that security malformed:
// cut or zero-padded to N bytes, then the bytes written (the next N answers
// with times=N, else every one until "clear").
//
// Server time: the time (seconds since 1970) the touch answer carries: the
// clock (now), a fixed value, or the clock moved by seconds.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/peers/common/QuoteAnswers.h"

namespace quotepeer {

// The quote functions answered from the book.
constexpr uint16_t kQuoteFunctions[] = {4643, 4650, 4651, 4653, 4654, 4655, 4671, 4679, 4680};

// Any thread.
class QuoteBook {
public:
    // One "stock", "fault" or "servertime" line as words; false with the
    // reason in *pError (nothing changed).
    bool Apply(const std::vector<std::string>& words, std::string* pError);

    // The answer of a quote function whose request names a security of the
    // book (for 4651: at least one); false otherwise.
    bool Answer(uint16_t nFunction, const std::string& request, std::string* pAnswer);

    // A copy of a security's data; false when the book does not know it.
    bool Find(const peer::SecurityKey& key, peer::SecurityData* pData) const;
    // Pushed records taken into a known security (others are ignored).
    void TakeQuote(const peer::QuoteFields& quote);
    void TakeQueue(const peer::QueueFields& queue);

    // Seconds since 1970 for the touch answer.
    uint32_t ServerTime() const;

private:
    struct Fault {
        long nLength = -1;
        std::vector<std::pair<size_t, std::string>> patches;
        long nTimes = -1;  // -1: every answer
    };
    using Key = std::pair<int, std::string>;

    bool ApplyStock(const std::vector<std::string>& words, std::string* pError);
    bool ApplyFault(const std::vector<std::string>& words, std::string* pError);
    bool ApplyServerTime(const std::vector<std::string>& words, std::string* pError);
    // Under m_lock.
    const peer::SecurityData* FindLocked(const peer::SecurityKey& key) const;

    mutable std::mutex m_lock;
    std::map<Key, peer::SecurityData> m_securities;                    // guarded by m_lock
    std::map<std::tuple<uint16_t, int, std::string>, Fault> m_faults;  // guarded by m_lock
    bool m_bFixedTime = false;                                         // guarded by m_lock
    long long m_nTime = 0;  // the fixed time or the clock's offset; guarded by m_lock
};

}  // namespace quotepeer
