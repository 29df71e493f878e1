#include "ui/shell/sdk/QimPageMessage.h"

namespace qimmsg {

std::string ParamKey(int32_t nIndex) {
    return "PARAM" + std::to_string(nIndex);
}

}  // namespace qimmsg
