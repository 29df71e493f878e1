// User formulas through the hub (placeholder bodies until they land; the
// engine itself is handed out already).
#include "formula/MainCalcInterface.h"
#include "ui/quote/hub/QimCore.h"

CMainCalcInterface* QimCore::GetTCalc() {
    return m_f.m_tcalc.get();
}

bool QimCore::IsUserGsExist(const std::string&) {
    return false;
}

bool QimCore::ImportGs(const platform::CValue*) {
    return false;
}

bool QimCore::DeleteGs(const std::string&) {
    return false;
}

void QimCore::ResetDefZbFlag(const std::string&, const std::string&, const std::string&) {}

platform::CValue QimCore::GetGsDicts(const tag_INDEXINFO*) {
    return platform::CValue::Dictionary();
}

platform::CValue QimCore::GetUserGsArr() {
    return platform::CValue::Array();
}

std::optional<platform::CValue> QimCore::GetUserGsInfo(int32_t) {
    return std::nullopt;
}

std::optional<platform::CValue> QimCore::GetUserGsInfo2(const std::string&) {
    return std::nullopt;
}

bool QimCore::ReloadGs() {
    return false;
}

void QimCore::showTextOnly(const std::string&) {}
