// webinfo: the identity of one "js-frame:" trading or named-service call,
// whose answer is a trade answer call; carried with the call's request like
// DSWebParam.
//
// A plain value; any thread.
#pragma once

#include <cstdint>
#include <string>

class webinfo {
public:
    int16_t nwebindex = 0;  // kept, unused
    // The callback id of the call.
    int32_t ncallbackid = 0;
    // The trading function number (0 for named service calls).
    int32_t nfuncid = 0;
    int32_t nfmid = 0;  // kept, unused
    // The page function that receives the answer.
    std::string strcallbackfunc;
    // The form id (it may carry "_UrlEncode").
    std::string strfmid;
    // The call's function-id text (the last part of its address).
    std::string strfuncids;
    std::string strfuncid;  // kept, unused
};
