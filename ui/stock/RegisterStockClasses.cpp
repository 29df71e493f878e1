#include "ui/stock/RegisterStockClasses.h"

#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/stock/QimFxZstViewController.h"
#include "ui/stock/QimFxtZhViewController.h"
#include "ui/stock/QimGGViewController.h"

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

void RegisterStockClasses() {
    Register<QimGGViewController>();
    Register<QimFxtZhViewController>();
    Register<QimFxZstViewController>();
}
