// What the engine tests read of a job through its facade (the result
// triplet, the answer body, the class name), the release of jobs left in a
// queue, and the option that hands the engine's packet key to a test peer.
#pragma once

#include <string>
#include <vector>

#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"

namespace jobfields {

inline int ErrType(qim::verav::IJob* pJob) {
    int n = -1;
    pJob->Get("ErrType", &n);
    return n;
}

inline int ErrCode(qim::verav::IJob* pJob) {
    int n = -1;
    pJob->Get("ErrCode", &n);
    return n;
}

inline std::string ErrText(qim::verav::IJob* pJob) {
    const char* psz = nullptr;
    pJob->Get("ErrInfo", &psz);
    return psz != nullptr ? psz : "";
}

inline std::string BodyOf(qim::verav::IJob* pJob) {
    const BYTE* p = nullptr;
    int n = 0;
    pJob->Get("Body", &p, &n);
    return p != nullptr ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
}

inline std::string ClassOf(qim::verav::IJob* pJob) {
    const char* psz = nullptr;
    pJob->Get("ObjClsName", &psz);
    return psz != nullptr ? psz : "";
}

// Releases every job still waiting in the queue (closes and jobs nobody
// waited for end up in the default queue).
inline void ReleaseQueuedJobs(qim::verav::IJobQueue* pQueue) {
    int nError = 0;
    while (qim::verav::IJob* pJob = pQueue->GetQueuedCompletionJob(0, &nError))
        pJob->Release();
}

inline std::string PacketKeyOption() {
    char szKey[64];
    TAGetPacketKeyText(szKey, sizeof(szKey));
    return std::string("--packet-key=") + szKey;
}

// A progress callback ("JobNotify") that notes "fragment:body length" at
// each call into a std::vector<std::string>.
inline void NoteFragment(qim::verav::IJob* pJob, void* pSeen) {
    int nFrag = -1;
    pJob->Get("FragNo", &nFrag);
    const BYTE* p = nullptr;
    int n = -1;
    pJob->Get("Body", &p, &n);
    static_cast<std::vector<std::string>*>(pSeen)->push_back(std::to_string(nFrag) + ":" +
                                                             std::to_string(n));
}

}  // namespace jobfields
