// Plug-in libraries: copies of the fixture plug-in in scratch program
// folders, opened through the page factory and the loader.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/ScratchDir.h"
#include "ui/config/QimItemInfo.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/QimDylibLoader.h"
#include "ui/shell/sdk/QimEmptyPages.h"
#include "ui/shell/sdk/QimPageItem.h"

using platform::CValue;

namespace {

// Write permission belongs to the owner alone in both modes. The refusal test below loosens them
// to 0775 and 0777 to get its "writable by group or others" rows.
constexpr mode_t kFolderMode = 0755;
constexpr mode_t kLibraryMode = 0755;
// ExitClosesInLoadOrder puts a file path in this variable, and the libraries closed meanwhile
// leave one line each in that file.
constexpr const char* kUnloadLogVariable = "QIM_TEST_PLUGIN_UNLOAD_LOG";

// Builds the page item in the form CreatePage takes: dylibname picks the library, itemID is what
// the library is asked to name a class for, and runTag goes along for the page.
CValue DylibItem(const std::string& dylibname, const std::string& itemID,
                 const std::string& runTag = "") {
    QimItemInfo info;
    info.setTemplateName("Dylib");
    info.setDylibname(dylibname);
    info.setItemID(itemID);
    info.setRunTag(runTag);
    return qimitem::ToValue(info);
}

// A program folder below a scratch folder, with its "dynalib" folder.
class ProgramFolder {
public:
    explicit ProgramFolder(const std::string& path) : m_path(path) {
        // Makes missing parent folders too. The chmod calls then fix the modes exactly, because
        // the process umask decides what a new folder starts with.
        std::filesystem::create_directories(m_path + "/dynalib");
        chmod(m_path.c_str(), kFolderMode);
        chmod((m_path + "/dynalib").c_str(), kFolderMode);
    }
    const std::string& Path() const { return m_path; }
    std::string Library(const std::string& name) const {
        return m_path + "/dynalib/" + name + ".so";
    }
    // A copy of the fixture as dynalib/<name>.so.
    void AddLibrary(const std::string& name, mode_t mode = kLibraryMode) const {
        // Each name gets a real copy, not a link: the dynamic loader takes paths leading to one
        // inode as the same library, and a link out of the folder is refused anyway.
        std::filesystem::copy_file(QIM_TEST_PLUGIN, Library(name),
                                   std::filesystem::copy_options::overwrite_existing);
        // Must follow the copy, which brings the source file's permissions along and would undo an
        // earlier chmod.
        chmod(Library(name).c_str(), mode);
    }

private:
    std::string m_path;
};

class DylibTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no case builds folders on
        // an empty scratch path.
        ASSERT_FALSE(m_scratch.Path().empty());
        // Needed by the "plugin_info" item, whose provider answers with a class of the program and
        // not of the library.
        RegisterEmptyPageClasses();
    }

    std::unique_ptr<QimAppDelegate> MakeDelegate(const ProgramFolder& folder) {
        // Every delegate starts with no library loaded, so cases and table rows don't see each
        // other's loads.
        return std::make_unique<QimAppDelegate>(
            QimAppDelegateConfig{{"1.0.0", 1, ""}, folder.Path(), "", {}});
    }

    ScratchDir m_scratch;
};

