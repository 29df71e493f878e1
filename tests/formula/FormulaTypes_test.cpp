#include "formula/FormulaTypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FormulaTypes, MarkerAndNanAreInvalidZeroIsValid) {
    EXPECT_FALSE(FmlIsValid(FmlInvalidValue()));
    EXPECT_FALSE(FmlIsValid(std::nanf("")));
    EXPECT_TRUE(FmlIsValid(0.0f));
    EXPECT_TRUE(FmlIsValid(-1.5f));
    float af[3] = {1, 2, 3};
    FmlFillInvalid(af, 2);
    EXPECT_FALSE(FmlIsValid(af[0]));
    EXPECT_FALSE(FmlIsValid(af[1]));
    EXPECT_EQ(af[2], 3.0f);
}

TEST(FormulaTypes, SeriesBufferHoldsSixPlanesAndTwoWords) {
    EXPECT_EQ(FmlSeriesFloats(10), 62u);
}

TEST(FormulaTypes, NodeOperandAreaReadsByKind) {
    tag_FormulaNode node = {};
    node.ClearOperands();
    for (int i = 0; i < kFmlNodeOperands; ++i)
        EXPECT_EQ(node.GetOperand(i), -1);
    node.SetOperand(3, 1234);
    EXPECT_EQ(node.GetOperand(3), 1234);
    node.SetConst(2.5f);
    EXPECT_EQ(node.GetConst(), 2.5f);
    node.SetJump(77);
    EXPECT_EQ(node.GetJump(), 77);

    tag_FormulaProgram* pProgram = FmlAllocProgram(3);
    ASSERT_NE(pProgram, nullptr);
    EXPECT_EQ(pProgram->nNodeCount, 3);
    pProgram->Nodes()[2].nValue = 5;
    EXPECT_EQ(FmlAllocProgram(-1), nullptr);
    tag_INDEXINFO record = {};
    record.pProgram = pProgram;
    FmlReleaseProgram(&record);
    EXPECT_TRUE(record.pProgram == nullptr);  // packed field: no reference binding
}

}  // namespace
