// The turning points and trailing stops of the formula library: the
// zig-zag lines ZIG (turns on a percentage move) and ZIGA (on an absolute
// move), the values and distances of their earlier peaks and troughs
// (PEAK, PEAKBARS, TROUGH, TROUGHBARS), the parabolic stop-and-reverse SAR
// with its turn signal SARTURN, the per-bar variant NEWSAR, and the locking
// factor LFS over two smoothed turnover rates. The zig-zag family looks
// ahead: a bar's value can change when bars are added.
#pragma once

// Installs the routines into the function table.
void FmlInstallTurning();
