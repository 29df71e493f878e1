#include "crypto/symmetric/MachineIdFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "base/clib/GlobalDirs.h"
#include "crypto/symmetric/DesCipher.h"
#include "tests/support/ScratchDir.h"

namespace {

bool IsGuidText(const std::string& text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool bDash = i == 8 || i == 13 || i == 18 || i == 23;
        if (bDash ? text[i] != '-'
                  : !std::isxdigit(static_cast<unsigned char>(text[i])) ||
                        std::islower(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

std::string Load(const std::string& path, const char* pszPrefix, const char* pszSuffix,
                 const char* pszKey, BOOL* pbCreated, BOOL bGlobal = FALSE,
                 BOOL* pbResult = nullptr) {
    char szOut[64];
    BOOL bResult = clibLoadOrCreateGuid(path.c_str(), bGlobal, pszPrefix, pszSuffix, pszKey, szOut,
                                        sizeof(szOut), pbCreated);
    if (pbResult != nullptr) *pbResult = bResult;
    return szOut;
}

TEST(MachineId, GuidTextFormat) {
    BYTE bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<BYTE>(i * 17);
    char sz[40];
    clibFormatGuid(bytes, sz, sizeof(sz));
    EXPECT_STREQ(sz, "33221100-5544-7766-8899-AABBCCDDEEFF");
}

TEST(MachineId, CreatedOnceAndFoundAgain) {
    ScratchDir dir;
    std::string path = dir / "mid.dat";
    BOOL bCreated = FALSE;
    BOOL bResult = FALSE;
    std::string first = Load(path, "MID-", ".end", "key-one", &bCreated, FALSE, &bResult);
    EXPECT_TRUE(bResult);
    EXPECT_TRUE(bCreated);
    EXPECT_TRUE(IsGuidText(first)) << first;
    EXPECT_EQ(ScratchDir::Read(path).size(), 260u);

    std::string again = Load(path, "MID-", ".end", "key-one", &bCreated);
    EXPECT_FALSE(bCreated);
    EXPECT_EQ(again, first);

    // Each new file gets an identifier of its own.
    std::string other = Load(dir / "other.dat", "MID-", ".end", "key-one", &bCreated);
    EXPECT_TRUE(bCreated);
    EXPECT_NE(other, first);
}

TEST(MachineId, RecordLayoutIsPrefixGuidSuffixWithAPlainTail) {
    ScratchDir dir;
    std::string path = dir / "mid.dat";
    std::string suffix(215, 'S');  // reaches past the enciphered 240 bytes
    BOOL bCreated;
    std::string id = Load(path, "P-", suffix.c_str(), "k", &bCreated);
    std::string record = ScratchDir::Read(path);
    ASSERT_EQ(record.size(), 260u);
    EXPECT_EQ(record.substr(240, 13), std::string(13, 'S'));  // 2 + 36 + 215 = 253
    EXPECT_EQ(record.substr(253), std::string(7, '\0'));
    CDesCipher cipher("k", 3);
    cipher.Decrypt(record.data(), 240);
    EXPECT_EQ(record.substr(0, 38), "P-" + id);
    EXPECT_EQ(Load(path, "P-", suffix.c_str(), "k", &bCreated), id);
    EXPECT_FALSE(bCreated);
}

TEST(MachineId, AnotherKeyOrPrefixMakesANewIdentifierAndRewritesTheFile) {
    ScratchDir dir;
    std::string path = dir / "mid.dat";
    BOOL bCreated;
    std::string first = Load(path, "MID-", nullptr, "key-one", &bCreated);
    std::string second = Load(path, "MID-", nullptr, "key-two", &bCreated);
    EXPECT_TRUE(bCreated);
    EXPECT_NE(second, first);
    EXPECT_EQ(Load(path, "MID-", nullptr, "key-two", &bCreated), second);
    EXPECT_FALSE(bCreated);
    std::string third = Load(path, "XYZ-", nullptr, "key-two", &bCreated);
    EXPECT_TRUE(bCreated);
    EXPECT_NE(third, second);
    // A suffix that the record does not have does not match either.
    Load(path, "XYZ-", "tail", "key-two", &bCreated);
    EXPECT_TRUE(bCreated);
}

TEST(MachineId, GlobalIdentifierIsPartOfTheKey) {
    ScratchDir dir;
    std::string path = dir / "mid.dat";
    std::string saved = clibGetGlobalId();
    BOOL bCreated;
    std::string first = Load(path, "G-", nullptr, "key", &bCreated, TRUE);
    EXPECT_EQ(Load(path, "G-", nullptr, "key", &bCreated, TRUE), first);
    EXPECT_FALSE(bCreated);
    clibSetGlobalId("another deployment");
    Load(path, "G-", nullptr, "key", &bCreated, TRUE);
    EXPECT_TRUE(bCreated);
    clibSetGlobalId(saved.c_str());
}

TEST(MachineId, ShortOrDamagedFilesAndRefusedArguments) {
    ScratchDir dir;
    std::string path = dir / "mid.dat";
    ASSERT_TRUE(ScratchDir::Write(path, std::string(100, 'x')));
    BOOL bCreated;
    std::string id = Load(path, "", nullptr, "key", &bCreated);
    EXPECT_TRUE(bCreated);
    EXPECT_EQ(ScratchDir::Read(path).size(), 260u);

    char szOut[8] = "junk";
    EXPECT_FALSE(clibLoadOrCreateGuid(nullptr, FALSE, "", nullptr, "k", szOut, 8, nullptr));
    EXPECT_FALSE(
        clibLoadOrCreateGuid(path.c_str(), FALSE, "", nullptr, nullptr, szOut, 8, nullptr));
    EXPECT_FALSE(clibLoadOrCreateGuid(path.c_str(), FALSE, "", nullptr, "k", nullptr, 8, nullptr));
    EXPECT_FALSE(clibLoadOrCreateGuid(path.c_str(), FALSE, "", nullptr, "k", szOut, 0, nullptr));
    EXPECT_FALSE(clibLoadOrCreateGuidEx(nullptr, path.c_str(), FALSE, "", nullptr, "k", szOut,
                                        sizeof(szOut), nullptr));
}

// A cipher that fails leaves the file as it was: nothing unreadable is written.
TEST(MachineId, ACipherThatFailsWritesNothing) {
    ScratchDir dir;
    std::string path = dir / "mid.dat";
    char szOut[64];
    BOOL bCreated = FALSE;
    auto pfnRefuse = [](const char*, BYTE*, int, BOOL) -> BOOL { return FALSE; };
    EXPECT_FALSE(clibLoadOrCreateGuidEx(pfnRefuse, path.c_str(), FALSE, "", nullptr, "k", szOut,
                                        sizeof(szOut), &bCreated));
    EXPECT_TRUE(bCreated);
    EXPECT_FALSE(ScratchDir::Exists(path));
}

TEST(MachineId, ABufferTooSmallFailsAndLeavesTheFile) {
    ScratchDir dir;
    std::string path = dir / "mid.dat";
    BOOL bCreated;
    // A prefix, so that a record deciphered under another key matches nothing.
    std::string id = Load(path, "MID-", nullptr, "key", &bCreated);
    const std::string stored = ScratchDir::Read(path);
    ASSERT_EQ(stored.size(), 260u);
    struct Case {
        const char* pszFile;  // NULL: the stored file
        const char* pszKey;   // another key finds no identifier: a new one would be made
        int nSize;
    } cases[] = {{nullptr, "key", 1},      {nullptr, "key", 8},    {nullptr, "key", 36},
                 {nullptr, "other", 1},    {nullptr, "other", 36}, {"absent.dat", "key", 1},
                 {"absent.dat", "key", 36}};
    for (const Case& c : cases) {
        std::string file = c.pszFile == nullptr ? path : dir / c.pszFile;
        char szOut[64];
        std::memset(szOut, 'x', sizeof(szOut));
        bCreated = TRUE;
        EXPECT_FALSE(clibLoadOrCreateGuid(file.c_str(), FALSE, "MID-", nullptr, c.pszKey, szOut,
                                          c.nSize, &bCreated))
            << c.pszKey << " " << c.nSize;
        EXPECT_FALSE(bCreated);
        EXPECT_EQ(std::string(szOut, c.nSize), std::string(c.nSize, '\0'));  // nothing cut
        EXPECT_EQ(ScratchDir::Read(path), stored);
        EXPECT_FALSE(ScratchDir::Exists(dir / "absent.dat"));
    }
    char szOut[37];
    EXPECT_TRUE(
        clibLoadOrCreateGuid(path.c_str(), FALSE, "MID-", nullptr, "key", szOut, 37, nullptr));
    EXPECT_EQ(szOut, id);
}

TEST(MachineId, AFailedWriteIsReported) {
    ScratchDir dir;
    std::string path = dir / "missing-folder/mid.dat";
    BOOL bCreated = FALSE;
    BOOL bResult = TRUE;
    std::string id = Load(path, "", nullptr, "key", &bCreated, FALSE, &bResult);
    EXPECT_FALSE(bResult);
    EXPECT_TRUE(bCreated);
    EXPECT_TRUE(IsGuidText(id));  // usable for this run only
    EXPECT_FALSE(ScratchDir::Exists(path));
}

}  // namespace
