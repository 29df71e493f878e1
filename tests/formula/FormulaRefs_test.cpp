#include "formula/FormulaRefs.h"

#include <gtest/gtest.h>

#include "FormulaFixture.h"
#include "formula/FormulaMessages.h"

namespace {

class References : public FormulaFixture {};

std::string SelfReference(const char* pszName) {
    return Format(kFmlMsgSelfReference, pszName, pszName);
}

TEST_F(References, AFormulaMayNotReferenceItself) {
    tag_INDEXINFO* pA = Add(kFmlGroupIndicator, "A1", "X:A1+1;");
    CompileOutcome outcome = Compile(pA);
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, SelfReference("A1"));
    EXPECT_EQ(outcome.nPos, 2);
    EXPECT_EQ(outcome.nLen, 2);
    EXPECT_EQ(FmlVisitingDepth(), 0);  // taken off the stack whatever the outcome
    tag_INDEXINFO* pB = Add(kFmlGroupIndicator, "B1", "X:B1.X;");
    EXPECT_EQ(Compile(pB).strMessage, SelfReference("B1"));
}

TEST_F(References, CyclesThroughOtherFormulasAreFound) {
    tag_INDEXINFO* pA = Add(kFmlGroupIndicator, "A1", "X:B1;");
    Add(kFmlGroupIndicator, "B1", "Y:A1;");
    // B1 is compiled on the way and finds A1 on the stack.
    CompileOutcome outcome = Compile(pA);
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, SelfReference("B1"));
    EXPECT_EQ(FmlVisitingDepth(), 0);
}

TEST_F(References, AnEntryListingTheReferrerRefusesTheReverseReference) {
    tag_INDEXINFO* pA = Add(kFmlGroupIndicator, "A1", "X:B1+1;");
    tag_INDEXINFO* pB = Add(kFmlGroupIndicator, "B1", "Y:C;");
    ASSERT_TRUE(Compile(pA).bOk);
    EXPECT_TRUE(FmlIsReferenceCompiled(FmlOwnKey(pA)));
    EXPECT_TRUE(FmlIsReferenceCompiled(FmlOwnKey(pB)));  // compiled on the way
    ASSERT_EQ(FmlReferenceCount(FmlOwnKey(pA)), 1);
    EXPECT_EQ(FmlReferenceAt(FmlOwnKey(pA), 0), FmlOwnKey(pB));
    SetText(pB, "Y:A1;");
    CompileOutcome outcome = Compile(pB);
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, SelfReference("A1"));
    EXPECT_FALSE(FmlIsReferenceCompiled(FmlOwnKey(pB)));
}

TEST_F(References, AReferencedFormulaMustCompile) {
    Add(kFmlGroupIndicator, "BAD", "X:NOSUCHWORD;");
    tag_INDEXINFO* pA = Add(kFmlGroupIndicator, "A1", "X:BAD;");
    CompileOutcome outcome = Compile(pA);
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, SelfReference("BAD"));
}

TEST_F(References, FlagsOfReferencedFormulasCarryOver) {
    Add(kFmlGroupIndicator, "FUT", "X:ZIG(3,5);", {}, kFmlFlagUserMade);
    tag_INDEXINFO* pA = Add(kFmlGroupIndicator, "A1", "X:FUT;", {}, kFmlFlagUserMade);
    ASSERT_TRUE(Compile(pA).bOk);
    EXPECT_TRUE(pA->nDelStatus & kFmlFlagFutureData);
    tag_INDEXINFO* pB = Add(kFmlGroupIndicator, "B1", "X:A1;");  // carried through A1
    ASSERT_TRUE(Compile(pB).bOk);
    EXPECT_TRUE(pB->nDelStatus & kFmlFlagFutureData);
}

TEST_F(References, NativeFormulasAreAcceptedWithoutAWalk) {
    AddNative("SAR", {"SAR"});
    tag_INDEXINFO* pA = Add(kFmlGroupIndicator, "A1", "X:SAR.SAR;");
    ASSERT_TRUE(Compile(pA).bOk);
    EXPECT_FALSE(FmlIsReferenceCompiled(FmlFormulaKey(0, 0)));
}

