// The hub's construction and its two configuration steps on a scratch home:
// the shared objects, the registrations with the registry and the channels,
// the user formula file's placement, the request index, the colour-scheme
// switch and the red/green reversal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/formula/EngineFixture.h"
#include "tests/support/ThreadChecks.h"
#include "tests/ui/quote/hub/support/HubFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/EComm.h"

namespace fs = std::filesystem;

namespace {

// The first colour on which two tables differ ("" when none).
std::string FirstDifference(const ColourInfo& a, const ColourInfo& b) {
    // Colour ids run from 0 to kColourCount - 1 without gaps, which the cast relies on. Returning
    // the property's name instead of a bool lets a failed comparison say which colour is wrong.
    for (int i = 0; i < ColourInfo::kColourCount; ++i) {
        const auto nId = static_cast<ColourInfo::ColourId>(i);
        if (a.GetColour(nId) != b.GetColour(nId)) return std::string(ColourInfo::PropertyName(nId));
    }
    return "";
}

// Compares the style and the colour configuration and nothing else. The chart display flag is left
// out, so a store that differs just in that flag still counts as the same.
bool SameStore(const EQimGetData& a, const EQimGetData& b) {
    return a.m_nstyle() == b.m_nstyle() && a.Colorcfg() == b.Colorcfg();
}

// The order matters: the settings file is edited and the hosts are made before the hub, because
// the constructor reads the settings and registers with whatever channels exist at that moment.
TEST_F(HubTest, ConstructionMakesTheSharedObjectsAndRegisters) {
    // A chart display flag in the user settings, for the current colour store.
    const std::string settings = QimUtil::GetHomePath() + "user/customsetting.plist";
    std::string text = ScratchDir::Read(settings);
    const size_t nDict = text.find("<dict>");
    ASSERT_NE(nDict, std::string::npos);
    // The 6 is the length of "<dict>", so the new key goes right behind the first opening tag.
    text.insert(nDict + 6, "<key>GGQSFLAG</key><integer>3</integer>");
    ASSERT_TRUE(ScratchDir::Write(settings, text));
    MakeHosts();
    QimCore& hub = MakeHub();
    // The flag reaches the settings and the current colour store, while the black store keeps 0.
    EXPECT_EQ(hub.GetCustomSetting()->m_nggqsflag(), 3);
    EXPECT_EQ(hub.GetFxtColorData()->m_nggqsflag(), 3);
    EXPECT_EQ(hub.GetFxtColorData_Black()->m_nggqsflag(), 0);
    EXPECT_TRUE(hub.GetColorInfo() && hub.GetColorInfo_Black() && hub.GetPosInfo());
    EXPECT_TRUE(hub.GetZXGProtocol() && hub.GetLastReviewProtocol() && hub.GetCustomSetting());
    EXPECT_TRUE(hub.GetMultiHqXmlUtil() && hub.GetQimUserInfo() && hub.GetTimeCfgInfo());
    EXPECT_TRUE(hub.GetZbxxInfo() && hub.GetFxtColorData() && hub.GetFxtColorData_Black());
    EXPECT_NE(hub.GetTCalc(), nullptr);
    EXPECT_EQ(hub.GetCustomSetting()->skin_foldername(), "white");
    EXPECT_EQ(hub.m_custom(), hub.GetCustomSetting());
    EXPECT_EQ(hub.m_sdkDelegate(), &hub);
    EXPECT_NE(hub.sessionmgrPro(), nullptr);
    EXPECT_NE(hub.sessionmgrPro(), m_bridge.get());  // the hub's own bridge object
    EXPECT_EQ(hub.GetColorStyle(), 0);

    // The hub enters itself in the registry, so code holding just the key can find it.
    QimObject self;
    ASSERT_TRUE(hub.CenterobjectForKey("QimCoreHqProtocol", &self));
    EXPECT_EQ(self.As<QimCore>(), &hub);

    ASSERT_EQ(hub.g_pHqComm(), m_hosts->GetHqHostComm());
    ASSERT_EQ(hub.g_psfHqComm(), m_hosts->GetsfHqHostComm2());
    // An index of 0 means not registered, as the test without channels shows.
    EXPECT_NE(hub.nwindindex(), 0);
    EXPECT_NE(hub.nsfwindindex(), 0);
    // A registry answers a registered receiver's own index again.
    EXPECT_EQ(m_hosts->GetHqHostComm()->areceiver()->SetWinobjs(&hub), hub.nwindindex());
    EXPECT_EQ(m_hosts->GetsfHqHostComm2()->areceiver()->SetWinobjs(&hub), hub.nsfwindindex());

    // The black table: the black scheme list and the black skin's file.
    ColourInfo black;
    // The expected table is filled in the order Apply uses further down: the scheme list first,
    // then the skin's file.
    black.fillScehme("colourInfo_black");
    black.FillColorSet("black");
    EXPECT_EQ(FirstDifference(*hub.GetColorInfo_Black(), black), "");
    // If the two tables were equal, the comparison above could not tell which one the hub had
    // filled.
    EXPECT_NE(FirstDifference(*hub.GetColorInfo(), black), "");
    // The current store starts out for a black background although the skin folder is "white". Its
    // white form comes with a scheme change, so a new hub's store must not be taken to match its
    // folder.
    EXPECT_TRUE(SameStore(*hub.GetFxtColorData(), EQimGetData::initWithBackColor(0, 0, 0)));
}

// Without a host table the constructor still completes and the colour objects exist, but the
// channel pointers stay null and both registration indexes are unset. Code using a new hub has to
// expect that state.
TEST_F(HubTest, ChannelsMadeAfterTheHubAreLeftToTheFetches) {
    QimCore& hub = MakeHub();  // no host table yet, as at the shell's first call
    EXPECT_EQ(hub.g_pHqComm(), nullptr);
    EXPECT_EQ(hub.g_psfHqComm(), nullptr);
    EXPECT_EQ(hub.nwindindex(), 0);
    EXPECT_TRUE(hub.GetColorInfo_Black() != nullptr);
}

// Writes a formula file holding one user formula of the code.
void WriteFormulaFile(const std::string& path, const char* pszCode) {
    // The engine works on a file of its own beside the target, and the target itself is written by
    // the final save. A failed ASSERT in here leaves just this helper, and the calling test goes
    // on.
    CMainCalcInterface engine;
    ASSERT_EQ(engine.OpenFormulaFile((path + ".new").c_str()), 1);
    UserFormula formula(pszCode, "X:MA(CLOSE,N);", {{"N", 1, 100, 1, 5}});
    ASSERT_EQ(engine.AddUserFormula(formula.Get()), 1);
    ASSERT_EQ(engine.SaveFormulaFileAs(path.c_str()), 1);
}

// A copy in the documents folder wins and leaves the shipped one alone. Otherwise a shipped file
// with content is moved there, and if the move is impossible it stays where it was. The engine is
// pointed at the documents path in every case.
TEST_F(HubTest, UserFormulaFilePlacement) {
    // kEmpty is a file of zero bytes, which is treated differently from no file at all.
    enum Shipped { kNone, kFormula, kEmpty };
    struct Case {
        const char* pszName;
        bool bDocsCopy;       // the documents folder holds its own copy
        Shipped shipped;      // what the unpack folder holds
        bool bDocsBlocked;    // the documents folder cannot be made
        bool bShippedKept;    // the unpack copy is still there afterwards
        const char* pszOpen;  // the user formula the engine finds (none: "")
    };
    // The empty copy is the odd row: it is gone from the unpack folder afterwards, yet no file
    // appears in the documents folder, so a useless file is not put in place as the user's own.
    const Case cases[] = {
        {"documents copy present", true, kFormula, false, true, "USRDOC"},
        {"only the unpack copy", false, kFormula, false, false, "USRPKG"},
        {"an empty unpack copy", false, kEmpty, false, false, ""},
        {"documents folder not writable", false, kFormula, true, true, ""},
        {"neither", false, kNone, false, false, ""},
    };
    const std::string documents = QimUtil::GetAppDocumentsPath();
    const std::string target = documents + "PriGS.dat";
    const std::string shipped = QimUtil::GetUnZipPath() + "PriGS.dat";
    // The documents path ends in a slash, so the first parent_path merely drops the slash and the
    // second gives the folder above: "a/Docs/" becomes "a/Docs" and then "a".
    const std::string documentsParent = fs::path(documents).parent_path().parent_path().string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Rows leave files behind, the blocking one among them, so each row starts from an emptied
        // folder. Neither removal minds if there is nothing to remove.
        fs::remove_all(documentsParent);
        fs::remove(shipped);
        fs::create_directories(documentsParent);
        // A plain file with the folder's name stops the folder from being made whatever rights the
        // test runs with, which permission bits would not do for root. The substr drops the path's
        // trailing slash.
        if (c.bDocsBlocked) {
            // A file where the program's documents folder would be.
            ASSERT_TRUE(ScratchDir::Write(documents.substr(0, documents.size() - 1), "x"));
        }
        if (c.bDocsCopy) {
            fs::create_directories(documents);
            WriteFormulaFile(target, "USRDOC");
        }
        if (c.shipped == kFormula) WriteFormulaFile(shipped, "USRPKG");
        if (c.shipped == kEmpty) {
            ASSERT_TRUE(ScratchDir::Write(shipped, ""));
        }
        // Read before the hub exists, because its constructor may move the file away.
        const std::string shippedBytes = c.shipped != kNone ? ScratchDir::Read(shipped) : "";
        const std::string docsBytes = c.bDocsCopy ? ScratchDir::Read(target) : "";

        // Construction alone does the placement. The hub lives for one row and is gone before the
        // next row clears the folders.
        QimCore hub;
        EXPECT_EQ(fs::exists(shipped), c.bShippedKept);
        if (c.bShippedKept) {
            EXPECT_EQ(ScratchDir::Read(shipped), shippedBytes);
        }
        // Three outcomes: the user's own copy is untouched, the shipped one has arrived byte for
        // byte, or there is no file at all, as with an empty, missing or blocked one.
        if (c.bDocsCopy) {
            EXPECT_EQ(ScratchDir::Read(target), docsBytes);
        } else if (c.shipped == kFormula && !c.bDocsBlocked) {
            EXPECT_EQ(ScratchDir::Read(target), shippedBytes);
        } else {
            EXPECT_FALSE(fs::is_regular_file(target));
        }
        // Holds even where no file exists at that path.
        EXPECT_EQ(std::string(hub.GetTCalc()->GetFormulaFilePath()), target);
        // Both codes are looked up in every row, so finding the shipped formula beside the user's
        // own would fail too. An empty pszOpen expects neither.
        for (const char* pszCode : {"USRDOC", "USRPKG"}) {
            const bool bFound = hub.GetTCalc()->FindFormula(0, pszCode) != nullptr;
            EXPECT_EQ(bFound, std::string(pszCode) == c.pszOpen) << pszCode;
        }
    }
}

