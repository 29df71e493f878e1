// The trading-session table read from its file, the entry search by market
// abbreviation and code, the trading minute numbers and the snapshot
// volumes.
#include "SessionManager/HQTimeTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "SessionManager/HQRecords.h"
#include "tests/support/ScratchDir.h"

using namespace qim::mobile;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own directory and
// an unread table.
class TimeTableTest : public ::testing::Test {
protected:
    // Binary mode keeps the "\r\n" and "\n" line ends as given. The stream is a temporary that
    // closes at the end of its statement, so the text is on disk before the path is returned. A
    // second call in one test replaces the file.
    std::string Write(const std::string& text) {
        const std::string path = m_dir.Path() + "/timecfg.ini";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    ScratchDir m_dir;
    CHQTimeTable m_table;
};

TEST_F(TimeTableTest, ReadsEntriesSessionsAndTheDefault) {
    const std::string path = Write(
        "SZ,60??,0930,1130,x,y,1300,1500\r\n"
        "abc\n"            // shorter than 6 characters
        ",FE,0900,1000\n"  // no name
        "FE,,0900,1015,,,1030,1130,1330,1500,2100,2300,0000,0100,0200,0300\n"
        "HG,5_,0930,1200,a\n"  // the second pair is incomplete
        "NY,AB\n");            // no session
    // The two rejected lines take no index: SZ, FE, HG and NY land in entries 1 to 4.
    ASSERT_EQ(m_table.Read(path.c_str()), 1);

    const HQTimeEntry& sz = m_table.Entry(1);
    EXPECT_STREQ(sz.szName, "SZ");
    EXPECT_STREQ(sz.szCode, "60");
    // The first pair stands in fields 3 and 4, the two fields after it (x and y here) are skipped,
    // and further pairs follow from field 7.
    EXPECT_EQ(sz.nSessions, 2);
    EXPECT_EQ(sz.nTotal, 240);
    // Times are held as minutes of the day: 0930 becomes 9 * 60 + 30 = 570.
    EXPECT_EQ(sz.nOpen, 570);
    EXPECT_EQ(sz.nClose, 900);
    EXPECT_EQ(sz.sessions[0].nStart, 570);
    EXPECT_EQ(sz.sessions[0].nEnd, 690);
    EXPECT_EQ(sz.sessions[1].nStart, 780);
    EXPECT_EQ(sz.sessions[1].nEnd, 900);

    const HQTimeEntry& fe = m_table.Entry(2);
    EXPECT_STREQ(fe.szName, "FE");
    EXPECT_EQ(fe.nSessions, 5);  // the sixth pair is not read
    EXPECT_EQ(fe.nTotal, 75 + 60 + 90 + 120 + 60);
    // The close is the end of the last session kept, 0100, so it can be smaller than the open
    // (540) when trading runs past midnight.
    EXPECT_EQ(fe.nClose, 60);

    const HQTimeEntry& hg = m_table.Entry(3);
    EXPECT_EQ(hg.nSessions, 1);
    EXPECT_EQ(hg.nTotal, 150);
    EXPECT_EQ(hg.nClose, 720);
    // A line without sessions still takes its entry.
    EXPECT_EQ(m_table.Entry(4).nSessions, 0);
    EXPECT_STREQ(m_table.Entry(5).szName, "");

    // Entry 0 comes from no line of the file; it holds the default sessions 570-690 and 780-900.
    const HQTimeEntry& e0 = m_table.Entry(0);
    EXPECT_EQ(e0.nSessions, 2);
    EXPECT_EQ(e0.nTotal, 240);
    EXPECT_EQ(e0.sessions[1].nEnd, 900);
}

TEST_F(TimeTableTest, KeepsAtMost249LinesCutsLongNamesAndLongLines) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "E" + std::to_string(i) + ",,0930,1000\n";
    // Inserted in front of the others, this line becomes entry 1 and moves each "E" line to its
    // number plus 2. That is why E247 is in entry 249, the last one filled, and E248 onwards are
    // dropped.
    text.insert(0, "ABCDEFGHIJKLMNOPQRSTUV,123456789012,0930,1000,x,y," + std::string(2000, '9') +
                       ",1500\n");
    ASSERT_EQ(m_table.Read(Write(text).c_str()), 1);
    EXPECT_STREQ(m_table.Entry(1).szName, "ABCDEFGHIJKLMN");
    EXPECT_STREQ(m_table.Entry(1).szCode, "123456789");
    EXPECT_EQ(m_table.Entry(1).nSessions, 1);  // the long line's end was dropped
    EXPECT_STREQ(m_table.Entry(2).szName, "E0");
    EXPECT_STREQ(m_table.Entry(249).szName, "E247");
}

TEST_F(TimeTableTest, MissingFileLeavesTheTable) {
    ASSERT_EQ(m_table.Read(Write("SZ,,0930,1130\n").c_str()), 1);
    EXPECT_EQ(m_table.Read((m_dir.Path() + "/none.ini").c_str()), -1);
    EXPECT_STREQ(m_table.Entry(1).szName, "SZ");
    // A table that was never read has no default sessions either: entry 0 gets its 240 minutes
    // only through a successful Read.
    CHQTimeTable empty;
    EXPECT_EQ(empty.Read(nullptr), -1);
    EXPECT_EQ(empty.Entry(0).nTotal, 0);
}

