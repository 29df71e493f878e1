// Splitting texts into items, fields and key/value pairs. The splitting
// functions cut the caller's text in place by writing zeros and return item
// pointers into it; items are trimmed of blanks and tabs at both ends. The
// field functions copy into out buffers whose size counts the zero; results
// are always terminated and cut when longer.
#pragma once

#include "base/sys/Types.h"

extern "C" {

// Items at the separator character. With bBrackets a "[...]" group (nested
// groups counted) does not split; its brackets become blanks. Returns the
// count; -1 when there are more than nMax items or a "[" lacks its "]".
int clibSplitStr(char* psz, char chSep, BOOL bBrackets, char** ppItems, int nMax);
// As clibSplitStr at a separator text; 0 for an empty separator.
int clibSplitStrEx(char* psz, const char* pszSep, BOOL bBrackets, char** ppItems, int nMax);
// Exactly nCount items: the first nCount-1 separators cut, the last item holds
// the rest untrimmed. -1 for a count below 1 or too few separators.
int clibSplitExact(char* psz, const char* pszSep, int nCount, char** ppItems);
// Items as clibSplitStrEx without brackets, each cut at its first key/value
// separator (an empty value when there is none). Returns the count or -1.
int clibSplitKeyValues(char* psz, int nMax, char** ppKeys, char** ppValues, const char* pszItemSep,
                       const char* pszKeySep);
// Sections of a name line ending in ":\r\n" and the value lines up to the line
// feed before the next name line (the value keeps its final "\r"). Returns the
// count; 0 for a length below 1; -1 when there are more than nMax sections.
int clibSplitSections(char* psz, int nLength, char** ppNames, char** ppValues, int nMax);
// The next token of a byte range that need not be terminated. FALSE when
// nothing is left; an empty token is NULL with length 0. The range moves past
// the separator, or to nothing after the last token.
BOOL clibNextToken(const char** ppData, int* pnLeft, char chSep, const char** ppToken,
                   int* pnTokenLen);

// The nIndex-th field (from 1; 1 or less gives the first); "" when missing.
char* clibGetField(const char* psz, char* pszOut, int nSize, int nIndex, char chSep);
char* clibGetFieldEx(const char* psz, char* pszOut, int nSize, int nIndex, const char* pszSep);
// The value of the first item whose trimmed key equals pszKey ignoring case;
// items are read until an empty one. With bRest the whole rest after the
// key/value separator, trimmed; otherwise up to the next key/value separator.
char* clibGetKeyValue(const char* psz, char* pszOut, int nSize, const char* pszKey,
                      const char* pszItemSep, char chKeySep, BOOL bRest);
char* clibGetKeyValueChar(const char* psz, char* pszOut, int nSize, const char* pszKey,
                          char chItemSep, char chKeySep);
// Skips blanks and tabs, takes the token up to the separator and moves the
// cursor past it. FALSE for an empty text, a token without separator behind
// it, or (with names) a token that names none. The value is the index of the
// name (ignoring case) or, without names, the token's decimal value.
BOOL clibReadEnumToken(const char** ppCursor, char chSep, int* pnValue,
                       const char* const* ppszNames, int nCount);
// Base64-decodes into the buffer and terminates; the byte count or -1.
int clibBase64DecodeStr(const char* pszBase64, char* pszBuffer, int nSize);

}  // extern "C"
