// The data maintenance dialog through the headless backend: every message
// of its actions, the archives it writes (read back by python3's zipfile),
// restores from good, hostile and damaged archives (made by python3's
// zipfile), the choosers and the window.
#include "ui/config/datatool/CDataToolViewController.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/clib/Unzip.h"
#include "platform/Clock.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/SavePanel.h"
#include "tests/formula/EngineFixture.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchHome.h"
#include "ui/config/IZxgBridge.h"
#include "ui/util/QimUtil.h"

namespace {

// The shell's service object: the own-stock folder the bridge names, and
// the hub's formula reload.
class Services : public IConfigServices, public IZxgBridge {
public:
    platform::CValue OperateZXG(const platform::CValue&) override { return {}; }
    std::string GetZxgPath() override { return folder; }
    bool ReloadGs() override {
        // Counted so that a test can tell a restore that went on to the formula reload from one
        // that stopped earlier.
        ++nReloads;
        return true;
    }
    // Public and changeable, so a test can point the dialog at another folder between two
    // restores.
    std::string folder;
    int nReloads = 0;
};

// Gives the same wall time at each call. WaitUntil returns at once without testing its condition,
// so this clock suits code that reads the time but not code that waits on it.
class FixedClock : public platform::IClock {
public:
    explicit FixedClock(int64_t nWall) : m_nWall(nWall) {}
    double Now() const override { return 0; }
    int64_t WallSeconds() const override { return m_nWall; }
    int64_t WallMs() const override { return m_nWall * 1000; }
    void WaitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, double,
                   const std::function<bool()>&) override {}

private:
    int64_t m_nWall;
};

// Runs python3 with the script; its standard output.
std::string Python(const std::string& script, const ScratchDir& dir) {
    // The script goes through a file, so its quotes and line breaks need no shell escaping. Both
    // names are reused, and each run overwrites the one before.
    const std::string file = dir / "script.py";
    const std::string out = dir / "script.out";
    EXPECT_TRUE(ScratchDir::Write(file, script));
    // A Python assert or exception ends the script with a non-zero status, so it fails the C++
    // test here.
    EXPECT_EQ(std::system(("/usr/bin/python3 " + file + " > " + out).c_str()), 0);
    return ScratchDir::Read(out);
}

// Each test gets its own scratch home, services and dialog. The dialog reaches the services by two
// ways: the bridge passed to its constructor and the hub set in SetUp. Alerts are read back
// through LastAlert, so no test has to answer one.
class DataToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // File names made by the choosers contain the local time. UTC makes them the same on every
        // machine, and tzset makes the C library take up the changed variable.
        m_home.Set("TZ", "UTC");
        tzset();
        m_services.folder = m_home / "zxg";
        ASSERT_EQ(mkdir(m_services.folder.c_str(), 0700), 0);
        m_documents = QimUtil::GetAppDocumentsPath();
        ASSERT_FALSE(m_documents.empty());
        // The documents folder may lie several levels below the scratch home. The -p option makes
        // the missing parents too, which a plain mkdir call would not.
        std::system(("mkdir -p '" + m_documents + "'").c_str());
        m_dialog->setM_window(m_runner.get());
        IConfigServices::SetHub(&m_services);
        // The callback captures the fixture, so its token is kept and TearDown removes it before
        // the fixture goes.
        m_nToken = tk::CNotificationCenter::Default().AddObserver(
            this, "RESTOREZXG", nullptr, [this](const tk::CNotification&) { ++m_nRestored; });
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().Remove(m_nToken);
        IConfigServices::SetHub(nullptr);
        // A responder set by a test may capture that test's local variables, so it must not stay
        // in place after the test.
        tk::SetFilePanelResponder(nullptr);
        if (m_runner->myWindow()->IsVisible()) m_runner->CloseWindow();
        tzset();
    }
    std::string Zxg(const std::string& name) const { return m_services.folder + "/" + name; }
    std::string Alerted() const {
        // Without an alert this gives an empty text and Style gives -1, so a missing alert fails
        // the comparison instead of crashing it.
        return m_dialog->LastAlert() ? m_dialog->LastAlert()->InformativeText() : "";
    }
    int Style() const { return m_dialog->LastAlert() ? m_dialog->LastAlert()->AlertStyle() : -1; }
    // Makes an archive with python3's zipfile; the script's body gets z.
    std::string MakeZip(const std::string& name, const std::string& body) {
        // The body writes entries through the open z. The close call matters, because zipfile
        // writes the central directory there, and without it the file is no readable archive.
        const std::string path = m_home / name;
        Python("import zipfile\nz = zipfile.ZipFile('" + path + "', 'w', zipfile.ZIP_DEFLATED)\n" +
                   body + "z.close()\n",
               m_scratch);
        return path;
    }

    // Members are built in this order and destroyed in reverse. The loop, the headless scope and
    // the scratch home must therefore stay above the window controller and the dialog, and
    // m_services above the dialog that receives its address.
    FakeMainLoop m_loop;
    HeadlessScope m_headless;
    ScratchHome m_home;
    ScratchDir m_scratch;
    Services m_services;
    std::string m_documents;
    tk::TRef<QimWindowController> m_runner = tk::MakeRef<QimWindowController>(nullptr);
    tk::TRef<CDataToolViewController> m_dialog = tk::MakeRef<CDataToolViewController>(&m_services);
    uint64_t m_nToken = 0;
    int m_nRestored = 0;
};

