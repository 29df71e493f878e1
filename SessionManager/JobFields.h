// What several of the core's services share about the engine's jobs: the job
// types and error type they give, the package option their requests clear,
// and a job's fields read with a default.
#pragma once

#include <cstring>

#include "base/sys/Types.h"
#include "net/engine/base/TAInterfaces.h"

namespace qim::mobile {

constexpr int kLoginJobType = 2;
constexpr int kJobTypeRequest = 5;
constexpr int kCancelErrType = 101;  // the job was cancelled before its answer
constexpr DWORD kPkgOptNode = 0x200;

// The job's text field; "" without a job or the field.
inline const char* JobText(qim::verav::IJob* pJob, const char* pszKey) {
    const char* psz = nullptr;
    if (pJob != nullptr) pJob->Get(pszKey, &psz);
    return psz != nullptr ? psz : "";
}

// The job's integer field; 0 without a job or the field.
inline int JobInt(qim::verav::IJob* pJob, const char* pszKey) {
    int n = 0;
    if (pJob != nullptr) pJob->Get(pszKey, &n);
    return n;
}

// Whether a job of that class opens a link (either of the engine's opens).
inline bool IsOpenJob(const char* pszClass) {
    return std::strcmp(pszClass, "CTAJob_OpenEx") == 0 || std::strcmp(pszClass, "CTAJob_Open") == 0;
}

}  // namespace qim::mobile
