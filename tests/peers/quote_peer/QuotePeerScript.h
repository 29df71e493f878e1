// What quote_peer does, set by its scenario file and changed by its
// commands (the grammar is in QuotePeerMain.cpp): the clusters and hosts it
// listens for, how each host takes connections and reports its load, how
// each named call and each redirected quote function is answered, and the
// pushes its commands describe. Shared with the tests that drive the peer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/peers/quote_peer/QuotePeerChannel.h"
#include "tests/peers/quote_peer/QuotePeerExRights.h"
#include "tests/peers/quote_peer/QuotePeerF10.h"
#include "tests/peers/quote_peer/QuotePeerIntraday.h"
#include "tests/peers/quote_peer/QuotePeerLists.h"
#include "tests/peers/quote_peer/QuotePeerLogin.h"
#include "tests/peers/quote_peer/QuotePeerQuotes.h"

namespace quotepeer {

constexpr uint16_t kRedirectCommand = 9908;
constexpr uint16_t kRedirectNoTouchCommand = 9918;
constexpr int kMaxHostsPerCluster = 32;

// The answers of the built-in calls and of "error=" rules.
constexpr char kLoginAnswer[] = "checkuser ok";
constexpr char kAccountAnswer[] = "[[0, 'account ok']]";
constexpr char kRuleErrorText[] = "refused by the scenario";
constexpr const char* kLoginCalls[] = {"ACL:checkuser", "ACL.checkuser"};
constexpr char kAccountCall[] = "checkacc";
// The push subscription call; answered by default with an IX answer whose
// return number is 0 (QuotePeerSubscribe.h).
constexpr char kSubscribeCall[] = "FastHQ.Subscribe";

// How one request is answered.
struct Rule {
    // kIX: an IX answer of the call's structure with the return number
    // nCode; kQuote: the quote data of the securities a redirect names
    // (QuotePeerQuotes.h), else the echo.
    // kFiles: the quote-file answers from the folder in bytes
    // (QuotePeerFiles.h), with the fault named in fault.
    // kRows: an IX answer of the call's structure with the rows of the
    // file named in bytes (QuotePeerFiles.h, RowsAnswer).
    enum Action { kEcho, kBytes, kError, kSilent, kDrop, kIX, kQuote, kFiles, kRows };
    Action action = kEcho;
    std::string bytes;      // the answer of kBytes
    int32_t nCode = 0;      // the code of kError and kIX
    int nDelayMs = 0;       // the answer (or the drop) waits this long
    std::string fault;      // kFiles: "", "md5", "short", "overlong" or "flip"
    std::string errorText;  // kError: the text (empty: kRuleErrorText)
    bool bZip = false;      // kBytes: the answer goes zlib-compressed
};

// One listener: a host of a cluster.
struct Host {
    int nCluster = 0;
    int nHost = 0;
    int nRefuse = 0;   // connections still to be refused
    int nDelayMs = 0;  // each connection waits this long before it is served
    uint32_t nMax = 100;
    uint32_t nCur = 0;
    int nAccepted = 0;  // connections taken, refused ones included
    int nRefused = 0;
    bool bChannel = false;  // speaks the interface's quote channel framing
    bool bIPv6 = false;     // listens on ::1
    bool bClosed = false;   // its port is printed, nothing listens there
    bool bOnce = false;     // closes every connection after one answer
    // How a channel host answers the base-data requests (4623) that the
    // fastest-host search sends as its probe: kProbeAnswer as every other
    // request, after nProbeDelayMs; kProbeNever not at all (the connection
    // goes on); kProbeShort with the header and half the body, then the
    // connection is closed; kProbeLong with 16 bytes more than the header
    // announces; kProbeZero with a header announcing 0 bytes and no body.
    // Only the first nProbes connections of the host (-1: every one).
    enum Probe { kProbeAnswer, kProbeNever, kProbeShort, kProbeLong, kProbeZero };
    Probe probe = kProbeAnswer;
    int nProbeDelayMs = 0;
    int nProbes = -1;
};

// Any thread.
class Scenario {
public:
    // The lines of a scenario file; false with "line N: why" in *pError.
    bool LoadFile(const std::string& path, std::string* pError);
    // One scenario line; "cluster" lines only before the peer listens
    // (bListening false). Blank lines and '#' comments are taken as they are.
    bool Apply(const std::string& line, bool bListening, std::string* pError);

