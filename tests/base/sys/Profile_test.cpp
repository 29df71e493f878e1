/*
 * Runs the private-profile functions on real files in a scratch folder and compares both what
 * reads return and the exact bytes that writes leave on disk. Most tests make a file with File(),
 * call the functions by its path, and check through Get(), View() or ScratchDir::Read(). The
 * functions share a cache that outlives a test and trusts a file whose time has not changed. A
 * write call with null section, key and value drops a file from that cache after saving it, which
 * is how tests force the next read to parse the disk.
 */
#include "base/sys/Profile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"

namespace {

// The texts of a double-zero list.
std::vector<std::string> ZeroList(const char* p) {
    std::vector<std::string> items;
    // Each step passes one text and its zero, so "x\0y\0\0" gives x and y and stops at the last
    // zero. An empty first text ends the list at once.
    for (; *p; p += std::strlen(p) + 1)
        items.emplace_back(p);
    return items;
}
using V = std::vector<std::string>;

// Paths that a test builds without File() have to be added to m_files by hand, or what the cache
// holds of them lives on into later tests.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_dir.Path().empty()); }
    void TearDown() override {
        // Forget every file of this test, so that the next test starts cold.
        for (const auto& path : m_files)
            WritePrivateProfileString(nullptr, nullptr, nullptr, path.c_str());
    }

    // A file of the scratch folder with the given text.
    std::string File(const std::string& name, const std::string& text) {
        std::string path = m_dir / name;
        EXPECT_TRUE(ScratchDir::Write(path, text));
        m_files.push_back(path);
        return path;
    }
    std::string Get(const char* section, const char* key, const char* def, const std::string& file,
                    DWORD size = 256) {
        // The returned count sets the length of the result, not the first zero, so a count that is
        // too large shows up as trailing x's. The extra byte lies beyond the size the function is
        // told.
        std::vector<char> buf(size + 1, 'x');
        DWORD n = GetPrivateProfileString(section, key, def, buf.data(), size, file.c_str());
        return std::string(buf.data(), n);
    }
    // Makes the file's time differ from what the cache remembers.
    static void Touch(const std::string& path, time_t tm) {
        struct utimbuf times = {tm, tm};
        ASSERT_EQ(utime(path.c_str(), &times), 0);
    }
    // What the functions show of a file: every section name with its keys.
    static std::string View(const std::string& file) {
        // The vector starts as zeros, which matters for a missing file: the call then leaves the
        // buffer as it was, and the list must read as empty.
        std::vector<char> names(65536);
        GetPrivateProfileSectionNames(names.data(), static_cast<DWORD>(names.size()), file.c_str());
        std::string view;
        std::vector<char> keys(65536);
        // An empty name would end the zero-separated list, so the nameless section cannot appear
        // in it and is asked for separately.
        std::vector<std::string> sections = {""};
        for (const std::string& name : ZeroList(names.data()))
            sections.push_back(name);
        for (const std::string& name : sections) {
            GetPrivateProfileSection(name.c_str(), keys.data(), static_cast<DWORD>(keys.size()),
                                     file.c_str());
            view += "[" + name + "]";
            for (const std::string& key : ZeroList(keys.data()))
                view += key + ";";
        }
        return view;
    }
    // Saves put a new file in place of the old one, so a different number means that a save took
    // place. 0 stands for a failed stat.
    static ino_t Inode(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }

    ScratchDir m_dir;
    std::vector<std::string> m_files;
};

TEST_F(ProfileTest, NamelessLeadingSectionIsWrittenBackWithoutHeader) {
    std::string f = File("lead.ini", "k=v\n[A]\nx=1\n");
    EXPECT_EQ(Get("", nullptr, "def", f), "");
    EXPECT_EQ(Get("", "k", "", f), "v");  // the head section has the empty name
    ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", f.c_str()));
    EXPECT_EQ(ScratchDir::Read(f), "k=v\r\n[A]\r\nx=1\r\ny=2\r\n");
}

