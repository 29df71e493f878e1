// A plain blocking family-14 client for tests of the trading peer and as a
// benchmark reference: 12-byte request headers, 16-byte answer headers,
// bodies coded with BodyCoder. Every wait is bounded.
#pragma once

#include "tests/peers/common/InetClient.h"

namespace peer {

struct TradingAnswer {
    F14Answer header;
    std::string body;    // decoded by the header's bits
    std::string packed;  // as received
};

class TradingClient {
public:
    bool Connect(unsigned short nPort) { return m_socket.Connect(nPort); }
    int Fd() const { return m_socket.Fd(); }
    BodyCoder& Coder() { return m_socket.Coder(); }
    void SetWaitMs(int nMs) { m_socket.SetWaitMs(nMs); }

    // The transaction id, or 0 when the request could not be sent.
    uint32_t Send(uint16_t nCommand, const std::string& option, const std::string& body,
                  bool bZlib = false, int nCipher = 0) {
        F14Request h;
        h.nTransId = m_nNextId++;
        h.nCommand = nCommand;
        h.bZlib = bZlib;
        h.nCipher = static_cast<uint8_t>(nCipher);
        h.nOptionLength = static_cast<uint8_t>(option.size());
        std::string packed;
        if (!Coder().Encode(body, bZlib ? kZlib : 0, nCipher, &packed)) return 0;
        if (packed.size() > 0xFFFF || body.size() > 0xFFFF || option.size() > 0xFF) return 0;
        h.nRaw = static_cast<uint16_t>(body.size());
        h.nPacked = static_cast<uint16_t>(packed.size());
        std::string packet(kF14RequestHeaderSize, '\0');
        WriteF14Request(reinterpret_cast<uint8_t*>(packet.data()), h);
        return m_socket.SendBytes(packet + option + packed) ? h.nTransId : 0;
    }
    bool Receive(TradingAnswer* pAnswer) {
        std::string header;
        if (!m_socket.RecvBytes(kF14AnswerHeaderSize, &header)) return false;
        pAnswer->header = ReadF14Answer(reinterpret_cast<const uint8_t*>(header.data()));
        if (!m_socket.RecvBytes(pAnswer->header.nPacked, &pAnswer->packed)) return false;
        return Coder().Decode(pAnswer->packed, pAnswer->header.bZlib ? kZlib : 0,
                              pAnswer->header.nCipher, pAnswer->header.nRaw, &pAnswer->body);
    }
    bool SeesEnd() { return m_socket.SeesEnd(); }

private:
    InetClient m_socket;  // its socket and waits; the framing is this class's
    uint32_t m_nNextId = 1;
};

}  // namespace peer
