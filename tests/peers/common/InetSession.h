// The server side of a family-11 session, shared by the peers that speak it
// (inet_peer, tfs_peer, quote_peer): the touch with the server key signed by
// the root, the key exchange that sets the session cipher, the heartbeat and
// the close, the request journal and the answer journal. A peer derives its
// connection class and answers every other request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "tests/peers/common/BodyCoder.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/PeerKeys.h"
#include "tests/peers/common/PeerServer.h"
#include "tests/peers/common/RequestJournal.h"

namespace peer {

constexpr uint16_t kLoadCommand = 9900;
constexpr uint16_t kTouchCommand = 9901;
constexpr uint16_t kKeyExchangeCommand = 9902;
constexpr uint16_t kCallCommand = 9803;
constexpr uint16_t kHeartBeatCommand = 9905;
constexpr uint16_t kCloseCommand = 9906;

constexpr uint32_t kLoadMax = 100;
constexpr size_t kTouchBodySize = 82;
constexpr size_t kTouchKeyBlockOffset = 40;
constexpr size_t kTouchTimeOffset = 36;
constexpr size_t kSessionParams = 7;
constexpr int32_t kUnknownCode = -1;

struct InetSessionConfig {
    std::string packetKey;  // the Blowfish packet key both sides start with
    std::string desKey;     // the key of cipher 3
    // Key type, size index, session cipher, kept byte, digest before,
    // digest after, hash type.
    uint8_t abSession[kSessionParams] = {0, kDefaultKeySizeIndex, 9, 0, 0, 0, 7};
    // normal|nosig|badsig|otherkey|short40|short30: the server key signed by
    // the root, not signed, signed and then changed, signed by a root the
    // client does not trust; an answer of 40 or 30 bytes without key block.
    std::string touch = "normal";
    std::string exchange = "normal";  // normal|empty|overflow
    // The address-query listener the touch's key block names; 0: none.
    unsigned short nQueryListenerPort = 0;
    KeyPair root;
    KeyPair otherRoot;  // loaded for --touch=otherkey only
    KeyPair server;
    RequestJournal journal;
    RequestJournal answers;
};

// "T,S,C,K,B,A,H" into the seven session parameters; false when malformed.
bool ParseSessionParams(const std::string& text, uint8_t* pabSession);
// The root pair and the server pair of the session's key type and size
// (made in the folder when missing); with --touch=otherkey also a second
// root pair ("other-root"), which no client trusts.
bool LoadSessionKeys(const std::string& keydir, InetSessionConfig* pConfig);

// The files of the options every peer of these sessions takes.
struct InetSessionFiles {
    std::string journal;  // --journal=PATH   request journal
    std::string answers;  // --answers=PATH   answer journal
    std::string keydir;   // --keydir=DIR/    root and server keys
};
// Takes one of the session's options: those of the files, --packet-key=TEXT,
// --des-key=TEXT, --touch=VARIANT (InetSessionConfig::touch) and
// --session=T,S,C,K,B,A,H. False for any other option
// and for a malformed --session.
bool TakeSessionOption(const std::string& key, const std::string& value, InetSessionFiles* pFiles,
                       InetSessionConfig* pConfig);
// Loads (or makes) the keys and opens the journals; false with the reason
// on standard error after the program's name.
bool OpenSession(const char* pszProgram, const InetSessionFiles& files, InetSessionConfig* pConfig);

// One accepted connection.
class InetConnection {
public:
    // The configuration outlives the connection; its journals are written.
    InetConnection(int fd, int nListener, InetSessionConfig& config);
    virtual ~InetConnection() = default;
    InetConnection(const InetConnection&) = delete;
    InetConnection& operator=(const InetConnection&) = delete;

    // Reads and answers requests until the connection ends.
    void Serve();

protected:
    // A request other than the touch, key exchange, heartbeat and close;
    // false ends the connection.
    virtual bool OnRequest(const InetHeader& h, const std::string& option,
                           const std::string& body) = 0;
    // The touch is answered: the connection is a session, not a load probe
    // (called before the answer is sent).
    virtual void OnTouched() {}
    // The server time (seconds since 1970) the touch answer carries.
    virtual uint32_t ServerTime() const;

    // nCipher -1: the request's.
    bool Send(const InetHeader& request, const std::string& option, const std::string& body,
              int nCompress = 0, int nCipher = -1, uint8_t nFragment = kLastFragment);
    bool SendError(const InetHeader& request, int32_t nCode, const std::string& text);
    // The answer to a load probe (command 9900): a status byte, the maximum
    // and the current load, in the clear.
    bool SendLoad(const InetHeader& request, uint32_t nMax = kLoadMax, uint32_t nCur = 0);
    bool Push(uint8_t nSubType, uint16_t nCommand, const std::string& body);
    // The client's address as 16 bytes (IPv4 mapped as ::a.b.c.d).
    std::string ClientAddress(uint16_t* pnPort) const;

    int Fd() const { return m_fd; }
    int Listener() const { return m_nListener; }

    std::mutex m_lock;       // guards the sends and the coder
    bool m_bSilent = false;  // no answer on the connection from now on

private:
    bool OnTouch(const InetHeader& h, const std::string& body);
    bool OnExchange(const InetHeader& h, const std::string& body);

    int m_fd;
    int m_nListener;
    InetSessionConfig& m_config;
    BodyCoder m_coder;  // under m_lock
};

// RunServer with every accepted connection served by a Connection (the
// peer's class on InetConnection, made from the socket and the listener's
// index) that sends at once; the process's exit status.
template <class Connection>
int RunInetServer(const ServerOptions& options) {
    return RunServer(options, [](int fd, int nListener) {
        SendAtOnce(fd);
        Connection connection(fd, nListener);
        connection.Serve();
    });
}

}  // namespace peer
