/*
 * Turns scenario lines into the hosts, answer rules and data the peer works from, and push command
 * text into the bytes of a push. LoadFile gives the lines one by one to Scenario::Apply, which
 * reads cluster, host, call and func lines itself and hands other verbs to the part of the
 * scenario that owns them. Hosts and both rule maps are guarded by m_lock, and the lookups return
 * copies. Finish belongs after the last cluster line. BuildPushCommand needs no Scenario, but
 * shares the QuoteBook: a known security's data fills the record, and a well-formed push moves
 * that data on.
 */
#include "tests/peers/quote_peer/QuotePeerScript.h"

#include <algorithm>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/QuoteRecord.h"
#include "tests/peers/common/X7Push.h"

namespace quotepeer {
namespace {

constexpr uint32_t kKickPushType = 102;
// Upper limit for delay= in rules and for delay= and probedelay= on host lines.
constexpr long kMaxDelayMs = 60000;
constexpr long kMaxLevels = 255;
// Largest length= of a push record; as the limit of set= it also keeps patch offsets at 65534 or
// below.
constexpr size_t kMaxRecord = 0xFFFF;

}  // namespace

// The number must use up the whole text, so "5x" and "" fail, and errno catches values that strtol
// clamps to the range of long. On failure *pn keeps its value, so callers can preset a default
// such as -1 for "not given".
bool ParseLong(const std::string& text, long nLow, long nHigh, long* pn) {
    if (text.empty()) return false;
    char* pEnd = nullptr;
    errno = 0;
    long n = std::strtol(text.c_str(), &pEnd, 10);
    if (errno != 0 || *pEnd != '\0' || n < nLow || n > nHigh) return false;
    *pn = n;
    return true;
}

bool ParseFloat(const std::string& text, float* pf) {
    if (text.empty()) return false;
    char* pEnd = nullptr;
    float f = std::strtof(text.c_str(), &pEnd);
    if (*pEnd != '\0') return false;
    *pf = f;
    return true;
}

// Splits at the first '=', so a value may itself contain one: "text=a=b" gives "text" and "a=b". A
// word without '=' gets an empty value, the same as "zip=" would; callers that want the bare word
// therefore compare the whole word, not the key.
void SplitWord(const std::string& word, std::string* pKey, std::string* pValue) {
    size_t nEq = word.find('=');
    *pKey = word.substr(0, nEq);
    *pValue = nEq == std::string::npos ? "" : word.substr(nEq + 1);
}

// Reads OFFSET:HEX, so "5:0A0B" gives offset 5 and two bytes. nLimit is exclusive and applies to
// the offset where the bytes start: with a limit of 120, offset 119 passes and 120 fails.
bool ParsePatch(const std::string& value, size_t nLimit, std::pair<size_t, std::string>* pPatch) {
    const size_t nColon = value.find(':');
    long nAt = 0;
    if (nColon == std::string::npos ||
        !ParseLong(value.substr(0, nColon), 0, static_cast<long>(nLimit) - 1, &nAt)) {
        return false;
    }
    const std::string hex = value.substr(nColon + 1);
    std::string bytes = peer::FromHex(hex);
    // Covers both a missing hex part ("5:") and text that FromHex turns into no bytes.
    if (bytes.empty()) return false;
    *pPatch = {static_cast<size_t>(nAt), bytes};
    return true;
}

namespace {

bool ParseU32(const std::string& text, uint32_t* pn) {
    long n = 0;
    if (!ParseLong(text, 0, 0xFFFFFFFFL, &n)) return false;
    *pn = static_cast<uint32_t>(n);
    return true;
}

// Empty text is a valid empty list, which is how "bids=" clears one side. An empty item between
// commas, as in "1,,2", fails. The list is cleared first and filled item by item, so after a
// failure it holds the items before the bad one; callers should parse into a copy they can drop.
bool ParseOrders(const std::string& text, std::vector<uint16_t>* pOrders) {
    pOrders->clear();
    if (text.empty()) return true;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        long n = 0;
        if (!ParseLong(item, 0, 0xFFFF, &n)) return false;
        pOrders->push_back(static_cast<uint16_t>(n));
    }
    return true;
}

// A code must be shorter than kQuoteCodeSize. False means either a key other than these two or a
// value out of range, and the key field is then unchanged.
bool ParseKey(const std::string& key, const std::string& value, peer::SecurityKey* pKey) {
    long n = 0;
    if (key == "market" && ParseLong(value, -32768, 32767, &n)) {
        pKey->nMarket = static_cast<int16_t>(n);
        return true;
    }
    if (key == "code" && value.size() < peer::kQuoteCodeSize) {
        pKey->code = value;
        return true;
    }
    return false;
}

// Words that BuildPushCommand passes on unread to ParsePushScript. The match is exact, which keeps
// "level" here apart from the quote word "levels".
bool IsX7Word(const std::string& key) {
    for (const char* psz : {"cmd", "header", "level", "ap", "type", "body", "raw", "cut", "link"}) {
        if (key == psz) return true;
    }
    return false;
}

}  // namespace

