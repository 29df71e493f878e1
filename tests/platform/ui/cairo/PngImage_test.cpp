/*
 * Round-trips a small image through the PNG writer and both loaders, from a file and from memory,
 * then checks which images the loaders refuse and with what message. The fixture writes a 40 by 30
 * image for each test and keeps the file's bytes, from which the refusal cases are built by
 * patching the header or cutting the end. The size limits are set through free functions and
 * outlive a test, so the fixture puts the defaults back after each one.
 */
#include "platform/ui/cairo/PngImage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"

namespace {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> ReadAll(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& strPath, const std::vector<unsigned char>& bytes) {
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before a loader opens it. Opening truncates, so a shorter case leaves no tail of a longer
    // one.
    std::ofstream(strPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The bytes with the header's width and height replaced (the header's
// checksum goes stale: the size is refused before anything checks it).
std::vector<unsigned char> Declaring(std::vector<unsigned char> bytes, uint32_t w, uint32_t h) {
    // PNG stores both sizes big-endian, width at byte 16 and height at byte 20, after the 8-byte
    // signature and the header chunk's length and type. A width of 100000 (0x000186A0) becomes 00
    // 01 86 A0. The input must hold at least 24 bytes.
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<unsigned char>(w >> (24 - 8 * i));
        bytes[20 + i] = static_cast<unsigned char>(h >> (24 - 8 * i));
    }
    return bytes;
}

class PngImage : public ::testing::Test {
protected:
    void SetUp() override {
        tk::TRef<tk::CImage> img = tk::MakeRef<tk::CImage>(40, 30);
        for (int i = 0; i < 40 * 30; ++i)
            img->Pixels()[i] = 0xFF336699u;
        // A fatal failure here keeps the test body from running on empty bytes.
        ASSERT_TRUE(tk::WritePngImage(*img, dir / "small.png"));
        bytes = ReadAll(dir / "small.png");
    }
    void TearDown() override { tk::SetImageSizeLimits(16384, int64_t(64) << 20); }

    ScratchDir dir;
    std::vector<unsigned char> bytes;
};

TEST_F(PngImage, ReadsWhatItWroteFromAFileAndFromMemory) {
    EXPECT_EQ(tk::MaxImageSide(), 16384);
    EXPECT_EQ(tk::MaxImagePixels(), int64_t(64) << 20);
    std::string strError;
    tk::TRef<tk::CImage> a = tk::LoadPngImage(dir / "small.png", &strError);
    ASSERT_TRUE(a) << strError;
    tk::TRef<tk::CImage> b = tk::LoadPngImageFromData(bytes.data(), bytes.size(), &strError);
    ASSERT_TRUE(b) << strError;
    for (const tk::CImage* p : {a.get(), b.get()}) {
        EXPECT_EQ(p->PixelWidth(), 40);
        EXPECT_EQ(p->PixelHeight(), 30);
        EXPECT_EQ(p->Pixels()[40 * 30 - 1], 0xFF336699u);
    }
}

TEST_F(PngImage, ImagesBeyondTheLimitsOrDamagedAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::vector<unsigned char> data;
        int nMaxSide;
        int64_t nMaxPixels;
        const char* pszError;  // null: loads
    };
    const std::vector<unsigned char> junk = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    // The image has 40 * 30 = 1200 pixels, so a limit of 1199 refuses it and 1200 lets it through:
    // the limits are inclusive. The default count is 67108864 = 16384 * 4096, which 4097 rows
    // exceed while each side stays within its limit. The 20-byte cut ends before the height.
    const Case cases[] = {
        {"as written", bytes, 16384, int64_t(64) << 20, nullptr},
        {"wider than a lowered side", bytes, 32, int64_t(64) << 20, "beyond the limit"},
        {"more pixels than a lowered count", bytes, 16384, 1199, "beyond the limit"},
        {"exactly at both limits", bytes, 40, 1200, nullptr},
        {"a huge declared size", Declaring(bytes, 100000, 100000), 16384, int64_t(64) << 20,
         "100000 x 100000 pixels, beyond the limit"},
        {"one side over the default", Declaring(bytes, 16385, 1), 16384, int64_t(64) << 20,
         "beyond the limit"},
        {"64 M pixels and one row more", Declaring(bytes, 16384, 4097), 16384, int64_t(64) << 20,
         "beyond the limit"},
        {"a zero width", Declaring(bytes, 0, 30), 16384, int64_t(64) << 20, "beyond the limit"},
        {"another format", junk, 16384, int64_t(64) << 20, "not a PNG image"},
        {"cut short in the pixels", std::vector<unsigned char>(bytes.begin(), bytes.end() - 30),
         16384, int64_t(64) << 20, "cannot be read"},
        {"cut short in the header", std::vector<unsigned char>(bytes.begin(), bytes.begin() + 20),
         16384, int64_t(64) << 20, "not a PNG image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tk::SetImageSizeLimits(c.nMaxSide, c.nMaxPixels);
        WriteAll(dir / "case.png", c.data);
        std::string strFileError, strDataError;
        tk::TRef<tk::CImage> fromFile = tk::LoadPngImage(dir / "case.png", &strFileError);
        tk::TRef<tk::CImage> fromData =
            tk::LoadPngImageFromData(c.data.data(), c.data.size(), &strDataError);
        if (c.pszError == nullptr) {
            EXPECT_TRUE(fromFile) << strFileError;
            EXPECT_TRUE(fromData) << strDataError;
            continue;
        }
        EXPECT_FALSE(fromFile);
        EXPECT_FALSE(fromData);
        EXPECT_NE(strFileError.find(c.pszError), std::string::npos) << strFileError;
        // Both loaders must give the same text, so a message cannot mention the path.
        EXPECT_EQ(strDataError, strFileError);
    }
    std::string strError;
    EXPECT_FALSE(tk::LoadPngImage(dir / "missing.png", &strError));
    EXPECT_NE(strError.find("cannot open"), std::string::npos) << strError;
}

}  // namespace
