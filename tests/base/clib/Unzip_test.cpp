#include "base/clib/Unzip.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ScratchDir.h"

namespace {

typedef std::vector<std::pair<std::string, std::string>> Entries;

// Writes an archive with minizip's own writer: entries in order, deflated
// (level 6) or stored (level 0).
bool MakeZip(const std::string& path, const Entries& entries, int nLevel = 6) {
    zipFile hZip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (hZip == nullptr) return false;
    bool bOk = true;
    for (const auto& [name, data] : entries) {
        zip_fileinfo zi;
        std::memset(&zi, 0, sizeof(zi));
        bOk =
            bOk &&
            zipOpenNewFileInZip64(hZip, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                  nLevel == 0 ? 0 : Z_DEFLATED, nLevel, 0) == ZIP_OK &&
            zipWriteInFileInZip(hZip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK &&
            zipCloseFileInZip(hZip) == ZIP_OK;
    }
    return zipClose(hZip, nullptr) == ZIP_OK && bOk;
}

// The names below a folder, walked without following links.
std::vector<std::string> ListTree(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        names.push_back(std::filesystem::relative(it->path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsDir(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Restores the default limits when a test that lowered them ends.
struct LimitsGuard {
    ~LimitsGuard() { clibSetUnzipLimits(0, 0); }
};

class UnzipTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        m_zip = m_dir / "pkg.zip";
        m_target = m_dir / "out";
        m_outside = m_dir / "outside";
        ASSERT_EQ(mkdir(m_target.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(m_outside.c_str(), 0755), 0);
    }

    ScratchDir m_dir;
    std::string m_zip, m_target, m_outside;
};

TEST_F(UnzipTest, ExtractsFoldersFilesAndEmptyEntriesExactly) {
    std::string big;
    for (int i = 0; i < 100000; ++i)
        big += static_cast<char>(i * 7 + (i >> 9));
    ASSERT_TRUE(MakeZip(m_zip, {{"a/", ""},
                                {"a/b.txt", "hello"},
                                {"empty.dat", ""},
                                {"x/y/z.bin", big},
                                {"top.txt", std::string(4096, 'q')}}));
    // A folder given without a final "/" is used as if it had one.
    ASSERT_TRUE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));
    EXPECT_EQ(ListTree(m_target), (std::vector<std::string>{"a", "a/b.txt", "empty.dat", "top.txt",
                                                            "x", "x/y", "x/y/z.bin"}));
    EXPECT_TRUE(IsDir(m_target + "/a"));
    EXPECT_EQ(ScratchDir::Read(m_target + "/a/b.txt"), "hello");
    EXPECT_EQ(ScratchDir::Read(m_target + "/empty.dat"), "");
    EXPECT_EQ(ScratchDir::Read(m_target + "/x/y/z.bin"), big);
    EXPECT_EQ(ScratchDir::Read(m_target + "/top.txt"), std::string(4096, 'q'));

    // Extracting again replaces the files (a stored archive this time).
    ASSERT_TRUE(MakeZip(m_zip, {{"a/b.txt", "bye"}}, 0));
    ASSERT_TRUE(clibUnzipToFolder(m_zip.c_str(), (m_target + "/").c_str()));
    EXPECT_EQ(ScratchDir::Read(m_target + "/a/b.txt"), "bye");
}

TEST_F(UnzipTest, EmptyArchiveExtractsNothingAndSucceeds) {
    // The end record alone, as other tools write an archive without entries;
    // with a comment, behind a stub, and as minizip writes one.
    const std::string bare = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    std::string commented = bare;
    commented[20] = 3;
    for (const std::string& archive : {bare, commented + "abc", "stub" + bare}) {
        ASSERT_TRUE(ScratchDir::Write(m_zip, archive));
        EXPECT_TRUE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str())) << archive.size();
        EXPECT_TRUE(ListTree(m_target).empty());
    }
    ASSERT_TRUE(MakeZip(m_zip, {}));
    EXPECT_TRUE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));
    EXPECT_TRUE(ListTree(m_target).empty());
    // A comment length that does not match what follows is no archive.
    ASSERT_TRUE(ScratchDir::Write(m_zip, commented));
    EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));

    // An end record that counts an entry the archive does not hold is damage.
    std::string lying("PK\x05\x06\0\0\0\0\x01\0\x01\0", 12);
    ASSERT_TRUE(ScratchDir::Write(m_zip, lying + std::string(10, '\0')));
    EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));
}

