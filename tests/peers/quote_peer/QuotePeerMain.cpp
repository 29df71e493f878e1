// quote_peer: the quote server of the core's sessions. One family-11
// listener per host of the clusters in its scenario, on 127.0.0.1 with ports
// the system picks, printed in scenario order on its first output line. It
// ends when its standard input closes or after the idle limit. The connect
// steps (touch, key exchange, heartbeat, close) are those of
// tests/peers/common/InetSession.h; every request is journaled.
//
// Options (all "--name=value"):
//   --scenario=PATH      the scenario file (below); without one: cluster 1
//                        with one host
//   --journal=PATH       request journal (RequestJournal.h)
//   --answers=PATH       answer journal in the same form; a channel host's
//                        answers go there with their 16-byte header, their
//                        body before compression and "C=<connection>"
//   --rows=PATH          the rows of the "FastHQ.Subscribe" requests
//                        (tests/peers/common/RowJournal.h)
//   --keydir=DIR/        root and server keys (PeerKeys.h); made there if missing
//   --packet-key=TEXT    the Blowfish packet key both sides start with
//   --des-key=TEXT       the key of cipher 3
//   --session=T,S,C,K,B,A,H  the touch's session parameters (as inet_peer)
//   --touch=normal|nosig|badsig|otherkey|short40|short30
//                        the touch's key block (as inet_peer)
//   --idle=SECONDS       idle limit (default 120)
//   --market[=SEED]      the market mode (QuotePeerMarket.h): a market
//                        generated from SEED (default MarketWalk::kDefaultSeed)
//                        answers the quote login, 4650 (with ten levels),
//                        the lists 4651, 4652, 4657 and 4658
//                        (QuotePeerLists.h) and the intraday functions
//                        4653, 4670, 4669 and 4655 (QuotePeerMarketDay.h), the
//                        company pages (QuotePeerCompanyPages.h), the
//                        XML blocks 4632 on the redirect road
//                        (QuotePeerXmlBlocks.h), its last
//                        prices move one step every second, and there is no
//                        idle limit; without a cluster in the scenario, the
//                        clusters are 100 (two channel hosts), 101 (one
//                        channel host), 200, 300, 500 and 501
//   --market-count=N     the market's number of securities (default 300,
//                        at most MarketWalk::kMaxCount)
//   --market-hspy-bytes=N  the market's "qimbase/hspy.dat" has at least N
//                        bytes: its lines again from the first until then
//                        (default: each line once)
//   --market-clock=HH:MM:SS  the market's time of day at the start (default:
//                        the local time); it moves a second with every step
//                        of the walk (QuotePeerMarketDay.h)
//   --market-start=SECONDS  the walk at the step of the whole seconds since
//                        that time (seconds since the epoch, within the last
//                        day), as trading_peer's of the same start
//                        (common/MarketPace.h); default: a step every second
//                        from the peer's start
//   --client-version=V   the version the base data reports ("1.0.3"; the
//                        client's own, so that it sees no update); default 0
//
// Scenario: one line each, words split at blanks; blank lines and lines
// starting with '#' are skipped.
//   cluster C [hosts=N]  hosts 1..N (default 1, at most 32) of cluster C, one
//                        listener each; host H of cluster C is written "C.H"
//   cluster C [hosts=N] [channel] [ipv6=H,...] [closed=H,...]
//                        channel: its hosts speak the interface's quote
//                        channel framing (QuotePeerChannel.h) instead of the
//                        engine's; ipv6: those hosts listen on ::1; closed:
//                        their ports are printed but nothing listens there
//   host C.H [refuse=N] [delay=MS] [max=M] [cur=U] [once]
//            [probe=answer|never|short|long|zero] [probedelay=MS] [probes=N]
//                        the next N connections to the host are taken and
//                        reset at once (load probes count too), then it
//                        serves; each connection it serves waits MS
//                        milliseconds first (a slow host: its touch or load
//                        answer comes that much later); the load answer
//                        (command 9900) reports M and U (default 100 and 0);
//                        once: a channel host closes every connection after
//                        one answer; probe, probedelay, probes: how a
//                        channel host answers the fastest-host search's
//                        probe (every 4623 request of its first N
//                        connections; QuotePeerScript.h, Host::Probe), taken
//                        by the connections that follow
//   base, security, securities, sfsecurity, sfsecurities, page, file
//                        the quote login's answers of the channel hosts
//                        (QuotePeerLogin.h)
//   chan ...             an answer rule of the channel hosts (QuotePeerChannel.h);
//                        their requests are journalled with "C=<connection>"
//   zstday, zstquote, zstfive, zstjhjj, zsttick, zstfault, zstclear
//                        the intraday answers of the channel hosts (4653,
//                        4670, 4669, 4655, and the faults of those and of
//                        4650; QuotePeerIntraday.h)
//   cqcx, cqcxfault, cqcxclear
//                        the ex-rights answers of the channel hosts (4638,
//                        QuotePeerExRights.h)
//   f10, f10fault, f10clear
//                        the company information of the channel hosts
//                        (4611, 4612; QuotePeerF10.h)
//   list, listblock, listnew, listfault, listclear
//                        the quote lists of the channel hosts and redirects
//                        (4651, 4652, 4657, 4658; QuotePeerLists.h): a
//                        request of a list function is answered from them
//                        unless its rule gives a body of its own
//   call NAME|* ANSWER   how the named call (command 9803) NAME is answered
//   func N|N@T|* ANSWER  how redirects (commands 9908 and 9918) of quote
//                        function N (the option's first 16 bits) are answered;
//                        N@T only those to target T (the option's third byte)
//   stock MARKET CODE [words]   a security and its quote data
//   fault FUNC MARKET CODE ...  malformed answers of a function for it
//   servertime now|SECONDS|now+SECONDS|now-SECONDS   the touch's server time
//                        (these three: QuotePeerQuotes.h)
// ANSWER is one of
//   echo                 the request's body (the default)
//   hex=HEX | text=TEXT  that body
//   error=CODE           an error answer (command 100) with CODE and
//                        kRuleErrorText
//   silent               no answer to the request (the connection goes on)
//   drop                 the connection is closed instead of answering
//   ix=N                 an IX answer of the call's structure (named calls)
//                        with return number N and no rows
//   quote                the quote data of the security the redirect names
//                        (QuotePeerQuotes.h), else the echo
//   rows=FILE            (named calls) an IX answer of the call's structure
//                        with the rows of FILE (QuotePeerFiles.h); the
//                        request's rows go to the --rows journal
//   files=DIR [fault=F]  (func 9911: the upgrade file transfer, QuotePeerFiles.h)
//                        the quote-file functions 4629 and 4631 answered from
//                        the files of DIR (QuotePeerFiles.h; F one of md5,
//                        short, overlong, flip)
// Raw command 10003 (the symbol search) takes the answer of "func 10003".
// error=CODE may be followed by errtext=HEX, the error text's bytes in hex
// in place of kRuleErrorText;
// optionally with delay=MS: the answer (or the drop) comes MS milliseconds
// later while the connection goes on reading; with zip, a hex= or text=
// answer goes zlib-compressed. A call or function without a
// line of its own takes the "*" line, else the built-in answer: kLoginAnswer
// for the login calls "ACL:checkuser" and "ACL.checkuser", an accepted
// account check for "checkacc", ix=0 for "FastHQ.Subscribe", the echo for
// the rest (QuotePeerScript.h). A redirect of a list function without a
// line of its own is answered from the lists (QuotePeerLists.h) when they
// take its request. A redirect of a quote function (4650, 4651,
// 4653, 4654, 4655, 4671, 4679 page-all, 4680) without a line of its own is answered from
// the quote data when its request names a security of the scenario, before
// the "*" line. Every row of a "FastHQ.Subscribe" request goes to the row
// journal, whatever its answer; a "FastHQ.Subscribe" request that is no
// data set of the structure is answered with the return number
// kBadRequestReturn when its rule is an IX answer. Other commands get
// an error answer.
//
// Commands on standard input, one a line, each answered by one output line,
// "ok ..." or "error <why>", once done:
//   call ..., func ..., host ..., stock ..., fault ..., servertime ...,
//   chan ..., the lists' lines and the quote login's lines
//                        a scenario line, taking effect for the requests
//                        that follow: "ok"
//   push TARGET PUSH     an X7 push (sub-type 2) to the target's sessions:
//                        "ok N" with the number of sessions it went to;
//                        PUSH as BuildPushCommand (QuotePeerScript.h) reads
//                        it; a quote or queue push of a security of the
//                        scenario starts from its data and moves it on
//   drop TARGET          the target's sessions are closed: "ok N"
//   hosts                "ok C.H C.H ...": the hosts in the order of the ports
//   stats C.H            "ok accepted=A refused=R open=O sessions=S": the
//                        host's connections so far, those refused, those open
//                        now and how many of these are sessions
//   release NAME         the channel answers held by "hold=NAME" go, and
//                        those that follow are not held: "ok"
//   marketstep N         the market mode's walk takes N steps at once (its
//                        clock N seconds on): "ok"
//   subscribed           "ok CODE,SC CODE,SC ...": the securities the
//                        subscription rows received so far leave subscribed
// TARGET: "*" every session, "C.H" the sessions of that host, "last" the
// newest session. A session is a connection whose touch was answered, until
// it is dropped.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/InetSession.h"
#include "tests/peers/common/MarketPace.h"
#include "tests/peers/common/PeerServer.h"
#include "tests/peers/common/X7Push.h"
#include "tests/peers/quote_peer/QuotePeerCompanyPages.h"
#include "tests/peers/quote_peer/QuotePeerFiles.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "tests/peers/quote_peer/QuotePeerMarketDay.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"
#include "tests/peers/quote_peer/QuotePeerSubscribe.h"
#include "tests/peers/quote_peer/QuotePeerXmlBlocks.h"

