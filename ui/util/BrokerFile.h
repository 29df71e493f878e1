// The broker file ("jycfg/eTrade.xml"): for each securities firm (its number
// QsId) its names and trading sites, its branches with their account
// prefixes, the branch map that finds a branch from the first digits of a
// fund account, and its login modes. These functions read what the login
// needs into fixed records that the caller provides zeroed.
//
// The file is read through the XML profile layer (root "ProfileOfSystem",
// section "Classification", one "ITEM" per firm); texts are copied as that
// layer gives them (the file's text made GBK), cut to their fields. Numbers
// are decimal attributes, 0 when missing or empty.
//
// The file is outside input: counts are bounded by the records, a head
// length below 0 reads as 0 and above 31 as 31, and no index or length
// from a record reaches memory unchecked. No state; any thread may call
// these on its own records.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kMaxBranches = 500;
constexpr int kMaxMapEntries = 30;
constexpr int kMaxRanges = 10;
constexpr int kMaxLoginModes = 20;
constexpr int kMaxBrokers = 150;
constexpr int kMaxHeadLength = 31;

struct BranchMapEntry {
    int32_t anLow[kMaxRanges];
    int32_t anHigh[kMaxRanges];
    int32_t nRangeCount;  // at most kMaxRanges
};

struct BrokerBranchTable {
    int32_t nBranchCount;
    char aszBranchID[kMaxBranches][6];     // cut to 6 bytes (no terminator when full)
    char aszBranchName[kMaxBranches][50];  // cut to 50 bytes
    int32_t anBranchHostType[kMaxBranches];
    char acNoPrefix[kMaxBranches];  // first character of "NoPrefix"; '0': takes a prefix
    char aszBranchPrefix[kMaxBranches][10];
    int32_t nMapCount;  // at most kMaxMapEntries
    int32_t nMustAccountLen;
    int32_t nHeadLen;
    BranchMapEntry aMap[kMaxMapEntries];
    uint16_t anMapID[kMaxMapEntries];
    uint16_t anMapHostType[kMaxMapEntries];
};

struct BrokerLoginModes {
    int32_t nCount;  // at most kMaxLoginModes
    int32_t anAccountType[kMaxLoginModes];
    char aszPrompt[kMaxLoginModes][20];
    char aszHostType[kMaxLoginModes][20];
};

struct BrokerList {
    int32_t nCount;                 // at most kMaxBrokers
    char aszName[kMaxBrokers][32];  // "ClassificationName"
    char aszTag[kMaxBrokers][32];   // "QsTag"
    int32_t anQsId[kMaxBrokers];
    char aszShortName[kMaxBrokers][16];  // "QsJc"
    int32_t anHQSite[kMaxBrokers];
    int32_t anPtjySite[kMaxBrokers];
    int32_t anXyjySite[kMaxBrokers];
    int32_t anQhjySite[kMaxBrokers];
    int32_t anOTCjySite[kMaxBrokers];
    int32_t anMustTXMM[kMaxBrokers];
    int32_t anMustDTKL[kMaxBrokers];
    int32_t anZJZHMaxLen[kMaxBrokers];
};

// Fills the branch table from every firm item whose "QsId" equals the
// number (later ones over earlier ones). False when the file cannot be read
// as XML (the table untouched); true otherwise, found or not.
bool LoadBrokerBranchTable(const char* pszPath, BrokerBranchTable* pTable, int32_t nQsId);
// The ID of the first map entry whose ranges hold the number of the
// account's first head-length characters; -1 when none does.
int32_t FindBranchByAccount(const BrokerBranchTable* pTable, const char* pszAccount);
bool LoadBrokerLoginModes(const char* pszPath, BrokerLoginModes* pModes, int32_t nQsId);
bool LoadBrokerList(const char* pszPath, BrokerList* pList);
// The branch's prefix (its ID when it has none), "0"s up to the required
// length, then the account, cut to the output size and terminated. 1 when
// built; 0 for a required length not above 0, an account type other than 8
// or 9, a branch index outside the table, an empty account or prefix, a
// prefix and account longer than the required length, or a branch that
// takes no prefix.
int32_t BuildPrefixedAccount(const BrokerBranchTable* pTable, int32_t nBranchIndex,
                             int32_t nMustLength, int32_t nAccountType, const char* pszAccount,
                             char* pszOut, size_t nOutSize);
// Removes leading and trailing blanks in place.
void TrimBlanks(char* pszText);