TEST_F(DataToolTest, ShowingPutsTheDialogInTheRunnersWindowWithoutBlocking) {
    m_dialog->ShowDatatoolView();
    tk::CWindow* pWindow = m_runner->myWindow();
    EXPECT_TRUE(pWindow->IsVisible());
    EXPECT_EQ(pWindow->Title(), "数据维护");
    EXPECT_EQ(pWindow->ContentRect().size.width, 510);
    EXPECT_EQ(pWindow->ContentRect().size.height, 340);
    EXPECT_EQ(pWindow->ContentView(), m_dialog->view());
    EXPECT_EQ(m_runner->m_delegate(), m_dialog.get());
    // The call has to return with the window still open, or the lines after it could not run.
    EXPECT_FALSE(m_runner->IsModal());

    for (tk::CTextField* p :
         {m_dialog->m_zxg_backupPath_ctl(), m_dialog->m_zxg_restorePath_ctl(),
          m_dialog->m_usergs_backupPath_ctl(), m_dialog->m_usergs_restorePath_ctl()})
        p->SetStringValue("/some/path");
    // Goes through the button's action rather than a direct call, so the wiring of the button is
    // checked along with the clearing of all four fields.
    m_dialog->m_cancel_bt()->SendAction();
    EXPECT_FALSE(pWindow->IsVisible());
    EXPECT_EQ(m_dialog->m_zxg_backupPath_ctl()->StringValue(), "");
    EXPECT_EQ(m_dialog->m_zxg_restorePath_ctl()->StringValue(), "");
    EXPECT_EQ(m_dialog->m_usergs_backupPath_ctl()->StringValue(), "");
    EXPECT_EQ(m_dialog->m_usergs_restorePath_ctl()->StringValue(), "");
}

TEST_F(DataToolTest, TheDialogFollowsItsWindowAndItsButtonsOutliveIt) {
    m_dialog->ShowDatatoolView();
    tk::CWindow* pWindow = m_runner->myWindow();
    EXPECT_TRUE(m_dialog->IsAppeared());
    EXPECT_EQ(m_dialog->view()->NextResponder(), m_dialog.get());
    tk::CEvent esc;
    esc.nType = tk::kEventKeyDown;
    esc.nKeyCode = tk::kKeyEscape;
    // Closes the window without the Cancel button, so the dialog has to learn of it from the
    // window for IsAppeared to turn false.
    pWindow->SendEvent(esc);
    EXPECT_FALSE(pWindow->IsVisible());
    EXPECT_FALSE(m_dialog->IsAppeared());

    // The dialog goes while its view shows: the view's buttons reach
    // nothing, and the window closes without telling it.
    m_dialog->ShowDatatoolView();
    // This reference keeps the button alive after m_dialog is dropped. The action is then sent
    // from a live control whose dialog is gone, and the window must stay open until Escape closes
    // it.
    tk::TRef<tk::CButton> cancel = m_dialog->m_cancel_bt();
    m_dialog = nullptr;
    cancel->SendAction();
    EXPECT_TRUE(pWindow->IsVisible());
    pWindow->SendEvent(esc);
    EXPECT_FALSE(pWindow->IsVisible());
}

