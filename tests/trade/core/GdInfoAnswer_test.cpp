#include "trade/core/GdInfoAnswer.h"

#include <gtest/gtest.h>

#include "tests/ui/util/IXFixtures.h"

namespace {

// Fields in the centre's order: 123 124 125 121 173 281 246 1213.
const std::vector<AnswerField> kFields = {
    {123, nullptr, "GDDM"}, {124, nullptr, "GDMC"}, {125, nullptr, "ZHLB"},
    {121, nullptr, "ZJZH"}, {173, nullptr, "XWDM"}, {281, nullptr, "XYFLAG"},
    {246, nullptr, "YXG"},  {1213, nullptr, "RSV"},
};

// The answer as the bridge hands it over (MOBIX, whose total is its row
// count), or the data set's own text that keeps the total as written.
GdInfoAnswer Read(const AnswerPlan& plan, bool bMobix = true) {
    IXCommon ix;
    if (bMobix) {
        std::optional<platform::CValue> answer = MobixAnswer(plan);
        EXPECT_TRUE(answer.has_value());
        ix.ReadInitHttp5XStr("0", answer ? answer->Get("KEY_DATA").AsText() : std::string());
    } else {
        ix.ReadInitIXStr("0", WriteAnswer(plan));
        EXPECT_EQ(ix.GetTotalReturn(), plan.nTotal);
    }
    EXPECT_EQ(ix.GetReturnNo(), 0);
    return ReadGdInfoAnswer(ix);
}

std::string Describe(const std::vector<GDInfoPtr>& list) {
    std::string out;
    for (const GDInfoPtr& g : list) {
        out += g->gddm.value_or("") + "/" + std::to_string(g->zhlb) + "/" + g->zjzh.value_or("?") +
               "/" + g->xwdm.value_or("?") + "/" + std::to_string(g->yxgflag) + "/" +
               g->reserved.value_or("?") + ";";
    }
    return out;
}

TEST(GdInfoAnswerTest, RowsIntoOrdinaryAndCreditLists) {
    AnswerPlan plan;
    plan.fields = kFields;
    plan.rows = {
        // The main-account rule: the first of a kind and code without 246 is
        // main, the second is not.
        {"0000000001", "N", "0", "F1", "S1", "0", "", ""},
        {"0000000001", "N", "0", "F2", "S1", "0", "", ""},
        // 246 "0" is never main, even alone.
        {"A000000002", "N", "1", "0", "(null)", "0", "0", "(null)"},
        // Hong Kong connect kinds and kind 255 are skipped.
        {"H000000003", "N", "40", "F1", "", "0", "1", ""},
        {"H000000004", "N", "41", "F1", "", "0", "1", ""},
        {"X000000005", "N", "255", "F1", "", "0", "1", ""},
        // Kinds 2 and 3, fund account "(null)".
        {"2000000006", "N", "2", "(null)", "S2", "0", "1", "R"},
        {"C000000007", "N", "3", "F1", "S3", "0", "1", ""},
        // Credit rows, and a credit flag of neither list.
        {"0000000008", "N", "0", "F9", "S1", "1", "1", ""},
        {"A000000009", "N", "1", "F9", "S1", "2", "1", ""},
    };
    const GdInfoAnswer a = Read(plan);
    EXPECT_EQ(Describe(a.ordinary),
              "0000000001/0/F1/S1/1/;0000000001/0/F2/S1/0/;A000000002/1///0/;"
              "2000000006/2//S2/1/R;C000000007/3/F1/S3/1/;");
    EXPECT_EQ(Describe(a.credit), "0000000008/0/F9/S1/1/;");
}

// A total above the rows present adds nothing, and a row without a holder
// code is not taken; a total below the rows stops at the total.
TEST(GdInfoAnswerTest, ReadsOnlyRowsPresentUpToTheTotal) {
    struct Case {
        int nTotal;
        size_t nOrdinary;
    } const cases[] = {{-1, 2}, {50, 2}, {2, 1}, {1, 1}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTotal);
        AnswerPlan plan;
        plan.fields = kFields;
        plan.rows = {
            {"0000000001", "N", "0", "F1", "S1", "0", "1", ""},
            {"", "N", "1", "F1", "S1", "0", "1", ""},
            {"A000000002", "N", "1", "F1", "S1", "0", "1", ""},
        };
        plan.nTotal = c.nTotal;
        EXPECT_EQ(Read(plan, c.nTotal < 0).ordinary.size(), c.nOrdinary);
    }
}

}  // namespace