namespace {

using namespace quotepeer;
using peer::InetHeader;

quotepeer::Scenario g_scenario;
quotepeer::ChannelGates g_gates;
// The symbol search, a raw command answered by its "func 10003" line.
constexpr uint16_t kSymbolCommand = 10003;
// The compression kind of a zlib body.
constexpr int kZlibCompress = 3;
peer::InetSessionConfig g_session;
peer::RowJournal g_rows;
quotepeer::Subscriptions g_subscriptions;

class Connection;

// The live connections by accept order, so that commands can reach them.
std::mutex g_liveLock;
std::map<uint64_t, Connection*> g_live;  // guarded by g_liveLock
uint64_t g_nNextId = 0;                  // guarded by g_liveLock

class Connection : public peer::InetConnection {
public:
    Connection(int fd, int nListener) : InetConnection(fd, nListener, g_session) {
        std::lock_guard<std::mutex> lock(g_liveLock);
        m_nId = ++g_nNextId;
        g_live[m_nId] = this;
    }
    ~Connection() override {
        {
            // No command reaches the connection from here on.
            std::lock_guard<std::mutex> lock(g_liveLock);
            g_live.erase(m_nId);
        }
        {
            std::lock_guard<std::mutex> lock(m_laterLock);
            m_bClosing = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_later)
            t.join();
    }

