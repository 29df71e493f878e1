/*
 * Checks the table of built-in formulas from two sides: as constant records read with
 * FmlGetBuiltinFormula, and as the working records a CMainCalcInterface hands out for group 0.
 * Both sides share one numbering, so record i of the engine is compared with entry i of the table.
 * The engine tests compile a record before reading its program, and fill its parameter slots
 * before running it over bars. The password setting is reached through free functions rather than
 * an interface, so the test that changes it also puts it back.
 */
#include "formula/BuiltinFormulas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "formula/FuncTable.h"

namespace {

// The code names of each kind table, in order (natives marked with "*").
const char* const kKindCodes[kFmlBuiltinKinds] = {
    "",
    "ACCER ADTM ATR BB* BIAS BIAS36 BIAS-QL CCI DKX KD KDJ KDJ-QIM* LWR MARSI MFI MTM OSC ROC "
    "RSI SKDJ UDL WIDTH* WR",
    "ASI* CHO CYE DMA DMI DPO EMV GDX JLHB JS MACD QACD TRIX UOS VMACD VPT WVAD",
    "BRAR CR MASS NVI* PCNT PSY PVI* VR WAD",
    "AMO HSL OBV VOL VRSI",
    "\xb7\xd6\xca\xb1\xcd\xbc \xc2\xe3K\xcf\xdf ACD AMV BBI BBIBOLL EXPMA EXPMA_S GMMA HMA LMA MA "
    "VMA",  // 分时图 裸K线
    "PUCU ZXNH*",
    "BOLL BOLL-M* ENE MIKE PBX XS XS2 ENE-S",
    "SAR* VTY*",
    "",
    "SG-NDB",
    "ADVOL LON SHT SLZT ZLJC ZLMM",
    "CYW",
    "CDP-STD CJDX HISV JAX JFZX LHXJ LYJH NDB* PRICEV SC* TBP-STD XT",
    "AROON CFJT CPBS DKCOL FKX GSTQ WAVE ZJFZ",
};

// Splits on any run of whitespace. Where a kind's list spans two adjacent literals, the first must
// end in a space: without the one after ROC, the next code would fuse with it into "ROCRSI" and
// both the count and the order would fail.
std::vector<std::string> Split(const char* psz) {
    std::istringstream in(psz);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Building a std::string from a null pointer is undefined, so a native formula's missing text
// becomes an empty string that simply fails a comparison.
std::string Text(const char* psz) {
    return psz != nullptr ? psz : "";
}

TEST(BuiltinTable, KindTablesHoldTheFormulasInOrder) {
    // Runs on across the kinds and is not reset, so at the top of each pass it is the number of
    // formulas in all earlier kinds. Kind 2 lists 17 codes, so kind 3 must start 17 after kind 2.
    int n = 0;
    for (int k = 0; k < kFmlBuiltinKinds; ++k) {
        std::vector<std::string> codes = Split(kKindCodes[k]);
        EXPECT_EQ(FmlBuiltinKindCount(k), static_cast<int>(codes.size())) << k;
        EXPECT_EQ(FmlBuiltinKindStart(k), n) << k;
        // Taken by value because the marker is cut off below; the list itself stays as it was
        // split.
        for (std::string code : codes) {
            // back() needs a non-empty string, which holds because stream extraction never yields
            // an empty word.
            bool bNative = code.back() == '*';
            if (bNative) code.pop_back();
            const tag_FmlBuiltinFormula* p = FmlGetBuiltinFormula(n++);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(std::string(p->pszCode), code);
            EXPECT_EQ(p->nType, k) << code;
            uint32_t nFlags = p->nDelStatus;
            EXPECT_TRUE(nFlags & kFmlFlagNameMayBeFunc) << code;
            EXPECT_EQ((nFlags & kFmlFlagNative) != 0, bNative) << code;
            EXPECT_EQ(p->pszText == nullptr, bNative) << code;
            // Every native formula is protected, and so are two that do have a text. A newly
            // protected text formula has to be added to this condition.
            bool bProtected = bNative || code == "XS" || code == "GSTQ";
            EXPECT_EQ((nFlags & kFmlFlagProtected) != 0, bProtected) << code;
            EXPECT_EQ((nFlags & kFmlFlagTextArgs) != 0, code == "CPBS") << code;
            // strlen counts bytes, not characters: a code may take 13 bytes and a name 49, which
            // is at most 24 Chinese characters of two bytes each.
            EXPECT_LT(std::strlen(p->pszCode), 14u);
            EXPECT_LT(std::strlen(p->pszName), 50u);
            EXPECT_NE(p->pszHelp, nullptr);
            // The parameter caption must be present exactly when the formula has parameters; a
            // caption without parameters fails as well.
            EXPECT_EQ(p->pszParaTxt != nullptr, p->nParaNum > 0) << code;
        }
    }
    // The codes listed above must add up to the whole table, so a formula added to the table also
    // needs its code in the right place of its kind. One past the end and -1 must both give null.
    EXPECT_EQ(n, kFmlBuiltinCount);
    EXPECT_EQ(FmlGetBuiltinFormula(kFmlBuiltinCount), nullptr);
    EXPECT_EQ(FmlGetBuiltinFormula(-1), nullptr);
    EXPECT_EQ(FmlBuiltinKindCount(15), 0);
}

TEST(BuiltinTable, TellingRecordsAreAsSpecified) {
    // Linear search by exact code, giving null for an unknown one. The cast on the last return
    // makes both returns the same type, which the lambda's deduced return type requires.
    auto find = [](const char* pszCode) {
        for (int i = 0; i < kFmlBuiltinCount; ++i) {
            if (std::strcmp(FmlGetBuiltinFormula(i)->pszCode, pszCode) == 0) {
                return FmlGetBuiltinFormula(i);
            }
        }
        return static_cast<const tag_FmlBuiltinFormula*>(nullptr);
    };
    // The order of the braces in the cases below: {"LONG", 2, 200, 2, 26} means a range of 2 to
    // 200 in steps of 2 with default 26.
    struct Param {
        const char* pszName;
        float fMin, fMax, fStep, fDefault;
    };
    struct Case {
        const char* pszCode;
        int nKind;
        const char* pszName;
        std::vector<Param> params;
        int nDrawMode;
        const char* pszFirstStatement;
    };
    const Case cases[] = {
        {"MA",
         5,
         "\xbe\xf9\xcf\xdf",  // 均线
         {{"M1", 0, 1000, 1, 5},
          {"M2", 0, 1000, 1, 10},
          {"M3", 0, 1000, 1, 20},
          {"M4", 0, 1000, 1, 60},
          {"M5", 0, 1000, 1, 0},
          {"M6", 0, 1000, 1, 0},
          {"M7", 0, 1000, 1, 0}},
         1,
         "MA1:MA(CLOSE,M1);"},
        {"VOL",
         4,
         "\xb3\xc9\xbd\xbb\xc1\xbf",  // 成交量
         {{"M1", 2, 500, 1, 5}, {"M2", 2, 500, 1, 10}},
         128,
         "VOLUME:VOL,VOLSTICK;"},
        {"MACD",
         2,
         "\xc6\xbd\xbb\xac\xd2\xec\xcd\xac\xc6\xbd\xbe\xf9",  // 平滑异同平均
         {{"SHORT", 2, 200, 1, 12}, {"LONG", 2, 200, 2, 26}, {"MID", 2, 200, 1, 9}},
         0,
         "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);"},
        {"KDJ",
         1,
         "\xcb\xe6\xbb\xfa\xd6\xb8\xb1\xea",  // 随机指标
         {{"N", 2, 90, 2, 9}, {"M1", 2, 30, 1, 3}, {"M2", 2, 30, 1, 3}},
         2,
         "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;"},
        {"RSI",
         1,
         "\xcf\xe0\xb6\xd4\xc7\xbf\xc8\xf5\xd6\xb8\xb1\xea",  // 相对强弱指标
         {{"N1", 2, 120, 2, 6}, {"N2", 2, 250, 2, 12}, {"N3", 2, 500, 2, 24}},
         2,
         "LC:=REF(CLOSE,1);"},
        {"BOLL",
         7,
         "\xb2\xbc\xc1\xd6\xcf\xdf",  // 布林线
         {{"M", 2, 999, 2, 20}},
         10,
         "BOLL:MA(CLOSE,M);"},
        {"CPBS",
         14,
         "\xb2\xd9\xc5\xcc"
         "BS"
         "\xb5\xe3",  // 操盘BS点
         {},
         1,
         "BU:=CROSS(HIGH,SAR(3,1,20));"},
        {"GSTQ",
         14,
         "\xb9\xc9\xca\xd0\xcc\xec\xc6\xf8",  // 股市天气
         {},
         0,
         "MA5:=MA(CLOSE,5);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszCode);
        const tag_FmlBuiltinFormula* p = find(c.pszCode);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->nType, c.nKind);
        EXPECT_STREQ(p->pszName, c.pszName);
        EXPECT_EQ(p->nDrawMode, c.nDrawMode);
        // Stops the test on a different count, so the loop never indexes aPara by a wrong number
        // of parameters.
        ASSERT_EQ(p->nParaNum, c.params.size());
        for (size_t k = 0; k < c.params.size(); ++k) {
            EXPECT_STREQ(p->aPara[k].pszName, c.params[k].pszName);
            EXPECT_EQ(p->aPara[k].fMin, c.params[k].fMin);
            EXPECT_EQ(p->aPara[k].fMax, c.params[k].fMax);
            EXPECT_EQ(p->aPara[k].fStep, c.params[k].fStep);
            EXPECT_EQ(p->aPara[k].fDefault, c.params[k].fDefault);
        }
        // rfind with position 0 can match only at the very start, which makes this a prefix test:
        // the text must begin with the given statement, and what follows is left open.
        EXPECT_EQ(Text(p->pszText).rfind(c.pszFirstStatement, 0), 0u) << p->pszText;
    }
    // The oscillators' axis and MACD's line at zero.
    const tag_FmlBuiltinFormula* pKdj = find("KDJ");
    EXPECT_EQ(pKdj->nAxisType, 5);
    const float afAxis[6] = {0, 20, 50, 80, 100, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pKdj->afAxisValue[i], afAxis[i]);
    EXPECT_EQ(find("MACD")->nAddXAxisNum, 1);
    EXPECT_EQ(find("MACD")->afAddXAxis[0], 0.0f);
    // Texts and captions of the records that the description gives whole.
    EXPECT_EQ(Text(find("MACD")->pszText),
              "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:EMA(DIF,MID);\r\n"
              "MACD:(DIF-DEA)*2,COLORSTICK;");
    EXPECT_EQ(Text(find("CPBS")->pszText),
              "BU:=CROSS(HIGH,SAR(3,1,20));\r\nSEL:=CROSS(SAR(3,1,20),LOW);\r\n"
              "DRAWTEXT(BU,LOW,'B'),COLORYELLOW,LINETHICK2;\r\n"
              "DRAWTEXT(SEL,1.01*HIGH,'S'),COLORGREEN,LINETHICK2;");
    EXPECT_EQ(
        Text(find("MACD")->pszParaTxt),
        "Param#1\xc8\xd5\xbf\xec\xcf\xdf\xd2\xc6\xb6\xaf\xc6\xbd\xbe\xf9;\r\n"  // 日快线移动平均
        "Param#2\xc8\xd5\xc2\xfd\xcf\xdf\xd2\xc6\xb6\xaf\xc6\xbd\xbe\xf9;\r\n"  // 日慢线移动平均
        "Param#3\xc8\xd5\xd2\xc6\xb6\xaf\xc6\xbd\xbe\xf9;");                    // 日移动平均
    EXPECT_EQ(Text(find("KDJ")->pszParaTxt),
              "\xcc\xec\xca\xfd:Param#1\xcc\xec;\r\n\xcc\xec\xca\xfd:Param#2\xcc\xec;\r\n"
              "\xcc\xec\xca\xfd:Param#3\xcc\xec;");  // 天数:Param#1天;
    EXPECT_EQ(Text(find("BOLL")->pszParaTxt), "Param#1\xc8\xd5\xb2\xbc\xc1\xd6\xcf\xdf;");
}

// GoogleTest builds a new fixture for each test, so parameter values and compiled programs left in
// m_engine by one test do not reach the next.
class BuiltinEngine : public ::testing::Test {
protected:
    CMainCalcInterface m_engine;
};

TEST_F(BuiltinEngine, EveryTextCompilesToItsLines) {
    EXPECT_EQ(m_engine.GetFormulaCount(0), kFmlBuiltinCount);
    for (int i = 0; i < kFmlBuiltinCount; ++i) {
        tag_INDEXINFO* pRecord = m_engine.GetFormulaAt(0, i);
        const tag_FmlBuiltinFormula* pEntry = FmlGetBuiltinFormula(i);
        SCOPED_TRACE(pEntry->pszCode);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->nIndexNo, i);
        // A native formula has no text to compile, but its line count and line names are still
        // compared below.
        if (pEntry->pszText == nullptr) {
            EXPECT_TRUE(pRecord->lpszDefTxt == nullptr);
        } else {
            ASSERT_TRUE(m_engine.CompileFormula(pRecord));
        }
        // Compared after the compile, so a line that compiling added, dropped or renamed would
        // show here. The assertion also keeps the loop within the lines both sides have.
        ASSERT_EQ(pRecord->nLineNum, pEntry->nLineNum);
        for (int k = 0; k < pEntry->nLineNum; ++k)
            EXPECT_STREQ(pRecord->aLine[k].acName, pEntry->apszLine[k]);
    }
}

// The texts whose every routine exists already run over bars and give
// values; the others (their routines come later) still compile.
TEST_F(BuiltinEngine, TextsWithTheirRoutinesInPlaceRun) {
    std::vector<tag_BarRecord> bars = DayBars(Closes(120));
    // Gives each bar a high-low range of 1, so formulas that divide by the range of a window do
    // not divide by zero. The volume climbs from 1000 to 1800 over 17 bars and then starts again:
    // bar 16 has 1800, bar 17 has 1000.
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i].fHigh = bars[i].fClose + 0.5f;
        bars[i].fLow = bars[i].fClose - 0.5f;
        bars[i].fOpen = bars[i].fClose - 0.1f;
        bars[i].fVolume = 1000.0f + static_cast<float>(i % 17) * 50.0f;
    }
    StubHost host;
    // The capital and the market index of the security, for the formulas
    // that read them.
    std::vector<uint8_t>& info =
        host.Record("600000", 1, kFmlHostSecurityInfo, kFmlSecurityInfoBytes);
    const float fCapital = 1e7f;
    // The host record is plain bytes, so the float is copied in at its offset instead of being
    // written through a cast pointer.
    std::memcpy(info.data() + kFmlInfoCirculating, &fCapital, sizeof(fCapital));
    host.Security("999999", 1).bars[4] = bars;  // day bars
    int nRun = 0;
    for (int i = 0; i < kFmlBuiltinCount; ++i) {
        tag_INDEXINFO* pRecord = m_engine.GetFormulaAt(0, i);
        if (pRecord->lpszDefTxt == nullptr) continue;
        ASSERT_TRUE(m_engine.CompileFormula(pRecord));
        // Decided from the compiled program, which is why the compile comes first. One reference
        // to a native formula, or one function or operator without an implementation, is enough to
        // leave the formula out of the run.
        bool bReady = true;
        const tag_FormulaProgram* pProgram = pRecord->pProgram;
        for (int n = 0; n < pProgram->nNodeCount; ++n) {
            const tag_FormulaNode& node = pProgram->Nodes()[n];
            if (node.nKind == kFmlNodeRefGroup0) bReady = false;  // natives come later
            // Only these three kinds are looked up by nValue as a function id; other nodes are
            // passed over so that their value is not mistaken for one.
            if (node.nKind != kFmlNodeFunction && node.nKind != kFmlNodeFunctionEager &&
                node.nKind != kFmlNodeOperator) {
                continue;
            }
            const tag_FuncEntry* pFunc = FmlFindFunctionById(node.nValue);
            if (pFunc == nullptr || pFunc->pfnImpl == nullptr) bReady = false;
        }
        if (!bReady) continue;
        SCOPED_TRACE(pRecord->acCode);
        // Every period slot gets the default, so the result does not depend on which period the
        // run reads.
        for (int k = 0; k < pRecord->nParaNum; ++k) {
            for (int p = 0; p < kFmlPeriodKinds; ++p)
                pRecord->aPara[k].afValue[p] = pRecord->aPara[k].nDefault;
        }
        CalcRun run = RunThrough(m_engine, i, bars, pRecord->nLineNum);
        ASSERT_EQ(run.nResult, 0);
        // Looks only at the last bar and asks for one valid line, since some lines may be
        // undefined there, for example when a window is longer than the 120 bars.
        int nValid = 0;
        for (int k = 0; k < pRecord->nLineNum; ++k)
            nValid += FmlIsValid(run.Values(k).back()) ? 1 : 0;
        EXPECT_GT(nValid, 0);
        ++nRun;
    }
    // Without this lower limit the test would also pass if every formula were skipped as not
    // ready.
    EXPECT_GE(nRun, 20);
}

