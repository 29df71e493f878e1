// The client of named service calls and file transfer ("CT_INET"): family
// 11, kind 11. Its connection steps come with the INET family; until then it
// is a client that jobs run on once a peer is attached.
#pragma once

#include "net/engine/base/TAClient.h"

class CTAIdentityMC : public CTAIdentity {
    TA_DECLARE_RTCLASS()
};

class CTAClientMC : public CTAClient {
    TA_DECLARE_RTCLASS()

public:
    CTAClientMC();
    const TARuntimeClass* IdentityClass() const override { return RTCLASS(CTAIdentityMC); }
};