TEST_F(ProfileTest, KeyLinesBlanksCommentsAndLists) {
    std::string f = File("keys.ini", "[A]\r\nx = 1 \r\n y=2\r\n;comment\r\nz\r\n[B]\r\nq=9\r\n");
    char buf[64];
    DWORD n = GetPrivateProfileSection("A", buf, sizeof(buf), f.c_str());
    EXPECT_EQ(ZeroList(buf), (V{"x=1", "y=2", "z"}));
    // Each text counts with its own zero, 4 + 4 + 2 bytes, and the zero that closes the list does
    // not count.
    EXPECT_EQ(n, 10u);
    n = GetPrivateProfileString("A", nullptr, "", buf, sizeof(buf), f.c_str());
    EXPECT_EQ(ZeroList(buf), (V{"x", "y"}));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(Get("a", " X ", "", f), "1");  // names without case, caller's name trimmed
    EXPECT_EQ(GetPrivateProfileSection("none", buf, sizeof(buf), f.c_str()), 0u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(Get("none", nullptr, "dflt", f), "dflt");
}

TEST_F(ProfileTest, QuotesAndDefaults) {
    std::string f =
        File("quotes.ini",
             "[Q]\r\nsingle='abc'\r\nopen=\"abc\r\none=\"\r\ndouble=\"a b\"\r\nempty=\r\n");
    struct Case {
        const char* key;
        const char* def;
        const char* result;
    };
    // A pair of equal quotes around a value is removed, while a lone or unmatched one stays. A key
    // with an empty value gives the empty text, not the default. A default loses its trailing
    // blanks and its quotes too, but one made of blanks alone keeps one of them. An empty key name
    // finds nothing and gives the default.
    const Case cases[] = {
        {"single", "", "abc"},  {"open", "", "\"abc"},   {"one", "", "\""},
        {"double", "", "a b"},  {"empty", "d", ""},      {"missing", "a  ", "a"},
        {"missing", "  ", " "}, {"missing", "'q'", "q"}, {"", "dflt", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Get("Q", c.key, c.def, f), c.result) << c.key;
    std::string missing = m_dir / "missing.ini";
    EXPECT_EQ(Get("Q", "k", "\"q\"  ", missing), "\"q\"");  // no file: quotes stay
    EXPECT_EQ(Get("Q", "k", nullptr, missing), "");
    EXPECT_EQ(Get("Q", "double", "", f, 3), "a ");  // cut at size-1
}

TEST_F(ProfileTest, Integers) {
    std::string f = File("int.ini", "[I]\r\na=12ab\r\nb=abc\r\nc= -7\r\nd=\"42\"\r\n");
    EXPECT_EQ(GetPrivateProfileInt("I", "a", 5, f.c_str()), 12);
    EXPECT_EQ(GetPrivateProfileInt("I", "b", 5, f.c_str()), 0);  // not the default
    EXPECT_EQ(GetPrivateProfileInt("I", "c", 5, f.c_str()), -7);
    EXPECT_EQ(GetPrivateProfileInt("I", "d", 5, f.c_str()), 42);
    EXPECT_EQ(GetPrivateProfileInt("I", "missing", 5, f.c_str()), 5);
}

TEST_F(ProfileTest, StructValuesWithChecksum) {
    std::string f = File("struct.ini", "");
    const unsigned char data[] = {1, 2, 255};
    ASSERT_TRUE(WritePrivateProfileStruct("S", "v", data, 3, f.c_str()));
    // Two hex digits stand for each byte, and two more hold the sum of all bytes.
    EXPECT_EQ(Get("S", "v", "", f), "0102FF02");  // 258 modulo 256 is 2
    unsigned char back[3] = {};
    EXPECT_TRUE(GetPrivateProfileStruct("S", "v", back, 3, f.c_str()));
    EXPECT_EQ(std::memcmp(back, data, 3), 0);
    EXPECT_FALSE(GetPrivateProfileStruct("S", "v", back, 2, f.c_str()));
    // 01 + 02 + ff gives 02 in the last byte, so the stored 03 fails the check. Lower-case digits
    // are decoded all the same.
    ASSERT_TRUE(WritePrivateProfileString("S", "bad", "0102ff03", f.c_str()));
    std::memset(back, 0, sizeof(back));
    EXPECT_FALSE(GetPrivateProfileStruct("S", "bad", back, 3, f.c_str()));
    EXPECT_EQ(back[2], 0xFF);  // stored while decoding, also when the sum fails
    // Six digits are the right length for two bytes and a sum, so it is the G that makes the read
    // fail.
    ASSERT_TRUE(WritePrivateProfileString("S", "hex", "01G203", f.c_str()));
    EXPECT_FALSE(GetPrivateProfileStruct("S", "hex", back, 2, f.c_str()));
    ASSERT_TRUE(WritePrivateProfileStruct("S", "none", nullptr, 0, f.c_str()));
    EXPECT_EQ(Get("S", "none", "", f), "00");
    EXPECT_TRUE(GetPrivateProfileStruct("S", "none", nullptr, 0, f.c_str()));
    EXPECT_FALSE(GetPrivateProfileStruct("S", "missing", back, 3, f.c_str()));
}

TEST_F(ProfileTest, WriteSectionAndRemovals) {
    std::string f = File("sect.ini", "[A]\r\nold=1\r\n[B]\r\nb=1\r\n[A]\r\nmore=2\r\n");
    // The list replaces the keys of the first A, which keeps its spelling although "a" was given.
    // "skip" has no "=" and is left out, " j = 3" is trimmed, and both k entries are kept. The
    // second A loses more=2 but its header stays. The literal's own final zero supplies the second
    // zero that ends the list.
    ASSERT_TRUE(WritePrivateProfileSection("a", "k=1\0skip\0k=2\0 j = 3\0", f.c_str()));
    EXPECT_EQ(Get("A", "k", "", f), "1");
    EXPECT_EQ(ScratchDir::Read(f), "[A]\r\nk=1\r\nk=2\r\nj=3\r\n[B]\r\nb=1\r\n[A]\r\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "k", nullptr, f.c_str()));  // the first k
    EXPECT_EQ(Get("A", "k", "", f), "2");
    ASSERT_TRUE(WritePrivateProfileString("B", nullptr, nullptr, f.c_str()));
    EXPECT_EQ(Get("B", "b", "gone", f), "gone");
    ASSERT_TRUE(WritePrivateProfileSection("A", nullptr, f.c_str()));
    // An empty list still creates the section, so C is listed without having keys.
    ASSERT_TRUE(WritePrivateProfileSection("C", "\0", f.c_str()));  // an empty list
    char buf[64];
    GetPrivateProfileSectionNames(buf, sizeof(buf), f.c_str());
    EXPECT_EQ(ZeroList(buf), (V{"A", "C"}));  // the second A remains
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", f.c_str()));
    EXPECT_FALSE(WritePrivateProfileSection(nullptr, "k=v\0", f.c_str()));
}

TEST_F(ProfileTest, CreatedNamesAreFoundAgain) {
    std::string f = File("names.ini", "");
    // New names are stored trimmed on both sides, but a value loses only its leading blanks. The
    // second call finds both names without regard to case and keeps their first spelling.
    ASSERT_TRUE(WritePrivateProfileString(" Sec ", " key ", "  value ", f.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("sec", "KEY", "value ", f.c_str()));
    EXPECT_EQ(ScratchDir::Read(f), "[Sec]\r\nkey=value \r\n");
}

TEST_F(ProfileTest, SectionNameListIsCut) {
    std::string f = File("list.ini", "[abc]\r\n[defgh]\r\n");
    char buf[16];
    std::memset(buf, 'x', sizeof(buf));
    // The full list needs 11 bytes: 4 for abc, 6 for defgh and the closing zero. With 10, two are
    // kept for the closing zeros and the count is 8, so defgh loses its h.
    EXPECT_EQ(GetPrivateProfileSectionNames(buf, 10, f.c_str()), 8u);
    EXPECT_EQ(std::string(buf, 10), std::string("abc\0defg\0\0", 10));
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(GetPrivateProfileSectionNames(buf, 1, f.c_str()), 0u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], 'x');
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(GetPrivateProfileSectionNames(buf, 0, f.c_str()), 0u);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(GetPrivateProfileSectionNames(buf, 16, f.c_str()), 10u);
    EXPECT_EQ(ZeroList(buf), (V{"abc", "defgh"}));
    std::string missing = m_dir / "none.ini";
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(GetPrivateProfileSectionNames(buf, 16, missing.c_str()), 0u);
    EXPECT_EQ(buf[0], 'x');
}

TEST_F(ProfileTest, SameValueTwiceWritesOnce) {
    std::string f = File("once.ini", "");
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "v", f.c_str()));
    ino_t first = Inode(f);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "v", f.c_str()));
    // An equal value leaves nothing to save, so the file on disk is still the same one.
    EXPECT_EQ(Inode(f), first);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "w", f.c_str()));
    EXPECT_NE(Inode(f), first);  // replaced whole, never rewritten in place
}

