/*
 * Logs each job's address when it is made and when it goes, so its lifetime can be followed.
 */
#include "net/engine/TA5xhKeepAlive.h"

#include "net/engine/base/TALog.h"

TA_IMPLEMENT_RTCLASS(CTAJob_5xhKeepAlive, CTAJob_Null)

CTAJob_5xhKeepAlive::CTAJob_5xhKeepAlive() {
    TALogPrintf(kTALogDebug, "CTAJob_5xhKeepAlive(),0x%p", static_cast<void*>(this));
}

CTAJob_5xhKeepAlive::~CTAJob_5xhKeepAlive() {
    TALogPrintf(kTALogDebug, "~CTAJob_5xhKeepAlive(),0x%p", static_cast<void*>(this));
}
