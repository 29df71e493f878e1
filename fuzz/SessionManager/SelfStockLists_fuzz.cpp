// The own-stock list helpers on arbitrary bytes: the group index's
// de-duplication, whole-line tests, merges of one list into another, data
// keys and the name check.
//
// Input: a list text and the bytes it is merged into, split at the first
// byte 0xFF (all of it is the text when there is none); the whole input is
// also read as a group index.
#include <cstdint>
#include <string>

#include "SessionManager/DataService_FW.h"
#include "SessionManager/XLog.h"

using namespace qim::mobile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize > 1 << 16) return 0;
    XLogSetLevel(-1);
    const std::string input(reinterpret_cast<const char*>(pData), nSize);
    std::string index = input;
    RemoveDuplicateGroups(index);
    // Changed only into whole records.
    if (index != input && index.size() % kGroupRecordSize != 0) __builtin_trap();
    const size_t nSplit = input.find('\xff');
    const std::string text = input.substr(0, nSplit);
    std::string bytes = nSplit == std::string::npos ? std::string() : input.substr(nSplit + 1);
    static CSelfStockDS* s_pService = new CSelfStockDS(nullptr, nullptr);
    s_pService->MergeListLines(text, bytes);
    HasLine(text, bytes);
    HasLine(bytes, MakeListLine(static_cast<int>(nSize) - 2, text.c_str()));
    MakeDataKey(text.c_str());
    IsSafeItemName(text);
    return 0;
}