// Sets the one field the key names and leaves the others alone, so words can be laid over values
// already in *p. False stands for an unknown key as well as a bad value; the caller words the
// error.
bool ParseQuoteWord(const std::string& key, const std::string& value, peer::QuoteFields* p) {
    if (key == "market" || key == "code") return ParseKey(key, value, &p->key);
    // Replaces the levels with patterns 0 to n-1. BuildPushCommand never gets here, because it
    // reads levels= itself to combine it with pattern=.
    if (key == "levels") {
        long n = 0;
        if (!ParseLong(value, 0, kMaxLevels, &n)) return false;
        p->levels.clear();
        for (int i = 0; i < n; ++i)
            p->levels.push_back(peer::PatternLevel(i));
        return true;
    }
    const std::pair<const char*, uint32_t*> integers[] = {
        {"time", &p->nTime},       {"itemnum", &p->nItemNum}, {"vol", &p->nVol},
        {"restvol", &p->nRestVol}, {"s32", &p->nSnap32},      {"s66", &p->nSnap66},
        {"s74", &p->nSnap74}};
    for (const auto& [pszName, pn] : integers) {
        if (key == pszName) return ParseU32(value, pn);
    }
    // The position in this list is the index into abSnapBytes, so b118 goes to element 2; the
    // order must not change.
    const char* const apszBytes[] = {"b52", "b53", "b118"};
    for (size_t i = 0; i < 3; ++i) {
        long n = 0;
        if (key != apszBytes[i]) continue;
        if (!ParseLong(value, 0, 0xFF, &n)) return false;
        p->abSnapBytes[i] = static_cast<uint8_t>(n);
        return true;
    }
    const std::pair<const char*, float*> floats[] = {
        {"close", &p->fClose},      {"open", &p->fOpen}, {"high", &p->fHigh},
        {"low", &p->fLow},          {"now", &p->fNow},   {"volume", &p->fVolume},
        {"phvolume", &p->fPHVolume}};
    for (const auto& [pszName, pf] : floats) {
        if (key == pszName) return ParseFloat(value, pf);
    }
    return false;
}

bool ParseQueueWord(const std::string& key, const std::string& value, peer::QueueFields* p) {
    if (key == "market" || key == "code") return ParseKey(key, value, &p->key);
    if (key == "bid") return ParseFloat(value, &p->fBid);
    if (key == "ask") return ParseFloat(value, &p->fAsk);
    if (key == "bids") return ParseOrders(value, &p->bidOrders);
    if (key == "asks") return ParseOrders(value, &p->askOrders);
    return false;
}

// Runs of blanks count as one separator, so no word is ever empty and a blank line gives no words.
// A value cannot contain a blank.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Stops at the first line that fails; the lines before it stay applied. Blank and comment lines
// are counted too, so the number in the error is the line's place in the file. Clusters are
// allowed here because the lines are applied as not yet listening.
bool Scenario::LoadFile(const std::string& path, std::string* pError) {
    std::ifstream in(path);
    if (!in) {
        *pError = "cannot read " + path;
        return false;
    }
    int nLine = 0;
    for (std::string line; std::getline(in, line);) {
        ++nLine;
        std::string why;
        if (!Apply(line, false, &why)) {
            *pError = "line " + std::to_string(nLine) + ": " + why;
            return false;
        }
    }
    return true;
}

