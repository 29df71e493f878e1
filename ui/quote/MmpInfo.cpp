#include "ui/quote/MmpInfo.h"

#include <bit>
#include <cstring>

#include "ui/quote/QimBytes.h"

MmpInfo MmpInfo::FromWire(std::span<const uint8_t> record) {
    MmpInfo info;
    if (record.size() >= kWireSize) {
        static_assert(std::endian::native == std::endian::little, "the wire is little-endian");
        // A whole record, the common case: plain copies.
        uint32_t nBuy, nSell;
        std::memcpy(&info.buyp, record.data(), 4);
        std::memcpy(&nBuy, record.data() + 4, 4);
        std::memcpy(&info.buyseatnum, record.data() + 8, 2);
        std::memcpy(&info.sellp, record.data() + 10, 4);
        std::memcpy(&nSell, record.data() + 14, 4);
        std::memcpy(&info.sellseatnum, record.data() + 18, 2);
        info.buyv = nBuy;
        info.sellv = nSell;
        return info;
    }
    info.buyp = QimReadFloat(record, 0);
    info.buyv = QimReadU32(record, 4);
    info.buyseatnum = QimReadI16(record, 8);
    info.sellp = QimReadFloat(record, 10);
    info.sellv = QimReadU32(record, 14);
    info.sellseatnum = QimReadI16(record, 18);
    return info;
}
