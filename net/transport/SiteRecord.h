// A candidate site of the synchronous connectors: the fastest-site finder
// probes many of them, the single-site accessor talks to one.
#pragma once

#include "base/sys/Types.h"

constexpr int kSiteHostSize = 64;  // at most 63 characters
constexpr int kSiteKindSsl = 3;    // not served by the synchronous connectors

struct SITE_RECORD {
    char szHost[kSiteHostSize];
    WORD nPort;
    DWORD nWeight;  // read by the derived metrics; its second byte is shown as IDELAY
    int nKind;
};
