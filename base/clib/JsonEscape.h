// Backslash escapes of JSON string values, on caller buffers.
//
// A text is read in its code page: UTF-8 (65001) byte by byte, any other
// code page by GBK characters (GbkScan.h), so that a two-byte character
// whose trail byte is 0x5C (the backslash) stays one character. The
// functions without a code page take the core's GBK.
#pragma once

#include "base/sys/Types.h"

extern "C" {

// Writes "\b" "\t" "\n" "\f" "\r", a backslash before the double quote, "/"
// and the backslash, and "\u00XX" for the other bytes below 0x20; every
// other byte is copied. In GBK a two-byte character is copied whole and a
// lead byte that starts none is written as "?" (before an escape it would
// take the backslash for its trail). Writes no terminating zero; returns the
// bytes written, or -1 when the next item does not fit.
int clibJsonEscapeEx(const char* pszText, char* pszBuffer, int nSize, UINT nCodePage);
// The same for the first nLength bytes of a text (up to a zero byte among
// them); a GBK lead byte at the end starts no character.
int clibJsonEscapeN(const char* pText, int nLength, char* pszBuffer, int nSize, UINT nCodePage);
int clibJsonEscape(const char* pszText, char* pszBuffer, int nSize);
// Decodes the escapes; "\uXXXX" is one UTF-16 unit (a pair of them one
// character beyond U+FFFF) converted to the code page (GBK unless UTF-8; a
// character GBK lacks gives "?", a lone surrogate "?" or U+FFFD), any other
// escaped character gives "?".
// In GBK a two-byte character is copied whole. Always terminates within
// nSize and stops where the next character would not fit. Returns the
// buffer.
char* clibJsonUnescapeEx(const char* pszText, char* pszBuffer, int nSize, UINT nCodePage);
char* clibJsonUnescape(const char* pszText, char* pszBuffer, int nSize);
// Converts "\uXXXX" escapes of a GBK text to GBK in place (at most 1023
// characters are taken); other escapes stay as they are, two-byte
// characters are kept and a byte of 0x80 or above that starts none becomes
// "?". Returns the buffer.
char* clibJsonUnescapeInPlace(char* pszBuffer);

}  // extern "C"
