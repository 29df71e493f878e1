// The security's name, code, block and industry functions of the formula
// library: CODE, STKNAME, NAMELIKE, CODELIKE, NAMEINCLUDE, HYBLOCK, DYBLOCK,
// HYZSCODE, DPZSCODE, HYSYL, BETAVALUE, and INBLOCK with the block-name and
// block-count functions, which this edition answers with the marker. Text
// results are text numbers of the engine's text pool at every bar.
#pragma once

// Installs the routines into the function table.
void FmlInstallNames();