// Entries 1 and 3 both open at 540, so only the close, 600 against 660, shows which FE was chosen.
// "IF2412" must stop at entry 2 although a plain FE follows it.
TEST_F(TimeTableTest, FindsTheLastMatchingNameOrTheFirstWithItsCode) {
    ASSERT_EQ(m_table.Read(Write("FE,,0900,1000\n"
                                 "FE,IF,0915,1130\n"
                                 "FE,,0900,1100\n"
                                 "HG,5_,1000,1200\n"
                                 "HGX,,1000,1300\n")
                               .c_str()),
              1);
    struct Case {
        int nSetcode;
        const char* pszCode;
        int nOpen;
        int nClose;
    } cases[] = {
        {10, "IF2412", 555, 690},  // FE with its code part
        {10, "T2412", 540, 660},   // the last FE
        {38, "5_RMB", 600, 720},   // HG's code part stops the search before HGX
        {1, "600000", 570, 900},   // markets 0 and 1 are "NONE": entry 0
        {75, "X", 570, 900},
    };
    for (const auto& c : cases) {
        const HQTimeEntry& e = m_table.FindTimeEntry(c.nSetcode, c.pszCode);
        EXPECT_EQ(e.nOpen, c.nOpen) << c.nSetcode << " " << c.pszCode;
        EXPECT_EQ(e.nClose, c.nClose) << c.nSetcode << " " << c.pszCode;
    }
}

// Unused numbers inside the range, such as 3 and 21, and numbers outside it, -1 and 75, get the
// same "NONE".
TEST(GetMarketName, AbbreviationsByNumber) {
    struct Case {
        int n;
        const char* psz;
    } cases[] = {{4, "OZ"},  {10, "FE"}, {21, "NONE"}, {22, "KB"},  {38, "HG"},   {44, "SB"},
                 {47, "CZ"}, {74, "US"}, {3, "NONE"},  {0, "NONE"}, {75, "NONE"}, {-1, "NONE"}};
    for (const auto& c : cases)
        EXPECT_STREQ(GetMarketName(c.n), c.psz) << c.n;
}

// The index starts at 1 and counts the running minute: 600 gives 600 - 570 + 1 = 31. It holds at
// 120 from the first session's end through the break, goes on with 121 at 780 and stays at 240
// after the close. A time before the open gives 1.
TEST(CountTradeMinutes, IndexOverTwoSessions) {
    // All four slots are passed on, so the two empty ones must not change the index.
    const HQTimeSession s[] = {{570, 690}, {780, 900}, {0, 0}, {0, 0}};
    struct Case {
        int t, nIndex;
    } cases[] = {{0, 1},     {570, 1},   {600, 31},  {689, 120}, {690, 120},
                 {700, 120}, {780, 121}, {899, 240}, {900, 240}, {960, 240}};
    for (const auto& c : cases)
        EXPECT_EQ(CountTradeMinutes(c.t, s, 4), c.nIndex) << c.t;
    EXPECT_EQ(CountTradeMinutes(600, s, 0), 1);
}

std::string Snapshot(int32_t nVol, int32_t nRest, float fPH) {
    std::string s(kHQSnapSize, '\0');
    std::memcpy(&s[kHQSnapVol], &nVol, 4);
    std::memcpy(&s[kHQSnapRestVol], &nRest, 4);
    std::memcpy(&s[kHQSnapPHVolume], &fPH, 4);
    return s;
}

// The first case adds 50 / 100 odd shares and 300 / 100 after-hours volume to 1000, giving 1003.5.
// The after-hours part counts only for the 688 and 689 codes on market 1. The switch drops the odd
// shares of 600000 but leaves 688001 unchanged. A remainder of 100 is ignored. The integer form is
// capped at INT32_MAX, and for -5 it stays 1000, where cutting the sum 999.95 would give 999.
TEST(SnapshotVolumes, AfterHoursKindOddSharesAndTheSwitch) {
    struct Case {
        const char* pszCode;
        int nSetcode;
        int32_t nVol, nRest;
        float fPH;
        bool bSwitch;
        double dFloat;
        int32_t nInt;
    } cases[] = {
        {"688001", 1, 1000, 50, 300.0f, false, 1003.5, 1003},
        {"688001", 1, 1000, 50, 300.0f, true, 1003.5, 1003},
        {"689009", 1, 1000, 0, 250.0f, false, 1002.5, 1002},
        {"300001", 0, 10, 100, 0.0f, false, 10.0, 10},         // remainder out of range
        {"688001", 0, 1000, 50, 300.0f, false, 1000.5, 1000},  // not market 1
        {"600000", 1, 1000, 50, 300.0f, false, 1000.5, 1000},
        {"600000", 1, 1000, 50, 300.0f, true, 1000.0, 1000},
        {"688001", 1, 1000, 0, 3e38f, false, 3e36 + 1000, INT32_MAX},
        {"688001", 1, 1000, 0, -5.0f, false, 999.95, 1000},
    };
    for (const auto& c : cases) {
        const std::string s = Snapshot(c.nVol, c.nRest, c.fPH);
        const BYTE* p = reinterpret_cast<const BYTE*>(s.data());
        const bool bAfter = IsAfterHoursKind(c.pszCode, c.nSetcode);
        // The tolerance grows with the expected value, because a float near 3e38 cannot match 3e36
        // within a fixed small margin.
        EXPECT_NEAR(GetFloatVolume(p, bAfter, c.bSwitch), c.dFloat, 1e-6 * (1 + c.dFloat))
            << c.pszCode << "," << c.nSetcode;
        EXPECT_EQ(GetIntVolume(p, bAfter), c.nInt) << c.pszCode << "," << c.nSetcode;
    }
}

}  // namespace
