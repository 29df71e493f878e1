#include "platform/ui/Image.h"

namespace tk {

CImage::CImage(int nWidth, int nHeight) {
    bool bValid = nWidth >= 1 && nHeight >= 1 && nWidth <= kMaxSide && nHeight <= kMaxSide;
    m_nWidth = bValid ? nWidth : 0;
    m_nHeight = bValid ? nHeight : 0;
    m_size = {double(m_nWidth), double(m_nHeight)};
    m_pixels.assign(size_t(m_nWidth) * size_t(m_nHeight), 0);
}

CColor CImage::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return CColor::Clear();
    uint32_t v = m_pixels[size_t(y) * size_t(m_nWidth) + size_t(x)];
    double a = ((v >> 24) & 0xff) / 255.0;
    if (a == 0) return CColor::Clear();
    auto ch = [&](int shift) { return ((v >> shift) & 0xff) / 255.0 / a; };
    return {ch(16), ch(8), ch(0), a};
}

}  // namespace tk