TEST_F(BuiltinEngine, MacdGivesThreeLinesTheThirdAColourStick) {
    tag_INDEXINFO* pMacd = m_engine.FindFormula(0, "MACD");
    ASSERT_NE(pMacd, nullptr);
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < kFmlPeriodKinds; ++i)
            pMacd->aPara[k].afValue[i] = pMacd->aPara[k].nDefault;
    }
    std::vector<float> closes = Closes(300);
    StubHost host;
    // Asks for four lines although the formula has three, so that the last check can see that the
    // extra buffer is left alone.
    CalcRun run = RunThrough(m_engine, pMacd->nIndexNo, DayBars(closes), 4);
    ASSERT_EQ(run.nResult, 0);
    ASSERT_EQ(pMacd->nLineNum, 3);
    EXPECT_STREQ(pMacd->aLine[2].acName, "MACD");
    EXPECT_EQ(static_cast<int>(pMacd->aLine[2].nLineStyle), 2);  // COLORSTICK
    // The periods 12, 26 and 9 repeat the defaults of SHORT, LONG and MID; a change of those
    // defaults in the table has to be made here too.
    std::vector<float> fast = ReferenceEma(closes, 12), slow = ReferenceEma(closes, 26);
    std::vector<float> dif(closes.size());
    for (size_t i = 0; i < closes.size(); ++i)
        dif[i] = fast[i] - slow[i];
    std::vector<float> dea = ReferenceEma(dif, 9);
    // EXPECT_FLOAT_EQ allows only 4 units in the last place, so the reference works in float and
    // in the same order of steps as the formula text.
    for (size_t i = 0; i < closes.size(); ++i) {
        EXPECT_FLOAT_EQ(run.Values(0)[i], dif[i]) << i;
        EXPECT_FLOAT_EQ(run.Values(1)[i], dea[i]) << i;
        EXPECT_FLOAT_EQ(run.Values(2)[i], (dif[i] - dea[i]) * 2.0f) << i;
    }
    EXPECT_EQ(run.Values(3).back(), 0.0f);  // no fourth line: the buffer as it was given
}

