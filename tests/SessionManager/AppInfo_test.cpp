// The hooks through which the core reaches the core bridge: empty answers
// until the bridge installs them, then the bridge's own.
#include "SessionManager/AppInfo.h"

#include <gtest/gtest.h>

#include <string>

using namespace qim::mobile;

namespace {

TEST(CoreBridgeHooks, AnswerEmptyUntilInstalledThenCallTheBridge) {
    EXPECT_EQ(CoreBridgeMachInfo(), 3);
    EXPECT_STREQ(CoreBridgeInternetIP(0).Str(), "");
    EXPECT_STREQ(CoreBridgeCompileDate().Str(), "");
    EXPECT_STREQ(CoreBridgeMachineInfo("p", "", "", "qs", "1.0", "d", 3, 0).Str(), "");

    SCoreBridgeHooks hooks;
    hooks.fnMachInfo = [] { return 7; };
    hooks.fnInternetIP = [](int n) { return TClibStr(n == 0 ? "203.0.113.9" : "?"); };
    hooks.fnCompileDate = [] { return TClibStr("2024-03-05"); };
    hooks.fnMachineInfo = [](const char* pszPhone, const char* pszUdid, const char* pszToken,
                             const char* pszQsbs, const char* pszVersion, const char* pszBuild,
                             int nFlag, int nSession) {
        std::string text = std::string(pszPhone) + "|" + pszUdid + "|" + pszToken + "|" + pszQsbs +
                           "|" + pszVersion + "|" + pszBuild + "|" + std::to_string(nFlag) + "|" +
                           std::to_string(nSession);
        return TClibStr(text.c_str());
    };
    CoreSetBridgeHooks(hooks);
    EXPECT_EQ(CoreBridgeMachInfo(), 7);
    EXPECT_STREQ(CoreBridgeInternetIP(0).Str(), "203.0.113.9");
    EXPECT_STREQ(CoreBridgeCompileDate().Str(), "2024-03-05");
    EXPECT_STREQ(CoreBridgeMachineInfo("138", "", "", "QS", "2.1", "2024-03-05", 7, 0).Str(),
                 "138|||QS|2.1|2024-03-05|7|0");

    CoreSetBridgeHooks(SCoreBridgeHooks());
    EXPECT_EQ(CoreBridgeMachInfo(), 3);
    EXPECT_STREQ(CoreBridgeMachineInfo("p", "", "", "", "", "", 3, 0).Str(), "");
}

}  // namespace