    // The quote data of "stock", "fault" and "servertime" lines.
    QuoteBook& Book() { return m_book; }
    // The answers of the quote channel's listeners ("chan" lines).
    ChannelRules& Channel() { return m_channel; }
    // The quote login's answers of the channel listeners (QuotePeerLogin.h).
    LoginScenario& Login() { return m_login; }
    // The quote lists of the channel listeners (QuotePeerLists.h).
    ListBook& Lists() { return m_lists; }
    // The intraday answers of the channel listeners (QuotePeerIntraday.h).
    IntradayBook& Intraday() { return m_intraday; }
    // The ex-rights answers of the channel listeners (QuotePeerExRights.h).
    ExRightsBook& ExRights() { return m_exRights; }
    // The company information of the channel listeners (QuotePeerF10.h).
    F10Book& F10() { return m_f10; }

    // Called once the scenario file is read: a scenario without a cluster
    // line gets one listener, host 1 of cluster 1.
    void Finish();
    // The listeners, in the order their ports are printed.
    std::vector<Host> Hosts() const;
    // The listener of a host written "C.H"; -1 when there is none.
    int FindHost(const std::string& text) const;
    // Counts a connection of the listener; false when it is to be refused,
    // else how long it waits before it is served in *pnDelayMs, and (when
    // asked) the connection's number at the listener, from 1, in *pnOrdinal.
    bool Admit(size_t nListener, int* pnDelayMs, int* pnOrdinal = nullptr);
    void LoadOf(size_t nListener, uint32_t* pnMax, uint32_t* pnCur) const;

    // The rule of a named call or of a quote function: its own, else the
    // "*" rule, else the built-in one (the login answer for the login calls,
    // an accepted account check for "checkacc", else the echo).
    Rule CallRule(const std::string& name) const;
    // A redirect's rule: the line of the function for that target
    // ("func N@T"), else the function's, else "*", else the built-in one.
    Rule FunctionRule(uint16_t nFunction, int nTarget = -1) const;
    // Whether the function has a line of its own (which goes before the
    // quote data; the "*" line comes after it).
    bool HasOwnFunctionRule(uint16_t nFunction, int nTarget = -1) const;

private:
    bool ParseRule(const std::vector<std::string>& words, size_t nFirst, Rule* pRule,
                   std::string* pError) const;

    mutable std::mutex m_lock;
    std::vector<Host> m_hosts;                // guarded by m_lock
    std::map<std::string, Rule> m_calls;      // guarded by m_lock; "*" included
    std::map<std::string, Rule> m_functions;  // guarded by m_lock; decimal or "*"
    QuoteBook m_book;                         // locks itself
    ChannelRules m_channel;                   // locks itself
    LoginScenario m_login;                    // locks itself
    ListBook m_lists;                         // locks itself
    IntradayBook m_intraday;                  // locks itself
    ExRightsBook m_exRights;                  // locks itself
    F10Book m_f10;                            // locks itself
};

// The push a "push" command describes after its target:
//   quote [record words] [X7 words]   type 111, the quote record
//   queue [record words] [X7 words]   type 112, the queue record
//   kick [X7 words]                   type 102, a kick-out
//   x7 <X7 words>                     any push the X7 writer knows
// Record words: market=N code=TEXT time=N itemnum=N close=F open=F high=F
// low=F now=F vol=N restvol=N volume=F phvolume=F s32=N s66=N s74=N b52=N
// b53=N b118=N levels=N pattern=K (quote; the levels are
// peer::PatternLevel(K + i));
// market, code, bid=F ask=F bids=N,N,... asks=N,N,... (queue); and for
// both, a malformed record: length=N (cut or zero-padded to N bytes),
// set=OFFSET:HEX (bytes written over the record; repeatable). X7 words:
// those of tests/peers/common/X7Push.h (route push without header unless
// they say otherwise). False with the reason in *pError.
// With a book, a record of a security the book knows starts from the book's
// values (the words change them) and, unless malformed, is taken into the
// book (the server's data moves with its pushes).
bool BuildPushCommand(const std::string& text, uint16_t* pnCommand, std::string* pData,
                      std::string* pError, QuoteBook* pBook = nullptr);

// Word readers shared with the quote data.
bool ParseLong(const std::string& text, long nLow, long nHigh, long* pn);
bool ParseFloat(const std::string& text, float* pf);
// "key=value" into its halves; the value is empty for a bare word.
void SplitWord(const std::string& word, std::string* pKey, std::string* pValue);
// One word of a quote record (levels=N makes pattern levels from 0) or of a
// queue record; false for a word that is not one or a bad value.
bool ParseQuoteWord(const std::string& key, const std::string& value, peer::QuoteFields* p);
bool ParseQueueWord(const std::string& key, const std::string& value, peer::QueueFields* p);
// "OFFSET:HEX" into its offset and bytes.
bool ParsePatch(const std::string& value, size_t nLimit, std::pair<size_t, std::string>* pPatch);

// Words split at blanks.
std::vector<std::string> SplitWords(const std::string& text);

}  // namespace quotepeer
