// HQTimeTable: the trading-session table of syscfg/timecfg.ini that the kept
// quote data's minute arithmetic reads, with the market abbreviations it is
// searched by, and the volume rules of a quote snapshot.
//
// The table is read once (by the quote maintenance service's constructor)
// and only read afterwards; the functions keep no state of their own.
#pragma once

#include <cstdint>

#include "base/sys/SysApi.h"

namespace qim::mobile {

constexpr int kHQTimeEntries = 250;  // entry 0 is the default
constexpr int kHQTimeSessions = 5;
constexpr int kHQTimeNameSize = 15;
constexpr int kHQTimeCodeSize = 10;

struct HQTimeSession {
    uint16_t nStart;  // minutes after midnight
    uint16_t nEnd;
};

struct HQTimeEntry {
    char szName[kHQTimeNameSize];  // holds the market abbreviation
    char szCode[kHQTimeCodeSize];  // code part; a "?" ended it
    int32_t nOpen;                 // opening minute of the first session
    int32_t nClose;                // closing minute of the last session
    HQTimeSession sessions[kHQTimeSessions];
    uint16_t nSessions;
    uint16_t nTotal;  // trading minutes
};

class CHQTimeTable {
public:
    // An empty table (entry 0 empty too, until a file is read).
    CHQTimeTable();
    CHQTimeTable(const CHQTimeTable&) = delete;
    CHQTimeTable& operator=(const CHQTimeTable&) = delete;

    // Reads the file: -1 when it does not open (the table is left as it
    // was), else 1. Lines of entries 1 to 249, "name,code,hhmm,hhmm,x,x,
    // hhmm,hhmm,…"; lines shorter than 6 characters or without a name are
    // skipped, characters past 1,023 on a line are dropped. Entry 0 becomes
    // 09:30-11:30 and 13:00-15:00.
    int Read(const char* pszPath);

    // The entry for a market and code: the last entry (1 to 249) whose name
    // holds the market's abbreviation, stopping at one whose code part
    // occurs in the code; entry 0 when none does.
    const HQTimeEntry& FindTimeEntry(int nSetcode, const char* pszCode) const;
    const HQTimeEntry& Entry(int nIndex) const { return m_entries[nIndex]; }

private:
    HQTimeEntry m_entries[kHQTimeEntries];
};

// The abbreviation the table names a market by ("NONE" for the others).
const char* GetMarketName(int nSetcode);

// The trading minute number of minute-of-day t over up to four sessions
// (a pair not in use is 0-0): 1 up to the first start; within a session
// the minutes before it plus (t - start) + 1; between and after sessions
// the minutes of those passed.
int CountTradeMinutes(int t, const HQTimeSession* pSessions, int nSessions);

// The after-hours kind: "688"/"689" codes of market 1, "30" codes of market 0.
bool IsAfterHoursKind(const char* pszCode, int nSetcode);
// Volumes of a 120-byte snapshot in hands: with the odd-share remainder
// (counted for other securities only while the switch is off) and the
// after-hours volume for the after-hours kind.
double GetFloatVolume(const BYTE* pSnap, bool bAfterHours, bool bSwitch);
int32_t GetIntVolume(const BYTE* pSnap, bool bAfterHours);

}  // namespace qim::mobile
