// The number field of the key blobs and ciphertexts of key types 1 to 4: one
// byte holding the count k of 32-bit words (1 to 255, up to the most
// significant non-zero word), one sign byte (0 positive, 1 negative), then the
// k words least significant first, each little-endian. And the byte-string
// number, in which the elliptic-curve encipherment carries message bytes.
#pragma once

#include <openssl/bn.h>

#include "base/sys/Types.h"

constexpr int kNumberFieldMaxWords = 255;

// The bytes a field of the number takes (2 + 4k); 0 for a number that cannot
// be written (zero, or more than 255 words).
int PkiNumberFieldSize(const BIGNUM* pNumber);

// Writes the number as a field. 0 with the field length in *pnLength, or 1
// when the capacity is 1 or less or smaller than the field, or the number is
// zero or longer than 255 words.
int EccWriteNumberField(BYTE* pBuffer, int* pnLength, int nCapacity, const BIGNUM* pNumber);
// Reads a field from the nAvailable bytes at pBuffer. 0 with the field length
// in *pnLength, or 1 for a count byte of 0, a sign byte other than 0 and 1, a
// top word of 0 or a field that runs past the bytes.
int EccReadNumberField(BIGNUM* pNumber, int* pnLength, const BYTE* pBuffer, int nAvailable);

// The number of a byte string of at most 255 bytes: one length byte, the
// bytes, then fill bytes 0x88 up to a multiple of 4, read as little-endian
// words. 1 when the string is 256 bytes or longer, the number would need more
// than nMaxWords words, or an argument is missing; else 0.
int PkiPackByteString(BIGNUM* pNumber, const BYTE* pData, int nLength, int nMaxWords);
// The string of such a number, read from its nBytes little-endian bytes: the
// low byte is the length, the following bytes the string. 1 when the number
// does not fit nBytes bytes, the length byte exceeds nBytes - 1 (it would
// read past the number) or the capacity; else 0 with the length in *pnLength.
int PkiUnpackByteString(const BIGNUM* pNumber, int nBytes, BYTE* pOut, int nCapacity,
                        int* pnLength);
