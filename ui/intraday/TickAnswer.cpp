/*
 * Builds the tick request in a zero-filled string and reads an answer's header by fixed offsets,
 * leaving the records to TickInfo. ReadTickAnswer returns a result even for a short body, so
 * callers must test bWhole first.
 */
#include "ui/intraday/TickAnswer.h"

#include "ui/quote/QimBytes.h"
#include "ui/quote/hub/QimCoreWire.h"

namespace {

constexpr size_t kRequestCodeAt = 4;
constexpr size_t kRequestStartAt = 30;
constexpr size_t kRequestWantedAt = 34;
constexpr size_t kRequestAttachAt = 36;
constexpr size_t kTickCodeAt = 2;
constexpr size_t kCountAt = 29;

}  // namespace

std::string TickRequest(int32_t nMarketField, std::string_view code, uint32_t nStart,
                        uint16_t nWanted, uint8_t nAttach) {
    std::string body(kTickRequestSize, '\0');
    HubPutU16(&body, 0, kTickFunction);
    HubPutU16(&body, 2, static_cast<uint16_t>(nMarketField));
    HubPutCode(&body, kRequestCodeAt, code);
    // The 32-bit start goes out as two 16-bit halves, low half first, which keeps it
    // little-endian: 70000 is written as 4464 at 30 and 1 at 32.
    HubPutU16(&body, kRequestStartAt, static_cast<uint16_t>(nStart & 0xFFFF));
    HubPutU16(&body, kRequestStartAt + 2, static_cast<uint16_t>(nStart >> 16));
    HubPutU16(&body, kRequestWantedAt, nWanted);
    body[kRequestAttachAt] = static_cast<char>(nAttach);
    return body;
}

TickAnswer ReadTickAnswer(std::span<const uint8_t> body, int32_t nPageMarket,
                          std::string_view breed, bool bTicks) {
    TickAnswer a;
    a.bWhole = body.size() >= kTickAnswerHead && HubCodeFieldEnds(body, kTickCodeAt);
    a.nMarket = QimReadI16(body, 0);
    a.code = HubFieldText(body, kTickCodeAt, kHubCodeBytes);
    a.nCount = QimReadI16(body, kCountAt);
    // When nothing follows the header, ticks stays empty whatever count was announced.
    if (bTicks && body.size() > kTickAnswerHead)
        a.ticks =
            TickInfo::FromWireList(body.subspan(kTickAnswerHead), a.nCount, nPageMarket, breed);
    return a;
}
