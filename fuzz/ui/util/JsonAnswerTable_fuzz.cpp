// Arbitrary bytes unpacked as the JSON answer table in both forms, every
// cell looked up, and the table written back: a text written must unpack
// again.
#include <cstdint>
#include <string>

#include "ui/util/QimJsonDataRecv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (bool bArray : {false, true}) {
        auto pTable = bArray ? QimJsonDataRecv::unpackJsonDataRecvArray(text)
                             : QimJsonDataRecv::unpackJsonDataRecv(text);
        if (!pTable) continue;
        const platform::CValue& names = pTable->fieldNames();
        const int64_t nRows = static_cast<int64_t>(pTable->data().Count());
        for (int64_t nRow = -1; nRow <= nRows && nRow < 64; ++nRow) {
            for (size_t i = 0; i < names.Count() && i < 64; ++i)
                pTable->getValue(nRow, names.At(i).AsText());
            pTable->getValue(nRow, "");
        }
        // Empty only when the writer refuses a tree nested too deep.
        const std::string written = pTable->toString();
        if (!written.empty() && !QimJsonDataRecv::unpackJsonDataRecvArray(written))
            __builtin_trap();
    }
    return 0;
}
