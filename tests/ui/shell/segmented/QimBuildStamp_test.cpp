// The build stamp: the compiler's date and time form in both pairs.
#include "ui/shell/QimBuildStamp.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(QimBuildStamp, BothPairsGiveZeroAndTheCompileTime) {
    EXPECT_EQ(QimBuildStampNumber(), 0);
    EXPECT_EQ(WfAppStoreWindowBuildStampNumber(), 0);
    std::string s = QimBuildStampString();
    EXPECT_EQ(s, WfAppStoreWindowBuildStampString());
    // "Apr  7 2023 22:58:19": the day padded to two columns.
    std::regex form(
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) ( [1-9]|[12][0-9]|3[01]) "
        "20[0-9]{2} ([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]");
    EXPECT_TRUE(std::regex_match(s, form)) << s;
}

}  // namespace
