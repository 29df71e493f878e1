#include "formula/Library.h"

#include "formula/LibConditions.h"
#include "formula/LibDates.h"
#include "formula/LibDrawing.h"
#include "formula/LibLogic.h"
#include "formula/LibMath.h"
#include "formula/LibReferences.h"
#include "formula/LibTrading.h"
#include "formula/LibWindows.h"
#include "formula/MovingAverages.h"
#include "formula/Operators.h"
#include "formula/PriceSeries.h"

void FmlInstallLibrary() {
    FmlInstallOperators();
    FmlInstallPriceSeries();
    FmlInstallMovingAverages();
    FmlInstallReferences();
    FmlInstallWindows();
    FmlInstallLogic();
    FmlInstallMath();
    FmlInstallConditions();
    FmlInstallDates();
    FmlInstallDrawing();
    FmlInstallTrading();
}
