// Hex dumps gathered in a string: lines of a hex column and a character
// column.
#pragma once

#include "base/str/ClibStr.h"  // a tie against the folder order: base/CMakeLists.txt

// Replaces the string by the dump and returns it. A line holds
// (nLineWidth - 1) / 3 bytes (all bytes on one line for a width below 4):
// the hex column ("%02X " per byte, padded with blanks to the full line),
// " - ", the bytes printable in ASCII (others as "."), CR LF. Empty for a
// size of 0.
TClibStr& clibHexDumpToStr(TClibStr& str, const void* pData, UINT nSize, UINT nLineWidth);
