/*
 * Ties page class names to makers in the shared page class table, so a page can be created by name
 * from a QimPageInit. No page is made here; a maker runs when its name is asked for. Two pages
 * register by type alone, and the other three pass their name, base class and maker themselves.
 */
#include "ui/lists/RegisterListsClasses.h"

#include "ui/lists/QimMGViewController.h"
#include "ui/lists/QimObserveViewController.h"
#include "ui/lists/QimZXGAddView.h"
#include "ui/lists/QimZXGGroupView.h"
#include "ui/lists/QimZXGTableViewController.h"
#include "ui/lists/QimZXGViewController.h"
#include "ui/shell/sdk/QimPageClasses.h"

void RegisterListsClasses() {
    QimRegisterPageClass<QimMGViewController>();
    QimRegisterPageClass<QimZXGViewController>();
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
            // Takes only the shell from init and starts at the view's own fixed size; the item and
            // parameter are not used.
            return tk::MakeRef<QimZXGAddView>(
                tk::CRect(0, 0, QimZXGAddView::kWidth, QimZXGAddView::kHeight), init.sdk, "");
        });
    // The group bar's table pages, one per group or host kind.
    QimPageClassTable::Shared().RegisterClass(
        QimZXGGroupView::kTablePageClass, {QimMacBaseViewController::kClassName},
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<QimZXGTableViewController>(init);
        });
}
