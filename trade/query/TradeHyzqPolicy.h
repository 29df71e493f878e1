// The broker's contract-extension policy texts of a credit session, from
// the "[XYHYZQ]" section of the trading centre's cache file (the file and
// its decoding: trade/order/TradeCcfFile.h):
//   POLICY_NUM=  the number of entries; blanks removed, a decimal integer
//   Policy1=     the first text, as it stands
//   Policy2=     the second text; "@@", then "@", each become a line break
// The texts count only when POLICY_NUM is above 2; a key without its
// "\r\n" gives no text. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct TradeHyzqPolicy {
    std::optional<std::string> info1;  // UTF-8
    std::optional<std::string> info2;
};

// The policy of a decoded text.
TradeHyzqPolicy ParseHyzqPolicy(std::string_view text);

// The policy of the file's bytes decoded from nOffset, or from the offset a
// scan finds (*pnFound, -1 when none was searched for or found).
TradeHyzqPolicy ReadHyzqPolicy(std::string_view bytes, int32_t nOffset, int32_t* pnFound);