TEST_F(DylibTest, PagesComeFromTheNameProviderAndALibraryLoadsOnce) {
    ProgramFolder folder(m_scratch / "program");
    folder.AddLibrary("qimplug");
    auto pDelegate = MakeDelegate(folder);
    // Asking for a class name doesn't load anything: before the first CreatePage there is no
    // provider to answer.
    EXPECT_EQ(pDelegate->GetDylib_ClassName("plugin_page"), "");

    {
        // The inner block ends the pages' lives before ExitDylib. Their code sits in the library,
        // so releasing one after the close would call unmapped code.
        tk::TRef<tk::CViewController> pFirst =
            pDelegate->CreatePage(DylibItem("qimplug", "plugin_page"), CValue());
        tk::TRef<tk::CViewController> pSecond =
            pDelegate->CreatePage(DylibItem("qimplug", "plugin_page"), CValue::Dictionary());
        ASSERT_EQ(pDelegate->dylibLoader().m_dylibarr().size(), 1u);
        EXPECT_EQ(pDelegate->dylibLoader().m_dylibarr()[0].libname, "qimplug");
        for (tk::CViewController* pPage : {pFirst.get(), pSecond.get()}) {
            auto* pBase = dynamic_cast<QimMacBaseViewController*>(pPage);
            ASSERT_NE(pBase, nullptr);
            EXPECT_EQ(pBase->ClassName(), "QimTestPluginPage");
            // A count of 1 means the caller's reference is the sole one; a reference kept
            // elsewhere would carry the page past the close below.
            EXPECT_EQ(pPage->RefCount(), 1);
        }
        EXPECT_FALSE(pFirst == pSecond);
        // The second argument of CreatePage reaches the page unchanged in kind: the first got a
        // null value, the second a dictionary.
        EXPECT_TRUE(dynamic_cast<QimMacBaseViewController*>(pFirst.get())->GetParam().IsNull());
        EXPECT_TRUE(
            dynamic_cast<QimMacBaseViewController*>(pSecond.get())->GetParam().IsDictionary());

        // A provider's answer naming a program class, one naming no class,
        // and no answer.
        tk::TRef<tk::CViewController> pInfo =
            pDelegate->CreatePage(DylibItem("qimplug", "plugin_info", "5;1"), CValue());
        auto* pCombo = dynamic_cast<IQimGgInfoComboPage*>(pInfo.get());
        ASSERT_NE(pCombo, nullptr);
        // The 5 is the leading field of the run tag "5;1".
        EXPECT_EQ(pCombo->GetGgMode(), 5);
        EXPECT_EQ(pDelegate->CreatePage(DylibItem("qimplug", "plugin_missing"), CValue()), nullptr);
        EXPECT_EQ(pDelegate->CreatePage(DylibItem("qimplug", "unknown"), CValue()), nullptr);
        // Five pages were asked of "qimplug", two of them in vain, and the list still has its
        // single entry.
        EXPECT_EQ(pDelegate->dylibLoader().m_dylibarr().size(), 1u);
    }
    // The plug-in's pages are gone: closing it takes its registrations.
    pDelegate->ExitDylib();
    EXPECT_TRUE(pDelegate->dylibLoader().m_dylibarr().empty());
    EXPECT_EQ(pDelegate->GetDylib_ClassName("plugin_page"), "");
    // This table is shared by the process, not owned by the delegate, so an entry left behind
    // would point into a closed library.
    EXPECT_EQ(QimPageClassTable::Shared().Create("QimTestPluginPage", QimPageInit{}), nullptr);

    // Opened again, it registers anew.
    EXPECT_NE(pDelegate->CreatePage(DylibItem("qimplug", "plugin_page"), CValue()), nullptr);
}

TEST_F(DylibTest, AFailedLoadIsTriedAgain) {
    ProgramFolder folder(m_scratch / "program");
    auto pDelegate = MakeDelegate(folder);
    testing::internal::CaptureStderr();
    // The file doesn't exist yet. Capturing stderr only keeps the expected complaint out of the
    // test output.
    EXPECT_FALSE(pDelegate->LoadDylib("late"));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(pDelegate->dylibLoader().m_dylibarr().empty());
    folder.AddLibrary("late");
    // Same delegate and same name as the failed call, so this passes only if the failure wasn't
    // remembered.
    EXPECT_TRUE(pDelegate->LoadDylib("late"));
    EXPECT_EQ(pDelegate->GetDylib_ClassName("plugin_page"), "QimTestPluginPage");
}

