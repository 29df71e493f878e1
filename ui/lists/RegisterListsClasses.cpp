#include "ui/lists/RegisterListsClasses.h"

#include "ui/lists/QimMGViewController.h"
#include "ui/lists/QimObserveViewController.h"
#include "ui/lists/QimZXGAddView.h"
#include "ui/lists/QimZXGGroupView.h"
#include "ui/lists/QimZXGViewController.h"
#include "ui/shell/sdk/QimEmptyPages.h"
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
    QimPageClassTable::Shared().RegisterClass(
        QimObserveViewController::kClassName, {QimMacBaseViewController::kClassName},
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<QimObserveViewController>(init);
        });
    // The keyboard genie, which the main window places in its first pop-up
    // window.
    QimPageClassTable::Shared().RegisterClass(
        IQimKeyGuyView::kClassName, {QimMacBaseViewController::kClassName},
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<QimZXGAddView>(
                tk::CRect(0, 0, QimZXGAddView::kWidth, QimZXGAddView::kHeight), init.sdk, "");
        });
    // The group bar's table pages: the empty page until the own-stock
    // table's class is entered.
    QimPageClassTable::Shared().RegisterPlaceholder(
        QimZXGGroupView::kTablePageClass, {QimMacBaseViewController::kClassName},
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<QimEmptyPage>(init);
        });
}
