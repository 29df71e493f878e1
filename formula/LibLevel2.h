// The level-2 fund-flow functions of the formula library (TRADENUM ...
// CUR_SELLORDER, L2_VOL, L2_AMO, L2_VOLNUM): the per-day statistics of the
// exchanges' level-2 feed, asked of the host once per calculation, summed
// onto bars of a day or longer by date and read per bar.
#pragma once

// Installs the routines into the function table.
void FmlInstallLevel2();
