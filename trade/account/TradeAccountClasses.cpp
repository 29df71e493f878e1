/*
 * Registers the two account page classes by type, one template call for each class.
 */
#include "trade/account/TradeAccountClasses.h"

#include "trade/account/QimBankController.h"
#include "trade/account/QimPasswordController.h"
#include "ui/shell/sdk/QimPageClasses.h"

void RegisterTradeAccountClasses() {
    QimRegisterPageClass<QimPasswordController>();
    QimRegisterPageClass<QimBankController>();
}