TEST_F(DataToolTest, EveryActionsMessages) {
    m_dialog->ShowDatatoolView();
    // The folder "none" is never made. As a backup target the path cannot be created, and as a
    // restore source it names no file.
    const std::string missingFolder = m_home / "none/x.zip";
    const std::string aFolder = m_home / "zxg";
    const std::string good = m_home / "good.zip";
    // Serves both kinds of restore. It has no PriGS.dat, and the formula restore is still expected
    // to report success.
    const std::string archive = MakeZip("in.zip", "z.writestr('1.blk', '1600000\\r\\n')\n");
    const int kWarn = tk::kAlertStyleWarning;
    const int kInfo = tk::kAlertStyleInformational;
    // One row is one press of a button: fnSetUp puts the files in place, path goes into the field,
    // fn runs, and the alert and field are compared. The field is cleared after a success and
    // keeps its path after a failure, so the user can correct it.
    struct Row {
        const char* pszName;
        std::function<void()> fnSetUp;
        tk::CTextField* pField;
        std::string path;
        void (CDataToolViewController::*fn)();
        int nStyle;
        std::string text;
        std::string after;  // the field afterwards
    };
    auto d = m_dialog.get();
    // The result of remove is ignored, since the file may already be absent.
    auto noFormula = [this] { std::remove((m_documents + "PriGS.dat").c_str()); };
    auto formula = [this] { ASSERT_TRUE(ScratchDir::Write(m_documents + "PriGS.dat", "gs")); };
    auto noLists = [this] { std::remove(Zxg("1.blk").c_str()); };
    auto lists = [this] { ASSERT_TRUE(ScratchDir::Write(Zxg("1.blk"), "1600000\r\n")); };
    // The rows share one home, so each sets up its own files again and does not rely on what the
    // row before left. Failure 1 is the message for an archive that cannot be created; failure 2,
    // in the next test, is for one whose writing breaks off.
    const std::vector<Row> rows = {
        {"zxg backup, no path", lists, d->m_zxg_backupPath_ctl(), "",
         &CDataToolViewController::OnZxgBackUp, kWarn, "请选择自选股备份目录!", ""},
        {"zxg backup, no lists", noLists, d->m_zxg_backupPath_ctl(), good,
         &CDataToolViewController::OnZxgBackUp, kWarn, "请先添加自选股再备份!", good},
        {"zxg backup, missing folder", lists, d->m_zxg_backupPath_ctl(), missingFolder,
         &CDataToolViewController::OnZxgBackUp, kWarn, "自选股备份失败1!\r" + missingFolder,
         missingFolder},
        {"zxg backup", lists, d->m_zxg_backupPath_ctl(), good,
         &CDataToolViewController::OnZxgBackUp, kInfo, "自选股备份成功!\r" + good, ""},
        {"zxg restore, no path", lists, d->m_zxg_restorePath_ctl(), "",
         &CDataToolViewController::OnZxgRestore, kWarn, "请选择要恢复的自选股备份文件!", ""},
        {"zxg restore, a folder", lists, d->m_zxg_restorePath_ctl(), aFolder,
         &CDataToolViewController::OnZxgRestore, kWarn, "请选择要恢复的自选股备份文件!\r" + aFolder,
         aFolder},
        {"zxg restore", lists, d->m_zxg_restorePath_ctl(), archive,
         &CDataToolViewController::OnZxgRestore, kInfo, "自选股恢复成功!\r" + archive, ""},
        {"gs backup, no path", formula, d->m_usergs_backupPath_ctl(), "",
         &CDataToolViewController::OnusergsBackUp, kWarn, "请选择用户公式备份目录!", ""},
        {"gs backup, no formulas", noFormula, d->m_usergs_backupPath_ctl(), good,
         &CDataToolViewController::OnusergsBackUp, kWarn, "请先添加用户公式再备份!", good},
        {"gs backup, missing folder", formula, d->m_usergs_backupPath_ctl(), missingFolder,
         &CDataToolViewController::OnusergsBackUp, kWarn, "用户公式备份失败1!\r" + missingFolder,
         missingFolder},
        {"gs backup", formula, d->m_usergs_backupPath_ctl(), good,
         &CDataToolViewController::OnusergsBackUp, kInfo, "用户公式备份成功!\r" + good, ""},
        {"gs restore, no path", formula, d->m_usergs_restorePath_ctl(), "",
         &CDataToolViewController::OnusergsRestore, kWarn, "请选择要恢复的用户公式备份文件!", ""},
        {"gs restore, no file", formula, d->m_usergs_restorePath_ctl(), missingFolder,
         &CDataToolViewController::OnusergsRestore, kWarn,
         "请选择要恢复的用户公式备份文件!\r" + missingFolder, missingFolder},
        {"gs restore", formula, d->m_usergs_restorePath_ctl(), archive,
         &CDataToolViewController::OnusergsRestore, kInfo, "用户公式恢复成功!\r" + archive, ""},
    };
    for (const Row& row : rows) {
        row.fnSetUp();
        row.pField->SetStringValue(row.path);
        (m_dialog.get()->*row.fn)();
        EXPECT_EQ(Style(), row.nStyle) << row.pszName;
        EXPECT_EQ(Alerted(), row.text) << row.pszName;
        EXPECT_EQ(m_dialog->LastAlert()->MessageText(), "提示") << row.pszName;
        ASSERT_EQ(m_dialog->LastAlert()->Buttons().size(), 1u);
        EXPECT_EQ(m_dialog->LastAlert()->Buttons()[0]->Title(), "确定");
        // The action has returned while its alert still hangs on the window as a sheet, which
        // shows that the alert does not block.
        EXPECT_EQ(m_runner->myWindow()->AttachedSheet(), m_dialog->LastAlert()->Window());
        EXPECT_EQ(row.pField->StringValue(), row.after) << row.pszName;
    }
    EXPECT_FALSE(ScratchDir::Exists(missingFolder));
    // Of the fourteen rows one own-stock restore and one formula restore succeed, so one
    // notification and one reload are expected. Backups and refused restores must cause neither.
    EXPECT_EQ(m_nRestored, 1);
    EXPECT_EQ(m_services.nReloads, 1);
}

