#include "tests/peers/common/QuoteChannelFrame.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/PeerServer.h"

namespace peer {

namespace {

uint16_t Le16(const std::string& s, size_t nAt) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[nAt]) |
                                 (static_cast<uint8_t>(s[nAt + 1]) << 8));
}

void AppendLe16(std::string* p, uint16_t n) {
    p->push_back(static_cast<char>(n & 0xFF));
    p->push_back(static_cast<char>(n >> 8));
}

}  // namespace

uint16_t ChannelRequest::Function() const {
    return body.size() < 2 ? 0 : Le16(body, 0);
}

bool ParseChannelHeader(const std::string& header, ChannelRequest* p) {
    if (header.size() < kChannelRequestHeader) return false;
    p->header = header.substr(0, kChannelRequestHeader);
    p->info = static_cast<uint8_t>(header[0]);
    p->nObj = Le16(header, 1);
    p->nReq = Le16(header, 3);
    p->priority = static_cast<uint8_t>(header[5]);
    p->nPacked = Le16(header, 6);
    p->nRaw = Le16(header, 8);
    return true;
}

bool ReadChannelRequest(int fd, ChannelRequest* p) {
    std::string header(kChannelRequestHeader, '\0');
    if (!RecvAll(fd, header.data(), header.size())) return false;
    ParseChannelHeader(header, p);
    p->body.assign(p->nPacked, '\0');
    return p->nPacked == 0 || RecvAll(fd, p->body.data(), p->body.size());
}

std::string BuildChannelAnswer(const ChannelAnswer& a) {
    std::string body = a.body;
    uint8_t info = 0;
    if (a.bCompress) {
        uLongf nOut = compressBound(static_cast<uLong>(a.body.size()));
        std::vector<Bytef> out(nOut);
        compress(out.data(), &nOut, reinterpret_cast<const Bytef*>(a.body.data()),
                 static_cast<uLong>(a.body.size()));
        body.assign(reinterpret_cast<const char*>(out.data()), nOut);
        info |= kChannelCompressed;
    }
    if (a.bBadZip) {
        body = std::string(a.body.size() < 4 ? 4 : a.body.size(), '\x5A');
        info |= kChannelCompressed;
    }
    std::string out(4, '\0');
    out.push_back(static_cast<char>(info));
    AppendLe16(&out, a.nObj);
    AppendLe16(&out, a.nReq);
    out.push_back('\0');
    AppendLe16(&out, a.nFunction);
    const size_t nShort = std::min(body.size(), static_cast<size_t>(std::max(a.nShort, 0)));
    AppendLe16(&out, static_cast<uint16_t>(body.size() - nShort));
    AppendLe16(&out, static_cast<uint16_t>(a.nRawLength >= 0 ? a.nRawLength : a.body.size()));
    out += body;
    return out;
}

}  // namespace peer