TEST_F(ProfileTest, ReloadsAfterAnOutsideChange) {
    std::string f = File("outside.ini", "[A]\r\nk=1\r\n");
    Touch(f, 1000000);
    EXPECT_EQ(Get("A", "k", "", f), "1");
    // Same time on disk: the cached text is used.
    ASSERT_TRUE(ScratchDir::Write(f, "[A]\r\nk=2\r\n"));
    Touch(f, 1000000);
    EXPECT_EQ(Get("A", "k", "", f), "1");
    Touch(f, 1000100);
    EXPECT_EQ(Get("A", "k", "", f), "2");
}

TEST_F(ProfileTest, TheEleventhFileEvictsTheFirst) {
    std::vector<std::string> files;
    for (int i = 0; i < 11; ++i) {
        files.push_back(File("f" + std::to_string(i) + ".ini", "[A]\r\nk=old\r\n"));
        Touch(files.back(), 1000000);
    }
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Get("A", "k", "", files[i]), "old");
    // Changed behind the cache's back with the same time: still cached.
    ASSERT_TRUE(ScratchDir::Write(files[0], "[A]\r\nk=new\r\n"));
    Touch(files[0], 1000000);
    EXPECT_EQ(Get("A", "k", "", files[0]), "old");
    // Ten more distinct files after it push it out; reading loads it again.
    for (int i = 1; i < 11; ++i)
        EXPECT_EQ(Get("A", "k", "", files[i]), "old");
    // f1 to f9 were still cached, so f10 was the one that needed a place. By then f0 was the
    // oldest both by loading and by last use, and its changed text is seen only now because it had
    // to be loaded again.
    EXPECT_EQ(Get("A", "k", "", files[0]), "new");
}

