// Library routines that choose between series, compare them, detect
// crossings and thin out repeated signals: IF (IFF), IFN, VALUEWHEN, NOT,
// MAX, MIN, CROSS, LONGCROSS, FILTER, FILTERX, TFILTER, TTFILTER, BACKSET and
// DRAWNULL.
#pragma once

class CCalcContext;

// The routines the native indicators call on series buffers of their own;
// each writes every value of its result and never writes its arguments.
// IF(X, A, B): A where X is not exactly 0, else B, from X's first valid bar.
int FmlIf(CCalcContext* pContext, float* pfResult, float* const* ppfArgs);
// NOT(X): 1 where X is exactly 0, else 0, from X's first valid bar.
int FmlNot(CCalcContext* pContext, float* pfResult, float* const* ppfArgs);
// CROSS(A, B): 1 where A has just risen above B, else 0.
int FmlCross(CCalcContext* pContext, float* pfResult, float* const* ppfArgs);
// BACKSET(X, N): 1 on the N bars ending at each bar where X is not 0.
int FmlBackSet(CCalcContext* pContext, float* pfResult, float* const* ppfArgs);

// Installs the routines into the function table.
void FmlInstallLogic();
