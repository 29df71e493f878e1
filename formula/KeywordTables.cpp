/*
 * Holds the tables and searches each one linearly from its first row. A lookup returns the row
 * position, not the code stored in the row, so a caller indexes the table again to get the code or
 * a parallel column. Colours, styles, expert outputs and prefixes share one template that ignores
 * case, while periods and classic names have loops of their own. The data is constant, so calls
 * need no order.
 */
#include "formula/KeywordTables.h"

#include <cstring>

#include "formula/FormulaText.h"

// Positions matter: the kFmlSpell constants index this array, for example 18 for the double quote
// and 30 for AND. A row inserted before them would shift what they refer to.
const char* const g_apszFmlSpelling[kFmlSpellingCount] = {
    ":",  ":=", "+",  "-", "+", "*", "/", ">", "<", ">=", "<=", "<>", "=",  "==", "#",   ";",
    "!=", "$",  "\"", "'", "[", "]", "(", ")", "{", "}",  ".",  ",",  "&&", "||", "AND", "OR",
};

// Codes do not follow row order: MIN5 is found at position 1 but carries code 0. SEASON with its
// terminator fills the seven bytes of acName.
const tag_FmlPeriodName g_aFmlPeriod[kFmlPeriodCount] = {
    {"MIN1",
     "1"
     "\xb7\xd6\xd6\xd3",
     7},  // 1分钟
    {"MIN5",
     "5"
     "\xb7\xd6\xd6\xd3",
     0},  // 5分钟
    {"MIN15",
     "15"
     "\xb7\xd6\xd6\xd3",
     1},  // 15分钟
    {"MIN30",
     "30"
     "\xb7\xd6\xd6\xd3",
     2},  // 30分钟
    {"MIN60",
     "60"
     "\xb7\xd6\xd6\xd3",
     3},                                 // 60分钟
    {"DAY", "\xc8\xd5\xcf\xdf", 4},      // 日线
    {"WEEK", "\xd6\xdc\xcf\xdf", 5},     // 周线
    {"MONTH", "\xd4\xc2\xcf\xdf", 6},    // 月线
    {"SEASON", "\xbc\xbe\xcf\xdf", 10},  // 季线
    {"YEAR", "\xc4\xea\xcf\xdf", 11},    // 年线
};

// Black and red swap their index codes against table order.
const tag_FmlColorName g_aFmlColor[kFmlColorCount] = {
    {4, "COLORBLACK"},  {1, "COLORBLUE"},       {2, "COLORGREEN"},    {3, "COLORCYAN"},
    {0, "COLORRED"},    {5, "COLORMAGENTA"},    {6, "COLORBROWN"},    {7, "COLORLIGRAY"},
    {8, "COLORGRAY"},   {9, "COLORLIBLUE"},     {10, "COLORLIGREEN"}, {11, "COLORLICYAN"},
    {12, "COLORLIRED"}, {13, "COLORLIMAGENTA"}, {14, "COLORYELLOW"},  {15, "COLORWHITE"},
};

// Parallel to g_aFmlColor by row, not by nIndex: COLORRED is row 4 with nIndex 0, and its value
// here is entry 4, 0x0000FF, since red is the low byte.
const uint32_t g_anFmlColorRgb[kFmlColorCount] = {
    0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x008080, 0xC0C0C0,
    0x808080, 0xC0C000, 0x40C040, 0x808000, 0x8080FF, 0x8000FF, 0x00FFFF, 0xFFFFFF,
};

// Same row order as g_aFmlColor. Nine bytes hold at most four two-byte characters and the
// terminator.
const char g_aacFmlColorDisplay[kFmlColorCount][9] = {
    "\xba\xda\xc9\xab",                  // 黑色
    "\xc0\xb6\xc9\xab",                  // 蓝色
    "\xc2\xcc\xc9\xab",                  // 绿色
    "\xc7\xe0\xc9\xab",                  // 青色
    "\xba\xec\xc9\xab",                  // 红色
    "\xd1\xf3\xba\xec\xc9\xab",          // 洋红色
    "\xd7\xd8\xc9\xab",                  // 棕色
    "\xb5\xad\xbb\xd2\xc9\xab",          // 淡灰色
    "\xc9\xee\xbb\xd2\xc9\xab",          // 深灰色
    "\xb5\xad\xc0\xb6\xc9\xab",          // 淡蓝色
    "\xb5\xad\xc2\xcc\xc9\xab",          // 淡绿色
    "\xb5\xad\xc7\xe0\xc9\xab",          // 淡青色
    "\xb5\xad\xba\xec\xc9\xab",          // 淡红色
    "\xb5\xad\xd1\xf3\xba\xec\xc9\xab",  // 淡洋红色
    "\xbb\xc6\xc9\xab",                  // 黄色
    "\xb0\xd7\xc9\xab",                  // 白色
};

// A position is not a style code: STICK is found at position 1 and has code 4.
const tag_FmlCodedName g_aFmlStyle[kFmlStyleCount] = {
    {1, "VOLSTICK"}, {4, "STICK"},    {2, "COLORSTICK"}, {5, "LINESTICK"}, {6, "CIRCLEDOT"},
    {7, "CROSSDOT"}, {8, "POINTDOT"}, {9, "DOTLINE"},    {255, "NODRAW"},
};