// Index 0 is handed out once, as the very first. After 999999 the count goes on at 1, so code must
// not take 0 for the start of each round.
TEST_F(HubTest, RequestIndexStartsAtZeroAndWrapsToOne) {
    QimCore hub;
    EXPECT_EQ(hub.GetLockIndex(), 0);
    int64_t nLast = 0;
    // The 0 is already used up, so this many further calls end exactly on the highest index.
    for (int64_t n = 1; n <= QimCore::kLockIndexMax; ++n)
        nLast = hub.GetLockIndex();
    EXPECT_EQ(nLast, 999999);
    EXPECT_EQ(hub.GetLockIndex(), 1);
    EXPECT_EQ(hub.GetLockIndex(), 2);
}

// Adds a list of four skins and a model of the hub's colours. The tests repeat each change on the
// model with the colour classes' own calls and then compare the two.
class SchemeTest : public HubTest {
protected:
    // The base set-up comes first, because the skin files are written below the scratch home it
    // prepares.
    void SetUp() override {
        HubTest::SetUp();
        // Two more skins whose files differ from the shipped ones.
        WriteSkin("red", "200", "30", "30");
        WriteSkin("blue", "20", "40", "210");
        // The place in this list is the number ChangeScheme takes: 0 white, 1 black, 2 red, 3
        // blue.
        std::vector<QimColorCfg> skins;
        for (const char* pszFolder : {"white", "black", "red", "blue"}) {
            QimColorCfg skin;
            skin.setFolderName(pszFolder);
            skins.push_back(skin);
        }
        QimUtil::SetSkinCfg(skins);
    }
    // The skin list is held by QimUtil, not by the fixture, so it has to be emptied or later tests
    // would see these four skins.
    void TearDown() override {
        QimUtil::SetSkinCfg({});
        HubTest::TearDown();
    }
    void WriteSkin(const std::string& folder, const char* pszR, const char* pszG,
                   const char* pszB) {
        // One colour serves the background, the text and the rising entry alike, which is enough
        // to make the skin's table recognisable.
        const std::string rgb =
            std::string("R=\"") + pszR + "\" G=\"" + pszG + "\" B=\"" + pszB + "\"";
        fs::create_directories(QimUtil::GetHomePath() + "skin/" + folder);
        ASSERT_TRUE(ScratchDir::Write(QimUtil::GetHomePath() + "skin/" + folder + "/color_set.xml",
                                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Nodes><Default>"
                                      "<Node name=\"BackColor\" " +
                                          rgb + "/><Node name=\"TxtColor\" " + rgb +
                                          "/><Node name=\"Up\" " + rgb + "/></Default></Nodes>\n"));
    }

