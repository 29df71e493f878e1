// The address query's answer reader: a whole answer (16-byte header and
// body) as received. It stays inside the bytes given and refuses bodies the
// answer buffer cannot hold.
#include <cstdint>
#include <vector>

#include "net/engine/base/TAHostQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 70000) return 0;
    std::vector<BYTE> answer(data,
                             data + size);  // exactly the bytes, so a read past them is caught
    clibIPAddr addr;
    WORD nPort = 0;
    DWORD nBody = 0;
    if (size >= kHostQueryHeaderSize) TAHostQueryBodyLength(answer.data(), &nBody);
    TAParseHostQueryAnswer(answer.empty() ? nullptr : answer.data(),
                           static_cast<DWORD>(answer.size()), &addr, &nPort);
    return 0;
}