TEST_F(ProfileTest, EvictionWritesPendingChangesFirst) {
    std::vector<std::string> files;
    for (int i = 0; i < 11; ++i)
        files.push_back(File("e" + std::to_string(i) + ".ini", ""));
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "v0", files[0].c_str()));
    for (int i = 1; i < 11; ++i)
        Get("A", "k", "", files[i]);
    // The results of the reads do not matter: e1 to e10 take the ten places, and e0 must have its
    // value on disk once it is pushed out.
    EXPECT_EQ(ScratchDir::Read(files[0]), "[A]\r\nk=v0\r\n");
}

TEST_F(ProfileTest, BrokenHeaderLinesSurviveAWriteBack) {
    std::string f = File("broken.ini", "[A]\r\n[broken\r\nk=v\r\n");
    // A "[" without a closing "]" starts no section, so "[broken" stays a plain line of A and k
    // still belongs to A.
    ASSERT_TRUE(WritePrivateProfileString("A", "n", "1", f.c_str()));
    EXPECT_EQ(ScratchDir::Read(f), "[A]\r\n[broken\r\nk=v\r\nn=1\r\n");
    EXPECT_EQ(Get("A", "k", "", f), "v");
}

TEST_F(ProfileTest, LineEndsAndEmptyNames) {
    std::string f = File("ends.ini", "[A]\ra=1\rb=2\x1a\r=x\r=y\r");
    EXPECT_EQ(Get("A", "a", "", f), "1");
    EXPECT_EQ(Get("A", "b", "", f), "2");
    ASSERT_TRUE(WritePrivateProfileString("A", "c", "3", f.c_str()));
    // Of two key lines with empty names the second is dropped.
    EXPECT_EQ(ScratchDir::Read(f), "[A]\r\na=1\r\nb=2\r\n=x\r\nc=3\r\n");
}

