// The trading-time tables: for a market and a security code, the trading
// sessions of the day as minutes after midnight, the session count and the
// total of trading minutes. One `timecfgInfo` holds a `Timecfgmx` record per
// line of "syscfg/timecfg.ini" of the home folder; "config/mgrule.xml" gives
// the days on which winter and summer time begin on the US markets, and the
// first session of their lines follows the season in force on the day of
// loading (today: the local date of platform::CurrentClock's wall time).
//
// "timecfg.ini": GB18030 lines "'<short name>',<pattern>,<open1>,<close1>,
// x,x,<open2>,<close2>[,<open3>,<close3>[,<open4>,<close4>]]", times as
// HHMM. A line is read in pieces of at most 254 bytes (a longer line's tail
// is a line of its own); a piece is trimmed of blanks, tabs and line ends;
// a piece that does not decode as GB18030 or has fewer than four fields is
// skipped. Times are 64-bit while they are summed; the total saturates at
// the 32-bit limits.
//
// Selecting a record (`FindTimecfg`): of the records of the market's short
// name, the one whose `GetSameIndex:` is highest, never -1, the earlier on
// a tie.
//
// Archive: the list under "timecfgInfoArray" (QimKeyedCoder), each record a
// dictionary keyed by its property names.
//
// Threads: main thread only; nothing is locked.
//
// clang-format off
// Selector                     Method
// loadTimeCfgFromFile          loadTimeCfgFromFile
// releasetiemcfgs              releasetiemcfgs
// transferFromNum:             transferFromNum
// stringTransferFromNum:       stringTransferFromNum
// setPzdms:                    setPzdms
// GetSameIndex:                GetSameIndex
// deepcopy                     deepcopy
// encodeWithCoder:             encodeWithCoder
// initWithCoder:               initWithCoder
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ThreadCheck.h"
#include "platform/Value.h"

class QimKeyedCoder;

// One line of the file.
class Timecfgmx {
public:
    using Text = std::optional<std::string>;

    Timecfgmx() = default;

    const Text& strjc() const {
        TK_CHECK_MAIN_THREAD(m_strjc);
        return m_strjc;
    }
    void setStrjc(const Text& value) {
        TK_CHECK_MAIN_THREAD();
        m_strjc = value;
    }
    const Text& pzdm() const {
        TK_CHECK_MAIN_THREAD(m_pzdm);
        return m_pzdm;
    }
    void setPzdm(const Text& value) {
        TK_CHECK_MAIN_THREAD();
        m_pzdm = value;
    }
    // Stores the pattern unless it equals the current one as text.
    void setPzdms(const Text& value);
    // Session times as decimal minute texts (null until set).
    const platform::CValue& timeArray() const {
        TK_CHECK_MAIN_THREAD(m_timeArray);
        return m_timeArray;
    }
    void setTimeArray(const platform::CValue& value) {
        TK_CHECK_MAIN_THREAD();
        m_timeArray = value;
    }
    int32_t secNum() const {
        TK_CHECK_MAIN_THREAD({});
        return m_secNum;
    }
    void setSecNum(int32_t n) {
        TK_CHECK_MAIN_THREAD();
        m_secNum = n;
    }
    int32_t allMinNum() const {
        TK_CHECK_MAIN_THREAD({});
        return m_allMinNum;
    }
    void setAllMinNum(int32_t n) {
        TK_CHECK_MAIN_THREAD();
        m_allMinNum = n;
    }
    int32_t theSetcode() const {
        TK_CHECK_MAIN_THREAD({});
        return m_theSetcode;
    }
    void setTheSetcode(int32_t n) {
        TK_CHECK_MAIN_THREAD();
        m_theSetcode = n;
    }

    // The length of the pattern's literal prefix when the code begins with
    // it; 0 for an empty prefix (and for no pattern); -1 otherwise.
    int32_t GetSameIndex(const std::string& code) const;
    // A new record with the same values and a time list of its own.
    std::shared_ptr<Timecfgmx> deepcopy() const;

