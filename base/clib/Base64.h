// Base64 (RFC 4648 section 4: standard alphabet, "=" padding, no line breaks)
// into caller buffers. Sizes count the terminating zero; nothing allocates.
#pragma once

extern "C" {

// Encodes nLength bytes (-1: pData is a terminated text). Zeroes the buffer,
// then writes the padded text and its zero; returns the text length. -1 for a
// negative size or as soon as a character or the zero does not fit; 0 for
// size 0, NULL data or length 0.
int clibBase64Encode(const void* pData, int nLength, char* pszBuffer, int nSize);

// Decodes a terminated text, skipping every character outside the alphabet
// ("=" and line ends included); leftover bits are dropped. Zeroes the buffer,
// writes the bytes and a zero behind them; returns the byte count. -1 for a
// negative size or when a byte or the zero does not fit; 0 for size 0 or a
// NULL or empty text.
int clibBase64Decode(const char* pszText, void* pBuffer, int nSize);

}  // extern "C"
