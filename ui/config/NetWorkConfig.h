// NetWorkConfig: the request and connection time-outs of a broker's hosts.
// A plain record (zero when new): no archive, no copy.
//
// clang-format off
// Selector              Method
// init                  NetWorkConfig()
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>

class NetWorkConfig {
public:
    int32_t njobtimeout() const { return m_njobtimeout; }
    void setNjobtimeout(int32_t n) { m_njobtimeout = n; }
    int32_t nconnecttimeout() const { return m_nconnecttimeout; }
    void setNconnecttimeout(int32_t n) { m_nconnecttimeout = n; }

private:
    int32_t m_njobtimeout = 0;
    int32_t m_nconnecttimeout = 0;
};
