// The client of broker trading over the engine's own connections ("CT_5X"):
// family 14, kind 14. Its connections are chosen by the trading servers'
// load query (command 3000, or 3010 by entry point when the configuration's
// Balance/ByEPID is on) and kept alive by the trading heartbeat (3001); it
// sends no close message. Its keys are the base client's.
#pragma once

#include "net/engine/base/TAClient.h"

class CTAIdentity5X : public CTAIdentity {
    TA_DECLARE_RTCLASS()

public:
    CTAIdentity5X();
    ~CTAIdentity5X() override;
};

// What a trading load answer says of a server.
struct TA5XLoad {
    bool bRefused = false;
    bool bBusy = false;  // plain form: bit 0 of the status
    bool bTunnelReport = false;
    DWORD nCurrent = 0;
    DWORD nCapacity = 0;
    DWORD nStatus = 0;
    int nMetric = 100;
};

class CTAClient5X : public CTAClient {
    TA_DECLARE_RTCLASS()

public:
    CTAClient5X();
    ~CTAClient5X() override;
    const TARuntimeClass* IdentityClass() const override { return RTCLASS(CTAIdentity5X); }

    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;

    SKEP_TRANSACTION* LoaderRequestBuilderAS(CTAPeer* pPeer, DWORD nValue) override;
    void LoaderAnswerParser(CTAPeer* pPeer, SKEP_MSG* pAnswer, TAConnectAttempt* pAttempt) override;
    SKEP_TRANSACTION* HeartBeatRequestBuilder(CTAPeer* pPeer) override;
    void HeartBeatAnswerParser(CTAPeer* pPeer, SKEP_MSG* pAnswer) override;
    // No close message in this family.
    SKEP_TRANSACTION* CloseRequestBuilder(CTAPeer*) override { return nullptr; }
    void CloseAnswerParser(CTAPeer*, SKEP_MSG*) override {}

    // The load query of the fastest-host finder: 2 bytes by entry point, 48
    // plain; false below 48 bytes of room.
    bool FinderRequestBuilder(const BYTE* pLocal, uint64_t nMac, BYTE* pBuffer, DWORD nCapacity,
                              WORD* pwCommand, DWORD* pnLength);
    // The finder's reading of a load answer body into its site values;
    // false below 12 bytes.
    bool FinderAnswerParser(const BYTE* pBody, DWORD nLength, TA5XLoad* pLoad, char* pszText,
                            int nTextSize);

    // Reads a load answer body of the form; false below 12 bytes.
    static bool ReadLoadAnswer(const BYTE* pBody, DWORD nLength, bool bByEntryPoint,
                               TA5XLoad* pLoad);
    // The 48-byte query body of the form; the value at offset 40 is 1 for
    // the finder and the connection's tunnel mode for the loader.
    static void FillLoadQuery(BYTE* pBody, bool bByEntryPoint, WORD wEntryPoint, DWORD nValue40);

    // The engine's Balance/ByEPID, given when the client is created.
    void SetLoadByEntryPoint(bool bOn) { m_bByEntryPoint = bOn; }
    bool IsByEntryPoint() const { return m_bByEntryPoint.load(); }
    // Set by a load answer that asks for the tunnel report.
    bool GetTunnelReportFlag() const { return m_bTunnelReport.load(); }

private:
    std::atomic<bool> m_bByEntryPoint{false};
    std::atomic<bool> m_bTunnelReport{false};
};
