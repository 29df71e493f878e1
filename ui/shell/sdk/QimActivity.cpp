#include "ui/shell/sdk/QimActivity.h"

#include "ui/shell/sdk/QimTradeSeams.h"

void QimReportUserActivity() {
    if (IQimJyCoreV2* pCore = GetQimJyCoreV2()) pCore->UpdateOperTime();
}
