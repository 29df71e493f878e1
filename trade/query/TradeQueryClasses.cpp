/*
 * Enters the query and cancel controllers in the page class table, one registration call each.
 */
#include "trade/query/TradeQueryClasses.h"

#include "trade/query/QimCancelController.h"
#include "trade/query/QimQueryController.h"
#include "ui/shell/sdk/QimPageClasses.h"

void RegisterTradeQueryClasses() {
    QimRegisterPageClass<QimQueryController>();
    QimRegisterPageClass<QimCancelController>();
}
