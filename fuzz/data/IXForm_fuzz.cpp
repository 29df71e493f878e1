// A dictionary-form text from arbitrary bytes, loaded against a dictionary
// as the request or answer the first byte chooses; a data set that loads is
// written in every form and read back.
#include <cstdint>

#include "fuzz/data/IXFormsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > ixfuzz::kMaxInput) return 0;
    ixfuzz::Input input(data, size);
    bool bRequest = (data[0] & 1) != 0;
    WORD wStructNo = bRequest ? ixfuzz::kRequestStruct : ixfuzz::kAnswerStruct;
    CIXCommon ix;
    if (ix.LoadFromIX(bRequest, &ixfuzz::Dict(), wStructNo, input.Data(), input.Size())) {
        ixfuzz::WriteEverything(ix);
    }
    return 0;
}
