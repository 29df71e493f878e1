// Character sets of the core: GBK (code page 936) inside, UTF-8 and UTF-16 at
// the edges. Unit converters, the Win32-style code-page dispatch and the
// code-page conversions built on them. Plain functions; any thread.
#pragma once

#include "base/sys/Types.h"

extern "C" {

// Unit converters. Each takes a source with its count and a target with its
// capacity, and returns the number of target elements (bytes or UTF-16
// units) written. A NULL target only counts (capacity unlimited). None
// writes a terminating zero; none fails: they stop at the capacity, filling
// the rest with blanks where a character would be split (the byte targets).

// GBK to UTF-16; nInCount -1 reads up to the terminating zero. A byte below
// 0x80 is its own unit; 0x80 and 0xFF, which start no character, give
// U+FFFD; a lead byte without a trail byte 0x40..0xFE gives U+20AC and is
// taken alone (the byte after it is read again).
int clibGbkToUcs2(const char* pszIn, int nInCount, WCHAR* pwOut, int nOutCount);
// UTF-8 to UTF-16; nInCount must be above 0 (reported as "nInCount > 0").
// A character beyond U+FFFF becomes a surrogate pair (never split by the
// capacity); a sequence cut by the end ends the text; a byte that cannot
// start a sequence, or a lead byte without its continuation bytes, gives
// U+FFFD and is taken alone; an overlong form or a value above U+10FFFF
// gives U+FFFD.
int clibUtf8ToUcs2(const char* pszIn, int nInCount, WCHAR* pwOut, int nOutCount);
// UTF-16 to UTF-8; a surrogate pair is one four-byte sequence, a lone
// surrogate (a high unit without its low one, a low unit alone) gives U+FFFD.
// nInCount -1 reads up to the terminating zero unit.
int clibUcs2ToUtf8(const WCHAR* pwIn, int nInCount, char* pszOut, int nOutCount);
// UTF-16 to GBK: ASCII is itself, every other character GBK holds (those
// below U+0100 included) its two-byte code, and a character GBK lacks (a
// surrogate pair counts as one, a lone surrogate too) is "?". nInCount -1 as
// above.
int clibUcs2ToGbk(const WCHAR* pwIn, int nInCount, char* pszOut, int nOutCount);
// GBK to UTF-8 directly; bytes below 0x80 are copied, 0x80 and 0xFF give
// U+FFFD, a lead byte without a valid trail byte gives one blank and is taken
// alone. The result is always valid UTF-8. nInCount -1 reads up to the
// terminating zero.
int clibGbkToUtf8(const char* pszIn, int nInCount, char* pszOut, int nOutCount);
// UTF-8 to GBK directly, decoding as clibUtf8ToUcs2 and encoding as
// clibUcs2ToGbk (a character beyond U+FFFF is one "?"); nInCount must be
// above 0.
int clibUtf8ToGbk(const char* pszIn, int nInCount, char* pszOut, int nOutCount);

// The bytes the converters take for the character at pszText (nLeft bytes
// left): in UTF-8 (65001) the length its lead byte gives, or 1 for a byte
// that starts no sequence or is not followed by its continuation bytes; in
// the GBK code pages 2 for a lead byte with a trail byte, else 1. Above
// nLeft for a character cut by the end (a lead byte alone counts as cut in
// GBK). 0 for no text.
int clibCharBytes(UINT nCodePage, const char* pszText, int nLeft);

// Win32-style dispatch by code page: 0, 936, 1252 (taken as GBK, not Latin-1)
// and 54936 use the GBK converters, 65001 the UTF-8 ones; any other code page
// gives 0. Flags, default character and used-default flag are ignored.
int MultiByteToWideChar(UINT nCodePage, DWORD dwFlags, const char* pszIn, int nInCount,
                        WCHAR* pwOut, int nOutCount);
int WideCharToMultiByte(UINT nCodePage, DWORD dwFlags, const WCHAR* pwIn, int nInCount,
                        char* pszOut, int nOutCount, const char* pszDefaultChar,
                        BOOL* pbUsedDefaultChar);

// Code-page conversions through UTF-16. A NULL buffer or a size of 0 gives 0
// and writes nothing; otherwise the buffer is terminated (empty on failure).
// A negative size stands for the text length plus one. Returns the length
// written, at most size - 1. A NULL text or a length of 0 or less gives 0.
int clibConvertCodePageEx(const char* pszText, int nLen, UINT nFromCodePage, char* pszBuf,
                          int nSize, UINT nToCodePage);
int clibUtf8ToAnsiEx(const char* pszText, int nLen, UINT nCodePage, char* pszBuf, int nSize);
int clibAnsiToUtf8Ex(const char* pszText, int nLen, UINT nCodePage, char* pszBuf, int nSize);
// The same for a terminated text.
int clibConvertCodePage(const char* pszText, UINT nFromCodePage, char* pszBuf, int nSize,
                        UINT nToCodePage);
int clibUtf8ToAnsi(const char* pszText, UINT nCodePage, char* pszBuf, int nSize);
int clibAnsiToUtf8(const char* pszText, UINT nCodePage, char* pszBuf, int nSize);

// Simplified/traditional Chinese: this platform has no script mapping, so
// both copy the text (nLen -1: the whole text). Returns the length copied; 0
// when the text does not fit below nSize, which copies nothing.
int clibGbToBig5(const char* pszText, int nLen, char* pszBuf, int nSize);
int clibBig5ToGb(const char* pszText, int nLen, char* pszBuf, int nSize);
// In place between 936 and 950 (either order, either direction); other pairs
// do nothing. The text keeps its bytes, but a text whose length is not below
// nSize is cleared.
void clibConvertChinese(char* pszText, int nSize, UINT nFromCodePage, UINT nToCodePage,
                        BOOL bReverse);

}  // extern "C"
