// The chart view's change of security and its clearing: what the container
// calls when the page shows another security or none.
#include "ui/intraday/EQimZstView.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"

void EQimZstView::ReInitInfo(const std::string& zqdm, const std::string& zqmc, int32_t nSetcode) {
    (void)zqmc;
    if (zqdm == m_zqdm && nSetcode == m_nsetcode) return;
    m_zqdm = zqdm;
    m_nsetcode = nSetcode;
    ResetMenu();
    m_gglb.clear();
    m_zqlb.clear();
    if (m_SDKDelegate != nullptr) {
        m_gglb = std::string(m_SDKDelegate->GetBreedTypeStr3(static_cast<int16_t>(nSetcode), zqdm));
        m_zqlb = std::string(m_SDKDelegate->GetZqTypeStr4(static_cast<int16_t>(nSetcode), zqdm));
    }
    m_bkcbflag = m_gglb == "KCB" || m_gglb == "CYB";
    m_strbreedlb = GetZBSys_BreedType(zqdm, nSetcode);
    m_zscode.clear();
    m_zsname.clear();
    m_nzssetcode = 0;
    m_bjhjjoverflag = false;
    CloseCross();
    CleanScreen();
    OnReSize();
}
