// Library routines over a window of recent bars: the extremes HHV, HHVBARS,
// LLV, LLVBARS, the ranks HOD and LOD, SUM, MULAR, SUMBARS, TOPRANGE,
// LOWRANGE and the T-th extremes FINDHIGH, FINDHIGHBARS, FINDLOW and
// FINDLOWBARS.
#pragma once

class CCalcContext;

// HHV(X, N) and LLV(X, N): the highest and lowest value of the last N bars,
// N per bar. Both rewrite N in its own buffer first (0, negative and too
// long windows become the whole history). Callable on any series buffers.
int FmlHhv(CCalcContext* pContext, float* pfResult, float* const* ppfArgs);
int FmlLlv(CCalcContext* pContext, float* pfResult, float* const* ppfArgs);

// Installs the routines into the function table.
void FmlInstallWindows();
