// PNG bytes as they come from a server: any input is refused or decoded,
// within the size limits, and never makes the loader allocate beyond them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/cairo/PngImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string strError;
    tk::TRef<tk::CImage> pImage = tk::LoadPngImageFromData(data, size, &strError);
    if (pImage && (pImage->PixelWidth() > tk::MaxImageSide() ||
                   int64_t(pImage->PixelWidth()) * pImage->PixelHeight() > tk::MaxImagePixels()))
        __builtin_trap();
    return 0;
}
