// The terminal information of logins: the JSON item list, the "5;" and "7;"
// layouts on a fixture root, the session text's lists and port text, the
// half-character cleaner and the build date.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "SessionManager/bridge/SessionMgr.h"
#include "SessionManager/bridge/TerminalInfo.h"
#include "data/json/Json.h"
#include "data/json/JsonRef.h"
#include "tests/support/ScratchDir.h"

using qim::bridge::TerminalInfo;

namespace {

std::vector<std::string> Split(const std::string& text, char c) {
    std::vector<std::string> out;
    size_t nAt = 0;
    for (;;) {
        size_t n = text.find(c, nAt);
        out.push_back(text.substr(nAt, n - nAt));
        if (n == std::string::npos) break;
        nAt = n + 1;
    }
    return out;
}

// The member's text of a JSON object text; "<none>" when missing.
std::string Member(const std::string& json, const char* pszName) {
    CJsonRef h(JsonParseBuffer(json.data(), static_cast<int>(json.size()), 65001, 65001));
    if (h == nullptr) return "<unparsable>";
    CJsonRef c(JsonGetChild(h, pszName, FALSE));
    return c != nullptr ? JsonGetText(c, TRUE) : "<none>";
}

TEST(TerminalInfo, ItemListIsValidJsonWithQuotesAndBackslashes) {
    TerminalInfo::Items it;
    it.strUserName = "Li \"Lei\" \\ Ops \xe6\x9d\x8e";
    it.nMemGiB = 16;
    it.strCpuBrand = "CPU \"X\"";
    it.nCpuCount = 8;
    it.strOsType = "Linux";
    it.strOsVersion = "12";
    it.strIp = "10.0.0.2";
    it.strDiskSerial = "WD1";
    it.fDiskGiB = 931.51f;
    it.strBundle = "qim";
    std::string json = TerminalInfo::ItemList(it);
    EXPECT_EQ(Member(json, "OSUserName"), it.strUserName);
    EXPECT_EQ(Member(json, "CpuInfo"), "CPU \"X\"*8");
    EXPECT_EQ(Member(json, "MemInfo"), "16 GB");
    EXPECT_EQ(Member(json, "OSVer"), "OS X Linux 12");
    EXPECT_EQ(Member(json, "SystemDriverSize"), "931.5 GB");
    EXPECT_EQ(Member(json, "SerialNumber"), "WD1");
    EXPECT_EQ(Member(json, "DiskSns"), "WD1");
    EXPECT_EQ(Member(json, "AMWTagInfo"), "qim");
    // Without a processor id there is no "CpuId" member.
    EXPECT_EQ(Member(json, "CpuId"), "<none>");
    it.strCpuId = "0123456789ABCDEF";
    EXPECT_EQ(Member(TerminalInfo::ItemList(it), "CpuId"), "0123456789ABCDEF");
}

TEST(TerminalInfo, SessionTextListsAndPort) {
    struct Case {
        const char* pszName;
        std::string e;
        std::string ip, macs, port;
    };
    auto fields = [](size_t n, std::initializer_list<std::pair<size_t, const char*>> set) {
        std::vector<std::string> f(n);
        for (const auto& [i, v] : set)
            f[i] = v;
        std::string out;
        for (size_t i = 0; i < n; ++i)
            out += (i == 0 ? "" : ";") + f[i];
        return out;
    };
    const Case cases[] = {
        {"6 fields", fields(6, {{0, "1.1.1.1"}}), "", "", ""},
        {"7 fields", fields(7, {{0, "1.1.1.1"}}), "", "", ""},
        {"addresses cleaned",
         fields(26, {{7, "0.0.0.0,192.168.1.5,192.168.1.5,127.0.0.1,,10.0.0.1"},
                     {8, "000000000000,AABBCC,AABBCC"},
                     {25, "7001"}}),
         "192.168.1.5,10.0.0.1", "AABBCC", "7001"},
        {"socket name with port range", fields(29, {{22, "1.2.3.4,5000-6000"}, {25, "7001"}}), "",
         "", "5000"},
        {"socket name without comma", fields(26, {{22, "1.2.3.4"}, {25, "7001"}}), "", "", "7001"},
        {"socket name without dash", fields(29, {{22, "1.2.3.4,5000"}, {25, "9"}}), "", "", "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<std::string> e = Split(c.e, ';');
        EXPECT_EQ(TerminalInfo::ListOfField(e, 7, "0.0.0.0"), c.ip);
        EXPECT_EQ(TerminalInfo::ListOfField(e, 8, "000000000000"), c.macs);
        EXPECT_EQ(TerminalInfo::PortText(e), c.port);
    }
}

TEST(TerminalInfo, CleanHalfCharacter) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"\xd6\xd0\xce\xc4", "\xd6\xd0\xce\xc4"},  // two whole characters
        {"ab\xd6", std::string("ab\0", 3)},        // lone lead byte at the end
        {"\x81\x40x", "\x81\x40x"},                // trail byte below 0x80
        {"\x80x", std::string("\0x", 2)},          // 0x80 leads nothing
        {"\xd6\x20z", std::string("\0\x20z", 3)},  // a space is no trail byte
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        EXPECT_TRUE(TerminalInfo::cleanHalfCharacter(s.data(), s.size()));
        EXPECT_EQ(s, c.out);
    }
}

