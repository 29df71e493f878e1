/*
 * Makes the stock pages known to the page class table and installs the makers of two chart
 * helpers.
 */
#include "ui/stock/RegisterStockClasses.h"

#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/stock/EQimCqcxView.h"
#include "ui/stock/QimBaseInfoViewController.h"
#include "ui/stock/QimDgtlController.h"
#include "ui/stock/QimF10ViewController.h"
#include "ui/stock/QimFxZstViewController.h"
#include "ui/stock/QimFxtViewController.h"
#include "ui/stock/QimFxtZhViewController.h"
#include "ui/stock/QimGGViewController.h"
#include "ui/stock/QimKcbPhZst.h"

void RegisterStockClasses() {
    QimRegisterPageClass<QimGGViewController>();
    QimRegisterPageClass<QimFxtZhViewController>();
    QimRegisterPageClass<QimFxZstViewController>();
    QimRegisterPageClass<QimBaseInfoViewController>();
    QimRegisterPageClass<QimDgtlController>();
    QimRegisterPageClass<QimFxtViewController>();
    QimRegisterPageClass<QimF10ViewController>();
    // The after-hours panel and the ex-rights table are not entered as page classes; each has its
    // own maker, through which they are created on request.
    InstallKcbPhPanelMaker();
    InstallCqcxTableMaker();
}