TEST_F(DataToolTest, TheOwnStockBackupHoldsTheListFilesFlatAndDeflated) {
    // Nothing to archive: no archive.
    const std::string empty = m_home / "empty.zip";
    // A file that is no list does not count: with notes.txt alone in the folder, the backup is
    // refused as if it were empty.
    ASSERT_TRUE(ScratchDir::Write(Zxg("notes.txt"), "n"));
    m_dialog->m_zxg_backupPath_ctl()->SetStringValue(empty);
    m_dialog->OnZxgBackUp();
    EXPECT_EQ(Alerted(), "请先添加自选股再备份!");
    EXPECT_FALSE(ScratchDir::Exists(empty));

    // Three of these six names belong in the archive. "a.blk.blk" has a dot too many, and the
    // capitals of "BLOCKNEW.CFG" do not match. Each file holds its own name and 300 more bytes, so
    // "1.blk" must come back with 5 + 300 = 305 and "blocknew.cfg" with 12 + 300 = 312.
    for (const char* psz :
         {"blocknew.cfg", "1.blk", "1.blkdict", "a.blk.blk", "BLOCKNEW.CFG", "notes.txt"})
        ASSERT_TRUE(ScratchDir::Write(Zxg(psz), std::string(psz) + std::string(300, 'x')));
    // A folder whose name looks like a list must be passed over.
    ASSERT_EQ(mkdir(Zxg("x.blk").c_str(), 0700), 0);
    const std::string path = m_home / "out.zip";
    m_dialog->m_zxg_backupPath_ctl()->SetStringValue(path);
    m_dialog->OnZxgBackUp();
    EXPECT_EQ(Alerted(), "自选股备份成功!\r" + path);
    // testzip reads every entry and checks its checksum. The entries are sorted by name, so the
    // comparison does not depend on the order in which they were archived.
    const std::string listing = Python(
        "import zipfile\nz = zipfile.ZipFile('" + path +
            "')\nassert z.testzip() is None\n"
            "for i in sorted(z.infolist(), key=lambda i: i.filename):\n"
            "    print(i.filename, i.compress_type == zipfile.ZIP_DEFLATED, len(z.read(i)))\n",
        m_scratch);
    EXPECT_EQ(listing, "1.blk True 305\n1.blkdict True 309\nblocknew.cfg True 312\n");

    // A failed backup over an existing archive leaves it byte for byte and
    // leaves no partial file beside it.
    const std::string before = ScratchDir::Read(path);
    // The bytes must not compress well: 200000 equal bytes would deflate to far less than the
    // 4096-byte limit and the backup would succeed. The fixed seed gives the same bytes in each
    // run, and the top byte is taken because the low bits of such a generator repeat quickly.
    std::string noise(200000, '\0');
    uint32_t nSeed = 1;
    for (char& c : noise)
        c = static_cast<char>((nSeed = nSeed * 1103515245 + 12345) >> 24);
    ASSERT_TRUE(ScratchDir::Write(Zxg("big.blk"), noise));
    m_dialog->m_zxg_backupPath_ctl()->SetStringValue(path);
    {
        // The limit is held in this block alone, since the Python run below has to write files
        // again.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        m_dialog->OnZxgBackUp();
    }
    EXPECT_EQ(Alerted(), "自选股备份失败2!\r" + path);
    EXPECT_EQ(ScratchDir::Read(path), before);
    EXPECT_EQ(Python("import os\nprint(sorted(os.listdir('" + m_home.Path() + "')))\n", m_scratch)
                  .find(".~"),
              std::string::npos);
}

