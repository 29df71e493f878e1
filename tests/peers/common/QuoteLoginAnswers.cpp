#include "tests/peers/common/QuoteLoginAnswers.h"

#include <cstring>

namespace peer {

namespace {

constexpr uint16_t kBaseDataFour = 4;
constexpr uint8_t kBaseDataMark = 39;
constexpr size_t kBrokerIdWidth = 11;

// Writes little-endian values and texts at table offsets of a body that is
// already as long as its table.
class Writer {
public:
    explicit Writer(std::string* p) : m_p(p) {}
    void U8(size_t n, uint8_t v) { m_p->at(n) = static_cast<char>(v); }
    void U16(size_t n, uint16_t v) {
        U8(n, static_cast<uint8_t>(v & 0xFF));
        U8(n + 1, static_cast<uint8_t>(v >> 8));
    }
    void U32(size_t n, uint32_t v) {
        for (size_t i = 0; i < 4; ++i)
            U8(n + i, static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
    }
    void F32(size_t n, float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof(u));
        U32(n, u);
    }
    // The text cut to the width; the rest of the field stays zero.
    void Text(size_t n, size_t nWidth, const std::string& text) {
        m_p->replace(n, text.size() < nWidth ? text.size() : nWidth, text.substr(0, nWidth));
    }

private:
    std::string* m_p;
};

uint16_t Get16At(const std::string& s, size_t n) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[n]) | static_cast<uint8_t>(s[n + 1]) << 8);
}

uint32_t Get32At(const std::string& s, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(s[n + i])) << (8 * i);
    return v;
}

std::string TextIn(const std::string& s, size_t n, size_t nWidth) {
    std::string field = s.substr(n, nWidth);
    return field.substr(0, field.find('\0'));
}

bool IsRequest(const std::string& body, uint16_t nFunction, size_t nSize) {
    return body.size() >= nSize && Get16At(body, 0) == nFunction;
}

int64_t CountOr(int64_t nCount, size_t nRecords) {
    return nCount == kCountOfRecords ? static_cast<int64_t>(nRecords) : nCount;
}

}  // namespace

bool ReadBaseDataRequest(const std::string& body, BaseDataRequest* p) {
    if (!IsRequest(body, kBaseDataFunction, kBaseDataRequestSize)) return false;
    p->brokerId = TextIn(body, 4, kBrokerIdWidth);
    p->nVersion = static_cast<int32_t>(Get32At(body, 16));
    return true;
}

bool ReadStockChainRequest(const std::string& body, StockChainRequest* p) {
    if (!IsRequest(body, kStockChainFunction, kStockChainRequestSize)) return false;
    p->nMarket = static_cast<uint8_t>(body[2]);
    p->nOffset = Get32At(body, 3);
    p->nWanted = Get32At(body, 7);
    return true;
}

bool ReadSfStockChainRequest(const std::string& body, StockChainRequest* p) {
    if (!IsRequest(body, kSfStockChainFunction, kSfStockChainRequestSize)) return false;
    p->nMarket = 0;
    p->nOffset = Get32At(body, 2);
    p->nWanted = Get16At(body, 6);
    return true;
}

bool ReadFileLenRequest(const std::string& body, FileRequest* p) {
    if (!IsRequest(body, kFileLenFunction, kFileLenRequestSize)) return false;
    p->name = TextIn(body, 6, kFileNameWidth);
    p->nOffset = p->nWanted = 0;
    return true;
}

bool ReadFilePartRequest(const std::string& body, FileRequest* p) {
    if (!IsRequest(body, kFilePartFunction, kFilePartRequestSize)) return false;
    p->nOffset = Get32At(body, 6);
    p->nWanted = Get32At(body, 10);
    p->name = TextIn(body, 14, kFileNameWidth);
    return true;
}

std::string BaseDataRequestBody(const std::string& brokerId, int32_t nVersion) {
    std::string body(kBaseDataRequestSize, '\0');
    Writer w(&body);
    w.U16(0, kBaseDataFunction);
    w.U16(2, kBaseDataFour);
    // Ten characters at most, so that the zero byte stays in the field.
    w.Text(4, kBrokerIdWidth - 1, brokerId);
    w.U8(15, kBaseDataMark);
    w.U32(16, static_cast<uint32_t>(nVersion));
    return body;
}

