/*
 * Registers two pages by class name, each with a lambda that splits QimPageInit into three
 * constructor arguments. RegisterIntradayClasses makes the same two entries, and the first to run
 * wins, so a change to a factory here must be made there too.
 */
#include "ui/intraday/RegisterTickPageClasses.h"

#include "ui/intraday/QimMmpViewController.h"
#include "ui/intraday/QimTickViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

void RegisterTickPageClasses() {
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
