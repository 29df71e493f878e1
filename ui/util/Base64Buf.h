// Base64 (RFC 4648 alphabet, "=" padding, no line breaks) into new buffers
// and caller buffers, and the small helpers beside them. New buffers come
// from clibMalloc; free them with clibFree. Every function is pure (tables
// are constant), so any thread may call it.
#pragma once

#include <cstddef>

extern "C" {

// A new terminated text of the bytes; NULL for no input.
char* Base64EncodeBuf(const unsigned char* pData, size_t nLength);

// Decodes every whole group of four characters into three bytes (a
// character outside the alphabet counts as 0; characters after the last
// whole group are ignored); the length is three per group less one for
// each "=" among the last group's last two characters. A text of fewer
// than four characters gives an empty buffer. *pnLength receives the
// length; NULL for no text.
unsigned char* Base64DecodeBuf(const char* pszText, size_t* pnLength);

// Encodes into the caller's buffer of nCapacity bytes and terminates the
// text; the text length (a multiple of four). -1, with nothing written,
// when the text and its zero do not fit.
long Base64EncodeToBuf(const unsigned char* pData, size_t nLength, char* pszOut, size_t nCapacity);

// Drops every character outside the alphabet and "=" from the text (in
// place), then decodes its whole groups of four into pOut; the length is
// three per group less one for each "=" among the last two characters.
// -1, with text and output untouched, when the result does not fit in
// nCapacity bytes or an argument is NULL.
long Base64DecodeInPlace(char* pszText, unsigned char* pOut, size_t nCapacity);

// Whether the character is a letter, a digit, "+", "/" or "=".
int Base64IsChar(int c);
// "A"-"Z" 0-25, "a"-"z" 26-51, "0"-"9" 52-61, "+" 62, anything else 63.
int Base64CharValue(int c);
// A new copy of the text; NULL for NULL.
char* Base64DupStr(const char* pszText);
// A new zeroed buffer of the text's length plus one byte; NULL for NULL.
char* Base64AllocStr(const char* pszText);

}  // extern "C"
