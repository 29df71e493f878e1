#include "ui/lists/RegisterListsClasses.h"

#include "ui/lists/QimMGViewController.h"
#include "ui/lists/QimZXGViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

void RegisterListsClasses() {
    QimMGViewController::ActiveController();
    QimPageClassTable::Shared().RegisterClass(
        QimMGViewController::kClassName, {QimMacBaseViewController::kClassName},
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<QimMGViewController>(init);
        });
    QimZXGViewController::ActiveController();
    QimPageClassTable::Shared().RegisterClass(
        QimZXGViewController::kClassName, {QimMacBaseViewController::kClassName},
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<QimZXGViewController>(init);
        });
}
