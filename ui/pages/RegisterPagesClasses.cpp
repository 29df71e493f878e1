#include "ui/pages/RegisterPagesClasses.h"

#include "ui/pages/QimHqComboController.h"
#include "ui/pages/QimQjkpComboController.h"
#include "ui/pages/QimScrollViewController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/pages/QimViewLayoutViewController.h"
#include "ui/pages/QimZxComboController.h"
#include "ui/pages/QimZxgComboController.h"
#include "ui/shell/sdk/QimPageClasses.h"

namespace {

template <class TPage>
void Register() {
    TPage::ActiveController();
    QimPageClassTable::Shared().RegisterClass(
        TPage::kClassName, {QimMacBaseViewController::kClassName},
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<TPage>(init);
        });
}

}  // namespace

void RegisterPagesClasses() {
    Register<QimViewLayoutViewController>();
    Register<QimScrollViewController>();
    Register<QimTabViewController>();
    Register<QimQjkpComboController>();
    Register<QimZxgComboController>();
    Register<QimHqComboController>();
    Register<QimZxComboController>();
}
