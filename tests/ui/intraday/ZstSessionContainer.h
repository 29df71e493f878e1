// Containers of the chart view for its session-time requests: one that
// answers through QimZstSessionTime over a trading-time table (null: the
// fixed day of markets 0 and 1 only), as the intraday container does, and
// one whose every market has the sessions a test sets; nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Value.h"
#include "ui/intraday/QimZstSessionTime.h"
#include "ui/intraday/ZstDelegate.h"

class timecfgInfo;

class ZstSessionContainer : public ZstDelegate {
public:
    explicit ZstSessionContainer(std::shared_ptr<const timecfgInfo> pTable = nullptr)
        : times(std::move(pTable)) {}

    int16_t getTimeDistanceWithMarketID(uint8_t nMarket, const std::string& pzdm) override {
        return times.getTimeDistanceWithMarketID(nMarket, pzdm);
    }
    int16_t getValidTimeWithMarketID(uint8_t nMarket, platform::CValue& timeArray,
                                     const std::string& pzdm) override {
        return times.getValidTimeWithMarketID(nMarket, timeArray, pzdm);
    }
    int32_t getQimMinute(int32_t nHour, int32_t nMinute, int32_t nSetcode,
                         const std::string& pzdm) override {
        return times.getQimMinute(nHour, nMinute, nSetcode, pzdm);
    }
    int32_t getMinuteFromFZ(int32_t nBar, int32_t nLength, int32_t nSetcode,
                            const std::string& pzdm) override {
        return times.getMinuteFromFZ(nBar, nLength, nSetcode, pzdm);
    }

    QimZstSessionTime times;
};

// Every market has these boundaries (as minute texts), session count and
// trading minutes.
class ZstFixedSessions : public ZstDelegate {
public:
    std::vector<int> boundaries;
    int16_t nSessions = 0;
    int16_t nDay = 0;

    int16_t getTimeDistanceWithMarketID(uint8_t, const std::string&) override { return nDay; }
    int16_t getValidTimeWithMarketID(uint8_t, platform::CValue& timeArray,
                                     const std::string&) override {
        timeArray = platform::CValue::Array();
        for (int b : boundaries)
            timeArray.Append(platform::CValue::Text(std::to_string(b)));
        return nSessions;
    }
};
