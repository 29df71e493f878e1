// Arbitrary trading-centre cache files through the extension policy's
// reader. Input: the first byte is the saved offset the read starts from
// (255: none saved, read as -1), the rest the file's bytes. The offset a
// scan finds lies inside the file and below the scan's limit, and a policy
// text is never read without the other conditions of its section.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "trade/order/TradeCcfFile.h"
#include "trade/query/TradeHyzqPolicy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536) return 0;
    const int32_t nOffset = data[0] == 255 ? -1 : data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    int32_t nFound = -2;
    const TradeHyzqPolicy policy = ReadHyzqPolicy(bytes, nOffset, &nFound);
    if (nFound < -1 || nFound >= kTradeCcfScanOffsets) std::abort();
    if (nFound >= 0 && static_cast<size_t>(nFound) >= bytes.size()) std::abort();
    // Texts come only from a section with its marker.
    if ((policy.info1 || policy.info2) && bytes.find("[XYHYZQ]") == std::string_view::npos)
        std::abort();
    if (policy.info2 && policy.info2->find('@') != std::string::npos) std::abort();
    return 0;
}
