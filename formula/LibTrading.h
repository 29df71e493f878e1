// Library routines of trading systems: the signal functions BUY, SELL,
// SELLSHORT, BUYSHORT, BUYSHORT_BUY, SELL_SELLSHORT, CLOSEALLD and
// CLOSEALLK; the queries of earlier signals (LASTSIGNAL, ISLASTBUY and its
// kind, the PRICE and BARS forms) over the context's signal records, which
// nothing in this system provides, so that they give 0; AUTOFILTER, which
// does nothing; and the account and contract values read from the host's
// records (kinds 90 and 91).
#pragma once

// Installs the routines into the function table.
void FmlInstallTrading();
