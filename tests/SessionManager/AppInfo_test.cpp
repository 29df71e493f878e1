// The application information in a scratch home: its folders and which of
// them are created, the user folder with and without the documents flag and
// for ids that would name a folder elsewhere, the terminal-information text
// under fixed bridge hooks, and the notifications posted to the toolkit's
// main loop on a fake clock. Also the bridge hooks themselves.
#include "SessionManager/AppInfo.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "base/clib/GlobalDirs.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/RunLoopMainThread.h"
#include "tests/support/ScratchHome.h"
#include "ui/util/QimUtil.h"

using namespace qim::mobile;

namespace {

// The home folder of a scratch home, as the data home gives it.
std::string HomeOf(const ScratchHome& scratch) {
    // The parts are joined without a separator, so DataHome() has to end in a slash. The result
    // ends in one too, and the tests append to it directly.
    return scratch.DataHome() + "qim/home/";
}

// The program's documents folder of a scratch home (no user-dirs file:
// "$HOME/Documents").
std::string DocumentsOf(const ScratchHome& scratch) {
    return scratch.Home() + "Documents/qim/";
}

// Resolves "..", links and a trailing slash, so two results can be compared as text. A path that
// does not exist gives an empty string, and two missing paths would therefore look equal: check
// that the folder exists first.
std::string RealPath(const std::string& path) {
    char szReal[PATH_MAX];
    return realpath(path.c_str(), szReal) != nullptr ? std::string(szReal) : std::string();
}

// The program's default name for one test, the earlier one afterwards: a case
// that starts the engine earlier in the binary leaves the engine's name set.
class DefaultAppName {
public:
    // The old name is copied in the initializer, before the body replaces it. A pointer kept
    // instead could change along with the name.
    DefaultAppName() : m_app(clibGetAppName()) { clibSetAppName(""); }
    ~DefaultAppName() { clibSetAppName(m_app.c_str()); }

private:
    std::string m_app;
};

// Installs hooks for one test and removes them afterwards.
class HookScope {
public:
    explicit HookScope(const SCoreBridgeHooks& hooks) { CoreSetBridgeHooks(hooks); }
    ~HookScope() { CoreSetBridgeHooks(SCoreBridgeHooks()); }
};

TEST(CoreBridgeHooks, AnswerEmptyUntilInstalledThenCallTheBridge) {
    // Hooks are process-wide, so these answers hold only if every test that installed some has put
    // an empty set back.
    EXPECT_EQ(CoreBridgeMachInfo(), 3);
    EXPECT_STREQ(CoreBridgeInternetIP(0).Str(), "");
    EXPECT_STREQ(CoreBridgeCompileDate().Str(), "");
    EXPECT_STREQ(CoreBridgeMachineInfo("p", "", "", "qs", "1.0", "d", 3, 0).Str(), "");

    SCoreBridgeHooks hooks;
    hooks.fnMachInfo = [] { return 7; };
    hooks.fnInternetIP = [](int n) { return TClibStr(n == 0 ? "203.0.113.9" : "?"); };
    hooks.fnCompileDate = [] { return TClibStr("2024-03-05"); };
    // Joining all eight arguments with bars in their order makes a swapped or dropped one visible
    // in a single comparison.
    hooks.fnMachineInfo = [](const char* pszPhone, const char* pszUdid, const char* pszToken,
                             const char* pszQsbs, const char* pszVersion, const char* pszBuild,
                             int nFlag, int nSession) {
        std::string text = std::string(pszPhone) + "|" + pszUdid + "|" + pszToken + "|" + pszQsbs +
                           "|" + pszVersion + "|" + pszBuild + "|" + std::to_string(nFlag) + "|" +
                           std::to_string(nSession);
        return TClibStr(text.c_str());
    };
    CoreSetBridgeHooks(hooks);
    EXPECT_EQ(CoreBridgeMachInfo(), 7);
    EXPECT_STREQ(CoreBridgeInternetIP(0).Str(), "203.0.113.9");
    EXPECT_STREQ(CoreBridgeCompileDate().Str(), "2024-03-05");
    EXPECT_STREQ(CoreBridgeMachineInfo("138", "", "", "QS", "2.1", "2024-03-05", 7, 0).Str(),
                 "138|||QS|2.1|2024-03-05|7|0");

    // An empty set takes the hooks out again, and the flag returns to its default of 3.
    CoreSetBridgeHooks(SCoreBridgeHooks());
    EXPECT_EQ(CoreBridgeMachInfo(), 3);
    EXPECT_STREQ(CoreBridgeMachineInfo("p", "", "", "", "", "", 3, 0).Str(), "");
}

TEST(AppInfo, FoldersLieBelowTheHomeFolderAndOnlySomeAreCreated) {
    DefaultAppName app;
    struct Case {
        const char* pszName;
        // A pointer to the getter, so that one loop can run the same checks on every folder.
        TClibStr (CAppInfo::*pfnGet)();
        const char* pszBelowHome;
        bool bCreated;
    };
    const Case cases[] = {
        {"home", &CAppInfo::GetHomePath, "", false},
        {"default home", &CAppInfo::GetDefHomePath, "", false},
        {"work", &CAppInfo::GetWorkPath, "", false},
        {"syscfg", &CAppInfo::GetSysCfgPath, "syscfg/", false},
        {"log", &CAppInfo::GetLogPath, "log/", true},
        {"tmp", &CAppInfo::GetTmpPath, "tmp/", true},
        {"cache", &CAppInfo::GetCachePath, "tmp/", true},
        {"guest", &CAppInfo::GetUserPath, "user/user_guest/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ScratchHome scratch;  // a fresh home for each, so creation is its own
        CAppInfo info;
        std::string expected = HomeOf(scratch) + c.pszBelowHome;
        // The getter runs before the existence check, because for the rows marked true it is the
        // call itself that creates the folder. The other rows only build the text.
        EXPECT_EQ((info.*c.pfnGet)().Str(), expected);
        EXPECT_EQ(ScratchDir::Exists(expected), c.bCreated);
        // Asked again once the folder is there, the same text.
        QimUtil::CreatePath(expected);
        EXPECT_EQ((info.*c.pfnGet)().Str(), expected);
    }
}

TEST(AppInfo, FixedAnswersAndTheExecutable) {
    CAppInfo info;
    EXPECT_STREQ(info.GetVERAVText().Str(), "");
    EXPECT_EQ(info.Reserved1(), 0);
    EXPECT_EQ(info.Reserved2(), nullptr);
    char szExe[PATH_MAX] = {};
    // readlink adds no terminating zero. The buffer starts zeroed and the call is told one byte
    // less, so the text always ends.
    ASSERT_GT(readlink("/proc/self/exe", szExe, sizeof(szExe) - 1), 0);
    EXPECT_STREQ(info.GetExePath().Str(), szExe);
}

TEST(AppInfo, UserFolderFollowsTheIdAndTheDocumentsFlag) {
    DefaultAppName app;
    struct Case {
        const char* pszName;
        bool bDocuments;
        const char* pszId;  // null: no id set
        const char* pszFolder;
    };
    // Escaping is decided for the id as a whole. The Chinese name alone keeps its bytes, but next
    // to a slash its three bytes are escaped as well, giving "%E5%BC%A0%2F1". In the same way
    // "a.b-c_D 9@x" keeps its dot while "../x" loses both. Under documents the folder lies
    // directly in the program's folder, without the "user/" level.
    const Case cases[] = {
        {"guest in home", false, nullptr, "user/user_guest/"},
        {"guest in documents", true, nullptr, "user_guest/"},
        {"id in home", false, "12345", "user/user_12345/"},
        {"id in documents", true, "12345", "user_12345/"},
        // Ordinary ids keep their folder, dots, signs and Chinese included.
        {"ordinary", false, "a.b-c_D 9@x", "user/user_a.b-c_D 9@x/"},
        {"chinese", false, "\xe5\xbc\xa0\xe4\xb8\x89", "user/user_\xe5\xbc\xa0\xe4\xb8\x89/"},
        {"leading dot", false, ".hidden", "user/user_.hidden/"},
        // Separators and dot-only ids are escaped, so the folder cannot move.
        {"dot", false, ".", "user/user_%2E/"},
        {"dot dot", false, "..", "user/user_%2E%2E/"},
        {"dots", true, "...", "user_%2E%2E%2E/"},
        {"climb", false, "../../../x", "user/user_%2E%2E%2F%2E%2E%2F%2E%2E%2Fx/"},
        {"climb in documents", true, "../x", "user_%2E%2E%2Fx/"},
        {"absolute", false, "/etc", "user/user_%2Fetc/"},
        {"backslash", false, "a\\b", "user/user_a%5Cb/"},
        {"slash and chinese", false, "\xe5\xbc\xa0/1", "user/user_%E5%BC%A0%2F1/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ScratchHome scratch;
        CAppInfo info;
        info.SetUseDocuments(c.bDocuments);
        // A null row leaves the setter uncalled, which is how the guest folder is reached.
        if (c.pszId != nullptr) info.SetUserFolder(c.pszId);
        // For the home case the root already includes "user/", so that prefix is cut from the
        // expected folder: "user/user_12345/" becomes "user_12345/". Keeping the root apart lets
        // the check below compare it with the real parent.
        std::string root = c.bDocuments ? DocumentsOf(scratch) : HomeOf(scratch) + "user/";
        std::string relative =
            c.bDocuments ? c.pszFolder : c.pszFolder + std::string("user/").size();
        std::string expected = root + relative;
        EXPECT_EQ(info.GetUserPath().Str(), expected);
        // Stops the test here if the folder is missing, because RealPath would then give empty
        // strings and the comparisons below would mean nothing.
        ASSERT_TRUE(ScratchDir::Exists(expected));
        // The folder made is one level below its root, whatever the id.
        std::string real = RealPath(expected);
        // expected ends in a slash, so adding ".." asks the file system itself for the parent. An
        // id that had climbed out of its place would have another parent than root.
        std::string parent = RealPath(expected + "..");
        EXPECT_EQ(parent, RealPath(root));
        // rfind with position 0 can match only at the start, so this tests that real begins with
        // the parent and a slash.
        EXPECT_EQ(real.rfind(parent + "/", 0), 0u) << real;
    }
}

TEST(AppInfo, UserIdsTooLongOrNullLeaveTheFolderAsItWas) {
    DefaultAppName app;
    ScratchHome scratch;
    CAppInfo info;
    std::string users = HomeOf(scratch) + "user/";
    info.SetUserFolder("first");
    EXPECT_EQ(info.GetUserPath().Str(), users + "user_first/");
    // An id of exactly the maximum length is accepted.
    std::string longest(kMaxUserIdLength, 'u');
    info.SetUserFolder(longest.c_str());
    EXPECT_EQ(info.GetUserPath().Str(), users + "user_" + longest + "/");
    // One byte too many is refused outright, not cut to fit, and null does not bring the guest
    // folder back. The next check expects the earlier id after both calls.
    info.SetUserFolder((longest + "v").c_str());
    info.SetUserFolder(nullptr);
    EXPECT_EQ(info.GetUserPath().Str(), users + "user_" + longest + "/");
    // The longest id escaped (three bytes each) still fits.
    std::string dots(kMaxUserIdLength, '.');
    // The limit counts the id before escaping: the dots are accepted although each one takes three
    // bytes in the folder name.
    info.SetUserFolder(dots.c_str());
    std::string escaped;
    for (int i = 0; i < kMaxUserIdLength; ++i)
        escaped += "%2E";
    EXPECT_EQ(info.GetUserPath().Str(), users + "user_" + escaped + "/");
    // The folder is made when asked for, not when the id is set.
    info.SetUserFolder("later");
    EXPECT_FALSE(ScratchDir::Exists(users + "user_later/"));
    info.GetUserPath();
    EXPECT_TRUE(ScratchDir::Exists(users + "user_later/"));
}

// A fixed bridge: the builder lists its arguments around two placeholders,
// the internet address of session type 0 is known.
class MachineInfoTest : public ::testing::Test {
protected:
    MachineInfoTest() {
        SCoreBridgeHooks hooks;
        hooks.fnMachInfo = [] { return 12; };
        // Any session type but 0 gives "wrong", which would show up in the finished text.
        hooks.fnInternetIP = [](int n) { return TClibStr(n == 0 ? "203.0.113.9" : "wrong"); };
        hooks.fnCompileDate = [] { return TClibStr("20240305"); };
        // Captures the fixture and reads m_prefix and m_suffix at each call, so a test can change
        // them after the hooks are in place.
        hooks.fnMachineInfo = [this](const char* pszPhone, const char* pszUdid,
                                     const char* pszToken, const char* pszQsbs,
                                     const char* pszVersion, const char* pszBuild, int nFlag,
                                     int nSession) {
            std::string text = m_prefix + "phone=" + pszPhone + ";udid=" + pszUdid +
                               ";token=" + pszToken + ";qs=" + pszQsbs + ";ver=" + pszVersion +
                               ";build=" + pszBuild + ";flag=" + std::to_string(nFlag) +
                               ";session=" + std::to_string(nSession) + m_suffix;
            return TClibStr(text.c_str());
        };
        CoreSetBridgeHooks(hooks);
    }
    // The builder hook holds this fixture's address. The destructor body runs before the members
    // are destroyed, so the hook is gone before the strings it reads.
    ~MachineInfoTest() override { CoreSetBridgeHooks(SCoreBridgeHooks()); }

    void WriteCustomSettings(const std::string& data) {
        std::string folder = HomeOf(m_scratch) + "user/";
        QimUtil::CreatePath(folder);
        // A failed ASSERT leaves only this helper; the calling test carries on with its next
        // statement.
        ASSERT_TRUE(ScratchDir::Write(folder + "customsetting.plist", data));
    }
    std::string Expected(const std::string& qs, const std::string& phone = "") {
        // The address stands at both ends because both placeholders must be replaced. The build
        // text and flag 12 come from the other hooks, while the device id and token are passed
        // empty.
        return "ip=203.0.113.9;phone=" + phone + ";udid=;token=;qs=" + qs +
               ";ver=" QIM_TEST_VERSION ";build=20240305;flag=12;session=0;ip=203.0.113.9";
    }

    // Members are made in this order, so the name and the scratch home are set before m_info
    // exists and remain until it is gone.
    DefaultAppName m_app;
    ScratchHome m_scratch;
    CAppInfo m_info;
    // One placeholder opens the text and one closes it, so replacing only the first would be
    // noticed.
    std::string m_prefix = "ip=***wwipreplaceflag****;";
    std::string m_suffix = ";ip=***wwipreplaceflag****";
};

TEST(AppInfo, MachineInfoIsEmptyUntilTheBridgeInstallsItsBuilder) {
    ScratchHome scratch;
    CAppInfo info;
    EXPECT_STREQ(info.GetMachineInfo().Str(), "");
}

TEST_F(MachineInfoTest, BrokerAbbreviationComesOnlyFromADictionaryList) {
    const std::string xmlHead =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
    // The key must match in case and its value must be a string. The array row holds the same two
    // texts without being a dictionary, and the malformed row lacks its closing tags. The binary
    // row states its length because it contains zero bytes, which would end a plain literal early.
    struct Case {
        const char* pszName;
        std::string data;  // empty: no file
        std::string qs;
    };
    const Case cases[] = {
        {"no file", "", ""},
        {"dictionary", xmlHead + "<dict><key>QSJC</key><string>XYZQ</string></dict></plist>",
         "XYZQ"},
        {"chinese",
         xmlHead + "<dict><key>other</key><integer>1</integer><key>QSJC</key>"
                   "<string>\xe5\x8d\x8e\xe6\xb3\xb0</string></dict></plist>",
         "\xe5\x8d\x8e\xe6\xb3\xb0"},
        {"no key", xmlHead + "<dict><key>qsjc</key><string>XYZQ</string></dict></plist>", ""},
        {"not text", xmlHead + "<dict><key>QSJC</key><integer>7</integer></dict></plist>", ""},
        {"array", xmlHead + "<array><string>QSJC</string><string>XYZQ</string></array></plist>",
         ""},
        {"malformed", xmlHead + "<dict><key>QSJC</key><string>XYZQ</string>", ""},
        {"binary",
         std::string("bplist00\xd1\x01\x02TQSJCTXYZQ\x08\x0b\x10\x00\x00\x00\x00\x00\x00\x01\x01"
                     "\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                     "\x00\x00\x00\x00\x00\x15",
                     56),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::string path = HomeOf(m_scratch) + "user/customsetting.plist";
        if (c.data.empty()) {
            // All rows share one home, so a file left by an earlier row has to go. Where none
            // exists the call merely fails.
            unlink(path.c_str());
        } else {
            WriteCustomSettings(c.data);
        }
        // The same m_info answers every row, so the settings must be read anew at each call; an
        // abbreviation kept from one row would spoil the next.
        EXPECT_EQ(m_info.GetMachineInfo().Str(), Expected(c.qs));
    }
}

TEST_F(MachineInfoTest, BoundPhoneIsPassedAndATextWithoutPlaceholderStaysAsItIs) {
    std::string documents = DocumentsOf(m_scratch);
    QimUtil::CreatePath(documents);
    ASSERT_TRUE(ScratchDir::Write(documents + "controllercustomsetting_userdata.plist",
                                  "<plist><dict><key>bindphone</key><string>13800000000</string>"
                                  "</dict></plist>"));
    // The phone comes from a file in the documents folder and the abbreviation from one in the
    // home folder. Only the first exists here, so qs stays empty.
    EXPECT_EQ(m_info.GetMachineInfo().Str(), Expected("", "13800000000"));

    // Takes away the opening placeholder, so the text holds no exact match at all and must come
    // back unchanged.
    m_prefix.clear();
    m_suffix = ";ip=***wwipreplaceflag***";  // one star short: not the placeholder
    EXPECT_EQ(m_info.GetMachineInfo().Str(),
              std::string("phone=13800000000;udid=;token=;qs=;ver=" QIM_TEST_VERSION
                          ";build=20240305;flag=12;session=0;ip=***wwipreplaceflag***"));
}

// The toolkit's run loop on a fake clock as the main thread and the current
// clock, as the program installs them at start.
class NotifyAppTest : public ::testing::Test {
protected:
    NotifyAppTest() : m_loop(&m_clock) {
        // Three process-wide objects are replaced, and the earlier ones are kept so the destructor
        // can put them back for later tests.
        m_pOldLoop = tk::CRunLoop::SetMain(&m_loop);
        m_pOldMainThread = platform::SetMainThread(&m_mainThread);
        m_pOldClock = platform::SetCurrentClock(&m_clock);
        m_info.SetNotifyTarget([this](const platform::CValue& args) {
            // Once false it stays false, so a single call on another thread fails the check at the
            // end of the test however many follow.
            m_bOnMainThread = m_bOnMainThread && platform::GetMainThread()->IsMainThread();
            ASSERT_TRUE(args.IsArray());
            // The target gets one array: the type as an integer, then the converted text. The
            // count is checked before At(1) is read.
            ASSERT_EQ(args.Count(), 2u);
            m_received.push_back({args.At(0).AsInteger(), args.At(1).AsText()});
        });
    }
    ~NotifyAppTest() override {
        // Put back before the members go, since the globals would otherwise point at a destroyed
        // clock, main thread and loop.
        platform::SetCurrentClock(m_pOldClock);
        platform::SetMainThread(m_pOldMainThread);
        tk::CRunLoop::SetMain(m_pOldLoop);
    }

    // Must stay ahead of m_loop, which is constructed with its address.
    tk::CFakeClock m_clock;
    tk::CRunLoop m_loop;
    tk::CRunLoopMainThread m_mainThread;
    tk::CRunLoop* m_pOldLoop = nullptr;
    platform::IMainThread* m_pOldMainThread = nullptr;
    platform::IClock* m_pOldClock = nullptr;
    CAppInfo m_info;
    std::vector<std::pair<int64_t, std::string>> m_received;
    bool m_bOnMainThread = true;
};

TEST_F(NotifyAppTest, OnlyTypes100And101ArePostedWithTheTextConverted) {
    struct Case {
        int nType;
        const char* pszText;
        bool bPosted;
        const char* pszUtf8;
    };
    // A text with a sequence that cannot be converted arrives empty as a whole: "cut \x81" does
    // not keep its good start "cut ". The notification is still posted, and a null text is treated
    // the same way.
    const Case cases[] = {
        {100, "\xd6\xd0\xce\xc4", true, "\xe4\xb8\xad\xe6\x96\x87"},  // two-byte GB18030
        {101, "\x81\x30\x84\x38 tip", true, "\xc2\xa9 tip"},          // four-byte GB18030
        {101, "", true, ""},
        {100, nullptr, true, ""},
        {101, "cut \x81", true, ""},      // a truncated sequence
        {100, "bad \x81\x20", true, ""},  // a lead byte without its trail
        {102, "ignored", false, ""},
        {99, "ignored", false, ""},
        {0, "ignored", false, ""},
        {-1, "ignored", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nType);
        m_received.clear();
        // The answer is 0 whether or not the type is posted, so the caller cannot tell from it.
        EXPECT_EQ(m_info.NotifyApp(c.nType, c.pszText), 0);
        EXPECT_TRUE(m_received.empty());  // posted, never called in place
        // RunPending returns how many posts it ran, so a refused type must leave the loop with
        // nothing to run.
        EXPECT_EQ(m_loop.RunPending(), c.bPosted ? 1 : 0);
        if (c.bPosted) {
            ASSERT_EQ(m_received.size(), 1u);
            EXPECT_EQ(m_received[0].first, c.nType);
            EXPECT_EQ(m_received[0].second, c.pszUtf8);
        } else {
            EXPECT_TRUE(m_received.empty());
        }
    }
    EXPECT_TRUE(m_bOnMainThread);
}

TEST_F(NotifyAppTest, EngineThreadsPostToTheMainThreadWithoutWaiting) {
    // The refused type 102 stands between two accepted ones and must not hold up or replace
    // either.
    std::thread engine([&] {
        EXPECT_EQ(m_info.NotifyApp(100, "sync"), 0);
        EXPECT_EQ(m_info.NotifyApp(102, "no"), 0);
        EXPECT_EQ(m_info.NotifyApp(101, "tip"), 0);
    });
    // The main thread waits here without running its loop, so a NotifyApp that waited for the main
    // thread would never let this return.
    engine.join();  // returned before the main loop ran anything
    EXPECT_TRUE(m_received.empty());
    // The targets run in this thread from inside the loop, which is why m_received needs no lock.
    // The deadline of 5 is counted on the fake clock.
    EXPECT_TRUE(m_loop.RunUntil([&] { return m_received.size() == 2; }, m_clock.Now() + 5));
    // Posts must arrive in the order they were made.
    EXPECT_EQ(m_received,
              (std::vector<std::pair<int64_t, std::string>>{{100, "sync"}, {101, "tip"}}));
    EXPECT_TRUE(m_bOnMainThread);
}

TEST_F(NotifyAppTest, NothingIsPostedWithoutATargetOrAMainThread) {
    // With no target set the notification is dropped at once, and the loop has nothing to run.
    m_info.SetNotifyTarget(nullptr);
    EXPECT_EQ(m_info.NotifyApp(100, "x"), 0);
    EXPECT_EQ(m_loop.RunPending(), 0);

    // A target replaced before the post runs: the one set at the time of the
    // notification is called, and kept alive until then.
    std::vector<int> calls;
    // The target refers to a local vector, while m_info outlives it. No post may therefore be left
    // over when the test ends, and each one made here is run below.
    m_info.SetNotifyTarget([&calls](const platform::CValue&) { calls.push_back(1); });
    EXPECT_EQ(m_info.NotifyApp(101, "x"), 0);
    m_info.SetNotifyTarget([&calls](const platform::CValue&) { calls.push_back(2); });
    EXPECT_EQ(m_loop.RunPending(), 1);
    // Only the first target ran. Had the post looked up the target when it ran, this would hold 2.
    EXPECT_EQ(calls, std::vector<int>({1}));

    platform::SetMainThread(nullptr);
    EXPECT_EQ(m_info.NotifyApp(100, "x"), 0);
    // The main thread is put back before the loop is asked again, to show that the notification
    // was dropped and not held until one appeared.
    platform::SetMainThread(&m_mainThread);
    EXPECT_EQ(m_loop.RunPending(), 0);
    EXPECT_EQ(calls, std::vector<int>({1}));
}

}  // namespace
