// Formatting into caller buffers of fixed size. Sizes count the terminating
// zero; results are always terminated inside the buffer.
#pragma once

#include <cstdarg>

extern "C" {

// Returns the length of the whole formatted text (even when it was cut), or
// size-1 when that length is negative or equal to the size; 0 for a size
// below 1, which writes nothing.
int clibSafeSprintf(char* pszBuffer, int nSize, const char* pszFormat, ...)
    __attribute__((format(printf, 3, 4)));
int clibSafeVSprintf(char* pszBuffer, int nSize, const char* pszFormat, va_list args);

// Appends behind the text already in the buffer, within the same size. Returns
// as clibSafeSprintf for the appended part; 0 when nothing fits.
int clibSafeCatPrintf(char* pszBuffer, int nSize, const char* pszFormat, ...)
    __attribute__((format(printf, 3, 4)));

}  // extern "C"
