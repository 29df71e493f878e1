// Arbitrary bytes as the trading centre's configuration file, read from an
// arbitrary saved offset (the input's first four bytes), then its values
// and the unit rule over them.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "trade/core/QimTC50ClientInfo.h"
#include "trade/order/TradeCcfFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(int32_t) || size > (1 << 20)) return 0;
    int32_t nOffset = 0;
    std::memcpy(&nOffset, data, sizeof(nOffset));
    const std::string_view bytes(reinterpret_cast<const char*>(data) + sizeof(nOffset),
                                 size - sizeof(nOffset));
    int32_t nFound = 0;
    const std::string text = DecodeTradeCcfText(bytes, nOffset, &nFound);
    if (nFound < -1 || nFound >= kTradeCcfScanOffsets) __builtin_trap();
    if (nFound >= 0 && static_cast<size_t>(nFound) >= bytes.size()) __builtin_trap();
    if (nFound >= 0 && text.find("[TOTAL]") == std::string::npos) __builtin_trap();

    const TradeCcfValues values = ParseTradeCcfText(text);
    QimTC50ClientInfo client;
    ApplyTradeCcfValues(values, &client);
    TradeQtyUnit unit;
    for (int32_t nSetcode : {0, 1, 2}) {
        const int32_t n = UpdateGzdwFromStrDw("", nSetcode, &client, &unit);
        if (nSetcode == 2 && n != 0) __builtin_trap();
    }
    if (values.m_strzghstip) UpdateGzdwFromStrDw(*values.m_strzghstip, 1, &client, &unit);
    return 0;
}