    // What the hub's four colour objects must hold, kept beside it.
    struct Model {
        ColourInfo table, blackTable;
        EQimGetData store, blackStore;
    };
    // Repeats on one table and store what a scheme change should do to them. Red gets a fixed
    // background of 255, 0, 0 and not the 200, 30, 30 of its file, while blue takes its store from
    // the skin's configuration.
    static void Apply(const std::string& folder, ColourInfo* pTable, EQimGetData* pStore) {
        // Black alone has a scheme list of its own; the other three folders share "colourInfo".
        pTable->fillScehme(folder == "black" ? "colourInfo_black" : "colourInfo");
        pTable->FillColorSet(folder);
        if (folder == "white") pStore->ReinitWithBackColor(255, 255, 255);
        if (folder == "black") pStore->ReinitWithBackColor(0, 0, 0);
        if (folder == "red") pStore->ReinitWithBackColor(255, 0, 0);
        if (folder == "blue") pStore->LoadColorCfg(folder);
    }
    // Checks the black pair as well, so a change that spills over into it is noticed even when
    // only the current pair should move.
    void ExpectModel(QimCore& hub, const Model& model) {
        EXPECT_EQ(FirstDifference(*hub.GetColorInfo(), model.table), "");
        EXPECT_EQ(FirstDifference(*hub.GetColorInfo_Black(), model.blackTable), "");
        EXPECT_TRUE(SameStore(*hub.GetFxtColorData(), model.store));
        EXPECT_TRUE(SameStore(*hub.GetFxtColorData_Black(), model.blackStore));
    }
};

