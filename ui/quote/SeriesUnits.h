// The small value records in which the chart pages keep the series the
// quote channel delivers: one candlestick bar (Analyse_Unit), one minute of
// the intraday series (Minute_Unit), one call-auction point (Jhjj_Unit),
// one market signal (Signal_Unit) and one DDE value with its rates
// (DDE_Unit). They have no behaviour beyond their fields; each property is
// a public member under its own name. Numbers start at 0, texts at none.
//
// clang-format off
// Selector              Method
// init                  the default constructor
// deepCopy (bar)        Analyse_Unit::deepCopy
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One bar (function 4654, and the charts' own bars from minutes).
struct Analyse_Unit {
    // A new bar carrying all 15 fields.
    Analyse_Unit deepCopy() const { return *this; }
    bool operator==(const Analyse_Unit&) const = default;

    int32_t date = 0;
    int32_t time = 0;  // minute bars
    float openp = 0;
    float highp = 0;
    float lowp = 0;
    float closep = 0;
    float amount = 0;
    float volumn = 0;
    float maFive = 0;
    float maTen = 0;
    float maTwn = 0;
    float zaf = 0;
    float zad = 0;
    float fVolInStock = 0;
    float fSettle = 0;
};

// The intraday reader takes a minute volume of this or more as 0.
constexpr uint32_t kMinuteVolumeLimit = 4000000000u;

// One minute (functions 4653 and 4670).
struct Minute_Unit {
    int16_t minute = 0;  // as the host numbers it
    float now = 0;
    float average = 0;
    uint32_t nowvol = 0;
    int32_t volinstock = 0;  // 0 for the markets whose minutes carry the lead
    float lead = 0;          // those markets only, else 0
    float zaf = 0;
    uint32_t activeCapital = 0;
};

// One call-auction point (function 4669: 16 bytes per point, in field order).
struct Jhjj_Unit {
    int32_t Second = 0;
    float fPrice = 0;
    int32_t dwVolume = 0;
    int32_t dwLeaveQty = 0;
};

// One market signal, as the intraday chart's signal drawing reads it.
struct Signal_Unit {
    uint8_t SignalType = 0;  // the drawing's colour follows it
    uint8_t SetCode1 = 0;
    uint8_t SetCode2 = 0;
    uint8_t SetCode3 = 0;
    uint8_t bktype = 0;
    int32_t SignalTime = 0;
    float Data = 0;
    float Zaf1 = 0;
    float Zaf2 = 0;
    float Zaf3 = 0;
    std::optional<std::string> name;
    std::optional<std::string> Code1;
    std::optional<std::string> Code2;
    std::optional<std::string> Code3;
    std::optional<std::string> Name1;
    std::optional<std::string> Name2;
    std::optional<std::string> Name3;
    std::optional<std::string> desc;
    std::optional<std::string> bkcode;
};

// One DDE value with its rates.
struct DDE_Unit {
    DDE_Unit() { wRatearr.reserve(kRateCapacity); }

    static constexpr size_t kRateCapacity = 16;
    float fvalue = 0;
    std::vector<float> wRatearr;  // exists from the start, empty
};