std::string ProbeRequestBytes(const std::string& brokerId, int32_t nVersion) {
    std::string bytes(kProbeRequestSize - kBaseDataRequestSize, '\0');
    Writer w(&bytes);
    w.U8(0, 0);
    w.U16(1, 1);
    w.U16(3, 1);
    w.U8(5, 1);
    w.U16(6, kBaseDataRequestSize);
    w.U16(8, kBaseDataRequestSize);
    return bytes + BaseDataRequestBody(brokerId, nVersion);
}

std::string BuildBaseDataAnswer(const BaseDataAnswer& a) {
    std::string body(kBaseDataAnswerSize, '\0');
    Writer w(&body);
    w.U8(0, a.nResult);
    w.U32(1, static_cast<uint32_t>(a.nError));
    w.U16(5, static_cast<uint16_t>(a.nMajor));
    w.U16(7, static_cast<uint16_t>(a.nMinor));
    w.U8(9, a.nForced);
    w.U32(22, static_cast<uint32_t>(a.nDate));
    w.U32(26, static_cast<uint32_t>(a.nTime));
    w.U8(62, static_cast<uint8_t>(a.nDayFlag));
    w.U32(79, static_cast<uint32_t>(a.nShenzhen));
    w.U32(83, static_cast<uint32_t>(a.nShanghai));
    return body;
}

std::string BuildStockChainAnswer(const std::vector<StockEntry>& records, int64_t nCount) {
    std::string body(kStockChainHead + kStockRecordSize * records.size(), '\0');
    Writer w(&body);
    w.U32(4, static_cast<uint32_t>(CountOr(nCount, records.size())));
    for (size_t i = 0; i < records.size(); ++i) {
        const StockEntry& e = records[i];
        const size_t n = kStockChainHead + kStockRecordSize * i;
        w.U8(n, static_cast<uint8_t>(e.nMarket));
        w.Text(n + 1, 6, e.code);
        w.Text(n + 7, 16, e.name);
        w.Text(n + 23, 8, e.spell);
    }
    return body;
}

std::string BuildSfStockChainAnswer(const std::vector<SfStockEntry>& records, int64_t nCount) {
    std::string body(kSfStockChainHead + kSfStockRecordSize * records.size(), '\0');
    Writer w(&body);
    w.U16(4, static_cast<uint16_t>(CountOr(nCount, records.size())));
    for (size_t i = 0; i < records.size(); ++i) {
        const SfStockEntry& e = records[i];
        const size_t n = kSfStockChainHead + kSfStockRecordSize * i;
        w.U8(n, e.nBigMarket);
        w.U8(n + 1, e.nSetcode);
        w.U8(n + 2, e.nDocNum);
        w.U16(n + 3, e.nSubType);
        w.Text(n + 5, 9, e.code);
        w.Text(n + 14, 17, e.name);
        w.Text(n + 31, 9, e.spell);
        w.F32(n + 40, e.fUnit);
        w.F32(n + 44, e.fAmoUnit);
        w.U8(n + 48, e.nNeedJustCJL);
        w.U8(n + 49, static_cast<uint8_t>(e.nSubMarket));
        w.U32(n + 56, e.nVolBaseRate);
        w.U16(n + 60, static_cast<uint16_t>(e.nPriceMinRate));
        w.U8(n + 62, static_cast<uint8_t>(e.nPriceUpDownRate));
        w.U8(n + 63, e.nByte63);
    }
    return body;
}

std::string BuildFileLenAnswer(int32_t nLength, uint8_t nDigestFlag, const std::string& digest,
                               bool bTerminated) {
    std::string body(kFileLenHead, '\0');
    Writer w(&body);
    w.U32(4, static_cast<uint32_t>(nLength));
    w.U8(8, nDigestFlag);
    body += digest;
    if (bTerminated) body.push_back('\0');
    return body;
}

std::string BuildFilePartAnswer(int32_t nResult, const std::string& bytes, int64_t nLength) {
    std::string body(kFilePartHead, '\0');
    Writer w(&body);
    w.U32(0, static_cast<uint32_t>(nResult));
    w.U32(4, static_cast<uint32_t>(CountOr(nLength, bytes.size())));
    return body + bytes;
}

}  // namespace peer
