// quote_peer's listeners of the interface's quote channel: the scenario's
// "chan" lines say how each function (and request index) is answered, and
// every request is journalled with its listener and connection number.
//
//   chan N|N@R|* [hex=HEX|text=TEXT|empty] [zip] [split=A,B,...] [pause=MS]
//                [silent] [close] [obj=N] [req=N] [func=N] [rawlen=N]
//                [badzip] [twice] [delay=MS] [short=N] [surplus=N] [hold=NAME]
//
// N a function number, R a request index, "*" every other request. The body
// is HEX, TEXT or empty; without one it is the quote login's answer for its
// functions (QuotePeerLogin.h), else the quote book's answer of the
// function when the request names a security of the scenario, else empty.
// zip: compressed with zlib; split: the answer written in pieces cut at
// these offsets, pause MS milliseconds between two pieces; silent: no
// answer; close: the connection is closed after the request instead;
// obj/req/func: header fields of its own in place of the echoed ones;
// rawlen: that raw length written; badzip: info bit 4 over bytes that do
// not inflate; twice: a second answer in the same write; delay: the answer
// waits that long; short: the packed length stated N bytes short of the
// body sent; surplus: N zero bytes written behind the answer (split counts
// them as the answer's); hold: the answer waits until the command
// "release NAME" (ChannelGates), so that a test orders answers without
// counting on time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tests/peers/common/QuoteChannelFrame.h"

namespace quotepeer {

class QuoteBook;
class LoginScenario;

struct ChannelRule {
    bool bBody = false;  // a body of its own (else the book's or empty)
    std::string body;
    bool bZip = false;
    std::vector<size_t> splits;
    int nPauseMs = 0;
    int nDelayMs = 0;
    bool bSilent = false;
    bool bClose = false;
    int nObj = -1;
    int nReq = -1;
    int nFunction = -1;
    int nRawLength = -1;
    bool bBadZip = false;
    bool bTwice = false;
    int nShort = 0;
    int nSurplus = 0;
    std::string hold;  // the gate the answer waits for; empty: none
};

// The named gates of "hold=NAME": an answer held by one waits until the
// gate is released, and once released it stays open. Any thread.
class ChannelGates {
public:
    void Release(const std::string& name);
    void Wait(const std::string& name);

private:
    std::mutex m_lock;
    std::condition_variable m_opened;
    std::set<std::string> m_released;  // guarded by m_lock
};

// Any thread.
class ChannelRules {
public:
    // A "chan" line (its words); false with the reason.
    bool Apply(const std::vector<std::string>& words, std::string* pError);
    // The rule of a request: "N@R", else "N", else "*", else the default.
    ChannelRule RuleFor(uint16_t nFunction, uint16_t nReq) const;

private:
    mutable std::mutex m_lock;
    std::map<std::string, ChannelRule> m_rules;  // guarded by m_lock
};

// The bytes of the answer(s) to a request by its rule; empty for a silent
// rule. pLogin, then pBook (either may be null) give the body of a rule
// without one. *pAnswer (when given) gets the answer as built, its body
// uncompressed: what the answer journal records.
std::string ChannelAnswerBytes(const ChannelRule& rule, const peer::ChannelRequest& request,
                               QuoteBook* pBook, LoginScenario* pLogin = nullptr,
                               peer::ChannelAnswer* pAnswer = nullptr);

}  // namespace quotepeer
