/*
 * Tests trading-times records from text to lookup: ParseTimeCfg turns lines into Timecfgmx
 * records, FindTimecfg picks one by market and code, and loadTimeCfgFromFile parses with the
 * season taken from a rule file and the current day. The first tests hand text straight to the
 * parser. Those on the fixture write files into a scratch home and set a fake clock before
 * loading, because the season is settled at loading and not when a record is read. Records keep
 * the quotes around the market name, so lookups pass it quoted too.
 */
#include "ui/config/timecfgInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tests/support/IconvOracle.h"
#include "tests/support/ScratchHome.h"
#include "ui/quote/QimKeyedCoder.h"
#include "ui/util/BreedType.h"
#include "ui/util/QimUtil.h"

using platform::CValue;
using Season = timecfgInfo::Season;

namespace {

// Joins the entries with single blanks, so one expected string checks their values, order and
// number, padding included. An empty array gives an empty string.
std::string Entries(const Timecfgmx& record) {
    std::string text;
    const CValue& times = record.timeArray();
    for (size_t i = 0; i < times.Count(); ++i) {
        if (i != 0) text += ' ';
        text += times.At(i).AsText();
    }
    return text;
}

// The parser takes GB18030 bytes and hands patterns back as UTF-8, so a Chinese pattern must be
// converted before it goes in. EXPECT is used because ASSERT returns without a value and does not
// compile in a function that returns a string.
std::string Utf8ToGb18030(const std::string& utf8) {
    iconvoracle::CIconv cd("GB18030", "UTF-8");
    std::string out;
    EXPECT_TRUE(cd.Convert(utf8.data(), utf8.size(), out));
    return out;
}

struct LineCase {
    const char* name;
    std::string line;
    Season season;
    const char* entries;  // nullptr: no record
    // Follows the layout: 2 for eight fields, 3 for ten, 4 for twelve. A record with a single
    // opening and closing reports 2 as well.
    int32_t nSessions;
    // Closing less opening in minutes, summed over the sessions: 0930-1130 and 1300-1500 give 120
    // + 120 = 240. It can be negative, as 2100 to 0100 gives 60 - 1260 = -1200.
    int32_t nTotal;
    const char* pattern;
};

TEST(TradingTimes, LinesGiveSessionsEntriesAndTotals) {
    // One line read under three seasons. 2130 is minute 1290 and 2900 is 1740, so without a season
    // the total is 450. Winter moves the opening to 1350, which leaves 390; summer keeps the
    // entries and takes the 60 minutes off the total alone.
    const std::string kUs = "'US',????,2130,2900,0,0,2900,2900";
    // The number of fields picks the layout. The fifth and sixth fields of the long layouts give
    // no entries, even as 7777 and 8888. Eight and ten fields give 8 entries and twelve give 10,
    // the last closing repeated as filling; nine or thirteen give the first two sessions without
    // filling; four or five give one session; three give no record. Text that is no number counts
    // as 0, so abc to 1130 lasts 690 minutes and x1300 to 1500 lasts 900, together 1590.
    const LineCase cases[] = {
        {"eight fields", "'SH',????,0930,1130,7777,8888,1300,1500", Season::kNone,
         "570 690 780 900 900 900 900 900", 2, 240, "????"},
        {"ten fields", "'CZ',????,0930,1130,0,0,1300,1500,1600,1630", Season::kNone,
         "570 690 780 900 960 990 990 990", 3, 270, "????"},
        {"twelve fields", "'QZ',????,0900,1015,0,0,1030,1130,1330,1500,2100,2300", Season::kNone,
         "540 615 630 690 810 900 1260 1380 1380 1380", 4, 345, "????"},
        {"nine fields", "'SH',????,0930,1130,0,0,1300,1500,1600", Season::kNone, "570 690 780 900",
         2, 240, "????"},
        {"thirteen fields", "'SH',????,0930,1130,0,0,1300,1500,1,2,3,4,5", Season::kNone,
         "570 690 780 900", 2, 240, "????"},
        {"five fields", "'KH',????,0930,1200,0", Season::kNone, "570 720", 2, 150, "????"},
        {"four fields", "'KH',60??,0930,1200", Season::kNone, "570 720", 2, 150, "60??"},
        {"three fields skipped", "'KH',????,0930", Season::kNone, nullptr, 0, 0, ""},
        {"no number", "'SH',????,abc,1130,0,0,x1300,1500", Season::kNone,
         "0 690 0 900 900 900 900 900", 2, 1590, "????"},
        {"leading zeros optional", "'SH',????,930,1130,0,0, 1300,1500", Season::kNone,
         "570 690 780 900 900 900 900 900", 2, 240, "????"},
        {"past midnight", "'NY',????,2100,0100,0,0,0,0", Season::kNone, "1260 60 0 0 0 0 0 0", 2,
         -1200, "????"},
        {"us none", kUs, Season::kNone, "1290 1740 1740 1740 1740 1740 1740 1740", 2, 450, "????"},
        {"us summer", kUs, Season::kSummer, "1290 1740 1740 1740 1740 1740 1740 1740", 2, 390,
         "????"},
        {"us winter", kUs, Season::kWinter, "1350 1740 1740 1740 1740 1740 1740 1740", 2, 390,
         "????"},
        {"wi A11? winter", "'WI',A11?,2130,2900,0,0,2900,2900", Season::kWinter,
         "1350 1740 1740 1740 1740 1740 1740 1740", 2, 390, "A11?"},
        {"wi A13? summer", "'WI',A13?,2130,2900,0,0,2900,2900", Season::kSummer,
         "1290 1740 1740 1740 1740 1740 1740 1740", 2, 390, "A13?"},
        {"wi other pattern", "'WI',A14?,2130,2900,0,0,2900,2900", Season::kWinter,
         "1290 1740 1740 1740 1740 1740 1740 1740", 2, 450, "A14?"},
        {"uz US??", "'UZ',US??,2130,2900,0,0,2900,2900", Season::kWinter,
         "1350 1740 1740 1740 1740 1740 1740 1740", 2, 390, "US??"},
        {"uz other pattern", "'UZ',UK??,2130,2900,0,0,2900,2900", Season::kSummer,
         "1290 1740 1740 1740 1740 1740 1740 1740", 2, 450, "UK??"},
        {"blank after the comma", "'UZ', US??,2130,2900,0,0,2900,2900", Season::kWinter,
         "1290 1740 1740 1740 1740 1740 1740 1740", 2, 450, " US??"},
        {"trimmed piece", " \t'SH',????,0930,1130,0,0,1300,1500\t \r\n", Season::kNone,
         "570 690 780 900 900 900 900 900", 2, 240, "????"},
        {"blank line", " \t\r\n", Season::kNone, nullptr, 0, 0, ""},
        {"not GB18030", "'SH',\x81\x20??,0930,1130,0,0,1300,1500", Season::kNone, nullptr, 0, 0,
         ""},
        {"GB18030 pattern", "'SH'," + Utf8ToGb18030("中文") + "??,0930,1130,0,0,1300,1500",
         Season::kNone, "570 690 780 900 900 900 900 900", 2, 240, "中文??"},
        {"saturating total", "'SH',????,-2147483648,2147483647,0,0,-2147483648,2147483647",
         Season::kNone,
         "-1288490208 1288490207 -1288490208 1288490207 1288490207 1288490207 1288490207 "
         "1288490207",
         2, 2147483647, "????"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const timecfgInfo::List list = timecfgInfo::ParseTimeCfg(c.line, c.season);
        if (c.entries == nullptr) {
            EXPECT_TRUE(list.empty());
            continue;
        }
        // Fatal, because list[0] is read next.
        ASSERT_EQ(list.size(), 1u);
        const Timecfgmx& record = *list[0];
        EXPECT_EQ(Entries(record), c.entries);
        EXPECT_EQ(record.secNum(), c.nSessions);
        // In the saturating row -2147483648 splits into -21474836 hours and -48 minutes, which is
        // -1288490208. Each session then lasts 2576980415 minutes, and the sum is held at the
        // int32_t maximum instead of wrapping.
        EXPECT_EQ(record.allMinNum(), c.nTotal);
        EXPECT_EQ(record.pzdm(), c.pattern);
        // Parsing does not derive the set code from the market name; it stays 0 until
        // setTheSetcode is called.
        EXPECT_EQ(record.theSetcode(), 0);
    }
}

TEST(TradingTimes, LongLinesSplitIntoPieces) {
    // 300 bytes before the line feed: the first 254 bytes are one piece
    // (nine fields, the ninth the padding), the 46 after them another.
    std::string head = "'AA',????,0930,1130,0,0,1300,1500,";
    head += std::string(254 - head.size(), 'x');
    std::string tail = "'BB',6???,0900,1000,0,0,1300,1400";
    // The blanks bring the piece to 46 bytes and are trimmed again, so it still counts as eight
    // fields and gets the filled layout.
    tail += std::string(46 - tail.size(), ' ');
    // The second line feed makes an empty line, which must not add a fourth record.
    const std::string text = head + tail + "\n" + "\n'CC',????,0930,1130,0,0,1300,1500";
    ASSERT_EQ((head + tail).size(), 300u);

    const timecfgInfo::List list = timecfgInfo::ParseTimeCfg(text, Season::kNone);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->strjc(), "'AA'");
    EXPECT_EQ(Entries(*list[0]), "570 690 780 900");
    EXPECT_EQ(list[1]->strjc(), "'BB'");
    EXPECT_EQ(Entries(*list[1]), "540 600 780 840 840 840 840 840");
    EXPECT_EQ(list[2]->strjc(), "'CC'");  // the last line needs no line end

    // A zero byte ends its piece.
    const std::string zero("'DD',????,0930,1130\0,0,1300,1500\n", 33);
    // Four fields remain before the zero byte, so the one-session layout applies and 1300 and 1500
    // are dropped. The explicit length of 33 is needed, since a string built from the bare literal
    // would end at that byte.
    const timecfgInfo::List cut = timecfgInfo::ParseTimeCfg(zero, Season::kNone);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(Entries(*cut[0]), "570 690");
}

TEST(TradingTimes, SameIndexAndSelection) {
    struct Case {
        const char* pattern;
        const char* code;
        int32_t nIndex;
    };
    const Case cases[] = {
        {"????", "600000", 0},   {"", "600000", 0},       {"(null)", "600000", 0},
        {"60??", "600000", 2},   {"600???", "600000", 3}, {"6000000?", "600000", -1},
        {"61??", "600000", -1},  {"600000", "600000", 6}, {"60", "6", -1},
        {"中文??", "中文12", 2}, {"中文??", "中", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.code);
        Timecfgmx record;
        record.setPzdm(std::string(c.pattern));
        EXPECT_EQ(record.GetSameIndex(c.code), c.nIndex);
    }
    Timecfgmx none;
    none.setPzdm(std::nullopt);
    EXPECT_EQ(none.GetSameIndex("600000"), 0);

    const std::string file =
        "'SH',6000000?,0930,1000,0,0,1300,1500\n"  // never wins for six digits
        "'SZ',600???,0930,1001,0,0,1300,1500\n"    // another market
        "'SH',????,0930,1002,0,0,1300,1500\n"
        "'SH',60??,0930,1003,0,0,1300,1500\n"
        "'SH',600???,0930,1004,0,0,1300,1500\n"
        "'SH',60??,0930,1005,0,0,1300,1500\n";  // later tie: loses
    // Each line closes its first session one minute later than the line before, from 1000 (600) to
    // 1005 (605), so the closing alone tells which record was picked.
    timecfgInfo info;
    info.setTimecfgs(
        std::make_shared<timecfgInfo::List>(timecfgInfo::ParseTimeCfg(file, Season::kNone)));
    struct Pick {
        const char* jc;
        const char* code;
        const char* close;  // nullptr: none
    };
    const Pick picks[] = {
        {"'SH'", "600000", "604"}, {"'SH'", "601000", "603"},   {"'SH'", "000001", "602"},
        {"'SZ'", "600001", "601"}, {"'SZ'", "000001", nullptr}, {"'HK'", "600000", nullptr},
    };
    for (const Pick& p : picks) {
        SCOPED_TRACE(std::string(p.jc) + " " + p.code);
        const std::shared_ptr<Timecfgmx> pRecord = info.FindTimecfg(p.jc, p.code);
        if (p.close == nullptr) {
            EXPECT_EQ(pRecord, nullptr);
        } else {
            ASSERT_NE(pRecord, nullptr);
            EXPECT_EQ(pRecord->timeArray().At(1).AsText(), p.close);
        }
    }
}

TEST(TradingTimes, MinutesOfHhmm) {
    // The value splits at the hundreds: 2630 is 26 * 60 + 30 = 1590, and hours past 24 are kept.
    // 99 has no hours and stays 99. Division truncates toward zero, so -130 is -60 - 30 = -90.
    const std::pair<int32_t, int32_t> cases[] = {
        {930, 570}, {0, 0}, {2400, 1440}, {2630, 1590}, {99, 99}, {-130, -90},
    };
    for (const auto& [nHHMM, nMinutes] : cases) {
        EXPECT_EQ(timecfgInfo::transferFromNum(nHHMM), nMinutes) << nHHMM;
        EXPECT_EQ(timecfgInfo::stringTransferFromNum(nHHMM), std::to_string(nMinutes));
    }
}

// Loads the files of a scratch home on a given local day.
class TradingTimesFiles : public ::testing::Test {
protected:
    // The time zone is fixed first so that the day does not depend on the machine running the
    // test. Both folders must exist before the helpers write into them.
    void SetUp() override {
        m_home.Set("TZ", "UTC");
        QimUtil::CreatePath(QimUtil::GetHomePath() + "syscfg");
        QimUtil::CreatePath(QimUtil::GetHomePath() + "config");
        m_pOld = platform::SetCurrentClock(&m_clock);
    }
    // The clock is a member of the fixture, so the earlier one must be put back before the fixture
    // is destroyed, or the global pointer would dangle.
    void TearDown() override { platform::SetCurrentClock(m_pOld); }

