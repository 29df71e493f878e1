// Breed classification (placeholder bodies until the rules land).
#include "ui/quote/hub/QimCore.h"

std::string_view QimCore::GetBreedTypeStr(int16_t, const std::optional<std::string>&) {
    return "NONE";
}

std::string_view QimCore::GetBreedTypeStr2(int16_t, const std::optional<std::string>&) {
    return "NONE";
}

std::string_view QimCore::GetBreedTypeStr3(int16_t, const std::optional<std::string>&) {
    return "NONE";
}

std::string_view QimCore::GetZqTypeStr4(int16_t, const std::optional<std::string>&) {
    return "NONE";
}
