/*
 * Fills the shared page class table with a factory for each page, so that a page can be built from
 * its class name and a QimPageInit. The first goes through the QimRegisterPageClass template; the
 * other two use lambdas that split the init into the three arguments their constructors take.
 */
#include "ui/intraday/RegisterIntradayClasses.h"

#include "ui/intraday/QimMmpViewController.h"
#include "ui/intraday/QimTickViewController.h"
#include "ui/intraday/QimZstViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

void RegisterIntradayClasses() {
    QimRegisterPageClass<QimZstViewController>();
    QimTickViewController::ActiveController();
    QimPageClassTable::Shared().RegisterClass(
        QimTickViewController::kClassName, {QimMacBaseViewController::kClassName},
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<QimTickViewController>(init.sdk, init.item, init.param);
        });
    QimMmpViewController::ActiveController();
    QimPageClassTable::Shared().RegisterClass(
        QimMmpViewController::kClassName, {QimMacBaseViewController::kClassName},
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<QimMmpViewController>(init.sdk, init.item, init.param);
        });
}
