#include "formula/Library.h"

#include "formula/MovingAverages.h"
#include "formula/Operators.h"
#include "formula/PriceSeries.h"

void FmlInstallLibrary() {
    FmlInstallOperators();
    FmlInstallPriceSeries();
    FmlInstallMovingAverages();
}
