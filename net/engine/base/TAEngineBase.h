// What the engine's base classes (jobs, queues, clients, peers) need of the
// engine object: the engine is its own resource manager and its session
// model, and it answers these operations. The engine object itself lives in
// net/engine/ and derives from this class.
#pragma once

#include "base/rsm/SysRSManager.h"
#include "net/engine/base/RTObject.h"
#include "net/engine/base/TAInterfaces.h"
#include "net/transport/skep/SkepCliModel.h"

class CSkepJob;
class CTACluster;
class CTAOriginJob;
class CTAPeer;
class CTAClient;
namespace qim::verav {
class CTASkepJobQueue;
}

class CTAEngineBase : public CSysRSManager, public CSkepCliModel {
public:
    explicit CTAEngineBase(int nIoThreads)
        : CSysRSManager(nullptr), CSkepCliModel(this, nullptr, nIoThreads) {}

    // The facade handed to jobs and clients that ask for their engine.
    virtual qim::verav::IEngine* GetFacade() = 0;
    // Destructs a pooled object and gives its memory back to its pool.
    virtual void FreeRTObject(CRTObject* pObject) = 0;
    // A new peer for the client, attached to this model; null on failure.
    virtual CTAPeer* NewPeer(CTAClient* pClient) = 0;

    // Queues (see TASkepJobQueue.h): the default queue (no reference added),
    // a named queue with one reference added or null, the removal of a
    // queue's name at its last release, and the unfiltered post.
    virtual qim::verav::CTASkepJobQueue* GetDefaultQueue() = 0;
    virtual qim::verav::CTASkepJobQueue* QueryJobQueue(const char* pszName) = 0;
    virtual void RemoveJobQueue(qim::verav::CTASkepJobQueue* pQueue) = 0;
    virtual void PostCompletionJobNoFilter(CSkepJob* pJob) = 0;
    // The default queue's filter: routes a finished job.
    virtual int FilterJob(CSkepJob* pJob) = 0;

    // Appends a job to the time chain with one reference; false for none.
    virtual bool AddTimerJob(CTAOriginJob* pJob) = 0;
    // The record of a creatable job class, or null.
    virtual const TARuntimeClass* FindJobClass(const char* pszName) = 0;
    virtual CTACluster* FindCluster(int nId) = 0;
    // The job time-out every client starts with, in milliseconds.
    virtual int GetJobTimeoutMs() = 0;

protected:
    ~CTAEngineBase() override = default;
};
