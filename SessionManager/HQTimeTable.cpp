#include "SessionManager/HQTimeTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SessionManager/HQRecords.h"

namespace qim::mobile {

namespace {

constexpr int kLineMax = 1023;
constexpr int kLineMin = 6;
constexpr int kFirstSessionField = 2;  // fields 3 and 4
constexpr int kLaterSessionField = 6;  // two fields skipped before the second session
constexpr int kRestVolMax = 99;

constexpr HQTimeSession kDefaultSessions[] = {{570, 690}, {780, 900}};

// Market abbreviations of numbers 4 to 74.
const char* const kMarketNames[] = {
    "OZ",   "OD",   "OS",   "OJ",   "QQ",   "SQ",   "FE",   "FX",   "WI",   "GO",   "LM",   "IP",
    "CO",   "NY",   "CB",   "TO",   "NB",   "NONE", "KB",   "NONE", "NONE", "NONE", "NONE", "FH",
    "QZ",   "QD",   "QS",   "KH",   "KR",   "FU",   "FB",   "NONE", "NONE", "FW",   "HG",   "ML",
    "CH",   "MG",   "TI",   "HB",   "SB",   "NONE", "SG",   "CZ",   "KG",   "KT",   "BH",   "NONE",
    "NONE", "NONE", "NONE", "HJ",   "TA",   "TB",   "TC",   "NONE", "MA",   "NONE", "ZZ",   "NONE",
    "NONE", "NONE", "NONE", "NONE", "NONE", "NONE", "NONE", "GH",   "NONE", "NONE", "US"};
constexpr int kFirstNamedMarket = 4;
static_assert(sizeof kMarketNames / sizeof kMarketNames[0] == 74 - kFirstNamedMarket + 1);

// Splits at every ",", empty fields kept.
std::vector<const char*> SplitFields(char* pszLine) {
    std::vector<const char*> fields;
    char* p = pszLine;
    for (;;) {
        fields.push_back(p);
        char* pComma = std::strchr(p, ',');
        if (pComma == nullptr) break;
        *pComma = '\0';
        p = pComma + 1;
    }
    return fields;
}

int ToMinutes(const char* pszHhmm) {
    // hhmm; anything longer is no time of day.
    const long n = std::clamp(std::strtol(pszHhmm, nullptr, 10), 0L, 9999L);
    return static_cast<int>(n / 100 * 60 + n % 100);
}

void CopyCut(char* pDst, int nSize, const char* pszSrc) {
    std::strncpy(pDst, pszSrc, static_cast<size_t>(nSize - 1));
    pDst[nSize - 1] = '\0';
}

void FillEntry(HQTimeEntry& e, const std::vector<const char*>& fields) {
    CopyCut(e.szName, kHQTimeNameSize, fields[0]);
    if (fields.size() > 1) CopyCut(e.szCode, kHQTimeCodeSize, fields[1]);
    for (char& c : e.szCode) {
        if (c == '?') c = '\0';
    }
    int nSessions = 0;
    int nTotal = 0;
    int nClose = 0;
    for (; nSessions < kHQTimeSessions; ++nSessions) {
        const size_t nField =
            nSessions == 0 ? kFirstSessionField : kLaterSessionField + 2 * (nSessions - 1);
        if (nField + 1 >= fields.size()) break;
        HQTimeSession& s = e.sessions[nSessions];
        s.nStart = static_cast<uint16_t>(ToMinutes(fields[nField]));
        s.nEnd = static_cast<uint16_t>(ToMinutes(fields[nField + 1]));
        if (nSessions == 0) e.nOpen = s.nStart;
        nTotal += s.nEnd - s.nStart;
        nClose = s.nEnd;
    }
    e.nSessions = static_cast<uint16_t>(nSessions);
    e.nTotal = static_cast<uint16_t>(nTotal);
    e.nClose = nClose;
}

}  // namespace

CHQTimeTable::CHQTimeTable() {
    std::memset(m_entries, 0, sizeof m_entries);
}

int CHQTimeTable::Read(const char* pszPath) {
    FILE* pFile = pszPath != nullptr ? std::fopen(pszPath, "rb") : nullptr;
    if (pFile == nullptr) return -1;
    std::memset(m_entries, 0, sizeof m_entries);
    char szLine[kLineMax + 2];
    int nIndex = 1;
    while (std::fgets(szLine, sizeof szLine, pFile) != nullptr) {
        size_t n = std::strlen(szLine);
        const bool bWhole = n > 0 && szLine[n - 1] == '\n';
        if (!bWhole && !std::feof(pFile)) {
            // Too long: keep the first 1,023 characters, drop the rest of the line.
            int c;
            while ((c = std::fgetc(pFile)) != EOF && c != '\n') {
            }
        }
        while (n > 0 && (szLine[n - 1] == '\n' || szLine[n - 1] == '\r'))
            szLine[--n] = '\0';
        if (n > kLineMax) szLine[n = kLineMax] = '\0';
        if (n < kLineMin || szLine[0] == ',') continue;
        if (nIndex >= kHQTimeEntries) continue;
        FillEntry(m_entries[nIndex++], SplitFields(szLine));
    }
    std::fclose(pFile);
    HQTimeEntry& e0 = m_entries[0];
    std::memset(&e0, 0, sizeof e0);
    std::memcpy(e0.sessions, kDefaultSessions, sizeof kDefaultSessions);
    e0.nSessions = 2;
    e0.nTotal = 240;
    e0.nOpen = kDefaultSessions[0].nStart;
    e0.nClose = kDefaultSessions[1].nEnd;
    return 1;
}

const HQTimeEntry& CHQTimeTable::FindTimeEntry(int nSetcode, const char* pszCode) const {
    const char* pszMarket = GetMarketName(nSetcode);
    int nFound = 0;
    for (int i = 1; i < kHQTimeEntries; ++i) {
        const HQTimeEntry& e = m_entries[i];
        if (std::strstr(e.szName, pszMarket) == nullptr) continue;
        nFound = i;
        if (e.szCode[0] != '\0' && pszCode != nullptr &&
            std::strstr(pszCode, e.szCode) != nullptr) {
            break;
        }
    }
    return m_entries[nFound];
}

const char* GetMarketName(int nSetcode) {
    const int n = nSetcode - kFirstNamedMarket;
    if (n < 0 || n >= static_cast<int>(sizeof kMarketNames / sizeof kMarketNames[0])) {
        return "NONE";
    }
    return kMarketNames[n];
}

int CountTradeMinutes(int t, const HQTimeSession* pSessions, int nSessions) {
    if (nSessions <= 0 || t <= pSessions[0].nStart) return 1;
    int nPassed = 0;
    for (int i = 0; i < nSessions; ++i) {
        const HQTimeSession& s = pSessions[i];
        if (s.nStart == 0 && s.nEnd == 0) continue;
        if (t < s.nStart) return nPassed;
        if (t < s.nEnd) return nPassed + (t - s.nStart) + 1;
        nPassed += s.nEnd - s.nStart;
    }
    return nPassed;
}

bool IsAfterHoursKind(const char* pszCode, int nSetcode) {
    if (pszCode == nullptr) return false;
    if (nSetcode == 1)
        return std::strncmp(pszCode, "688", 3) == 0 || std::strncmp(pszCode, "689", 3) == 0;
    if (nSetcode == 0) return std::strncmp(pszCode, "30", 2) == 0;
    return false;
}

double GetFloatVolume(const BYTE* pSnap, bool bAfterHours, bool bSwitch) {
    const int32_t nVol = HQGetInt(pSnap, kHQSnapVol);
    const int32_t nRest = HQGetInt(pSnap, kHQSnapRestVol);
    const bool bRest = nRest >= 1 && nRest <= kRestVolMax;
    if (bAfterHours) {
        return HQGetFloat(pSnap, kHQSnapPHVolume) / 100.0 + nVol + (bRest ? nRest / 100.0 : 0.0);
    }
    return !bSwitch && bRest ? nVol + nRest / 100.0 : nVol;
}

int32_t GetIntVolume(const BYTE* pSnap, bool bAfterHours) {
    const int32_t nVol = HQGetInt(pSnap, kHQSnapVol);
    if (!bAfterHours) return nVol;
    // The float comes from the network: keep its hands within range.
    const double dHands = HQGetFloat(pSnap, kHQSnapPHVolume) / 100.0;
    if (!(dHands > 0.0)) return nVol;
    if (dHands >= 2147483647.0 - nVol) return INT32_MAX;
    return nVol + static_cast<int32_t>(dHands);
}

}  // namespace qim::mobile
