#include "tests/peers/common/InetFrame.h"

#include <cstring>

namespace peer {

void WriteInetHeader(uint8_t* p, const InetHeader& h) {
    p[0] = static_cast<uint8_t>((h.nCipher & 3) << 6 | (h.nCompress & 3) << 4 | (h.nKind & 15));
    Put32(p + 1, h.nTransId);
    p[5] = h.nOptionLength;
    Put16(p + 6, h.nPacked);
    Put16(p + 8, h.nRaw);
    Put16(p + 10, h.nCommand);
    p[12] = h.nSubType;
    p[13] = h.nFragment;
}

InetHeader ReadInetHeader(const uint8_t* p) {
    InetHeader h;
    h.nKind = p[0] & 15;
    h.nCompress = (p[0] >> 4) & 3;
    h.nCipher = (p[0] >> 6) & 3;
    h.nTransId = Get32(p + 1);
    h.nOptionLength = p[5];
    h.nPacked = Get16(p + 6);
    h.nRaw = Get16(p + 8);
    h.nCommand = Get16(p + 10);
    h.nSubType = p[12];
    h.nFragment = p[13];
    return h;
}

void WriteF14Request(uint8_t* p, const F14Request& h) {
    p[0] = static_cast<uint8_t>((h.nCipher & 7) << 5 | (h.bZlib ? 0x10 : 0) | (h.nKind & 15));
    Put32(p + 1, h.nTransId);
    p[5] = h.nOptionLength;
    Put16(p + 6, h.nPacked);
    Put16(p + 8, h.nRaw);
    Put16(p + 10, h.nCommand);
}

F14Request ReadF14Request(const uint8_t* p) {
    F14Request h;
    h.nKind = p[0] & 15;
    h.bZlib = (p[0] & 0x10) != 0;
    h.nCipher = (p[0] >> 5) & 7;
    h.nTransId = Get32(p + 1);
    h.nOptionLength = p[5];
    h.nPacked = Get16(p + 6);
    h.nRaw = Get16(p + 8);
    h.nCommand = Get16(p + 10);
    return h;
}

void WriteF14Answer(uint8_t* p, const F14Answer& h) {
    std::memset(p, 0, kF14AnswerHeaderSize);
    p[4] = static_cast<uint8_t>((h.nCipher & 7) << 5 | (h.bZlib ? 0x10 : 0));
    Put32(p + 5, h.nTransId);
    Put16(p + 10, h.nCommand);
    Put16(p + 12, h.nPacked);
    Put16(p + 14, h.nRaw);
}

F14Answer ReadF14Answer(const uint8_t* p) {
    F14Answer h;
    h.bZlib = (p[4] & 0x10) != 0;
    h.nCipher = (p[4] >> 5) & 7;
    h.nTransId = Get32(p + 5);
    h.nCommand = Get16(p + 10);
    h.nPacked = Get16(p + 12);
    h.nRaw = Get16(p + 14);
    return h;
}

std::string InetPacket(const InetHeader& h, const std::string& option, const std::string& body) {
    std::string packet(kInetHeaderSize, '\0');
    WriteInetHeader(reinterpret_cast<uint8_t*>(packet.data()), h);
    return packet + option + body;
}

std::string F14AnswerPacket(const F14Answer& h, const std::string& body) {
    std::string packet(kF14AnswerHeaderSize, '\0');
    WriteF14Answer(reinterpret_cast<uint8_t*>(packet.data()), h);
    return packet + body;
}

std::string InetErrorBody(int32_t nCode, const std::string& text) {
    std::string body(6, '\0');
    Append32(&body, static_cast<uint32_t>(nCode));
    body.append(2, '\0');
    body += text;
    body.push_back('\0');
    return body;
}

std::string InetLoadBody(uint32_t nMax, uint32_t nCur) {
    std::string body(kLoadAnswerSize, '\0');
    Put32(reinterpret_cast<uint8_t*>(body.data()) + 1, nMax);
    Put32(reinterpret_cast<uint8_t*>(body.data()) + 5, nCur);
    return body;
}

void AppendBlock16(std::string* p, const std::string& data) {
    Append16(p, static_cast<uint16_t>(data.size()));
    *p += data;
}

bool ReadBlock16(const std::string& data, size_t* pnOffset, std::string* pBlock) {
    if (*pnOffset + 2 > data.size()) return false;
    size_t n = Get16(reinterpret_cast<const uint8_t*>(data.data()) + *pnOffset);
    if (*pnOffset + 2 + n > data.size()) return false;
    *pBlock = data.substr(*pnOffset + 2, n);
    *pnOffset += 2 + n;
    return true;
}

std::string ToHex(const uint8_t* p, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        hex.push_back(kDigits[p[i] >> 4]);
        hex.push_back(kDigits[p[i] & 15]);
    }
    return hex;
}

std::string ToHex(const std::string& data) {
    return ToHex(reinterpret_cast<const uint8_t*>(data.data()), data.size());
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string FromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) return {};
    std::string data;
    data.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int nHigh = HexDigit(hex[i]), nLow = HexDigit(hex[i + 1]);
        if (nHigh < 0 || nLow < 0) return {};
        data.push_back(static_cast<char>(nHigh << 4 | nLow));
    }
    return data;
}

}  // namespace peer
