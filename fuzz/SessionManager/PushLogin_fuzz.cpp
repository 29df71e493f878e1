// The push link's login answer (command 10200) on arbitrary bytes, read
// from a copy of exactly their size so that a read past the answer is
// caught; then a login record built from texts cut from the same input.
//
// Input: the answer's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/DataService_FWPush.h"

using namespace qim::mobile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 1 << 16) return 0;
    std::vector<uint8_t> exact(pData, pData + nSize);
    const PushLoginAnswer answer =
        ReadPushLoginAnswer(exact.empty() ? nullptr : exact.data(), static_cast<int>(nSize));
    if (answer.bRead != (nSize >= static_cast<size_t>(kPushLoginAnswerMin))) std::abort();
    if (answer.bRead && answer.bRegister != (pData[73] == 1)) std::abort();
    // The texts: the input up to its first zero byte, and what follows it.
    const std::string text(reinterpret_cast<const char*>(pData), nSize);
    const std::string machine = text.substr(0, text.find('\0'));
    const size_t nAfter = machine.size() < nSize ? machine.size() + 1 : nSize;
    const std::string sso = text.substr(nAfter).c_str();
    const std::string record =
        PushLoginRecord(machine.c_str(), 1, 2, answer.nDeviceToken, sso.c_str());
    if (record.size() != static_cast<size_t>(kPushLoginBodySize) || record[32] != '\0' ||
        record[113] != '\0')
        std::abort();
    return 0;
}
