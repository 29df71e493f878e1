// Quote servers' answers through the bridge's decoders: the tick answer of
// the JSON-described tick request and the combined quote answer (4651 and
// 4652, also what the answer cache hands back). Every read is bounded by
// the answer's bytes.
//
// Input: the first byte picks the decoder, the rest is the answer.
#include <cstdint>
#include <string>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/QuoteRequests.h"

using namespace qim::bridge;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > 1 << 16) return 0;
    qim::mobile::XLogSetLevel(-1);
    const std::string bytes(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    switch (pData[0] % 2) {
        case 0:
            Tick2AnswerJson(bytes);
            break;
        default:
            DecodeCombHQAnswer(bytes);
            break;
    }
    return 0;
}