// Reads the words from nFirst on: at most one answer, with delay, fault, zip and errtext in any
// order around it. Without an answer word the rule keeps the default action of Rule. The rule is
// filled while reading, so after an error it is half set and must be dropped, as Apply does with
// its local one.
bool Scenario::ParseRule(const std::vector<std::string>& words, size_t nFirst, Rule* pRule,
                         std::string* pError) const {
    bool bAction = false;
    for (size_t i = nFirst; i < words.size(); ++i) {
        std::string key, value;
        SplitWord(words[i], &key, &value);
        long n = 0;
        if (key == "delay") {
            if (!ParseLong(value, 0, kMaxDelayMs, &n)) {
                *pError = "bad delay " + value;
                return false;
            }
            pRule->nDelayMs = static_cast<int>(n);
            continue;
        }
        if (key == "fault") {
            pRule->fault = value;
            continue;
        }
        if (words[i] == "zip") {
            pRule->bZip = true;
            continue;
        }
        // An errtext without usable hex is not taken here; it falls through to the answer words,
        // where nothing matches it, and the line is refused.
        if (key == "errtext" && !peer::FromHex(value).empty()) {
            pRule->errorText = peer::FromHex(value);
            continue;
        }
        if (bAction) {
            *pError = "more than one answer: " + words[i];
            return false;
        }
        bAction = true;
        if (words[i] == "echo") {
            pRule->action = Rule::kEcho;
        } else if (words[i] == "silent") {
            pRule->action = Rule::kSilent;
        } else if (words[i] == "drop") {
            pRule->action = Rule::kDrop;
        } else if (words[i] == "quote") {
            pRule->action = Rule::kQuote;
        } else if (key == "ix" && ParseLong(value, INT32_MIN, INT32_MAX, &n)) {
            pRule->action = Rule::kIX;
            pRule->nCode = static_cast<int32_t>(n);
        } else if (key == "files" && !value.empty()) {
            // The path is stored with a trailing slash, so users of the rule can append a file
            // name directly.
            pRule->action = Rule::kFiles;
            pRule->bytes = value.back() == '/' ? value : value + "/";
        } else if (key == "rows" && !value.empty()) {
            pRule->action = Rule::kRows;
            pRule->bytes = value;
        } else if (key == "text") {
            pRule->action = Rule::kBytes;
            pRule->bytes = value;
        } else if (key == "hex" && (value.empty() || !peer::FromHex(value).empty())) {
            // "hex=" alone is a valid empty answer. That is why the condition tests the value
            // first: an empty result of FromHex means bad hex only when there was text to convert.
            pRule->action = Rule::kBytes;
            pRule->bytes = peer::FromHex(value);
        } else if (key == "error" && ParseLong(value, INT32_MIN, INT32_MAX, &n)) {
            pRule->action = Rule::kError;
            pRule->nCode = static_cast<int32_t>(n);
        } else {
            *pError = "bad answer " + words[i];
            return false;
        }
    }
    return true;
}