TEST_F(BuiltinEngine, ValuesWrittenThroughOneInterfaceStayThere) {
    tag_INDEXINFO* pMine = m_engine.FindFormula(0, "MACD");
    // Makes this record differ from a fresh one in a period slot, in a default and, through the
    // compile, in having a program. The second interface must then show 0, 12 and no program.
    pMine->aPara[0].afValue[4] = 7.0f;
    pMine->aPara[0].nDefault = 8.0f;
    ASSERT_TRUE(m_engine.CompileFormula(pMine));
    {
        // The inner block destroys this interface before the final checks, which would reveal
        // memory shared between the two.
        CMainCalcInterface second;
        tag_INDEXINFO* pOther = second.FindFormula(0, "MACD");
        ASSERT_NE(pOther, pMine);
        EXPECT_EQ(static_cast<float>(pOther->aPara[0].afValue[4]), 0.0f);
        EXPECT_EQ(static_cast<float>(pOther->aPara[0].nDefault), 12.0f);
        EXPECT_TRUE(pOther->pProgram == nullptr);
        EXPECT_TRUE(pOther->lpszDefTxt != pMine->lpszDefTxt);
    }
    // The constant entry must keep its default of 12 after the 8 written above, and the record's
    // text must be a copy at another address.
    const tag_FmlBuiltinFormula* pConstant = FmlGetBuiltinFormula(pMine->nIndexNo);
    EXPECT_EQ(pConstant->aPara[0].fDefault, 12.0f);
    EXPECT_TRUE(pConstant->pszText != pMine->lpszDefTxt);
    // The first interface still works after the second is gone.
    EXPECT_EQ(static_cast<float>(pMine->aPara[0].afValue[4]), 7.0f);
    EXPECT_TRUE(m_engine.CompileFormula(m_engine.FindFormula(0, "KDJ")));
}

