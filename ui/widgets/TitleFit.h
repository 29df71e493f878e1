// The width a segment or tab title keeps free of its text when its font
// size is fitted to the room (tk::FitFontSize).
#pragma once

inline constexpr double kTitleFitMargin = 2;