TEST_F(UnzipTest, BackslashNamesKeepTheirCharactersAndMakeTheirFolders) {
    ASSERT_TRUE(MakeZip(m_zip, {{"d\\f.txt", "v"}}));
    ASSERT_TRUE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));
    EXPECT_TRUE(IsDir(m_target + "/d"));
    EXPECT_EQ(ScratchDir::Read(m_target + "/d\\f.txt"), "v");
}

TEST_F(UnzipTest, RefusesHostileNamesAndWritesNothing) {
    const char* kHostile[] = {
        "../evil.txt",  "a/../../evil.txt",      "/tmp/evil-abs.txt", "\\evil.txt",   "C:evil.txt",
        "c:\\evil.txt", "a\\..\\..\\evil.txt",   "./evil.txt",        "a/./evil.txt", "a/..",
        "..",           "..\\outside\\evil.txt", "../outside/x.txt"};
    for (const char* pszName : kHostile) {
        // A harmless entry first: the refusal must come before any writing.
        ASSERT_TRUE(MakeZip(m_zip, {{"first.txt", "1"}, {pszName, "evil"}}));
        EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str())) << pszName;
        EXPECT_TRUE(ListTree(m_target).empty()) << pszName;
        EXPECT_TRUE(ListTree(m_outside).empty()) << pszName;
        EXPECT_FALSE(ScratchDir::Exists(m_dir / "evil.txt")) << pszName;
        EXPECT_FALSE(clibIsSafeZipEntryName(pszName)) << pszName;
    }
    EXPECT_FALSE(ScratchDir::Exists("/tmp/evil-abs.txt"));
    for (const char* pszName : {"a", "a/b/c.txt", "a\\b", "..a", "a..", "a/.b", "dir/", ""}) {
        EXPECT_TRUE(clibIsSafeZipEntryName(pszName)) << pszName;
    }
}

TEST_F(UnzipTest, NeverFollowsOrReplacesPlantedLinks) {
    // A link to a folder outside, used as a folder by the archive.
    ASSERT_EQ(symlink(m_outside.c_str(), (m_target + "/link").c_str()), 0);
    ASSERT_TRUE(MakeZip(m_zip, {{"link/planted.txt", "evil"}}));
    EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));
    EXPECT_TRUE(ListTree(m_outside).empty());
    EXPECT_TRUE(IsLink(m_target + "/link"));

    // A link to a file outside, in the place of an entry's file.
    std::string victim = m_outside + "/victim.txt";
    ASSERT_TRUE(ScratchDir::Write(victim, "keep"));
    ASSERT_EQ(symlink(victim.c_str(), (m_target + "/f.txt").c_str()), 0);
    ASSERT_TRUE(MakeZip(m_zip, {{"f.txt", "evil"}}));
    EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));
    EXPECT_EQ(ScratchDir::Read(victim), "keep");
    EXPECT_TRUE(IsLink(m_target + "/f.txt"));

    // A dangling link must not be created through either.
    ASSERT_EQ(symlink((m_outside + "/new.txt").c_str(), (m_target + "/g.txt").c_str()), 0);
    ASSERT_TRUE(MakeZip(m_zip, {{"g.txt", "evil"}}));
    EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));
    EXPECT_FALSE(ScratchDir::Exists(m_outside + "/new.txt"));
}

