// Breed menu lists (placeholder body until the reader lands).
#include "ui/quote/hub/QimCore.h"

QimBreedsArr QimCore::GetBreedsArr(const std::string&) {
    return nullptr;
}
