// A quote host as the host table hands it to the channels and the login
// window. The keyed archive of the record (its seven archived fields) is
// written through the interface's keyed coder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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
