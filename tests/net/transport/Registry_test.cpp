#include "net/transport/Registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "tests/support/ScratchDir.h"

namespace {

// A registry folder of its own for each test, made the current one.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = clibGetRegistryDir();
        m_folder = m_dir / "registry/";
        ASSERT_EQ(mkdir(m_folder.c_str(), 0700), 0);
        clibSetRegistryDir(m_folder.c_str());
    }
    void TearDown() override { clibSetRegistryDir(m_saved.c_str()); }

    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    ScratchDir m_dir;
    std::string m_folder;
    std::string m_saved;
};

TEST_F(RegistryTest, KeyPathsNameFilesInsideTheRegistryFolder) {
    struct Case {
        const char* pszPath;
        BOOL bMachine;
        const char* pszCompany;
        const char* pszProduct;
        const char* pszFile;
    } cases[] = {
        {"Acme/Tools/2.5", FALSE, "Acme", "Tools-2.5", "Acme-Tools-2.5.cu.ini"},
        {"Acme/Tools/2.5", TRUE, "Acme", "Tools-2.5", "Acme-Tools-2.5.lm.ini"},
        {"Acme", FALSE, "Acme", "Unknown Product", "Acme-Unknown Product.cu.ini"},
        {"/Tools", FALSE, "Unknown Company", "Tools", "Unknown Company-Tools.cu.ini"},
        {"A\\B/C", FALSE, "A", "B-C", "A-B-C.cu.ini"},
        {"A/B\\C", FALSE, "A", "B-C", "A-B-C.cu.ini"},
        {"", FALSE, "Unknown Company", "Unknown Product", "Unknown Company-Unknown Product.cu.ini"},
        {"../x", FALSE, "..", "x", "..-x.cu.ini"},
        {"a/../../etc/passwd", FALSE, "a", "..-..-etc-passwd", "a-..-..-etc-passwd.cu.ini"},
    };
    for (const Case& c : cases) {
        CRegistry registry("", c.bMachine, "SOFTWARE");
        registry.SetKeyName(c.pszPath);
        EXPECT_STREQ(registry.GetName().Str(), c.pszPath);
        EXPECT_STREQ(registry.GetCompany().Str(), c.pszCompany) << c.pszPath;
        EXPECT_STREQ(registry.GetProduct().Str(), c.pszProduct) << c.pszPath;
        EXPECT_EQ(std::string(registry.GetFileName().Str()), m_folder + c.pszFile) << c.pszPath;
        ASSERT_TRUE(registry.WriteString("S", "v", "1")) << c.pszPath;
    }
    // Every key landed in the folder itself; nothing beside or above it.
    EXPECT_EQ(Names(m_dir.Path()), std::vector<std::string>{"registry"});
    EXPECT_EQ(Names(m_folder).size(), 8u);
}