// Carries out one scenario line. bListening matters only for cluster lines, which are refused once
// it is true. Lines for hosts and rules are read completely before anything is stored, so a
// refused one changes nothing.
bool Scenario::Apply(const std::string& line, bool bListening, std::string* pError) {
    std::vector<std::string> words = SplitWords(line);
    // Looking at the first character is valid because SplitWords returns no empty words.
    if (words.empty() || words[0][0] == '#') return true;
    const std::string& verb = words[0];
    if (verb == "cluster") {
        long nCluster = 0, nHosts = 1;
        if (bListening) {
            *pError = "clusters are set before the peer listens";
            return false;
        }
        if (words.size() < 2 || !ParseLong(words[1], 1, 0xFFFF, &nCluster)) {
            *pError = "bad cluster";
            return false;
        }
        bool bChannel = false;
        std::vector<long> ipv6, closed;
        for (size_t i = 2; i < words.size(); ++i) {
            std::string key, value;
            SplitWord(words[i], &key, &value);
            if (words[i] == "channel") {
                bChannel = true;
                continue;
            }
            // Takes host numbers within the cluster, as in ipv6=1,3. They are not compared with
            // hosts=, which may come later on the line; a number above the host count simply
            // matches no host.
            if (key == "ipv6" || key == "closed") {
                std::vector<long>& list = key == "ipv6" ? ipv6 : closed;
                std::istringstream parts(value);
                long n = 0;
                for (std::string part; std::getline(parts, part, ',');) {
                    if (!ParseLong(part, 1, kMaxHostsPerCluster, &n)) {
                        *pError = "bad word " + words[i];
                        return false;
                    }
                    list.push_back(n);
                }
                continue;
            }
            if (key != "hosts" || !ParseLong(value, 1, kMaxHostsPerCluster, &nHosts)) {
                *pError = "bad word " + words[i];
                return false;
            }
        }
        // The check for a duplicate cluster and the adding of its hosts share one lock, so no
        // other cluster line can come between them.
        std::lock_guard<std::mutex> lock(m_lock);
        for (const Host& h : m_hosts) {
            if (h.nCluster == nCluster) {
                *pError = "cluster " + words[1] + " twice";
                return false;
            }
        }
        // Hosts are numbered from 1 in each cluster, but their place in m_hosts is the listener
        // index that Admit and LoadOf take. With cluster 1 of two hosts followed by cluster 5,
        // host 5.1 has index 2.
        for (int i = 1; i <= nHosts; ++i) {
            Host h;
            h.nCluster = static_cast<int>(nCluster);
            h.nHost = i;
            h.bChannel = bChannel;
            h.bIPv6 = std::find(ipv6.begin(), ipv6.end(), i) != ipv6.end();
            h.bClosed = std::find(closed.begin(), closed.end(), i) != closed.end();
            m_hosts.push_back(h);
        }
        return true;
    }
    if (verb == "host") {
        // FindHost takes m_lock itself, so it has to run before the lock below; std::mutex cannot
        // be locked twice by one thread. The index stays right in between because hosts are only
        // appended here.
        const int nListener = words.size() >= 2 ? FindHost(words[1]) : -1;
        if (nListener < 0) {
            *pError = "no host " + (words.size() >= 2 ? words[1] : std::string());
            return false;
        }
        std::lock_guard<std::mutex> lock(m_lock);
        // The words change a copy that is stored after the last one is accepted. The lock is held
        // throughout, otherwise the counts of an Admit in the meantime would be overwritten by the
        // older copy.
        Host changed = m_hosts[static_cast<size_t>(nListener)];
        for (size_t i = 2; i < words.size(); ++i) {
            std::string key, value;
            SplitWord(words[i], &key, &value);
            long n = 0;
            if (words[i] == "once") {
                changed.bOnce = true;
                continue;
            }
            if (key == "probe") {
                static const std::pair<const char*, Host::Probe> kModes[] = {
                    {"answer", Host::kProbeAnswer},
                    {"never", Host::kProbeNever},
                    {"short", Host::kProbeShort},
                    {"long", Host::kProbeLong},
                    {"zero", Host::kProbeZero}};
                bool bKnown = false;
                for (const auto& [psz, mode] : kModes) {
                    if (value == psz) {
                        changed.probe = mode;
                        bKnown = true;
                    }
                }
                if (!bKnown) {
                    *pError = "bad word " + words[i];
                    return false;
                }
                continue;
            }
            // The number is read once with the widest range, then each key applies its own limit.
            // A bad number, a value over the limit and an unknown key all end in the last branch.
            bool bOk = ParseLong(value, 0, 0xFFFFFFFFL, &n);
            if (bOk && key == "refuse" && n <= INT32_MAX)
                changed.nRefuse = static_cast<int>(n);
            else if (bOk && key == "delay" && n <= kMaxDelayMs)
                changed.nDelayMs = static_cast<int>(n);
            else if (bOk && key == "probedelay" && n <= kMaxDelayMs)
                changed.nProbeDelayMs = static_cast<int>(n);
            else if (bOk && key == "probes" && n <= INT32_MAX)
                changed.nProbes = static_cast<int>(n);
            else if (bOk && key == "max")
                changed.nMax = static_cast<uint32_t>(n);
            else if (bOk && key == "cur")
                changed.nCur = static_cast<uint32_t>(n);
            else {
                *pError = "bad word " + words[i];
                return false;
            }
        }
        m_hosts[static_cast<size_t>(nListener)] = changed;
        return true;
    }
    if (verb == "chan") return m_channel.Apply(words, pError);
    if (verb == "call" || verb == "func") {
        long n = 0, nTarget = -1;
        std::string function = words.size() >= 2 ? words[1] : std::string();
        const size_t nAt = function.find('@');
        // "4650@3" becomes function 4650 and target 3. A bad target empties the function text,
        // which makes the check below refuse the line.
        if (verb == "func" && nAt != std::string::npos) {
            if (!ParseLong(function.substr(nAt + 1), 0, 0xFF, &nTarget)) function.clear();
            function.resize(function.empty() ? 0 : nAt);
        }
        if (words.size() < 2 ||
            (verb == "func" && function != "*" && !ParseLong(function, 0, 0xFFFF, &n))) {
            *pError = "bad " + verb;
            return false;
        }
        Rule rule;
        if (!ParseRule(words, 2, &rule, pError)) return false;
        std::lock_guard<std::mutex> lock(m_lock);
        // A later line for the same key replaces the earlier rule. The function key is rebuilt
        // from the parsed number, so "func 04650" is stored as "4650", the form FunctionRule looks
        // up.
        if (verb == "call")
            m_calls[words[1]] = rule;
        else if (function == "*")
            m_functions["*"] = rule;
        else
            m_functions[std::to_string(n) + (nTarget >= 0 ? "@" + std::to_string(nTarget) : "")] =
                rule;
        return true;
    }
    // From here on the words go to other parts of the scenario, without m_lock held.
    if (verb == "stock" || verb == "fault" || verb == "servertime")
        return m_book.Apply(words, pError);
    if (LoginScenario::Takes(verb)) return m_login.Apply(words, pError);
    if (ListBook::Takes(verb)) return m_lists.Apply(words, pError);
    if (IntradayBook::Takes(verb)) return m_intraday.Apply(words, pError);
    if (ExRightsBook::Takes(verb)) return m_exRights.Apply(words, pError);
    if (F10Book::Takes(verb)) return m_f10.Apply(words, pError);
    *pError = "unknown line " + verb;
    return false;
}