const tag_FmlCodedName g_aFmlExpert[kFmlExpertCount] = {
    {0, "ENTERLONG"},
    {1, "EXITLONG"},
    {2, "ENTERSHORT"},
    {3, "EXITSHORT"},
};

// Row for row with g_aFmlExpert. Opening a short is a sale, so row 2 shows the selling text and
// row 3 the buying one.
const char* const g_apszFmlExpertText[kFmlExpertCount] = {
    "\xb6\xe0\xcd\xb7\xc2\xf2\xc8\xeb",  // 多头买入
    "\xb6\xe0\xcd\xb7\xc2\xf4\xb3\xf6",  // 多头卖出
    "\xbf\xd5\xcd\xb7\xc2\xf4\xb3\xf6",  // 空头卖出
    "\xbf\xd5\xcd\xb7\xc2\xf2\xc8\xeb",  // 空头买入
};

const tag_FmlCodedName g_aFmlPrefix[kFmlPrefixCount] = {{7, "EXPLORER"}, {8, "SYSTEM"}};

// The count excludes the closing empty name, so a loop may stop at either one.
const char* const g_apszFmlStringFunc[kFmlStringFuncCount + 1] = {
    "DRAWTEXT",    "HORCALC", "BLOCKSETNUM",    "INSORT",  "NAMELIKE", "CODELIKE",
    "NAMEINCLUDE", "INBLOCK", "INSUM",          "STR2CON", "STRCAT",   "STRSPACE",
    "FINDSTR",     "STRCMP",  "CALCSTOCKINDEX", "DRAWBMP", "DRAWGBK",  "",
};

const int32_t g_anFmlUnaryPosition[kFmlUnaryCount] = {
    58, 108, 44, 43, 45, 42, 47, 40, 91, 62, 60, 100, 120, 61, 110, 38, 124,
};

const char* const g_apszFmlClassic[kFmlClassicCount] = {
    "K", "VOL", "DMI", "KDJ", "RSI",  "PSY", "CCI", "SAR",  "VR",   "PUCU", "CAN",
    "P", "OBV", "ASI", "EMV", "WVAD", "WR",  "ROC", "BOLL", "MIKE", "CDP",
};

// The terminator is the last of the 30 counted entries, so the end of a text also delimits a word.
const char g_acFmlHelpDelimiter[kFmlHelpDelimiterCount] = {
    '\t', '#', '+', '*', '-',  '/',  '<', '>', '=', '{', '}', '[',  ']',  '(', ')',
    ' ',  ':', '!', '$', '\\', '\'', '.', ';', '&', '|', ',', '\n', '\r', '"', '\0',
};

namespace {

size_t NameLen(const char* pszName, int nLen) {
    return nLen < 0 ? std::strlen(pszName) : FmlFieldLen(pszName, static_cast<size_t>(nLen));
}

// The row count and the name field's size come from the array's type, so a table can grow without
// a change here. The null test must precede NameLen, which would otherwise run strlen on null.
template <typename TRow, int N>
int FindNoCase(const TRow (&aRows)[N], const char* pszName, int nLen) {
    if (pszName == nullptr) return -1;
    size_t nName = NameLen(pszName, nLen);
    for (int i = 0; i < N; ++i) {
        if (FmlNameEqual(aRows[i].acName, pszName, sizeof(aRows[i].acName), nName)) return i;
    }
    return -1;
}

}  // namespace

int FmlFindPeriodName(const char* pszName, int nLen) {
    if (pszName == nullptr) return -1;
    size_t nName = NameLen(pszName, nLen);
    for (int i = 0; i < kFmlPeriodCount; ++i) {
        const char* pszRow = g_aFmlPeriod[i].acName;
        // Equal lengths are required first, so MIN1 does not match the row MIN15 and memcmp stays
        // inside both texts.
        if (std::strlen(pszRow) == nName && std::memcmp(pszRow, pszName, nName) == 0) return i;
    }
    return -1;
}

int FmlFindColorName(const char* pszName, int nLen) {
    return FindNoCase(g_aFmlColor, pszName, nLen);
}
int FmlFindStyleName(const char* pszName, int nLen) {
    return FindNoCase(g_aFmlStyle, pszName, nLen);
}
int FmlFindExpertName(const char* pszName, int nLen) {
    return FindNoCase(g_aFmlExpert, pszName, nLen);
}
int FmlFindPrefixName(const char* pszName, int nLen) {
    return FindNoCase(g_aFmlPrefix, pszName, nLen);
}

int FmlFindClassicName(const char* pszName, int nLen) {
    if (pszName == nullptr) return -1;
    size_t nName = NameLen(pszName, nLen);
    for (int i = 0; i < kFmlClassicCount; ++i) {
        // Rows are pointers to terminated literals with no field size to pass, hence SIZE_MAX as
        // the bound.
        if (FmlNameEqual(g_apszFmlClassic[i], pszName, SIZE_MAX, nName)) return i;
    }
    return -1;
}

bool FmlIsUnaryPosition(int32_t nOperatorId) {
    for (int32_t nId : g_anFmlUnaryPosition) {
        if (nId == nOperatorId) return true;
    }
    return false;
}
