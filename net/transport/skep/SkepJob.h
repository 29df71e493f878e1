// One unit of work of an owner (one call, one transfer), tied to a client and
// a peer. A job completes exactly once with an error type, code and text and
// is then delivered on its I/O thread: to a waiting thread (synchronous
// job), to the model's completion queue, or to the model's asynchronous
// hook. Reference counted; engines derive their jobs from it.
//
// Threads: completion may be attempted from any thread (one succeeds);
// delivery happens on the I/O thread of the job's id.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "base/coll/Elements.h"
#include "base/sys/Event.h"
#include "net/transport/skep/SkepCaller.h"

class CSkepClient;

// Job flags.
enum {
    SKEPJOB_ASYNC = 1,  // holds an extra reference on itself until delivered
    SKEPJOB_SYNC = 2,   // has an event that delivery sets
};

constexpr int kJobErrInfoSize = 1024;

class CSkepJob : public CSkepCaller {
public:
    // nFlags bit 1 clears bit 0 and creates the event; bit 0 takes the
    // extra reference.
    CSkepJob(CSkepCliModel* pModel, int nJobType, int nFlags, DWORD_PTR nUserValue);
    ~CSkepJob() override;

    LONG AddRefCaller() override { return AddRef(nullptr, 0); }
    LONG DelRefCaller() override { return Release(nullptr, 0); }
    void Delete() override;
    virtual LONG AddRef(const char* pszFile, int nLine);
    virtual LONG Release(const char* pszFile, int nLine);  // at 0: Delete
    // The model shuts down while the job is tracked, or completed but not
    // delivered.
    virtual void OnShutdown() {}
    // The job is older than the job time-out; it decides how to complete.
    virtual void OnTimeout() {}
    // On the I/O thread: marks the job delivered and hands it on.
    virtual void Deliver();

    // Re-initialises the job for re-use; the extra reference follows bit 0.
    void Reset(CSkepCliModel* pModel, int nJobType, int nFlags, DWORD_PTR nUserValue);
    // New flags = (old without the clear bits) with the set bits; bit 1 is
    // never changed. The extra reference follows bit 0.
    void SetFlags(int nClear, int nSet);
    // References the new client and peer and releases the previous ones; the
    // id becomes the client's, else the peer's.
    void SetCaller(CSkepClient* pClient, CSkepPeer* pPeer);
    // Writes the error fields without completing.
    void SetErrorInfo(int nType, int nCode, const char* pszFormat, ...)
        __attribute__((format(printf, 4, 5)));
    void SetErrorInfoV(int nType, int nCode, const char* pszFormat, va_list args);

    // Completion: only the first completion of the job acts; each hands the
    // job to the model's completion. ErrInfo takes at most 1023 bytes; a
    // longer text is cut between two characters (GBK or GB18030), so that
    // it still converts.
    void CompleteCommError(int nCode, const char* pszFormat, ...)
        __attribute__((format(printf, 3, 4)));
    void CompleteEx(int nType, int nCode, const char* pszFormat, ...)
        __attribute__((format(printf, 4, 5)));
    void CompleteCode(int nCode, const char* pszFormat, ...) __attribute__((format(printf, 3, 4)));
    void CompleteOK(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void Complete();

    // Tracks the job for the time-out, then posts the message.
    BOOL PostTrackedMessage(DWORD nCode, DWORD_PTR nParam1, DWORD_PTR nParam2);
    BOOL PostMessage(DWORD nCode, DWORD_PTR nParam1, DWORD_PTR nParam2);
    // Waits for the delivery of a synchronous job; FALSE on time-out or for
    // a job without event.
    BOOL WaitDelivered(int nTimeoutMs);

    int GetFlags() const { return m_nFlags; }
    int GetJobType() const { return m_nJobType; }
    DWORD_PTR GetUserValue() const { return m_nUserValue; }
    int GetErrType() const { return m_nErrType; }
    int GetErrCode() const { return m_nErrCode; }
    const char* GetErrInfo() const { return ErrInfo; }
    BOOL IsCompleted() const { return m_nCompletions.load() != 0; }
    BOOL IsDelivered() const { return m_nDelivered.load() != 0; }
    CSkepClient* GetClient() const { return m_pClient; }
    CSkepPeer* GetPeer() const { return m_pPeer; }

    // Kept by the model: the position on its thread's active list and the
    // tracking time; guarded by the model lock.
    TClibPosition m_posActive = nullptr;
    unsigned m_nActivePort = 0;  // the active list holding m_posActive
    int64_t m_tTracked = 0;

protected:
    // TRUE for the first completion only.
    bool BeginCompletion();
    void FinishCompletion();
    void FormatV(int nType, int nCode, const char* pszFormat, va_list args);

    std::atomic<LONG> m_nRef;
    CSkepClient* m_pClient;  // held
    CSkepPeer* m_pPeer;      // held
    int m_nJobType;
    int m_nFlags;
    DWORD_PTR m_nUserValue;
    int m_nErrType;
    int m_nErrCode;
    char ErrInfo[kJobErrInfoSize];  // always terminated in its last byte
    CSingleEvent* m_pEvent;         // owned; synchronous jobs only
    std::atomic<int> m_nCompletions;
    std::atomic<int> m_nDelivered;
};
