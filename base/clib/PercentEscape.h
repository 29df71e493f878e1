// Percent escapes on plain buffers (without the "+" rule of the form
// decoder) and UTF-16 conversions into caller buffers that always terminate.
// Plain functions; any thread.
#pragma once

#include "base/sys/Types.h"

extern "C" {

// Keeps ASCII letters, digits, "-" and "_" and writes every other byte as
// "%" and two upper-case hex digits. Returns the length of the terminated
// result, or -1 when a byte, an escape or the zero does not fit.
int clibUrlEscape(const char* pszText, char* pszBuffer, int nSize);
// Decodes "%" and two hex digits into their byte; every other byte ("+" and
// a "%" without two hex digits behind it included) stays. Returns the buffer.
char* clibUrlUnescapeInPlace(char* pszBuffer);
// The same decoding into a buffer: the length of the terminated result, or
// -1 when it does not fit.
int clibUrlUnescape(const char* pszText, char* pszBuffer, int nSize);
// Decodes in place, then converts the bytes from UTF-8 to GBK in place.
// NULL for a NULL or empty text; otherwise the buffer.
char* clibUrlUnescapeToGbk(char* pszBuffer);

// The zero-terminated UTF-16 text as GBK into nSize bytes, always terminated
// (cut when longer). Returns the bytes written with the zero; 0 for a size
// of 0. A NULL buffer only counts.
int clibWideToGbkZ(char* pszBuffer, const WCHAR* pwText, int nSize);
// The GBK text as UTF-16 into nSize units, terminated likewise. Returns the
// units written with the zero.
int clibGbkToWideZ(WCHAR* pwBuffer, const char* pszText, int nSize);

}  // extern "C"
