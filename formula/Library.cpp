#include "formula/Library.h"

#include "formula/LibCapital.h"
#include "formula/LibChip.h"
#include "formula/LibConditions.h"
#include "formula/LibDates.h"
#include "formula/LibDrawing.h"
#include "formula/LibFinance.h"
#include "formula/LibIndexSeries.h"
#include "formula/LibLevel2.h"
#include "formula/LibLogic.h"
#include "formula/LibMath.h"
#include "formula/LibNames.h"
#include "formula/LibReferences.h"
#include "formula/LibStatistics.h"
#include "formula/LibStrings.h"
#include "formula/LibSwings.h"
#include "formula/LibTrading.h"
#include "formula/LibTurning.h"
#include "formula/LibWindows.h"
#include "formula/MovingAverages.h"
#include "formula/Natives.h"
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
    FmlInstallNames();
    FmlInstallStrings();
    FmlInstallIndexSeries();
    FmlInstallStatistics();
    FmlInstallCapital();
    FmlInstallSwings();
    FmlInstallLevel2();
    FmlInstallFinance();
    FmlInstallChip();
    FmlInstallTurning();
    FmlInstallNatives();
}
