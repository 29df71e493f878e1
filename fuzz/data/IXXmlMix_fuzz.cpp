// An XMLMIX text from arbitrary bytes, loaded in the form the first byte
// chooses; a data set that loads is written in every form and read back.
#include <cstdint>

#include "fuzz/data/IXFormsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > ixfuzz::kMaxInput) return 0;
    ixfuzz::Input input(data, size);
    CIXCommon ix;
    if (ix.LoadFromXMLMIX((data[0] & 1) != 0, "9", input.Data(), input.Size())) {
        ixfuzz::WriteEverything(ix);
    }
    return 0;
}
