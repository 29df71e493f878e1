// The string functions of the formula library: CON2STR, VAR2STR, STR2CON,
// STRCAT, STRSPACE, VARCAT, FINDSTR and STRCMP over the text numbers of the
// engine's text pool, and the cross-security statistics BLOCKSETNUM,
// HORCALC, INSORT and INSUM, which this edition answers with the marker.
#pragma once

// Installs the routines into the function table.
void FmlInstallStrings();
