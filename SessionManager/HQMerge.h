// HQMerge: the byte-level merges of kept quote data — a quote push or
// refresh record written into a copy of a kept combined-quote answer, and a
// kept field-mask answer's values refreshed from the combined quote.
//
// Callers pass records that passed CheckAnsLen for their function; the
// merges still write nothing outside the lengths they are given. No state,
// no lock: the kept data's owner holds its own mutex around them.
#pragma once

#include "base/sys/SysApi.h"

namespace qim::mobile {

// Writes a quote record (push 111 or 4680 answer, nRecLen bytes) into a
// combined-quote answer of nAnsLen bytes: the snapshot's prices, volumes,
// time and item number when the answer has a snapshot (Now only when the
// pushed Now is above 0.00009), and min(kept, pushed) bid/ask levels over
// the answer's last levels unless float-volume mode is on.
void MergePush(BYTE* pAns, int nAnsLen, const BYTE* pRec, int nRecLen, bool bFloatVolume);

// Rewrites the values of a kept field-mask answer (nMaskLen bytes) whose
// mask bits have a source in the combined quote: the 120-byte snapshot
// copy, the answer's first 80-byte section, its byte-4 group of 240-byte
// sections and its first bid/ask level (each only when the answer has it),
// and the answer's byte 94. Other set bits keep their values.
void RefreshCombHQ(BYTE* pMask, int nMaskLen, const BYTE* pSnap, const BYTE* pComb, int nCombLen);

}  // namespace qim::mobile
