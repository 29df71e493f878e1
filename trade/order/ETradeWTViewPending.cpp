// The form's configuration-file, unit, code-rule and feature-id operations:
// answers that leave the form as it is until their rules are in place.
#include "trade/order/ETradeWTView.h"

void ETradeWTView::GetServerTradeCCf() {}

int32_t ETradeWTView::UpdateGzdwFromStrDw(const std::string& dw, int32_t setcode) {
    (void)dw;
    (void)setcode;
    return 0;
}

bool ETradeWTView::IsDigitDw(const std::string& dw) const {
    return dw == "0" || dw == "1" || dw == "2";
}

void ETradeWTView::UpdateSzzqxsflag() {}

void ETradeWTView::UpdateXsflag() {}

int32_t ETradeWTView::GetDomainFromCode(const std::string& code, int32_t setcode) const {
    (void)code;
    return setcode;
}

int32_t ETradeWTView::GetScNoZS_FromCode(const std::string& code, int32_t setcode) const {
    (void)code;
    return setcode;
}

std::string ETradeWTView::GetFeatureID() const {
    return "";
}

bool ETradeWTView::IsQsFeatureIDNULL() const {
    return true;
}