TEST(TerminalInfo, CompileDate) {
    EXPECT_EQ(TerminalInfo::CompileDateFrom("Dec  5 2026"), "2026-12-05");
    EXPECT_EQ(TerminalInfo::CompileDateFrom("Jan 31 2025"), "2025-01-31");
    EXPECT_EQ(TerminalInfo::CompileDateFrom("Xyz 10 2024"), "2024-01-10");
    EXPECT_EQ(TerminalInfo::GetCompileDate2().size(), 10u);
}

class TerminalInfoBuild : public ::testing::Test {
protected:
    void SetUp() override {
        qim::bridge::SessionMgr::CreateInstance();
        Put("sys/class/dmi/id/product_serial", "SN-1\n");
        Put("sys/class/dmi/id/chassis_type", "10\n");
        Put("sys/block/sda/device/serial", "DISK-9\n");
        Put("sys/block/sda/size", "209715200\n");
        Put("proc/meminfo", "MemTotal: 16777216 kB\n");
        Put("proc/cpuinfo", "model name : Test CPU\n");
        Put("etc/os-release", "VERSION_ID=12\n");
        Put("proc/self/mounts", "/dev/sda1 / xfs rw 0 0\n");
        Put("etc/machine-id", "0123456789abcdef0123456789abcdef\n");
        Put("etc/passwd", "me:x:" + std::to_string(getuid()) + ":1:A \"B\" \\C,x:/:/bin/sh\n");
        TerminalInfo::SetFileRoot(m_root.Path());
    }
    void TearDown() override {
        TerminalInfo::SetFileRoot("/");
        qim::bridge::SessionMgr::DestroyInstance();
    }
    void Put(const std::string& relative, const std::string& text) {
        std::string path = m_root.Path();
        size_t nStart = 0;
        size_t nSlash;
        while ((nSlash = relative.find('/', nStart)) != std::string::npos) {
            mkdir((path + relative.substr(0, nSlash)).c_str(), 0755);
            nStart = nSlash + 1;
        }
        ASSERT_TRUE(ScratchDir::Write(path + relative, text));
    }
    ScratchDir m_root;
};

TEST_F(TerminalInfoBuild, LayoutsFieldByField) {
    const std::string five =
        TerminalInfo::GetMachineInfo("13800000000", "u", "t", "qs", "7.05", "2026-12-01", 0, 0);
    std::vector<std::string> f = Split(five, ';');
    ASSERT_EQ(f.size(), 19u) << five;
    EXPECT_EQ(f[0], "5");
    EXPECT_EQ(f[3], "A \"B\" \\C");
    EXPECT_EQ(f[4], "16 GB");
    EXPECT_EQ(f[5].substr(0, 9), "Test CPU*");
    EXPECT_EQ(f[6], "");
    EXPECT_EQ(f[7].substr(0, 5), "OS X ");
    EXPECT_EQ(f[7].substr(f[7].size() - 3), " 12");
    EXPECT_EQ(f[10], "SN-1");
    EXPECT_EQ(f[11], "10");
    EXPECT_EQ(f[12].size(), 36u);  // the UUID derived from the machine id
    EXPECT_EQ(f[13], "7.05");
    EXPECT_EQ(f[14], "DISK-9");
    EXPECT_EQ(f[18], "");

    const std::string seven =
        TerminalInfo::GetMachineInfo("13800000000", "u", "t", "qs", "7.05", "2026-12-01", 1, 0);
    f = Split(seven, ';');
    ASSERT_EQ(f.size(), 19u) << seven;
    EXPECT_EQ(f[0], "7");
    EXPECT_EQ(f[5], "13800000000");
    EXPECT_EQ(f[6], "SN-1");
    EXPECT_EQ(f[10], "DISK-9");
    EXPECT_EQ(f[11], "10");
    EXPECT_EQ(f[12], "qs_IMAC");
    EXPECT_EQ(f[13], "7.05");
    EXPECT_EQ(f[14], "2026-12-01");

    EXPECT_EQ(TerminalInfo::GetMachineInfo("", "", "", "qs", "7.05", "d", 4, 0), "verav");
    // Flags 2 and 3: the session's own text (none without a session).
    EXPECT_EQ(TerminalInfo::GetMachineInfo("", "", "", "qs", "7.05", "d", 2, 0), "");
}

// Run from an empty read-only folder: nothing is written there.
TEST_F(TerminalInfoBuild, WritesNothingInTheCurrentFolder) {
    ScratchDir empty;
    ASSERT_EQ(chmod(empty.Path().c_str(), 0555), 0);
    char szOld[4096];
    ASSERT_NE(getcwd(szOld, sizeof(szOld)), nullptr);
    ASSERT_EQ(chdir(empty.Path().c_str()), 0);
    TerminalInfo::GetMachineInfo("", "", "", "qs", "7.05", "d", 0, 0);
    TerminalInfo::GetMachineInfo("", "", "", "qs", "7.05", "d", 1, 0);
    ASSERT_EQ(chdir(szOld), 0);
    int nEntries = 0;
    if (DIR* d = opendir(empty.Path().c_str())) {
        while (dirent* e = readdir(d))
            nEntries += e->d_name[0] != '.' ? 1 : 0;
        closedir(d);
    }
    EXPECT_EQ(nEntries, 0);
    chmod(empty.Path().c_str(), 0755);
}

}  // namespace
