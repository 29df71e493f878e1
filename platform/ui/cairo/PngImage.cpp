#include "platform/ui/cairo/PngImage.h"

#include <cairo.h>

#include <cstring>

namespace tk {

TRef<CImage> LoadPngImage(const std::string& strPath) {
    cairo_surface_t* pSurface = cairo_image_surface_create_from_png(strPath.c_str());
    TRef<CImage> pImage;
    if (cairo_surface_status(pSurface) == CAIRO_STATUS_SUCCESS) {
        cairo_format_t nFormat = cairo_image_surface_get_format(pSurface);
        int w = cairo_image_surface_get_width(pSurface);
        int h = cairo_image_surface_get_height(pSurface);
        if ((nFormat == CAIRO_FORMAT_ARGB32 || nFormat == CAIRO_FORMAT_RGB24) && w >= 1 && h >= 1 &&
            w <= CImage::kMaxSide && h <= CImage::kMaxSide) {
            pImage = MakeRef<CImage>(w, h);
            cairo_surface_flush(pSurface);
            const unsigned char* pData = cairo_image_surface_get_data(pSurface);
            int nStride = cairo_image_surface_get_stride(pSurface);
            for (int y = 0; y < h; ++y) {
                uint32_t* pRow = pImage->Pixels() + size_t(y) * w;
                std::memcpy(pRow, pData + size_t(y) * nStride, size_t(w) * 4);
                if (nFormat == CAIRO_FORMAT_RGB24)  // opaque; the top byte is undefined
                    for (int x = 0; x < w; ++x)
                        pRow[x] |= 0xFF000000u;
            }
        }
    }
    cairo_surface_destroy(pSurface);
    return pImage;
}

bool WritePngImage(const CImage& image, const std::string& strPath) {
    if (image.IsEmpty()) return false;
    auto* pData = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.Pixels()));
    cairo_surface_t* pSurface = cairo_image_surface_create_for_data(
        pData, CAIRO_FORMAT_ARGB32, image.PixelWidth(), image.PixelHeight(), image.Stride());
    bool bOk = cairo_surface_write_to_png(pSurface, strPath.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(pSurface);
    return bOk;
}

}  // namespace tk
