// The outline and face of the controls drawn with a bezel (buttons,
// segmented controls, steppers, date pickers).
#pragma once

#include "platform/ui/Color.h"

namespace tk {

inline const CColor kBezelBorder = CColor::White(0.62);
inline const CColor kBezelFace = CColor::White(0.98);

}  // namespace tk
