// The quote hub as widgets and pages reach it when nobody hands it to them:
// the hub the process has (IConfigServices::Hub), else the one
// QimCore::sharedInstanceios makes with the running application's delegate;
// null when there is neither (a bare test without a hub).
//
// Main thread only.
#pragma once

#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

QIMCoreSDKDelegateios* QimSharedCore();
