// The password crypto service "CryptoSvr": keeps the trading passwords
// enciphered for the life of the process, and encodes texts with Blowfish
// under a process-wide key setting.
#pragma once

#include <cstdarg>
#include <map>
#include <string>

#include "SessionManager/DataServiceBase.h"

namespace qim::mobile {

// The Blowfish key text of "BlowfishCrypto" and of the bridge's text
// encoder: one process-wide setting, the shipped text by default (texts
// encoded earlier rely on it). NULL restores the default. Any thread.
void CryptoSetBlowfishKeyText(const char* pszText);
// Copies the current key text into the buffer; its length.
int CryptoGetBlowfishKeyText(char* pszBuffer, int nSize);
// The text followed by "_end" (cut to 1023 characters), zero-padded to the
// next whole block (a whole-block text gets one more), enciphered under the
// key setting and written as upper-case hex (bHex) or Base64 with padding.
std::string BlowfishEncodeKeyed(const char* pszText, bool bHex);

// "CryptoSvr": password data sets by client identifier, and the Blowfish
// text encoding. The map is guarded by the service's own lock; stored data
// sets are wiped when replaced and when the service goes.
class CCryptoService : public CDataServiceBase {
public:
    CCryptoService(IMBClient* pClient, IAppCore* pAppCore);
    ~CCryptoService() override;

    int GetOpt(const char* pszKey, ...) override;
    int SetOptV(const char* pszKey, va_list args) override;
    int SendRequest(uint64_t, const char*, int) override { return 0; }

    static const ServiceClassRecord* GetClassRecord();

private:
    void StorePassword(const char* pszClientID, const char* pszPassword);
    int ReadPassword(const char* pszClientID, int nType, char* pszBuffer, int nSize);

    std::map<std::string, std::string> m_mapPasswords GUARDED_BY(m_lock);  // wiped on removal
    int m_nKeyNo GUARDED_BY(m_lock);                                       // "BlowfishKey"
    CRITICAL_SECTION m_lock;                                               // recursive
};

// Zeroes the bytes of a text in a way the optimiser keeps.
void WipeText(std::string& str);

}  // namespace qim::mobile
