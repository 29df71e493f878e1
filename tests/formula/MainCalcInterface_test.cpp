/*
 * These tests drive CMainCalcInterface through a user formula file in a scratch directory and
 * compare the results with reference averages and with file images that fileoracle builds
 * separately. Text goes in through AddUserFormula, out through SaveFormulaFile or the engine's
 * destructor, and back through OpenFormulaFile in a new engine. The braces around an engine
 * therefore matter: closing them triggers the exit save, and the file is examined after that. The
 * pointers the engine hands out lead to its own records, so they are used while that engine lives.
 */
#include "formula/MainCalcInterface.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "FormulaFileOracle.h"
#include "formula/BuiltinFormulas.h"
#include "formula/FormulaMessages.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/VerifyCapture.h"

namespace {

// GoogleTest builds a new fixture object for every test, so no test sees the formula file of
// another.
class Engine : public ::testing::Test {
protected:
    std::string Read() const { return ScratchDir::Read(m_path); }
    // A failed ASSERT leaves only this helper, not the calling test; the test is marked as failed
    // but runs on.
    void Write(const std::string& bytes) const { ASSERT_TRUE(ScratchDir::Write(m_path, bytes)); }
    // Returns 0 for a missing file. Tests compare two results to learn whether the file was
    // replaced by a new one, which its contents alone could not show when the same bytes are
    // written again.
    ino_t Inode() const {
        struct stat st;
        return stat(m_path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    // The records of the user formulas as the oracle writes them, in order.
    static std::vector<fileoracle::Formula> Snapshot(CMainCalcInterface& engine) {
        std::vector<fileoracle::Formula> formulas;
        // Position i within kind 15 becomes position i in the result, so the snapshot can go
        // straight to fileoracle::Image, where order matters.
        for (int i = 0; i < engine.GetKindCount(0, 15); ++i) {
            const tag_INDEXINFO* p = engine.GetKindFormula(0, 15, i);
            fileoracle::Formula f;
            f.record = *p;
            // The texts are copied into strings because callers go on using the snapshot after the
            // engine that owned them is gone. A null pointer becomes an empty string.
            f.text = p->lpszDefTxt != nullptr ? p->lpszDefTxt : "";
            f.caption = p->lpszParaTxt != nullptr ? p->lpszParaTxt : "";
            f.help = p->lpszHelp != nullptr ? p->lpszHelp : "";
            // Room for 20 characters and the terminator. FmlOpenPassword is given no size, so the
            // buffer has to be large enough beforehand.
            char acPassword[21];
            FmlOpenPassword(p->lpszPassword, acPassword);
            f.password = acPassword;
            formulas.push_back(f);
        }
        return formulas;
    }
    static std::vector<tag_BarRecord> Bars(size_t n) {
        std::vector<tag_BarRecord> bars = DayBars(Closes(n));
        // High and low are set half a point either side of the close, so no bar has a range of
        // zero.
        for (tag_BarRecord& bar : bars) {
            bar.fHigh = bar.fClose + 0.5f;
            bar.fLow = bar.fClose - 0.5f;
        }
        return bars;
    }

    // Must stay declared before m_path, whose initialiser uses it; members are initialised in
    // order of declaration.
    ScratchDir m_dir;
    std::string m_path = m_dir / "PriGS.dat";
};

// The tolerance grows with the expected value: for 100 it is 1e-4 * 101, about 0.01. Bars before
// nFrom are skipped, which lets callers leave warm-up bars unset in the expected series. The got
// series must be at least as long as the expected one, since it is indexed without a check.
void ExpectNear(const std::vector<float>& got, const std::vector<float>& expected, size_t nFrom) {
    for (size_t i = nFrom; i < expected.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-4f * (1.0f + std::fabs(expected[i]))) << i;
}

// A is assigned with := and so is an intermediate value, not an output; OUT1 is output 0 and OUT2
// is output 1.
const char kProtected[] = "A:=MA(CLOSE,N);\r\nOUT1:A*2;\r\nOUT2:A+1;";

TEST_F(Engine, FormulasComeBackFromTheirFileAndRun) {
    {
        CMainCalcInterface engine;
        ASSERT_EQ(engine.OpenFormulaFile(m_path.c_str()), 1);
        EXPECT_EQ(engine.GetKindCount(0, 15), 0);
        UserFormula prot("PRT", kProtected, {{"N", 1, 100, 1, 5}}, "pw-77");
        ASSERT_EQ(engine.AddUserFormula(prot.Get()), 1);
        // USE reads an output of the protected PRT and one of the built-in MACD, so running it
        // after a reload proves that both kinds of reference are resolved again.
        UserFormula use("USE", "X:PRT.OUT1+MACD.DIF;\r\nY:EMA(CLOSE,M);", {{"M", 1, 100, 1, 10}});
        ASSERT_EQ(engine.AddUserFormula(use.Get()), 1);
        ASSERT_EQ(engine.SaveFormulaFile(), 1);
    }
    // The protected text was stored under its key, never plain.
    std::string file = Read();
    std::string area = fileoracle::PlainArea(file);
    // Finding the protected form comes first: without it, the absence of the plain text below
    // could simply mean that the formula was not stored at all.
    EXPECT_NE(area.find(fileoracle::ProtectText(kProtected, "pw-77")), std::string::npos);
    EXPECT_EQ(area.find("A:=MA(CLOSE,N)"), std::string::npos);
    EXPECT_EQ(file.find("pw-77"), std::string::npos);

    CMainCalcInterface engine;
    ASSERT_EQ(engine.OpenFormulaFile(m_path.c_str()), 1);
    ASSERT_EQ(engine.GetKindCount(0, 15), 2);
    tag_INDEXINFO* pProt = engine.FindFormula(0, "PRT");
    tag_INDEXINFO* pUse = engine.FindFormula(0, "USE");
    ASSERT_NE(pProt, nullptr);
    ASSERT_NE(pUse, nullptr);
    // User formulas are numbered straight after the built-in ones, which take 0 to 106, so the
    // first one added is 107.
    EXPECT_EQ(pProt->nIndexNo, 107);
    EXPECT_EQ(pUse->nIndexNo, 108);
    EXPECT_STREQ(pProt->lpszDefTxt, kProtected);
    EXPECT_EQ(pProt->nType, 15);
    EXPECT_TRUE(pProt->nDelStatus & kFmlFlagUserMade);
    EXPECT_STREQ(pProt->aPara[0].acParaName, "N");
    EXPECT_EQ(static_cast<float>(pProt->aPara[0].nDefault), 5.0f);
    char acPassword[21];
    FmlOpenPassword(pProt->lpszPassword, acPassword);
    EXPECT_STREQ(acPassword, "pw-77");

    StubHost host;
    std::vector<tag_BarRecord> bars = Bars(200);
    std::vector<float> closes;
    for (const tag_BarRecord& bar : bars)
        closes.push_back(static_cast<float>(bar.fClose));
    std::vector<float> ma = ReferenceMa(closes, 5);
    std::vector<float> fast = ReferenceEma(closes, 12), slow = ReferenceEma(closes, 26);
    std::vector<float> x(closes.size()), out2(closes.size()), out1(closes.size());
    // A five-bar average has its first value at bar 4. Elements 0 to 3 of the expected series stay
    // 0 and are passed over by starting the comparisons at 4.
    for (size_t i = 4; i < closes.size(); ++i) {
        out1[i] = ma[i] * 2.0f;
        out2[i] = ma[i] + 1.0f;
        // The bracket is the reference for MACD.DIF, the 12-bar exponential average less the
        // 26-bar one.
        x[i] = out1[i] + (fast[i] - slow[i]);
    }
    CalcRun prot = RunThrough(engine, pProt->nIndexNo, bars, 2);
    ASSERT_EQ(prot.nResult, 0);
    ExpectNear(prot.Values(0), out1, 4);
    ExpectNear(prot.Values(1), out2, 4);
    // Bar 3 has just four closes behind it, so the five-bar average must be marked invalid there
    // and not drawn as a number.
    EXPECT_FALSE(FmlIsValid(prot.Values(0)[3]));
    CalcRun use = RunThrough(engine, pUse->nIndexNo, bars, 2);
    ASSERT_EQ(use.nResult, 0);
    ExpectNear(use.Values(0), x, 4);
    // An exponential average has a value from the first bar on, so this comparison starts at 0
    // where the others start at 4.
    ExpectNear(use.Values(1), ReferenceEma(closes, 10), 0);
}

// Checks writer and reader separately against the oracle. A plain round trip would also pass if
// both shared the same mistake about the layout.
TEST_F(Engine, TheFileIsTheOraclesByteForByte) {
    std::vector<fileoracle::Formula> formulas;
    {
        CMainCalcInterface engine;
        engine.OpenFormulaFile(m_path.c_str());
        UserFormula a("PLAIN", "OUT:MA(C,N)*K,COLORRED;",
                      {{"N", 1, 99, 1, 7}, {"K", 0, 9, 0.5f, 2}});
        a.SetHelp("help of PLAIN");
        UserFormula b("PROT9", "X:C*2+10;", {}, "secret");
        UserFormula c("\xd6\xd0\xce\xc4", "Y:PLAIN.OUT-1;");  // 中文
        for (UserFormula* p : {&a, &b, &c})
            ASSERT_EQ(engine.AddUserFormula(p->Get()), 1);
        ASSERT_EQ(engine.SaveFormulaFile(), 1);
        // Taken while the engine is alive, because its records and texts go with it.
        formulas = Snapshot(engine);
    }
    ASSERT_EQ(formulas.size(), 3u);
    std::string file = Read();
    EXPECT_TRUE(file == fileoracle::Image(formulas));

    // The reader takes an image built without the writer.
    std::swap(formulas[0], formulas[1]);  // PROT9 first: positions follow the file
    // After the swap the records still carry their old numbers, 108 and then 107. They are set to
    // match the new positions, since the comparison below expects the loaded numbers to follow the
    // file.
    formulas[0].record.nIndexNo = 107;
    formulas[1].record.nIndexNo = 108;
    // PROT9 was declared without parameters, so this value sits in a slot the formula does not
    // use. The reader has to carry it all the same, and it also sets this image apart from the one
    // saved earlier.
    formulas[0].record.aPara[0].nDefault = 3.0f;
    std::string image = fileoracle::Image(formulas);
    Write(image);
    CMainCalcInterface engine;
    ASSERT_EQ(engine.OpenFormulaFile(m_path.c_str()), 1);
    std::vector<fileoracle::Formula> loaded = Snapshot(engine);
    ASSERT_EQ(loaded.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded[i].text, formulas[i].text);
        EXPECT_EQ(loaded[i].password, formulas[i].password);
        EXPECT_TRUE(fileoracle::RecordBytes(loaded[i].record) ==
                    fileoracle::RecordBytes(formulas[i].record))
            << i;
    }
    EXPECT_EQ(static_cast<float>(engine.FindFormula(0, "PROT9")->aPara[0].nDefault), 3.0f);
}

// Both runs store the same two formulas under different paths. Anything in the file that came from
// an address or from uninitialised memory would make the two files differ.
TEST_F(Engine, EqualFormulasGiveEqualFiles) {
    std::string other = m_dir / "other.dat";
    for (const std::string& path : {m_path, other}) {
        std::vector<std::string> padding(3, std::string(100, 'x'));  // other memory each time
        CMainCalcInterface engine;
        engine.OpenFormulaFile(path.c_str());
        UserFormula a("A1", "X:MA(C,5);"), b("B1", "Y:A1.X+1;", {}, "pw");
        ASSERT_EQ(engine.AddUserFormula(a.Get()), 1);
        ASSERT_EQ(engine.AddUserFormula(b.Get()), 1);
        ASSERT_EQ(engine.SaveFormulaFile(), 1);
    }
    EXPECT_TRUE(Read() == ScratchDir::Read(other));
}

TEST_F(Engine, ARefusedFileIsNeverReplacedAtExitAndKeptAsideBeforeASave) {
    // The image is well formed apart from the first byte changed below, so the refusal can be put
    // down to that byte.
    std::string newer = fileoracle::Image({fileoracle::Formula{}});
    newer[0] = 6;  // a newer client's file
    Write(newer);
    {
        CMainCalcInterface engine;
        // The result 1 says that the path was taken, not that formulas were read: the count stays
        // 0 and an explicit reload reports 0.
        ASSERT_EQ(engine.OpenFormulaFile(m_path.c_str()), 1);
        EXPECT_EQ(engine.GetKindCount(0, 15), 0);
        EXPECT_EQ(engine.ReloadFormulaFile(), 0);
        EXPECT_EQ(engine.GetFormulaCount(0), kFmlBuiltinCount);
    }
    // The engine has been destroyed by now, so this covers the exit save too: with nothing added,
    // neither the file nor a .bak may appear changed or new.
    EXPECT_TRUE(Read() == newer);
    EXPECT_FALSE(ScratchDir::Exists(m_path + ".bak"));
    {
        CMainCalcInterface engine;
        engine.OpenFormulaFile(m_path.c_str());
        UserFormula f("NEWONE", "X:C;");
        ASSERT_EQ(engine.AddUserFormula(f.Get()), 1);
        ASSERT_EQ(engine.SaveFormulaFile(), 1);
        // By the second save the file on disk is the engine's own, so it is overwritten without
        // another copy. A repeated copy would show up as .bak1 below.
        ASSERT_EQ(engine.SaveFormulaFile(), 1);  // kept aside once only
    }
    EXPECT_TRUE(ScratchDir::Read(m_path + ".bak") == newer);
    EXPECT_FALSE(ScratchDir::Exists(m_path + ".bak1"));
    CMainCalcInterface engine;
    engine.OpenFormulaFile(m_path.c_str());
    EXPECT_NE(engine.FindFormula(0, "NEWONE"), nullptr);
}

TEST_F(Engine, DamagedFilesLeaveTheBuiltinsAndStayAsTheyWere) {
    fileoracle::Formula f;
    std::strcpy(f.record.acCode, "DMG");
    f.text = "X:C;";
    f.help = "some help";
    // Three equal records give the variants something to damage beyond the first record.
    auto variants = fileoracle::DamagedVariants(fileoracle::Image({f, f, f}));
    // A file with no records counts as refused as well: the reload below must return 0 for it, as
    // for the damaged ones.
    variants.emplace_back("a header without records", fileoracle::Image({}));
    for (const auto& [name, bad] : variants) {
        SCOPED_TRACE(name);
        Write(bad);
        {
            CMainCalcInterface engine;
            ASSERT_EQ(engine.OpenFormulaFile(m_path.c_str()), 1);
            EXPECT_EQ(engine.GetFormulaCount(0), kFmlBuiltinCount);
            EXPECT_EQ(engine.ReloadFormulaFile(), 0);
            // Counted again because a failed reload must not drop or double the built-in formulas.
            EXPECT_EQ(engine.GetFormulaCount(0), kFmlBuiltinCount);
        }
        EXPECT_TRUE(Read() == bad);
        EXPECT_FALSE(ScratchDir::Exists(m_path + ".bak"));
    }
}

TEST_F(Engine, AFailedSaveLeavesTheOldFile) {
    {
        CMainCalcInterface engine;
        engine.OpenFormulaFile(m_path.c_str());
        UserFormula f("F1", "X:C;");
        ASSERT_EQ(engine.AddUserFormula(f.Get()), 1);
        ASSERT_EQ(engine.SaveFormulaFile(), 1);
    }
    const std::string old = Read();
    std::string other = m_dir / "other.dat";
    CMainCalcInterface engine;
    engine.OpenFormulaFile(m_path.c_str());
    UserFormula big("F2", "Y:O;");
    // The help text alone is far larger than the 1024 bytes the limit below allows beyond the old
    // file, so the write is bound to fail part way.
    big.SetHelp(std::string(20000, 'h'));
    ASSERT_EQ(engine.AddUserFormula(big.Get()), 1);
    // The results are kept and checked after the limit's scope has closed, so it covers just the
    // two saves.
    int nSaved = -1, nSavedAs = -1;
    {
        FileSizeLimit limit(old.size() + 1024);  // a full disk
        ASSERT_TRUE(limit.Ok());
        nSaved = engine.SaveFormulaFile();
        nSavedAs = engine.SaveFormulaFileAs(other.c_str());
    }
    EXPECT_EQ(nSaved, 0);
    EXPECT_EQ(nSavedAs, 0);  // the writer's result, not 1
    // The new contents must not have touched the old file before they were complete; a save that
    // wrote in place would have damaged it here.
    EXPECT_TRUE(Read() == old);
    EXPECT_FALSE(ScratchDir::Exists(other));
    // The path moves to the new file even though writing it failed.
    EXPECT_STREQ(engine.GetFormulaFilePath(), other.c_str());
}

TEST_F(Engine, ForwardReferencesAndFormulasThatFailSurviveByteForByte) {
    std::vector<fileoracle::Formula> formulas;
    {
        CMainCalcInterface engine;
        engine.OpenFormulaFile(m_path.c_str());
        UserFormula b("BASE", "Y:C+1;"), a("USER", "X:BASE.Y*2;"), g("GONE", "Z:C,COLORRED;");
        for (UserFormula* p : {&b, &a, &g})
            ASSERT_EQ(engine.AddUserFormula(p->Get()), 1);
        formulas = Snapshot(engine);
    }
    // USER before BASE, and GONE with a text that no longer compiles.
    std::swap(formulas[0], formulas[1]);
    // USER is now 107 and refers to BASE, which follows at 108. The loader therefore cannot settle
    // each formula as it meets it in file order.
    formulas[0].record.nIndexNo = 107;
    formulas[1].record.nIndexNo = 108;
    // Only the text changes; the record still describes the output Z from the successful compile,
    // which is what the check on aLine relies on.
    formulas[2].text = "Z:NOSUCHNAME,COLORRED;";
    const std::string image = fileoracle::Image(formulas);
    Write(image);
    {
        CMainCalcInterface engine;
        ASSERT_EQ(engine.OpenFormulaFile(m_path.c_str()), 1);
        ASSERT_EQ(engine.GetKindCount(0, 15), 3);
        const tag_INDEXINFO* pUser = engine.FindFormula(0, "USER");
        const tag_INDEXINFO* pGone = engine.FindFormula(0, "GONE");
        // A formula whose target comes later in the file must end up compiled, without a leftover
        // failure mark from a first attempt.
        EXPECT_EQ(pUser->nDelStatus & kFmlFlagCompileFailed, 0u);
        EXPECT_TRUE(pUser->pProgram != nullptr);
        EXPECT_TRUE(pGone->nDelStatus & kFmlFlagCompileFailed);
        EXPECT_STREQ(pGone->aLine[0].acName, "Z");  // listed as it was stored
        StubHost host;
        CalcRun run = RunThrough(engine, pUser->nIndexNo, Bars(20), 1);
        EXPECT_EQ(run.nResult, 0);
        // USER doubles BASE.Y, which is the close plus 1: a close of 10 gives 22. Bars(20) is
        // built anew here and has to yield the same bars as the run.
        EXPECT_FLOAT_EQ(run.Values(0)[5], (Bars(20)[5].fClose + 1.0f) * 2.0f);
        // A formula that failed to compile keeps its number and place in the list, but running it
        // returns -1.
        EXPECT_EQ(RunThrough(engine, pGone->nIndexNo, Bars(20), 1).nResult, -1);
        // A caller may not add such a record.
        tag_INDEXINFO copy = *pGone;
        copy.lpszDefTxt = const_cast<char*>("Z:C;");
        copy.pProgram = nullptr;
        EXPECT_EQ(engine.AddUserFormula(&copy), 0);
        ASSERT_EQ(engine.SaveFormulaFile(), 1);
    }
    // Loading marked GONE with kFmlFlagCompileFailed, while the image was made from a record
    // without that mark. Equal bytes mean that the mark stays out of the file.
    EXPECT_TRUE(Read() == image);
}

TEST_F(Engine, ExitWritesOnlyWhatChanged) {
    {
        CMainCalcInterface engine;
        engine.OpenFormulaFile(m_path.c_str());  // missing: exit writes no empty file
    }
    EXPECT_FALSE(ScratchDir::Exists(m_path));
    {
        CMainCalcInterface engine;
        engine.OpenFormulaFile(m_path.c_str());
        UserFormula f("F1", "X:MA(C,N);", {{"N", 1, 100, 1, 5}});
        ASSERT_EQ(engine.AddUserFormula(f.Get()), 1);
    }
    ASSERT_TRUE(ScratchDir::Exists(m_path));  // the addition was saved at exit
    // Read after the engine is gone, so it belongs to the file that the exit save produced.
    ino_t nInode = Inode();
    {
        CMainCalcInterface engine;
        engine.OpenFormulaFile(m_path.c_str());
    }
    EXPECT_EQ(Inode(), nInode);  // unchanged: not written
    {
        CMainCalcInterface engine;
        engine.OpenFormulaFile(m_path.c_str());
        // The value is written straight into the record, with no call that tells the engine about
        // it. The change has to be noticed at exit nevertheless.
        engine.FindFormula(0, "F1")->aPara[0].afValue[4] = 9.0f;  // a caller's value
    }
    EXPECT_NE(Inode(), nInode);
    CMainCalcInterface engine;
    engine.OpenFormulaFile(m_path.c_str());
    EXPECT_EQ(static_cast<float>(engine.FindFormula(0, "F1")->aPara[0].afValue[4]), 9.0f);
}

TEST_F(Engine, AddAndDeleteKeepTheLimitsAndRenumber) {
    CMainCalcInterface engine;
    engine.OpenFormulaFile(m_path.c_str());
    // Fills every user place, numbers 107 to 606, so that the next addition meets the limit.
    for (int i = 0; i < kFmlUserCapacity; ++i) {
        UserFormula f(("U" + std::to_string(i)).c_str(), "X:C;");
        ASSERT_EQ(engine.AddUserFormula(f.Get()), 1) << i;
    }
    UserFormula extra("EXTRA", "X:C;");
    EXPECT_EQ(engine.AddUserFormula(extra.Get()), 0);
    EXPECT_EQ(engine.GetKindCount(0, 15), kFmlUserCapacity);
    EXPECT_EQ(engine.DeleteUserFormula(1, "U0"), 0);  // flag must be 0
    EXPECT_EQ(engine.DeleteUserFormula(0, "u0"), 0);  // case counts
    // 106 is the last built-in formula and 607 the first number past the last user formula;
    // neither may be deleted.
    EXPECT_EQ(engine.DeleteUserFormulaByIndex(0, 106), 0);
    EXPECT_EQ(engine.DeleteUserFormulaByIndex(0, 607), 0);
    ASSERT_EQ(engine.DeleteUserFormula(0, "U0"), 1);
    // The same formula was refused above; the place freed by U0 is what lets it in now.
    EXPECT_EQ(engine.AddUserFormula(extra.Get()), 1);
    for (int i = kFmlBuiltinCount; i < engine.GetFormulaCount(0); ++i)
        ASSERT_EQ(engine.GetFormulaAt(0, i)->nIndexNo, i);
    // U1 moves from 108 to 107 when U0 goes, and EXTRA is appended behind the remaining 499, at
    // 107 + 499 = 606.
    EXPECT_STREQ(engine.GetFormulaAt(0, 107)->acCode, "U1");
    EXPECT_STREQ(engine.GetFormulaAt(0, 606)->acCode, "EXTRA");
}

TEST_F(Engine, DeletionRenumbersAndReferencesFollow) {
    CMainCalcInterface engine;
    engine.OpenFormulaFile(m_path.c_str());
    UserFormula a("FIRST", "X:C;"), b("TARGET", "Y:C*3;"), c("USER", "Z:TARGET.Y+1;");
    for (UserFormula* p : {&a, &b, &c})
        ASSERT_EQ(engine.AddUserFormula(p->Get()), 1);
    StubHost host;
    std::vector<tag_BarRecord> bars = Bars(10);
    // USER runs once before the deletion, so its reference has already been resolved to TARGET at
    // 108. After the deletion 108 is USER itself, and a remembered number would lead it to the
    // wrong formula.
    ASSERT_EQ(RunThrough(engine, 109, bars, 1).nResult, 0);
    ASSERT_EQ(engine.DeleteUserFormulaByIndex(0, 107), 1);
    EXPECT_EQ(engine.GetKindCount(0, 15), 2);
    EXPECT_STREQ(engine.GetFormulaAt(0, 107)->acCode, "TARGET");
    EXPECT_EQ(engine.GetFormulaAt(0, 107)->nIndexNo, 107);
    EXPECT_EQ(engine.GetFormulaAt(0, 108)->nIndexNo, 108);
    EXPECT_EQ(engine.GetFormulaAt(0, 109), nullptr);
    // USER now runs the formula that moved, not whatever stands where it was.
    CalcRun run = RunThrough(engine, 108, bars, 1);
    ASSERT_EQ(run.nResult, 0);
    // TARGET gives three times the close and USER adds 1: a close of 10 gives 31.
    EXPECT_FLOAT_EQ(run.Values(0)[9], bars[9].fClose * 3.0f + 1.0f);
    // Deleting the referenced formula makes its user fail, not misbehave.
    ASSERT_EQ(engine.DeleteUserFormula(0, "TARGET"), 1);
    // USER has moved once more, from 108 to 107, now that TARGET is gone too.
    EXPECT_EQ(RunThrough(engine, 107, bars, 1).nResult, -1);
}

TEST_F(Engine, UserFormulaNamesAreChecked) {
    CMainCalcInterface engine;
    struct Case {
        const char* pszName;
        const char* pszMessage;  // null: accepted
    };
    // A name made up of digits is refused, as are an empty and a null one, while 12A passes
    // because of its letter. The lower-case entries show that this check ignores case, unlike
    // FindFormula, which does not find "boll".
    const Case cases[] = {
        {"123", kFmlMsgNameDigits},
        {"", kFmlMsgNameDigits},
        {nullptr, kFmlMsgNameDigits},
        {"ma", kFmlMsgNameKeyword},
        {"AND", kFmlMsgNameKeyword},
        {"boll", kFmlMsgNameExists},
        {"\xb7\xd6\xca\xb1\xcd\xbc", kFmlMsgNameExists},  // 分时图
        {"\xd6\xd0\xce\xc4", nullptr},                    // 中文
        {"MYMA2", nullptr},
        {"12A", nullptr},
    };
    for (const Case& c : cases) {
        // Refilled for each case, so an accepted name can be seen to leave the caller's buffer
        // alone.
        char acMessage[256] = "untouched";
        int nResult = engine.CheckUserFormulaName(c.pszName, acMessage, sizeof(acMessage));
        EXPECT_EQ(nResult, c.pszMessage == nullptr ? 1 : 0) << (c.pszName ? c.pszName : "null");
        EXPECT_STREQ(acMessage, c.pszMessage != nullptr ? c.pszMessage : "untouched");
    }
    // The message is cut to the buffer, never splitting a character.
    char acSmall[8];
    EXPECT_EQ(engine.CheckUserFormulaName("123", acSmall, sizeof(acSmall)), 0);
    // Seven bytes would fit before the terminator, but the seventh is the first half of a two-byte
    // character, so the text ends after six.
    EXPECT_EQ(std::string(acSmall), std::string(kFmlMsgNameDigits, 6));
    // The verdict does not depend on the buffer: a null one is accepted even with a size other
    // than 0.
    EXPECT_EQ(engine.CheckUserFormulaName("123", nullptr, 10), 0);
    // A user formula's name counts too.
    UserFormula f("MINE", "X:C;");
    ASSERT_EQ(engine.AddUserFormula(f.Get()), 1);
    EXPECT_EQ(engine.CheckUserFormulaName("mine", nullptr, 0), 0);
}

TEST_F(Engine, CompileErrorReportsStayWithinTheirBuffers) {
    CMainCalcInterface engine;
    int16_t nStart = -1, nLength = -1;
    char acReport[2048];
    UserFormula ok("OKAY", "X:C;");
    ASSERT_TRUE(engine.CompileFormula(ok.Get()));
    // A successful compile must leave no error to report.
    EXPECT_EQ(engine.GetCompileError(&nStart, &nLength, acReport, sizeof(acReport)), 0);

    // A failing statement of 1300 characters.
    std::string statement = "X:CLOSE+" + std::string(1285, ' ') + "NOSUCHW";
    // 8 characters, 1285 blanks and 7 characters make 1300, which puts NOSUCHW at position 1293.
    ASSERT_EQ(statement.size(), 1300u);
    UserFormula bad("BAD", statement + ";");
    EXPECT_EQ(engine.AddUserFormula(bad.Get()), 0);
    int nError = engine.GetCompileError(&nStart, &nLength, acReport, sizeof(acReport));
    EXPECT_NE(nError, 0);
    EXPECT_EQ(nStart, statement.find("NOSUCHW"));
    EXPECT_EQ(nLength, 7);
    std::string report = acReport;
    std::vector<std::string> lines;
    // Cuts the report into lines that keep their line ends. A last line without one fails the
    // assertion instead of being dropped.
    for (size_t at = 0; at < report.size();) {
        size_t nEnd = report.find("\r\n", at);
        ASSERT_NE(nEnd, std::string::npos);
        lines.push_back(report.substr(at, nEnd + 2 - at));
        at = nEnd + 2;
    }
    ASSERT_EQ(lines.size(), 4u);
    // The failing statement alone is 1300 characters, so it has to be shortened in the report for
    // its line to stay below 400.
    for (const std::string& line : lines)
        EXPECT_LT(line.size(), 400u);
    EXPECT_EQ(lines[1].rfind("\xb4\xed\xce\xf3\xbe\xe4 : X:CLOSE+   ", 0), 0u);  // 错误句
    EXPECT_EQ(lines[3], Format("\xb4\xed\xce\xf3\xc6\xf0\xca\xbc\xce\xbb\xd6\xc3 : %d ; "
                               "\xb3\xa4\xb6\xc8: %d\r\n",
                               nStart, nLength));

    // A short buffer cuts the report; positions beyond 16 bits are clamped.
    char acShort[20];
    // The position pointers may be null, and the last error can be fetched repeatedly; the report
    // is the one from the failed addition above.
    engine.GetCompileError(nullptr, nullptr, acShort, sizeof(acShort));
    EXPECT_LE(std::strlen(acShort), 19u);
    EXPECT_EQ(report.rfind(acShort, 0), 0u);  // a prefix, cut between characters
    std::string far;
    // Using the current length as part of the name keeps the names distinct: A0 takes 8
    // characters, so A8 follows, then A16. The faulty name ends up beyond position 40000.
    while (far.size() < 40000)
        far += "A" + std::to_string(far.size()) + ":=C;\r\n";
    far += "X:NOSUCHW;";
    UserFormula distant("FAR", far);
    EXPECT_FALSE(engine.CompileFormula(distant.Get()));
    EXPECT_NE(engine.GetCompileError(&nStart, &nLength, nullptr, 0), 0);
    // The true position does not fit in an int16_t; the largest value is returned, not a wrapped
    // negative one.
    EXPECT_EQ(nStart, 32767);
}

TEST_F(Engine, PathsAndTextsTheFileCannotCarryAreRefused) {
    CMainCalcInterface engine;
    EXPECT_EQ(engine.OpenFormulaFile(nullptr), 0);
    EXPECT_EQ(engine.OpenFormulaFile(""), 0);
    EXPECT_EQ(engine.SaveFormulaFileAs(""), 0);
    EXPECT_EQ(engine.SaveFormulaFile(), 0);  // no path yet
    std::string longest = m_dir.Path() + std::string(255 - m_dir.Path().size(), 'p');
    ASSERT_EQ(longest.size(), 255u);
    // No such file exists, yet the result is 1: the length of the path decides here, and 255
    // characters is the longest accepted.
    EXPECT_EQ(engine.OpenFormulaFile(longest.c_str()), 1);
    EXPECT_EQ(engine.OpenFormulaFile((longest + "q").c_str()), 0);
    EXPECT_EQ(engine.SaveFormulaFileAs((longest + "q").c_str()), 0);
    // Both refused calls above must leave the earlier path in force.
    EXPECT_STREQ(engine.GetFormulaFilePath(), longest.c_str());  // never cut

    // 4 + 32764 = 32768 characters is one too many; the next formula, with 32767, is the longest
    // that goes in.
    UserFormula longText("LONGT", "X:C;" + std::string(32764, ' '));
    EXPECT_EQ(engine.AddUserFormula(longText.Get()), 0);
    UserFormula fits("FITS", "X:C;" + std::string(32763, ' '));
    EXPECT_EQ(engine.AddUserFormula(fits.Get()), 1);
}

TEST_F(Engine, NoPasswordOrProtectedTextReachesTheLog) {
    const char kSecretText[] = "SECRETVAR:=MA(CLOSE,7);\r\nOUTPUT:SECRETVAR*3;";
    // Capturing starts before the engine exists and the streams are read after it is destroyed, so
    // messages from construction and from the exit save are included.
    VerifyCapture verify;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    {
        CMainCalcInterface engine;
        engine.OpenFormulaFile(m_path.c_str());
        UserFormula f("HIDDEN", kSecretText, {}, "hunter22");
        ASSERT_EQ(engine.AddUserFormula(f.Get()), 1);
        // Compile errors can quote formula text, so the failing path is run with a password as
        // well.
        UserFormula bad("BROKEN", "X:NOSUCHW;", {}, "hunter22");
        EXPECT_EQ(engine.AddUserFormula(bad.Get()), 0);
        engine.SaveFormulaFile();
        // Reading the file back opens the protected text again, which gives the loading side its
        // chance to log it.
        engine.ReloadFormulaFile();
    }
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    for (const std::string& log : {out, err}) {
        EXPECT_EQ(log.find("hunter22"), std::string::npos);
        EXPECT_EQ(log.find("SECRETVAR"), std::string::npos);
    }
    for (const std::string& text : verify.All()) {
        EXPECT_EQ(text.find("hunter22"), std::string::npos);
        EXPECT_EQ(text.find("SECRETVAR"), std::string::npos);
    }
    std::string file = Read();
    EXPECT_EQ(file.find("hunter22"), std::string::npos);
    EXPECT_EQ(file.find("SECRETVAR"), std::string::npos);
}

TEST_F(Engine, LookupsAndSmallOperations) {
    CMainCalcInterface engine;
    // Compared as bits, because a float comparison would not prove the exact pattern.
    EXPECT_EQ(std::bit_cast<uint32_t>(g_fFmlInvalidValue), kFmlInvalidBits);
    EXPECT_EQ(engine.GetFormulaCount(0), kFmlBuiltinCount);
    EXPECT_EQ(engine.GetFormulaCount(1), 0);
    EXPECT_EQ(engine.GetFormulaCount(5), 0);
    EXPECT_EQ(engine.GetFormulaAt(5, 0), nullptr);
    EXPECT_EQ(engine.GetFormulaAt(0, -1), nullptr);
    EXPECT_EQ(engine.GetFormulaAt(0, kFmlBuiltinCount), nullptr);
    ASSERT_NE(engine.FindFormula(0, "BOLL"), nullptr);
    EXPECT_EQ(engine.FindFormula(0, "boll"), nullptr);
    EXPECT_EQ(engine.FindFormula(1, "BOLL"), nullptr);
    EXPECT_EQ(engine.GetKindCount(0, 5), 13);
    EXPECT_EQ(engine.GetKindCount(0, 15), 0);
    EXPECT_EQ(engine.GetKindCount(1, 5), 0);
    // The lower bits equal 5, a kind with 13 formulas; a result of 0 shows that the upper bit is
    // not masked away.
    EXPECT_EQ(engine.GetKindCount(0, 0x8005), 0);
    EXPECT_EQ(engine.GetKindCount(0, 16), 0);
    EXPECT_EQ(engine.GetKindCount(0, 0), 0);
    EXPECT_STREQ(engine.GetKindFormula(0, 5, 0)->acCode, "\xb7\xd6\xca\xb1\xcd\xbc");  // 分时图
    EXPECT_STREQ(engine.GetKindFormula(0, 14, 7)->acCode, "ZJFZ");
    // Index 7 is the last formula of kind 14, so 8 is the first one out of range.
    EXPECT_EQ(engine.GetKindFormula(0, 14, 8), nullptr);
    EXPECT_EQ(engine.GetKindFormula(0, 5, -1), nullptr);
    EXPECT_EQ(engine.GetKindFormula(0, 15, 0), nullptr);

    struct Unit {
        int nMarket;
        const char* pszCode;
        float fUnit;
    };
    // The market counts as well as the code: 000001 has unit 1 in market 1 and 100 in market 0.
    const Unit units[] = {{1, "000001", 1},   {1, "600000", 100}, {1, "110000", 10},
                          {0, "399001", 1},   {0, "000001", 100}, {31, "00700", 0.01f},
                          {12, "x", 0.0001f}, {44, "x", 100},     {7, "x", 1}};
    for (const Unit& u : units) {
        EXPECT_FLOAT_EQ(engine.GetVolUnitOfSecurity(static_cast<int16_t>(u.nMarket), u.pszCode),
                        u.fUnit)
            << u.nMarket << " " << u.pszCode;
    }

    char acText[251];
    // The filler makes it visible that the refused call for text 0 writes nothing, not even a
    // terminator.
    std::memset(acText, 'z', sizeof(acText));
    EXPECT_EQ(engine.GetOutputText(acText, 0), 0);
    EXPECT_EQ(acText[0], 'z');
    EXPECT_EQ(engine.GetOutputText(nullptr, 1), 0);
    UserFormula text("TXT", "DRAWTEXT(C>O,L,'hello');");
    ASSERT_EQ(engine.AddUserFormula(text.Get()), 1);
    // Text numbers start at 1, and the text is there once the formula has been added; no run is
    // needed.
    ASSERT_EQ(engine.GetOutputText(acText, 1), 1);
    EXPECT_STREQ(acText, "hello");

    CCalcBase* pCalc = engine.CreateIndexCalc(1);
    ASSERT_NE(pCalc, nullptr);
    engine.ReleaseIndexCalc(&pCalc);
    EXPECT_EQ(pCalc, nullptr);
    // The pointer was set to null by the first release, so this repeated call has nothing left to
    // free and must return quietly, as must the one with no address at all.
    engine.ReleaseIndexCalc(&pCalc);
    engine.ReleaseIndexCalc(nullptr);
    engine.SetDataCallback(nullptr);
    EXPECT_EQ(FmlGetDataCallback(), nullptr);
}

}  // namespace
