// HQHelpers: small stateless functions the core's data services share —
// pinyin initials of GBK texts, compressed Base64 texts, the security a binary quote request names,
// the value bytes of a field-mask answer, text splitting and three text and file tests. Any thread.
#pragma once

#include <cstdint>

#include "base/coll/ClibArray.h"
#include "base/str/ClibStr.h"
#include "base/sys/SysApi.h"

namespace qim::mobile {

constexpr int kPinyinLevel2Count = 3008;  // GB2312 level-2 characters, D8A1 to F7FE

// Writes the pinyin initials of a GBK text into the buffer, one upper-case
// letter per character (ASCII upper-cased, characters without an initial
// '#') and returns the buffer. The buffer is zeroed first and stays empty
// unless it is longer than the text. In strict mode a character without an
// initial gives "" (a static text) and an empty buffer. A lone lead byte at
// the end is a character without an initial.
const char* GBKToPinyinInitials(const char* pszText, char* pszBuffer, int nSize, bool bStrict);

// The text compressed by zlib and encoded in Base64 with "=" padding; "" for
// a null text or when the compressed or encoded form does not fit its
// buffer (three times the length below 128 bytes, else the length), so a
// long text that does not compress gives "".
TClibStr ZipBase64Encode(const char* pszText);
// The reverse: "" for an empty text, one that does not decode, or one whose
// inflated bytes exceed 30 times the Base64 length. Zero bytes inside the
// inflated text are kept.
TClibStr ZipBase64Decode(const char* pszText);

// 1 when the file opens for reading (closed again at once), else 0.
int FileExists(const char* pszPath);
// 1 when every character lies between 32 and 126 (also for ""), else 0.
int IsPrintableAscii(const char* pszText);
// 0 when the text holds a letter 'A' to 'Z', else 1.
int HasNoUpperCase(const char* pszText);

// 1 when the request of nReqLen bytes names one security: its code into the
// buffer (cut to the buffer size, always terminated) and its market into
// *pnSetcode. Head-A functions read the market at 2 and the code at 4; 4651
// only with count 1, the market at 24 and the 22 code bytes from 26
// unchanged (the buffer must hold 22 bytes). Other functions, 4651 with
// another count, and requests too short for their head give 0 and write
// nothing.
int GetHQReqStockCode(int nFuncID, const BYTE* pReq, int nReqLen, char* pszCode, int nSize,
                      int* pnSetcode);

// 4 × the set bits of both words: the value bytes of a field-mask answer.
int CountMaskFieldBytes(uint32_t nMaskLow, uint32_t nMaskHigh);

// Empties the array and appends every piece of the text between separators,
// each cut to 4095 characters and without its leading blanks and tabs;
// empty pieces stay (a trailing separator gives a last empty piece). A null
// or empty text leaves the array empty; an empty separator does not cut.
void SplitString(const char* pszText, const char* pszSep, TClibArray<TClibStr>& array);

}  // namespace qim::mobile
