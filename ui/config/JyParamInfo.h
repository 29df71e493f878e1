// JyParamInfo: the trading side's one parameter, the lock-screen interval
// (30 when new). Its archive key is "JyParamInfonhqrefreshspan" (an int), a
// fixed text that archives of earlier versions carry, not one made from the
// field's name.
//
// clang-format off
// Selector              Method
// init                  JyParamInfo()
// encodeWithCoder:      encodeWithCoder
// initWithCoder:        initWithCoder (a class operation; a missing key
//                       reads as 0)
// deepcopy              deepcopy
// nlockscreenspan       nlockscreenspan / setNlockscreenspan
// clang-format on
#pragma once

#include <cstdint>
#include <memory>

#include "ui/config/ArchivedInts.h"

class JyParamInfo {
public:
    JyParamInfo() = default;

    void encodeWithCoder(QimKeyedCoder& coder) const;
    static JyParamInfo initWithCoder(const QimKeyedCoder& coder);
    std::shared_ptr<JyParamInfo> deepcopy() const;

    int32_t nlockscreenspan() const { return m_nlockscreenspan; }
    void setNlockscreenspan(int32_t n) { m_nlockscreenspan = n; }

private:
    static const ArchivedInt<JyParamInfo> kInts[1];

    int32_t m_nlockscreenspan = 30;
};
