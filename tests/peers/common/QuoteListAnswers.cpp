#include "tests/peers/common/QuoteListAnswers.h"

#include <bit>
#include <cmath>
#include <limits>

namespace peer {
namespace {

constexpr int kMask2 = 32;

// The ranking request's fields.
enum RankingOffset : size_t {
    kRDomain = 2,
    kRSubCode = 4,
    kRSortColumn = 15,
    kRStart = 17,
    kRWanted = 21,
    kRSortType = 23,
    kRMask1 = 25,
    kRMask2 = 29,
    kRNoGGT = 44,
};

// The block record's fields.
enum BlockOffset : size_t {
    kBMarket = 0,
    kBCode = 2,
    kBName = 24,
    kBNow = 68,
    kBSpeed = 72,
    kBClose = 76,
};

// The new-share record's fields.
enum NewShareOffset : size_t {
    kNMarket = 0,
    kNCode = 2,
    kNName = 13,
    kN24 = 24,
    kN28 = 28,
    kN32 = 32,
    kN36 = 36,
    kN40 = 40,
    kN44 = 44,
    kN48 = 48,
    kN52 = 52,
};

uint16_t U16(const std::string& s, size_t n) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[n]) | static_cast<uint8_t>(s[n + 1]) << 8);
}

uint32_t U32(const std::string& s, size_t n) {
    return static_cast<uint32_t>(U16(s, n)) | static_cast<uint32_t>(U16(s, n + 2)) << 16;
}

}  // namespace

const std::vector<ListField>& ListFields() {
    static const std::vector<ListField> kFields = {
        {"CLOSE", 0, false},
        {"OPEN", 1, false},
        {"MAX", 2, false},
        {"MIN", 3, false},
        {"NOW", 4, false},
        {"VOL", 5, true},
        {"LB", 6, false},
        {"AMOUNT", 7, false},
        {"INSIDE", 8, false, true},
        {"OUTSIDE", 9, false, true},
        {"ZGB", 10, false},
        {"ACTIVECAPITAL", 11, false},
        {"MGSY", 12, false},
        {"MGJZC", 13, false},
        {"LEAD", 14, false},
        {"WFSY", 14, false},
        {"ZSZ", 15, false},
        {"SYL", 16, false},
        {"BUYP1", 17, false},
        {"SELLP1", 18, false},
        {"HqDate", 19, true},
        {"HqTime", 20, true},
        {"PreVolInStock", 21, true},
        {"VolInStock", 22, true},
        {"ClearPrice", 23, false},
        {"BUYV1", 24, true},
        {"SELLV1", 25, true},
        {"NOWVOL", 26, true},
        {"HSL", 27, false},
        {"BELONGHY", 28, true},
        {"HYZF", 29, false},
        {"FLAG", 30, true},
        {"XSFLAG", 31, true},
        {"ZTPRICE", kMask2 + 0, false},
        {"DTPRICE", kMask2 + 1, false},
        {"DELAYMIN", kMask2 + 2, true},
        {"PREVOL", kMask2 + 3, true},
        {"YIELD", kMask2 + 4, false},
        {"ZANGSU", kMask2 + 5, false},
        {"INOUT", kMask2 + 8, false},
        {"SPECTYPE", kMask2 + 11, true},
        {"SPECSTATUS", kMask2 + 12, true},
        {"PHVOL", kMask2 + 14, false},
        {"SYLSTA", kMask2 + 16, false},
        {"SYLTTM", kMask2 + 17, false},
        {"INOUTHB", kMask2 + 24, false},
        {"WTB", kMask2 + 25, false},
        {"KSSZT", kMask2 + 26, true},
        {"20ZF", kMask2 + 27, false},
        {"THISYEARZF", kMask2 + 28, false},
        {"ZTSTATUS1", kMask2 + 30, false},
        {"ZTSTATUS2", kMask2 + 31, false},
    };
    return kFields;
}

const ListField* FindListField(std::string_view name) {
    for (const ListField& f : ListFields()) {
        if (name == f.pszName) return &f;
    }
    return nullptr;
}

void ListMasks(const std::vector<std::string>& names, uint32_t* pnMask1, uint32_t* pnMask2) {
    uint32_t an[2] = {0, 0};
    for (const std::string& name : names) {
        const ListField* p = FindListField(name);
        if (p != nullptr) an[p->nBit / kMask2] |= 1u << (p->nBit % kMask2);
    }
    *pnMask1 = an[0];
    *pnMask2 = an[1];
}