TEST_F(BuiltinEngine, ProtectedRecordsCarryThePasswordSetting) {
    // Two protected formulas with a text and two native ones, so both sorts are covered.
    for (const char* pszCode : {"XS", "GSTQ", "SAR", "BB"}) {
        const tag_INDEXINFO* pRecord = m_engine.FindFormula(0, pszCode);
        ASSERT_NE(pRecord, nullptr) << pszCode;
        char acPassword[21];
        FmlOpenPassword(pRecord->lpszPassword, acPassword);
        EXPECT_STREQ(acPassword, kFmlDefaultBuiltinPassword) << pszCode;
    }
    EXPECT_EQ(std::strlen(kFmlDefaultBuiltinPassword), 6u);
    // The setting outlives any one interface and is picked up by the one constructed after it.
    FmlSetBuiltinPassword("other1");
    {
        CMainCalcInterface second;
        char acPassword[21];
        FmlOpenPassword(second.FindFormula(0, "XS")->lpszPassword, acPassword);
        EXPECT_STREQ(acPassword, "other1");
    }
    // Null brings the default back. The checks since the change use EXPECT, which does not leave
    // the test, so this line is reached even when one fails; an ASSERT there could leave the
    // changed setting to later tests.
    FmlSetBuiltinPassword(nullptr);
    char acSetting[21];
    FmlGetBuiltinPassword(acSetting, sizeof(acSetting));
    EXPECT_STREQ(acSetting, kFmlDefaultBuiltinPassword);
}

}  // namespace
