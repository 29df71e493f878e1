// Arbitrary text read as hex: never fails, one byte per pair of what is left
// after the spaces, and the bytes written back read the same.
#include <cstdint>
#include <string_view>

#include "ui/shell/sdk/QimHexText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<uint8_t> bytes = QimHexText::dataForHexString(text);
    if (bytes.size() > size / 2 + 1) __builtin_trap();
    if (QimHexText::dataForHexString(QimHexText::hexStringFromData(bytes)) != bytes) {
        __builtin_trap();
    }
    return 0;
}
