// Property lists from arbitrary bytes; a list that reads is written again,
// and what the writer writes must read back as the same value.
#include <cstdint>
#include <string>

#include "platform/desktop/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    platform::CValue value;
    if (!platform::ReadPropertyList(std::string_view(reinterpret_cast<const char*>(data), size),
                                    &value)) {
        return 0;
    }
    std::string text;
    if (!platform::WritePropertyList(value, &text)) return 0;
    platform::CValue back;
    if (!platform::ReadPropertyList(text, &back) || back != value) __builtin_trap();
    return 0;
}
