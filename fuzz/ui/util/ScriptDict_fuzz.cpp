// A conversion dictionary from arbitrary bytes, read into a table of its
// own (the process's table is loaded once, from a file).
#include <cstdint>
#include <memory>

#include "ui/util/QimUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<uint16_t[]> table(new uint16_t[65536]());
    ParseJTFTDict(reinterpret_cast<const char*>(data), size, table.get(), nullptr);
    return 0;
}