    using InetConnection::Listener;
    bool IsSession() const { return m_bSession; }
    // Under g_liveLock (the connection lives while it is held).
    bool PushX7(uint16_t nCommand, const std::string& data) {
        return Push(peer::kX7SubType, nCommand, data);
    }
    // No session from before the close: a test that drops again once the
    // client has reconnected must not find this one still listed.
    void Drop() {
        m_bSession = false;
        shutdown(Fd(), SHUT_RDWR);
    }

private:
    bool OnRequest(const InetHeader& h, const std::string& option,
                   const std::string& body) override;
    void OnTouched() override { m_bSession = true; }
    uint32_t ServerTime() const override { return g_scenario.Book().ServerTime(); }
    // The rule of a named call, with an IX answer written out.
    Rule CallAnswer(const std::string& name, const std::string& body);
    // The rule of a redirect, with the quote data written out.
    Rule RedirectAnswer(uint16_t nFunction, int nTarget, const std::string& body);
    bool OnLoad(const InetHeader& h);
    // Answers a request by its rule; false ends the connection.
    bool Answer(const InetHeader& h, const Rule& rule, const std::string& body);
    bool AnswerNow(const InetHeader& h, const Rule& rule, const std::string& body);

    uint64_t m_nId = 0;
    std::atomic<bool> m_bSession{false};
    std::mutex m_laterLock;
    std::condition_variable m_wake;
    bool m_bClosing = false;           // guarded by m_laterLock
    std::vector<std::thread> m_later;  // delayed answers; joined at the end
};

bool Connection::OnLoad(const InetHeader& h) {
    uint32_t nMax = 0, nCur = 0;
    g_scenario.LoadOf(static_cast<size_t>(Listener()), &nMax, &nCur);
    return SendLoad(h, nMax, nCur);
}

bool Connection::AnswerNow(const InetHeader& h, const Rule& rule, const std::string& body) {
    switch (rule.action) {
        case Rule::kEcho:
            return Send(h, "", body);
        case Rule::kBytes:
            return Send(h, "", rule.bytes, rule.bZip ? kZlibCompress : 0);
        case Rule::kError:
            return SendError(h, rule.nCode,
                             rule.errorText.empty() ? kRuleErrorText : rule.errorText);
        case Rule::kSilent:
            return true;
        case Rule::kDrop:
            Drop();
            return false;
        case Rule::kIX:
        case Rule::kQuote:
        case Rule::kFiles:
        case Rule::kRows:
            // Written out before; what is left is the echo.
            return Send(h, "", body);
    }
    return false;
}

Rule Connection::CallAnswer(const std::string& name, const std::string& body) {
    Rule rule = g_scenario.CallRule(name);
    if (rule.action == Rule::kRows) {
        // The request's rows go to the journal of rows; the answer's rows
        // come from the file.
        std::vector<peer::DataRow> rows;
        uint32_t nOpt = kDefaultRequestOpt;
        if (ReadRequestRows(name, body, &rows, &nOpt)) g_rows.Record(Listener(), rows);
        std::string answer = RowsAnswer(name, nOpt, rule.bytes);
        rule.action = answer.empty() ? Rule::kEcho : Rule::kBytes;
        rule.bytes = answer;
        return rule;
    }
    if (name != kSubscribeCall && rule.action != Rule::kIX) return rule;
    std::vector<peer::DataRow> rows;
    uint32_t nOpt = kDefaultRequestOpt;
    const bool bRows = ReadRequestRows(name, body, &rows, &nOpt);
    if (name == kSubscribeCall && bRows) {
        // The set first: a test that sees the rows then finds them subscribed.
        g_subscriptions.Take(rows);
        g_rows.Record(Listener(), rows);
    }
    if (rule.action == Rule::kIX && name == kSubscribeCall && !bRows) {
        // A server refuses a subscription it cannot read.
        rule.action = Rule::kBytes;
        rule.bytes = ReturnAnswer(name, nOpt, kBadRequestReturn, kBadRequestText);
    } else if (rule.action == Rule::kIX) {
        rule.action = Rule::kBytes;
        rule.bytes = ReturnAnswer(name, nOpt, rule.nCode, rule.nCode == 0 ? "" : kRuleErrorText);
    }
    return rule;
}

Rule Connection::RedirectAnswer(uint16_t nFunction, int nTarget, const std::string& body) {
    Rule rule = g_scenario.FunctionRule(nFunction, nTarget);
    std::string answer;
    // The market's XML blocks, unless the scenario names the function.
    if (nFunction == quotepeer::XmlBlocks::kFunction &&
        !g_scenario.HasOwnFunctionRule(nFunction, nTarget) &&
        quotepeer::TheXmlBlocks().Answer(body, &answer)) {
        rule.action = Rule::kBytes;
        rule.bytes = answer;
        return rule;
    }
    if (rule.action == Rule::kFiles) {
        if (FileAnswer(nFunction, body, rule.bytes, rule.fault, &answer)) {
            rule.action = Rule::kBytes;
            rule.bytes = answer;
        } else {
            rule.action = Rule::kEcho;
        }
        return rule;
    }
    if (!g_scenario.HasOwnFunctionRule(nFunction, nTarget) &&
        g_scenario.Lists().Answer(nFunction, body, &answer)) {
        rule.action = Rule::kBytes;
        rule.bytes = answer;
        return rule;
    }
    // The market's day bars, as the channels answer them.
    if (nFunction == quotepeer::MarketDay::kBarsFunction &&
        !g_scenario.HasOwnFunctionRule(nFunction, nTarget)) {
        ChannelRule bars;
        if (g_scenario.Intraday().Answer(body, &g_scenario.Book(), &bars) && bars.bBody) {
            rule.action = Rule::kBytes;
            rule.bytes = std::move(bars.body);
            return rule;
        }
    }
    if ((rule.action == Rule::kQuote || !g_scenario.HasOwnFunctionRule(nFunction, nTarget)) &&
        g_scenario.Book().Answer(nFunction, body, &answer)) {
        rule.action = Rule::kBytes;
        rule.bytes = answer;
    }
    return rule;
}

bool Connection::Answer(const InetHeader& h, const Rule& rule, const std::string& body) {
    if (rule.action == Rule::kSilent) return true;
    if (rule.nDelayMs <= 0) return AnswerNow(h, rule, body);
    // On a thread of its own, so that the connection goes on reading.
    std::lock_guard<std::mutex> lock(m_laterLock);
    m_later.emplace_back([this, h, rule, body] {
        {
            std::unique_lock<std::mutex> wait(m_laterLock);
            if (m_wake.wait_for(wait, std::chrono::milliseconds(rule.nDelayMs),
                                [this] { return m_bClosing; })) {
                return;
            }
        }
        // A drop shuts the socket down; the reading loop then ends.
        AnswerNow(h, rule, body);
    });
    return true;
}

bool Connection::OnRequest(const InetHeader& h, const std::string& option,
                           const std::string& body) {
    switch (h.nCommand) {
        case peer::kLoadCommand:
            return OnLoad(h);
        case peer::kCallCommand:
            return Answer(h, CallAnswer(option.substr(0, option.find('\0')), body), body);
        case kRedirectCommand:
        case kRedirectNoTouchCommand:
            if (option.size() < 2) return SendError(h, peer::kUnknownCode, "redirect option");
            // The option: function (16 bits), target, and the bridge byte
            // when the client asks for the bridge.
            return Answer(
                h,
                RedirectAnswer(peer::Get16(reinterpret_cast<const uint8_t*>(option.data())),
                               option.size() >= 3 ? static_cast<uint8_t>(option[2]) : -1, body),
                body);
        case kSymbolCommand:
            return Answer(h, g_scenario.FunctionRule(kSymbolCommand), body);
        case kUpgradeTransferCommand: {
            Rule rule = g_scenario.FunctionRule(kUpgradeTransferCommand);
            std::string answer;
            if (rule.action != Rule::kFiles ||
                !UpgradeTransferAnswer(body, rule.bytes, rule.fault, &answer))
                return SendError(h, peer::kUnknownCode, "upgrade transfer");
            return Send(h, "", answer);
        }
        default:
            return SendError(h, peer::kUnknownCode, "unknown command");
    }
}

std::atomic<int> g_nChannelConnections{0};

// Writes the answer by the rule's pieces; false when the connection ends.
bool SendPieces(int fd, const std::string& bytes, const ChannelRule& rule) {
    size_t nFrom = 0;
    for (size_t nCut : rule.splits) {
        if (nCut <= nFrom || nCut >= bytes.size()) continue;
        if (!peer::SendAll(fd, bytes.data() + nFrom, nCut - nFrom)) return false;
        nFrom = nCut;
        if (rule.nPauseMs > 0) peer::SleepMs(rule.nPauseMs);
    }
    return peer::SendAll(fd, bytes.data() + nFrom, bytes.size() - nFrom);
}

// Records an answer in the answer journal: its 16-byte header and its body
// before compression.
void RecordAnswer(int nListener, const std::string& bytes, const std::string& body,
                  int nConnection) {
    g_session.answers.Record(nListener, bytes.substr(0, peer::kChannelAnswerHeader), "", body,
                             nConnection);
}

// The probe of the fastest-host search answered the host's way (Host::Probe):
// false when the connection is to end.
bool AnswerProbe(int fd, const Host& host, const peer::ChannelRequest& request, int nListener,
                 int nConnection) {
    if (host.nProbeDelayMs > 0) peer::SleepMs(host.nProbeDelayMs);
    if (host.probe == Host::kProbeNever) return true;
    ChannelRule rule = g_scenario.Channel().RuleFor(request.Function(), request.nReq);
    if (host.probe == Host::kProbeAnswer && rule.bClose) return false;
    if (host.probe == Host::kProbeAnswer && rule.bSilent) return true;
    if (host.probe != Host::kProbeAnswer) {
        // The probe's way goes before the rule's: one answer, always built.
        rule.bSilent = rule.bClose = rule.bTwice = false;
    }
    peer::ChannelAnswer answer;
    std::string bytes =
        ChannelAnswerBytes(rule, request, &g_scenario.Book(), &g_scenario.Login(), &answer);
    if (host.probe == Host::kProbeAnswer) {
        RecordAnswer(nListener, bytes, answer.body, nConnection);
        return SendPieces(fd, bytes, rule);
    }
    if (host.probe == Host::kProbeZero) {
        answer.body.clear();
        answer.bCompress = false;
        answer.nRawLength = -1;
        bytes = peer::BuildChannelAnswer(answer);
        RecordAnswer(nListener, bytes, "", nConnection);
        return peer::SendAll(fd, bytes.data(), bytes.size());
    }
    if (host.probe == Host::kProbeLong) {
        // More than the header announces, in the same write.
        bytes += std::string(peer::kChannelAnswerHeader, '\x55');
        RecordAnswer(nListener, bytes, bytes.substr(peer::kChannelAnswerHeader), nConnection);
        return peer::SendAll(fd, bytes.data(), bytes.size());
    }
    // kProbeShort: the header and half the body (of an empty body, not even
    // the whole header), then the end of the connection.
    const size_t nBody = bytes.size() - peer::kChannelAnswerHeader;
    const size_t nCut =
        nBody == 0 ? peer::kChannelAnswerHeader - 2 : peer::kChannelAnswerHeader + nBody / 2;
    bytes.resize(nCut);
    RecordAnswer(nListener, bytes,
                 nCut > peer::kChannelAnswerHeader ? bytes.substr(peer::kChannelAnswerHeader) : "",
                 nConnection);
    peer::SendAll(fd, bytes.data(), bytes.size());
    shutdown(fd, SHUT_WR);
    return false;
}

// A connection of a quote channel listener: requests one after another,
// each journalled and answered by its rule, the answers journalled too.
// nOrdinal: the connection's number at its listener, from 1.
void ServeChannel(int fd, int nListener, const Host& host, int nOrdinal) {
    const int nConnection = ++g_nChannelConnections;
    const bool bProbes = (host.probe != Host::kProbeAnswer || host.nProbeDelayMs > 0) &&
                         (host.nProbes < 0 || nOrdinal <= host.nProbes);
    for (;;) {
        peer::ChannelRequest request;
        if (!peer::ReadChannelRequest(fd, &request)) return;
        peer::NoteActivity();
        g_session.journal.Record(nListener, request.header, "", request.body, nConnection);
        if (bProbes && request.Function() == peer::kBaseDataFunction) {
            if (!AnswerProbe(fd, host, request, nListener, nConnection)) return;
            continue;
        }
        ChannelRule rule = g_scenario.Channel().RuleFor(request.Function(), request.nReq);
        // The intraday answers with their faults, which may end the
        // connection or leave the request unanswered too.
        if (!rule.bBody && !rule.bClose && !rule.bSilent)
            g_scenario.Intraday().Answer(request.body, &g_scenario.Book(), &rule);
        if (!rule.bBody && !rule.bClose && !rule.bSilent)
            g_scenario.ExRights().Answer(request.body, &rule);
        if (!rule.bBody && !rule.bClose && !rule.bSilent)
            g_scenario.F10().Answer(request.body, &rule);
        if (rule.bClose) return;
        if (rule.bSilent) continue;
        // The lists go before the quote book (a 4651 naming a listed
        // security is the lists').
        if (!rule.bBody && g_scenario.Lists().Answer(request.Function(), request.body, &rule.body))
            rule.bBody = true;
        if (!rule.hold.empty()) g_gates.Wait(rule.hold);
        if (rule.nDelayMs > 0) peer::SleepMs(rule.nDelayMs);
        peer::ChannelAnswer answer;
        std::string bytes =
            ChannelAnswerBytes(rule, request, &g_scenario.Book(), &g_scenario.Login(), &answer);
        RecordAnswer(nListener, bytes, answer.body, nConnection);
        if (!SendPieces(fd, bytes, rule)) return;
        if (host.bOnce) {
            // Let the answer go out before the close.
            shutdown(fd, SHUT_WR);
            char c;
            while (recv(fd, &c, 1, 0) > 0) {
            }
            return;
        }
    }
}

void Serve(int fd, int nListener) {
    int nDelayMs = 0, nOrdinal = 0;
    if (!g_scenario.Admit(static_cast<size_t>(nListener), &nDelayMs, &nOrdinal)) {
        // Reset at once: the client sees its connection refused.
        linger reset = {1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
        return;
    }
    // A slow host: the first requests wait unread.
    if (nDelayMs > 0) peer::SleepMs(nDelayMs);
    // Answers go out at once, as a quote server sends them.
    peer::SendAtOnce(fd);
    const Host host = g_scenario.Hosts()[static_cast<size_t>(nListener)];
    // A channel host serves the core's quote session too: its first packet
    // is of the engine's family (the channel's first byte is 0).
    uint8_t nFirst = 0;
    if (host.bChannel &&
        !(recv(fd, &nFirst, 1, MSG_PEEK) == 1 && (nFirst & 0x0F) == peer::kInetKind)) {
        ServeChannel(fd, nListener, host, nOrdinal);
        return;
    }
    Connection connection(fd, nListener);
    connection.Serve();
}

// The sessions a target names; under g_liveLock.
std::vector<Connection*> Targets(const std::string& target, std::string* pError) {
    std::vector<Connection*> out;
    int nListener = -1;
    if (target != "*" && target != "last") {
        nListener = g_scenario.FindHost(target);
        if (nListener < 0) {
            *pError = "no host " + target;
            return out;
        }
    }
    for (const auto& [nId, pConnection] : g_live) {
        if (!pConnection->IsSession()) continue;
        if (nListener >= 0 && pConnection->Listener() != nListener) continue;
        if (target == "last") out.clear();
        out.push_back(pConnection);
    }
    return out;
}

// "marketstep N" (defined with the market's clock); false without a market.
bool StepMarket(long nSteps);

std::string OnCommand(const std::string& line) {
    std::vector<std::string> words = SplitWords(line);
    std::string why;
    if (words.empty()) return "error empty command";
    const std::string& verb = words[0];
    if (verb == "call" || verb == "func" || verb == "host" || verb == "stock" || verb == "fault" ||
        verb == "servertime" || verb == "chan" || LoginScenario::Takes(verb) ||
        ListBook::Takes(verb) || IntradayBook::Takes(verb) || ExRightsBook::Takes(verb) ||
        F10Book::Takes(verb)) {
        return g_scenario.Apply(line, true, &why) ? "ok" : "error " + why;
    }
    if ((verb == "push" || verb == "drop") && words.size() >= 2) {
        uint16_t nCommand = 0;
        std::string data;
        if (verb == "push") {
            size_t nAt = line.find(words[1], line.find("push") + 4) + words[1].size();
            if (!BuildPushCommand(line.substr(nAt), &nCommand, &data, &why, &g_scenario.Book()))
                return "error " + why;
        }
        std::lock_guard<std::mutex> lock(g_liveLock);
        std::vector<Connection*> targets = Targets(words[1], &why);
        if (!why.empty()) return "error " + why;
        int nDone = 0;
        for (Connection* p : targets) {
            if (verb == "drop") {
                p->Drop();
                ++nDone;
            } else if (p->PushX7(nCommand, data)) {
                ++nDone;
            }
        }
        return "ok " + std::to_string(nDone);
    }
    if (verb == "release" && words.size() == 2) {
        g_gates.Release(words[1]);
        return "ok";
    }
    if (verb == "marketstep" && words.size() == 2) {
        long n = 0;
        if (!ParseLong(words[1], 1, MarketDay::kSecondsOfDay, &n)) return "error bad marketstep";
        return StepMarket(n) ? "ok" : "error no market";
    }
    if (verb == "hosts" && words.size() == 1) {
        std::string reply = "ok";
        for (const Host& h : g_scenario.Hosts())
            reply += " " + std::to_string(h.nCluster) + "." + std::to_string(h.nHost);
        return reply;
    }
    if (verb == "subscribed" && words.size() == 1) {
        std::string reply = "ok";
        for (const std::string& key : g_subscriptions.Keys())
            reply += " " + key;
        return reply;
    }
    if (verb == "stats" && words.size() == 2) {
        int nListener = g_scenario.FindHost(words[1]);
        if (nListener < 0) return "error no host " + words[1];
        Host h = g_scenario.Hosts()[static_cast<size_t>(nListener)];
        int nOpen = 0, nSessions = 0;
        std::lock_guard<std::mutex> lock(g_liveLock);
        for (const auto& [nId, pConnection] : g_live) {
            if (pConnection->Listener() != nListener) continue;
            ++nOpen;
            nSessions += pConnection->IsSession() ? 1 : 0;
        }
        return "ok accepted=" + std::to_string(h.nAccepted) +
               " refused=" + std::to_string(h.nRefused) + " open=" + std::to_string(nOpen) +
               " sessions=" + std::to_string(nSessions);
    }
    return "error unknown command " + line;
}

// The market mode's second steps on a thread of their own, until Stop.
class MarketClock {
public:
    MarketClock(std::unique_ptr<MarketWalk> pWalk, std::shared_ptr<MarketDay> pDay)
        : m_pWalk(std::move(pWalk)), m_pDay(std::move(pDay)) {}
    ~MarketClock() { Stop(); }

    // The walk at the pace of a start shared with other peers
    // (MarketPace.h); before Start.
    void SetStart(int64_t nStart) { m_pace.emplace(nStart); }
    void Start() {
        m_thread = std::thread([this] { Run(); });
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bStop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

    // The local date, YYYYMMDD.
    static uint32_t Today() {
        const time_t now = std::time(nullptr);
        tm local = {};
        localtime_r(&now, &local);
        return static_cast<uint32_t>((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 +
                                     local.tm_mday);
    }

    // The local time, seconds of the day.
    static int LocalClock() {
        const time_t now = std::time(nullptr);
        tm local = {};
        localtime_r(&now, &local);
        return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    }

    // The base data's host date and time: the local clock's.
    static std::string BaseTimeLine() {
        const time_t now = std::time(nullptr);
        tm local = {};
        localtime_r(&now, &local);
        char sz[64];
        std::snprintf(sz, sizeof(sz), "base date=%04d%02d%02d time=%02d%02d%02d",
                      local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min, local.tm_sec);
        return sz;
    }

    // N steps at once, the market's clock N seconds on ("marketstep N").
    void StepNow(long nSteps) {
        std::lock_guard<std::mutex> lock(m_lock);
        for (long i = 0; i < nSteps; ++i) {
            m_pWalk->Step();
            m_pDay->Record(*m_pWalk);
        }
        Publish();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            if (m_pace) {
                if (m_wake.wait_until(lock, m_pace->Next(), [this] { return m_bStop; })) return;
                const long nDue = m_pace->Take(peer::MarketPace::Clock::now());
                for (long i = 0; i < nDue; ++i) {
                    m_pWalk->Step();
                    m_pDay->Record(*m_pWalk);
                }
                if (nDue > 0) Publish();
                continue;
            }
            if (m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_bStop; })) return;
            m_pWalk->Step();
            m_pDay->Record(*m_pWalk);
            Publish();
        }
    }

    // Under m_lock: the walk's prices to the books.
    void Publish() {
        std::string why;
        // The book locks itself; the answers wait for the step only.
        for (const std::string& line : m_pWalk->StockLines())
            g_scenario.Apply(line, true, &why);
        g_scenario.Lists().SetMarket(m_pWalk->Lists(Today(), m_pDay->Clock()));
        g_scenario.Apply(BaseTimeLine(), true, &why);
    }

    std::unique_ptr<MarketWalk> m_pWalk;     // guarded by m_lock once started
    std::shared_ptr<MarketDay> m_pDay;       // locks itself
    std::optional<peer::MarketPace> m_pace;  // guarded by m_lock once started
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_bStop = false;  // guarded by m_lock
    std::thread m_thread;
};

// The clock of the market mode, while the peer runs; null without one.
std::atomic<MarketClock*> g_pMarketClock{nullptr};

bool StepMarket(long nSteps) {
    MarketClock* p = g_pMarketClock.load();
    if (p == nullptr) return false;
    p->StepNow(nSteps);
    return true;
}

// The market's lines and, when the scenario names no host, its clusters.
bool ApplyMarket(const MarketWalk& walk, const std::string& clientVersion, int nClock,
                 std::string* pWhy) {
    std::vector<std::string> lines = walk.ScenarioLines(clientVersion);
    if (lines.empty()) {
        *pWhy = "bad client version " + clientVersion;
        return false;
    }
    for (std::string& line : CompanyPageLines(walk))
        lines.push_back(std::move(line));
    if (g_scenario.Hosts().empty()) {
        for (const char* psz : {"cluster 100 hosts=2 channel", "cluster 101 channel", "cluster 200",
                                "cluster 300", "cluster 500", "cluster 501"})
            lines.push_back(psz);
    }
    lines.push_back(MarketClock::BaseTimeLine());
    for (const std::string& line : lines) {
        if (!g_scenario.Apply(line, false, pWhy)) {
            *pWhy = line.substr(0, line.find(' ', 10)) + ": " + *pWhy;
            return false;
        }
    }
    g_scenario.Lists().SetMarket(walk.Lists(MarketClock::Today(), nClock));
    std::vector<std::pair<int, std::string>> f10;
    for (const peer::MarketSecurity& s : walk.Securities())
        f10.emplace_back(s.nMarket, s.code);
    g_scenario.F10().SetMarket(std::move(f10));
    quotepeer::TheXmlBlocks().SetMarket(walk.Securities());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scenario, rows;
    bool bMarket = false;
    uint64_t nMarketSeed = MarketWalk::kDefaultSeed;
    int nMarketCount = MarketWalk::kDefaultCount;
    size_t nHspyBytes = 0;
    std::string clientVersion = "0";
    int nMarketClock = -1;      // -1: the local time
    int64_t nMarketStart = -1;  // --market-start; -1: a step every second from now
    peer::InetSessionFiles files;
    peer::ServerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        size_t nEq = arg.find('=');
        std::string key = arg.substr(0, nEq);
        std::string value = nEq == std::string::npos ? "" : arg.substr(nEq + 1);
        if (key == "--scenario")
            scenario = value;
        else if (key == "--rows")
            rows = value;
        else if (key == "--idle")
            options.nIdleSeconds = std::atoi(value.c_str());
        else if (key == "--market") {
            bMarket = true;
            if (nEq != std::string::npos) nMarketSeed = std::strtoull(value.c_str(), nullptr, 10);
        } else if (key == "--market-count")
            nMarketCount = std::atoi(value.c_str());
        else if (key == "--market-hspy-bytes")
            nHspyBytes = static_cast<size_t>(std::strtoull(value.c_str(), nullptr, 10));
        else if (key == "--client-version")
            clientVersion = value;
        else if (key == "--market-clock") {
            if (!MarketDay::ParseClock(value, &nMarketClock)) {
                std::fprintf(stderr, "quote_peer: bad option %s\n", arg.c_str());
                return 2;
            }
        } else if (key == "--market-start") {
            if (!peer::MarketPace::ParseStart(value, &nMarketStart)) {
                std::fprintf(stderr, "quote_peer: bad option %s\n", arg.c_str());
                return 2;
            }
        } else if (!peer::TakeSessionOption(key, value, &files, &g_session)) {
            std::fprintf(stderr, "quote_peer: bad option %s\n", arg.c_str());
            return 2;
        }
    }
    std::string why;
    if (!scenario.empty() && !g_scenario.LoadFile(scenario, &why)) {
        std::fprintf(stderr, "quote_peer: %s: %s\n", scenario.c_str(), why.c_str());
        return 2;
    }
    std::unique_ptr<MarketClock> pClock;
    if (bMarket) {
        auto pWalk = std::make_unique<MarketWalk>(nMarketSeed, nMarketCount);
        pWalk->SetHspyBytes(nHspyBytes);
        if (nMarketClock < 0) nMarketClock = MarketClock::LocalClock();
        if (!ApplyMarket(*pWalk, clientVersion, nMarketClock, &why)) {
            std::fprintf(stderr, "quote_peer: --market: %s\n", why.c_str());
            return 2;
        }
        // It runs until its standard input closes.
        options.nIdleSeconds = std::numeric_limits<int>::max();
        auto pDay = std::make_shared<MarketDay>(*pWalk, MarketClock::Today(), nMarketClock);
        g_scenario.Intraday().SetMarket(pDay);
        g_scenario.ExRights().SetMarket(pDay);
        pClock = std::make_unique<MarketClock>(std::move(pWalk), std::move(pDay));
        if (nMarketStart >= 0) pClock->SetStart(nMarketStart);
    }
    g_scenario.Finish();
    if (!peer::OpenSession("quote_peer", files, &g_session)) return 2;
    if (!g_rows.Open(rows)) {
        std::fprintf(stderr, "quote_peer: cannot write %s\n", rows.c_str());
        return 2;
    }
    // A test that stops reading our replies must not end us mid-command.
    signal(SIGPIPE, SIG_IGN);
    options.nListeners = static_cast<int>(g_scenario.Hosts().size());
    for (size_t i = 0; i < g_scenario.Hosts().size(); ++i) {
        if (g_scenario.Hosts()[i].bIPv6) options.ipv6Listeners.push_back(static_cast<int>(i));
        if (g_scenario.Hosts()[i].bClosed) options.closedListeners.push_back(static_cast<int>(i));
    }
    options.onCommand = OnCommand;
    if (pClock) {
        g_pMarketClock = pClock.get();
        pClock->Start();
    }
    int nStatus = peer::RunServer(options, [](int fd, int nListener) { Serve(fd, nListener); });
    g_pMarketClock = nullptr;
    if (pClock) pClock->Stop();
    // The walk stays for connections still answering; _exit ends them.
    std::fflush(stdout);
    _exit(nStatus);
}