TEST_F(References, ProgramOnlyFormulasAreWalkedFromTheirPrograms) {
    tag_INDEXINFO* pA = Add(kFmlGroupIndicator, "A1", "X:C;");
    tag_INDEXINFO* pB = Add(kFmlGroupIndicator, "B1", "X:A1;");
    ASSERT_TRUE(Compile(pB).bOk);
    // B1 now carries only its program; its entry is rebuilt from it.
    pB->lpszDefTxt = nullptr;
    pB->nDelStatus |= kFmlFlagProgramOnly;
    FmlResetReferences();
    SetText(pA, "X:B1;");
    CompileOutcome outcome = Compile(pA);
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, SelfReference("B1"));
    EXPECT_TRUE(FmlIsReferenceCompiled(FmlOwnKey(pB)));
    EXPECT_EQ(FmlReferenceCount(FmlOwnKey(pB)), 1);
    // Without a program there is nothing to walk.
    FmlReleaseProgram(pB);
    FmlResetReferences();
    EXPECT_TRUE(Compile(pA).bOk);
}

TEST_F(References, RecordsOutsideTheGroupsTouchNoEntry) {
    tag_INDEXINFO* pA = Add(kFmlGroupIndicator, "A1", "X:C;");
    ASSERT_TRUE(Compile(pA).bOk);
    // A new formula about to be added carries index 0, the position of A1.
    tag_INDEXINFO* pNew = MakeRecord(kFmlGroupIndicator, "NEW", "X:A1;");
    EXPECT_EQ(FmlOwnKey(pNew), kFmlNoKey);
    ASSERT_TRUE(Compile(pNew).bOk);
    EXPECT_TRUE(FmlIsReferenceCompiled(FmlOwnKey(pA)));
    EXPECT_EQ(FmlReferenceCount(FmlOwnKey(pA)), 0);
}

TEST_F(References, AFormulaIsKnownAsItselfWhateverItsGroupSays) {
    // Installed in group 0 while its record names group 3: its key names no
    // entry, yet a reference to it by name is still a self-reference.
    tag_INDEXINFO* pOdd = Add(kFmlGroupIndicator, "ODD", "X:ODD+1;");
    pOdd->nSet = kFmlGroupCandle;
    EXPECT_EQ(FmlOwnKey(pOdd), kFmlNoKey);
    CompileOutcome outcome = Compile(pOdd);
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, SelfReference("ODD"));
    EXPECT_EQ(FmlCompilingDepth(), 0);
}

TEST_F(References, ChainsOfUncompiledFormulasAreBounded) {
    auto Name = [](int i) { return "F" + std::to_string(i); };
    for (int i = 0; i < kFmlMaxNestedCompiles; ++i) {
        Add(kFmlGroupIndicator, Name(i).c_str(), ("X:" + Name(i + 1) + ";").c_str());
    }
    tag_INDEXINFO* pLast = Add(kFmlGroupIndicator, Name(kFmlMaxNestedCompiles).c_str(), "X:C;");
    CompileOutcome outcome = Compile(m_groups[kFmlGroupIndicator][0]);
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, SelfReference("F1"));
    EXPECT_EQ(FmlCompilingDepth(), 0);
    EXPECT_EQ(FmlVisitingDepth(), 0);
    // Compiled from the far end, every step finds its target compiled.
    ASSERT_TRUE(Compile(pLast).bOk);
    for (int i = kFmlMaxNestedCompiles - 1; i >= 0; --i) {
        ASSERT_TRUE(Compile(m_groups[kFmlGroupIndicator][i]).bOk) << i;
    }
}

TEST_F(References, KeysPackIndexAndGroup) {
    EXPECT_EQ(FmlFormulaKey(3, 2), 0x30002u);
    EXPECT_EQ(FmlKeyIndex(0x30002u), 3);
    EXPECT_EQ(FmlKeyGroup(0x30002u), 2);
    EXPECT_FALSE(FmlCheckReference(FmlFormulaKey(99, 0), nullptr));  // no such formula
}

}  // namespace
