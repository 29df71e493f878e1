// Requests for single records about the calculation's own security (quote,
// quote statistics, security and extended information, security data, beta)
// and for its capital at every bar's date. They are asked of the chart's own
// security also while a security switch is active: they are not bars that
// could be aligned.
#pragma once

#include <cstddef>

#include "formula/HostData.h"

class CCalcContext;

// One record of a kind, as the engine's fetch asks it: zero window, the
// context's host flag, extra argument 1. The answer rule is eNone's
// (FmlAskHostEx); returns the records written (0 or 1).
int FmlAskOwnRecord(const CCalcContext* pContext, int nKind, void* pBuffer, size_t nBytes,
                    FmlNoAnswer eNone);

// The capital of every bar's date (kind 103): pfPairs receives the total and
// the circulating capital of each bar (2 x bar count floats), 0 where the
// host wrote nothing. The dates go to the host as int32 yyyymmdd through the
// extra argument; what the host writes is kept whatever it returns. False
// when there are no bars, memory runs out, the host answers with more
// records than asked or writes nothing.
bool FmlAskCapitalByDate(const CCalcContext* pContext, float* pfPairs);
