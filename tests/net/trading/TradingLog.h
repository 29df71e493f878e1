// The engine log of a trading test binary: opened once, at the most
// detailed level, in a scratch folder kept until the binary ends.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "net/engine/base/TALog.h"
#include "tests/support/ScratchDir.h"

inline const std::string& TradingTestLog() {
    static ScratchDir s_dir;
    static std::string s_path = [] {
        std::string path = s_dir / "trading.log";
        EXPECT_TRUE(TALogOpen(path.c_str(), kTALogDebug, true, kTALogDefaultLimit));
        return path;
    }();
    return s_path;
}
