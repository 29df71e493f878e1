#include "ui/lists/RegisterListsClasses.h"

#include "ui/lists/QimMGViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

void RegisterListsClasses() {
    QimMGViewController::ActiveController();
    QimPageClassTable::Shared().RegisterClass(
        QimMGViewController::kClassName, {QimMacBaseViewController::kClassName},
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<QimMGViewController>(init);
        });
}
