// The seam through which the interface's IX data sets reach the trading
// caches of the core bridge. The bridge implements it; the interface only
// asks.
#pragma once

#include <cstdint>
#include <string>

class CWtCache;

class ITradeCacheSource {
public:
    virtual ~ITradeCacheSource() = default;

    // The trading cache kept for the session type, or null (not owned; it
    // lives as long as the bridge keeps the session).
    virtual CWtCache* GetTPJYCData(int32_t nSessionType, int64_t nDataType) = 0;
    // The trading cache of the logged-in session of that name, or null.
    virtual CWtCache* GetTPJYCData2(const std::string& sessionName, int64_t nDataType) = 0;
};
