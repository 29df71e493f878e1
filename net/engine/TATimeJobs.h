// Two jobs that send nothing: "CTAJob_Time" arrives through its completion
// queue once its duration has passed (the engine's heartbeat sweeps the time
// chain once a second); "CTAJob_Null" arrives at once with the result the
// caller put into it. Neither runs on the I/O threads.
#pragma once

#include <atomic>

#include "net/engine/base/TAJob.h"

class CTAJob_Time : public CTAOriginJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_Time();
    ~CTAJob_Time() override;

    void _set(const char* pszKey, va_list args) override;
    // Puts the job on the engine's time chain.
    void Execute() override;
    // Completes a waiting job once: the chain and the cancel exclude each other.
    void Cancel() override;

    // Due at start + duration (seconds).
    bool IsDue(int64_t nNowSec) const { return m_nStart + m_nDuration <= nNowSec; }
    // The chain's delivery: true when this call took the job's one completion.
    bool TakeForDelivery() { return BeginCompletion(); }

private:
    int64_t m_nStart = 0;
    int m_nDuration = 0;
};

class CTAJob_Null : public CTAOriginJob {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_Null();
    ~CTAJob_Null() override;

    // A null job starts as a failure of type 7 until keys say otherwise.
    void DelayConstruct(CTAEngineBase* pEngine, CTAClient* pClient, int nJobType, int nFlags,
                        DWORD_PTR nUserValue) override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    // Posts the job at once to the default queue without filtering.
    void Execute() override;

private:
    TClibStr m_strData;
};
