// Escaped text forms: percent escapes for URL parts and form values, XML
// character references, the byte escapes of data-set values and the
// record-text escapes that protect the separators "," ":" ";" "@" "\" "|".
// Every routine works on caller buffers whose size counts the terminating
// zero and never allocates; a buffer that is too small is a result.
#pragma once

#include "base/sys/Types.h"

extern "C" {

// Keeps letters, digits, "-" and "_", writes every other byte as "%XX"
// (upper-case hex). Returns the length; -1 for a NULL buffer, a size below 1,
// a NULL text (the buffer then holds an empty text) or a result that does not
// fit (cut and terminated).
int clibUrlEncode(const char* pszText, char* pszBuffer, int nSize);
// The same in place, through a 1040-byte work text: a result that does not fit
// keeps its first size-1 bytes and gives -1.
int clibUrlEncodeInPlace(char* pszBuffer, int nSize);
// Decodes "%XX" (either case) and "+" as a blank; a "%" without two hex digits
// is copied. Returns the length, or -1 when the result does not fit.
int clibUrlDecodeForm(const char* pszText, char* pszBuffer, int nSize);
// Decodes "%XX" in place; "+" stays. Returns the buffer.
char* clibUrlDecodeInPlace(char* pszBuffer);

// Replaces the bytes 1 to 31, "&", "<", ">" and the double quote by "&#N;".
// Stops at the first item that no longer fits and always terminates. Returns
// the buffer; NULL arguments or size 0 are reported as failed checks.
char* clibXmlEncode(char* pszBuffer, int nSize, const char* pszText);
// Decodes at most nLength bytes (negative: up to the terminating zero):
// "&#N;" gives the low byte of N, "&#xHHHH;" one UTF-16 unit as UTF-8, the
// five named entities (any case) their character; other entities are dropped.
// Stops when the next item does not fit; always terminates. Returns the buffer.
char* clibXmlDecode(char* pszBuffer, int nSize, const char* pszText, int nLength);

// Writes control bytes 0-15, the backslash and "|" as a backslash and a
// letter. Returns the length of the terminated text, or -1 when it does not
// fit (the buffer is then not terminated).
int clibEscapeBytes(const void* pData, int nLength, char* pszBuffer, int nSize);
// Reverses clibEscapeBytes; returns the byte count (no terminator), or -1 for
// an unknown escape or a full buffer.
int clibUnescapeBytes(const char* pszText, void* pBuffer, int nSize);

// Escapes record separators. Without bMultiByte each separator gets a
// backslash; with it the text is read as GB18030/GBK and separators, control
// bytes and bytes of 0x80 and above outside whole characters become "\uN" and
// N hex pairs. nLength below 0 means up to the terminating zero. Returns the
// length, or -1 when the result does not fit (cut and terminated).
int clibEscapeRecordTextTo(BOOL bMultiByte, const char* pszText, int nLength, char* pszBuffer,
                           int nSize);
// The same in place within nSize bytes; a result that does not fit stays cut.
// Returns as clibEscapeRecordTextTo; 0 for an empty text or a size below 1.
int clibEscapeRecordText(BOOL bMultiByte, char* pszText, int nSize);
// Reverses both forms; an unknown escape gives "*". Returns the length, or -1
// for NULL arguments, a size below 1 or a result that does not fit (cut and
// terminated).
int clibUnescapeRecordText(const char* pszText, char* pszBuffer, int nSize);
// The same in place within nSize bytes. Returns as clibUnescapeRecordText; 0
// for an empty text or a size below 1.
int clibUnescapeRecordTextInPlace(char* pszText, int nSize);

}  // extern "C"
