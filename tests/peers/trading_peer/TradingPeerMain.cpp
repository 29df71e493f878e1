// trading_peer: the trading server of family 14 that the trading stack's
// tests talk to (12-byte request headers, 16-byte answer headers). It prints
// the ports of its listeners (--listeners of them, one address-query
// listener, then the TLS listener of --tls) on its first output line and ends when its standard
// input closes or after the idle limit.
//
// Options (all "--name=value"):
//   --listeners=N        trading listeners (default 1)
//   --site=I,cur=C,max=M,flags=F,delay=D,size=88|89|93|8,mode=T,sw=ABC,
//          host=NAME,zlib,answer=0|1|2,starttls,wait=MS
//                        script of listener I ("*": all) for the load probes
//                        3000 (flags: bit 0 refused, bit 1 tunnel report;
//                        delay at body offset 89 with size 93) and 3010
//                        (delay in place of the flags, 0xFFFFFFFF refused;
//                        tunnel report from flags bit 1 at offset 89);
//                        answer picks the command of the family (3000, 3100,
//                        3130 or 3010, 3101, 3131); sw gives the three
//                        channel switches as digits; starttls turns a
//                        plain connection into the TLS of --tls after its
//                        load answer (a client switching to tunnel mode 3);
//                        wait delays the load answer
//   --journal=PATH       request journal (RequestJournal.h)
//   --keydir=DIR/        root and server keys (PeerKeys.h)
//   --packet-key=TEXT    the fixed Blowfish key of the trading model
//   --session=T,S,C,M,B,A,H
//                        key type, size index, session cipher, mode byte,
//                        digest before, digest after, hash type announced
//                        by step 3002 (default 0,2,9,0,0,0,7)
//   --caps=N             the capability flags of the 3002 answer (offset 30)
//   --scntr              3002 announces "Scntr" (3005 then has 586 bytes)
//   --info=normal|nosig|badsig|otherkey|zip|short40|tagbeyond
//                        the 3002 answer: otherkey signs the server key
//                        with a root ("other-root" of --keydir) that no
//                        client trusts
//   --exchange=normal|k600|sbeyond
//   --silent-heartbeat   heartbeats (3001) are read but never answered
//   --dicts=TABLE,LOGIN,AUX
//                        the dictionaries (XML form): the function table of
//                        type 0, the login dictionary of type 0, and the one
//                        that serves as login dictionary 1 and as the table of
//                        types 1 to 3 (default: the fixtures)
//   --account=UID,PASSWORD  the account the login accepts
//   --account-file=PATH  the same from a file of this user's that nobody
//                        else may read or write, so that the password is
//                        not on the command line (TradingPeerAccountFile.h)
//   --protect-key=TEXT   the IX protection key of protected fields
//   --login=normal|retcode|norows   the 3006 answer
//   --login-status=N     the status word of the 3006 answer
//   --nested=sets|negative|broken   a login of function 98 is answered
//                        with one nested data set per row (structures 101,
//                        113, 149, 909, 1123 and 5001); negative: the 909 set
//                        has a negative return number; broken: the last
//                        row's set cannot be opened
//   --dictinfo=inline|download   3007 carries the dictionaries or section 39
//   --piece=N            piece size of 3014 (default 1024)
//   --download=normal|baddigest|huge   3014: as it is; another digest from
//                        the second piece on; a total over 16 MiB
//   --paged=ROWS,pid|count[,total=T]   rows of the paged query 1122 (pages of
//                        200) with "P" identifiers or counted; the total
//                        reported (count) defaults to ROWS
//   --rows=N             rows of the 20-field call 1200 (default 50)
//   --error-flags=N      the flags byte of 4200 answers (default 0)
//   --fail=ID:code|ID:number|ID:error=CODE
//                        function ID answers with a negative return code,
//                        a negative return number, or an error answer
//                        (4200) of CODE with kFailText (repeatable)
//   --late=ID:MS         the next call of function ID not yet delayed is
//                        answered MS milliseconds after it came, while the
//                        connection goes on serving (a later request
//                        overtakes it; on the TLS listener the connection
//                        waits); each option delays one call, in order
//   --timeout=ID         function ID is answered with the centre's time-out:
//                        the error answer (4200) of code -100 with the
//                        text "T" (the pair "T"/-100)
//   --norows=ID          function ID succeeds without rows
//   --empty=ID:FIELD     field FIELD of every row of function ID is empty
//   --echo-code=ID:CODE  field 140 of every row of function ID names CODE
//                        (the last five repeatable; --late, --norows,
//                        --empty and --echo-code act on every function,
//                        --fail and --timeout before them)
//   --logout-after=N     the centre ends a session after N answered calls:
//                        once the N-th call (3013 or 4000, of any function,
//                        answered late or refused alike) of a connection is
//                        answered, the connection closes, as a centre
//                        logging the session out does; the login, the
//                        dictionaries and heartbeats are not counted
//
// Login 3006 reads the request with the login dictionary of type 0 and checks
// the account (protected fields deciphered with the IX protection key); 3007
// and 3014 hand out the function dictionaries; 3013 (simple) and 4000
// (function) calls answer 112 (cache fields), 1122 (paged), 908, 116
// (logout), 106 (password change), 1200 (N rows of the request's 20 values)
// and echo the request's fields for any other function of the dictionary; a
// function without structure is answered with 4200. 1210 and 1220 answer
// wide rows and a refusal holding '%' (TradingPeerMix.h).
//
// The command "drop" on standard input cuts every trading connection being
// served, as a centre losing its links does, and answers "ok N" with their
// number; the client's next connection is served as ever.
//
// A request with command 4300, 4302 or 4305 (which no client sends) makes the
// peer send that unsolicited packet; with the body "short" cut to 8 bytes,
// and a 4302 with the body "rows" carries one row of the answer 1201.
//   --query=56|34|other|huge, --query-port=N
//                        the address-query listener (AddressQuery.h)
//   --tls=CERT.pem,KEY.pem
//                        one more listener, after the address-query one, that
//                        speaks the same over TLS (tunnel mode 3) with the
//                        script of listener 0
//   --idle=SECONDS
//   --market[=SEED]      the market mode (TradingPeerMarket.h): a demo
//                        trading centre with one demo customer from the seed
//                        (default 58), over quote_peer's market of that seed;
//                        the market dictionaries unless --dicts is given
//   --market-risk=0|1|3|T   the suitability check's answer (default 1)
//   --login-rows=FILE    (market mode) the accepted login's 100 answer from
//                        FILE: its rows as field tables, its return code,
//                        return number and message (TradingPeerLoginRows.h)
//   --holding-rows=N     the holdings list (1114) of N rows, the positions
//                        repeated (TradingPeerOrders.h)
//   --bank-async=K       bank balances (904) come on the K-th poll (0: never)
//                        The market mode also answers the order-entry
//                        functions 102, 1114, 110 and 1386
//                        (TradingPeerOrders.h), the security lookup's 178
//                        and 1124 (TradingPeerLookup.h), and takes orders
//                        by 202, 204 and 1384 into its book
//                        (TradingPeerBook.h), the query pages'
//                        functions (TradingPeerQueries.h), the cost price
//                        1128 (TradingPeerRowActions.h) and the margin
//                        panels' 3200, 3258 and 3218 (TradingPeerPanels.h)
//   --dual=CODE          178 answers CODE in Shenzhen and in Shanghai
//   --risk=CODE:FLAG:TEXT   1124 gives CODE the risk flag and disclosure
//                        text (the last two repeatable)
//   --fills[=HH:MM:SS]   (market mode) the book fills its orders on
//                        quote_peer's walk of the market's seed
//                        (TradingPeerBook.h), its clock
//                        starting at that time of day (default: the local
//                        time) and moving a step every second; funds,
//                        positions (104, 1114, 110, 1386), quotes (102), the
//                        day's orders and fills (1100, 1102, 1110) follow.
//                        Off by default: the demo funds, positions and open
//                        orders stay as they start. The command
//                        "marketstep N" on standard input takes N steps at
//                        once: "ok"
//   --demo-state=PATH    (market mode) the demo account of the run
//                        command: fills as --fills (its clock from
//                        --fills, else the local time) with the demo
//                        account's rules (TradingPeerBook.h: fills at the
//                        ask and the bid, what resting orders hold frozen),
//                        the state kept in PATH after every change and read
//                        back at start (TradingPeerDemoState.h): the same
//                        day goes on as it was left, another day starts
//                        from the positions of the last; without PATH, or
//                        with a file that cannot be read (then kept as
//                        PATH.broken, the reason on standard error), a
//                        fresh account with orders and fills of its own
//   --date=YYYYMMDD      the demo account's day (default: the local date)
//   --market-start=SECONDS  the book's walk at the step of the whole seconds
//                        since that time, as quote_peer's of the same start
//                        (common/MarketPace.h): the centre's prices are the
//                        quote list's; default: a step every second from the
//                        peer's start
//   --refuse=ID:TEXT     the book refuses every order of function ID with
//                        TEXT as the reason (repeatable, one per function)
//   --risk-text=TEXT     the product-risk check (198) asks to show TEXT first
//   --query-refuse=ID:TEXT, --query-total=ID:N, --query-rows=ID:N,
//   --holders-extra      the query pages' scenarios (TradingPeerQueries.h)
//   --new-shares=N, --batch-refuse=N:TEXT, --batch-timeout=N   the new-share
//                        list and the query pages' batches (TradingPeerCredit.h)
//   --cancel-refuse=N:TEXT, --cancel-orders=N, --cancel-filled=N, --cancel-keep
//                        the day's orders and their cancels
//                        (TradingPeerCancel.h)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "crypto/pki/Pki.h"
#include "crypto/symmetric/SessionRender.h"
#include "data/ix/IXCodec.h"
#include "tests/peers/common/AddressQuery.h"
#include "tests/peers/common/BodyCoder.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/MarketPace.h"
#include "tests/peers/common/PeerKeys.h"
#include "tests/peers/common/PeerServer.h"
#include "tests/peers/common/RequestJournal.h"
#include "tests/peers/common/TagArea.h"
#include "tests/peers/quote_peer/QuotePeerMarketDay.h"
#include "tests/peers/trading_peer/TradingPeerAccount.h"
#include "tests/peers/trading_peer/TradingPeerAccountFile.h"
#include "tests/peers/trading_peer/TradingPeerBank.h"
#include "tests/peers/trading_peer/TradingPeerBook.h"
#include "tests/peers/trading_peer/TradingPeerCalls.h"
#include "tests/peers/trading_peer/TradingPeerCancel.h"
#include "tests/peers/trading_peer/TradingPeerCredit.h"
#include "tests/peers/trading_peer/TradingPeerData.h"
#include "tests/peers/trading_peer/TradingPeerDemoState.h"
#include "tests/peers/trading_peer/TradingPeerLoginRows.h"
#include "tests/peers/trading_peer/TradingPeerLookup.h"
#include "tests/peers/trading_peer/TradingPeerMarket.h"
#include "tests/peers/trading_peer/TradingPeerMix.h"
#include "tests/peers/trading_peer/TradingPeerOrders.h"
#include "tests/peers/trading_peer/TradingPeerPanels.h"
#include "tests/peers/trading_peer/TradingPeerQueries.h"
#include "tests/peers/trading_peer/TradingPeerRowActions.h"

