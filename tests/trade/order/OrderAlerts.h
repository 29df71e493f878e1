// Answers the order form's message boxes as they show (a modal run leaps
// the fake clock to the answerer's poll).
#pragma once

#include "tests/support/FormAlerts.h"
#include "trade/order/ETradeWTView.h"

using OrderAlertAnswerer = FormAlertAnswerer<ETradeWTView>;
