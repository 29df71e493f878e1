// The protected-string codec: texts kept in the program as masked blobs
// instead of plain strings, keyed by a digest of their own text. This is
// obfuscation against a casual look at the executable, not protection: the
// key travels inside the blob. Never embed a credential (password, key,
// token) through it.
//
// Blob (numbers least significant byte first), before masking:
//   0  2  marker, 0
//   2  2  c: length of the enciphered text, a multiple of 8
//   4  c  the text, its zero and zero bytes up to c, DES mode 1
//   4+c 32 the text's SM3 digest, each 4-byte word XORed with the mask word
// Masking XORs every 4-byte word of the whole blob (c + 36 bytes) with the
// mask word.
#pragma once

#include "base/sys/Types.h"

// Builds the blob of the text and prints it into the output as the text of a
// byte table, "[%d]={0X..,...};" with a line break after every sixteenth
// byte. The output is zeroed first. False for a nonzero flag, a text too long
// for the length field, or an output too small.
bool EncodeProtectedText(const char* pszText, WORD wFlag, DWORD dwMask, char* pszOut, int nOutSize);

// Deciphers a blob into the output and returns the output; returns a constant
// empty text for a NULL or empty blob, a malformed blob (marker, length field,
// no terminating zero), or an output smaller than c bytes.
const char* DecodeProtectedText(const BYTE* pBlob, int nLength, DWORD dwMask, char* pszOut,
                                int nOutSize);
