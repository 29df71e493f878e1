// The statistics' outside texts on arbitrary bytes: the upload answer's
// code (read from its first 1,024 bytes) and the recently viewed list the
// interface hands over (also as the saved copy is read back).
//
// Input: the first byte picks the reader (its low bit), the rest is the text.
#include <cstdint>
#include <string>
#include <vector>

#include "SessionManager/DataService_FW.h"
#include "SessionManager/XLog.h"

using namespace qim::mobile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > 1 << 17) return 0;
    XLogSetLevel(-1);
    const std::string text(reinterpret_cast<const char*>(pData) + 1, nSize - 1);
    if ((pData[0] & 1) == 0) {
        int nCode = -1;
        ReadUploadAnswerCode(reinterpret_cast<const BYTE*>(text.data()),
                             static_cast<int>(text.size()), &nCode);
    } else {
        std::vector<RecentEntry> entries;
        if (ReadRecentEntries(text.data(), static_cast<int>(text.size()), &entries)) {
            for (const RecentEntry& e : entries) {
                if (e.strKey.find('#') == std::string::npos) __builtin_trap();
            }
        }
    }
    return 0;
}
