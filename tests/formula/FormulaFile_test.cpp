/*
 * Checks the formula file writer, reader and commit functions against images built independently
 * by fileoracle, so an error that writer and reader share cannot cancel itself out. MakeFormula
 * supplies the input. Build turns it into engine records and returns the writer's bytes, while
 * Parse hands bytes to the reader and owns what comes back. The layout tests compare Build with
 * the oracle's image or parse an oracle image, some of them after patching it. The last tests work
 * on real files in a scratch directory: reading, committing, failing to commit and keeping a copy
 * aside.
 */
#include "formula/FormulaFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FormulaFileOracle.h"
#include "formula/FormulaProtect.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchDir.h"

namespace {

using fileoracle::Formula;

// A record as the engine holds a user formula, with distinct values in
// every field the file carries.
Formula MakeFormula(const char* pszCode, const std::string& text, int nSeed) {
    Formula f;
    tag_INDEXINFO& r = f.record;
    r.nIndexNo = static_cast<int16_t>(107 + nSeed);
    std::strcpy(r.acCode, pszCode);
    std::strcpy(r.acName, "\xb2\xe2\xca\xd4");  // 测试
    r.nType = 15;
    // Four different bytes, so a wrong byte order or a shifted field shows up in the comparison.
    r.nDrawMode = 0x01020304 + nSeed;
    r.nParaNum = 2;
    for (int k = 0; k < 2; ++k) {
        tag_ParaInfo& p = r.aPara[k];
        std::snprintf(p.acParaName, sizeof(p.acParaName), "P%d", k + 1);
        p.nMin = 1.0f;
        p.nMax = 250.5f + static_cast<float>(nSeed);
        p.nStep = 0.5f;
        p.nDefault = 5.0f + static_cast<float>(k);
        for (int i = 0; i < kFmlPeriodKinds; ++i)
            p.afValue[i] = static_cast<float>(i * 3 + k);
    }
    r.nLineNum = 2;
    std::strcpy(r.aLine[0].acName, "OUT1");
    r.aLine[0].nLineColor = 0x00FF00;
    r.aLine[0].nLineThick = 2;
    r.aLine[1].nLineStyle = 2;
    r.aLine[1].nLineColor = -1;
    r.aLine[1].nLineThick = 1;
    r.nAxisType = 5;
    r.nAddXAxisNum = 1;
    r.afAddXAxis[0] = -0.25f;
    r.fAxisValue[2] = 50.0f;
    r.nZBXSFlag = -2;
    r.nZBShowXS = 3;
    r.nFlag_Ver = 0xBEEF;
    // Not protected by default; ThreeFormulas adds that flag where a test needs it.
    r.nDelStatus = kFmlFlagNameMayBeFunc | kFmlFlagUserMade;
    f.text = text;
    f.caption = "P1:Param#1;\r\nP2:Param#2;";
    // Odd seeds leave the help empty, so a set of formulas with mixed seeds covers both present
    // and absent help.
    f.help = nSeed % 2 ? "" : "\xb0\xef\xd6\xfa";  // 帮助
    return f;
}

// The engine's record for an oracle formula: texts attached, password sealed.
struct EngineRecord {
    // The record's text pointers lead into the strings of this same object. Copying or moving it
    // leaves them pointing at the old object, since short strings are stored inside the string
    // itself.
    tag_INDEXINFO record;
    std::string text, caption, help;

