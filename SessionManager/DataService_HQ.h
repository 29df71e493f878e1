// The quote data service "HQDataService": it carries the interface's
// mobile-protocol requests (JSON in, a binary redirect job out, the binary
// answer back as the JSON local answer "Local:HQDataService"), and computes
// the daily price limits of a security. The limit computation and the
// security type are free functions that the core bridge calls as well.
//
// Threads: "RedirectData" and SendRequest form one unit on the caller's
// thread (one request buffer, so two requests may not be prepared at once);
// OnJobData runs on the session's job road and touches only the session,
// the client and the stateless translator. The free functions have no
// state: any thread.
#pragma once

#include <cstdint>

#include "SessionManager/DataServiceBase.h"
#include "SessionManager/ProtocolTrans.h"

namespace qim::mobile {

// The numeric security type of a code in a market (1 Shanghai, 0 Shenzhen).
int16_t CalcStockType(int nSetcode, const char* pszCode);

// The limit-up (bUp) or limit-down price of a security from its previous
// close; 0 where no limit applies, and for a close that is no number or
// whose scaled limit leaves the 32-bit range. nDecimals 3 prices in thousandths, else
// hundredths. The growth board (market 0, "30") and the science board
// (market 1, "688"/"689") trade under 20 %, names with "ST" included.
float CalcPriceLimit(const char* pszCode, const char* pszName, int16_t nSetcode, bool bUp,
                     int nDecimals, float fClose);

// A table of security types: the type number of a code in a market, -1 for
// none (which the limit takes as an ordinary type).
using StockTypeTable = int16_t (*)(int nSetcode, const char* pszCode);
// CalcPriceLimit judged by another table of types (the interface's quote hub
// keeps its own); the rest of the rule and the arithmetic are the same.
float CalcPriceLimitBy(StockTypeTable pfnType, const char* pszCode, const char* pszName,
                       int16_t nSetcode, bool bUp, int nDecimals, float fClose);

constexpr int kHQRequestBufferSize = 256;

class CHQDataService : public CDataServiceBase {
public:
    CHQDataService(IMBClient* pClient, IAppCore* pAppCore);
    ~CHQDataService() override;

    static const ServiceClassRecord* GetClassRecord();

    // "RedirectData" (function number or 0, JSON text): 0 prepared, -1 not;
    // "Target" (value): 0; other keys: the base's.
    int SetOptV(const char* pszKey, va_list args) override;
    // "Target" (int*), "CalcDZT" (code, name, close text, market, float* up,
    // float* down, decimals): 0; other keys: a warning and 1.
    int GetOptV(const char* pszKey, va_list args) override;
    // Sends the prepared record as a redirect job; 0.
    int SendRequest(uint64_t nJobData, const char* pszText, int nFlag) override;
    void OnJobData(qim::verav::IJob* pJob, const char* pszClassName, const char* pszName,
                   const BYTE* pBody, int nLength, uint64_t nValue) override;

private:
    // Posts an error answer "Local:HQDataService" with code -1 and the text.
    void PostTranslateError(const char* pszText);

    int32_t m_nTarget;   // redirect target of every request
    int32_t m_nReqNo;    // function of the prepared request
    int32_t m_nBodyLen;  // length of the prepared record
    CProtocolTrans m_trans;
    BYTE m_szReq[kHQRequestBufferSize];
};

}  // namespace qim::mobile
