// The undetermined-period prices of the formula library: DHIGH, DOPEN,
// DLOW, DCLOSE and DVOL cut the bars into swings of rising and falling
// closes and give every bar the high, open, low, close or volume of its
// swing. They look ahead: a bar's value depends on the later bars of its
// swing.
#pragma once

// Installs the routines into the function table.
void FmlInstallSwings();
