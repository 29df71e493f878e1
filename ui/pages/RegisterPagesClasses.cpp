/*
 * Hands the page classes to the class table by type, one call each, in two steps that the caller
 * runs separately.
 */
#include "ui/pages/RegisterPagesClasses.h"

#include "ui/pages/QimGgComboController.h"
#include "ui/pages/QimGgInfoComboController.h"
#include "ui/pages/QimHqComboController.h"
#include "ui/pages/QimJyComboController.h"
#include "ui/pages/QimQjkpComboController.h"
#include "ui/pages/QimScrollViewController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/pages/QimViewLayoutViewController.h"
#include "ui/pages/QimZxComboController.h"
#include "ui/pages/QimZxgComboController.h"
#include "ui/shell/sdk/QimPageClasses.h"

void RegisterPagesClasses() {
    // A container without a line here keeps the empty page of its name, so a new one needs both
    // its include and its registration.
    QimRegisterPageClass<QimViewLayoutViewController>();
    QimRegisterPageClass<QimScrollViewController>();
    QimRegisterPageClass<QimTabViewController>();
    QimRegisterPageClass<QimQjkpComboController>();
    QimRegisterPageClass<QimZxgComboController>();
    QimRegisterPageClass<QimHqComboController>();
    QimRegisterPageClass<QimZxComboController>();
    QimRegisterPageClass<QimGgComboController>();
    QimRegisterPageClass<QimJyComboController>();
}

// The only page included above that RegisterPagesClasses leaves out.
void RegisterGgInfoComboClass() {
    QimRegisterPageClass<QimGgInfoComboController>();
}
