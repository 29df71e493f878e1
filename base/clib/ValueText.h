// The stored text forms of typed values: numbers, fixed-point values,
// versions, hex and raw bytes, booleans, colours, rectangles, points and
// sizes. These forms are part of configuration files and profiles, so they
// never change. Formatters write into (buffer, size), where the size counts
// the terminating zero, cut at size-1 and return the buffer. Parsers do not
// validate: digits are taken as they come (HexDigit.h). No state; any thread.
#pragma once

#include "base/sys/Types.h"

// Sixteen raw bytes in memory order (digests, identifiers).
struct clibBin16 {
    BYTE bytes[16];
};

extern "C" {

// Integers to text.
char* clibByteToStr(BYTE nValue, char* pszBuffer, int nSize);        // "%d"
char* clibWordToStr(WORD nValue, char* pszBuffer, int nSize);        // "%u"
char* clibUIntToStr(UINT nValue, char* pszBuffer, int nSize);        // "%u"
char* clibDWordToStr(DWORD nValue, char* pszBuffer, int nSize);      // "%lu"
char* clibULongToStr(ULONG nValue, char* pszBuffer, int nSize);      // "%lu"
char* clibUInt32ToStr(uint32_t nValue, char* pszBuffer, int nSize);  // "%lu"
// "%d"; with bPlus the sign is always written ("+5", "-5").
char* clibShortToStr(short nValue, char* pszBuffer, int nSize, BOOL bPlus);
char* clibIntToStr(int nValue, char* pszBuffer, int nSize, BOOL bPlus);
char* clibInt32ToStr(int32_t nValue, char* pszBuffer, int nSize, BOOL bPlus);
char* clibLongToStr(LONG nValue, char* pszBuffer, int nSize, BOOL bPlus);
// Signed decimal; with bPlus the sign is always written.
char* clibInt64ToStr(int64_t nValue, char* pszBuffer, int nSize, BOOL bPlus);
// Unsigned decimal; with bPlus a "+" in front.
char* clibUInt64ToStr(uint64_t nValue, char* pszBuffer, int nSize, BOOL bPlus);
char* clibUIntToHexStr(UINT nValue, char* pszBuffer, int nSize);  // "0X%X"
// nDecimals fixed decimals ("%.<d>f"); with bPlus the sign is always written.
char* clibFloatToStr(int nDecimals, char* pszBuffer, int nSize, BOOL bPlus, float fValue);
char* clibDoubleToStr(int nDecimals, char* pszBuffer, int nSize, BOOL bPlus, double dValue);

// Text to integers; 0 for NULL.
LONG clibAtol(const char* psz);  // C library rules, cut to 32 bits
LONG clibStrToLong(const char* psz);
// Trimmed of blanks; "0X" (any case) reads hex digits, anything else the C
// library's decimal conversion cut to 32 bits (so "-1" is 0xFFFFFFFF).
UINT clibStrToUInt(const char* psz);
// Trimmed; "0X" reads hex; otherwise each "+" is skipped, each "-" flips the
// sign and every other character counts as a decimal digit.
int64_t clibStrToInt64(const char* psz);
// Trimmed; "0X" reads hex; otherwise every character is a decimal digit.
uint64_t clibStrToUInt64(const char* psz);
// nDigits hex digits: an odd count takes the first digit alone, then pairs
// are shifted in byte by byte.
UINT clibHexToUInt(const char* pszHex, int nDigits);

// Fixed point: |value| x 10^d + 0.5, truncated to 32 bits, with the sign.
int clibFloatToFixed(int nDecimals, float fValue);
int clibDoubleToFixed(int nDecimals, double dValue);
float clibFixedToFloat(int nValue, int nDecimals);
double clibFixedToDouble(int nValue, int nDecimals);
// Rounds half up at nDecimals places, tolerating binary representation error.
double clibRoundHalfUp(int nDecimals, double dValue);
int clibGcd(int a, int b);  // 1 when either is below 2
int clibLcm(int a, int b);
int clibGcdOfArray(const int* pValues, int nCount);  // 1 for an empty array
int clibLcmOfArray(const int* pValues, int nCount);

// Versions: a word major << 8 | minor; an extended version adds the build in
// the high 16 bits. A one-character minor counts tenfold ("6.5" is 6.50).
// More than three parts give 0 (and build 0).
WORD clibStrToVersion(const char* psz, WORD* pwBuild);
DWORD clibStrToVersionEx(const char* psz);
char* clibVersionToStr(WORD wVersion, WORD wBuild, char* pszBuffer, int nSize);  // "6.05.100"
char* clibVersionExToStr(DWORD dwVersion, char* pszBuffer, int nSize);
WORD clibFloatToVersion(float fValue);  // 6.12 gives 6 << 8 | 12
// Negative, 0 or positive: major, then minor, then build decide.
int clibCompareVersionEx(DWORD a, DWORD b);

// Hex and raw bytes. clibBinToHex and clibBin16ToHex return a shared empty
// text (not the buffer) when the buffer cannot hold the whole result.
char* clibBinToHex(const void* pData, int nLength, char* pszBuffer, int nSize);
// Bytes written; 0 for an odd or empty text or one that needs more than nSize.
int clibHexToBin(const char* pszHex, void* pBuffer, int nSize);
int clibHexToBinN(const char* pHex, int nDigits, void* pBuffer, int nSize);
char* clibBin16ToHex(const clibBin16* pValue, char* pszBuffer, int nSize);
clibBin16 clibHexToBin16(const char* pszHex);  // all zero unless exactly 32 digits
// "[v,v,...]": "%08X" each with bHex, else "%d" / "%u".
char* clibIntArrayToStr(const int* pValues, int nCount, BOOL bHex, char* pszBuffer, int nSize);
char* clibUIntArrayToStr(const UINT* pValues, int nCount, BOOL bHex, char* pszBuffer, int nSize);
// Comma-separated values (at most 259 characters, 64 items; brackets are not
// removed). The count stored; 0 when the split fails; -1 when there are more
// items than nMax, or exactly 64.
int clibStrToIntArray(const char* psz, int* pValues, int nMax);
int clibStrToUIntArray(const char* psz, UINT* pValues, int nMax);

// Booleans: TRUE for "YES", "TRUE" (any case) or "1"; written "YES" / "NO".
BOOL clibStrToBool(const char* psz);
char* clibBoolToStr(BOOL bValue, char* pszBuffer, int nSize);
// Colours: "RRGGBB", "AARRGGBB" (an optional "0X" first) or "RGB(r,g,b)";
// 0 for anything else. Written as six upper-case digits, eight when the top
// byte is set.
COLORREF clibStrToColor(const char* psz);
char* clibColorToStr(COLORREF crValue, char* pszBuffer, int nSize);
// Rectangles are stored as "left,right,top,bottom"; points "x,y"; sizes
// "cx,cy". Fields the text does not give are 0.
RECT clibStrToRect(const char* psz);
char* clibRectToStr(const RECT* pRect, char* pszBuffer, int nSize);
POINT clibStrToPoint(const char* psz);
char* clibPointToStr(const POINT* pPoint, char* pszBuffer, int nSize);
SIZE clibStrToSize(const char* psz);
char* clibSizeToStr(const SIZE* pSize, char* pszBuffer, int nSize);

// Character classes of clibCheckChars.
enum {
    CLIB_CHARS_ANY = 0,
    CLIB_CHARS_DIGITS = 1,
    CLIB_CHARS_LETTERS = 2,
    CLIB_CHARS_ALNUM = 3,
    CLIB_CHARS_DECIMAL = 4,  // digits with at most one "."
    CLIB_CHARS_MAIL = 5,     // letters, digits, "." and "@"
    CLIB_CHARS_ADDRESS = 6,  // digits with at most three "."
};
// TRUE when every character belongs to the class; unknown classes accept all.
BOOL clibCheckChars(const char* psz, int nClass);

// Writes the value as "%d" text into the INI file (base/sys/Profile.cpp).
BOOL WritePrivateProfileInt(const char* lpAppName, const char* lpKeyName, int nValue,
                            const char* lpFileName);

}  // extern "C"