uint32_t NamedBits(int nWord) {
    uint32_t n = 0;
    for (const ListField& f : ListFields()) {
        if (f.nBit / kMask2 == nWord) n |= 1u << (f.nBit % kMask2);
    }
    return n;
}

uint32_t FieldWord(int nBit, double value, FieldAnswer answer) {
    bool bInt = false, bCount = false;
    for (const ListField& f : ListFields()) {
        if (f.nBit != nBit) continue;
        bInt = bInt || f.bInt;
        bCount = bCount || (f.bQuoteCount && answer == FieldAnswer::kQuote);
    }
    if (bCount) {
        constexpr double kHigh = std::numeric_limits<uint32_t>::max();
        return std::isnan(value)
                   ? 0
                   : static_cast<uint32_t>(std::fmin(std::fmax(std::trunc(value), 0), kHigh));
    }
    if (!bInt) return std::bit_cast<uint32_t>(static_cast<float>(value));
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    const double held =
        std::isnan(value) ? 0 : std::fmin(std::fmax(std::trunc(value), kLow), kHigh);
    return static_cast<uint32_t>(static_cast<int32_t>(held));
}

size_t FieldCount(uint32_t nMask1, uint32_t nMask2) {
    return static_cast<size_t>(std::popcount(nMask1) + std::popcount(nMask2));
}

bool ReadRankingRequest(const std::string& body, RankingRequest* p) {
    if (body.size() < kRankingRequestSize || U16(body, 0) != kRankingFunction) return false;
    p->nDomain = U16(body, kRDomain);
    const std::string sub = body.substr(kRSubCode, kRankingSubCodeSize);
    p->subCode = sub.substr(0, sub.find('\0'));
    p->nSortColumn = U16(body, kRSortColumn);
    p->nStart = U32(body, kRStart);
    p->nWanted = U16(body, kRWanted);
    p->nSortType = U16(body, kRSortType);
    p->nMask1 = U32(body, kRMask1);
    p->nMask2 = U32(body, kRMask2);
    p->nNoGGT = static_cast<uint8_t>(body[kRNoGGT]);
    return true;
}

bool ReadBlockRankingRequest(const std::string& body, BlockRankingRequest* p) {
    if (body.size() < kBlockRequestSize || U16(body, 0) != kBlockRankingFunction) return false;
    p->nWanted = U16(body, 2);
    p->nType = static_cast<uint8_t>(body[4]);
    p->bAscending = body[5] == 1;
    p->bBySpeed = body[6] == 1;
    p->bSpeeds = body[7] == 1;
    return true;
}

std::string BlockRecordBytes(const BlockRecord& r) {
    RecordWriter w(kBlockRecordSize);
    w.Int16(kBMarket, r.key.nMarket);
    w.Text(kBCode, kQuoteCodeSize, r.key.code);
    w.Text(kBName, kFieldNameSize, r.name);
    w.Float(kBNow, r.fNow);
    w.Float(kBSpeed, r.fSpeed);
    w.Float(kBClose, r.fClose);
    return w.Data();
}

std::string BlockRankingAnswer(int16_t nHead, const std::vector<BlockEntry>& entries) {
    RecordWriter w(kBlockAnswerHead);
    w.Int16(0, nHead);
    w.Int16(2, static_cast<int16_t>(entries.size()));
    std::string answer = w.Data();
    for (const BlockEntry& e : entries)
        answer += BlockRecordBytes(e.block) + BlockRecordBytes(e.lead);
    return answer;
}

std::string NewShareRecordBytes(const NewShareRecord& r) {
    RecordWriter w(kNewShareRecordSize);
    w.Int16(kNMarket, r.key.nMarket);
    w.Text(kNCode, kNewShareTextSize, r.key.code);
    w.Text(kNName, kNewShareTextSize, r.name);
    w.U32(kN24, static_cast<uint32_t>(r.n24));
    w.Float(kN28, r.f28);
    w.Float(kN32, r.f32);
    w.U32(kN36, static_cast<uint32_t>(r.n36));
    w.Float(kN40, r.f40);
    w.U32(kN44, static_cast<uint32_t>(r.n44));
    w.Float(kN48, r.f48);
    w.U32(kN52, static_cast<uint32_t>(r.n52));
    return w.Data();
}

std::string NewShareAnswer(const std::vector<NewShareRecord>& records) {
    RecordWriter w(kNewShareAnswerHead);
    w.Int16(0, static_cast<int16_t>(records.size()));
    std::string answer = w.Data();
    for (const NewShareRecord& r : records)
        answer += NewShareRecordBytes(r);
    return answer;
}

}  // namespace peer