    // The record as a dictionary of its properties, and back (entries of
    // other kinds read as none or 0).
    platform::CValue ToValue() const;
    static Timecfgmx FromValue(const platform::CValue& value);

private:
    Text m_strjc;
    Text m_pzdm = std::string("????");
    platform::CValue m_timeArray;
    int32_t m_secNum = 0;
    int32_t m_allMinNum = 0;
    int32_t m_theSetcode = 0;
};

// A market's name, short name, number and identifier.
class BigMarketInfo {
public:
    using Text = std::optional<std::string>;

    const Text& theName() const {
        TK_CHECK_MAIN_THREAD(m_theName);
        return m_theName;
    }
    void setTheName(const Text& value) {
        TK_CHECK_MAIN_THREAD();
        m_theName = value;
    }
    const Text& theJC() const {
        TK_CHECK_MAIN_THREAD(m_theJC);
        return m_theJC;
    }
    void setTheJC(const Text& value) {
        TK_CHECK_MAIN_THREAD();
        m_theJC = value;
    }
    int32_t theSetcode() const {
        TK_CHECK_MAIN_THREAD({});
        return m_theSetcode;
    }
    void setTheSetcode(int32_t n) {
        TK_CHECK_MAIN_THREAD();
        m_theSetcode = n;
    }
    int32_t theID() const {
        TK_CHECK_MAIN_THREAD({});
        return m_theID;
    }
    void setTheID(int32_t n) {
        TK_CHECK_MAIN_THREAD();
        m_theID = n;
    }

private:
    Text m_theName;
    Text m_theJC;
    int32_t m_theSetcode = 0;
    int32_t m_theID = 0;
};

class timecfgInfo {
public:
    using List = std::vector<std::shared_ptr<Timecfgmx>>;

    // Which US season is in force while lines are read.
    enum class Season {
        kNone,
        kWinter,  // first open one hour later
        kSummer,  // first session counted an hour shorter
    };

    timecfgInfo() = default;

    // Replaces the list with the records of the two files.
    void loadTimeCfgFromFile();
    // Drops the list (none afterwards).
    void releasetiemcfgs();
    // The list; null before the first load.
    const std::shared_ptr<List>& timecfgs() const {
        TK_CHECK_MAIN_THREAD(m_timecfgs);
        return m_timecfgs;
    }
    void setTimecfgs(const std::shared_ptr<List>& list) {
        TK_CHECK_MAIN_THREAD();
        m_timecfgs = list;
    }

    // HHMM as minutes: v mod 100 + (v div 100) * 60.
    static int32_t transferFromNum(int32_t nHHMM);
    static std::string stringTransferFromNum(int32_t nHHMM);

    // The record for the security, by the selection rule; null for none.
    // strjc is the market's short name in single quotes ("'US'"); records of
    // market nAlsoSetcode take part as well (-1: none).
    std::shared_ptr<Timecfgmx> FindTimecfg(const std::string& strjc, const std::string& code,
                                           int32_t nAlsoSetcode = -1) const;

    // The season of the dates of "config/mgrule.xml" (yyyymmdd, 0: none) on
    // the day nToday (yyyymmdd); summer wins when both have begun.
    static Season SeasonOn(int64_t nWinter, int64_t nSummer, int64_t nToday);
    // Today's local date as yyyymmdd, from the current clock's wall time.
    static int64_t Today();
    // The records of the file's bytes under the season.
    static List ParseTimeCfg(std::string_view bytes, Season season);

    // The list under "timecfgInfoArray".
    void encodeWithCoder(QimKeyedCoder& coder) const;
    static timecfgInfo initWithCoder(const QimKeyedCoder& coder);

    // The files, below the home folder.
    static std::string TimeCfgPath();
    static std::string RulePath();

private:
    std::shared_ptr<List> m_timecfgs;
};
