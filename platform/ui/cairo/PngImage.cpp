/*
 * Decodes PNG data from a file or from memory into a CImage, and encodes a CImage to a file, with
 * cairo as the codec. Loading reads the first 24 bytes itself and refuses a wrong signature or an
 * excessive declared size before cairo decodes anything. Cairo then pulls the stream through
 * CPngSource::Read, which replays those bytes first. The decoded surface must agree with the
 * header before its rows are copied. A failed load returns null and fills the error string if the
 * caller gave one; a failed write returns false.
 */
#include "platform/ui/cairo/PngImage.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tk {

namespace {

constexpr int kDefaultMaxSide = 16384;
// 67108864 pixels, or 256 MiB at four bytes each. It binds before the side limit does: 16384 x
// 4096 just fits, 16384 x 16384 does not.
constexpr int64_t kDefaultMaxPixels = int64_t(64) << 20;
// The signature, then the first chunk, which must be the 13-byte IHDR with
// the width and height.
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// 8 bytes of signature, 4 of chunk length, 4 of chunk type, then 4 each for width and height. The
// remaining IHDR bytes stay in the source for cairo.
constexpr size_t kHeaderSize = 24;

// Atomic, so each limit can be read while another thread sets it; the two are stored one after the
// other, not as a pair.
std::atomic<int> g_nMaxSide{kDefaultMaxSide};
std::atomic<int64_t> g_nMaxPixels{kDefaultMaxPixels};

uint32_t BigEndian32(const unsigned char* p) {
    // Each byte is widened before shifting, because a byte of 0x80 or more shifted by 24 as a
    // signed int would reach the sign bit. The bytes 00 00 01 2C give 300.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Where the PNG bytes come from: a file or memory. The header is read first,
// then handed to cairo again ahead of the rest.
class CPngSource {
public:
    // A non-null m_pFile is what makes ReadRaw use the file; the memory constructor leaves it
    // null.
    explicit CPngSource(FILE* pFile) : m_pFile(pFile) {}
    CPngSource(const void* pData, size_t nSize)
        : m_pData(static_cast<const unsigned char*>(pData)), m_nSize(nSize) {}

    // Must run once, before cairo starts reading, since Read serves m_header first. Input shorter
    // than 24 bytes fails here.
    bool ReadHeader() {
        m_bHeaderRead = ReadRaw(m_header, kHeaderSize);
        return m_bHeaderRead;
    }
    const unsigned char* Header() const { return m_header; }

    // Cairo's read callback, with the source as closure. Requests may straddle the end of the
    // saved header: after reads of 8 and 8 bytes, one of 13 takes the last 8 from m_header and 5
    // from the source. A request that cannot be met in full is a read error.
    static cairo_status_t Read(void* pClosure, unsigned char* p, unsigned int n) {
        auto* self = static_cast<CPngSource*>(pClosure);
        size_t nFromHeader = std::min<size_t>(n, kHeaderSize - self->m_nHeaderServed);
        std::memcpy(p, self->m_header + self->m_nHeaderServed, nFromHeader);
        self->m_nHeaderServed += nFromHeader;
        return self->ReadRaw(p + nFromHeader, n - nFromHeader) ? CAIRO_STATUS_SUCCESS
                                                               : CAIRO_STATUS_READ_ERROR;
    }

private:
    bool ReadRaw(unsigned char* p, size_t n) {
        // Reached when the header alone met the request; it succeeds even at the end of the data.
        if (n == 0) return true;
        if (m_pFile) return std::fread(p, 1, n, m_pFile) == n;
        // m_nPos never exceeds m_nSize, so the subtraction cannot wrap, whereas adding n to the
        // position could. A refused read leaves the position where it was.
        if (m_nSize - m_nPos < n) return false;
        std::memcpy(p, m_pData + m_nPos, n);
        m_nPos += n;
        return true;
    }

    FILE* m_pFile = nullptr;  // not owned
    const unsigned char* m_pData = nullptr;
    size_t m_nSize = 0;
    size_t m_nPos = 0;
    unsigned char m_header[kHeaderSize] = {};
    size_t m_nHeaderServed = 0;
    bool m_bHeaderRead = false;
};

void SetError(std::string* pError, const std::string& strError) {
    if (pError) *pError = strError;
}

// Checks the declared size against the limits, then decodes.
TRef<CImage> Load(CPngSource& source, std::string* pError) {
    // The order matters: the header's bytes are examined only once all of them have been read. The
    // chunk length is at offset 8 and its type at 12.
    if (!source.ReadHeader() || std::memcmp(source.Header(), kSignature, 8) != 0 ||
        BigEndian32(source.Header() + 8) != 13 || std::memcmp(source.Header() + 12, "IHDR", 4)) {
        SetError(pError, "not a PNG image");
        return nullptr;
    }
    uint32_t w = BigEndian32(source.Header() + 16), h = BigEndian32(source.Header() + 20);
    int64_t nSide = MaxImageSide();
    // The sides are compared as 64-bit values, so a declared width of 2^31 or more stays positive
    // and is refused. Once both sides pass, their product fits in int64_t. With the default limits
    // 20000 x 10 fails on its side and 16384 x 8192 on its pixel count.
    if (w == 0 || h == 0 || w > nSide || h > nSide || int64_t(w) * h > MaxImagePixels()) {
        char sz[160];
        std::snprintf(sz, sizeof sz,
                      "the image is %u x %u pixels, beyond the limit of %lld pixels a side and "
                      "%lld pixels",
                      w, h, static_cast<long long>(nSide),
                      static_cast<long long>(MaxImagePixels()));
        SetError(pError, sz);
        return nullptr;
    }
    // Cairo reports failure through an error surface, not a null pointer, so the status is checked
    // next. The unique_ptr releases the surface on every return path.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> pSurface(
        cairo_image_surface_create_from_png_stream(&CPngSource::Read, &source),
        cairo_surface_destroy);
    if (cairo_surface_status(pSurface.get()) != CAIRO_STATUS_SUCCESS) {
        SetError(pError, std::string("the PNG image cannot be read: ") +
                             cairo_status_to_string(cairo_surface_status(pSurface.get())));
        return nullptr;
    }
    cairo_format_t nFormat = cairo_image_surface_get_format(pSurface.get());
    int nWidth = cairo_image_surface_get_width(pSurface.get());
    int nHeight = cairo_image_surface_get_height(pSurface.get());
    // The copy below assumes four bytes per pixel and an image of the declared size, so other
    // formats are turned away.
    if ((nFormat != CAIRO_FORMAT_ARGB32 && nFormat != CAIRO_FORMAT_RGB24) || nWidth != int(w) ||
        nHeight != int(h)) {
        SetError(pError, "the PNG image has a form that is not supported");
        return nullptr;
    }
    TRef<CImage> pImage = MakeRef<CImage>(nWidth, nHeight);
    // Cairo requires a flush before its pixel memory is accessed directly.
    cairo_surface_flush(pSurface.get());
    const unsigned char* pData = cairo_image_surface_get_data(pSurface.get());
    int nStride = cairo_image_surface_get_stride(pSurface.get());
    // Copied by rows because cairo's stride may include padding, while the image's rows follow
    // each other every nWidth pixels. The pixels keep cairo's premultiplied, native-endian layout.
    for (int y = 0; y < nHeight; ++y) {
        uint32_t* pRow = pImage->Pixels() + size_t(y) * nWidth;
        std::memcpy(pRow, pData + size_t(y) * nStride, size_t(nWidth) * 4);
        if (nFormat == CAIRO_FORMAT_RGB24)  // opaque; the top byte is undefined
            for (int x = 0; x < nWidth; ++x)
                pRow[x] |= 0xFF000000u;
    }
    return pImage;
}

}  // namespace

