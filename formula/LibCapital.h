// The capital, financial and quote values of the formula library: CAPITAL,
// TOTALCAPITAL, MINDIFF, MULTIPLIER, TQFLAG, USEDDATANUM, FINANCE and
// DYNAINFO by number, and TESTSKIP, which ends a formula's run. The values
// come from single records the host writes about the chart's own security;
// fields it leaves unwritten read as 0. FINANCE and DYNAINFO numbers they do
// not handle fail the calculation (FINANCE 42 only writes nothing).
#pragma once

// Installs the routines into the function table.
void FmlInstallCapital();
