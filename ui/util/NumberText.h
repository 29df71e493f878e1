// Numbers read from texts the way the interface reads them, without
// overflow: the leading digits are gathered in 64 bits (wrapping past
// them), and a value "taken as a 32-bit value" is the low 32 bits of that.
#pragma once

#include <cstdint>

// Blanks, an optional sign, then the leading decimal digits; 0 when there
// are none. NULL reads as 0.
int64_t ReadLeadingDecimal64(const char* psz);
// The low 32 bits of ReadLeadingDecimal64, as a signed value.
int32_t ReadLeadingDecimal32(const char* psz);
// The same leading number as a 32-bit value that stops at the limits of the
// range: a number beyond them (however many digits) gives the limit on its
// side.
int32_t ReadLeadingDecimal32Saturated(const char* psz);