// Out-of-range values are adjusted, not refused: a side of 0 becomes 1, and one above
// CImage::kMaxSide is cut to it. The limits are consulted on each load, so images already loaded
// are unaffected.
void SetImageSizeLimits(int nMaxSide, int64_t nMaxPixels) {
    g_nMaxSide = std::clamp(nMaxSide, 1, CImage::kMaxSide);
    g_nMaxPixels = std::max<int64_t>(nMaxPixels, 1);
}

int MaxImageSide() {
    return g_nMaxSide.load();
}

int64_t MaxImagePixels() {
    return g_nMaxPixels.load();
}

// The file stays open until Load has returned, as the source only borrows it.
TRef<CImage> LoadPngImage(const std::string& strPath, std::string* pError) {
    std::unique_ptr<FILE, decltype(&std::fclose)> pFile(std::fopen(strPath.c_str(), "rb"),
                                                        std::fclose);
    if (!pFile) {
        SetError(pError, "cannot open " + strPath + ": " + std::strerror(errno));
        return nullptr;
    }
    CPngSource source(pFile.get());
    return Load(source, pError);
}

// The data is read in place, so it must stay valid until this returns.
TRef<CImage> LoadPngImageFromData(const void* pData, size_t nSize, std::string* pError) {
    CPngSource source(pData, nSize);
    return Load(source, pError);
}

bool WritePngImage(const CImage& image, const std::string& strPath) {
    if (image.IsEmpty()) return false;
    // Cairo's signature wants a mutable pointer, but writing a PNG only reads the pixels.
    auto* pData = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.Pixels()));
    cairo_surface_t* pSurface = cairo_image_surface_create_for_data(
        pData, CAIRO_FORMAT_ARGB32, image.PixelWidth(), image.PixelHeight(), image.Stride());
    // If the surface could not be created, cairo returns its error status here, so that failure
    // also yields false.
    bool bOk = cairo_surface_write_to_png(pSurface, strPath.c_str()) == CAIRO_STATUS_SUCCESS;
    // Frees the surface alone; the pixels remain the image's.
    cairo_surface_destroy(pSurface);
    return bOk;
}

}  // namespace tk
