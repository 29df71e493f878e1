// The configuration service "CfgService": reads and writes values of the
// core's configuration files for the interface layer, per-user settings and
// any configuration file by a JSON request. Files are confined to the home
// folder, and a user's files to that user's folder: a request that resolves
// elsewhere is answered as a configuration not found.
#pragma once

#include <cstdarg>

#include "SessionManager/DataServiceBase.h"

namespace qim::mobile {

class CCfgService : public CDataServiceBase {
public:
    CCfgService(IMBClient* pClient, IAppCore* pAppCore);

    int GetOpt(const char* pszKey, ...) override;
    int SendRequest(uint64_t, const char*, int) override { return 0; }
    int SetOptV(const char* pszKey, va_list args) override;

    static const ServiceClassRecord* GetClassRecord();

private:
    int CfgData(const char* pszRequest, int nLength, char* pszBuffer, WORD nSize);
    ILocalCfg* OpenUserSetCfg();
};

}  // namespace qim::mobile
