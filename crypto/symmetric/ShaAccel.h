// The SHA-1 and SHA-256 compressions on the processor's SHA instructions,
// where it has them (x86-64 with the SHA extensions); the portable code is
// used everywhere else. Results are identical to the portable compressions.
#pragma once

#include <cstddef>

#include "base/sys/Types.h"

namespace crypto {

// True when the processor offers the SHA extensions (checked once).
bool HaveShaExtensions();

// nBlocks 64-byte blocks into the state; only call when HaveShaExtensions().
void Sha1BlocksShaNi(DWORD* pState, const BYTE* pData, size_t nBlocks, bool bBigEndianWords);
void Sha256BlocksShaNi(DWORD* pState, const BYTE* pData, size_t nBlocks);

}  // namespace crypto
