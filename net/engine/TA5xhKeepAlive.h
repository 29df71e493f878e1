// The report of a failed heartbeat of an HTTP trading client: a null job
// that the client makes and executes with the heartbeat's error code and
// text, so that the failure reaches the core through the completion queues.
#pragma once

#include "net/engine/TATimeJobs.h"

class CTAJob_5xhKeepAlive : public CTAJob_Null {
    TA_DECLARE_RTCLASS()

public:
    CTAJob_5xhKeepAlive();
    ~CTAJob_5xhKeepAlive() override;
};
