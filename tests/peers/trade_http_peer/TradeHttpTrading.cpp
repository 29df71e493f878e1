/*
 * Answers the requests of one connection in turn and can spoil a chosen answer, so that a client
 * meets faulty replies. ServeConnection keys a Connection and loops over Serve, which reads the
 * body, deciphers and checks it, records it, picks the answer by path and sends it. Touch leaves
 * the server key pair in the Connection; Shake needs that pair to open the client's key and hand
 * back a session key, with which Serve then rekeys the cipher. Configure has to run before
 * connections are served, since g_options is read without a lock.
 */
#include "tests/peers/trade_http_peer/TradeHttpTrading.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "base/clib/Base64.h"
#include "base/clib/Escape.h"
#include "crypto/pki/Pki.h"
#include "crypto/symmetric/DesCipher.h"
#include "tests/peers/common/HttpMessage.h"
#include "tests/peers/common/PeerKeys.h"
#include "tests/peers/common/PeerServer.h"

// Faults, one per listener:
//   balance-byte0 balance-byte3 balance-short    the load answer
//   touch-byte0 touch-byte3 touch-short touch-code touch-badkey touch-nokey
//   shake-error shake-badkey shake-byte3          the key exchange
//   beat-byte0 beat-error beat-bigmsg             the heartbeat
//   call-byte0 call-short call-close call-plain   trading calls
//   call-steady                                   calls keep the session id
//                                                 (a client may repeat bytes)
namespace trade {

namespace {

constexpr size_t kHeader = 20;
constexpr int kDesMode = 3;
// Holds in both directions: a request text whose length is no multiple of this is refused
// undeciphered, and enciphered answers are padded up to it.
constexpr int kDesUnit = 24;
// Handed out by the first call that changes the id. Until then a connection's id is 0, and its
// requests must carry 0.
constexpr uint64_t kFirstSession = 0x1122334455667788ULL;
constexpr int kArea = 4096;

Options g_options;

// IsKnownFault accepts just these names, while the code below compares the fault with literals. A
// new fault therefore needs an entry here and a comparison spelled alike.
const char* const kFaults[] = {"balance-byte0", "balance-byte3", "balance-short", "touch-byte0",
                               "touch-byte3",   "touch-short",   "touch-code",    "touch-badkey",
                               "touch-nokey",   "shake-error",   "shake-badkey",  "shake-byte3",
                               "beat-byte0",    "beat-error",    "beat-bigmsg",   "call-byte0",
                               "call-short",    "call-close",    "call-plain",    "call-steady"};

std::string Hex(const std::string& s) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps c >> 4 within 0 to 15; a negative char would index before the table.
    for (unsigned char c : s) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string Base64(const std::string& data) {
    // Base64 makes 4 characters of 3 bytes, so this leaves room for short input too: 1 byte gives
    // 4 characters in a buffer of 10. A result of 0 or less becomes an empty string.
    std::vector<char> out(data.size() * 2 + 8);
    int n = clibBase64Encode(data.data(), static_cast<int>(data.size()), out.data(),
                             static_cast<int>(out.size()));
    return n > 0 ? std::string(out.data(), static_cast<size_t>(n)) : std::string();
}

std::string Unbase64(const std::string& text) {
    std::vector<char> out(text.size() + 8);
    int n = clibBase64Decode(text.c_str(), out.data(), static_cast<int>(out.size()));
    return n > 0 ? std::string(out.data(), static_cast<size_t>(n)) : std::string();
}

std::string UrlEncode(const std::string& text) {
    // Escaping makes at most three characters of one byte, a percent sign and two digits, hence
    // the factor.
    std::vector<char> out(text.size() * 3 + 8);
    int n = clibUrlEncode(text.c_str(), out.data(), static_cast<int>(out.size()));
    return n > 0 ? std::string(out.data(), static_cast<size_t>(n)) : std::string();
}

std::string UrlDecode(const std::string& text) {
    std::vector<char> out(text.size() + 8);
    int n = clibUrlDecodeForm(text.c_str(), out.data(), static_cast<int>(out.size()));
    return n > 0 ? std::string(out.data(), static_cast<size_t>(n)) : std::string();
}

// A header line's value ("Name:value", the name in any case, the value as
// written); false without one. The tests check the exact head from the record.
bool HeadValue(const std::string& head, const std::string& name, std::string* pValue) {
    const std::string wanted = "\r\n" + name + ":";
    // Starting at the first line end skips the request line, and a name counts only directly
    // behind a line end, so text inside another line's value is not taken for a header.
    for (size_t nAt = head.find("\r\n"); nAt != std::string::npos;
         nAt = head.find("\r\n", nAt + 2)) {
        if (head.size() - nAt < wanted.size() ||
            strncasecmp(head.c_str() + nAt, wanted.c_str(), wanted.size()) != 0) {
            continue;
        }
        // Nothing is trimmed: "HOST: x" gives " x" with its blank, which an exact comparison then
        // rejects. Without a further line end the value runs to the end of the head.
        const size_t nValue = nAt + wanted.size();
        *pValue = head.substr(nValue, head.find("\r\n", nValue) - nValue);
        return true;
    }
    return false;
}

// Finds the value of name in "a=1&b=2" text, as it stands and without unescaping; an absent name
// and an empty value both give an empty string.
std::string Param(const std::string& text, const std::string& name) {
    size_t nAt = 0;
    // The last item sets nAt to one past the size, which ends the loop. For "a=1&b=2" (size 7) nAt
    // goes 0, 4, 8.
    while (nAt <= text.size()) {
        size_t nEnd = text.find('&', nAt);
        if (nEnd == std::string::npos) nEnd = text.size();
        const std::string item = text.substr(nAt, nEnd - nAt);
        // The name must begin the item, so "XFUNCID=1" does not answer a search for FUNCID.
        if (item.rfind(name + "=", 0) == 0) return item.substr(name.size() + 1);
        nAt = nEnd + 1;
    }
    return std::string();
}

// What a connection carries from one request to the next. nSession is the id the next request must
// name, server is usable only once bServerKey is set, and des holds the option's key until a key
// exchange replaces it.
struct Connection {
    int fd = -1;
    int nPort = 0;
    std::string fault;
    CDesCipher des{"", kDesMode};
    uint64_t nSession = 0;
    peer::KeyPair server;
    bool bServerKey = false;
};

// Builds the 20 header bytes of an answer; those not set here stay 0. Both numbers go lowest byte
// first, in bytes 5-8 and 9-16, so kFirstSession is sent as 88 77 66 55 44 33 22 11. bEnciphered
// only sets the flag in byte 3; the caller enciphers the text itself.
std::string Header(BYTE bFirst, bool bEnciphered, uint32_t nTransId, uint64_t nSession) {
    std::string h(kHeader, '\0');
    h[0] = static_cast<char>(bFirst);
    h[1] = 1;
    h[3] = bEnciphered ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        h[5 + i] = static_cast<char>(nTransId >> (8 * i));
    for (int i = 0; i < 8; ++i)
        h[9 + i] = static_cast<char>(nSession >> (8 * i));
    h[17] = '|';
    return h;
}

// bClose only adds the header line. The connection ends because Serve returns false after such an
// answer.
bool Send(Connection& c, const std::string& body, bool bClose) {
    const std::string answer =
        peer::HttpAnswer("200 OK", body, bClose ? "Connection: Close\r\n" : "");
    return peer::SendAll(c.fd, answer.data(), answer.size());
}

std::string Touch(Connection& c, const std::string& path) {
    const std::string spki = Param(path.substr(path.find('?') + 1), "spki");
    const int nType = spki.empty() ? 0 : std::atoi(spki.c_str());
    // The type comes from the client, so it is checked before it is used to look up the size
    // table.
    if (nType < 0 || nType >= kPkiTypeCount) return "E|-1|unknown key type";
    const int nIndex = PkiSizeTableOf(nType).nDefaultIndex;
    if (!peer::LoadOrMakeKeyPair(g_options.keyFolder, "http_server_" + std::to_string(nType), nType,
                                 nIndex, &c.server)) {
        return "E|-1|no server key";
    }
    // From here on Shake can open what the client seals with this public key. A later touch
    // replaces the pair.
    c.bServerKey = true;
    std::string key = UrlEncode(Base64(c.server.PublicBlob()));
    // Unescapes to "%%%%", which holds no Base64 character.
    if (c.fault == "touch-badkey") key = "%25%25%25%25";
    std::string text = "I|0|type=" + std::to_string(PkiGetKeyBits(nType, nIndex)) +
                       "&spki=" + std::to_string(nType);
    if (c.fault != "touch-nokey") text += "&pkey=" + key;
    // Turns the leading "I|0|" into "I|7|" and leaves the rest of the answer whole.
    if (c.fault == "touch-code") text[2] = '7';
    return text;
}

// The session key for the client; empty with the reason in *pText.
std::string Shake(Connection& c, const std::string& plain, std::string* pText) {
    if (!c.bServerKey) {
        *pText = "E|-2|no touch before";
        return std::string();
    }
    // The deciphered text is padded with NULs, which must not reach the unescaping.
    const std::string text = plain.substr(0, plain.find('\0'));
    if (text.rfind("skey=", 0) != 0) {
        *pText = "E|-3|no skey";
        return std::string();
    }
    std::string sealed = Unbase64(UrlDecode(text.substr(5)));
    // The length is taken before the resize, because the key is opened in place in the larger
    // buffer and the call needs both sizes.
    const int nSealed = static_cast<int>(sealed.size());
    sealed.resize(kArea, '\0');
    const int nType = c.server.nType;
    int n = PkiPrivateDecrypt(nType, reinterpret_cast<BYTE*>(sealed.data()), nSealed, kArea,
                              reinterpret_cast<const BYTE*>(c.server.privateArea.data()));
    if (n <= 0) {
        *pText = "E|-4|skey does not open";
        return std::string();
    }
    // The sealed content is itself Base64 text of the client's public key blob. The blob is then
    // padded with zeros to the full area that the encryption is handed.
    std::string clientKey = Unbase64(sealed.substr(0, static_cast<size_t>(n)));
    clientKey.resize(kPkiPublicBlobArea, '\0');
    static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::random_device rd;
    std::string session;
    // 24 characters fill the three 8-byte keys of triple DES. The - 1 keeps the table's closing
    // NUL out of the draw; a NUL in the key would cut it short, as SetKey gets it as a C string.
    for (int i = 0; i < 24; ++i)
        session += kChars[rd() % (sizeof(kChars) - 1)];
    std::string box = session;
    box.resize(kArea, '\0');
    n = PkiPublicEncrypt(nType, reinterpret_cast<BYTE*>(box.data()), 24, kArea,
                         reinterpret_cast<const BYTE*>(clientKey.data()));
    if (n <= 0) {
        *pText = "E|-5|client key unusable";
        return std::string();
    }
    *pText = "I|0|Key=" + UrlEncode(Base64(box.substr(0, static_cast<size_t>(n))));
    if (c.fault == "shake-error") *pText = "E|-7|shake refused here";
    if (c.fault == "shake-badkey") *pText = "I|0|Key=@@@@";
    // An empty result makes Serve keep the present cipher key, so after a spoiled exchange the
    // peer goes on with the old one.
    return c.fault == "shake-error" || c.fault == "shake-badkey" ? std::string() : session;
}

std::string Enciphered(Connection& c, std::string text) {
    // Adding a whole unit before the division rounds up past the text: 0 and 23 bytes become 24,
    // and 24 become 48.
    text.resize((text.size() + kDesUnit) / kDesUnit * kDesUnit, '\0');  // at least one NUL
    c.des.Encrypt(text.data(), static_cast<int>(text.size()));
    return text;
}

// One request; false when the connection is to end.
bool Serve(Connection& c, const std::string& head,
           const std::function<void(const std::string&)>& record, int nListener) {
    const std::string line = head.substr(0, head.find("\r\n"));
    const std::string path = peer::HttpRequestPath(head);
    std::string host, connection, length;
    // Later checks overwrite the reason, so a request with several errors is answered with the
    // last one found. The checks go on after a failure so that the body is still read and
    // recorded.
    std::string reason;
    if (line != "POST " + path + " HTTP/1.1") reason = "request line";
    if (!HeadValue(head, "HOST", &host) || host != "127.0.0.1:" + std::to_string(c.nPort))
        reason = "HOST line";
    if (!HeadValue(head, "Connection", &connection) ||
        (connection != "Keep-Alive" && connection != "Close")) {
        reason = "Connection line";
    }
    // Without a usable length the end of the body is unknown, so the connection ends here without
    // an answer.
    if (!HeadValue(head, "Content-Length", &length) || length.empty() ||
        length.find_first_not_of("0123456789") != std::string::npos) {
        record(std::to_string(nListener) + " BAD Content-Length");
        return false;
    }
    // Bytes behind the head (a reader that took the body along) start the body.
    const size_t nHeadEnd = head.find("\r\n\r\n");
    const std::string taken = nHeadEnd == std::string::npos ? "" : head.substr(nHeadEnd + 4);
    std::string body(std::strtoul(length.c_str(), nullptr, 10), '\0');
    if (body.size() > (1u << 20) || taken.size() > body.size()) return false;
    // The replacement keeps the body's size, as taken is no longer than it. With a length of 44
    // and 10 bytes taken, the other 34 are read in behind them.
    body.replace(0, taken.size(), taken);
    if (!peer::RecvAll(c.fd, body.data() + taken.size(), body.size() - taken.size())) return false;
    if (body.size() < kHeader) {
        record(std::to_string(nListener) + " BAD short body");
        return false;
    }
    // Both numbers are read from their highest byte down, the reverse of how Header writes them.
    uint32_t nTransId = 0;
    for (int i = 3; i >= 0; --i)
        nTransId = (nTransId << 8) | static_cast<BYTE>(body[5 + i]);
    uint64_t nSession = 0;
    for (int i = 7; i >= 0; --i)
        nSession = (nSession << 8) | static_cast<BYTE>(body[9 + i]);
    // Byte 3 must be 1: requests have to be marked as enciphered on every path, even where the
    // answer goes out plain.
    const BYTE abFixed[] = {0, 1, 0, 1, 0};
    if (std::memcmp(body.data(), abFixed, sizeof(abFixed)) != 0 || body[18] != 0 || body[19] != 0)
        reason = "binary header";
    if (nSession != c.nSession) reason = "session id";
    // A body of just the header gives an empty text, which passes the unit check.
    std::string plain = body.substr(kHeader);
    if (plain.size() % kDesUnit != 0) {
        reason = "body not in units";
    } else {
        c.des.Decrypt(plain.data(), static_cast<int>(plain.size()));
    }
    // Recorded before the reason is acted on, so a refused request shows up as well. Text that is
    // not in whole units is recorded as it came.
    record(std::to_string(nListener) + " POST " + path + " H=" + Hex(body.substr(0, kHeader)) +
           " B=" + Hex(plain) +
           " A=" + Hex(head.substr(0, nHeadEnd == std::string::npos ? head.size() : nHeadEnd + 4)));
    const bool bClose = connection == "Close";
    if (!reason.empty()) {
        Send(c, Header(1, false, nTransId, c.nSession) + "peer: bad " + reason, true);
        return false;
    }
    const std::string& f = c.fault;
    std::string text;
    BYTE bFirst = 0;
    bool bEnciphered = false;
    // Stays the present id unless a trading call below picks a new one.
    uint64_t nAnswerSession = c.nSession;
    std::string sessionKey;
    bool bCloseAfter = bClose;
    if (path == "/Session.dll?CMD=sslbalance") {
        text = "I|0|now=5&max=100";
        if (f == "balance-byte0") bFirst = 1;
        if (f == "balance-byte3") bEnciphered = true;
        if (f == "balance-short") text = "I|";
    } else if (path.rfind("/Session.dll?CMD=ssltouch", 0) == 0) {
        text = Touch(c, path);
        if (f == "touch-byte0") bFirst = 1;
        if (f == "touch-byte3") bEnciphered = true;
        if (f == "touch-short") text = "I|";
    } else if (path == "/Session.dll?CMD=sslshake") {
        sessionKey = Shake(c, plain, &text);
        if (f == "shake-byte3") bEnciphered = true;
    } else if (path == "/Trade.dll?FUNCTYPE=0&FUNCID=0") {
        text = "I|0|ok";
        if (f == "beat-byte0") bFirst = 1;
        if (f == "beat-error") text = "E|12|beat refused, try later";
        // Grows by 15 characters a round from 5 and so ends at 8195.
        if (f == "beat-bigmsg") {
            text = "E|-9|";
            while (text.size() < 8192)
                text += "word and blank ";
        }
    } else if (path == "/Trade.dll?") {
        // Cut at the padding, or the NULs would be echoed in the answer.
        const std::string request = plain.substr(0, plain.find('\0'));
        const std::string funcId = Param(request, "FUNCID");
        // This error answer leaves the session id as it was; the other calls move it on.
        if (funcId == "1") {
            text = "E|-100|refused|by peer";
        } else {
            text = "0|FUNCID=" + funcId + "|" + request;
            // The first such call goes from 0 to kFirstSession, and each later one adds 1.
            if (f != "call-steady")
                nAnswerSession = c.nSession == 0 ? kFirstSession : c.nSession + 1;
        }
        // Under call-plain both the flag and the text are plain, so the answer stays consistent in
        // itself.
        bEnciphered = f != "call-plain";
        if (f == "call-byte0") {
            bFirst = 1;
            bEnciphered = false;
            text = "call refused as a whole";
        }
        // Leaves an answer of the 20 header bytes alone.
        if (f == "call-short") {
            bEnciphered = false;
            text.clear();
        }
        if (f == "call-close") bCloseAfter = true;
    } else {
        bFirst = 1;
        text = "peer: unknown path";
    }
    // Only trading calls are really enciphered. The byte3 faults set the flag on other paths while
    // their text stays plain, so flag and content disagree there.
    std::string answer = Header(bFirst, bEnciphered, nTransId, nAnswerSession) +
                         (bEnciphered && path == "/Trade.dll?" ? Enciphered(c, text) : text);
    // The new id and key take effect only once the answer is out. The exchange's own request was
    // deciphered with the old key; the next one must come under the new key and with the new id.
    if (!Send(c, answer, bCloseAfter)) return false;
    c.nSession = nAnswerSession;
    if (!sessionKey.empty()) c.des.SetKey(sessionKey.c_str(), kDesMode);
    return !bCloseAfter;
}

}  // namespace

void Configure(const Options& options) {
    g_options = options;
}

bool IsKnownFault(const std::string& fault) {
    for (const char* psz : kFaults) {
        if (fault == psz) return true;
    }
    return false;
}

void ServeConnection(int fd, int nListener, int nPort, const std::string& fault,
                     const std::string& firstHead,
                     const std::function<void(const std::string&)>& record) {
    Connection c;
    c.fd = fd;
    c.nPort = nPort;
    c.fault = fault;
    // Every connection starts from the option's key, whatever key an earlier connection agreed on.
    c.des.SetKey(g_options.desKey.c_str(), kDesMode);
    std::string head = firstHead;
    for (;;) {
        if (!Serve(c, head, record, nListener)) return;
        head.clear();
        if (!peer::ReadHttpRequest(fd, &head)) return;
        peer::NoteActivity();
    }
}

}  // namespace trade
