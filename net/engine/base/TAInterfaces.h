// The interfaces through which the core reaches the network engine: every
// object the engine hands out is a qim::IObject with options set and read by
// key; the engine, its clients, jobs and completion queues add their own
// operations. Keys are exact C strings; the values follow in a fixed order
// per key and results are written through pointers. Nothing throws across
// these interfaces.
#pragma once

#include <cstdarg>

namespace qim {

class IObject {
public:
    void Release() { _release(); }
    void Set(const char* pszKey, ...) {
        va_list args;
        va_start(args, pszKey);
        _set(pszKey, args);
        va_end(args);
    }
    void Get(const char* pszKey, ...) {
        va_list args;
        va_start(args, pszKey);
        _get(pszKey, args);
        va_end(args);
    }

    // Drops the caller's reference.
    virtual void _release() = 0;
    // An unknown key is logged and ignored.
    virtual void _set(const char* pszKey, va_list args) = 0;
    virtual void _get(const char* pszKey, va_list args) = 0;

protected:
    ~IObject() = default;
};

namespace verav {

class IJob : public IObject {
public:
    // Starts the job; a job of a synchronous-call queue returns once it is
    // delivered.
    virtual void Execute() = 0;
    virtual void Cancel() = 0;

protected:
    ~IJob() = default;
};

class IJobQueue : public IObject {
public:
    // The next finished job (the caller owns its reference), waiting up to
    // nTimeoutMs (-1: no limit); null with 17000 (queue closed) or 17010
    // (time-out) in *pnError.
    virtual IJob* GetQueuedCompletionJob(int nTimeoutMs, int* pnError) = 0;
    // The oldest finished job with one reference added for the caller, or null.
    virtual IJob* PeekQueuedCompletionJob() = 0;

protected:
    ~IJobQueue() = default;
};

class IClient : public IObject {
protected:
    ~IClient() = default;
};

typedef void (*PFN_JOBNOTIFY)(void* pUserValue);

class IEngine : public IObject {
public:
    virtual bool StartupEx(char* pszError, int nSize) = 0;
    virtual void ShutDown(int nWaitSeconds) = 0;
    virtual void ClearupEx() = 0;
    virtual IClient* QueryClient(const char* pszGroup) = 0;
    virtual IClient* CreateClient(const char* pszType, int nClusterId) = 0;
    virtual IJob* CreateJob(IClient* pClient, const char* pszClass, int nJobType, int nFlags,
                            void* pUserValue, IJobQueue* pQueue) = 0;
    virtual IJobQueue* QueryJobQueue(const char* pszName) = 0;
    virtual IJobQueue* CreateJobQueue(const char* pszName, PFN_JOBNOTIFY pfnNotify,
                                      void* pUserValue, unsigned char bMerge, int nSync) = 0;
    // A virtual user of the remote-call family with one reference for the
    // caller (which RemoveRpcUser takes back), or null when the wanted id
    // (APSessionID, 0 for the next free one) is taken. Addresses and the
    // MAC are texts; ClientVer a version text.
    virtual IObject* CreateRpcUser(const char* pszVUserData, const char* pszDevice,
                                   const char* pszBuildName, const char* pszEthernetIp,
                                   const char* pszInternetIp, const char* pszMac,
                                   unsigned short wClientType, const char* pszClientVer,
                                   unsigned int nServerID, unsigned int nAPSessionID) = 0;
    virtual void RemoveRpcUser(unsigned int nVUserID) = 0;
    virtual void ClearRpcUser() = 0;

protected:
    ~IEngine() = default;
};

}  // namespace verav
}  // namespace qim
