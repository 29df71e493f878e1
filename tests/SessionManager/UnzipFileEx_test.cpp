// The ZIP reader on packages made by minizip's writer: entry bytes against
// minizip's reader, archives behind a prefix, damaged archives and entries,
// piecewise reads, memory mode, and the name index walking the central
// directory at most once.
#include "SessionManager/UnzipFileEx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "tests/support/ZipMaker.h"

namespace {

using qim::mobile::CUnzipFileEx;
using zipmaker::Entry;

std::string ReadEntry(CUnzipFileEx& zip, const std::string& name, uint32_t nPiece,
                      bool* pbClosed = nullptr) {
    std::string data;
    if (!zip.LocateFile(name.c_str()) || !zip.OpenCurrentFile()) return "<none>";
    std::vector<char> buf(nPiece);
    int n;
    while ((n = zip.ReadCurrentFile(buf.data(), nPiece)) > 0)
        data.append(buf.data(), static_cast<size_t>(n));
    bool bClosed = zip.CloseCurrentFile();
    if (pbClosed != nullptr) *pbClosed = bClosed;
    return data;
}

class UnzipFileExTest : public ::testing::Test {
protected:
    ScratchDir m_dir;
};

TEST_F(UnzipFileExTest, EntriesReadAsMinizipReadsThemInEveryMode) {
    const std::vector<Entry> entries = {
        {"stored.bin", zipmaker::Bytes(70000, 1), 0},
        {"dir/deflated.txt", std::string(200000, 'a') + zipmaker::Bytes(5000, 2), 9},
        {"empty", "", 6},
    };
    struct Case {
        const char* pszName;
        std::string prefix;
        bool bMemory;
    } cases[] = {
        {"plain, stream", "", false},
        {"plain, memory", "", true},
        {"self-extracting prefix, stream", "#!/bin/sh\nexit 0\n" + std::string(3000, 'x'), false},
        {"self-extracting prefix, memory", std::string(5000, '\x7f'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::string path = m_dir / "a.zip";
        ASSERT_TRUE(zipmaker::Make(path, entries, c.prefix));
        CUnzipFileEx zip;
        ASSERT_TRUE(zip.Open(path.c_str(), c.bMemory));
        EXPECT_EQ(zip.IsInMemory(), c.bMemory);
        EXPECT_FALSE(zip.Open(path.c_str(), false));  // already open
        for (const Entry& e : entries) {
            std::string oracle;
            ASSERT_TRUE(zipmaker::OracleRead(path, e.name, oracle));
            EXPECT_EQ(oracle, e.data);
            bool bClosed = false;
            // One large read and 7-byte pieces give the same bytes.
            EXPECT_EQ(ReadEntry(zip, e.name, 1 << 20, &bClosed), oracle);
            EXPECT_TRUE(bClosed);
            EXPECT_EQ(ReadEntry(zip, e.name, 7, &bClosed), oracle);
            EXPECT_TRUE(bClosed);
            EXPECT_EQ(zip.GetCurrentFileSize(), e.data.size());
        }
        CUnzipFileEx::FileInfo info;
        char szName[64];
        ASSERT_TRUE(zip.LocateFile("dir/deflated.txt"));
        ASSERT_TRUE(zip.GetCurrentFileInfo(&info, szName, sizeof(szName), nullptr, 0, nullptr, 0));
        EXPECT_STREQ(szName, "dir/deflated.txt");
        EXPECT_EQ(info.nMethod, 8);
        EXPECT_EQ(info.nUncompressedSize, 205000u);
        uint64_t nEntries = 0;
        ASSERT_TRUE(zip.GetGlobalInfo(&nEntries, nullptr));
        EXPECT_EQ(nEntries, 3u);
        zip.Close();
        EXPECT_TRUE(zip.IsClosed());
    }
}

TEST_F(UnzipFileExTest, DamagedArchivesAndEntriesGiveTheirCodes) {
    const std::string path = m_dir / "d.zip";
    // Archives refused at Open.
    struct OpenCase {
        const char* pszName;
        std::string bytes;
    } opens[] = {
        {"four bytes", "PK\x05\x06"},
        {"no end record", std::string(100000, 'z')},
        {"empty file", ""},
    };
    for (const OpenCase& c : opens) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(ScratchDir::Write(path, c.bytes));
        CUnzipFileEx zip;
        EXPECT_FALSE(zip.Open(path.c_str(), false));
        EXPECT_EQ(zip.GetLastError(), qim::mobile::kUnzipBadArchive);
        EXPECT_TRUE(zip.IsClosed());
    }
    // A good archive with its last bytes (the end record) cut.
    ASSERT_TRUE(zipmaker::Make(path, {{"a", "hello", 0}}));
    std::string whole = ScratchDir::Read(path);
    ASSERT_TRUE(ScratchDir::Write(path, whole.substr(0, whole.size() - 22)));
    {
        CUnzipFileEx zip;
        EXPECT_FALSE(zip.Open(path.c_str(), true));
        EXPECT_EQ(zip.GetLastError(), qim::mobile::kUnzipBadArchive);
    }

    // Entries refused or failing when read.
    ASSERT_TRUE(zipmaker::Make(path, {
                                         {"m12", "compressed by bzip2, say", 0, 12},
                                         {"badcrc", zipmaker::Bytes(1000, 3), 0, 0, true},
                                         {"good", "fine", 0},
                                     }));
    CUnzipFileEx zip;
    ASSERT_TRUE(zip.Open(path.c_str(), false));
    ASSERT_TRUE(zip.LocateFile("m12"));
    EXPECT_FALSE(zip.OpenCurrentFile());
    EXPECT_EQ(zip.GetLastError(), qim::mobile::kUnzipBadArchive);

    // A CRC mismatch shows only when the entry was read to its end.
    ASSERT_TRUE(zip.LocateFile("badcrc"));
    ASSERT_TRUE(zip.OpenCurrentFile());
    char buf[100];
    EXPECT_EQ(zip.ReadCurrentFile(buf, sizeof(buf)), 100);
    zip.SetLastError(0);
    EXPECT_TRUE(zip.CloseCurrentFile());  // partly read: no check
    bool bClosed = true;
    EXPECT_EQ(ReadEntry(zip, "badcrc", 64, &bClosed).size(), 1000u);
    EXPECT_FALSE(bClosed);
    EXPECT_EQ(zip.GetLastError(), qim::mobile::kUnzipCrcError);

    // Calls without an open entry or a current one.
    EXPECT_EQ(zip.ReadCurrentFile(buf, sizeof(buf)), -1);
    EXPECT_EQ(zip.GetLastError(), qim::mobile::kUnzipBadParam);
    EXPECT_FALSE(zip.CloseCurrentFile());
    ASSERT_TRUE(zip.LocateFile("good"));
    EXPECT_FALSE(zip.GoToNextFile());  // the last entry: none is current now
    EXPECT_FALSE(zip.OpenCurrentFile());
    EXPECT_EQ(zip.GetLastError(), qim::mobile::kUnzipBadParam);
    EXPECT_TRUE(zip.GoToFirstFile());
}

TEST_F(UnzipFileExTest, NameIndexWalksTheDirectoryOnce) {
    const std::string path = m_dir / "big.zip";
    std::vector<Entry> entries;
    for (int i = 0; i < 5000; ++i)
        entries.push_back({"f/" + std::to_string(i) + ".txt", std::to_string(i * 7), 0});
    entries.push_back({std::string(255, 'n'), "long", 0});
    ASSERT_TRUE(zipmaker::Make(path, entries));
    CUnzipFileEx zip(path.c_str());
    ASSERT_FALSE(zip.IsClosed());

    // Names that are too long or differ in case.
    EXPECT_FALSE(zip.LocateFile(std::string(256, 'n').c_str()));
    EXPECT_EQ(zip.GetLastError(), qim::mobile::kUnzipBadParam);
    EXPECT_EQ(zip.GetRecordsWalked(), 0u);
    EXPECT_EQ(ReadEntry(zip, std::string(255, 'n'), 100), "long");  // walks all 5001
    EXPECT_EQ(zip.GetRecordsWalked(), 5001u);
    EXPECT_FALSE(zip.LocateFile("F/10.txt"));

    CUnzipFileEx fresh(path.c_str());
    EXPECT_EQ(ReadEntry(fresh, "f/4990.txt", 100), std::to_string(4990 * 7));
    EXPECT_EQ(fresh.GetRecordsWalked(), 4991u);
    // An earlier name is a map hit; a later one continues from there.
    EXPECT_EQ(ReadEntry(fresh, "f/12.txt", 100), "84");
    EXPECT_EQ(fresh.GetRecordsWalked(), 4991u);
    EXPECT_EQ(ReadEntry(fresh, "f/4995.txt", 100), std::to_string(4995 * 7));
    EXPECT_EQ(fresh.GetRecordsWalked(), 4996u);
    // A missing name walks the rest once, keeping the current entry; later
    // misses walk nothing.
    EXPECT_FALSE(fresh.LocateFile("missing"));
    EXPECT_EQ(fresh.GetRecordsWalked(), 5001u);
    char szName[32];
    ASSERT_TRUE(fresh.GetCurrentFileInfo(nullptr, szName, sizeof(szName), nullptr, 0, nullptr, 0));
    EXPECT_STREQ(szName, "f/4995.txt");
    EXPECT_FALSE(fresh.LocateFile("missing too"));
    EXPECT_EQ(fresh.GetRecordsWalked(), 5001u);
    EXPECT_EQ(ReadEntry(fresh, "f/0.txt", 100), "0");
    EXPECT_EQ(fresh.GetRecordsWalked(), 5001u);
}

}  // namespace
