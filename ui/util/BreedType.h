// The breed of a security from its market number and code by fixed prefix
// rules, the breed-to-group table that "config/breedtypemap.ini" of the home
// folder can thin out, and two fixed per-market tables (the big-market type
// and the two-letter market code) with the Hong Kong market list.
//
// Markets are signed 16-bit numbers, codes NUL-terminated texts. Answers are
// constant texts that live as long as the program (never freed), except the
// group texts, which point into the table.
//
// The group table is one per process, made on first use; it is meant to be
// loaded once at start-up (LoadBreedGroupTable) and only read afterwards.
// The breed functions and the fixed tables may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The tests the breed rules are written in, shared by every rule table of
// breeds (here and in the quote hub) so that all read a code alike.
namespace breedcode {
// The code's character at a position, '\0' past its end.
inline char At(const char* pszCode, size_t nIndex) {
    for (size_t i = 0; i < nIndex; ++i) {
        if (pszCode[i] == '\0') return '\0';
    }
    return pszCode[nIndex];
}
inline bool Begins(const char* pszCode, const char* pszPrefix) {
    return std::strncmp(pszCode, pszPrefix, std::strlen(pszPrefix)) == 0;
}
// Whether the character is one of the set (never the terminating zero).
inline bool IsOneOf(char c, const char* pszSet) {
    return c != '\0' && std::strchr(pszSet, c) != nullptr;
}
}  // namespace breedcode

constexpr int kBreedGroupEntries = 8;
constexpr int kBreedTextSize = 32;

struct BreedGroupEntry {
    char type[kBreedTextSize];  // empty: a free entry
    char group[kBreedTextSize];
};

struct BreedGroupTable {
    BreedGroupEntry entries[kBreedGroupEntries];
};
static_assert(sizeof(BreedGroupTable) == 512, "the table is 512 bytes");

// The breed of a market whose breed both families of breed rules (these
// and the quote hub's) read alike: every market but -1, 0, 1, 2, 37, 44, 69
// and 71, which each family decides itself; "NONE" for a market without a
// breed. The code must not be null.
const char* CommonMarketBreed(int16_t nMarket, const char* pszCode);
// The breed name; null for a null code.
const char* GetSecurityBreedType(int16_t nMarket, const char* pszCode);
// The group of the breed in the process's table, or the breed itself when
// the table gives it none; null for a null code.
const char* GetBreedGroupStr(int16_t nMarket, const char* pszCode);
// The big-market type (0 to 14); 0 outside markets 0 to 102.
uint32_t GetBigMarketType(int16_t nMarket);
// The two-letter code of markets 4 to 102; "NONE" elsewhere or without one.
const char* GetMarketShortCode(int16_t nMarket);
// Whether the market is one of the Hong Kong markets (22, 27, 31, 32, 43,
// 48, 49 and 71), whose tick records end in the two Hong Kong flags.
bool IsHongKongQuoteMarket(int64_t nMarket);

// The process's table, made with the default rows on first use.
BreedGroupTable* GetBreedGroupTable();
// Clears the table and writes the default rows.
void ResetBreedGroupTable(BreedGroupTable* pTable);
// With an index of 0 to 7 and both texts given: clears the entry and copies
// the texts (cut to 31 characters); otherwise nothing.
void SetBreedGroupEntry(BreedGroupTable* pTable, int nIndex, const char* pszType,
                        const char* pszGroup);
// Resets the table, then clears every used entry whose type has the flag 1
// in "config/breedtypemap.ini".
void LoadBreedGroupTable(BreedGroupTable* pTable);
// The integer value of the type's key in section "TYPE" of
// "config/breedtypemap.ini" ("0" when missing); 0 for a null or empty type.
int32_t ReadBreedTypeMapFlag(const char* pszType);
// The group of the first used entry of exactly that type; "" when there is
// none, for a null or empty type, or a null table.
const char* FindBreedGroup(const BreedGroupTable* pTable, const char* pszType);
