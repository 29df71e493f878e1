// The quote-host session start.
#include "trade/login/QimTradeLoginHq.h"

void QimTradeLoginHq::getBaseInfo() {}
void QimTradeLoginHq::getsfBaseInfo() {}
void QimTradeLoginHq::GetStockChain() {}
void QimTradeLoginHq::GetSfStockChain() {}
std::vector<uint8_t> QimTradeLoginHq::getAllStockChainReq2(int32_t nMarket, uint32_t nOffset,
                                                           uint32_t nWant) {
    (void)nMarket;
    (void)nOffset;
    (void)nWant;
    return {};
}
std::vector<uint8_t> QimTradeLoginHq::getAllStockChainReq3(int32_t nMarket, uint32_t nOffset,
                                                           uint16_t nWant) {
    (void)nMarket;
    (void)nOffset;
    (void)nWant;
    return {};
}
std::vector<uint8_t> QimTradeLoginHq::getFileLenReq(const std::string& strFile) {
    (void)strFile;
    return {};
}
std::vector<uint8_t> QimTradeLoginHq::GetFileReq(const std::string& strFile, uint32_t nPos,
                                                 uint32_t nWant) {
    (void)strFile;
    (void)nPos;
    (void)nWant;
    return {};
}
int32_t QimTradeLoginHq::getAllStockChainAsn2(const HqResultData& result, int32_t nMarket) {
    (void)result;
    (void)nMarket;
    return 0;
}
int32_t QimTradeLoginHq::getAllStockChainAsn3(const HqResultData& result) {
    (void)result;
    return 0;
}
void QimTradeLoginHq::OnReceiveData(int32_t nReqId, int32_t nFuncId, const HqResultData& result) {
    (void)nReqId;
    (void)nFuncId;
    (void)result;
}
void QimTradeLoginHq::OnHqSuccess() {}
std::string QimTradeLoginHq::GetSjTip() const {
    return {};
}
std::string QimTradeLoginHq::GetQzsjTip() const {
    return {};
}
void QimTradeLoginHq::OnForceQuit(const std::string& strText) {
    (void)strText;
}
void QimTradeLoginHq::OnConnectedZx(const std::string* pError) {
    (void)pError;
}
void QimTradeLoginHq::LoginZxTP() {}
void QimTradeLoginHq::OnLoginZx(const platform::CValue& answer) {
    (void)answer;
}
void QimTradeLoginHq::StartCp() {}
void QimTradeLoginHq::LoginTPSer() {}
void QimTradeLoginHq::OnLoginSer(const platform::CValue& answer) {
    (void)answer;
}
