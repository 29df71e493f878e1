// GDK key values and modifier states in the toolkit's terms.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/KeyCodes.h"

namespace tk {

// The toolkit key code of a GDK key value (kKeyNone when it has none).
uint16_t KeyCodeForKeyval(unsigned nKeyval);
// The toolkit modifier flags of a GDK modifier state; keypad keys add
// kFlagNumericPad.
TFlags<EModifierFlag> FlagsForState(unsigned nState, unsigned nKeyval);
// The text a key types (UTF-8): its character, or the control character
// of Return, Tab, Esc and Backspace; "" for keys that type nothing.
std::string CharactersForKeyval(unsigned nKeyval);

}  // namespace tk
