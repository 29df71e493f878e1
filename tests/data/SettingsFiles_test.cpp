// Fault injection for the writers of settings files (INI profiles, XML
// documents, machine identifiers), which all replace their file whole. Each
// case works on real files in a scratch folder and then checks every file in
// it. The tests run as root in CI: the link of "another user" is planted by
// a child that became nobody, and a full disk is a lowered file-size limit.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "base/clib/LogFile.h"
#include "base/clib/MachineId.h"
#include "base/sys/Profile.h"
#include "crypto/symmetric/DesCipher.h"
#include "crypto/symmetric/MachineIdFile.h"
#include "data/ix/IXLog.h"
#include "data/xml/Xml.h"
#include "tests/support/ScratchDir.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr rlim_t kSmallFile = 100;  // bytes a "full disk" takes
constexpr char kTarget[] = "settings.ini";
// Long enough that a record deciphered under another key never matches it.
constexpr char kIdPrefix[] = "machine-id:";
constexpr size_t kIdPrefixLength = sizeof(kIdPrefix) - 1;

// One writer: saves a document that holds the tag, and tells whether a file
// holds the document of a tag.
struct Writer {
    const char* pszName;
    bool (*pfnSave)(const std::string& path, const std::string& tag);
    bool (*pfnHolds)(const std::string& path, const std::string& tag);
    bool bCached;  // the INI functions keep files in their cache
};

const Writer kIni = {
    "Ini",
    [](const std::string& path, const std::string& tag) {
        return WritePrivateProfileString("S", "k", tag.c_str(), path.c_str()) != FALSE;
    },
    [](const std::string& path, const std::string& tag) {
        return ScratchDir::Read(path) == "[S]\r\nk=" + tag + "\r\n";
    },
    true,
};

const Writer kXml = {
    "Xml",
    [](const std::string& path, const std::string& tag) {
        CXML xml("cfg", 936);
        xml.SetAttribute(xml.GetRootItem(), "k", tag.c_str());
        return xml.SaveToFile(path.c_str(), nullptr, 936, 65001);
    },
    [](const std::string& path, const std::string& tag) {
        CXML xml("cfg", 936);
        if (!xml.LoadFromFile(path.c_str(), nullptr, 936)) return false;
        const char* pszValue = xml.GetAttribute(xml.GetRootItem(), "k");
        return pszValue != nullptr && pszValue == tag;
    },
    false,
};

// The tag is the identifier file's key: another tag finds no identifier, so
// a new one is made and the file written.
const Writer kId = {
    "Id",
    [](const std::string& path, const std::string& tag) {
        char szId[64];
        return clibLoadOrCreateGuid(path.c_str(), FALSE, kIdPrefix, nullptr, tag.c_str(), szId,
                                    sizeof(szId), nullptr) != FALSE;
    },
    [](const std::string& path, const std::string& tag) {
        std::string record = ScratchDir::Read(path);
        if (record.size() != static_cast<size_t>(kMachineIdRecordSize)) return false;
        CDesCipher cipher(tag.c_str(), 3);
        cipher.Decrypt(record.data(), kMachineIdCipherSize);
        return record.compare(0, kIdPrefixLength, kIdPrefix) == 0 &&
               std::strlen(record.c_str()) == kIdPrefixLength + kGuidTextLength;
    },
    false,
};

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
using V = std::vector<std::string>;

// Runs fn in a forked child that ends with _exit(0); the wait status.
template <class F>
int InChild(F fn) {
    pid_t pid = fork();
    if (pid == 0) {
        fn();
        _exit(0);
    }
    int nStatus = -1;
    waitpid(pid, &nStatus, 0);
    return nStatus;
}