TEST_F(RegistryTest, ValuesReadBackAsWritten) {
    CRegistry registry("", FALSE, "SOFTWARE");
    registry.SetKeyName("Acme\\Tools");
    ASSERT_TRUE(registry.WriteString("Main", "Text", "hello world"));
    ASSERT_TRUE(registry.WriteString("Main", "Empty", ""));
    ASSERT_TRUE(registry.WriteInt("Main", "Number", -42));
    TClibArray<TClibStr> list;
    for (const char* psz : {"a", "", "b"})
        list.Add(psz);
    ASSERT_TRUE(registry.WriteStringList("Main", "List", list));

    EXPECT_STREQ(registry.ReadString("Main", "Text", "d").Str(), "hello world");
    EXPECT_STREQ(registry.ReadString("Main", "Empty", "d").Str(), "d");
    EXPECT_STREQ(registry.ReadString("Main", "Missing", "d").Str(), "d");
    EXPECT_EQ(registry.ReadInt("Main", "Number", 7), -42);
    EXPECT_EQ(registry.ReadInt("Main", "Missing", 7), 7);

    struct ListCase {
        const char* pszStored;
        std::vector<std::string> items;
    } lists[] = {
        {"a;b;c", {"a", "b", "c"}},
        {"a;;b", {"a", "", "b"}},
        {"a;b;", {"a", "b"}},
        {"", {}},
    };
    for (const ListCase& c : lists) {
        ASSERT_TRUE(registry.WriteString("Lists", "L", c.pszStored));
        TClibArray<TClibStr> read;
        read.Add("kept");
        EXPECT_TRUE(registry.ReadStringList("Lists", "L", read));
        ASSERT_EQ(read.GetSize(), static_cast<int>(c.items.size()) + 1) << c.pszStored;
        EXPECT_STREQ(read[0].Str(), "kept");
        for (size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(read[static_cast<int>(i) + 1].Str(), c.items[i]) << c.pszStored;
    }
    TClibArray<TClibStr> read;
    EXPECT_TRUE(registry.ReadStringList("Main", "List", read));
    ASSERT_EQ(read.GetSize(), 3);
    EXPECT_STREQ(read[1].Str(), "");
}

TEST_F(RegistryTest, BinaryValuesAreUpperCaseHexAndReadBackWhole) {
    CRegistry registry("", TRUE, "SOFTWARE");
    registry.SetKeyName("Acme/Bin");
    BYTE abSixteen[16];
    for (int i = 0; i < 16; ++i)
        abSixteen[i] = static_cast<BYTE>(i);
    ASSERT_TRUE(registry.WriteBinary("B", "Sixteen", abSixteen, 16));
    EXPECT_STREQ(registry.ReadString("B", "Sixteen", "").Str(), "000102030405060708090A0B0C0D0E0F");

    BYTE abOut[16];
    EXPECT_TRUE(registry.ReadBinaryFixed("B", "Sixteen", abOut, 16, nullptr));
    EXPECT_EQ(std::memcmp(abOut, abSixteen, 16), 0);
    const BYTE abDefault[15] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(registry.ReadBinaryFixed("B", "Sixteen", abOut, 15, abDefault));
    EXPECT_EQ(std::memcmp(abOut, abDefault, 15), 0);
    EXPECT_FALSE(registry.ReadBinaryFixed("B", "Missing", abOut, 16, nullptr));
    EXPECT_EQ(abOut[0] | abOut[15], 0);
    EXPECT_EQ(registry.ReadBinaryToBuffer("B", "Sixteen", abOut, 16), 16);
    EXPECT_EQ(registry.ReadBinaryToBuffer("B", "Sixteen", abOut, 15), 0);

    // Malformed and empty values read as missing; an empty value is never
    // written.
    ASSERT_TRUE(registry.WriteString("B", "Odd", "ABC"));
    TClibArray<BYTE> bytes;
    bytes.Add(0x55);
    EXPECT_FALSE(registry.ReadBinary("B", "Odd", bytes));
    EXPECT_FALSE(registry.ReadBinary("B", "Missing", bytes));
    EXPECT_EQ(bytes.GetSize(), 1);
    EXPECT_FALSE(registry.WriteBinary("B", "Empty", abSixteen, 0));
    EXPECT_STREQ(registry.ReadString("B", "Empty", "none").Str(), "none");

    // Far beyond the 16,384-character first read: the whole value comes back.
    std::vector<BYTE> large(20000);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<BYTE>(i * 7 + 3);
    ASSERT_TRUE(registry.WriteBinary("B", "Large", large.data(), 20000));
    ASSERT_TRUE(registry.ReadBinary("B", "Large", bytes));
    ASSERT_EQ(bytes.GetSize(), 20000);
    EXPECT_EQ(std::memcmp(bytes.GetData(), large.data(), large.size()), 0);
    std::vector<BYTE> fixed(20000);
    EXPECT_TRUE(registry.ReadBinaryFixed("B", "Large", fixed.data(), 20000, nullptr));
    EXPECT_EQ(fixed, large);
    EXPECT_EQ(registry.ReadBinaryToBuffer("B", "Large", fixed.data(), 20000), 20000);
    EXPECT_EQ(registry.ReadString("B", "Large", "").GetLength(), 40000);
}

TEST_F(RegistryTest, ReadsCreateNothingAndSecretKeysBecomeOwnerOnly) {
    CRegistry registry("", FALSE, "SOFTWARE");
    registry.SetKeyName("Acme/Keys");
    TClibArray<BYTE> bytes;
    EXPECT_FALSE(registry.ReadBinary("S", "v", bytes));
    EXPECT_STREQ(registry.ReadString("S", "v", "x").Str(), "x");
    EXPECT_FALSE(registry.KeepPrivate());
    EXPECT_TRUE(Names(m_folder).empty());

    ASSERT_TRUE(registry.WriteString("S", "v", "1"));
    const std::string file = registry.GetFileName().Str();
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A file another program left readable by others is tightened.
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    EXPECT_TRUE(registry.KeepPrivate());
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
