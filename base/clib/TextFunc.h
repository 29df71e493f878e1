// Text functions on terminated byte texts (GBK or ASCII): tests, trimming,
// case, searching, replacing and cutting. All comparisons are by byte;
// "ignoring case" means ASCII case. Blanks are spaces; where tabs are named
// they count too. The in-place functions return their text (NULL for NULL).
// None keeps state: any thread may call them on texts it owns.
#pragma once

#include "base/sys/Types.h"

extern "C" {

// Tests and trimming.
BOOL clibIsEmptyStr(const char* psz);  // NULL or ""
BOOL clibIsDigits(const char* psz);    // NULL, "" or only 0-9
BOOL clibEndsWithChar(const char* psz, char ch);
char* clibTrim(char* psz);        // blanks and tabs at both ends
char* clibTrimSpaces(char* psz);  // blanks at both ends; tabs stay
char* clibStrTrim(char* psz);     // same as clibTrimSpaces
// Leading blanks, tabs and "0" characters, trailing blanks and tabs.
char* clibTrimLeadingZeros(char* psz);
char* clibRemoveSpaces(char* psz);   // every blank
char* clibRemoveBlanks(char* psz);   // every blank and tab
char* clibKeepAlnum(char* psz);      // only ASCII letters and digits stay
char* clibKeepPrintable(char* psz);  // only characters 32 to 126 stay
char* clibRemoveChars(char* psz, const char* pszSet);
char* clibMakeLower(char* psz);       // ASCII A-Z to a-z
char* clibMakeUpperAscii(char* psz);  // ASCII a-z to A-Z
char* clibMakeUpper(char* psz);       // every byte through the locale's toupper

// Searching: 0-based indexes, -1 for "not found".
int clibFind(const char* psz, const char* pszSub, int nStart);  // -1 for a start outside the text
int clibReverseFind(const char* psz, const char* pszSub);
int clibFindChar(const char* psz, char ch, int nStart);
int clibReverseFindChar(const char* psz, char ch);  // the character 0 gives the length
int clibFindOneOf(const char* psz, const char* pszSet, int nStart);
// Index of the first entry equal to the text ignoring case.
int clibFindInList(const char* psz, const char* const* ppszList, int nCount);
int clibCountChar(const char* psz, char ch);
int clibCountStr(const char* psz, const char* pszSub);  // non-overlapping
// First occurrence of the text's bytes within nLength bytes: the data itself
// for an empty text; NULL when absent, for NULL data or a text longer than
// nLength.
const char* clibMemFind(const void* pData, int nLength, const char* pszText);
const char* clibMemFindNoCase(const void* pData, int nLength, const char* pszText);
const char* clibMemFindChar(const void* pData, int nLength, char ch);
// Whole-text, case-sensitive match: "*" any run, "?" one character. A NULL
// pattern or "*" matches everything.
BOOL clibMatchWildcard(const char* psz, const char* pszPattern);

// Replacing and cutting.
// Replaces every occurrence in place, left to right, never searching inserted
// text again. FALSE as soon as a replacement would make the text reach nSize
// (earlier replacements stay); TRUE otherwise. NULL pszNew means "".
BOOL clibReplaceStr(char* psz, int nSize, const char* pszOld, const char* pszNew);
// A new block holding the text with every occurrence replaced; the caller
// frees it with free(). NULL when the block cannot be had (reported).
char* clibStrReplace(const char* psz, const char* pszOld, const char* pszNew);
char* clibReplaceChr(char* psz, char chOld, char chNew);
// Within nLength bytes, terminators included.
void clibReplaceChar(char* pBuffer, int nLength, char chOld, char chNew);
// Removes every line (through its "\r\n") that begins with the prefix.
char* clibRemoveLines(char* psz, const char* pszPrefix);
// Lone line feeds become "\r\n" within nSize; when room runs out, the line
// feeds nearest the start stay as they are.
char* clibLfToCrLf(char* pszBuffer, int nSize);
// nWidth-1 characters: the text right-aligned over "0"s, or its first
// nWidth-1 characters when longer.
char* clibZeroPad(char* pszBuffer, int nWidth, const char* psz);
// nCount characters into pszOut (which must hold them and a zero): -1 or a
// count beyond the text takes all there is; any other count below 1 gives "".
char* clibMid(const char* psz, int nStart, int nCount, char* pszOut);
char* clibLeft(const char* psz, int nCount, char* pszOut);
char* clibRight(const char* psz, int nCount, char* pszOut);
char* clibMidInPlace(char* psz, int nStart, int nCount);
char* clibLeftInPlace(char* psz, int nCount);
char* clibRightInPlace(char* psz, int nCount);

// nLength characters of 0-9, A-Z, a-z from the kernel's random source and a
// zero; the buffer holds nLength + 1 bytes. An empty text when the source
// fails (reported).
char* clibRandomStr(char* pszBuffer, int nLength);

}  // extern "C"
