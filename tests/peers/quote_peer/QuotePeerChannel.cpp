/*
 * Turns "chan" lines into stored rules, and a rule plus a request into the bytes to send.
 * ChannelRules::Apply parses a line into a local ChannelRule and stores it under its key text;
 * RuleFor later hands back a copy of the closest match, and ChannelAnswerBytes builds the answer
 * from that copy. The splits, pause, delay and hold of a rule do not enter those bytes.
 * ChannelGates stands apart, with its own lock, and blocks a waiting thread until a name has been
 * released.
 */
#include "tests/peers/quote_peer/QuotePeerChannel.h"

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/quote_peer/QuotePeerLogin.h"
#include "tests/peers/quote_peer/QuotePeerQuotes.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"

namespace quotepeer {

namespace {

constexpr long kMaxPauseMs = 60000;

// Reads offsets such as "3,10" into {3, 10}; 0 is refused by the lower bound. The loop runs while
// nStart <= size, so the text behind a trailing comma is parsed as an item too. On failure *pOut
// may hold the items read so far, which does no harm because Apply then drops its whole rule.
bool ParseOffsets(const std::string& text, std::vector<size_t>* pOut) {
    pOut->clear();
    size_t nStart = 0;
    while (nStart <= text.size()) {
        size_t nEnd = text.find(',', nStart);
        if (nEnd == std::string::npos) nEnd = text.size();
        long n = 0;
        if (!ParseLong(text.substr(nStart, nEnd - nStart), 1, 0x7FFFFFFF, &n)) return false;
        pOut->push_back(static_cast<size_t>(n));
        nStart = nEnd + 1;
    }
    return !pOut->empty();
}

}  // namespace

bool ChannelRules::Apply(const std::vector<std::string>& words, std::string* pError) {
    if (words.size() < 2) {
        *pError = "bad chan";
        return false;
    }
    std::string key = words[1];
    if (key != "*") {
        // Without an '@' nAt is npos, so substr gives the whole key as the function number.
        // "4629@2" is checked as function 4629 and request 2.
        size_t nAt = key.find('@');
        long nFunction = 0, nReq = 0;
        if (!ParseLong(key.substr(0, nAt), 0, 0xFFFF, &nFunction) ||
            (nAt != std::string::npos && !ParseLong(key.substr(nAt + 1), 0, 0xFFFF, &nReq))) {
            *pError = "bad chan " + key;
            return false;
        }
    }
    ChannelRule rule;
    // A word whose name matches but whose value does not parse falls through the chain to "bad
    // word". ParseOffsets and ParseLong therefore sit in the conditions and fill their results
    // there.
    for (size_t i = 2; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        long n = 0;
        // "hex=" alone means an empty body; a value that is not empty but decodes to nothing is
        // refused.
        if (name == "hex" && (value.empty() || !peer::FromHex(value).empty())) {
            rule.bBody = true;
            rule.body = peer::FromHex(value);
        } else if (name == "text") {
            rule.bBody = true;
            rule.body = value;
        } else if (words[i] == "empty") {
            rule.bBody = true;
            rule.body.clear();
        } else if (words[i] == "zip") {
            rule.bZip = true;
        } else if (name == "split" && ParseOffsets(value, &rule.splits)) {
        } else if (name == "pause" && ParseLong(value, 0, kMaxPauseMs, &n)) {
            rule.nPauseMs = static_cast<int>(n);
        } else if (name == "delay" && ParseLong(value, 0, kMaxPauseMs, &n)) {
            rule.nDelayMs = static_cast<int>(n);
        } else if (words[i] == "silent") {
            rule.bSilent = true;
        } else if (words[i] == "close") {
            rule.bClose = true;
        } else if (name == "obj" && ParseLong(value, 0, 0xFFFF, &n)) {
            rule.nObj = static_cast<int>(n);
        } else if (name == "req" && ParseLong(value, 0, 0xFFFF, &n)) {
            rule.nReq = static_cast<int>(n);
        } else if (name == "func" && ParseLong(value, 0, 0xFFFF, &n)) {
            rule.nFunction = static_cast<int>(n);
        } else if (name == "rawlen" && ParseLong(value, 0, 0xFFFF, &n)) {
            rule.nRawLength = static_cast<int>(n);
        } else if (words[i] == "badzip") {
            rule.bBadZip = true;
        } else if (words[i] == "twice") {
            rule.bTwice = true;
        } else if (name == "short" && ParseLong(value, 0, 0xFFFF, &n)) {
            rule.nShort = static_cast<int>(n);
        } else if (name == "surplus" && ParseLong(value, 0, 0xFFFF, &n)) {
            rule.nSurplus = static_cast<int>(n);
        } else if (name == "hold" && !value.empty()) {
            rule.hold = value;
        } else {
            *pError = "bad word " + words[i];
            return false;
        }
    }
    // Locked only once the line is fully parsed, so a refused line leaves the earlier rule in
    // place. A good line replaces the rule of its key whole; options are not merged.
    std::lock_guard<std::mutex> lock(m_lock);
    m_rules[key] = rule;
    return true;
}

// Wakes all waiters because gates of different names share one condition variable; each waiter
// checks its own name again.
void ChannelGates::Release(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_released.insert(name);
    m_opened.notify_all();
}

void ChannelGates::Wait(const std::string& name) {
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate is tested before sleeping, so a gate released earlier lets the caller straight
    // through. There is no time limit.
    m_opened.wait(lock, [&] { return m_released.count(name) != 0; });
}

ChannelRule ChannelRules::RuleFor(uint16_t nFunction, uint16_t nReq) const {
    std::lock_guard<std::mutex> lock(m_lock);
    // Most specific key first: function 4629, request 2 tries "4629@2", "4629", then "*". The rule
    // is copied out under the lock, so a later Apply cannot change it in the caller's hands.
    for (const std::string& key : {std::to_string(nFunction) + "@" + std::to_string(nReq),
                                   std::to_string(nFunction), std::string("*")}) {
        auto it = m_rules.find(key);
        if (it != m_rules.end()) return it->second;
    }
    return ChannelRule();
}

std::string ChannelAnswerBytes(const ChannelRule& rule, const peer::ChannelRequest& request,
                               QuoteBook* pBook, LoginScenario* pLogin,
                               peer::ChannelAnswer* pAnswer) {
    // This return leaves *pAnswer untouched.
    if (rule.bSilent || rule.bClose) return "";
    peer::ChannelAnswer answer;
    // -1 means echo the request's field, so 0 remains usable as an override.
    answer.nObj = static_cast<uint16_t>(rule.nObj >= 0 ? rule.nObj : request.nObj);
    answer.nReq = static_cast<uint16_t>(rule.nReq >= 0 ? rule.nReq : request.nReq);
    answer.nFunction =
        static_cast<uint16_t>(rule.nFunction >= 0 ? rule.nFunction : request.Function());
    std::string login;
    // The body is chosen by the request's own function number, even when the rule writes another
    // one into the header.
    if (rule.bBody) {
        answer.body = rule.body;
    } else if (pLogin != nullptr && pLogin->Answer(request.Function(), request.body, &login)) {
        answer.body = login;
    } else if (pBook != nullptr) {
        std::string book;
        if (pBook->Answer(request.Function(), request.body, &book)) answer.body = book;
    }
    answer.bCompress = rule.bZip;
    answer.nRawLength = rule.nRawLength;
    answer.bBadZip = rule.bBadZip;
    answer.nShort = rule.nShort;
    std::string bytes = peer::BuildChannelAnswer(answer);
    // Added after the answer is built, so the header does not count these zeros. With "twice" they
    // are repeated too: a 20-byte answer with surplus=4 becomes 48 bytes.
    bytes.append(static_cast<size_t>(rule.nSurplus), '\0');
    if (pAnswer != nullptr) *pAnswer = answer;
    return rule.bTwice ? bytes + bytes : bytes;
}

}  // namespace quotepeer
