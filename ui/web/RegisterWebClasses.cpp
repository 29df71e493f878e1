/*
 * Enters one page class, QimWebViewController, through the shell's page class template.
 */
#include "ui/web/RegisterWebClasses.h"

#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/web/QimWebViewController.h"

void RegisterWebClasses() {
    QimRegisterPageClass<QimWebViewController>();
}