TEST_F(ProfileTest, FailedWriteLeavesTheFileWholeAndKeepsTheChange) {
    std::string f = File("full.ini", "[A]\r\nk=old\r\n");
    EXPECT_EQ(Get("A", "k", "", f), "old");
    // A file-size limit stands in for a full disk.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process unless it is ignored; then the
    // write fails with an error instead.
    auto pfnOld = std::signal(SIGXFSZ, SIG_IGN);
    // The old text has 12 bytes and fits, the new one has 209 and does not. Only the soft limit is
    // lowered, since a process without privileges could not raise the hard one again.
    struct rlimit small = {16, old.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string value(200, 'n');
    BOOL bWritten = WritePrivateProfileString("A", "k", value.c_str(), f.c_str());
    // The limit holds for the whole process, so it is lifted before the results are checked and
    // gtest writes its own output.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, pfnOld);

    EXPECT_FALSE(bWritten);
    EXPECT_EQ(ScratchDir::Read(f), "[A]\r\nk=old\r\n");  // not cut short
    int nEntries = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.Path())) {
        (void)e;
        ++nEntries;
    }
    EXPECT_EQ(nEntries, 1);                  // no temporary file left behind
    EXPECT_EQ(Get("A", "k", "", f), value);  // the change is kept
    // Dropping the file while the disk is still full keeps it cached.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    // The save fails, so the entry must stay: dropping it would lose the only copy of the new
    // value.
    WritePrivateProfileString(nullptr, nullptr, nullptr, f.c_str());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, pfnOld);
    EXPECT_EQ(ScratchDir::Read(f), "[A]\r\nk=old\r\n");
    EXPECT_EQ(Get("A", "k", "", f), value);
    // Dropping the file from the cache writes it now.
    EXPECT_FALSE(WritePrivateProfileString(nullptr, nullptr, nullptr, f.c_str()));
    // The file has been saved although the call returned FALSE; that form returns FALSE on success
    // too, so its result is no sign of failure.
    EXPECT_EQ(ScratchDir::Read(f), "[A]\r\nk=" + value + "\r\n");
}

TEST_F(ProfileTest, WritesGoThroughLinksAndKeepPermissions) {
    std::string real = File("real.ini", "[A]\r\nk=1\r\n");
    // A save puts a new file in place, which would get default permissions if the old ones were
    // not carried over.
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    std::string link = m_dir / "link.ini";
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    m_files.push_back(link);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", link.c_str()));
    struct stat st;
    // lstat looks at the link itself: replacing the file under the link's own path would have
    // turned it into a plain file.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ScratchDir::Read(real), "[A]\r\nk=2\r\n");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ProfileTest, WriteCreatesTheFileAndReadsOfMissingFilesGiveDefaults) {
    std::string f = m_dir / "new.ini";
    m_files.push_back(f);
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 3, f.c_str()), 3);
    EXPECT_FALSE(ScratchDir::Exists(f));
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "4", f.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 3, f.c_str()), 4);
    std::string nofolder = m_dir / "no/such/folder.ini";
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "4", nofolder.c_str()));
}

TEST_F(ProfileTest, TextsThatWouldPlantOtherLinesAreRefused) {
    const std::string original = "[S]\r\nk=1\r\n";
    // Each row would read back as something else: a line break in a text starts a new line, a key
    // beginning with "[" looks like a header even after blanks, "=" ends a key early, and "]" ends
    // a section name early.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } refused[] = {
        {"S", "k", "1\r\n[Evil]\r\nx=2"},
        {"S", "k", "1\nx=2"},
        {"S", "k", "1\rx=2"},
        {"S", "k\r\nx", "1"},
        {"S", "[Evil]", "1"},
        {"S", "  [Evil", "1"},
        {"S", "a=b", "1"},
        {"S]\r\n[Evil", "k", "1"},
        {"S]x", "k", "1"},
        {"S\n", "k", "1"},
        {"\xB0\x5D]", "k", "1"},  // a GBK character, then a real "]"
    };
    std::string f = File("hostile.ini", original);
    for (const Case& c : refused) {
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, f.c_str()))
            << c.section << "|" << c.key << "|" << c.value;
        // In a list the first "=" ends the key: "a=b=1" is the key a.
        std::string list = std::string(c.key) + "=" + c.value + '\0' + '\0';
        if (std::strchr(c.key, '=') == nullptr) {
            EXPECT_FALSE(WritePrivateProfileSection(c.section, list.c_str(), f.c_str())) << c.key;
        }
        EXPECT_EQ(ScratchDir::Read(f), original);
        EXPECT_EQ(Get("S", "k", "", f), "1");
    }
    // One bad text of a list refuses the whole list.
    EXPECT_FALSE(WritePrivateProfileSection("S", "a=1\0b=2\nc=3\0", f.c_str()));
    EXPECT_EQ(ScratchDir::Read(f), original);

    // Everything else is stored as it is and read back the same.
    Case accepted[] = {
        {"S", "k", "a]b=c[d"},       {"S", "k]", "v"},  {"S", ";c", "v"}, {"[T", "k", "v"},
        {"\xB0\x5D", "k", "v"},  // "]" as a GBK trail byte
        {"U", "k", "\x1a\x01\tmid"}, {"", "lead", "v"},
    };
    for (const Case& c : accepted) {
        ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, f.c_str())) << c.key;
        WritePrivateProfileString(nullptr, nullptr, nullptr, f.c_str());  // read from disk
        std::string value = c.value;
        // A value loses 0x1A, tabs and blanks in front on its way, so "\x1a\x01\tmid" is expected
        // back as "\x01\tmid".
        value.erase(0, value.find_first_not_of("\x1a\t "));
        EXPECT_EQ(Get(c.section, c.key, "", f), value) << c.section << "|" << c.key;
    }
}

