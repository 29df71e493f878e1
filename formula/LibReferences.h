// Library routines that look backwards or forwards along a series, count
// bars since or until a condition and report where a bar stands: REF, REFV,
// REFX, REFXV, REFDATE, BARSLAST, BARSNEXT, BARSSINCE, BARSSINCEN,
// BARSLASTCOUNT, COUNT, BARSCOUNT, BARSTATUS, CURRBARSCOUNT, TOTALBARSCOUNT,
// ISLASTBAR, ALIGNRIGHT, CONST and TR.
#pragma once

class CCalcContext;

// REF(X, A): X A bars back, A per bar; a missing reference repeats the
// previous result (X[0] at bar 0). Callable on any series buffers (the
// native indicators do). Writes every value and never writes its arguments.
int FmlRef(CCalcContext* pContext, float* pfResult, float* const* ppfArgs);

// Installs the routines into the function table.
void FmlInstallReferences();
