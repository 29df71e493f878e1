#include "net/engine/base/PacketKey.h"

#include <mutex>

#include "base/clib/SafeFormat.h"

const char kTADefaultPacketKey[] = "qim#Pk2014!vR";

namespace {

constexpr int kKeyTextSize = 64;

std::mutex g_mtxKey;
char g_szKey[kKeyTextSize] = "";  // guarded by g_mtxKey; empty: the default

}  // namespace

void TASetPacketKeyText(const char* pszKey) {
    std::lock_guard<std::mutex> lock(g_mtxKey);
    clibSafeSprintf(g_szKey, sizeof(g_szKey), "%s", pszKey != nullptr ? pszKey : "");
}

void TAGetPacketKeyText(char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return;
    std::lock_guard<std::mutex> lock(g_mtxKey);
    clibSafeSprintf(pszBuffer, nSize, "%s", g_szKey[0] != '\0' ? g_szKey : kTADefaultPacketKey);
}
