// The cloud push body and the sync state rescan on arbitrary bytes: the
// push read and handed to a service without a core (nothing is written
// anywhere), and the bytes read as "datacache.json" by the timer's rescan.
//
// Input: the push body, or, when the first byte is '#', the state text
// that follows it.
#include <cstdint>
#include <cstring>
#include <string>

#include "SessionManager/DataService_FWCloud.h"
#include "SessionManager/XLog.h"

using namespace qim::mobile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0 || nSize > 1 << 16) return 0;
    XLogSetLevel(-1);
    static CCloudSvc* s_pService = new CCloudSvc(nullptr, nullptr);
    const std::string input(reinterpret_cast<const char*>(pData), nSize);
    if (input[0] == '#') {
        // At most eleven counted uploads per tick, whatever the state holds.
        const int nCounted = s_pService->RescanStateText(input.substr(1).c_str());
        if (nCounted < 0 || nCounted > 11) __builtin_trap();
        return 0;
    }
    CCloudPushItem item;
    const int nType = ReadCloudPush(input.data(), static_cast<int>(input.size()), &item);
    if (nType == 4 && item.bNamed) {
        // A title never names a file outside the user folder, nor a pattern
        // of files.
        const std::string& name = item.fileName;
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name == "." || name == "..")
            __builtin_trap();
        if (!name.empty() && name != "blocknew.cfg" &&
            (name.size() < 4 || name.compare(name.size() - 4, 4, ".blk") != 0))
            __builtin_trap();
        if (item.key.empty()) __builtin_trap();
    }
    if (s_pService->OnCloudPush(input.data(), static_cast<int>(input.size())) != nType)
        __builtin_trap();
    return 0;
}
