// Text functions of the bridge.
#include <cstdio>

#include "SessionManager/bridge/SessionMgrBridge.h"
#include "base/clib/Md5.h"

namespace qim::bridge {

std::string SessionMgrBridge::GetMd5Str(const std::string& strPath) {
    FILE* pFile = std::fopen(strPath.c_str(), "rb");
    if (pFile == nullptr) return std::string();
    clibMD5Context ctx;
    clibMD5Init(&ctx);
    unsigned char buf[65536];
    bool bOk = true;
    for (;;) {
        size_t n = std::fread(buf, 1, sizeof(buf), pFile);
        if (n > 0) clibMD5Update(&ctx, buf, static_cast<UINT>(n));
        if (n < sizeof(buf)) {
            // A read error (or a file cut while read) ends the loop too.
            bOk = std::ferror(pFile) == 0;
            break;
        }
    }
    std::fclose(pFile);
    if (!bOk) return std::string();
    BYTE digest[16];
    clibMD5Final(digest, &ctx);
    char sz[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(sz + 2 * i, 3, "%02x", digest[i]);
    return sz;
}

}  // namespace qim::bridge
