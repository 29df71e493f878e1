// The moving averages of the formula library: MA, EMA and EXPMA, SMA, DMA,
// WMA, TMA, AMA, MEMA, EXPMEMA and XMA. Each fills one result series from its
// argument series and never fails; bars it cannot compute keep the marker.
// Counts are the saturated integer parts of their arguments.
#pragma once

// Installs the routines into the function table.
void FmlInstallMovingAverages();
