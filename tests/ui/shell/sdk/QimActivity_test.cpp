// The activity report: nothing without an installed trade core, the
// core's idle clock restarted with one.
#include "ui/shell/sdk/QimActivity.h"

#include <gtest/gtest.h>

#include "ui/shell/sdk/QimTradeSeams.h"

namespace {

struct CountingCore : IQimJyCoreV2 {
    void UpdateOperTime() override { ++nReports; }
    int nReports = 0;
};

class Activity : public ::testing::Test {
protected:
    void TearDown() override { SetQimJyCoreV2(nullptr); }
};

TEST_F(Activity, ReachesTheInstalledCoreOnly) {
    ASSERT_EQ(GetQimJyCoreV2(), nullptr);
    QimReportUserActivity();  // none installed: nothing, no crash

    CountingCore core;
    SetQimJyCoreV2(&core);
    EXPECT_EQ(GetQimJyCoreV2(), &core);
    QimReportUserActivity();
    QimReportUserActivity();
    EXPECT_EQ(core.nReports, 2);

    SetQimJyCoreV2(nullptr);
    QimReportUserActivity();
    EXPECT_EQ(core.nReports, 2);
}

}  // namespace
