// The core log: the threshold test, the line prefix at a fixed clock, the
// file's path, and the file opened owner-only, never through a link.
#include "SessionManager/XLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tests/support/ScratchDir.h"

using namespace qim::mobile;

namespace {

// The current clock on a fake clock at a local date and time.
class FixedLocalClock {
public:
    FixedLocalClock(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond, int nMs) {
        struct tm tmLocal = {};
        tmLocal.tm_year = nYear - 1900;
        tmLocal.tm_mon = nMonth - 1;
        tmLocal.tm_mday = nDay;
        tmLocal.tm_hour = nHour;
        tmLocal.tm_min = nMinute;
        tmLocal.tm_sec = nSecond;
        tmLocal.tm_isdst = -1;
        m_clock.SetWallMs(static_cast<int64_t>(mktime(&tmLocal)) * 1000 + nMs);
        m_pOld = platform::SetCurrentClock(&m_clock);
    }
    ~FixedLocalClock() { platform::SetCurrentClock(m_pOld); }

private:
    platform::CFakeClock m_clock;
    platform::IClock* m_pOld;
};

TEST(XLog, ThresholdDecidesWhichLevelsFormatAPrefix) {
    struct Case {
        int nThreshold;
        bool abEnabled[5];
    } cases[] = {
        {-1, {false, false, false, false, false}},
        {0, {true, false, false, false, false}},
        {4, {true, true, true, true, true}},
    };
    XLog log;
    EXPECT_EQ(log.GetLevel(), 0);
    for (const Case& c : cases) {
        log.SetLevel(c.nThreshold);
        for (int nLevel = 0; nLevel < 5; ++nLevel) {
            // A message's arguments are evaluated only when its level passes.
            int nEvaluated = 0;
            XLOG_TO(log, nLevel, 0, "%d", ++nEvaluated);
            EXPECT_EQ(nEvaluated == 1, c.abEnabled[nLevel]) << c.nThreshold << "/" << nLevel;
        }
    }
    XLogSetLevel(3);
    EXPECT_TRUE(g_XLog.Enabled(XLOG_INFO));
    EXPECT_FALSE(g_XLog.Enabled(XLOG_DEBUG));
    XLogSetLevel(0);
}

TEST(XLog, PrefixAtAFixedClockWithAndWithoutTheDateInTheName) {
    FixedLocalClock fixed(2024, 3, 5, 9, 7, 2, 45);
    ScratchDir dir;
    XLog plain;
    char sz[kXLogPrefixSize];
    std::string prefix =
        plain.FormatPrefix(XLOG_WARN, -1, 42, "/src/SessionManager/LocalCfg.cpp", sz, sizeof(sz));
    EXPECT_EQ(prefix.rfind("[2024-03-05/09:07:02.045][", 0), 0u) << prefix;
    EXPECT_NE(prefix.find("][WARN][ -1][LocalCfg:  42]:"), std::string::npos) << prefix;
    EXPECT_EQ(prefix.size(),
              std::strlen("[2024-03-05/09:07:02.045][12345678][WARN][ -1][LocalCfg:  42]:"));

    XLog dated(0, dir.Path().c_str(), "DataCache.log", true);
    prefix = dated.FormatPrefix(XLOG_ERROR, 0, 7, "x.cpp", sz, sizeof(sz));
    EXPECT_EQ(prefix.rfind("[/09:07:02.045][", 0), 0u) << prefix;
    EXPECT_NE(prefix.find("][ERR ][  0][x:   7]:"), std::string::npos) << prefix;
    EXPECT_EQ(std::string(dated.GetPath()), dir.Path() + "2024-03-05DataCache.log");

    // A level of 5 or more leaves the buffer as it was.
    std::strcpy(sz, "untouched");
    EXPECT_STREQ(plain.FormatPrefix(5, 0, 1, "x.cpp", sz, sizeof(sz)), "untouched");
}

TEST(XLog, LogFileIsCreatedEmptyOwnerOnlyAndNeverThroughALink) {
    ScratchDir dir;
    {
        // The folder's final "/" is dropped before the name is joined.
        XLog log(0, dir.Path().c_str(), "DataCache.log", false);
        EXPECT_EQ(std::string(log.GetPath()), dir.Path() + "DataCache.log");
        EXPECT_TRUE(log.HasFile());
        XLOG_TO(log, XLOG_ERROR, 0, "%s", "nothing reaches the file");
    }
    struct stat st;
    ASSERT_EQ(stat((dir / "DataCache.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A planted link and another user's file are refused.
    ASSERT_TRUE(ScratchDir::Write(dir / "target", "keep"));
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "link.log").c_str()), 0);
    XLog linked(0, dir.Path().c_str(), "link.log", false);
    EXPECT_FALSE(linked.HasFile());
    EXPECT_EQ(ScratchDir::Read(dir / "target"), "keep");
    if (geteuid() == 0) {
        ASSERT_TRUE(ScratchDir::Write(dir / "other.log", ""));
        ASSERT_EQ(chown((dir / "other.log").c_str(), 65534, 65534), 0);
        XLog other(0, dir.Path().c_str(), "other.log", false);
        EXPECT_FALSE(other.HasFile());
    }
}

// A line hook receives the lines that pass the threshold, prefix and text
// together, cut to the line size; the file stays empty all the same.
std::vector<std::string> g_hookLines;
void KeepLine(int nLevel, const char* pszLine) {
    g_hookLines.push_back(std::to_string(nLevel) + "|" + pszLine);
}

TEST(XLog, LineHookReceivesWrittenLinesAndTheFileStaysEmpty) {
    FixedLocalClock fixed(2024, 3, 5, 9, 7, 2, 45);
    ScratchDir dir;
    g_hookLines.clear();
    {
        XLog log(1, dir.Path().c_str(), "hooked.log", false);
        XLOG_TO(log, XLOG_WARN, 7, "%s %d", "kept", 42);  // before the hook: lost
        EXPECT_EQ(log.SetLineHook(&KeepLine), nullptr);
        XLOG_TO(log, XLOG_WARN, 7, "%s %d", "kept", 42);
        XLOG_TO(log, XLOG_INFO, 0, "%s", "above the threshold");
        XLOG_TO(log, XLOG_ERROR, 0, "%s", std::string(3000, 'x').c_str());
        EXPECT_EQ(log.SetLineHook(nullptr), &KeepLine);
        XLOG_TO(log, XLOG_ERROR, 0, "%s", "after the hook");
    }
    ASSERT_EQ(g_hookLines.size(), 2u);
    EXPECT_EQ(g_hookLines[0].rfind("1|[2024-03-05/09:07:02.045][", 0), 0u) << g_hookLines[0];
    EXPECT_NE(g_hookLines[0].find("][WARN][  7][XLog_test:"), std::string::npos);
    EXPECT_EQ(g_hookLines[0].substr(g_hookLines[0].size() - 9), "]:kept 42");
    EXPECT_EQ(g_hookLines[1].size(), 2 + static_cast<size_t>(kXLogLineSize - 1));
    EXPECT_EQ(ScratchDir::Read(dir / "hooked.log"), "");
}

TEST(XLog, RingModeReadsTheWritePositionFromAWellFormedHeader) {
    ScratchDir dir;
    std::string header(32, '\0');
    header[0] = header[1] = header[30] = header[31] = '#';
    header.replace(2, 4, "4096");
    struct Case {
        const char* pszName;
        std::string text;
        int nPos;
    } cases[] = {
        {"ring.log", header + "rest", 4096},
        {"short.log", "##12", 0},
        {"nohash.log", "x" + header.substr(1), 0},
        {"new.log", "", 0},
    };
    for (const Case& c : cases) {
        if (!c.text.empty()) {
            ASSERT_TRUE(ScratchDir::Write(dir / c.pszName, c.text));
        }
        XLog log;
        log.Open(2, dir.Path().c_str(), c.pszName, false, 65536);
        EXPECT_TRUE(log.HasFile()) << c.pszName;
        EXPECT_EQ(log.GetRingPos(), c.nPos) << c.pszName;
        EXPECT_EQ(log.GetLevel(), 2);
    }
}

}  // namespace