TEST_F(ProfileTest, FilesThatLoadSaveAndLoadAgainUnchanged) {
    using namespace std::string_literals;
    const std::string texts[] = {
        "[A]\r\na=1\r\n[]\r\nb=2\r\n",  // a nameless section after a named one
        "lead=1\r\n[]\r\nx=2\r\n[]\r\ny=3\r\n",
        "[]\r\n[A]\r\n",
        "[A\r\nk=v\r\n[B]]\r\n;note\r\nbare\r\n=e\r\n",
        "[A]\ra=1\r\x1a[B]  \r b = 2 \r",
        "",
        "\xB0\x5D=\xB0\x5D\r\n[\xB0\x5D]\r\n\xB0\x5D=1\r\n",
        // A zero byte ends a line's text, as it ends the stored names.
        "=x\r\n\0=y\r\n\0[A]\r\nk=a\0b\r\n[B\0]\r\n"s,
    };
    for (const std::string& text : texts) {
        std::string f = File("trip.ini", text);
        // The name is used again for each text, and the new file may carry the time that the cache
        // remembers, so the entry is dropped before View reads.
        WritePrivateProfileString(nullptr, nullptr, nullptr, f.c_str());
        std::string before = View(f);
        // A change and its undoing make two saves of the same content.
        ASSERT_TRUE(WritePrivateProfileString("zz", "k", "v", f.c_str())) << text;
        ASSERT_TRUE(WritePrivateProfileString("zz", nullptr, nullptr, f.c_str())) << text;
        std::string saved = ScratchDir::Read(f);
        WritePrivateProfileString(nullptr, nullptr, nullptr, f.c_str());
        EXPECT_EQ(View(f), before) << text;
        ASSERT_TRUE(WritePrivateProfileString("zz", "k", "v", f.c_str()));
        ASSERT_TRUE(WritePrivateProfileString("zz", nullptr, nullptr, f.c_str()));
        // Saving what was loaded from a save has to reproduce it byte for byte, so files do not
        // change a little with each write.
        EXPECT_EQ(ScratchDir::Read(f), saved) << text;
    }
    // Keys given to the empty section name go before the first header, where
    // they are found again once the file is read back.
    std::string f = m_dir / "created.ini";
    m_files.push_back(f);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "1", f.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("", "x", "2", f.c_str()));
    WritePrivateProfileString(nullptr, nullptr, nullptr, f.c_str());
    EXPECT_EQ(Get("", "x", "", f), "2");
    EXPECT_EQ(ScratchDir::Read(f), "x=2\r\n[A]\r\nk=1\r\n");
    // Removing the head leaves an empty one in its place.
    ASSERT_TRUE(WritePrivateProfileString("", nullptr, nullptr, f.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("", "y", "3", f.c_str()));
    EXPECT_EQ(ScratchDir::Read(f), "y=3\r\n[A]\r\nk=1\r\n");
}

TEST_F(ProfileTest, PathsBeyondTheLimitAreRefused) {
    // The full path just fits, and one character more does not.
    std::string folder = m_dir.Path();
    // The whole path has MAX_PATH - 1 characters, which leaves one for the closing zero.
    std::string fits = folder + std::string(MAX_PATH - 1 - folder.size(), 'f');
    std::string over = fits + "x";
    EXPECT_TRUE(WritePrivateProfileString("A", "k", "1", fits.c_str()));
    m_files.push_back(fits);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "2", over.c_str()));
    EXPECT_EQ(Get("A", "k", "none", over), "none");
    EXPECT_EQ(ScratchDir::Read(fits), "[A]\r\nk=1\r\n");  // not the cut name's file
    // A name that is cut before it is joined, and one whose join is cut.
    std::string longIni = folder + std::string(300, 'a') + ".ini";
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "1", longIni.c_str()));
    std::string relative = std::string(MAX_PATH, 'r') + ".ini";
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "1", relative.c_str()));
    int nEntries = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.Path())) {
        (void)e;
        ++nEntries;
    }
    EXPECT_EQ(nEntries, 1);
}

}  // namespace
