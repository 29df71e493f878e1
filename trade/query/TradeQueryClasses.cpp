#include "trade/query/TradeQueryClasses.h"

void RegisterTradeQueryClasses() {}