// A full disk while it lives: writes past kSmallFile bytes fail with EFBIG.
class FullDisk {
public:
    FullDisk() : m_pfnOld(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit small = {kSmallFile, m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_pfnOld);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    struct rlimit m_old;
    void (*m_pfnOld)(int);
};

uid_t Owner(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

// Another user plants a link in a sticky folder at the name we save to.
void PlantedLink(const Writer& w, ScratchDir& dir) {
    if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root to switch users";
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    std::string sticky = dir / "tmp";
    ASSERT_EQ(mkdir(sticky.c_str(), 0777), 0);
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    std::string victim = dir / "victim";
    ASSERT_TRUE(ScratchDir::Write(victim, "the saver's own file"));
    std::string planted = sticky + "/" + kTarget;
    int nStatus = InChild([&] {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
        _exit(symlink(victim.c_str(), planted.c_str()) == 0 ? 0 : 3);
    });
    ASSERT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0) << nStatus;
    struct stat st;
    ASSERT_EQ(lstat(planted.c_str(), &st), 0);
    ASSERT_EQ(st.st_uid, kNobody);

    EXPECT_FALSE(w.pfnSave(planted, "v1"));
    EXPECT_EQ(ScratchDir::Read(victim), "the saver's own file");
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
    EXPECT_EQ(Names(sticky), V{kTarget});

    // A link of the saver's own is followed, and the file it names keeps
    // its owner.
    std::string mine = dir / "mine";
    ASSERT_TRUE(w.pfnSave(mine, "orig"));
    ASSERT_EQ(chown(mine.c_str(), kNobody, kNobody), 0);
    std::string own = sticky + "/own";
    ASSERT_EQ(symlink(mine.c_str(), own.c_str()), 0);
    EXPECT_TRUE(w.pfnSave(own, "v1"));
    EXPECT_TRUE(w.pfnHolds(mine, "v1"));
    EXPECT_EQ(Owner(mine), kNobody);
    EXPECT_TRUE(std::filesystem::is_symlink(own));
    EXPECT_EQ(Names(sticky), (V{"own", kTarget}));

    if (w.bCached) {  // the refused change is still pending: let it go
        unlink(planted.c_str());
        WritePrivateProfileString(nullptr, nullptr, nullptr, planted.c_str());
    }
}

void ReadOnlyTarget(const Writer& w, ScratchDir& dir) {
    std::string target = dir / kTarget;
    ASSERT_TRUE(w.pfnSave(target, "orig"));
    const std::string before = ScratchDir::Read(target);
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    EXPECT_FALSE(w.pfnSave(target, "v1"));
    EXPECT_EQ(ScratchDir::Read(target), before);
    EXPECT_EQ(Names(dir.Path()), V{kTarget});
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    // Once the user takes the mark away, the change is saved (and kept
    // until then by the INI cache).
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    EXPECT_TRUE(w.pfnSave(target, "v1"));
    EXPECT_TRUE(w.pfnHolds(target, "v1"));
}

// A path one name beyond 259 characters: cut, it would name the file
// without its ".ini".
void TooLongPath(const Writer& w, ScratchDir& dir) {
    size_t nFolder = MAX_PATH - 1 - dir.Path().size() - (sizeof(kTarget) - 1 - 4) - 1;
    std::string folder = dir / std::string(nFolder, 'a') + "/";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::string target = folder + kTarget;
    ASSERT_EQ(target.size(), static_cast<size_t>(MAX_PATH - 1 + 4));
    EXPECT_FALSE(w.pfnSave(target, "v1"));
    EXPECT_EQ(Names(folder), V{});
}

// Another process changes the file within the second of our read.
void SameSecondChange(const Writer&, ScratchDir& dir) {
    std::string target = dir / kTarget;
    ASSERT_TRUE(ScratchDir::Write(target, "[S]\r\nk=orig\r\n"));
    struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
    char sz[32];
    GetPrivateProfileString("S", "k", "", sz, sizeof(sz), target.c_str());
    ASSERT_STREQ(sz, "orig");

    // Same size, half a second later.
    InChild([&] {
        ScratchDir::Write(target, "[S]\r\nk=THEM\r\n");
        struct timespec later[2] = {{1700000000, 500000000}, {1700000000, 500000000}};
        utimensat(AT_FDCWD, target.c_str(), later, 0);
    });
    EXPECT_TRUE(WritePrivateProfileString("S", "mine", "1", target.c_str()));
    EXPECT_EQ(ScratchDir::Read(target), "[S]\r\nk=THEM\r\nmine=1\r\n");

    // The very same nanosecond as our write, another size.
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    InChild([&] {
        ScratchDir::Write(target, "[S]\r\nk=THEM\r\nmine=1\r\nx=2\r\n");
        struct timespec same[2] = {st.st_atim, st.st_mtim};
        utimensat(AT_FDCWD, target.c_str(), same, 0);
    });
    EXPECT_TRUE(WritePrivateProfileString("S", "mine", "2", target.c_str()));
    EXPECT_EQ(ScratchDir::Read(target), "[S]\r\nk=THEM\r\nmine=2\r\nx=2\r\n");
}

// A save fails on a full disk; for the INI cache ten other files then pass
// through before space is freed, and a later call saves the change.
void FullDiskThenSpace(const Writer& w, ScratchDir& dir) {
    std::string target = dir / kTarget;
    ASSERT_TRUE(w.pfnSave(target, "orig"));
    const std::string big(4096, 'b');
    std::string other[11];
    for (int i = 0; i < 11; ++i) {
        other[i] = dir / ("other" + std::to_string(i) + ".ini");
        ASSERT_TRUE(ScratchDir::Write(other[i], "[S]\r\nk=o\r\n"));
    }
    char sz[16];
    {
        FullDisk full;
        EXPECT_FALSE(w.pfnSave(target, big));
        EXPECT_TRUE(w.pfnHolds(target, "orig"));
        if (w.bCached) {
            for (int i = 0; i < 10; ++i)
                GetPrivateProfileString("S", "k", "", sz, sizeof(sz), other[i].c_str());
            EXPECT_TRUE(w.pfnHolds(target, "orig"));
        }
    }
    if (w.bCached) {
        GetPrivateProfileString("S", "k", "", sz, sizeof(sz), other[10].c_str());
    } else {
        EXPECT_TRUE(w.pfnSave(target, big));
    }
    EXPECT_TRUE(w.pfnHolds(target, big));
    EXPECT_EQ(Names(dir.Path()).size(), 12u);  // no temporary file left
}

// A save killed between its write and its rename (the file-size signal, a
// real death inside the write), then another save.
void KilledThenSavedAgain(const Writer& w, ScratchDir& dir) {
    std::string target = dir / kTarget;
    ASSERT_TRUE(w.pfnSave(target, "orig"));
    const std::string before = ScratchDir::Read(target);
    int nStatus = InChild([&] {
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
        std::signal(SIGXFSZ, SIG_DFL);
        struct rlimit small = {kSmallFile, kSmallFile};
        setrlimit(RLIMIT_FSIZE, &small);
        w.pfnSave(target, std::string(4096, 'k'));
    });
    ASSERT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGXFSZ) << nStatus;
    EXPECT_EQ(ScratchDir::Read(target), before);
    V names = Names(dir.Path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].rfind(std::string(kTarget) + ".~", 0), 0u) << names[1];

    EXPECT_TRUE(w.pfnSave(target, "v2"));
    EXPECT_TRUE(w.pfnHolds(target, "v2"));
    EXPECT_EQ(Names(dir.Path()), V{kTarget});
}