// A scenario without cluster lines gets the single host 1.1. Calling this too early would make a
// following "cluster 1" line fail as a duplicate.
void Scenario::Finish() {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_hosts.empty()) m_hosts.push_back(Host{1, 1});
}

std::vector<Host> Scenario::Hosts() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_hosts;
}

// Takes CLUSTER.HOST, such as "1.2", and returns the index into m_hosts, or -1 for bad text as
// well as for an unknown host. Must not be called with m_lock held.
int Scenario::FindHost(const std::string& text) const {
    size_t nDot = text.find('.');
    long nCluster = 0, nHost = 0;
    if (nDot == std::string::npos || !ParseLong(text.substr(0, nDot), 1, 0xFFFF, &nCluster) ||
        !ParseLong(text.substr(nDot + 1), 1, kMaxHostsPerCluster, &nHost)) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    for (size_t i = 0; i < m_hosts.size(); ++i) {
        if (m_hosts[i].nCluster == nCluster && m_hosts[i].nHost == nHost)
            return static_cast<int>(i);
    }
    return -1;
}

// Counts a connection and decides whether it is served. With refuse=2 the next two calls return
// false and the third returns true. Refused connections also count in the ordinal and get the
// host's delay. For an unknown listener the delay is 0 and *pnOrdinal is not written.
bool Scenario::Admit(size_t nListener, int* pnDelayMs, int* pnOrdinal) {
    std::lock_guard<std::mutex> lock(m_lock);
    *pnDelayMs = 0;
    if (nListener >= m_hosts.size()) return false;
    Host& h = m_hosts[nListener];
    ++h.nAccepted;
    if (pnOrdinal != nullptr) *pnOrdinal = h.nAccepted;
    *pnDelayMs = h.nDelayMs;
    if (h.nRefuse <= 0) return true;
    --h.nRefuse;
    ++h.nRefused;
    return false;
}