    static void WriteRule(const std::string& text) {
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(ScratchDir::Write(timecfgInfo::RulePath(), text));
    }
    static void WriteTimes(const std::string& text) {
        ASSERT_TRUE(ScratchDir::Write(timecfgInfo::TimeCfgPath(), text));
    }
    // Midnight UTC of the day plus the seconds.
    void SetDay(int nYear, int nMonth, int nDay, int64_t nSeconds = 0) {
        // struct tm counts years from 1900 and months from 0. timegm reads the fields as UTC
        // whatever TZ says, so a test may change the zone without moving the instant.
        struct tm day = {};
        day.tm_year = nYear - 1900;
        day.tm_mon = nMonth - 1;
        day.tm_mday = nDay;
        m_clock.SetWallMs((static_cast<int64_t>(timegm(&day)) + nSeconds) * 1000);
    }

    ScratchHome m_home;
    platform::CFakeClock m_clock;
    platform::IClock* m_pOld = nullptr;
};

TEST_F(TradingTimesFiles, SeasonOfTheDayOfLoading) {
    WriteTimes("'US',????,2130,2900,0,0,2900,2900\r\n'SH',????,0930,1130,0,0,1300,1500\r\n");
    struct Case {
        const char* name;
        const char* rule;
        int nYear, nMonth, nDay;
        const char* first;
        int32_t nUsTotal;
    };
    // The two rules differ in which date comes first. With the summer date of the following year a
    // day can lie past winter only; with that of the same year, 1 December lies past both, and
    // summer wins.
    const char* kNextPair = "<date><a winter=\"20261101\" summer=\"20270314\"/></date>";
    const char* kThisYear = "<date><a winter=\"20261101\" summer=\"20260308\"/></date>";
    // Both dates count from the day itself: 31 October 2026 is still unmoved, 1 November is
    // winter. A missing, empty or unreadable date sets no season, and a second node is not
    // consulted when the first has no dates.
    const Case cases[] = {
        {"before both", kNextPair, 2026, 10, 31, "1290", 450},
        {"after winter only", kNextPair, 2026, 11, 1, "1350", 390},
        {"after summer only", kThisYear, 2026, 3, 8, "1290", 390},
        {"after both: summer", kThisYear, 2026, 12, 1, "1290", 390},
        {"no node", "<date><b winter=\"20200101\"/></date>", 2026, 12, 1, "1290", 450},
        {"no number", "<date><a winter=\"soon\" summer=\"\"/></date>", 2026, 12, 1, "1290", 450},
        {"unparsable", "<date><a winter=", 2026, 12, 1, "1290", 450},
        {"only the first node", "<date><a/><a winter=\"20200101\"/></date>", 2026, 12, 1, "1290",
         450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRule(c.rule);
        SetDay(c.nYear, c.nMonth, c.nDay);
        timecfgInfo info;
        info.loadTimeCfgFromFile();
        ASSERT_NE(info.timecfgs(), nullptr);
        ASSERT_EQ(info.timecfgs()->size(), 2u);
        const Timecfgmx& us = *info.timecfgs()->at(0);
        EXPECT_EQ(us.timeArray().At(0).AsText(), c.first);
        EXPECT_EQ(us.allMinNum(), c.nUsTotal);
        EXPECT_EQ(info.timecfgs()->at(1)->allMinNum(), 240);  // never moved
    }
}

TEST_F(TradingTimesFiles, TodayIsTheLocalDate) {
    WriteTimes("'US',????,2130,2900,0,0,2900,2900\n");
    WriteRule("<date><a winter=\"20261101\"/></date>");
    SetDay(2026, 10, 31, 20 * 3600);  // 20:00 UTC, 04:00 of 1 November at UTC+8
    timecfgInfo info;
    info.loadTimeCfgFromFile();
    EXPECT_EQ(info.timecfgs()->at(0)->allMinNum(), 450);
    // POSIX zone strings count westward, so CST-8 means eight hours ahead of UTC. The clock stays
    // where it is; only the local date moves on to 1 November, and the next load gives winter's
    // 390 instead of 450.
    m_home.Set("TZ", "CST-8");
    info.loadTimeCfgFromFile();
    EXPECT_EQ(info.timecfgs()->at(0)->allMinNum(), 390);
    EXPECT_EQ(timecfgInfo::Today(), 20261101);
}

TEST_F(TradingTimesFiles, MissingFilesAndRelease) {
    timecfgInfo info;
    EXPECT_EQ(info.timecfgs(), nullptr);
    info.loadTimeCfgFromFile();  // neither file
    // Missing files give an empty list, while a null list means that nothing was loaded or that it
    // was released.
    ASSERT_NE(info.timecfgs(), nullptr);
    EXPECT_TRUE(info.timecfgs()->empty());

    WriteTimes("'SH',????,0930,1130,0,0,1300,1500\n");
    info.loadTimeCfgFromFile();  // no rule file: lines as written
    ASSERT_EQ(info.timecfgs()->size(), 1u);
    // Holding the old list keeps its address in use, so the comparison below cannot pass or fail
    // through a reused address.
    const std::shared_ptr<timecfgInfo::List> pOld = info.timecfgs();
    info.loadTimeCfgFromFile();  // a new list each time
    EXPECT_NE(info.timecfgs(), pOld);
    info.releasetiemcfgs();
    EXPECT_EQ(info.timecfgs(), nullptr);
}

TEST_F(TradingTimesFiles, ArchiveRoundTripAndDeepCopy) {
    WriteTimes("'QZ',????,0900,1015,0,0,1030,1130,1330,1500,2100,2300\n'KH',60??,0930,1200\n");
    timecfgInfo info;
    info.loadTimeCfgFromFile();
    // Set by hand because parsing leaves 0, which could not show whether the archive and the copy
    // carry the value. The missing name below checks that an absent string comes back absent.
    info.timecfgs()->at(1)->setTheSetcode(31);
    info.timecfgs()->at(1)->setStrjc(std::nullopt);

    QimKeyedCoder coder;
    info.encodeWithCoder(coder);
    EXPECT_TRUE(coder.containsValueForKey("timecfgInfoArray"));
    std::string text;
    ASSERT_TRUE(coder.archivedData(&text));
    QimKeyedCoder reader;
    ASSERT_TRUE(QimKeyedCoder::initForReadingWithData(text, &reader));
    const timecfgInfo back = timecfgInfo::initWithCoder(reader);
    ASSERT_NE(back.timecfgs(), nullptr);
    ASSERT_EQ(back.timecfgs()->size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Timecfgmx& a = *info.timecfgs()->at(i);
        const Timecfgmx& b = *back.timecfgs()->at(i);
        EXPECT_EQ(b.strjc(), a.strjc());
        EXPECT_EQ(b.pzdm(), a.pzdm());
        EXPECT_EQ(b.timeArray(), a.timeArray());
        EXPECT_EQ(b.secNum(), a.secNum());
        EXPECT_EQ(b.allMinNum(), a.allMinNum());
        EXPECT_EQ(b.theSetcode(), a.theSetcode());
    }
    // An archive without the key has no list.
    QimKeyedCoder empty;
    EXPECT_EQ(timecfgInfo::initWithCoder(empty).timecfgs(), nullptr);

    const std::shared_ptr<Timecfgmx> pCopy = info.timecfgs()->at(0)->deepcopy();
    EXPECT_EQ(pCopy->timeArray(), info.timecfgs()->at(0)->timeArray());
    // Equal contents are not enough: a shared container would let a change to the copy reach the
    // original.
    EXPECT_FALSE(pCopy->timeArray().SameContainer(info.timecfgs()->at(0)->timeArray()));
    EXPECT_EQ(info.timecfgs()->at(1)->deepcopy()->theSetcode(), 31);
}

TEST_F(TradingTimesFiles, ShippedFilesGiveEveryMarketItsSessions) {
    const std::string root = std::string(QIM_SOURCE_ROOT) + "/resources/home/";
    WriteTimes(ScratchDir::Read(root + "syscfg/timecfg.ini"));
    WriteRule(ScratchDir::Read(root + "config/mgrule.xml"));
    SetDay(2026, 12, 15);
    timecfgInfo info;
    info.loadTimeCfgFromFile();
    ASSERT_NE(info.timecfgs(), nullptr);
    ASSERT_FALSE(info.timecfgs()->empty());

    std::set<std::string> known;
    for (int16_t nMarket = 0; nMarket < 200; ++nMarket)
        known.insert("'" + std::string(GetMarketShortCode(nMarket)) + "'");
    // The placeholder name is taken out so that a record using it fails the lookup below.
    known.erase("'NONE'");
    std::set<std::string> markets;
    for (const std::shared_ptr<Timecfgmx>& pRecord : *info.timecfgs()) {
        ASSERT_TRUE(pRecord->strjc());
        SCOPED_TRACE(*pRecord->strjc() + " " + pRecord->pzdm().value_or(""));
        EXPECT_EQ(known.count(*pRecord->strjc()), 1u);
        markets.insert(*pRecord->strjc());
        EXPECT_GE(pRecord->secNum(), 2);
        EXPECT_GT(pRecord->allMinNum(), 0);
        // A code of the pattern finds a record of the market.
        std::string code = pRecord->pzdm().value_or("");
        for (char& c : code)
            if (c == '?') c = '0';
        EXPECT_NE(info.FindTimecfg(*pRecord->strjc(), code), nullptr);
    }
    EXPECT_GE(markets.size(), 8u);
    // Mid-December is winter time on the US markets.
    const std::shared_ptr<Timecfgmx> pUs = info.FindTimecfg("'US'", "AAPL");
    ASSERT_NE(pUs, nullptr);
    EXPECT_EQ(pUs->timeArray().At(0).AsText(), "1350");
    // Minute 1350 is 22:30, the opening moved by an hour, and 390 minutes are six and a half
    // hours.
    EXPECT_EQ(pUs->allMinNum(), 390);
}

}  // namespace
