// A quote host as the host table hands it to the channels and the login
// window. The keyed archive of the record (its seven archived fields) is
// written through the interface's keyed coder; an empty text stands for
// none and is not archived.
//
// clang-format off
// Selector                      Method
// encodeWithCoder:              encodeWithCoder
// initWithCoder:                initWithCoder (a class operation)
// deepcopy                      deepcopy
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class QimKeyedCoder;

struct TradeSiteHq {
    bool tradever = false;  // archived as "TradeSitetradever"
    bool bfindbest = false;
    int32_t nport = 0;     // "TradeSitenport"
    int32_t weight = 0;    // "TradeSiteweight"
    int32_t hosttype = 0;  // "TradeSitehosttype"
    std::string sname;     // "TradeSitesname"
    std::string ip;        // "TradeSiteip"
    std::string yybids;    // "TradeSiteyybids"
    double ntime = -1;
    double stime = -1;

    // Writes the seven archived fields under their keys.
    void encodeWithCoder(QimKeyedCoder& coder) const;
    // The record read from an archive; decoding skips the initialiser, so
    // bfindbest is false and both times are 0. A missing key reads as 0,
    // false or an empty text.
    static TradeSiteHq initWithCoder(const QimKeyedCoder& coder);

    // A new record (times -1) with the archived fields copied.
    std::shared_ptr<TradeSiteHq> deepcopy() const {
        auto p = std::make_shared<TradeSiteHq>();
        p->tradever = tradever;
        p->nport = nport;
        p->weight = weight;
        p->hosttype = hosttype;
        p->sname = sname;
        p->ip = ip;
        p->yybids = yybids;
        return p;
    }
};

using TradeSiteHqPtr = std::shared_ptr<TradeSiteHq>;
