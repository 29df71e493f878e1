// The professional financial data functions of the formula library:
// FINVALUE, a series of the latest report value on or before each bar, and
// FINONE, one report's value chosen by year and month-day. The data and the
// meaning of its numbers belong to the host; the engine only asks for them.
#pragma once

// Installs the routines into the function table.
void FmlInstallFinance();