    explicit EngineRecord(const Formula& f)
        : record(f.record), text(f.text), caption(f.caption), help(f.help) {
        // An absent text is a null pointer here, not a pointer to an empty string.
        record.lpszDefTxt = text.empty() ? nullptr : text.data();
        record.lpszParaTxt = caption.empty() ? nullptr : caption.data();
        record.lpszHelp = help.empty() ? nullptr : help.data();
        // Pointer fields hold anything in memory; the file must not show it.
        record.pProgram = reinterpret_cast<tag_FormulaProgram*>(uintptr_t{0xDEADBEEF});
        if (record.nDelStatus & kFmlFlagProtected) {
            // Sealed by the engine's function, whereas Image seals with the oracle, so comparing
            // the two files also checks the password sealing.
            FmlSealPassword(record.lpszPassword, f.password.c_str());
        }
    }
};

// Writes the formulas with the engine's writer and returns a copy of the bytes, which outlives the
// image object. A failed build is recorded but does not stop the test.
std::string Build(const std::vector<Formula>& formulas) {
    std::vector<EngineRecord> records;
    // Without the reserve, a growing vector would move the records and leave their text pointers
    // dangling.
    records.reserve(formulas.size());
    for (const Formula& f : formulas)
        records.emplace_back(f);
    std::vector<const tag_INDEXINFO*> pointers;
    for (EngineRecord& r : records)
        pointers.push_back(&r.record);
    CFmlFileImage image;
    EXPECT_TRUE(FmlBuildFormulaFile(pointers.data(), static_cast<int>(pointers.size()), &image));
    return std::string(reinterpret_cast<const char*>(image.Data()), image.Size());
}

// Frees the loaded contents when it goes. It must not be copied, or both copies would free the
// same contents; Parse therefore hands it out in a unique_ptr.
struct Parsed {
    int nResult;
    tag_FmlFileContents contents;
    ~Parsed() { FmlFreeFileContents(&contents); }
};

std::unique_ptr<Parsed> Parse(const std::string& image, int nCapacity = 500) {
    auto p = std::make_unique<Parsed>();
    // The result is kept beside the contents, so a refused or empty image goes through the same
    // cleanup as a loaded one.
    p->nResult = FmlParseFormulaFile(reinterpret_cast<const uint8_t*>(image.data()), image.size(),
                                     nCapacity, &p->contents);
    return p;
}

// Null reads as "", so an absent text compares equal to the empty string in the formula.
std::string Text(const char* psz) {
    return psz != nullptr ? psz : "";
}

// Two plain formulas and a protected one whose text is 9 bytes long.
std::vector<Formula> ThreeFormulas() {
    std::vector<Formula> formulas = {MakeFormula("PLAIN", "OUT1:MA(CLOSE,P1);", 0),
                                     MakeFormula("PROT", "X:C*2+10;", 1),
                                     MakeFormula("NOTEXT", "", 2)};
    // The flag makes Image and EngineRecord seal the password and encipher the text. With 9 bytes
    // the enciphered span is (9 - 1) / 8 * 8 = 8, which leaves the final byte out.
    formulas[1].record.nDelStatus |= kFmlFlagProtected;
    formulas[1].password = "pw-0123";
    return formulas;
}

TEST(FormulaFile, WriterMatchesTheOracleByteForByte) {
    std::vector<Formula> formulas = ThreeFormulas();
    std::string ours = Build(formulas);
    // Image takes the vector by value, so the passwords it seals stay out of the test's own
    // formulas.
    std::string oracle = fileoracle::Image(formulas);
    ASSERT_EQ(ours.size(), oracle.size());
    // Compared inside EXPECT_TRUE so that a failure does not print the binary images.
    EXPECT_TRUE(ours == oracle);
    // The header as the layout gives it.
    EXPECT_EQ(ours[0], 5);
    EXPECT_EQ(fileoracle::GetU32(ours, 1), 3u);
    EXPECT_EQ(fileoracle::GetU32(ours, 5), 69u + 14 * 3);
    // Each formula takes 14 bytes of entry and 5088 of record, 5102 together, so three of them put
    // the text area at 15375.
    EXPECT_EQ(fileoracle::GetU32(ours, 9), 69u + 5102 * 3);
    // No memory address reaches the file.
    for (size_t i = 0; i < 3; ++i) {
        // The records given to the writer had live text pointers and 0xDEADBEEF in these fields,
        // so the zeros must come from the writer.
        size_t nAt = 69 + 14 * 3 + 5088 * i + fileoracle::kPointersAt;
        EXPECT_EQ(ours.substr(nAt, 32), std::string(32, '\0'));
    }
}

TEST(FormulaFile, EmptySaveIsAHeaderAlone) {
    std::string image = Build({});
    ASSERT_EQ(image.size(), 69u);
    EXPECT_EQ(image, fileoracle::Image({}));
    // A count of zero is empty only when nothing follows the header; DamagedVariants has the case
    // with more bytes, which is refused.
    EXPECT_EQ(Parse(image)->nResult, kFmlFileEmpty);
}

TEST(FormulaFile, ReaderLoadsTheOracleImage) {
    std::vector<Formula> formulas = ThreeFormulas();
    formulas[0].record.nType = 3;  // a user formula whatever the file says
    formulas[0].record.nSet = 2;
    auto parsed = Parse(fileoracle::Image(formulas));
    ASSERT_EQ(parsed->nResult, kFmlFileLoaded);
    ASSERT_EQ(parsed->contents.nCount, 3);
    EXPECT_FALSE(parsed->contents.bPartial);
    for (int i = 0; i < 3; ++i) {
        const tag_INDEXINFO& got = *parsed->contents.ppRecords[i];
        tag_INDEXINFO expected = formulas[i].record;
        // The reader sets type and set itself: the 3 and 2 stored in the first record must come
        // back as 15 and 0.
        expected.nType = 15;
        expected.nSet = 0;
        if (expected.nDelStatus & kFmlFlagProtected) {
            // The local formulas still lack the sealed password, because Image sealed only its
            // copy.
            std::memcpy(expected.lpszPassword,
                        fileoracle::SealPassword(formulas[i].password).data(), 20);
        }
        // RecordBytes blanks the pointer fields on both sides, so the texts and the program
        // pointer are checked separately below.
        EXPECT_EQ(fileoracle::RecordBytes(got), fileoracle::RecordBytes(expected)) << i;
        EXPECT_EQ(Text(got.lpszDefTxt), formulas[i].text) << i;
        EXPECT_EQ(Text(got.lpszParaTxt), formulas[i].caption) << i;
        EXPECT_EQ(Text(got.lpszHelp), formulas[i].help) << i;
        EXPECT_TRUE(got.pProgram == nullptr);
    }
    // Room for the 20-byte field and a terminating zero.
    char acPassword[21];
    FmlOpenPassword(parsed->contents.ppRecords[1]->lpszPassword, acPassword);
    EXPECT_STREQ(acPassword, "pw-0123");
}

TEST(FormulaFile, ProtectedTextKeepsItsLastByteBeforeTheAreaPass) {
    std::vector<Formula> formulas = ThreeFormulas();
    std::string image = Build(formulas);
    std::string area = fileoracle::PlainArea(image);
    // The plain formula's text, its caption and help, then the protected text.
    size_t nAt = formulas[0].text.size() + formulas[0].caption.size() + formulas[0].help.size();
    std::string stored = area.substr(nAt, 9);
    std::string key = "qzvkpw-0123";
    std::string first8 = formulas[1].text.substr(0, 8);
    bforacle::Cipher::Keyed(key.data(), key.size())
        .Encrypt(reinterpret_cast<uint8_t*>(first8.data()), 8);
    EXPECT_EQ(stored.substr(0, 8), first8);
    EXPECT_EQ(stored[8], formulas[1].text[8]);
    EXPECT_EQ(area.find(formulas[1].text), std::string::npos);
}

TEST(FormulaFile, EqualFormulasGiveEqualFiles) {
    std::vector<Formula> formulas = ThreeFormulas();
    std::string first = Build(formulas);
    std::string second = Build(formulas);  // other memory, other pointers
    EXPECT_TRUE(first == second);
}

TEST(FormulaFile, WriterRefusesATextItsEntryCannotCarry) {
    // 32767 is the largest length that stays positive in a signed 16-bit entry; 32768 would read
    // back as -32768, which the reader takes for an absent text.
    for (size_t nLen : {size_t{32767}, size_t{32768}}) {
        Formula f = MakeFormula("LONG", "X:C;" + std::string(nLen - 4, ' '), 0);
        EngineRecord record(f);
        const tag_INDEXINFO* p = &record.record;
        CFmlFileImage image;
        EXPECT_EQ(FmlBuildFormulaFile(&p, 1, &image), nLen <= 32767) << nLen;
        EXPECT_EQ(image.Size() > 0, nLen <= 32767);
    }
}

TEST(FormulaFile, FieldsAreTerminatedAndCountsClamped) {
    Formula f = MakeFormula("X", "X:C;", 0);
    // Fills the whole field and leaves no terminator, so the reader has to put one in: the code
    // keeps 13 characters.
    std::memset(f.record.acCode, 'A', sizeof(f.record.acCode));
    std::memset(f.record.acName, 'B', sizeof(f.record.acName));
    std::memset(f.record.aPara[0].acParaName, 'C', kFmlNameBytes);
    std::memset(f.record.aLine[99].acName, 'D', kFmlNameBytes);
    // Counts beyond the arrays must be cut to 16 parameters and 100 lines, or loops over them
    // would run past the end.
    f.record.nParaNum = 200;
    f.record.nLineNum = 255;
    auto parsed = Parse(fileoracle::Image({f}));
    ASSERT_EQ(parsed->nResult, kFmlFileLoaded);
    const tag_INDEXINFO& got = *parsed->contents.ppRecords[0];
    EXPECT_EQ(std::strlen(got.acCode), 13u);
    EXPECT_EQ(std::strlen(got.acName), 49u);
    EXPECT_EQ(std::strlen(got.aPara[0].acParaName), 15u);
    EXPECT_EQ(std::strlen(got.aLine[99].acName), 15u);
    EXPECT_EQ(got.nParaNum, 16);
    EXPECT_EQ(got.nLineNum, 100);
}

TEST(FormulaFile, OtherGroupsAndFurtherBytesAreSkippedAndTextsLineUp) {
    std::vector<Formula> formulas = {MakeFormula("G0A", "A:C;", 0), MakeFormula("G0B", "B:O;", 1),
                                     MakeFormula("G1", "S:H;", 2), MakeFormula("G3", "K:L;", 3)};
    formulas[0].further = "123456789";  // belongs to the first record, never read
    // Two records in group 0, one in group 1 and one in group 3. Only the first two load, which
    // makes the result partial. The first formula uses 4 + 24 + 4 + 9 = 41 bytes of the area, so
    // the second text is found only if the 9 further bytes are stepped over.
    auto parsed = Parse(fileoracle::Image(formulas, {2, 1, 0, 1, 0}));
    ASSERT_EQ(parsed->nResult, kFmlFileLoaded);
    ASSERT_EQ(parsed->contents.nCount, 2);
    EXPECT_TRUE(parsed->contents.bPartial);
    EXPECT_STREQ(parsed->contents.ppRecords[0]->acCode, "G0A");
    EXPECT_EQ(Text(parsed->contents.ppRecords[0]->lpszDefTxt), "A:C;");
    EXPECT_STREQ(parsed->contents.ppRecords[1]->acCode, "G0B");
    EXPECT_EQ(Text(parsed->contents.ppRecords[1]->lpszDefTxt), "B:O;");
    EXPECT_EQ(Text(parsed->contents.ppRecords[1]->lpszParaTxt), formulas[1].caption);
}

TEST(FormulaFile, CapacityLimitsTheRecordsLoaded) {
    std::vector<Formula> formulas;
    // One more than the capacity: F0 to F499 load and F500 is dropped.
    for (int i = 0; i < 501; ++i)
        formulas.push_back(MakeFormula(("F" + std::to_string(i)).c_str(), "X:C;", i));
    auto parsed = Parse(fileoracle::Image(formulas));
    ASSERT_EQ(parsed->nResult, kFmlFileLoaded);
    EXPECT_EQ(parsed->contents.nCount, 500);
    EXPECT_TRUE(parsed->contents.bPartial);
    EXPECT_STREQ(parsed->contents.ppRecords[499]->acCode, "F499");
}

TEST(FormulaFile, NegativeLengthsMeanAbsentTexts) {
    Formula f = MakeFormula("NEG", "", 1);
    f.caption.clear();
    std::string image = fileoracle::Image({f});
    // Offset 69 is the text length in the first entry. Read as unsigned it would be 65531 and run
    // past the area; read as signed it means no text, and the file still loads.
    fileoracle::PutU16(image, 69, 0xFFFB);  // -5
    auto parsed = Parse(image);
    ASSERT_EQ(parsed->nResult, kFmlFileLoaded);
    EXPECT_TRUE(parsed->contents.ppRecords[0]->lpszDefTxt == nullptr);
}

// Every variant of a damaged or newer file is refused whole.
TEST(FormulaFile, DamagedFilesAreRefusedWhole) {
    const std::string good = fileoracle::Image(ThreeFormulas());
    for (const auto& [name, bad] : fileoracle::DamagedVariants(good)) {
        auto parsed = Parse(bad);
        EXPECT_EQ(parsed->nResult, kFmlFileRefused) << name;
        // A refusal must not leave records that were read before the damage was found.
        EXPECT_EQ(parsed->contents.nCount, 0) << name;
    }
    // The unchanged file is fine, and a missing one is merely empty.
    EXPECT_EQ(Parse(good)->nResult, kFmlFileLoaded);
    EXPECT_EQ(Parse("")->nResult, kFmlFileEmpty);
}

TEST(FormulaFile, ReadsAndCommitsFiles) {
    ScratchDir dir;
    std::string path = dir / "PriGS.dat";
    tag_FmlFileContents contents;
    EXPECT_EQ(FmlReadFormulaFile(path.c_str(), 500, &contents), kFmlFileEmpty);
    // A directory exists but cannot be read as a formula file, so it is refused and not taken for
    // a missing file.
    EXPECT_EQ(FmlReadFormulaFile(dir.Path().c_str(), 500, &contents), kFmlFileRefused);

    std::string image = fileoracle::Image(ThreeFormulas());
    ASSERT_TRUE(
        FmlCommitFile(path.c_str(), reinterpret_cast<const uint8_t*>(image.data()), image.size()));
    EXPECT_EQ(ScratchDir::Read(path), image);
    EXPECT_EQ(FmlReadFormulaFile(path.c_str(), 500, &contents), kFmlFileLoaded);
    EXPECT_EQ(contents.nCount, 3);
    FmlFreeFileContents(&contents);
}

TEST(FormulaFile, FailedCommitLeavesTheOldFile) {
    ScratchDir dir;
    std::string path = dir / "PriGS.dat";
    ASSERT_TRUE(ScratchDir::Write(path, "old file"));
    std::string image(64 * 1024, 'x');
    {
        // The image is 65536 bytes, so the write cannot complete under this limit.
        FileSizeLimit limit(4096);  // a full disk
        ASSERT_TRUE(limit.Ok());
        EXPECT_FALSE(FmlCommitFile(path.c_str(), reinterpret_cast<const uint8_t*>(image.data()),
                                   image.size()));
    }
    EXPECT_EQ(ScratchDir::Read(path), "old file");
    int nEntries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++nEntries;
    }
    EXPECT_EQ(nEntries, 1);  // no temporary file left behind
}

TEST(FormulaFile, KeepFileAsideTakesTheFirstFreeName) {
    ScratchDir dir;
    std::string path = dir / "PriGS.dat";
    EXPECT_TRUE(FmlKeepFileAside(path.c_str()));  // nothing to keep
    EXPECT_FALSE(ScratchDir::Exists(path + ".bak"));
    ASSERT_TRUE(ScratchDir::Write(path, "first"));
    EXPECT_TRUE(FmlKeepFileAside(path.c_str()));
    ASSERT_TRUE(ScratchDir::Write(path + ".tmp", "second"));
    // The rename puts a new file at the path without rewriting the old one in place, so even a
    // .bak linked to the old file would still hold "first".
    std::filesystem::rename(path + ".tmp", path);
    EXPECT_TRUE(FmlKeepFileAside(path.c_str()));
    EXPECT_EQ(ScratchDir::Read(path + ".bak"), "first");
    // The .bak name is taken by now, so the second copy goes to .bak1 and the earlier one
    // survives.
    EXPECT_EQ(ScratchDir::Read(path + ".bak1"), "second");
    // Keeping aside leaves the file itself where it was.
    EXPECT_EQ(ScratchDir::Read(path), "second");
}

}  // namespace
