// An engine made from a configuration text for a test, and its end: shut
// down, cleared, the jobs nobody waited for (closes, closed connections)
// taken from the default queue, released.
#pragma once

#include <string>

#include "net/engine/TAEngine.h"

inline qim::verav::IEngine* MakeTestEngine(const std::string& config,
                                           const std::string& home = "") {
    return CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()), home.c_str(),
                                     "");
}

inline void EndTestEngine(qim::verav::IEngine* pFacade) {
    if (pFacade == nullptr) return;
    pFacade->ShutDown(5);
    pFacade->ClearupEx();
    qim::verav::IJobQueue* pDefault = pFacade->QueryJobQueue(nullptr);
    int nError = 0;
    while (qim::verav::IJob* pJob = pDefault->GetQueuedCompletionJob(0, &nError))
        pJob->Release();
    pFacade->Release();
}