// Libraries from anywhere but the program's own dynalib folder, or that
// others could have changed, are never opened.
TEST_F(DylibTest, RefusesLibrariesOutsideTheProgramFolderOrWritableByOthers) {
    ProgramFolder good(m_scratch / "good");
    good.AddLibrary("qimplug");
    ProgramFolder groupWritable(m_scratch / "groupw");
    groupWritable.AddLibrary("qimplug", 0775);
    ProgramFolder openFolder(m_scratch / "openfolder");
    openFolder.AddLibrary("qimplug");
    // Comes after the constructor, which set the folder to 0755. The library file itself keeps its
    // good mode, so the folder alone causes the refusal.
    chmod((openFolder.Path() + "/dynalib").c_str(), 0777);
    ProgramFolder linked(m_scratch / "linked");
    // The link's target would load from its own folder; here it counts as outside, since what
    // matters is where the path really leads.
    ASSERT_EQ(symlink(good.Library("qimplug").c_str(), linked.Library("qimplug").c_str()), 0);
    ProgramFolder linkedFolder(m_scratch / "linkedfolder");
    // The constructor's empty folder has to go first, as symlink fails on an existing name.
    std::filesystem::remove(linkedFolder.Path() + "/dynalib");
    ASSERT_EQ(
        symlink((good.Path() + "/dynalib").c_str(), (linkedFolder.Path() + "/dynalib").c_str()), 0);
    ProgramFolder missing(m_scratch / "missing");

    struct Row {
        const ProgramFolder* pFolder;
        std::string name;
        const char* pszReason;
        std::string logged;
    };
    // The length 9 keeps the embedded NUL: 7 letters, the NUL and "x". Without it the name would
    // end at "qimplug" and load. In the logged column a backslash becomes \x5c and a newline \x0a.
    const Row rows[] = {
        {&good, "../good/dynalib/qimplug", "path separator", "\"../good/dynalib/qimplug\""},
        {&good, "..", "not a file name", "\"..\""},
        {&good, ".", "not a file name", "\".\""},
        {&good, "qim..plug", "name holds", "\"qim..plug\""},
        {&good, "", "empty name", "\"\""},
        {&good, "qim\\plug", "path separator", "\"qim\\x5cplug\""},
        {&good, std::string("qim\nplug"), "control character", "\"qim\\x0aplug\""},
        {&good, std::string("qimplug\0x", 9), "control character", "\"qimplug\\x00x\""},
        {&groupWritable, "qimplug", "writable by group or others", "\"qimplug\""},
        {&openFolder, "qimplug", "writable by group or others", "\"qimplug\""},
        {&linked, "qimplug", "outside the program folder", "\"qimplug\""},
        {&linkedFolder, "qimplug", "outside the program folder", "\"qimplug\""},
        {&missing, "qimplug", "missing", "\"qimplug\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pFolder->Path() + " " + row.name);
        auto pDelegate = MakeDelegate(*row.pFolder);
        testing::internal::CaptureStderr();
        tk::TRef<tk::CViewController> pPage =
            pDelegate->CreatePage(DylibItem(row.name, "plugin_page"), CValue());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(pPage, nullptr);
        EXPECT_TRUE(pDelegate->dylibLoader().m_dylibarr().empty());
        // One refusal gives one line. The name with a newline would make it two if it were logged
        // raw.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("plug-in library"), std::string::npos) << log;
        // The name as asked for, control characters escaped.
        EXPECT_NE(log.find(row.logged), std::string::npos) << log;
        EXPECT_NE(log.find(row.pszReason), std::string::npos) << log;
        EXPECT_EQ(pDelegate->GetDylib_ClassName("plugin_page"), "");
    }
    // The good folder itself loads.
    auto pDelegate = MakeDelegate(good);
    // The control case: the same call succeeds on a proper folder, so the rows failed for their
    // own reasons.
    EXPECT_TRUE(pDelegate->LoadDylib("qimplug"));
}

TEST_F(DylibTest, ExitClosesInLoadOrder) {
    ProgramFolder folder(m_scratch / "program");
    folder.AddLibrary("alpha");
    folder.AddLibrary("beta");
    const std::string unloadLog = m_scratch / "unloaded.txt";
    setenv(kUnloadLogVariable, unloadLog.c_str(), 1);
    auto pDelegate = MakeDelegate(folder);
    // Termination with nothing loaded does nothing.
    pDelegate->ExitDylib();
    EXPECT_TRUE(pDelegate->dylibLoader().m_dylibarr().empty());

    // "beta" goes first so that load order differs from alphabetical order and the log can tell
    // them apart.
    ASSERT_TRUE(pDelegate->LoadDylib("beta"));
    ASSERT_TRUE(pDelegate->LoadDylib("alpha"));
    ASSERT_EQ(pDelegate->dylibLoader().m_dylibarr().size(), 2u);
    EXPECT_EQ(pDelegate->dylibLoader().m_dylibarr()[0].libname, "beta");
    EXPECT_EQ(pDelegate->dylibLoader().m_dylibarr()[1].libname, "alpha");
    pDelegate->ExitDylib();
    // The environment outlasts this case, so the path of its scratch file is taken out again.
    setenv(kUnloadLogVariable, "", 1);
    EXPECT_TRUE(pDelegate->dylibLoader().m_dylibarr().empty());
    // The lines were written while ExitDylib ran: the library loaded first was closed first.
    EXPECT_EQ(ScratchDir::Read(unloadLog), "beta.so\nalpha.so\n");
    EXPECT_EQ(pDelegate->GetDylib_ClassName("plugin_page"), "");
}

TEST(DylibLoaderTest, DefaultsToTheExecutablesFolder) {
    QimDylibLoader loader("");
    char szExe[4096];
    // readlink adds no terminating NUL, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", szExe, sizeof(szExe) - 1);
    ASSERT_GT(n, 0);
    std::string exe(szExe, static_cast<size_t>(n));
    // Everything before the last slash: "/a/b/test" gives "/a/b".
    EXPECT_EQ(loader.ProgramFolder(), exe.substr(0, exe.rfind('/')));
    // A given folder loses its trailing slash, so both ways yield the same form.
    QimDylibLoader trailing("/opt/qim/");
    EXPECT_EQ(trailing.ProgramFolder(), "/opt/qim");
}

}  // namespace
