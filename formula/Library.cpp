#include "formula/Library.h"

#include "formula/LibCapital.h"
#include "formula/LibFinance.h"
#include "formula/LibIndexSeries.h"
#include "formula/LibLevel2.h"
#include "formula/LibNames.h"
#include "formula/LibStatistics.h"
#include "formula/LibStrings.h"
#include "formula/LibSwings.h"
#include "formula/MovingAverages.h"
#include "formula/Operators.h"
#include "formula/PriceSeries.h"

void FmlInstallLibrary() {
    FmlInstallOperators();
    FmlInstallPriceSeries();
    FmlInstallMovingAverages();
    FmlInstallNames();
    FmlInstallStrings();
    FmlInstallIndexSeries();
    FmlInstallStatistics();
    FmlInstallCapital();
    FmlInstallSwings();
    FmlInstallLevel2();
    FmlInstallFinance();
}
