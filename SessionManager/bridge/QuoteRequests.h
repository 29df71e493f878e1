// The records of the bridge's structured quote requests, apart from the
// bridge: each member's request builder (the record as bytes, from the
// caller's dictionary) and answer decoder (the answer bytes as values).
// The bridge's Get...:Target:... methods send what the builders make and
// hand what the decoders make back; interface code that speaks to the quote
// servers itself may use them directly. Pure functions, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Value.h"

namespace qim::bridge {

using platform::CValue;

// Quote function numbers.
enum QuoteFunction : uint16_t {
    kQuoteTick2 = 4646,
    kQuoteHQInfo = 4650,
    kQuoteCombHQ = 4651,
    kQuoteMultiHQ = 4652,
    kQuoteTickList = 4655,
    kQuoteNewShares = 4659,
    kQuoteOrderQueue = 4672,
    kQuoteQueueVolumes = 4673,
    kQuoteDeepWarn = 4663,
    kQuoteKeyLine = 4690,
    kQuoteTip = 4668,
    kQuoteSeats = 4640,
    kQuoteMarketChange = 4677,
    kQuoteMinutes = 4653,
    kQuoteBars = 4654,
    kQuoteXmlBlock = 4632,
    kQuoteSearch = 4667,
    kQuoteCalcDate = 4666,
    kQuoteHot = 4664,
    kQuoteOptionList = 4660,
};
// The symbol search goes as a raw command.
constexpr uint64_t kSymbolCommand = 10003;

// --- Redirect: the JSON-described tick request -------------------------------
constexpr size_t kTick2RequestSize = 46;
// The 46-byte request of function 4646 from the parsed JSON object.
std::string BuildTick2Request(const CValue& obj);
// The tick answer as one-line JSON text ("{}" for no bytes).
std::string Tick2AnswerJson(std::string_view bytes);

// --- Frame: combined quotes and quote lists -----------------------------------
constexpr size_t kMaxCombSecurities = 80;
constexpr size_t kMultiHQRequestSize = 45;
// The column masks of the names in "WantCol" (mask 1) and "WantCol2"
// (mask 2); unknown names and names of the other mask set nothing.
uint32_t ColumnMask1(const CValue& names);
uint32_t ColumnMask2(const CValue& names);
// The 4651 record; none for no security or more than 80.
std::optional<std::string> BuildCombHQRequest(const CValue& dict);
// The 45-byte 4652 record.
std::string BuildMultiHQRequest(const CValue& dict);
// The answer of 4651 and 4652: an array whose first element is the header
// row ("ZQSETCODE", "ZQCODE", "ZQNAME" and the answer names of the columns),
// then one array per security: as many as the head's count says and the
// body holds whole (a negative count, none). An answer shorter than its
// head gives the header row of three names alone.
CValue DecodeCombHQAnswer(std::string_view bytes);

// --- Tick list (4655) and quote information (4650) -----------------------------
constexpr size_t kTickInfoRequestSize = 46;
constexpr size_t kHQInfoRequestSize = 42;
std::string BuildTickInfoRequest(const CValue& dict);
// "setcode", "code" (left out when empty), "ldate", "num", "attachinfo",
// "startxh", "totalnum" and "array"; an empty dictionary for an answer
// shorter than its 39-byte head.
CValue DecodeTickInfoAnswer(std::string_view bytes);
std::string BuildHQInfoRequest(const CValue& dict);
// "Setcode", "Code", "Name", "XSFlag" and the blocks the answer announces;
// an empty dictionary for an answer shorter than its 96-byte head.
CValue DecodeHQInfoAnswer(std::string_view bytes);

// --- New shares, symbol search and order queues ---------------------------------
constexpr size_t kXGSG2RequestSize = 16;
constexpr size_t kXGNumRequestSize = 48;
constexpr size_t kSymbolRequestSize = 107;
constexpr size_t kTMGPXRequestSize = 37;
constexpr size_t kTMGTKRequestSize = 45;
std::string BuildXGSG2Request();
// {"lCurDate", "XGSG_Cfg" (when there are rows)}.
CValue DecodeXGSG2Answer(std::string_view bytes);
// "GetGG" 1: market 0 "399001", else market 1 "999999"; "VolInStock" only.
std::string BuildXGNumRequest(const CValue& dict);
// {"SGSL", "XGSL", "ZQSL"} of the last row; empty without rows.
CValue DecodeXGNumAnswer(std::string_view bytes);
std::string BuildSymbolRequest(const CValue& dict);
// One {"ZQCODE", "ZQNAME", "ZQSETCODE", "TARGET"} per match; the walk ends
// at the end of the announced area and of the answer.
CValue DecodeSymbolAnswer(std::string_view bytes);
std::string BuildTMGPXRequest(const CValue& dict);
CValue DecodeTMGPXAnswer(std::string_view bytes);
std::string BuildTMGTKRequest(const CValue& dict);
CValue DecodeTMGTKAnswer(std::string_view bytes);

// --- Deep warnings and key-line matching -----------------------------------------
// None for more than 80 securities.
std::optional<std::string> BuildDeepWarnRequest(const CValue& dict);
// One entry per warning record the answer holds whole, in the index layout
// or the stock layout, value texts with nDecimals decimals.
CValue DecodeDeepWarnAnswer(std::string_view bytes, bool bIndexLayout, int nDecimals);
std::string BuildKeyLineRequest(const CValue& dict);
CValue DecodeKeyLineAnswer(std::string_view bytes);

// --- Tips, seats and market changes ----------------------------------------------
constexpr size_t kTipRequestSize = 44;
constexpr size_t kSeatRequestSize = 40;
constexpr size_t kMarketChangeRequestSize = 50;
std::string BuildTipRequest(const CValue& dict);
CValue DecodeTipAnswer(std::string_view bytes);
std::string BuildSeatRequest(const CValue& dict);
// Always 80 seat numbers and names; slots past the answer are empty texts.
CValue DecodeSeatAnswer(std::string_view bytes);
// "REQ" when above 0, else 4677.
uint16_t MarketChangeFunction(const CValue& dict);
std::string BuildMarketChangeRequest(const CValue& dict);
// No "Data" when more than 200 rows are announced.
CValue DecodeMarketChangeAnswer(std::string_view bytes);

// --- Intraday minutes, candlestick bars and XML blocks ----------------------------
constexpr size_t kZSTRequestSize = 40;
constexpr size_t kFXTRequestSize = 48;
constexpr size_t kXmlBlockRequestSize = 49;
std::string BuildZSTRequest(const CValue& dict);
CValue DecodeZSTAnswer(std::string_view bytes);
std::string BuildFXTRequest(const CValue& dict);
CValue DecodeFXTAnswer(std::string_view bytes);
std::string BuildXmlBlockRequest(const CValue& dict);
// "buf" only when the answer holds all of its announced text.
CValue DecodeXmlBlockAnswer(std::string_view bytes);

// --- Condition search, trading days, hot list and option list ---------------------
constexpr size_t kQQSearchRequestSize = 354;
constexpr size_t kCalcDateRequestSize = 174;
constexpr size_t kHotRequestSize = 16;
constexpr size_t kOptionListRequestSize = 16;
// At most 20 items; "value1" and "value2" go as single-precision values.
std::string BuildQQSearchRequest(const CValue& dict);
CValue DecodeQQSearchAnswer(std::string_view bytes);
// At most 80 days.
std::string BuildCalcDateRequest(const CValue& dict);
CValue DecodeCalcDateAnswer(std::string_view bytes);
std::string BuildHotRequest(const CValue& dict);
// {"DATE", "DATA"}; "RATE" is the 16-bit reading of its field.
CValue DecodeHotAnswer(std::string_view bytes);
std::string BuildOptionListRequest();
// The list text is read up to min(L, the bytes there, 1,023); a negative
// L gives the empty array.
CValue DecodeOptionListAnswer(std::string_view bytes);

}  // namespace qim::bridge
