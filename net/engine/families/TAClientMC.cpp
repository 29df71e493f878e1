#include "net/engine/families/TAClientMC.h"

#include "net/engine/base/TAFamily.h"

TA_IMPLEMENT_RTCLASS(CTAIdentityMC, CTAIdentity)
TA_IMPLEMENT_RTCLASS(CTAClientMC, CTAClient)

namespace {
constexpr DWORD kInetFamilyParam = 4;
}

CTAClientMC::CTAClientMC() {
    m_nFamily = kTAFamilyInet;
    m_nFamilyParam = kInetFamilyParam;
    m_bKind = static_cast<BYTE>(kTAFamilyInet);
}
