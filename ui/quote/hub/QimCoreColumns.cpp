// The column fetch in JSON (placeholder bodies until the fetch lands).
#include "ui/quote/hub/QimCore.h"

bool QimCore::FetchHqInfo2(const std::string&, const QimObject&, const QimObject&) {
    return false;
}

bool QimCore::OnReceiveHq2(const platform::CValue&, const QimObjectDictPtr&) {
    return false;
}

void QimCore::OnReceiveHqMMp2(const QimObjectDictPtr&) {}
