#include "ui/quote/MmpInfo.h"

#include "ui/quote/QimBytes.h"

MmpInfo MmpInfo::FromWire(std::span<const uint8_t> record) {
    MmpInfo info;
    info.buyp = QimReadFloat(record, 0);
    info.buyv = QimReadU32(record, 4);
    info.buyseatnum = QimReadI16(record, 8);
    info.sellp = QimReadFloat(record, 10);
    info.sellv = QimReadU32(record, 14);
    info.sellseatnum = QimReadI16(record, 18);
    return info;
}
