// The price, volume and quote series of the formula library: the bar fields
// (OPEN, HIGH, LOW, CLOSE, VOL, AMOUNT, VOLINSTK, the extra per-bar value
// and the issue counts of index bars) of the chart's security or of the
// foreign security of a security switch, the current quote's volumes and
// side, and the market number.
#pragma once

// Installs the routines into the function table.
void FmlInstallPriceSeries();
