// A bitmap image: premultiplied 32-bit ARGB pixels in native byte order (the
// layout cairo's image surfaces use) and a size in points, which differs from
// the pixel size for high-resolution pictures. Reference counted; the pixels
// are immutable once built, so an image may be shared between threads, and
// its last reference may go on any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/RefObject.h"

namespace tk {

class CImage : public CRefObject {
public:
    // nWidth × nHeight pixels, all transparent; the point size defaults to
    // the pixel size. Sizes below 1 or above kMaxSide give an image of 0 × 0.
    CImage(int nWidth, int nHeight);
    static constexpr int kMaxSide = 32767;

    int PixelWidth() const { return m_nWidth; }
    int PixelHeight() const { return m_nHeight; }
    int Stride() const { return m_nWidth * 4; }  // bytes per row
    bool IsEmpty() const { return m_nWidth == 0 || m_nHeight == 0; }
    CSize Size() const { return m_size; }
    void SetSize(CSize size) { m_size = size; }

    uint32_t* Pixels() { return m_pixels.data(); }
    const uint32_t* Pixels() const { return m_pixels.data(); }
    // The pixel at (x, y) from the top-left corner, unpremultiplied; clear
    // outside the image.
    CColor PixelAt(int x, int y) const;

protected:
    bool DestroysOnMainThread() const override { return false; }

private:
    int m_nWidth;
    int m_nHeight;
    CSize m_size;
    std::vector<uint32_t> m_pixels;
};

}  // namespace tk
