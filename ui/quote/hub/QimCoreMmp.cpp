// The bid/ask fetch's answer, limit prices and security types (placeholder
// bodies until the fetch lands).
#include "ui/quote/hub/QimCore.h"

bool QimCore::OnHQMmpRecive1(const platform::CValue&, const QimObjectDictPtr&) {
    return false;
}

void QimCore::OnReceiveHqMMp(const QimObjectDictPtr&) {}

float QimCore::GetTPPrice(const char*, const char*, int16_t, float, uint8_t, int32_t) {
    return 0;
}

int16_t QimCore::GetStockType(int16_t, const char*) {
    return -1;
}