// Runs the same changes twice, with the black pair left alone and with it following. The setting
// m_bbwflag_heri decides which.
TEST_F(SchemeTest, SwitchFollowsTheSkinFolder) {
    // The style is not the index: blue has index 3 but style 0, the same as white.
    struct Row {
        int32_t nIndex;
        const char* pszFolder;
        int32_t nStyle;
    };
    // Each row changes what the one before left.
    const Row rows[] = {
        {1, "black", 1}, {2, "red", 2}, {3, "blue", 0}, {0, "white", 0}, {2, "red", 2}};
    for (bool bBlackFollows : {false, true}) {
        SCOPED_TRACE(bBlackFollows ? "black table follows" : "black table stays");
        QimCore& hub = MakeHub();
        hub.GetCustomSetting()->setM_bbwflag_heri(bBlackFollows ? 1 : 0);
        // Copies of the objects, not shared pointers, so the model does not move along with the
        // hub. Starting from the hub's present state also avoids assuming what a new hub holds.
        Model model{*hub.GetColorInfo(), *hub.GetColorInfo_Black(), *hub.GetFxtColorData(),
                    *hub.GetFxtColorData_Black()};
        for (const Row& row : rows) {
            SCOPED_TRACE(row.pszFolder);
            const std::shared_ptr<ColourInfo> pBefore = hub.GetColorInfo();
            hub.ChangeScheme(row.nIndex);
            Apply(row.pszFolder, &model.table, &model.store);
            // The model carries over from row to row, so anything a change should have replaced
            // but left behind shows up later.
            if (bBlackFollows) Apply(row.pszFolder, &model.blackTable, &model.blackStore);
            ExpectModel(hub, model);
            EXPECT_EQ(hub.GetColorStyle(), row.nStyle);
            EXPECT_EQ(hub.GetCustomSetting()->skin_foldername(), row.pszFolder);
            EXPECT_EQ(hub.GetColorInfo(), pBefore);  // refilled in place, views keep theirs
        }
        // Outside the skin list nothing changes, not even the folder name.
        for (int32_t nIndex : {-1, 4}) {
            // With four skins the valid range is 0 to 3, and these are its nearest neighbours. The
            // state expected below is that of the last row, red with style 2.
            hub.ChangeScheme(nIndex);
            ExpectModel(hub, model);
            EXPECT_EQ(hub.GetColorStyle(), 2);
            EXPECT_EQ(hub.GetCustomSetting()->skin_foldername(), "red");
        }
    }
}

