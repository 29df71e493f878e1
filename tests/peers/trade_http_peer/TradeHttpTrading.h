// The trading endpoint of trade_http_peer: POST requests of the HTTP trading
// family, each body a 20-byte binary header (transaction id, session id,
// separator) and perhaps a triple-DES enciphered text:
//
//   /Session.dll?CMD=sslbalance       "I|0|now=5&max=100"
//   /Session.dll?CMD=ssltouch[&spki=N] "I|0|type=<bits>&spki=<type>&pkey=<key>"
//                                     (the server key pair of the type, made
//                                     at test time in the keys folder)
//   /Session.dll?CMD=sslshake         "I|0|Key=<session key sealed with the
//                                     client's public key>"; the connection's
//                                     cipher takes the session key
//   /Trade.dll?FUNCTYPE=0&FUNCID=0    the heartbeat: "I|0|ok"
//   /Trade.dll?                       a call: the answer "0|FUNCID=<id>|<request
//                                     text>" enciphered, with a new session id
//                                     in header bytes 9-16; FUNCID 1 answers the
//                                     error text "E|-100|refused|by peer"
//
// Every request is checked (HOST line, Connection, Content-Length, the
// header's fixed bytes and the session id the connection was given); a
// failed check is answered with header byte 0 set and the reason as text.
// Each connection keeps one cipher, keyed first with the key text of the
// "--des-key=" option. A listener's "fault=NAME" changes one answer (see
// TradeHttpTrading.cpp). Each request is recorded as
// "N POST <path> H=<hex of the binary header> B=<hex of the plain body>
// A=<hex of the HTTP head>".
#pragma once

#include <functional>
#include <string>

namespace trade {

struct Options {
    std::string keyFolder;  // ends with '/'
    std::string desKey;
};

void Configure(const Options& options);
bool IsKnownFault(const std::string& fault);

// Serves POST requests on the connection until it ends or asks to close;
// pFirst is the first request's head, read by the caller. nPort: the
// listener's port as the HOST line must name it.
void ServeConnection(int fd, int nListener, int nPort, const std::string& fault,
                     const std::string& firstHead,
                     const std::function<void(const std::string&)>& record);

}  // namespace trade
