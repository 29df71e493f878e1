// The order benchmarks' run: a scratch home (HOME and the XDG folders),
// the fake text measurer, the shared objects and the quote hub on a fake
// service object, made once and kept for the run.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/SharedObjects.h"
#include "platform/ui/FakeTextMeasurer.h"
#include "platform/ui/TextMeasurer.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/quote/hub/QimCore.h"

struct OrderBenchWorld {
    OrderBenchWorld() {
        tk::SetTextMeasurer(&measurer);
        char sz[] = "/tmp/qim-order-bench-XXXXXX";
        if (mkdtemp(sz) == nullptr) std::abort();
        root = std::string(sz) + "/";
        for (const char* psz : {"home", "data", "config", "cache", "docs"}) {
            mkdir((root + psz).c_str(), 0700);
        }
        setenv("HOME", (root + "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root + "cache").c_str(), 1);
        shared = std::make_unique<platform::CSharedObjects>();
        if (QimCore::sharedInstanceios(&sdk) == nullptr) std::abort();
    }
    std::string root;  // with a final "/"
    tk::CFakeTextMeasurer measurer;
    std::unique_ptr<platform::CSharedObjects> shared;
    FakeSdkDelegate sdk;
};

inline OrderBenchWorld& TheOrderBenchWorld() {
    static OrderBenchWorld* s_pWorld = new OrderBenchWorld;  // lives for the run
    return *s_pWorld;
}
