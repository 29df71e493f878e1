// Conversion of texts between the simplified and traditional Chinese
// scripts and the code pages 936 (GBK), 950 (Big5), 1200 and 1201 (UTF-16
// little- and big-endian), 65000 (UTF-7) and 65001 (UTF-8), along a fixed
// chain of intermediate forms with one conversion per step:
//
//   stage 0  simplified in 65000, 65001 or 1201    stage 3  traditional in 936
//   stage 1  simplified in 1200                    stage 4  traditional in 1200
//   stage 2  simplified in 936                     stage 5  traditional in 65000,
//                                                           65001, 1201 or 950
//
// The character conversions and the script mapping are those of the system
// layer; a step that yields nothing leaves an empty text for the next.
// Plain functions; any thread.
#pragma once

#include "base/coll/ClibArray.h"

// Languages of a text.
enum {
    MLANG_SIMPLIFIED = 0,
    MLANG_TRADITIONAL = 1,
    MLANG_SIMPLIFIED_ALT = 2,  // taken as simplified
    MLANG_UNSPECIFIED = 3,     // no script mapping
};

typedef TClibArray<BYTE> CMLangBytes;

// Converts nLength bytes from the source language and code page to the
// target ones. Code pages 0, 1252 and 54936 count as 936; 936 is always
// simplified and 950 traditional; an unspecified side takes the other
// side's language. When both forms are equal nothing is done (the flag and
// the output untouched: the caller keeps its input); otherwise *pbConverted
// is set and the output receives the result. FALSE when a form has no stage
// (the output then holds a copy of the input) or the languages still differ
// at the end.
BOOL MLangConvertText(int nLanguageID, UINT nCodePage, int nLanguageIDTo, UINT nCodePageTo,
                      const BYTE* pData, int nLength, BOOL* pbConverted, CMLangBytes& out);
// UTF-16 little-endian of a multibyte text, and back. Input and output may
// be the same array.
void MLangMultiByteToUnicode(UINT nCodePage, const CMLangBytes& in, CMLangBytes& out);
void MLangUnicodeToMultiByte(UINT nCodePage, const CMLangBytes& in, CMLangBytes& out);
// The GBK text mapped to the other script.
void MLangToTraditional(const CMLangBytes& in, CMLangBytes& out);
void MLangToSimplified(const CMLangBytes& in, CMLangBytes& out);
// The two bytes of each 16-bit unit exchanged; an odd last byte stays.
void MLangSwapBytes(const CMLangBytes& in, CMLangBytes& out);
