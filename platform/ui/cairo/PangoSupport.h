// What the Pango measurer and the cairo context share, so that text is
// measured exactly as it is drawn: font descriptions and font options.
#pragma once

#include <pango/pangocairo.h>

#include "platform/ui/Font.h"
#include "platform/ui/StyledText.h"

namespace tk {

// The Pango description of a font at its size in user-space units (absolute
// size, so that one point is one unit at any resolution). Cached for the
// process; owned by the cache. Main thread only.
const PangoFontDescription* PangoFontFor(const CFontDesc& font);

// Sets the options every toolkit layout uses on a Pango context: no hinting
// of outlines or metrics, so that widths are the same at every scale.
void ApplyTextOptions(PangoContext* pContext);

// Sets the text and font of a layout and the wrapping for fMaxWidth
// (<= 0: none), as measuring lays it out; no attributes.
void SetUpLayout(PangoLayout* pLayout, const char* pszUtf8, int nBytes, const CFontDesc& font,
                 double fMaxWidth);
// The same for styled text: each run's font and colour (its alpha times
// fAlpha) as attributes of its bytes.
void SetUpStyledLayout(PangoLayout* pLayout, const CStyledText& text, double fMaxWidth,
                       double fAlpha);

}  // namespace tk
