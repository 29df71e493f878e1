#include "ui/intraday/RegisterIntradayClasses.h"

#include "ui/intraday/QimZstViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

void RegisterIntradayClasses() {
    QimZstViewController::ActiveController();
    QimPageClassTable::Shared().RegisterClass(
        QimZstViewController::kClassName, {QimMacBaseViewController::kClassName},
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<QimZstViewController>(init);
        });
}
