// HqParamInfo: the quote side's parameters: whether the fastest host is
// found and quotes refreshed by themselves, the refresh intervals of quotes
// and rankings, the font size and the trading lock interval.
//
// Keyed archive (QimKeyedCoder): "HqParamInfobautocheckfast" and
// "HqParamInfobautorefreshhq" booleans; "HqParamInfonhqrefreshspan",
// "HqParamInfonsortrefreshspan", "HqParamInfonfontsize" and
// "HqParamInfonjylockspan" ints. Decoding skips the initialiser, so a
// missing key reads as 0 or false, not as the new record's value; a lock
// interval of 0 or less reads as 1, and a copy's as well. The setter keeps
// what it is given.
//
// clang-format off
// Selector              Method
// init                  HqParamInfo()
// encodeWithCoder:      encodeWithCoder
// initWithCoder:        initWithCoder (a class operation)
// deepcopy              deepcopy
// x / setX:             x / setX for every field
// clang-format on
#pragma once

#include <cstdint>
#include <memory>

#include "ui/config/ArchivedInts.h"

class HqParamInfo {
public:
    HqParamInfo() = default;

    void encodeWithCoder(QimKeyedCoder& coder) const;
    static HqParamInfo initWithCoder(const QimKeyedCoder& coder);
    std::shared_ptr<HqParamInfo> deepcopy() const;

    bool bautocheckfast() const { return m_bautocheckfast; }
    void setBautocheckfast(bool b) { m_bautocheckfast = b; }
    bool bautorefreshhq() const { return m_bautorefreshhq; }
    void setBautorefreshhq(bool b) { m_bautorefreshhq = b; }
    int32_t nhqrefreshspan() const { return m_nhqrefreshspan; }
    void setNhqrefreshspan(int32_t n) { m_nhqrefreshspan = n; }
    int32_t nsortrefreshspan() const { return m_nsortrefreshspan; }
    void setNsortrefreshspan(int32_t n) { m_nsortrefreshspan = n; }
    int32_t nfontsize() const { return m_nfontsize; }
    void setNfontsize(int32_t n) { m_nfontsize = n; }
    int32_t njylockspan() const { return m_njylockspan; }
    void setNjylockspan(int32_t n) { m_njylockspan = n; }

private:
    static const ArchivedInt<HqParamInfo> kInts[4];

    bool m_bautocheckfast = true;
    bool m_bautorefreshhq = true;
    int32_t m_nhqrefreshspan = 10;
    int32_t m_nsortrefreshspan = 10;
    int32_t m_nfontsize = 16;
    int32_t m_njylockspan = 30;
};