// An unknown listener gets the values of a default Host.
void Scenario::LoadOf(size_t nListener, uint32_t* pnMax, uint32_t* pnCur) const {
    std::lock_guard<std::mutex> lock(m_lock);
    Host h;
    if (nListener < m_hosts.size()) h = m_hosts[nListener];
    *pnMax = h.nMax;
    *pnCur = h.nCur;
}

// A rule for the name wins, then the rule for "*", then the built-in answers. A "call *" line
// therefore also replaces the built-in login, subscribe and account answers.
Rule Scenario::CallRule(const std::string& name) const {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const std::string& key : {name, std::string("*")}) {
            auto it = m_calls.find(key);
            if (it != m_calls.end()) return it->second;
        }
    }
    Rule rule;
    for (const char* pszLogin : kLoginCalls) {
        if (name == pszLogin) {
            rule.action = Rule::kBytes;
            rule.bytes = kLoginAnswer;
        }
    }
    if (name == kSubscribeCall) rule.action = Rule::kIX;
    if (name == kAccountCall) {
        // The account check's answer: the length of the text, then the text.
        rule.action = Rule::kBytes;
        // The -1 leaves the terminating zero of the literal out of the length; it must agree with
        // the text appended next.
        peer::Append32(&rule.bytes, static_cast<uint32_t>(sizeof(kAccountAnswer) - 1));
        rule.bytes += kAccountAnswer;
    }
    return rule;
}

// Tries the narrowest key first: for function 4650 and target 3 these are "4650@3", "4650" and
// "*", then a default Rule. A negative target means none; its empty key finds nothing, since Apply
// refuses a func line without a number or "*".
Rule Scenario::FunctionRule(uint16_t nFunction, int nTarget) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string fn = std::to_string(nFunction);
    for (const std::string& key :
         {nTarget >= 0 ? fn + "@" + std::to_string(nTarget) : std::string(), fn,
          std::string("*")}) {
        auto it = m_functions.find(key);
        if (it != m_functions.end()) return it->second;
    }
    return Rule();
}

// Tells whether a func line names this function, with or without the target. The "*" rule does not
// count, unlike in FunctionRule.
bool Scenario::HasOwnFunctionRule(uint16_t nFunction, int nTarget) const {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string fn = std::to_string(nFunction);
    return m_functions.count(fn) != 0 ||
           (nTarget >= 0 && m_functions.count(fn + "@" + std::to_string(nTarget)) != 0);
}