namespace {

using namespace tradingpeer;
using peer::F14Request;

constexpr size_t kSessionParams = 7;
constexpr size_t kMaxLength = 0xFFFF;

struct Site {
    uint32_t nCur = 10;
    uint32_t nMax = 100;
    uint32_t nFlags = 0;
    uint32_t nDelay = 0;
    size_t nSize = 89;
    uint32_t nMode = 0;
    std::string switches = std::string(3, '\0');
    std::string host;
    bool bZlib = false;
    int nAnswer = 0;
    bool bStartTls = false;
    int nWaitMs = 0;  // before the load answer
};

struct Config {
    int nListeners = 1;
    std::vector<Site> sites;
    std::string packetKey;
    BYTE abSession[kSessionParams] = {0, peer::kDefaultKeySizeIndex, 9, 0, 0, 0, 7};
    uint16_t nCaps = 0;
    bool bScntr = false;
    bool bSilentHeartBeat = false;
    std::string info = "normal";
    std::string exchange = "normal";
    std::string query = "56";
    int nQueryPort = 7709;
    unsigned short nQueryListenerPort = 0;
    peer::KeyPair root;
    peer::KeyPair otherRoot;  // loaded for --info=otherkey only
    peer::KeyPair server;
    SSL_CTX* pTls = nullptr;  // the TLS listener's, when there is one
    PeerDict table;           // function table of type 0
    PeerDict login;           // login dictionary of type 0
    PeerDict aux;             // login dictionary 1, table of types 1 to 3
    std::string account = kAccount;
    std::string loginMode = "normal";
    std::string nested;  // the 98 answer's nested sets: "", sets, negative or broken
    uint32_t nLoginStatus = 0;
    std::string dictInfo = "inline";
    size_t nPiece = 1024;
    std::string download = "normal";
    int nPagedRows = 450;
    bool bPagedById = true;
    int nPagedTotal = -1;
    int nRows = 50;
    std::map<uint16_t, std::string> failures;  // function ID -> "code" or "number"
    uint8_t nErrorFlags = 0;                   // flags byte of 4200 answers
    bool bMarket = false;
    DemoCustomer customer;                // of the market mode, made before serving
    std::unique_ptr<DemoCentre> pCentre;  // the same, with its market
    int nHoldingRows = 0;                 // --holding-rows
    MarketOptions market;
    std::optional<LoginRows> loginRows;  // --login-rows
    std::set<uint16_t> timeouts;         // --timeout
    int nLogoutAfter = 0;                // --logout-after; 0: sessions last
    RowScenario rowScenario;             // --norows, --empty, --echo-code
    LookupScenario lookup;               // --dual, --risk
    QueryScenario queries;  // --query-refuse, --query-total, --query-rows, --holders-extra

