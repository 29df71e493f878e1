// Library routines that turn an output line into a drawing: DRAWKLINE,
// STICKLINE, DRAWICON, DRAWTEXT, DRAWBAND, DRAWNUMBER, DRAWTEXT_FIX,
// DRAWNUMBER_FIX, DRAWBMP, DRAWGBK, DRAWRECTREL and DRAWSL fill drawing
// planes (plane p of a buffer over n bars starts at float p x n; the
// interpreter writes the drawing kind and plane count); DRAWLINE and
// PLOYLINE compute lines with gaps, RGB a colour number. Text and picture
// arguments are text numbers of the text pool, stored as such: no file is
// opened here.
#pragma once

class CCalcContext;

// STICKLINE(COND, PRICE1, PRICE2, WIDTH, EMPTY) and DRAWICON(COND, PRICE,
// TYPE): the arguments copied into their planes, the condition plane 0
// where an argument is invalid. Callable on series buffers of 6n + 2 floats;
// they write every value and never write their arguments.
int FmlStickLine(CCalcContext* pContext, float* pfResult, float* const* ppfArgs);
int FmlDrawIcon(CCalcContext* pContext, float* pfResult, float* const* ppfArgs);

// Installs the routines into the function table.
void FmlInstallDrawing();
