#include "net/engine/base/PacketKey.h"

#include "base/clib/SafeFormat.h"
#include "base/sys/ThreadSafety.h"

const char kTADefaultPacketKey[] = "qim#Pk2014!vR";
const char kTADefaultHttpDesKey[] = "WQRZ&!4093&58";

namespace {

constexpr int kKeyTextSize = 64;

// One key text setting: empty means the default.
class KeyText {
public:
    explicit KeyText(const char* pszDefault) : m_pszDefault(pszDefault) {}
    void Set(const char* pszKey) {
        CMutexLock lock(m_mtx);
        clibSafeSprintf(m_szKey, sizeof(m_szKey), "%s", pszKey != nullptr ? pszKey : "");
    }
    void Get(char* pszBuffer, int nSize) {
        if (pszBuffer == nullptr || nSize <= 0) return;
        CMutexLock lock(m_mtx);
        clibSafeSprintf(pszBuffer, nSize, "%s", m_szKey[0] != '\0' ? m_szKey : m_pszDefault);
    }

private:
    const char* m_pszDefault;
    CMutex m_mtx;
    char m_szKey[kKeyTextSize] GUARDED_BY(m_mtx) = "";
};

KeyText& PacketKey() {
    static KeyText s_key(kTADefaultPacketKey);
    return s_key;
}

KeyText& HttpDesKey() {
    static KeyText s_key(kTADefaultHttpDesKey);
    return s_key;
}

}  // namespace

void TASetPacketKeyText(const char* pszKey) {
    PacketKey().Set(pszKey);
}

void TAGetPacketKeyText(char* pszBuffer, int nSize) {
    PacketKey().Get(pszBuffer, nSize);
}

void TASetHttpDesKeyText(const char* pszKey) {
    HttpDesKey().Set(pszKey);
}

void TAGetHttpDesKeyText(char* pszBuffer, int nSize) {
    HttpDesKey().Get(pszBuffer, nSize);
}
