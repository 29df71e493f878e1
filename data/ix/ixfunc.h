// Text routines of the IX module: the IX escaping that keeps '|', line ends
// and control bytes out of an IX text, its Base64 codec, the 4X digit form,
// hex texts, the Chinese code-page hooks, byte searches, tokens and splits,
// and the readers of build dates, build times and time stamps. Plain
// functions over caller buffers; the tables are constant, so any thread may
// call them.
#pragma once

#include "base/sys/Types.h"

extern "C" {

// Escapes: 0x00-0x0F, '\\' and '|' become a backslash and one letter; every
// other byte is copied. Returns the length written (a NUL follows it), or -1
// when the result and its NUL do not fit in nCapacity.
int IXEscape(const void* pData, int nLength, char* pszOut, int nCapacity);
// The length IXEscape writes for the bytes (without the NUL).
int IXEscapedLength(const void* pData, int nLength);
// The reverse; the output is not terminated. -1 for a backslash that is not
// followed by one of the 18 letters, or a result longer than nCapacity.
int IXUnescape(const char* pText, int nLength, void* pOut, int nCapacity);
int IXUnescapeStr(const char* pszText, void* pOut, int nCapacity);

// Base64 with the RFC 4648 alphabet and "=" padding. Encoding returns the
// length written before the NUL, or -1 when it and the NUL do not fit.
int IXBase64Encode(const void* pData, int nLength, char* pszOut, int nCapacity);
// Decodes groups of four characters; positions past nLength count as '='.
// Characters outside the alphabet count as zero bits. Returns the byte
// count, or -1 for a group with more than two '=' or a full output.
int IXBase64Decode(const char* pText, int nLength, void* pOut, int nCapacity);
// As IXBase64Decode after leading blanks and tabs; the rest must be whole
// groups of four characters.
int IXBase64DecodeStr(const char* pszText, void* pOut, int nCapacity);

// The 4X form: every byte as three shifted decimal digits. Both stop when
// the output (nSize - 1 characters) is full and always terminate it;
// decoding ignores a trailing incomplete triple. Return pszOut.
char* IXTo4X(const char* pszText, char* pszOut, int nSize);
char* IXFrom4X(const char* pszText, char* pszOut, int nSize);

// Upper-case hex of nLength bytes into 2 x nLength characters (no NUL);
// returns that count. Decoding takes pairs of either case and returns the
// byte count, or -1 for an odd length or a character that is not a digit.
int IXHexEncode(const void* pData, int nLength, char* pszOut);
int IXHexDecode(const char* pszHex, int nLength, void* pOut);

// The code-page hooks between Simplified (936) and Traditional (950)
// Chinese. This platform has no script mapping: both copy the text (nLength
// -1: up to its NUL) when it fits below nCapacity, add a NUL and return the
// length; 0 otherwise.
int IXConvert936To950(const char* pszText, int nLength, char* pszOut, int nCapacity);
int IXConvert950To936(const char* pszText, int nLength, char* pszOut, int nCapacity);
// In place from the first code page to the second (bReverse: the other way)
// for the pairs 936/950; other pairs do nothing. A text that is not shorter
// than nSize comes back empty; otherwise it keeps its bytes.
void IXConvertTextCodePage(char* pszText, int nSize, UINT nCodePage1, UINT nCodePage2,
                           BOOL bReverse);
inline void IXConvertCodePageInPlace(char* pszText, int nSize, UINT nFromCodePage, UINT nToCodePage,
                                     BOOL bReverse) {
    IXConvertTextCodePage(pszText, nSize, nFromCodePage, nToCodePage, bReverse);
}

// First occurrence in nLength bytes, or NULL; an empty needle gives pData.
const void* IXMemChr(const void* pData, int nLength, int ch);
const void* IXMemStr(const void* pData, int nLength, const char* pszNeedle);

// Takes the next token up to chSep from *ppPos (nRemain bytes left). The
// token is NULL with length 0 when empty. *ppPos moves past the separator
// and becomes NULL when nothing remains. False when there is no input left.
bool IXNextToken(const char** ppPos, int* pnRemain, char chSep, const char** ppToken,
                 int* pnTokenLength);

// Splits the text in place at chSep into at most nMax parts trimmed of blanks
// and tabs; an empty text is one empty part. With bBrackets, text inside
// [ and ] (nested) is not split and the brackets become blanks. Returns the
// part count, or -1 for more than nMax parts or an unclosed bracket.
int IXSplit(char* pszText, char chSep, bool bBrackets, char** ppParts, int nMax);
// Cuts blanks and tabs from the end in place; returns the first other byte.
char* IXTrim(char* pszText);

// A compiler's build date "Mmm d yyyy" (blanks between, month name in any
// case, unknown names counting as 13) as yyyymmdd; month x 100 without a
// second blank, 0 without a blank.
void IXParseBuildDate(const char* pszDate, DWORD* pdwDate);
// "h:m:s" as hhmmss (missing seconds count as 0); 0 without a colon.
void IXParseBuildTime(const char* pszTime, DWORD* pdwTime);
// "y-m-d h:m:s" as local time without daylight saving, in seconds since
// 1970; 0 when the text is not exactly of that shape.
LONG IXParseDateTime(const char* pszText);
inline LONG IXParseTimeStamp(const char* pszText) {
    return IXParseDateTime(pszText);
}
// Local time without daylight saving of yyyymmdd and hhmmss, in seconds.
LONG IXMakeLocalTime(DWORD dwDate, DWORD dwTime);

// Bytes of the GBK character at p (1, 2 or 4) with nRemain bytes left.
int IXGbkCharLength(const BYTE* p, int nRemain);

}  // extern "C"
