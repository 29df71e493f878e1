#include "ui/lists/QimListAnswers.h"

#include <algorithm>
#include <bit>

#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QimCoreWire.h"

namespace {

constexpr uint16_t kBlockFunction = 4657;
constexpr uint16_t kBlockConstant = 300;
constexpr size_t kBlockRequestSize = 20;
constexpr uint16_t kNewShareFunction = 4658;
constexpr size_t kNewShareRequestSize = 16;

constexpr size_t kCodeAt = 2;
constexpr size_t kNameAt = 24;
constexpr size_t kNowAt = 68;
constexpr size_t kZangsuAt = 72;
constexpr size_t kCloseAt = 76;

// The new-share record's fields.
constexpr size_t kShareTextBytes = 11;
constexpr size_t kShareCodeAt = 2;
constexpr size_t kShareNameAt = 13;

QimBlockRecord ReadBlockRecord(std::span<const uint8_t> body, size_t nAt) {
    QimBlockRecord r;
    r.nMarket = QimReadI16(body, nAt);
    r.code = HubFieldText(body, nAt + kCodeAt, kHubCodeBytes);
    r.name = HubFieldText(body, nAt + kNameAt, kHubNameBytes);
    r.fNow = QimReadFloat(body, nAt + kNowAt);
    r.fZangsu = QimReadFloat(body, nAt + kZangsuAt);
    r.fClose = QimReadFloat(body, nAt + kCloseAt);
    return r;
}

std::string IntText(uint32_t nBits) {
    return std::to_string(static_cast<int32_t>(nBits));
}

std::string FloatText(uint32_t nBits) {
    return HubPriceText(std::bit_cast<float>(nBits), 2);
}

std::string PercentText(uint32_t nBits) {
    const float f = std::bit_cast<float>(nBits);
    if (!(f > 0)) return std::string();
    return HubPriceText(f, 4) + "%";
}

}  // namespace

std::optional<QimBlockRanking> QimReadBlockRanking(std::span<const uint8_t> body) {
    if (QimReadI16(body, 0) < 1) return std::nullopt;
    QimBlockRanking ranking;
    ranking.nCount = QimReadI16(body, 2);
    if (ranking.nCount < 1) return std::nullopt;
    for (int32_t i = 0; i < ranking.nCount; ++i) {
        const size_t nAt = kBlockRankingHead + 2 * kBlockRecordSize * static_cast<size_t>(i);
        // The blocks after this one lie past the body: nothing of them reads.
        if (nAt >= body.size()) break;
        ranking.blocks.push_back(
            {ReadBlockRecord(body, nAt), ReadBlockRecord(body, nAt + kBlockRecordSize)});
    }
    return ranking;
}

std::vector<QimNewShareRow> QimReadNewShares(std::span<const uint8_t> body) {
    std::vector<QimNewShareRow> rows;
    const int32_t nCount = QimReadI16(body, 0);
    if (nCount < 1 || body.size() < kNewShareHead) return rows;
    // A count above the records the body holds reads only those.
    const size_t nFit = (body.size() - kNewShareHead) / kNewShareRecordSize;
    const size_t n = std::min(static_cast<size_t>(nCount), nFit);
    rows.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const std::span<const uint8_t> r =
            body.subspan(kNewShareHead + i * kNewShareRecordSize, kNewShareRecordSize);
        QimNewShareRow row;
        row[0] = IntText(QimReadU32(r, 24));
        row[1] = HubFieldText(r, kShareCodeAt, kShareTextBytes);
        row[2] = HubFieldText(r, kShareNameAt, kShareTextBytes);
        row[3] = IntText(QimReadU32(r, 44));
        row[4] = FloatText(QimReadU32(r, 28));
        row[5] = FloatText(QimReadU32(r, 32));
        row[6] = IntText(QimReadU32(r, 36));
        row[7] = FloatText(QimReadU32(r, 48));
        row[8] = PercentText(QimReadU32(r, 40));
        row[9] = IntText(QimReadU32(r, 52));
        row[10] = std::to_string(QimReadI16(r, 0));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string QimBlockRankingRequest(int32_t nBlockType, bool bAscending, bool bByRiseSpeed,
                                   bool bRiseSpeedColumn) {
    std::string body(kBlockRequestSize, '\0');
    HubPutU16(&body, 0, kBlockFunction);
    HubPutU16(&body, 2, kBlockConstant);
    body[4] = static_cast<char>(static_cast<uint8_t>(nBlockType));
    body[5] = bAscending ? 1 : 0;
    body[6] = bByRiseSpeed ? 1 : 0;
    body[7] = bRiseSpeedColumn ? 1 : 0;
    body[10] = 1;
    return body;
}

std::string QimNewShareRequest() {
    std::string body(kNewShareRequestSize, '\0');
    HubPutU16(&body, 0, kNewShareFunction);
    return body;
}