    // The orders taken on the market mode's centre, and --refuse.
    std::unique_ptr<DemoBook> pBook;
    int nFillClock = -2;  // --fills: the clock's start; -1 the local time, -2 off
    std::map<uint16_t, std::string> refusals;
    std::string riskText;  // --risk-text
    // The new-share list and the batches' orders (TradingPeerCredit.h).
    CreditScenario credit;
    std::unique_ptr<DemoCredit> pCredit;
    // The day's orders with their cancels; the --cancel-... options.
    std::unique_ptr<DemoDayOrders> pDayOrders;
    CancelScenario cancels;
};

// --late: the delays still to come per function, in order.
std::mutex g_lateLock;
std::map<uint16_t, std::deque<int>> g_late;  // guarded by g_lateLock

// The delay of this call of the function (0: none).
int TakeLate(uint16_t nFunction) {
    std::lock_guard<std::mutex> lock(g_lateLock);
    auto it = g_late.find(nFunction);
    if (it == g_late.end() || it->second.empty()) return 0;
    const int nMs = it->second.front();
    it->second.pop_front();
    return nMs;
}

// The password the login accepts; function 106 changes it.
std::mutex g_passwordLock;
std::string g_password = kPassword;  // guarded by g_passwordLock

std::string Password() {
    std::lock_guard<std::mutex> lock(g_passwordLock);
    return g_password;
}

Config g_config;
peer::RequestJournal g_journal;

// The sockets of the trading connections being served, for "drop".
std::mutex g_liveLock;
std::set<int> g_live;  // guarded by g_liveLock

// A served trading connection's socket listed while it is served. The frame
// closes the socket only after this is gone, so a listed number is never a
// newer connection's.
class LiveSocket {
public:
    explicit LiveSocket(int fd) : m_fd(fd) {
        std::lock_guard<std::mutex> lock(g_liveLock);
        g_live.insert(fd);
    }
    ~LiveSocket() {
        std::lock_guard<std::mutex> lock(g_liveLock);
        g_live.erase(m_fd);
    }
    LiveSocket(const LiveSocket&) = delete;
    LiveSocket& operator=(const LiveSocket&) = delete;

private:
    int m_fd;
};

std::string RandomText(size_t n) {
    static const char kChars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::random_device device;
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text.push_back(kChars[device() % 62]);
    return text;
}

std::string U32(uint32_t n) {
    std::string s;
    peer::Append32(&s, n);
    return s;
}

std::string Padded(const std::string& text, size_t n) {
    std::string s = text.substr(0, n);
    s.resize(n, '\0');
    return s;
}

// A market rule record: market, name, code prefix, kind and two rule bytes.
std::string MarketRule(uint8_t nMarket, const std::string& name, const std::string& prefix,
                       uint16_t nKind, uint8_t nRule1, uint8_t nRule2) {
    std::string r(kRecordSize, '\0');
    r[0] = static_cast<char>(nMarket);
    r.replace(1, 17, Padded(name, 17));
    r.replace(18, 8, Padded(prefix, 8));
    peer::Put16(reinterpret_cast<uint8_t*>(r.data()) + 26, nKind);
    r[38] = static_cast<char>(nRule1);
    r[39] = static_cast<char>(nRule2);
    return r;
}

// The bytes of one connection: the socket itself, or a TLS session over it
// (the secure tunnel of tunnel mode 3).
class Stream {
public:
    explicit Stream(int fd) : m_fd(fd) {}
    ~Stream() {
        if (m_pSsl != nullptr) {
            SSL_shutdown(m_pSsl);
            SSL_free(m_pSsl);
            ERR_clear_error();
        }
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // False when the handshake fails (the client refused the certificate).
    bool AcceptTls(SSL_CTX* pContext) {
        m_pSsl = SSL_new(pContext);
        if (m_pSsl == nullptr) return false;
        SSL_set_fd(m_pSsl, m_fd);
        return SSL_accept(m_pSsl) == 1;
    }
    bool IsTls() const { return m_pSsl != nullptr; }
    bool Read(void* pBuffer, size_t nLength) {
        if (m_pSsl == nullptr) return peer::RecvAll(m_fd, pBuffer, nLength);
        char* p = static_cast<char*>(pBuffer);
        while (nLength > 0) {
            size_t nRead = 0;
            if (SSL_read_ex(m_pSsl, p, nLength, &nRead) != 1) return false;
            p += nRead;
            nLength -= nRead;
        }
        peer::NoteActivity();
        return true;
    }
    bool Write(const std::string& data) {
        if (m_pSsl == nullptr) return peer::SendAll(m_fd, data.data(), data.size());
        size_t nWritten = 0;
        return data.empty() || SSL_write_ex(m_pSsl, data.data(), data.size(), &nWritten) == 1;
    }

private:
    int m_fd;
    SSL* m_pSsl = nullptr;  // owned
};

class Connection {
public:
    Connection(Stream* pStream, int nListener) : m_pStream(pStream), m_nListener(nListener) {
        if (!g_config.packetKey.empty()) m_coder.SetPacketKey(g_config.packetKey);
    }
    ~Connection() {
        for (std::thread& t : m_late)
            t.join();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    void Serve();

private:
    // An answer of the request's transaction; the body is coded with the
    // header's zlib bit and cipher.
    bool Send(const F14Request& request, uint16_t nCommand, const std::string& body,
              bool bZlib = false, int nCipher = 0);
    // A body whose whole 8-byte units (of its length) are Blowfish-enciphered
    // by the packet key, with cipher bits 0: the client deciphers it itself.
    bool SendPacketKeyed(const F14Request& request, const std::string& body);
    bool SendError(const F14Request& request, int32_t nCode, const std::string& text);
    // An answer coded as its request was (compressed, and under the session
    // cipher or the packet key when the request used them and they are set).
    bool Reply(const F14Request& request, uint16_t nCommand, const std::string& body);
    bool OnLoad(const F14Request& h);
    bool OnServerInfo(const F14Request& h, const std::string& body);
    bool OnKeyExchange(const F14Request& h, const std::string& option, const std::string& body);
    bool SendUnsolicited(uint16_t nCommand, const std::string& request);
    bool OnLogin(const F14Request& h, const std::string& option, const std::string& body);
    bool OnDictInfo(const F14Request& h, const std::string& body);
    bool OnDictData(const F14Request& h, const std::string& body);
    bool OnCall(const F14Request& h, const std::string& option, const std::string& body);
    // The rows and summary of function nFunction's answer.
    void AnswerFunction(uint16_t nFunction, RequestSet* pRequest,
                        std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary);

    Stream* m_pStream;  // not owned
    int m_nListener;
    // The coder and the stream's writing, shared with the late answers'
    // threads (an answer sends an error answer of its own when too large).
    std::recursive_mutex m_sendLock;
    peer::BodyCoder m_coder;          // guarded by m_sendLock
    std::vector<std::thread> m_late;  // the late answers, joined at the end
    std::string m_uid;                // of the login on this connection
    int m_nCalls = 0;                 // calls answered, for --logout-after
    // The last answer of the 20-field call (1200), a function of its request
    // text alone: a client sending the same call again is not kept waiting
    // on the server writing the same 50 rows.
    std::string m_lastCallText, m_lastCallAnswer;
};

// The data set of a request body: u32 length L (with the text's NUL), then L
// bytes. False when the length runs past the body.
bool RequestText(const std::string& body, std::string* pText) {
    if (body.size() < 4) return false;
    const size_t nLength = peer::Get32(reinterpret_cast<const uint8_t*>(body.data()));
    if (nLength > body.size() - 4) return false;
    *pText = body.substr(4, nLength);
    return true;
}

// The dictionary of a function type: the login dictionaries for the login
// and the simple call's types 0 and 1, the table otherwise; none above 3.
const PeerDict* DictOf(int nType, bool bLoginDicts) {
    if (nType == 0) return bLoginDicts ? &g_config.login : &g_config.table;
    if (nType >= 1 && nType <= 3) return &g_config.aux;
    return nullptr;
}

// Row r of the paged query: numbers in the LONG and DOUBLE columns (every
// fourth from the first and from the third), texts elsewhere.
std::map<WORD, std::string> PagedRow(int r) {
    std::map<WORD, std::string> row;
    for (int c = 0; c < 20; ++c) {
        std::string value;
        if (c % 4 == 0) {
            value = std::to_string(r * 100 + c);
        } else if (c % 4 == 2) {
            value = std::to_string(r) + "." + std::to_string(c);
        } else {
            value = "r";
            value += std::to_string(r);
            value += 'c';
            value += std::to_string(c);
        }
        row[static_cast<WORD>(2001 + c)] = value;
    }
    return row;
}

std::string Section(const std::string& text) {
    return text + '\0';
}

bool Connection::Send(const F14Request& request, uint16_t nCommand, const std::string& body,
                      bool bZlib, int nCipher) {
    std::lock_guard<std::recursive_mutex> lock(m_sendLock);
    peer::F14Answer h;
    h.nTransId = request.nTransId;
    h.nCommand = nCommand;
    h.bZlib = bZlib;
    h.nCipher = static_cast<uint8_t>(nCipher);
    std::string packed;
    if (!m_coder.Encode(body, bZlib ? peer::kZlib : 0, nCipher, &packed)) return false;
    if (packed.size() > kMaxLength || body.size() > kMaxLength) {
        return nCommand != peer::kF14ErrorCommand && SendError(request, -1, "answer too large");
    }
    h.nRaw = static_cast<uint16_t>(body.size());
    h.nPacked = static_cast<uint16_t>(packed.size());
    std::string packet = peer::F14AnswerPacket(h, packed);
    return m_pStream->Write(packet);
}

bool Connection::SendPacketKeyed(const F14Request& request, const std::string& body) {
    std::lock_guard<std::recursive_mutex> lock(m_sendLock);
    std::string coded = body;
    if (!m_coder.PacketEncryptUnits(&coded)) return false;
    peer::F14Answer h;
    h.nTransId = request.nTransId;
    h.nCommand = request.nCommand;
    h.nRaw = h.nPacked = static_cast<uint16_t>(coded.size());
    std::string packet = peer::F14AnswerPacket(h, coded);
    return m_pStream->Write(packet);
}

bool Connection::SendError(const F14Request& request, int32_t nCode, const std::string& text) {
    // Flags byte, then the code at body offset 16 and the text at 22.
    std::string body(16, '\0');
    body[0] = static_cast<char>(g_config.nErrorFlags);
    peer::Append32(&body, static_cast<uint32_t>(nCode));
    body.append(2, '\0');
    body += text;
    body.push_back('\0');
    return Send(request, peer::kF14ErrorCommand, body);
}

bool Connection::Reply(const F14Request& request, uint16_t nCommand, const std::string& body) {
    std::lock_guard<std::recursive_mutex> lock(m_sendLock);
    int nCipher = 0;
    if ((request.nCipher == peer::kCipherSession && m_coder.HasSession()) ||
        (request.nCipher == peer::kCipherBlowfish && m_coder.HasPacketKey())) {
        nCipher = request.nCipher;
    }
    return Send(request, nCommand, body, request.bZlib, nCipher);
}

bool Connection::OnLoad(const F14Request& h) {
    const Site& site = g_config.sites[static_cast<size_t>(m_nListener)];
    if (site.nWaitMs > 0) peer::SleepMs(site.nWaitMs);
    const bool bBranch = h.nCommand == kBranchLoadCommand;
    const uint16_t* pCommands = bBranch ? kBranchLoadAnswers : kSiteLoadAnswers;
    std::string body = U32(site.nCur) + U32(site.nMax);
    if (bBranch) {
        body += U32(site.nDelay);
    } else {
        body += U32(site.nFlags);
    }
    // Answer details: u32, 16 bytes, u16, 16 bytes.
    body += U32(0x01020304) + Padded("details-a", 16) + std::string("\x05\x06", 2) +
            Padded("details-b", 16);
    body += Padded(site.host, kTunnelHostSize);
    body += U32(site.nMode);
    body += site.switches;
    if (bBranch) {
        body += U32(site.nFlags & 2 ? 1 : 0);
    } else {
        body += U32(site.nDelay);
    }
    if (site.nSize <= body.size()) body.resize(site.nSize);
    if (!Send(h, pCommands[std::clamp(site.nAnswer, 0, 2)], body, site.bZlib)) return false;
    if (site.bStartTls && g_config.pTls != nullptr && !m_pStream->IsTls())
        return m_pStream->AcceptTls(g_config.pTls);
    return true;
}

bool Connection::OnServerInfo(const F14Request& h, const std::string& body) {
    // 72 bytes for protocol version 1, else 92 + the tag area its length names.
    if (body.size() != kInfoShortRequest) {
        std::map<uint8_t, std::string> tags;
        if (body.size() < kInfoRequestFixed ||
            peer::Get32(reinterpret_cast<const uint8_t*>(body.data()) + 88) !=
                body.size() - kInfoRequestFixed ||
            !peer::ParseTagArea(body.substr(kInfoRequestFixed), &tags)) {
            return SendError(h, -1, "server information request");
        }
    }
    const BYTE* p = g_config.abSession;
    std::string answer = std::string("\x7f\x00\x00\x01", 4);
    peer::Append16(&answer, kBranchId);
    answer += Padded(kServerName, 11);
    answer.push_back(2);  // address lookup mode: ask tag 3's endpoint
    answer.push_back(2);
    answer.append(5, '\0');
    answer.push_back(0);
    answer.push_back(static_cast<char>(p[1]));
    answer.push_back(static_cast<char>(p[2]));
    answer.push_back(static_cast<char>(p[3]));
    answer.push_back(
        static_cast<char>((p[4] ? 1 : 0) | (p[5] ? 2 : 0) | (g_config.bScntr ? 4 : 0)));
    answer.push_back(static_cast<char>(p[6]));
    peer::Append16(&answer, g_config.nCaps);
    peer::Append32(&answer, kConfigValue2);
    peer::Append32(&answer, kSessionValue);

    const std::string serverKey = g_config.server.PublicBlob();
    std::string sign = peer::SignByRoot(
        g_config.info == "otherkey" ? g_config.otherRoot : g_config.root, serverKey);
    if (g_config.info == "badsig" && !sign.empty()) sign[sign.size() / 2] ^= 0x01;
    std::string siteList = Padded("site-1", kRecordSize) + Padded("site-2", kRecordSize);
    std::string nameList = std::string("\x01\x00", 2) + Padded("name-1", kNameRecordSize - 2);
    std::string rules = MarketRule(1, "SH", "60", 1, 3, 4) + MarketRule(1, "SH A", "600", 2, 5, 6) +
                        MarketRule(2, "ONE", "60000001", 3, 7, 8);
    std::string address(16, '\0');
    address[12] = 127;
    address[15] = 1;
    peer::Append16(&address, 4321);
    peer::TagSections tags = {
        {3, "127.0.0.1," + std::to_string(g_config.nQueryListenerPort)},
        {4, siteList},
        {5, nameList},
        {6, serverKey},
        {7, rules},
        {8, std::string("config-1\0", 9)},
        {9, std::string("config-2\0", 9)},
        {10, std::string("config-3\0", 9)},
        {14, "extra server data"},
        {22, "server notice"},
        {24, kServiceDescription},
        {30, U32(static_cast<uint32_t>(std::time(nullptr))) + U32(0)},
        {31, U32(31)},
        {32, U32(32)},
        {33, U32(936)},
        {34, U32(936)},
        {42, std::string(1, static_cast<char>(p[0]))},
        {45, U32(45)},
        {46, U32(46)},
        {47, U32(47)},
        {48, address},
    };
    if (g_config.info != "nosig") tags.push_back({29, sign});
    if (g_config.info == "zip") tags.push_back({28, peer::StoredZip({{"patch.txt", "patched"}})});
    std::string area = peer::BuildTagArea(tags);
    peer::Append32(&answer,
                   static_cast<uint32_t>(area.size() + (g_config.info == "tagbeyond" ? 64 : 0)));
    answer += area;
    if (g_config.info == "short40") answer.resize(40);
    return SendPacketKeyed(h, answer);
}

bool Connection::OnKeyExchange(const F14Request& h, const std::string& option,
                               const std::string& body) {
    const bool bExtended = g_config.bScntr && (g_config.nCaps & kCapExtendedKeyBody) != 0;
    const size_t nExpected = !g_config.bScntr ? kKeyRequestPlain : kKeyRequestScntr;
    std::map<uint8_t, std::string> tags;
    bool bGood = option.size() == 2 && body.size() >= nExpected;
    if (bGood && bExtended) {
        bGood = peer::Get32(reinterpret_cast<const uint8_t*>(body.data()) + kKeyRequestScntr) ==
                    body.size() - kKeyRequestExtended &&
                peer::ParseTagArea(body.substr(kKeyRequestExtended), &tags);
    } else if (bGood) {
        bGood = body.size() == nExpected;
    }
    if (!bGood) return SendError(h, -1, "key exchange request");
    const uint32_t nFlags = peer::Get32(reinterpret_cast<const uint8_t*>(body.data()) + 16);
    const size_t nKey = peer::Get16(reinterpret_cast<const uint8_t*>(body.data()) + 20);
    std::string sealedKey;
    if (nFlags & 1) {
        if (nKey == 0 || nKey > kKeyBlockSize) return SendError(h, -1, "key block");
        std::string key = body.substr(22, nKey);
        if (!m_coder.PacketDecryptUnits(&key)) return false;
        auto it = tags.find(3);
        if (it != tags.end() && it->second.find_first_not_of('\0') != std::string::npos &&
            !PkiCheckSealedDigest(reinterpret_cast<const BYTE*>(key.data()),
                                  static_cast<int>(key.size()),
                                  reinterpret_cast<const BYTE*>(it->second.data()),
                                  static_cast<int>(it->second.size()), g_config.server.nType,
                                  reinterpret_cast<const BYTE*>(g_config.server.privateArea.data()),
                                  peer::kSignHashType, FALSE)) {
            return SendError(h, -1, "sealed digest");
        }
        const BYTE* p = g_config.abSession;
        const std::string sessionKey =
            RandomText(static_cast<size_t>(TSessionRender::GetKeyLength(p[2], p[1])));
        std::string clientKey = key;
        clientKey.resize(kPkiPublicBlobArea, '\0');
        sealedKey = sessionKey;
        sealedKey.resize(kKeyBlockSize, '\0');
        int n = PkiPublicEncrypt(g_config.server.nType, reinterpret_cast<BYTE*>(sealedKey.data()),
                                 static_cast<int>(sessionKey.size()), kKeyBlockSize,
                                 reinterpret_cast<const BYTE*>(clientKey.data()));
        if (n <= 0) return SendError(h, -1, "session key");
        sealedKey.resize(static_cast<size_t>(n));
        m_coder.SetSession(p[2], sessionKey, p[4] != 0, p[5] != 0, p[6]);
    }
    // K, the key material in a 516-byte field, S and the dictionary sections.
    const bool bSecondForm = (g_config.nCaps & kCapSecondDictionaries) != 0;
    std::string answer;
    peer::Append16(&answer,
                   static_cast<uint16_t>(g_config.exchange == "k600" ? 600 : sealedKey.size()));
    answer += Padded(sealedKey, kKeyBlockSize);
    // Section 15 is type 0's either way; with bit 11 it also goes as 35, and
    // type 1's goes as 36 in place of 18.
    peer::TagSections dictSections = {{15, g_config.login.binary}};
    if (bSecondForm) {
        dictSections.push_back({35, g_config.login.binary});
        dictSections.push_back({36, g_config.aux.binary});
    } else {
        dictSections.push_back({18, g_config.aux.binary});
    }
    std::string sections = peer::BuildTagArea(dictSections);
    peer::Append32(&answer, static_cast<uint32_t>(sections.size() +
                                                  (g_config.exchange == "sbeyond" ? 100 : 0)));
    answer += sections;
    return SendPacketKeyed(h, answer);
}

// A packet of no transaction (id 0): the server's own notice (4305), pushed
// job answer (4302) or tagged message (4300); short ones end before their
// fields do.
bool Connection::SendUnsolicited(uint16_t nCommand, const std::string& request) {
    const bool bShort = request == "short";
    std::string body;
    if (nCommand == kNoticePush) {
        body.assign(5, '\0');
        body[0] = 1;
        body += U32(0x55667788) + U32(0x11223344);  // 64-bit value at 5
        body += U32(13);
        peer::Append16(&body, 17);
        body += U32(19) + U32(23) + U32(27);
        peer::Append16(&body, 31);
        peer::Append16(&body, 33);
        body += Padded(kNoticeText, 13);
    } else if (nCommand == kJobPush) {
        // The answer head, then the answer block at 26: return code and an
        // empty data set.
        body.assign(26, '\0');
        if (request == "rows") {
            // Function type 0, the answer structure 1201 and one row of it.
            peer::Put16(reinterpret_cast<uint8_t*>(body.data()) + 1, 1201);
            const std::string set =
                AnswerSet(*g_config.table.pDict, 1201, 0x11, {{{2001, "pushed"}}}, Summary());
            body += U32(static_cast<uint32_t>(set.size() + 1)) + set + '\0';
        } else {
            body += U32(0) + U32(0);
        }
    } else {
        std::string area = peer::BuildTagArea({{0, std::string(kTaggedText) + '\0'}});
        body = U32(0) + U32(0) + U32(0) + U32(static_cast<uint32_t>(area.size())) + area;
    }
    if (bShort) body.resize(kShortPush);
    F14Request none;
    none.nTransId = 0;
    return Send(none, nCommand, body);
}

// The login answer of function 98 with its results as nested data sets,
// one per row, by the structures the client files them under.
std::string NestedLoginSet(DWORD dwRequestOpt, const std::map<WORD, std::string>& firstRow,
                           const Summary& summary) {
    const std::string uid = firstRow.at(120), branch = std::to_string(kBranchId);
    std::vector<NestedSet> sets = {
        {101, {{{120, uid}, {122, kCustomerName}, {1212, branch}}}},
        {113, {{{120, uid}, {1212, branch}, {121, kCacheValue}}}},
        {149,
         {{{120, uid}, {122, kCustomerName}, {1212, branch}},
          {{120, kSubAccount}, {122, kSubName}, {1212, "8"}}}},
        {909, {{{120, uid}, {121, kBankValue}}}},
        {1123, {{{2001, "1"}, {2002, "holder"}}}},
        {5001, {{{120, uid}}}},
    };
    if (g_config.nested == "negative") {
        sets[3].rows.clear();
        sets[3].nReturnNo = kNestedFailNo;
        sets[3].message = kNestedFailText;
    }
    return NestedAnswerSet(*g_config.login.pDict, *g_config.table.pDict, 99, dwRequestOpt, firstRow,
                           sets, summary, g_config.nested == "broken");
}

bool Connection::OnLogin(const F14Request& h, const std::string& option, const std::string& body) {
    // Option block: start-up time, branch, function type at 6, function ID
    // at 7, ...; the body: the data set's length and text.
    std::string text;
    if (option.size() != kLoginOption || !RequestText(body, &text)) {
        return SendError(h, -1, "login request");
    }
    const auto* pOption = reinterpret_cast<const uint8_t*>(option.data());
    const uint16_t nFunction = peer::Get16(pOption + 7);
    if (pOption[6] != 0 || (nFunction != 98 && nFunction != 100)) {
        return SendError(h, kUnknownCode, "unknown login function");
    }
    RequestSet request(g_config.login.pDict.get(), nFunction, text);
    if (!request.IsOpen()) return SendError(h, -1, "login data set");
    const bool b98 = nFunction == 98;
    const std::string uid = request.Get(b98 ? 1237 : 120);
    const std::string password = request.Get(b98 ? 1238 : 134, true);

    std::vector<std::map<WORD, std::string>> rows;
    Summary summary;
    if (uid != g_config.account || password.empty() || password != Password()) {
        summary.nReturnNo = kBadPasswordNo;
        summary.message = kBadPasswordText;
        summary.nTotal = 0;
    } else {
        m_uid = uid;
        // The summary text: branch, UID, name and code, as the message (and
        // as the cookies, where readers of other formats look).
        summary.message =
            std::to_string(kBranchId) + "," + uid + "," + kCustomerName + "," + kCustomerCode;
        summary.cookies = summary.message;
        if (g_config.bMarket) {
            rows = DemoLoginRows(g_config.customer, uid);
            summary.message = "7," + uid + "," + g_config.customer.nameGb;
            summary.cookies = summary.message;
            if (g_config.loginRows && !b98) {
                rows = g_config.loginRows->rows;
                summary.nReturnNo = g_config.loginRows->nReturnNo;
                if (g_config.loginRows->message) summary.message = *g_config.loginRows->message;
            }
        } else if (g_config.loginMode != "norows") {
            rows.push_back({{120, uid},
                            {122, kCustomerName},
                            {125, "0"},
                            {149, "welcome"},
                            {1212, std::to_string(kBranchId)},
                            {1215, "normal"},
                            {1218, "ABC"},
                            {1234, "TCP"},
                            {1248, kLoginText}});
        } else {
            summary.nTotal = 0;
        }
    }
    std::string answerSet;
    if (b98 && !g_config.nested.empty() && !rows.empty()) {
        answerSet = NestedLoginSet(request.PkgOpt(), rows.front(), summary);
    } else {
        answerSet = AnswerSet(*g_config.login.pDict, static_cast<WORD>(nFunction + 1),
                              request.PkgOpt(), rows, summary);
    }
    if (answerSet.empty()) return SendError(h, -1, "login answer");
    std::string answer =
        U32(g_config.nLoginStatus) + U32(static_cast<uint32_t>(std::time(nullptr)));
    int32_t nReturnCode = g_config.loginMode == "retcode" ? kLoginReturnCode : 0;
    if (g_config.loginRows && !b98 && g_config.loginRows->nReturnCode != 0)
        nReturnCode = g_config.loginRows->nReturnCode;
    answer += U32(static_cast<uint32_t>(nReturnCode));
    answer += U32(static_cast<uint32_t>(answerSet.size() + 1)) + answerSet + '\0';
    return Reply(h, kLoginCommand, answer);
}

bool Connection::OnDictInfo(const F14Request& h, const std::string& body) {
    const size_t nExpected =
        (g_config.nCaps & kCapDictSizes) != 0 ? kDictInfoLongBody : kDictInfoBody;
    if (body.size() != nExpected) return SendError(h, -1, "dictionary information request");
    peer::TagSections sections = {
        {11, Section(kServerText11)}, {12, Section(kServerText12)}, {13, Section(kServerText13)},
        {16, Section(kClientConfig)}, {21, Section(kBranchName)},
    };
    if (g_config.dictInfo == "download") {
        sections.push_back({39, std::string(1, '\1')});
    } else {
        const uint8_t nFirst = (g_config.nCaps & kCapSecondDictionaries) != 0 ? 35 : 17;
        sections.push_back({nFirst, g_config.table.binary});
        for (uint8_t i = 1; i < 4; ++i)
            sections.push_back({static_cast<uint8_t>(nFirst + i), g_config.aux.binary});
    }
    const std::string area = peer::BuildTagArea(sections);
    std::string answer = U32(kDictInfoValue16) + U32(kDictInfoValue20);
    answer += U32(static_cast<uint32_t>(area.size())) + area;
    return Reply(h, kDictInfoCommand, answer);
}

bool Connection::OnDictData(const F14Request& h, const std::string& body) {
    // Login branch, function type, the client's digest and stored size, the
    // bytes received so far.
    if (body.size() != kDictDataBody) return SendError(h, -1, "dictionary data request");
    const auto* p = reinterpret_cast<const uint8_t*>(body.data());
    const PeerDict* pDict = p[4] <= 2 ? DictOf(p[4], false) : nullptr;
    if (pDict == nullptr) return SendError(h, -1, "dictionary type");
    const size_t nReceived = peer::Get32(p + 25);
    const std::string& data = pDict->binary;
    std::string digest = pDict->digest;
    uint32_t nTotal = static_cast<uint32_t>(data.size());
    if (g_config.download == "huge") nTotal = kHugeTotal;
    if (g_config.download == "baddigest" && nReceived > 0) digest[0] ^= 0x5A;
    std::string piece;
    if (nReceived == 0 && body.compare(5, 16, pDict->digest) == 0) {
        // The client's copy is current: length 0.
    } else if (nReceived > data.size()) {
        return SendError(h, -1, "dictionary offset");
    } else {
        piece = data.substr(nReceived, g_config.nPiece);
    }
    std::string answer = digest + U32(nTotal) + U32(static_cast<uint32_t>(nReceived));
    answer += U32(static_cast<uint32_t>(piece.size())) + piece;
    return Reply(h, kDictDataCommand, answer);
}

// The customer as the funds query (104) sees it: the bank transfers (900)
// have moved the balance and the available funds of their fund accounts.
DemoCustomer AfterTransfers(const DemoCustomer& customer) {
    DemoCustomer moved = customer;
    for (size_t i = 0; i < moved.funds.size(); ++i) {
        const int64_t nMoved = FundAdjustment(static_cast<int>(i));
        moved.funds[i].nBalance += nMoved;
        moved.funds[i].nAvailable += nMoved;
    }
    return moved;
}

void Connection::AnswerFunction(uint16_t nFunction, RequestSet* pRequest,
                                std::vector<std::map<WORD, std::string>>* pRows,
                                Summary* pSummary) {
    const std::string uid = m_uid.empty() ? g_config.account : m_uid;
    if (g_config.pDayOrders != nullptr &&
        g_config.pDayOrders->Answer(nFunction, pRequest, pRows, pSummary)) {
        return;
    }
    if (g_config.pBook != nullptr && g_config.pBook->Answer(nFunction, pRequest, pRows, pSummary,
                                                            g_config.refusals, g_config.riskText)) {
        return;
    }
    if (g_config.bMarket && AnswerPanelFunction(g_config.customer, nFunction, pRows)) return;
    // With fills the funds, positions and quotes are the book's as they stand.
    const bool bFilling = g_config.pBook != nullptr && g_config.pBook->Filling();
    if (g_config.bMarket && nFunction == 104) {
        // With fills the market value follows the positions at the walk's
        // prices.
        std::optional<int64_t> nStockValue;
        if (bFilling)
            nStockValue = g_config.pBook->Centre().StockValue(pRequest->Get(1228) == "2" ? 1 : 0);
        if (AnswerQueryFunction(
                AfterTransfers(bFilling ? g_config.pBook->Centre().Customer() : g_config.customer),
                nFunction, pRequest, pRows, pSummary, nStockValue)) {
            return;
        }
    }
    if (g_config.bMarket &&
        AnswerQueryFunction(g_config.customer, nFunction, pRequest, pRows, pSummary)) {
        return;
    }
    if (g_config.bMarket && AnswerMarketFunction(g_config.customer, g_config.market, nFunction,
                                                 pRequest, pRows, pSummary)) {
        return;
    }
    // The bank list of the market mode's customer (TradingPeerBank.h).
    if (g_config.bMarket &&
        AnswerBankFunction(g_config.customer, nFunction, pRequest, pRows, pSummary)) {
        return;
    }
    if (g_config.bMarket && AnswerAccountFunction(nFunction, pRequest, pRows, pSummary)) return;
    if (g_config.pCentre != nullptr &&
        AnswerLookupFunction(*g_config.pCentre, g_config.lookup, nFunction, pRequest, pRows)) {
        return;
    }
    if (bFilling &&
        AnswerOrderFunction(g_config.pBook->Centre(), nFunction, pRequest, pRows, pSummary)) {
        return;
    }
    if (g_config.pCentre != nullptr &&
        AnswerOrderFunction(*g_config.pCentre, nFunction, pRequest, pRows, pSummary)) {
        return;
    }
    if (g_config.pCentre != nullptr &&
        AnswerRowActionFunction(*g_config.pCentre, nFunction, pRequest, pRows, pSummary)) {
        return;
    }
    switch (nFunction) {
        case 112:
            pRows->push_back({{120, uid}, {1212, std::to_string(kBranchId)}, {121, kCacheValue}});
            return;
        case 908:
            pRows->push_back({{120, uid}, {121, kBankValue}});
            return;
        case 116:
            pRows->push_back({{120, uid}});
            return;
        case 106: {
            std::lock_guard<std::mutex> lock(g_passwordLock);
            const std::string newPassword = pRequest->Get(136, true);
            if (pRequest->Get(134, true) != g_password || newPassword.empty()) {
                pSummary->nReturnNo = kBadPasswordNo;
                pSummary->message = kBadPasswordText;
                pSummary->nTotal = 0;
                return;
            }
            g_password = newPassword;
            pRows->push_back({{120, uid}, {1248, kLoginText}});
            return;
        }
        case 1122: {
            // The position: "P" or empty for the start, "P<row>" with
            // identifiers, the rows so far when counted, "0" without paging.
            std::string position = pRequest->Get(1207);
            if (!position.empty() && position[0] == 'P') position.erase(0, 1);
            const int nStart = std::max(0, std::atoi(position.c_str()));
            const int nEnd = std::min(g_config.nPagedRows, nStart + kPageRows);
            for (int r = nStart; r < nEnd; ++r)
                pRows->push_back(PagedRow(r));
            if (g_config.bPagedById) {
                // Every page with rows names the next one; the page after the
                // last row has none.
                if (nEnd > nStart) pSummary->nextPage = std::to_string(nEnd);
                pSummary->nTotal = 0;
            } else {
                pSummary->nTotal =
                    g_config.nPagedTotal >= 0 ? g_config.nPagedTotal : g_config.nPagedRows;
            }
            return;
        }
        case 1200: {
            std::map<WORD, std::string> row;
            for (WORD c = 0; c < 20; ++c)
                row[static_cast<WORD>(2001 + c)] = pRequest->Get(static_cast<WORD>(2001 + c));
            if (g_config.nRows > 0) {
                pRows->push_back(std::move(row));
                pSummary->nCopies = g_config.nRows;
            }
            return;
        }
        default:
            break;
    }
    if (AnswerMixFunction(nFunction, pRequest, pRows, pSummary)) return;
    // Any other function: one row of the request's values, by field ID.
    std::map<WORD, std::string> row;
    for (WORD id : {120, 300, 3001, 3002})
        row[id] = pRequest->Get(id);
    row[3002] = row[3001].empty() ? "" : row[3001] + "-price";
    pRows->push_back(std::move(row));
}

bool Connection::OnCall(const F14Request& h, const std::string& option, const std::string& body) {
    const bool bSimple = h.nCommand == kSimpleCallCommand;
    std::string text;
    if (option.size() != (bSimple ? kSimpleOption : kFunctionOption) || !RequestText(body, &text)) {
        return SendError(h, -1, "call request");
    }
    // Simple: branch (u16), type at 2, function at 3; function: 0, type at
    // 1, function at 2.
    const auto* pOption = reinterpret_cast<const uint8_t*>(option.data());
    const int nType = pOption[bSimple ? 2 : 1];
    const uint16_t nFunction = peer::Get16(pOption + (bSimple ? 3 : 2));
    const PeerDict* pDict = DictOf(nType, bSimple);
    if (pDict == nullptr || pDict->pDict->GetStructInfo(nFunction) == nullptr ||
        pDict->pDict->GetStructInfo(static_cast<WORD>(nFunction + 1)) == nullptr) {
        return SendError(h, kUnknownCode, kUnknownFunctionText);
    }
    const bool bRepeatable = !bSimple && nType == 0 && nFunction == 1200 &&
                             g_config.failures.find(nFunction) == g_config.failures.end();
    if (bRepeatable && !m_lastCallAnswer.empty() && text == m_lastCallText) {
        return Reply(h, h.nCommand, m_lastCallAnswer);
    }
    RequestSet request(pDict->pDict.get(), nFunction, text);
    if (!request.IsOpen()) return SendError(h, -1, "call data set");
    std::vector<std::map<WORD, std::string>> rows;
    Summary summary;
    int32_t nReturnCode = 0;
    auto failure = g_config.failures.find(nFunction);
    if (failure != g_config.failures.end() && failure->second.rfind("error=", 0) == 0) {
        const auto nCode = static_cast<int32_t>(std::atoi(failure->second.c_str() + 6));
        return SendError(h, nCode, kFailText);
    }
    if (g_config.timeouts.count(nFunction) != 0) return SendError(h, kTimeOutCode, kTimeOutSign);
    const DemoCredit::EResult credit =
        failure == g_config.failures.end() && g_config.pCredit != nullptr
            ? g_config.pCredit->Answer(nFunction, &request, &rows, &summary)
            : DemoCredit::EResult::kNotMine;
    if (credit == DemoCredit::EResult::kTimeOut) return SendError(h, kTimeOutCode, kTimeOutSign);
    if (credit == DemoCredit::EResult::kAnswered) {
        // answered by the credit model
    } else if (failure != g_config.failures.end() && failure->second == "code") {
        nReturnCode = kFailReturnCode;
    } else if (failure != g_config.failures.end()) {
        summary.nReturnNo = kFailReturnNo;
        summary.message = kFailText;
        summary.nTotal = 0;
    } else {
        AnswerFunction(nFunction, &request, &rows, &summary);
        ApplyRowScenario(g_config.rowScenario, nFunction, &rows, &summary);
        ApplyQueryScenario(g_config.queries, g_config.customer, nFunction, &rows, &summary);
        ApplyRowActions(nFunction, &rows);
    }
    const std::string answerSet =
        AnswerSet(*pDict->pDict, static_cast<WORD>(nFunction + 1), request.PkgOpt(), rows, summary);
    if (answerSet.empty()) return SendError(h, -1, "call answer");
    std::string answer = bSimple ? U32(0) : std::string();
    answer += U32(static_cast<uint32_t>(nReturnCode));
    answer += U32(static_cast<uint32_t>(answerSet.size() + 1)) + answerSet + '\0';
    if (bRepeatable) {
        m_lastCallText = text;
        m_lastCallAnswer = answer;
    }
    if (const int nLateMs = TakeLate(nFunction); nLateMs > 0) {
        // TLS allows no writing beside the reading thread: the connection
        // waits.
        if (m_pStream->IsTls()) {
            peer::SleepMs(nLateMs);
            return Reply(h, h.nCommand, answer);
        }
        m_late.emplace_back([this, h, answer, nLateMs] {
            peer::SleepMs(nLateMs);
            Reply(h, h.nCommand, answer);
        });
        return true;
    }
    return Reply(h, h.nCommand, answer);
}

void Connection::Serve() {
    for (;;) {
        uint8_t abHeader[peer::kF14RequestHeaderSize];
        if (!m_pStream->Read(abHeader, sizeof(abHeader))) return;
        F14Request h = peer::ReadF14Request(abHeader);
        std::string option(h.nOptionLength, '\0'), packed(h.nPacked, '\0');
        if (!m_pStream->Read(option.data(), option.size()) ||
            !m_pStream->Read(packed.data(), packed.size())) {
            return;
        }
        std::string body;
        bool bDecoded = false;
        {
            std::lock_guard<std::recursive_mutex> lock(m_sendLock);
            bDecoded = m_coder.Decode(packed, h.bZlib ? peer::kZlib : 0, h.nCipher, h.nRaw, &body);
        }
        g_journal.Record(m_nListener,
                         std::string(reinterpret_cast<char*>(abHeader), sizeof(abHeader)), option,
                         bDecoded ? body : packed);
        if (!bDecoded) {
            if (!SendError(h, -1, "undecodable body")) return;
            continue;
        }
        bool bGoOn = true;
        switch (h.nCommand) {
            case kSiteLoadCommand:
            case kBranchLoadCommand:
                bGoOn = OnLoad(h);
                break;
            case kServerInfoCommand:
                bGoOn = OnServerInfo(h, body);
                break;
            case kKeyExchangeCommand:
                bGoOn = OnKeyExchange(h, option, body);
                break;
            case kNoticePush:
            case kJobPush:
            case kTaggedPush:
                bGoOn = SendUnsolicited(h.nCommand, body);
                break;
            case kLoginCommand:
                bGoOn = OnLogin(h, option, body);
                break;
            case kDictInfoCommand:
                bGoOn = OnDictInfo(h, body);
                break;
            case kDictDataCommand:
                bGoOn = OnDictData(h, body);
                break;
            case kSimpleCallCommand:
            case kFunctionCallCommand:
                bGoOn = OnCall(h, option, body);
                // A late answer still goes: the destructor waits for it
                // before the socket closes.
                if (g_config.nLogoutAfter > 0 && ++m_nCalls >= g_config.nLogoutAfter) bGoOn = false;
                break;
            case kHeartBeatCommand:
                if (body.size() != kHeartBeatBody) {
                    bGoOn = SendError(h, -1, "heartbeat body");
                } else if (!g_config.bSilentHeartBeat) {
                    bGoOn = Send(h, kHeartBeatCommand, U32(0));
                }
                break;
            default:
                bGoOn = SendError(h, kUnknownCode, "unknown command");
                break;
        }
        if (!bGoOn) return;
    }
}

void Serve(int fd, int nListener) {
    if (nListener == g_config.nListeners) {
        peer::ServeAddressQuery(fd, nListener, &g_journal, g_config.query, g_config.nQueryPort);
        return;
    }
    // Answers go out as they are written, also while the client has more
    // requests in flight.
    peer::SendAtOnce(fd);
    Stream stream(fd);
    if (nListener == g_config.nListeners + 1 && !stream.AcceptTls(g_config.pTls)) return;
    const LiveSocket live(fd);
    // The TLS listener serves the script of listener 0.
    Connection connection(&stream, nListener > g_config.nListeners ? 0 : nListener);
    connection.Serve();
}

bool ParseSession(const std::string& text) {
    int an[kSessionParams];
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d,%d", &an[0], &an[1], &an[2], &an[3], &an[4],
                    &an[5], &an[6]) != static_cast<int>(kSessionParams)) {
        return false;
    }
    for (size_t i = 0; i < kSessionParams; ++i)
        g_config.abSession[i] = static_cast<BYTE>(an[i]);
    return true;
}

// ROWS,pid|count[,total=T]
bool ParsePaged(const std::string& text) {
    char szMode[16] = {};
    int nRows = 0, nTotal = -1;
    int n = std::sscanf(text.c_str(), "%d,%15[a-z],total=%d", &nRows, szMode, &nTotal);
    if (n < 2 || nRows < 0) return false;
    g_config.nPagedRows = nRows;
    g_config.bPagedById = std::string(szMode) == "pid";
    g_config.nPagedTotal = nTotal;
    return g_config.bPagedById || std::string(szMode) == "count";
}

bool ParseSite(const std::string& text) {
    size_t nComma = text.find(',');
    std::string index = text.substr(0, nComma);
    std::vector<Site*> sites;
    for (size_t i = 0; i < g_config.sites.size(); ++i) {
        if (index == "*" || index == std::to_string(i)) sites.push_back(&g_config.sites[i]);
    }
    if (sites.empty()) return false;
    while (nComma != std::string::npos) {
        size_t nNext = text.find(',', nComma + 1);
        std::string item = text.substr(nComma + 1, nNext - nComma - 1);
        nComma = nNext;
        size_t nEq = item.find('=');
        std::string key = item.substr(0, nEq);
        std::string value = nEq == std::string::npos ? "" : item.substr(nEq + 1);
        uint32_t nValue = static_cast<uint32_t>(std::strtoll(value.c_str(), nullptr, 0));
        for (Site* p : sites) {
            if (key == "cur") {
                p->nCur = nValue;
            } else if (key == "max") {
                p->nMax = nValue;
            } else if (key == "flags") {
                p->nFlags = nValue;
            } else if (key == "delay") {
                p->nDelay = nValue;
            } else if (key == "size") {
                p->nSize = nValue;
            } else if (key == "mode") {
                p->nMode = nValue;
            } else if (key == "sw" && value.size() == 3) {
                for (size_t i = 0; i < 3; ++i)
                    p->switches[i] = static_cast<char>(value[i] - '0');
            } else if (key == "host") {
                p->host = value;
            } else if (key == "zlib") {
                p->bZlib = true;
            } else if (key == "starttls") {
                p->bStartTls = true;
            } else if (key == "answer") {
                p->nAnswer = static_cast<int>(nValue);
            } else if (key == "wait") {
                p->nWaitMs = static_cast<int>(nValue);
            } else {
                return false;
            }
        }
    }
    return true;
}

// The local time, seconds of the day.
int LocalClock() {
    const time_t now = std::time(nullptr);
    tm local = {};
    localtime_r(&now, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// The local date, YYYYMMDD.
std::string LocalDay() {
    const time_t now = std::time(nullptr);
    tm local = {};
    localtime_r(&now, &local);
    char sz[40];  // room for any int in each field: nothing is cut
    std::snprintf(sz, sizeof(sz), "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return sz;
}

// The demo account of --demo-state: its rules on, its state read back (or a
// fresh day) and kept after every change.
void StartDemoAccount(DemoBook* pBook, const DemoCentre& centre, const std::string& path,
                      const std::string& day) {
    pBook->StartDemo(day, [path](const DemoState& state) {
        std::string why;
        if (!SaveDemoState(path, state, &why))
            std::fprintf(stderr, "trading_peer: the demo state is not kept: %s\n", why.c_str());
    });
    DemoState kept;
    std::string why;
    switch (LoadDemoState(path, centre, &kept, &why)) {
        case DemoStateLoad::kLoaded:
            pBook->Restore(kept.day == day ? kept : NextDemoDay(kept, day));
            return;
        case DemoStateLoad::kBroken: {
            // Kept for the user to look at; the account starts afresh.
            const std::string aside = path + ".broken";
            const bool bAside = std::rename(path.c_str(), aside.c_str()) == 0;
            std::fprintf(stderr, "trading_peer: %s; the demo account starts afresh%s\n",
                         why.c_str(), bAside ? (" (the file kept as " + aside + ")").c_str() : "");
            break;
        }
        case DemoStateLoad::kNone:
            break;
    }
    pBook->OpenDay();
}

// "drop": every trading connection served now is cut, as a centre losing
// its links does (the address queries are left alone); "ok N" with their
// number. Connections made after it are served as ever.
std::string DropCommand() {
    std::lock_guard<std::mutex> lock(g_liveLock);
    for (int fd : g_live)
        shutdown(fd, SHUT_RDWR);
    const size_t n = g_live.size();
    // Out of the list with the cut: a later drop counts only newer links.
    g_live.clear();
    return "ok " + std::to_string(n);
}

// "marketstep N": the book's walk N steps on at once (with --fills).
std::string StepCommand(const std::string& line) {
    constexpr const char* kVerb = "marketstep ";
    if (line.rfind(kVerb, 0) != 0 || g_config.pBook == nullptr || !g_config.pBook->Filling())
        return "error unknown command " + line;
    char* pEnd = nullptr;
    const long n = std::strtol(line.c_str() + std::strlen(kVerb), &pEnd, 10);
    if (pEnd == line.c_str() + std::strlen(kVerb) || *pEnd != '\0' || n < 1 || n > 24 * 3600)
        return "error bad marketstep";
    g_config.pBook->Step(n);
    return "ok";
}

// The book's second steps on a thread of their own, until Stop.
class FillClock {
public:
    FillClock() = default;
    ~FillClock() { Stop(); }
    FillClock(const FillClock&) = delete;
    FillClock& operator=(const FillClock&) = delete;

    // pBook is not owned and outlives the clock. With a start (>= 0) the
    // walk keeps the pace of quote_peer's of the same start (MarketPace.h).
    void Start(DemoBook* pBook, int64_t nStart) {
        m_thread = std::thread([this, pBook, nStart] {
            std::optional<peer::MarketPace> pace;
            if (nStart >= 0) pace.emplace(nStart);
            std::unique_lock<std::mutex> lock(m_lock);
            for (;;) {
                const auto stop = [this] { return m_bStop; };
                if (pace ? m_wake.wait_until(lock, pace->Next(), stop)
                         : m_wake.wait_for(lock, std::chrono::seconds(1), stop))
                    return;
                const long nDue = pace ? pace->Take(peer::MarketPace::Clock::now()) : 1;
                // The book locks itself; Stop waits for the step only.
                lock.unlock();
                if (nDue > 0) pBook->Step(nDue);
                lock.lock();
            }
        });
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bStop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_bStop = false;  // guarded by m_lock
    std::thread m_thread;
};

}  // namespace

int main(int argc, char** argv) {
    std::string journal, keydir;
    std::string dicts = std::string(QIM_PEER_FIXTURES "/trading_dict.xml,") + QIM_PEER_FIXTURES
                        "/trading_login_dict.xml," QIM_PEER_FIXTURES "/trading_aux_dict.xml";
    bool bDicts = false;
    std::string demoState, demoDay;
    int64_t nMarketStart = -1;  // --market-start
    uint64_t nMarketSeed = kMarketDefaultSeed;
    peer::ServerOptions options;
    std::vector<std::string> sites;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        size_t nEq = arg.find('=');
        std::string key = arg.substr(0, nEq);
        std::string value = nEq == std::string::npos ? "" : arg.substr(nEq + 1);
        bool bOk = true;
        if (key == "--listeners") {
            g_config.nListeners = std::max(1, std::atoi(value.c_str()));
        } else if (key == "--site") {
            sites.push_back(value);
        } else if (key == "--journal") {
            journal = value;
        } else if (key == "--keydir") {
            keydir = value;
        } else if (key == "--packet-key") {
            g_config.packetKey = value;
        } else if (key == "--session") {
            bOk = ParseSession(value);
        } else if (key == "--caps") {
            g_config.nCaps = static_cast<uint16_t>(std::strtol(value.c_str(), nullptr, 0));
        } else if (key == "--scntr") {
            g_config.bScntr = true;
        } else if (key == "--silent-heartbeat") {
            g_config.bSilentHeartBeat = true;
        } else if (key == "--info") {
            g_config.info = value;
        } else if (key == "--exchange") {
            g_config.exchange = value;
        } else if (key == "--query") {
            g_config.query = value;
        } else if (key == "--query-port") {
            g_config.nQueryPort = std::atoi(value.c_str());
        } else if (key == "--tls") {
            size_t nComma = value.find(',');
            g_config.pTls = SSL_CTX_new(TLS_server_method());
            bOk = nComma != std::string::npos && g_config.pTls != nullptr &&
                  SSL_CTX_use_certificate_chain_file(g_config.pTls,
                                                     value.substr(0, nComma).c_str()) == 1 &&
                  SSL_CTX_use_PrivateKey_file(g_config.pTls, value.substr(nComma + 1).c_str(),
                                              SSL_FILETYPE_PEM) == 1;
        } else if (key == "--dicts") {
            dicts = value;
            bDicts = true;
        } else if (key == "--account") {
            size_t nComma = value.find(',');
            bOk = nComma != std::string::npos;
            g_config.account = value.substr(0, nComma);
            if (bOk) g_password = value.substr(nComma + 1);
        } else if (key == "--account-file") {
            std::string error;
            if (!ReadAccountFile(value, &g_config.account, &g_password, &error)) {
                std::fprintf(stderr, "trading_peer: %s\n", error.c_str());
                return 2;
            }
        } else if (key == "--protect-key") {
            IXSetProtectKey(value.data(), static_cast<int>(value.size()));
        } else if (key == "--login") {
            g_config.loginMode = value;
        } else if (key == "--nested") {
            g_config.nested = value;
        } else if (key == "--login-status") {
            g_config.nLoginStatus = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 0));
        } else if (key == "--dictinfo") {
            g_config.dictInfo = value;
        } else if (key == "--piece") {
            g_config.nPiece = static_cast<size_t>(std::max(1, std::atoi(value.c_str())));
        } else if (key == "--download") {
            g_config.download = value;
        } else if (key == "--paged") {
            bOk = ParsePaged(value);
        } else if (key == "--rows") {
            g_config.nRows = std::max(0, std::atoi(value.c_str()));
        } else if (key == "--fail") {
            size_t nColon = value.find(':');
            bOk = nColon != std::string::npos;
            if (bOk) {
                g_config.failures[static_cast<uint16_t>(std::atoi(value.c_str()))] =
                    value.substr(nColon + 1);
            }
        } else if (key == "--late") {
            const size_t nColon = value.find(':');
            bOk = nColon != std::string::npos && std::atoi(value.c_str() + nColon + 1) > 0;
            if (bOk) {
                g_late[static_cast<uint16_t>(std::atoi(value.c_str()))].push_back(
                    std::atoi(value.c_str() + nColon + 1));
            }
        } else if (key == "--refuse") {
            const size_t nColon = value.find(':');
            bOk = nColon != std::string::npos;
            if (bOk) {
                g_config.refusals[static_cast<uint16_t>(std::atoi(value.c_str()))] =
                    value.substr(nColon + 1);
            }
        } else if (key == "--fills") {
            g_config.nFillClock = -1;
            bOk = value.empty() || quotepeer::MarketDay::ParseClock(value, &g_config.nFillClock);
        } else if (key == "--demo-state") {
            demoState = value;
            bOk = !value.empty();
        } else if (key == "--market-start") {
            bOk = peer::MarketPace::ParseStart(value, &nMarketStart);
        } else if (key == "--date") {
            demoDay = value;
            bOk = IsDemoDay(value);
        } else if (key == "--risk-text") {
            g_config.riskText = value;
        } else if (key == "--timeout") {
            g_config.timeouts.insert(static_cast<uint16_t>(std::atoi(value.c_str())));
        } else if (key == "--logout-after") {
            g_config.nLogoutAfter = std::atoi(value.c_str());
            bOk = g_config.nLogoutAfter > 0;
        } else if (key == "--norows") {
            g_config.rowScenario.noRows.push_back(static_cast<uint16_t>(std::atoi(value.c_str())));
        } else if (key == "--empty" || key == "--echo-code") {
            const size_t nColon = value.find(':');
            bOk = nColon != std::string::npos;
            const auto nFunction = static_cast<uint16_t>(std::atoi(value.c_str()));
            if (bOk && key == "--empty") {
                g_config.rowScenario.empty.emplace(
                    nFunction, static_cast<WORD>(std::atoi(value.c_str() + nColon + 1)));
            } else if (bOk) {
                g_config.rowScenario.echoCode[nFunction] = value.substr(nColon + 1);
            }
        } else if (key.rfind("--cancel-", 0) == 0) {
            bOk = ParseCancelOption(key, value, &g_config.cancels);
        } else if (key.rfind("--query-", 0) == 0 || key == "--holders-extra") {
            bOk = ParseQueryOption(key, value, &g_config.queries);
        } else if (key == "--dual" || key == "--risk") {
            bOk = ParseLookupOption(key, value, &g_config.lookup);
        } else if (key == "--new-shares" || key.rfind("--batch-", 0) == 0) {
            bOk = ParseCreditOption(key, value, &g_config.credit);
        } else if (key == "--error-flags") {
            g_config.nErrorFlags = static_cast<uint8_t>(std::strtoul(value.c_str(), nullptr, 0));
        } else if (key == "--market") {
            g_config.bMarket = true;
            nMarketSeed =
                value.empty() ? kMarketDefaultSeed : std::strtoull(value.c_str(), nullptr, 0);
        } else if (key == "--bank-async") {
            SetBankAsync(std::atoi(value.c_str()));
        } else if (key == "--holding-rows") {
            g_config.nHoldingRows = std::atoi(value.c_str());
            bOk = g_config.nHoldingRows > 0;
        } else if (key == "--login-rows") {
            std::string error;
            LoginRows rows;
            if (!ReadLoginRowsFile(value, &rows, &error)) {
                std::fprintf(stderr, "trading_peer: %s\n", error.c_str());
                return 2;
            }
            g_config.loginRows = std::move(rows);
        } else if (key == "--market-risk") {
            bOk = value == "0" || value == "1" || value == "3" || value == "T";
            g_config.market.risk = value;
        } else if (key == "--idle") {
            options.nIdleSeconds = std::atoi(value.c_str());
        } else {
            bOk = false;
        }
        if (!bOk) {
            // An account's option is named without its password.
            std::fprintf(stderr, "trading_peer: bad option %s\n",
                         (key == "--account" ? key : arg).c_str());
            return 2;
        }
    }
    if ((g_config.nFillClock != -2 || !demoState.empty() || g_config.loginRows) &&
        !g_config.bMarket) {
        std::fprintf(stderr,
                     "trading_peer: --fills, --demo-state and --login-rows need --market\n");
        return 2;
    }
    // The demo account trades on the walk.
    if (!demoState.empty() && g_config.nFillClock == -2) g_config.nFillClock = -1;
    g_config.sites.resize(static_cast<size_t>(g_config.nListeners));
    for (const std::string& site : sites) {
        if (!ParseSite(site)) {
            std::fprintf(stderr, "trading_peer: bad site %s\n", site.c_str());
            return 2;
        }
    }
    if (keydir.empty() || !peer::LoadOrMakeRootKeys(keydir, &g_config.root) ||
        !peer::LoadOrMakeKeyPair(keydir,
                                 "server-" + std::to_string(g_config.abSession[0]) + "-" +
                                     std::to_string(g_config.abSession[1]),
                                 g_config.abSession[0], g_config.abSession[1], &g_config.server) ||
        (g_config.info == "otherkey" &&
         !peer::LoadOrMakeKeyPair(keydir, "other-root", peer::kRootKeyType,
                                  peer::kDefaultKeySizeIndex, &g_config.otherRoot))) {
        std::fprintf(stderr, "trading_peer: no keys (--keydir)\n");
        return 2;
    }
    if (g_config.bMarket) {
        g_config.pCentre = std::make_unique<DemoCentre>(nMarketSeed);
        g_config.pCentre->SetHoldingRows(g_config.nHoldingRows);
        g_config.pBook = std::make_unique<DemoBook>(*g_config.pCentre);
        g_config.pCredit = std::make_unique<DemoCredit>(g_config.credit);
        g_config.customer = g_config.pCentre->Customer();
        if (g_config.nFillClock != -2) {
            g_config.pBook->StartFills(
                nMarketSeed, g_config.nFillClock >= 0 ? g_config.nFillClock : LocalClock());
        }
        // Before the day's orders, which are then the book's.
        if (!demoState.empty()) {
            StartDemoAccount(g_config.pBook.get(), *g_config.pCentre, demoState,
                             demoDay.empty() ? LocalDay() : demoDay);
        }
        g_config.pDayOrders =
            std::make_unique<DemoDayOrders>(g_config.customer, *g_config.pBook, g_config.cancels);
        if (!bDicts) {
            dicts = std::string(QIM_PEER_FIXTURES "/trading_market_dict.xml,") + QIM_PEER_FIXTURES
                    "/trading_market_login_dict.xml," QIM_PEER_FIXTURES "/trading_aux_dict.xml";
        }
    }
    const size_t nFirst = dicts.find(','), nSecond = dicts.find(',', nFirst + 1);
    if (nFirst == std::string::npos || nSecond == std::string::npos ||
        !LoadPeerDict(dicts.substr(0, nFirst), &g_config.table) ||
        !LoadPeerDict(dicts.substr(nFirst + 1, nSecond - nFirst - 1), &g_config.login) ||
        !LoadPeerDict(dicts.substr(nSecond + 1), &g_config.aux)) {
        std::fprintf(stderr, "trading_peer: no dictionaries (--dicts)\n");
        return 2;
    }
    if (std::string error;
        g_config.loginRows && !CheckLoginRowFields(*g_config.login.pDict, kLoginAnswerStruct,
                                                   *g_config.loginRows, &error)) {
        std::fprintf(stderr, "trading_peer: --login-rows: %s\n", error.c_str());
        return 2;
    }
    if (!g_journal.Open(journal)) {
        std::fprintf(stderr, "trading_peer: cannot write %s\n", journal.c_str());
        return 2;
    }
    options.nListeners = g_config.nListeners + (g_config.pTls != nullptr ? 2 : 1);
    options.onCommand = [](const std::string& line) {
        return line == "drop" ? DropCommand() : StepCommand(line);
    };
    options.onPorts = [](const std::vector<int>& ports) {
        g_config.nQueryListenerPort = static_cast<unsigned short>(ports[g_config.nListeners]);
    };
    FillClock clock;
    if (g_config.pBook != nullptr && g_config.pBook->Filling())
        clock.Start(g_config.pBook.get(), nMarketStart);
    int nStatus = peer::RunServer(options, [](int fd, int nListener) { Serve(fd, nListener); });
    clock.Stop();
    std::fflush(stdout);
    _exit(nStatus);
}
