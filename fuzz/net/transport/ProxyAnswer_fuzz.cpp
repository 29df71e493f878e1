// The synchronous proxy chain's answer checks over arbitrary bytes: every
// check returns a known result, never claims more bytes than are held for
// an accepted answer, and asks for more than is held when it wants more.
#include <cstdint>
#include <cstdlib>

#include "net/transport/ProxyProtocol.h"

namespace {

void Check(int nResult, DWORD nLength, DWORD nHeld) {
    if (nResult == PROXYANS_OK && nLength > nHeld) abort();
    if (nResult == PROXYANS_MORE && nLength <= nHeld) abort();
    if (nResult < PROXYANS_UNSUPPORTED || nResult > PROXYANS_OK) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    DWORD nHeld = static_cast<DWORD>(size);
    DWORD nLength = 0, nBlock = 0, nBlockLength = 0;
    int nResult = ProxyCheckConnectAnswer(data, nHeld, &nLength);
    Check(nResult, nLength, nHeld);
    nResult = ProxyCheckTunnelAnswer(data, nHeld, &nLength, &nBlock, &nBlockLength);
    Check(nResult, nLength, nHeld);
    if (nBlock + nBlockLength > nHeld) abort();
    if (nBlockLength > 0) {
        char szIp[64];
        WORD nPort;
        ProxyReadAddressBlock(data + nBlock, nBlockLength, szIp, sizeof(szIp), &nPort);
    }
    nResult = ProxyCheckSocks4Reply(data, nHeld, &nLength);
    Check(nResult, nLength, nHeld);
    nResult = ProxyCheckSocks5Reply(data, nHeld, &nLength);
    Check(nResult, nLength, nHeld);
    return 0;
}
