// MD5 digests (RFC 1321) of buffers and texts: the streaming context, the
// one-call forms and the hex form of 32 lower-case digits.
#pragma once

#include "base/sys/Types.h"

struct clibMD5Context {
    DWORD state[4];
    DWORD count[2];  // message length in bits: low word, high word
    BYTE buffer[64];
};

extern "C" {

// The standard initial state and a bit count of 0.
void clibMD5Init(clibMD5Context* pContext);
void clibMD5Update(clibMD5Context* pContext, const void* pData, UINT nLength);
// Pads, finishes and writes the 16-byte digest; the context is wiped and must
// be initialised again before further use.
void clibMD5Final(BYTE* pDigest, clibMD5Context* pContext);

// The block transform on 64 message bytes, words least significant byte first.
void clibMD5Transform(DWORD* pState, const BYTE* pBlock);
// The same compression on sixteen message words already decoded, for digests
// that read their words in another byte order.
void clibMD5TransformWords(DWORD* pState, const DWORD* pWords);

// The digest of a buffer; NULL data or a length of 0 or less give 16 zero
// bytes (not the digest of empty input).
void clibMD5OfBuffer(const void* pData, int nLength, BYTE* pDigest);
// The digest of a text's bytes; NULL gives 16 zero bytes, "" the digest of
// empty input.
void clibMD5OfString(const char* pszText, BYTE* pDigest);
// The digest as 32 lower-case hex digits and a zero in pszHex (33 bytes; NULL
// receives nothing). A length of 0 or less gives the digest of empty input.
void clibMD5HexOfBuffer(const void* pData, int nLength, char* pszHex);
void clibMD5HexOfString(const char* pszText, char* pszHex);
// A digest's 16 bytes as 32 lower-case hex digits and a zero in pszHex.
void clibMD5DigestToHex(const BYTE* pDigest, char* pszHex);
// TRUE when both digests are given and their 16 bytes are equal.
BOOL clibMD5Equal(const BYTE* pDigestA, const BYTE* pDigestB);

}  // extern "C"