TEST_F(UnzipTest, RefusesArchivesAboveTheLimits) {
    LimitsGuard guard;
    ASSERT_TRUE(MakeZip(m_zip, {{"bomb.bin", std::string(8 << 20, '\0')}}));
    EXPECT_LT(std::filesystem::file_size(m_zip), 64u << 10);
    clibSetUnzipLimits(0, 1 << 20);
    EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));
    EXPECT_TRUE(ListTree(m_target).empty());

    Entries many;
    for (int i = 0; i < 11; ++i)
        many.emplace_back("f" + std::to_string(i), "x");
    ASSERT_TRUE(MakeZip(m_zip, many));
    clibSetUnzipLimits(10, 0);
    EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));
    EXPECT_TRUE(ListTree(m_target).empty());
    clibSetUnzipLimits(11, 0);
    EXPECT_TRUE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));

    DWORD nEntries;
    ULONGLONG nBytes;
    clibSetUnzipLimits(0, 0);
    clibGetUnzipLimits(&nEntries, &nBytes);
    EXPECT_EQ(nEntries, static_cast<DWORD>(CLIB_UNZIP_MAX_ENTRIES));
    EXPECT_EQ(nBytes, CLIB_UNZIP_MAX_BYTES);
}

// Overwrites the uncompressed-size fields of the first local and central
// headers, as a bomb that lies about its size would.
void PatchDeclaredSize(const std::string& path, uint32_t nSize) {
    std::string data = ScratchDir::Read(path);
    size_t nLocal = data.find("PK\x03\x04");
    size_t nCentral = data.find("PK\x01\x02");
    ASSERT_NE(nLocal, std::string::npos);
    ASSERT_NE(nCentral, std::string::npos);
    std::memcpy(&data[nLocal + 22], &nSize, 4);
    std::memcpy(&data[nCentral + 24], &nSize, 4);
    ASSERT_TRUE(ScratchDir::Write(path, data));
}

TEST_F(UnzipTest, StopsAtTheDeclaredSizeOfALyingEntry) {
    ASSERT_TRUE(MakeZip(m_zip, {{"lie.bin", std::string(1 << 20, 'z')}}));
    PatchDeclaredSize(m_zip, 1000);
    EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));
    EXPECT_LE(std::filesystem::file_size(m_target + "/lie.bin"), 1000u);
}

TEST_F(UnzipTest, ReportsMissingDamagedAndUnwritableInput) {
    EXPECT_FALSE(clibUnzipToFolder((m_dir / "none.zip").c_str(), m_target.c_str()));
    ASSERT_TRUE(MakeZip(m_zip, {{"a.txt", std::string(10000, 'a') + "tail"}}));
    EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), (m_dir / "no-such-folder").c_str()));
    EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), m_zip.c_str()));
    EXPECT_FALSE(clibUnzipToFolder(nullptr, m_target.c_str()));
    EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), nullptr));

    // Damaged compressed data: the entry's CRC does not match.
    std::string data = ScratchDir::Read(m_zip);
    size_t nBody = data.find("a.txt") + 5;
    data[nBody + 3] = static_cast<char>(data[nBody + 3] ^ 0x55);
    std::string damaged = m_dir / "damaged.zip";
    ASSERT_TRUE(ScratchDir::Write(damaged, data));
    EXPECT_FALSE(clibUnzipToFolder(damaged.c_str(), m_target.c_str()));

    std::string junk = m_dir / "junk.zip";
    ASSERT_TRUE(ScratchDir::Write(junk, "PK\x03\x04 not really an archive"));
    EXPECT_FALSE(clibUnzipToFolder(junk.c_str(), m_target.c_str()));

    // A folder in the place of an entry's file.
    std::filesystem::remove(m_target + "/a.txt");
    ASSERT_EQ(mkdir((m_target + "/a.txt").c_str(), 0755), 0);
    EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));

    // Paths beyond 259 characters are refused, not cut.
    std::string longName(300, 'n');
    ASSERT_TRUE(MakeZip(m_zip, {{longName, "x"}}));
    EXPECT_FALSE(clibUnzipToFolder(m_zip.c_str(), m_target.c_str()));
}

}  // namespace
