// The small constant tables of the formula language: operator spellings,
// period names, colours, line styles, expert outputs, reference prefixes,
// the functions that take texts, the unary positions of a sign, the classic
// indicator names and the editor help's delimiters. Searched first to last,
// names ignoring ASCII case except the period names, which compare exactly.
#pragma once

#include <cstdint>

constexpr int kFmlSpellingCount = 32;
constexpr int kFmlPeriodCount = 10;
constexpr int kFmlColorCount = 16;
constexpr int kFmlStyleCount = 9;
constexpr int kFmlExpertCount = 4;
constexpr int kFmlPrefixCount = 2;
constexpr int kFmlStringFuncCount = 17;
constexpr int kFmlUnaryCount = 17;
constexpr int kFmlClassicCount = 21;
constexpr int kFmlHelpDelimiterCount = 30;

// Operator spellings in the order the lexer tries them.
extern const char* const g_apszFmlSpelling[kFmlSpellingCount];
enum : int {
    kFmlSpellQuote = 18,
    kFmlSpellApostrophe = 19,
    kFmlSpellLBrace = 24,
    kFmlSpellRBrace = 25,
    kFmlSpellPoint = 26,
    kFmlSpellAnd = 30,
    kFmlSpellOr = 31,
};

struct tag_FmlPeriodName {
    char acName[7];
    char acDisplay[7];  // GBK
    uint8_t nCode;
};
extern const tag_FmlPeriodName g_aFmlPeriod[kFmlPeriodCount];

struct tag_FmlColorName {
    int16_t nIndex;  // the candle colour index of a colour candlestick formula
    char acName[32];
};
extern const tag_FmlColorName g_aFmlColor[kFmlColorCount];
extern const uint32_t g_anFmlColorRgb[kFmlColorCount];      // 0x00BBGGRR
extern const char g_aacFmlColorDisplay[kFmlColorCount][9];  // GBK

struct tag_FmlCodedName {
    int16_t nCode;
    char acName[32];
};
extern const tag_FmlCodedName g_aFmlStyle[kFmlStyleCount];
extern const tag_FmlCodedName g_aFmlExpert[kFmlExpertCount];
extern const char* const g_apszFmlExpertText[kFmlExpertCount];  // GBK
extern const tag_FmlCodedName g_aFmlPrefix[kFmlPrefixCount];    // word kinds 7 and 8

// Ended by an empty name.
extern const char* const g_apszFmlStringFunc[kFmlStringFuncCount + 1];
extern const int32_t g_anFmlUnaryPosition[kFmlUnaryCount];
extern const char* const g_apszFmlClassic[kFmlClassicCount];
extern const char g_acFmlHelpDelimiter[kFmlHelpDelimiterCount];

// Lookups by name, each returning the table position or -1. The text is
// read for nLen bytes (-1: up to its terminator).
int FmlFindPeriodName(const char* pszName, int nLen = -1);  // exact
int FmlFindColorName(const char* pszName, int nLen = -1);
int FmlFindStyleName(const char* pszName, int nLen = -1);
int FmlFindExpertName(const char* pszName, int nLen = -1);
int FmlFindPrefixName(const char* pszName, int nLen = -1);
int FmlFindClassicName(const char* pszName, int nLen = -1);
// True when a "-" after the operator id is a sign.
bool FmlIsUnaryPosition(int32_t nOperatorId);