// Reversing exchanges colours, so doing it twice for one setting would undo it. The hub must
// compare the wanted value with the current one and act on a difference.
TEST_F(SchemeTest, RedGreenReversalHappensOncePerChange) {
    QimCore& hub = MakeHub();
    hub.ChangeScheme(1);
    // Taken by value before the reversal, since the hub changes its objects in place.
    const ColourInfo table = *hub.GetColorInfo();
    const ColourInfo blackTable = *hub.GetColorInfo_Black();
    const EQimGetData store = *hub.GetFxtColorData();
    ColourInfo reversed = table;
    reversed.reverse_redgreen();
    reversed.setBreverse_redgreen(1);
    EQimGetData reversedStore = store;
    reversedStore.reverse_RedGreen();
    // If the exchange changed nothing, the checks below would pass without proving anything.
    ASSERT_NE(FirstDifference(reversed, table), "");
    ASSERT_FALSE(SameStore(reversedStore, store));

    // The second round asks for the state already reached and must leave the colours as they are.
    for (int nTimes = 0; nTimes < 2; ++nTimes) {
        hub.reverse_redgreen(1);
        EXPECT_EQ(hub.GetColorInfo()->breverse_redgreen(), 1);
        EXPECT_EQ(FirstDifference(*hub.GetColorInfo(), reversed), "");
        EXPECT_TRUE(SameStore(*hub.GetFxtColorData(), reversedStore));
        // The reversal concerns the current table; the black one stays as it was.
        EXPECT_EQ(FirstDifference(*hub.GetColorInfo_Black(), blackTable), "");
    }
    // Back: the tables exchange once more.
    reversed.reverse_redgreen();
    // The expected table and store go through a second exchange, just as the hub's do when the
    // value returns from 1 to 0.
    reversed.setBreverse_redgreen(0);
    reversedStore.reverse_RedGreen();
    hub.reverse_redgreen(0);
    EXPECT_EQ(hub.GetColorInfo()->breverse_redgreen(), 0);
    EXPECT_EQ(FirstDifference(*hub.GetColorInfo(), reversed), "");
    EXPECT_TRUE(SameStore(*hub.GetFxtColorData(), reversedStore));
}

// The hub's members belong to the main thread: from a worker a call stops
// where failed checks stop.
using HubDeathTest = HubTest;

// Samples one reading member and one changing member. The expected text contains the member's
// name, so a stop for some other reason does not pass.
TEST_F(HubDeathTest, MembersStopOffTheMainThread) {
    // The thread-safe style runs the test binary afresh for each death check instead of carrying
    // on in a bare fork, which matters here because the checked code starts a worker thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QimCore& hub = MakeHub();
    EXPECT_DEATH(StopOnWorker([&] { (void)hub.GetColorStyle(); }),
                 StoppedOffMainThread("GetColorStyle"));
    EXPECT_DEATH(StopOnWorker([&] { hub.ChangeScheme(0); }), StoppedOffMainThread("ChangeScheme"));
}

}  // namespace
