// Request routing, answer dispatch and the waiting-view registry's receivers
// (placeholder bodies until the routing lands).
#include "ui/quote/hub/QimCore.h"

void QimCore::OnReceiveData(int32_t, int32_t, const HqResultData&) {}

void QimCore::FetchHqInfo(int32_t, const std::string&, int32_t, const QimObject&,
                          const QimObject&) {}

#define QIM_CORE_RECEIVER(name) \
    void QimCore::name(const QimObject&, const QimObjectDict*) {}
#include "ui/quote/hub/QimCoreReceivers.def"
#undef QIM_CORE_RECEIVER
