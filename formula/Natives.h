// The native indicators: formulas without text whose lines are computed by
// the engine's own routines, found by code name in group 0. Ten work on the
// bars (MSI, BB, WIDTH, ASI, NVI, PVI, NDB, MCST, KDJ-QIM, BOLL-M), four on
// chip distributions (SSR, SSRP, PAV, PAVE), four are compositions of
// library routines (BHHQS, XLPL, BHHZD, BHHZT) and four follow a trend
// with a stop line or score crossings (SAR, ZXNH, VTY, SC). Each reads the
// context's bars and m_afNativePara and writes m_apNativeOut; bars it does
// not compute keep the marker.
#pragma once

class CCalcContext;

// Registers the 22 routines in the native table.
void FmlInstallNatives();

// The routines, by the file that holds them.
void FmlNativeMsi(CCalcContext* p);
void FmlNativeBb(CCalcContext* p);
void FmlNativeWidth(CCalcContext* p);
void FmlNativeAsi(CCalcContext* p);
void FmlNativeNvi(CCalcContext* p);
void FmlNativePvi(CCalcContext* p);
void FmlNativeNdb(CCalcContext* p);
void FmlNativeMcst(CCalcContext* p);
void FmlNativeKdjQim(CCalcContext* p);
void FmlNativeBollM(CCalcContext* p);

void FmlNativeSsr(CCalcContext* p);
void FmlNativeSsrp(CCalcContext* p);
void FmlNativePav(CCalcContext* p);
void FmlNativePave(CCalcContext* p);

void FmlNativeBhhqs(CCalcContext* p);
void FmlNativeXlpl(CCalcContext* p);
void FmlNativeBhhzd(CCalcContext* p);
void FmlNativeBhhzt(CCalcContext* p);

void FmlNativeSar(CCalcContext* p);
void FmlNativeZxnh(CCalcContext* p);
void FmlNativeVty(CCalcContext* p);
void FmlNativeSc(CCalcContext* p);