TEST_F(DataToolTest, RestoresReplaceOnlyAfterACompleteExtraction) {
    ASSERT_TRUE(ScratchDir::Write(Zxg("blocknew.cfg"), "old groups"));
    ASSERT_TRUE(ScratchDir::Write(Zxg("2.blk"), "old list"));
    ASSERT_TRUE(ScratchDir::Write(m_documents + "PriGS.dat", "old formulas"));
    // Three entries are allowed, so the "too many" archive with its four is refused. The setting
    // outlasts the call and is put back after the loop.
    clibSetUnzipLimits(3, 0);
    // Each archive begins with a harmless 1.blk. A restore that wrote entries straight into place
    // would already have changed the folder before it met the bad one.
    const std::vector<std::pair<const char*, std::string>> hostile = {
        {"parent", "z.writestr('1.blk', 'a')\nz.writestr('../x', 'b')\n"},
        {"absolute", "z.writestr('1.blk', 'a')\nz.writestr('/abs/x', 'b')\n"},
        {"too many", "for n in range(4):\n    z.writestr('%d.blk' % n, 'a')\n"},
    };
    std::vector<std::string> archives;
    for (const auto& [name, body] : hostile)
        archives.push_back(MakeZip(std::string(name) + ".zip", body));
    // A damaged central directory.
    const std::string damaged = MakeZip("damaged.zip", "z.writestr('1.blk', 'a' * 100)\n");
    std::string bytes = ScratchDir::Read(damaged);
    // The end record of a zip without a comment takes the last 22 bytes, so the eight bytes from
    // size - 30 are the tail of the single directory entry. They cover most of its local header
    // offset and the five letters of "1.blk".
    bytes.replace(bytes.size() - 30, 8, "\xff\xff\xff\xff\xff\xff\xff\xff");
    ASSERT_TRUE(ScratchDir::Write(damaged, bytes));
    archives.push_back(damaged);

    for (const std::string& archive : archives) {
        m_dialog->m_zxg_restorePath_ctl()->SetStringValue(archive);
        m_dialog->OnZxgRestore();
        EXPECT_EQ(Alerted(), "自选股恢复失败!\r" + archive);
        EXPECT_EQ(Style(), tk::kAlertStyleWarning);
        m_dialog->m_usergs_restorePath_ctl()->SetStringValue(archive);
        m_dialog->OnusergsRestore();
        EXPECT_EQ(Alerted(), "用户公式恢复失败!\r" + archive);
        EXPECT_EQ(m_dialog->m_usergs_restorePath_ctl()->StringValue(), archive);
        EXPECT_EQ(ScratchDir::Read(Zxg("blocknew.cfg")), "old groups") << archive;
        EXPECT_EQ(ScratchDir::Read(Zxg("2.blk")), "old list") << archive;
        EXPECT_EQ(ScratchDir::Read(m_documents + "PriGS.dat"), "old formulas") << archive;
    }
    clibSetUnzipLimits(0, 0);
    // Unpacked straight into the zxg folder, "../x" would land here.
    EXPECT_FALSE(ScratchDir::Exists(m_home / "x"));
    EXPECT_FALSE(ScratchDir::Exists("/abs/x"));
    EXPECT_EQ(m_nRestored, 0);
    EXPECT_EQ(m_services.nReloads, 0);
    // Nothing left beside the folders.
    EXPECT_EQ(Python("import os\nprint([n for n in os.listdir('" + m_home.Path() +
                         "') + os.listdir('" + m_documents + "') if '~' in n])\n",
                     m_scratch),
              "[]\n");

    // A good archive: lists it lacks go; formula files replace their
    // namesakes and others of the archive reach the documents folder.
    const std::string good =
        MakeZip("good.zip",
                "z.writestr('blocknew.cfg', 'new groups')\nz.writestr('PriGS.dat', 'new')\n"
                "z.writestr('notes.txt', 'n')\n");
    m_dialog->m_zxg_restorePath_ctl()->SetStringValue(good);
    m_dialog->OnZxgRestore();
    EXPECT_EQ(Alerted(), "自选股恢复成功!\r" + good);
    EXPECT_EQ(ScratchDir::Read(Zxg("blocknew.cfg")), "new groups");
    // The own-stock restore swaps the whole folder, so a list missing from the archive disappears.
    // The formula restore works file by file and leaves the other documents alone.
    EXPECT_FALSE(ScratchDir::Exists(Zxg("2.blk")));
    EXPECT_EQ(m_nRestored, 1);
    m_dialog->m_usergs_restorePath_ctl()->SetStringValue(good);
    m_dialog->OnusergsRestore();
    EXPECT_EQ(ScratchDir::Read(m_documents + "PriGS.dat"), "new");
    EXPECT_EQ(ScratchDir::Read(m_documents + "notes.txt"), "n");
    EXPECT_EQ(m_services.nReloads, 1);

    // An empty own-stock path or "/" is never removed.
    for (const char* psz : {"", "/"}) {
        // The folder is asked for again at each restore, so changing it here reaches the existing
        // dialog. The count staying at 1 below shows that neither refusal announced a restore.
        m_services.folder = psz;
        m_dialog->m_zxg_restorePath_ctl()->SetStringValue(good);
        m_dialog->OnZxgRestore();
        EXPECT_EQ(Alerted(), "自选股恢复失败!\r" + good) << psz;
    }
    EXPECT_EQ(m_nRestored, 1);

    // A link entry arrives as a plain file holding the link's text.
    m_services.folder = m_home / "zxg";
    // System 3 marks the entry as made on Unix, where the upper 16 bits of external_attr hold the
    // file mode. The mode 0o120777 is that of a symbolic link, whose target is stored as the
    // entry's content.
    const std::string link = MakeZip("link.zip",
                                     "i = zipfile.ZipInfo('l.blk')\ni.create_system = 3\n"
                                     "i.external_attr = (0o120777 << 16)\n"
                                     "z.writestr(i, '/etc/passwd')\n");
    m_dialog->m_zxg_restorePath_ctl()->SetStringValue(link);
    m_dialog->OnZxgRestore();
    struct stat st {};
    // lstat looks at the entry itself. stat would follow a link to its target, also a regular
    // file, and the check below would pass wrongly.
    ASSERT_EQ(lstat(Zxg("l.blk").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ScratchDir::Read(Zxg("l.blk")), "/etc/passwd");
}

TEST_F(DataToolTest, ChoosersFillTheFieldsWithDatedNamesInTheCalendarYear) {
    // 30 December 2024 12:34:56 UTC, a day of the next year's first week.
    FixedClock clock(1735562096);
    // The clock is a local of this test, so the earlier one must be put back before the test ends.
    platform::IClock* pOld = platform::SetCurrentClock(&clock);
    std::vector<std::string> messages;
    std::string answer = m_home / "chosen";
    ASSERT_EQ(mkdir(answer.c_str(), 0700), 0);
    // Plays the user in each file panel. It refers to answer, so changing that string changes the
    // next reply, and an empty one means Cancel. The message is noted before that check, so
    // cancelled panels are recorded too.
    tk::SetFilePanelResponder([&](tk::CSavePanel& panel, std::vector<std::string>* pPaths) {
        messages.push_back(panel.Message() + "|" + panel.Prompt());
        if (answer.empty()) return false;
        pPaths->push_back(answer);
        return true;
    });
    m_dialog->OnZxgPathBrowse();
    // The name is built from year, month with day, and time. The year has to be the calendar's
    // 2024: a week-based year would already give 2025 on this day.
    EXPECT_EQ(m_dialog->m_zxg_backupPath_ctl()->StringValue(),
              answer + "/qimzxg_2024_1230_123456.zip");
    m_dialog->OnusergsPathBrowse();
    EXPECT_EQ(m_dialog->m_usergs_backupPath_ctl()->StringValue(),
              answer + "/qimusergs_2024_1230_123456.zip");
    // The archive choosers take zip files only.
    m_dialog->OnZxgPathBrowserestore();  // a folder: dropped, nothing set
    EXPECT_EQ(m_dialog->m_zxg_restorePath_ctl()->StringValue(), "");
    // Now a real zip file, which both archive choosers accept from the same responder.
    answer = MakeZip("pick.zip", "z.writestr('1.blk', '')\n");
    m_dialog->OnZxgPathBrowserestore();
    m_dialog->OnusergsPathBrowserestore();
    EXPECT_EQ(m_dialog->m_zxg_restorePath_ctl()->StringValue(), answer);
    EXPECT_EQ(m_dialog->m_usergs_restorePath_ctl()->StringValue(), answer);
    answer.clear();  // cancelled: nothing changes
    m_dialog->OnZxgPathBrowse();
    EXPECT_EQ(m_dialog->m_zxg_backupPath_ctl()->StringValue(),
              m_home / "chosen/qimzxg_2024_1230_123456.zip");
    platform::SetCurrentClock(pOld);
    // Six panels were opened, including the one whose folder was dropped and the one cancelled.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "请选择自选股备份路径|确 定", "请选择用户公式备份路径|确 定",
                            "请选择要恢复的自选股备份|确 定", "请选择要恢复的自选股备份|确 定",
                            "请选择要恢复的用户公式股备份|确 定", "请选择自选股备份路径|确 定"}));
}

}  // namespace

