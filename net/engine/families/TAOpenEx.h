// CTAJob_OpenEx opens an INET client's connection and runs the touch, the
// key exchange and, when asked, the account check itself, so that its
// caller waits for one job. It sees the completions of the jobs it starts
// through the client's job-chain hook; the caller gets the open job once,
// with the outcome of the last step.
#pragma once

#include <string>

#include "net/engine/families/TAConnJobs.h"

class CTAJob_OpenEx : public CTAJob_Open {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_OpenEx();
    ~CTAJob_OpenEx() override;
    void _set(const char* pszKey, va_list args) override;
    void _get(const char* pszKey, va_list args) override;
    void OnExecute() override;

    // The job-chain callback; the user value is the open job.
    static int ChainFilter(void* pUserValue, qim::verav::IJob* pJob, qim::verav::IJob** ppNext);

protected:
    virtual int NextStep(qim::verav::IJob* pJob, qim::verav::IJob** ppNext);
    // Ends an open chain; a failed job's connection is closed.
    void CloseChain();
    void RestoreFilter();

    bool m_bInProgress = false;
    PFN_JOBFILTERPROC m_pfnPrevious = nullptr;
    void* m_pPreviousValue = nullptr;
    bool m_bHasCheckACC = false;
    DWORD m_nServerNow = 0;
};