struct FaultCase {
    const Writer* pWriter;
    const char* pszFault;
    void (*pfnRun)(const Writer& w, ScratchDir& dir);
};

void PrintTo(const FaultCase& c, std::ostream* pOut) {
    *pOut << c.pWriter->pszName << "_" << c.pszFault;
}

class SettingsFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(SettingsFaults, FilesOnDiskAreAsTheCaseSays) {
    ScratchDir dir;
    ASSERT_FALSE(dir.Path().empty());
    GetParam().pfnRun(*GetParam().pWriter, dir);
}

const FaultCase kFaultCases[] = {
    {&kIni, "PlantedLink", PlantedLink},
    {&kXml, "PlantedLink", PlantedLink},
    {&kId, "PlantedLink", PlantedLink},
    {&kIni, "ReadOnlyTarget", ReadOnlyTarget},
    {&kXml, "ReadOnlyTarget", ReadOnlyTarget},
    {&kId, "ReadOnlyTarget", ReadOnlyTarget},
    {&kIni, "TooLongPath", TooLongPath},
    {&kXml, "TooLongPath", TooLongPath},
    {&kId, "TooLongPath", TooLongPath},
    {&kIni, "SameSecondChange", SameSecondChange},
    {&kIni, "FullDiskThenSpace", FullDiskThenSpace},
    {&kXml, "FullDiskThenSpace", FullDiskThenSpace},
    {&kId, "FullDiskThenSpace", FullDiskThenSpace},
    {&kIni, "KilledThenSavedAgain", KilledThenSavedAgain},
    {&kXml, "KilledThenSavedAgain", KilledThenSavedAgain},
    {&kId, "KilledThenSavedAgain", KilledThenSavedAgain},
};

