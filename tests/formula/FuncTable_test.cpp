#include "formula/FuncTable.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

TEST(FuncTable, HoldsEveryFunctionByCategoryThenTheOperators) {
    std::map<int, int> counts;
    for (int i = 0; i < kFmlFuncCount; ++i) {
        const tag_FuncEntry* pEntry = FmlGetFunction(i);
        ASSERT_NE(pEntry, nullptr);
        ++counts[pEntry->nCategory];
        if (i < kFmlLibraryCount) {
            EXPECT_FALSE(pEntry->IsOperator()) << pEntry->acName;
            EXPECT_EQ(pEntry->nSubCategory, pEntry->nCategory + 5) << pEntry->acName;
        } else {
            EXPECT_TRUE(pEntry->IsOperator()) << pEntry->acName;
            EXPECT_EQ(pEntry->nSubCategory, -1);
            EXPECT_EQ(pEntry->GetDispatchByte(), kFmlDispatchOperator);
        }
        EXPECT_EQ(pEntry->pReserved, nullptr);
        EXPECT_EQ(pEntry->nReserved, 0);
        EXPECT_NE(pEntry->pszShort, nullptr);
        EXPECT_NE(pEntry->pszHelp, nullptr);
    }
    EXPECT_EQ(FmlGetFunction(kFmlFuncCount), nullptr);
    std::map<int, int> expected = {{1, 23},  {2, 21},  {4, 56},  {5, 28},  {6, 9},   {7, 6},
                                   {8, 25},  {9, 18},  {10, 16}, {11, 18}, {12, 20}, {13, 15},
                                   {14, 64}, {15, 40}, {16, 22}, {17, 19}, {18, 2},  {100, 25}};
    EXPECT_EQ(counts, expected);
}

TEST(FuncTable, IdsAreUniqueExceptForAliases) {
    std::map<int, std::set<std::string>> names;
    for (int i = 0; i < kFmlLibraryCount; ++i) {
        const tag_FuncEntry* pEntry = FmlGetFunction(i);
        EXPECT_GE(pEntry->nId, 1001);
        EXPECT_LE(pEntry->nId, 1333);
        std::string strName = pEntry->acName;
        if (strName.rfind("FINANCE(", 0) == 0) strName = "FINANCE";
        if (strName.rfind("DYNAINFO(", 0) == 0) strName = "DYNAINFO";
        names[pEntry->nId].insert(strName);
    }
    std::map<int, std::set<std::string>> aliases = {
        {1001, {"OPEN", "O"}},  {1002, {"HIGH", "H"}}, {1003, {"LOW", "L"}},
        {1004, {"CLOSE", "C"}}, {1005, {"VOL", "V"}},  {1006, {"AMOUNT", "AMO"}},
        {1143, {"IF", "IFF"}},  {1240, {"FINANCE"}},   {1243, {"DYNAINFO"}},
    };
    for (const auto& [nId, nameSet] : names) {
        if (nameSet.size() > 1 || aliases.count(nId)) {
            EXPECT_EQ(nameSet, aliases[nId]) << nId;
        }
    }
}

TEST(FuncTable, TellingRows) {
    struct Row {
        const char* pszName;
        int nCategory;
        int nId;
        int nArgs;
        char cResult;
        const char* pszClasses;
        int nDispatch;
    } rows[] = {
        {"HIGH", 1, 1002, 0, '6', "", 3},
        {"MA", 4, 1132, 2, '6', "62", 5},
        {"REF", 4, 1104, 2, '6', "62", 5},
        {"CONST", 4, 1022, 1, '6', "6", 4},
        {"CROSS", 6, 1148, 2, '6', "\0\0", 5},
        {"IF", 7, 1143, 3, 0, "\0\0\0", 6},
        {"IFC", 7, 1142, 3, 0, "\0\0\0", kFmlDispatchLazy},
        {"TESTSKIP", 7, 1149, 1, '6', "\0", kFmlDispatchStopRun},
        {"RGB", 13, 1098, 3, '2', "222", 6},
        {"DRAWTEXT", 13, 1094, 3, '6', "262", 15},
        {"STICKLINE", 13, 1092, 5, '6',
         "\0"
         "6622",
         13},
        {"DRAWSL", 13, 1333, 5, '6',
         "\0"
         "6662",
         31},
        {"FINANCE(7)", 14, 1240, 1, '6', "2", 4},
        {"FINANCE(30)", 14, 1240, 1, '6', "2", 4},
        {"DYNAINFO(7)", 15, 1243, 1, '6', "2", 4},
        {"BUY", 16, 1257, 2, '6', "26", 23},
        {"CLOSEALLK", 16, 1264, 2, '6', "26", 30},
        {"DRAWGBK", 13, 1101, 6, '6',
         "\0"
         "22222",
         19},
    };
    for (const Row& row : rows) {
        const tag_FuncEntry* pEntry = FmlFindFunction(row.pszName);
        ASSERT_NE(pEntry, nullptr) << row.pszName;
        EXPECT_EQ(pEntry->nCategory, row.nCategory) << row.pszName;
        EXPECT_EQ(pEntry->nId, row.nId) << row.pszName;
        EXPECT_EQ(pEntry->nArgs, row.nArgs) << row.pszName;
        EXPECT_EQ(pEntry->cResult, row.cResult) << row.pszName;
        EXPECT_EQ(pEntry->GetDispatchByte(), row.nDispatch) << row.pszName;
        for (int k = 0; k < row.nArgs; ++k) {
            EXPECT_EQ(pEntry->acArgClass[k], row.pszClasses[k]) << row.pszName << " arg " << k;
        }
    }
    // 最高价 / 简单移动平均
    EXPECT_STREQ(FmlFindFunction("HIGH")->pszShort, "\xd7\xee\xb8\xdf\xbc\xdb");
    EXPECT_STREQ(FmlFindFunction("MA")->pszShort,
                 "\xbc\xf2\xb5\xa5\xd2\xc6\xb6\xaf\xc6\xbd\xbe\xf9");
    // Help texts read: description, "用法:", the call form.
    EXPECT_NE(std::string(FmlFindFunction("MA")->pszHelp).find("\r\n\xd3\xc3\xb7\xa8:\r\n MA("),
              std::string::npos);
}

