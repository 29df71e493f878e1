/*
 * Answers one address query on a connected socket: it reads the fixed-size request, journals it
 * split into header and body, and sends a single answer whose body and raw-length field follow the
 * variant.
 */
#include "tests/peers/common/AddressQuery.h"

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/PeerServer.h"

namespace peer {

namespace {

constexpr size_t kQueryRequestSize = 16;
constexpr uint16_t kHugeQueryLength = 40000;
constexpr uint16_t kTextWithPort = 56;
constexpr uint16_t kAddressOnly = 34;
constexpr uint16_t kUnknownMarker = 12;

}  // namespace

void ServeAddressQuery(int fd, int nListener, RequestJournal* pJournal, const std::string& variant,
                       int nNamedPort) {
    uint8_t abRequest[kQueryRequestSize];
    // A connection that ends before 16 bytes have come is neither journaled nor answered.
    if (!RecvAll(fd, abRequest, sizeof(abRequest))) return;
    const std::string request(reinterpret_cast<char*>(abRequest), sizeof(abRequest));
    pJournal->Record(nListener, request.substr(0, kF14RequestHeaderSize), "",
                     request.substr(kF14RequestHeaderSize));
    F14Answer h;
    h.nCommand = kAddressQueryCommand;
    std::string body = "127.0.0.1," + std::to_string(nNamedPort);
    h.nRaw = kTextWithPort;
    if (variant == "34") {
        body = "127.0.0.1";
        h.nRaw = kAddressOnly;
    } else if (variant == "other") {
        h.nRaw = kUnknownMarker;
    } else if (variant == "huge") {
        body.assign(kHugeQueryLength, '1');
    }
    h.nPacked = static_cast<uint16_t>(body.size());
    std::string packet = F14AnswerPacket(h, body);
    SendAll(fd, packet.data(), packet.size());
}

}  // namespace peer