namespace {

// The hub as the dialog reaches it: ReloadGs is the engine's reload of the
// documents folder's user formula file.
class EngineHub : public IConfigServices {
public:
    // Keeps a plain pointer, so the engine must outlive the hub. The engine reports success as 1,
    // which becomes true here.
    explicit EngineHub(CMainCalcInterface* pEngine) : m_pEngine(pEngine) {}
    bool ReloadGs() override { return m_pEngine->ReloadFormulaFile() == 1; }

private:
    CMainCalcInterface* m_pEngine;
};

// Follows one formula through the whole round: saved to the file, backed up, deleted, restored,
// and found again by the running engine.
TEST_F(DataToolTest, ARestoredUserFormulaIsFoundAfterTheReload) {
    CMainCalcInterface engine;
    // Opening succeeds although the fixture wrote no such file. From here the engine, the backup
    // and the restore all work on this one path.
    ASSERT_EQ(engine.OpenFormulaFile((m_documents + "PriGS.dat").c_str()), 1);
    UserFormula formula("USRX", "X:MA(CLOSE,N);", {{"N", 1, 100, 1, 5}});
    ASSERT_EQ(engine.AddUserFormula(formula.Get()), 1);
    // The backup reads the file and not the engine's memory, so the formula has to be saved first.
    ASSERT_EQ(engine.SaveFormulaFile(), 1);
    const std::string archive = m_home / "gs.zip";
    m_dialog->m_usergs_backupPath_ctl()->SetStringValue(archive);
    m_dialog->OnusergsBackUp();
    EXPECT_EQ(Alerted(), "用户公式备份成功!\r" + archive);

    ASSERT_EQ(engine.DeleteUserFormula(0, "USRX"), 1);
    // The deletion is saved as well. Otherwise the file would still hold USRX, and a reload would
    // find it even if the restore had written nothing.
    ASSERT_EQ(engine.SaveFormulaFile(), 1);
    EXPECT_EQ(engine.FindFormula(0, "USRX"), nullptr);

    EngineHub hub(&engine);
    // Takes the place of the fixture's hub, whose ReloadGs just counts, so that the restore now
    // reaches a real engine.
    IConfigServices::SetHub(&hub);
    m_dialog->m_usergs_restorePath_ctl()->SetStringValue(archive);
    m_dialog->OnusergsRestore();
    EXPECT_EQ(Alerted(), "用户公式恢复成功!\r" + archive);
    // Nothing else in the test reads the file again after the deletion, so finding the formula
    // shows that the restore called the reload.
    EXPECT_NE(engine.FindFormula(0, "USRX"), nullptr);
}

}  // namespace
