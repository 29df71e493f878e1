#include "formula/Library.h"

#include "formula/LibIndexSeries.h"
#include "formula/LibNames.h"
#include "formula/LibStatistics.h"
#include "formula/LibStrings.h"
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
}