// Builds the command and data of one push from text such as "quote market=1 code=600000 vol=1100".
// pBook may be null; the values then start from the defaults of the field structs and no data is
// moved on.
bool BuildPushCommand(const std::string& text, uint16_t* pnCommand, std::string* pData,
                      std::string* pError, QuoteBook* pBook) {
    std::vector<std::string> words = SplitWords(text);
    if (words.empty()) {
        *pError = "no push";
        return false;
    }
    const std::string& kind = words[0];
    peer::QuoteFields quote;
    peer::QueueFields queue;
    peer::PushScript script;
    std::string x7;
    // A security the book knows: its values first.
    peer::SecurityKey key;
    // The key is needed before any value is read, because the book's data replaces the whole
    // quote; in a single pass a vol= ahead of code= would be lost. The result of ParseKey can be
    // ignored, as the second pass reads the same words again and reports bad ones.
    for (size_t i = 1; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        if (name == "market" || name == "code") ParseKey(name, value, &key);
    }
    peer::SecurityData known;
    const bool bKnown = pBook != nullptr && pBook->Find(key, &known);
    // A known security without a queue record keeps the empty queue but still needs its key, so
    // the key is set separately.
    if (bKnown) {
        quote = known.quote;
        if (known.bQueue) queue = known.queue;
        queue.key = key;
    }
    // -1 marks a word that was not given, since 0 is a valid value for both levels= and length=.
    // The pattern starts from the security's own.
    long nLevels = -1, nPattern = bKnown ? known.nLevelPattern : 0, nLength = -1;
    bool bPattern = false;
    std::vector<std::pair<size_t, std::string>> patches;
    for (size_t i = 1; i < words.size(); ++i) {
        std::string name, value;
        SplitWord(words[i], &name, &value);
        bool bOk;
        if (IsX7Word(name)) {
            // Only collected here; ParsePushScript checks these words after the loop. For kinds
            // other than quote and queue they are the only words accepted.
            x7 += words[i] + " ";
            bOk = true;
        } else if (kind != "quote" && kind != "queue") {
            bOk = false;
        } else if (name == "length") {
            bOk = ParseLong(value, 0, static_cast<long>(kMaxRecord), &nLength);
        } else if (name == "set") {
            patches.emplace_back();
            bOk = ParsePatch(value, kMaxRecord, &patches.back());
        } else if (kind == "quote" && name == "levels") {
            bOk = ParseLong(value, 0, kMaxLevels, &nLevels);
        } else if (kind == "quote" && name == "pattern") {
            bOk = ParseLong(value, 0, 0xFF, &nPattern);
            bPattern = true;
        } else if (kind == "quote") {
            bOk = ParseQuoteWord(name, value, &quote);
        } else {
            bOk = ParseQueueWord(name, value, &queue);
        }
        if (!bOk) {
            *pError = "bad word " + words[i];
            return false;
        }
    }
    // Done after the loop so that levels= and pattern= work in either order. "levels=5 pattern=20"
    // gives patterns 20 to 24; pattern= alone keeps the present number of levels, and levels=
    // alone keeps the pattern. With neither, the levels taken from the book stay as they are.
    if (nLevels >= 0 || bPattern) {
        const size_t nCount = nLevels >= 0 ? static_cast<size_t>(nLevels) : quote.levels.size();
        quote.levels.clear();
        for (size_t i = 0; i < nCount; ++i)
            quote.levels.push_back(peer::PatternLevel(static_cast<int>(nPattern + i)));
    }
    const bool bMalformed = nLength >= 0 || !patches.empty();
    // Type and body are set before ParsePushScript runs; the test of script.body after it shows
    // whether the words chose another body.
    if (kind == "quote" || kind == "queue") {
        script.nType = kind == "quote" ? peer::kQuotePushType : peer::kQueuePushType;
        script.body = "raw";
    } else if (kind == "kick") {
        script.nType = kKickPushType;
        script.body = "kick";
    } else if (kind != "x7") {
        *pError = "unknown push " + kind;
        return false;
    }
    const bool bRawGiven = x7.find("raw=") != std::string::npos;
    if (!peer::ParsePushScript(x7, &script)) {
        *pError = "bad push words " + x7;
        return false;
    }
    // The record is built from the fields only if the body is still raw and no raw= word supplied
    // its bytes.
    if (kind != "kick" && kind != "x7" && script.body == "raw" && !bRawGiven) {
        const std::string record =
            kind == "quote" ? peer::QuoteRecord(quote) : peer::QueueRecord(queue);
        script.raw = peer::QuotePushBody(peer::Malform(record, nLength, patches));
        // The book takes over only what was sent as a well-formed record, so a push with length=
        // or set= leaves later answers as they were. Even a length= equal to the record's real
        // size counts as malformed here.
        if (bKnown && !bMalformed && kind == "quote") pBook->TakeQuote(quote);
        if (bKnown && !bMalformed && kind == "queue") pBook->TakeQueue(queue);
    }
    *pnCommand = peer::BuildPush(script, 0, pData);
    return true;
}

}  // namespace quotepeer
