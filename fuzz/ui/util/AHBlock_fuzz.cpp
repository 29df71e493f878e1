// Arbitrary bytes as the AH pair file, then lookups of every pair read.
#include <cstdint>
#include <string_view>

#include "fuzz/ui/util/FuzzHome.h"
#include "platform/SharedObjects.h"
#include "ui/util/AHBlockInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    if (!WriteFuzzHomeFile("config/ahblock.xml",
                           std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    // The shared pairs of this input, released after it.
    platform::CSharedObjects owner;
    AHBlockInfo& info = AHBlockInfo::sharedInstance();
    info.initXML();
    for (const AHBlockInfo::Pair& pair : info.ahInfo()) {
        for (const auto& text : pair) {
            if (text.empty()) __builtin_trap();  // only whole pairs are kept
        }
        if (!info.GetHStock(pair[2], 0) || !info.GetABStock(pair[0], 0)) __builtin_trap();
    }
    return 0;
}