TEST(FuncTable, EveryOrdinaryFunctionDispatchesByItsArgumentCount) {
    for (int i = 0; i < kFmlLibraryCount; ++i) {
        const tag_FuncEntry* pEntry = FmlGetFunction(i);
        int nDispatch = pEntry->GetDispatchByte();
        if (nDispatch >= 3 && nDispatch <= 8) {
            EXPECT_EQ(nDispatch, kFmlDispatchOrdinary + pEntry->nArgs) << pEntry->acName;
        }
        EXPECT_LE(pEntry->nArgs, 6) << pEntry->acName;
    }
}

TEST(FuncTable, LookupsByNameIdAndSpelling) {
    EXPECT_EQ(FmlFindFunction("high")->nId, 1002);
    EXPECT_EQ(FmlFindFunction("H")->nId, 1002);
    EXPECT_EQ(FmlFindFunction("Ma")->nId, 1132);
    EXPECT_EQ(FmlFindFunction("FINANCE"), nullptr);  // only the item records exist
    EXPECT_EQ(FmlFindFunction("AND"), nullptr);      // operators are skipped
    EXPECT_EQ(FmlFindFunction("and", true)->nId, 38);
    EXPECT_EQ(FmlFindFunction("NOSUCHFUNCTION"), nullptr);
    EXPECT_EQ(FmlFindFunction(""), nullptr);
    EXPECT_EQ(FmlFindFunctionN("MAXX", 3)->nId, 1145);  // MAX
    EXPECT_STREQ(FmlFindFunctionById(1004)->acName, "CLOSE");
    EXPECT_STREQ(FmlFindFunctionById(1240)->acName, "FINANCE(1)");
    EXPECT_EQ(FmlFindFunctionById(999), nullptr);
    EXPECT_EQ(FmlFindFunctionById(-1), nullptr);

    struct Op {
        const char* pszSpelling;
        int nId;
        int nArgs;
    } ops[] = {{"+", 43, 2},   {"-", 45, 2},   {"*", 42, 2},   {"/", 47, 2},   {"<", 60, 2},
               {">", 62, 2},   {"<=", 120, 2}, {">=", 100, 2}, {"=", 61, 2},   {"!=", 110, 2},
               {"<>", 110, 2}, {"{", 123, 1},  {"AND", 38, 1}, {"OR", 124, 1}, {"&&", 38, 1},
               {"||", 124, 1}, {"$", 36, 1},   {"(", 40, 1},   {")", 41, 1},   {",", 44, 1},
               {":", 58, 2},   {":=", 108, 2}, {"\"", 34, 2},  {".", 46, 2},   {";", 35, 2}};
    for (const Op& op : ops) {
        const tag_FuncEntry* pEntry = FmlFindOperator(op.pszSpelling);
        ASSERT_NE(pEntry, nullptr) << op.pszSpelling;
        EXPECT_EQ(pEntry->nId, op.nId) << op.pszSpelling;
        EXPECT_EQ(pEntry->nArgs, op.nArgs) << op.pszSpelling;
    }
    EXPECT_EQ(FmlFindOperator("#"), nullptr);  // the period mark has no record
    EXPECT_EQ(FmlFindOperator("["), nullptr);
}

int StubImpl(CCalcContext*, float*, float* const*) {
    return 0;
}

TEST(FuncTable, ImplementationsAreInstalledByIdOnEveryAlias) {
    EXPECT_TRUE(FmlSetFunctionImpl(1002, &StubImpl));
    EXPECT_EQ(FmlFindFunction("HIGH")->pfnImpl, &StubImpl);
    EXPECT_EQ(FmlFindFunction("H")->pfnImpl, &StubImpl);
    EXPECT_TRUE(FmlSetFunctionImpl(1002, nullptr));
    EXPECT_EQ(FmlFindFunction("H")->pfnImpl, nullptr);
    EXPECT_FALSE(FmlSetFunctionImpl(4242, &StubImpl));
}

TEST(FuncTable, ExplanationTemplates) {
    struct {
        const char* pszName;
        int nTemplate;
    } cases[] = {{"MA", 6}, {"CROSS", 7}, {"IFC", 22}, {"DRAWSL", 66}, {"HIGH", 0}, {"ZIGA", 65}};
    for (const auto& c : cases)
        EXPECT_EQ(FmlFindFunction(c.pszName)->nTemplate, c.nTemplate);
}

}  // namespace