INSTANTIATE_TEST_SUITE_P(Writers, SettingsFaults, testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.pWriter->pszName) + "_" +
                                    info.param.pszFault;
                         });

mode_t Mode(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(SettingsModes, NewFoldersAndFilesAreTheUsersAloneUnderAPermissiveUmask) {
    ScratchDir dir;
    mode_t nOldMask = umask(0);
    std::string saved[4] = {clibGetSharedDir(), clibGetUsersDir(), clibGetRegistryDir(),
                            clibGetTempDir()};
    clibSetSharedDir((dir / "data/app/.shared/").c_str());
    clibSetUsersDir((dir / "data/app/.users/").c_str());
    clibSetRegistryDir((dir / "reg").c_str());
    clibSetTempDir(dir.Path().c_str());
    clibCreateGlobalDirs();
    for (const char* folder : {"data", "data/app", "data/app/.shared", "data/app/.users", "reg"})
        EXPECT_EQ(Mode(dir / folder), 0700u) << folder;

    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", (dir / "new.ini").c_str()));
    WritePrivateProfileString("S", nullptr, nullptr, (dir / "empty.ini").c_str());
    CXML xml("cfg", 936);
    ASSERT_TRUE(xml.SaveToFile((dir / "new.xml").c_str(), nullptr, 936, 65001));
    ASSERT_TRUE(xml.SaveToFile((dir / "key.xml").c_str(), "key", 936, 65001));
    char szId[64];
    ASSERT_TRUE(clibLoadOrCreateGuid((dir / "id.dat").c_str(), FALSE, "", nullptr, "key", szId,
                                     sizeof(szId), nullptr));
    clibLogFile("entry\r\n");
    IXSetLogEnabled(1);
    IXLogToFile("entry\n");
    IXSetLogEnabled(0);
    std::string logs = dir / ("SafeVCRT-" + std::to_string(geteuid()));
    EXPECT_EQ(Mode(logs), 0700u);
    for (const std::string& file :
         {dir / "new.ini", dir / "empty.ini", dir / "new.xml", dir / "key.xml", dir / "id.dat",
          logs + "/SafeVCRT.log", logs + "/WTCOMM.LOG"}) {
        EXPECT_EQ(Mode(file), 0600u) << file;
    }

    for (const std::string& file : {dir / "new.ini", dir / "empty.ini"})
        WritePrivateProfileString(nullptr, nullptr, nullptr, file.c_str());
    clibSetSharedDir(saved[0].c_str());
    clibSetUsersDir(saved[1].c_str());
    clibSetRegistryDir(saved[2].c_str());
    clibSetTempDir(saved[3].c_str());
    umask(nOldMask);
}

}  // namespace
