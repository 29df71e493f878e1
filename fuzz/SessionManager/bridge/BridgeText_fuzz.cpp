// Outside bytes through the bridge's readers: the quote services' notice
// (an IX answer with a JSON "Content"), the hex DES decipher, the compressed
// Base64 text of the interface's wrapper and the Blowfish text.
//
// Input: the first byte picks the reader, the rest is its text.
#include <cstdint>
#include <string>

#include "SessionManager/XLog.h"
#include "SessionManager/bridge/BridgeText.h"

using namespace qim::bridge;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > 1 << 16) return 0;
    qim::mobile::XLogSetLevel(-1);
    const std::string text(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    switch (pData[0] % 4) {
        case 0:
            ReadQuoteNotice(text);
            break;
        case 1:
            DesHexCrypt(text, "key", false);
            break;
        case 2:
            ChangeZipBase64ToStr(text);
            break;
        default: {
            char out[64];
            BlowfishEncodeText(text, out, sizeof(out));
            MNTradePassword(text);
        }
    }
    return 0;
}
