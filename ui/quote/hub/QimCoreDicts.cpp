// Breed settings, industry, zone and fixed-block dictionaries (placeholder
// bodies until the readers land).
#include "ui/quote/hub/QimCore.h"

void QimCore::LoadPzxx() {}

QimGgPzxxList QimCore::GetGgPzxxDict(const std::string&) {
    return nullptr;
}

bool QimCore::GetGgPzxxCanJy(const std::string&) {
    return false;
}

bool QimCore::GetGgPzxxCanL2(const std::string&) {
    return false;
}

int32_t QimCore::GetGgPzxxDColNum(const std::string&) {
    return 0;
}

void QimCore::InitHyDict() {}

void QimCore::LoadScxxDict(const std::string&) {}

std::optional<platform::CValue> QimCore::LoadFixBlockFromXML2(const std::string& blockName) {
    return LoadFixBlockFromXML(blockName);
}

std::optional<platform::CValue> QimCore::LoadFixBlockFromXML(const std::string&) {
    return std::nullopt;
}

int16_t QimCore::getMarketTypeFromSetCode(int16_t) {
    return 103;
}

std::string QimCore::FormatWanYi(double) {
    return "";
}
