// A colour as red, green, blue and alpha, each 0 to 1 (device RGB).
#pragma once

namespace tk {

struct CColor {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const CColor&) const = default;

    static CColor Rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // Channels of 0 to 255, as the scheme tables give them.
    static CColor Rgb255(int r, int g, int b, double a = 1) {
        return {r / 255.0, g / 255.0, b / 255.0, a};
    }
    // A grey of the given level (device white).
    static CColor White(double fLevel, double a = 1) { return {fLevel, fLevel, fLevel, a}; }
    static CColor Black() { return {0, 0, 0, 1}; }
    static CColor Clear() { return {0, 0, 0, 0}; }

    CColor WithAlpha(double fAlpha) const { return {r, g, b, fAlpha}; }
    bool IsClear() const { return a <= 0; }
};

}  // namespace tk
