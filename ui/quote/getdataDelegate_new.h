// What a quote channel asks its host source: the current and the next host
// of its cluster, whether the network and a proxy are in use, the clock
// offsets of the morning window, and the move to the next host. The host
// table (QimQuoteHosts) is the host source of the program's two channels.
//
// clang-format off
// Selectors and methods: GetHqLoginSite: GetHqLoginSite, GetsfHqLoginSite:
// GetsfHqLoginSite; the others keep their names.
// clang-format on
//
// Threads: IsNetWorkOk is asked from a channel's time-out thread as well;
// everything else on the main thread.
#pragma once

#include <string>

#include "ui/quote/TradeSiteHq.h"

class getdataDelegate_new {
public:
    virtual ~getdataDelegate_new() = default;

    // The current host of the main / sf channel's cluster; null: none.
    virtual TradeSiteHqPtr GetHqLoginSite(int nFlag) = 0;
    virtual TradeSiteHqPtr GetsfHqLoginSite(int nFlag) = 0;
    virtual TradeSiteHqPtr getNextHqLoginSite() = 0;
    virtual TradeSiteHqPtr getNextsfHqLoginSite() = 0;
    // Moves the channel to the next host of its cluster.
    virtual void dealChangeNextHqSite() = 0;
    virtual void dealChangeNextsfHqSite() = 0;

    virtual bool IsNetWorkOk() { return true; }
    virtual bool IsHttpProxyWork() { return false; }
    // Asked only while IsHttpProxyWork answers true.
    virtual std::string getHttpProxyAddress() { return ""; }
    virtual std::string getHttpProxyPort() { return ""; }
    virtual std::string getHttpProxyUsername() { return ""; }
    virtual std::string getHttpProxyPassword() { return ""; }
    // Offsets added to the local clock when judging the morning window.
    virtual int getHourDiff() { return 0; }
    virtual int getMinuteDiff() { return 0; }
    virtual int getSecondDiff() { return 0; }
};
