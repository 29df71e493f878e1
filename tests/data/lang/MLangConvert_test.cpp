#include "data/lang/MLangConvert.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(const CMLangBytes& a) {
    return std::string(reinterpret_cast<const char*>(a.GetData()), a.GetSize());
}

CMLangBytes& Fill(CMLangBytes& a, const std::string& s) {
    a.Copy(reinterpret_cast<const BYTE*>(s.data()), static_cast<int>(s.size()));
    return a;
}

// Converts and returns the output, or "<false>" when the call fails.
std::string Convert(int nLang, UINT nCp, int nLangTo, UINT nCpTo, const std::string& in,
                    BOOL* pbConverted = nullptr) {
    CMLangBytes out;
    BOOL bConverted = FALSE;
    BOOL bOk =
        MLangConvertText(nLang, nCp, nLangTo, nCpTo, reinterpret_cast<const BYTE*>(in.data()),
                         static_cast<int>(in.size()), &bConverted, out);
    if (pbConverted != nullptr) *pbConverted = bConverted;
    return bOk ? Bytes(out) : "<false>";
}

const std::string kUtf8 = "a\xE5\x95\x8A";  // "a" and U+554A
const std::string kGbk = "a\xB0\xA1";
const std::string kUtf16Le("a\0\x4A\x55", 4);
const std::string kUtf16Be("\0a\x55\x4A", 4);

TEST(MLangConvert, EqualFormsNeedNoWork) {
    BOOL bConverted = 7;
    CMLangBytes out;
    // 936 is simplified whatever language is passed.
    EXPECT_TRUE(
        MLangConvertText(0, 936, 1, 936, reinterpret_cast<const BYTE*>("x"), 1, &bConverted, out));
    EXPECT_EQ(bConverted, 7);
    EXPECT_EQ(out.GetSize(), 0);
    // Language 2 is simplified; code page 0 and 1252 are 936.
    EXPECT_TRUE(MLangConvertText(2, 65001, 0, 65001, nullptr, 0, &bConverted, out));
    EXPECT_TRUE(MLangConvertText(0, 0, 3, 1252, nullptr, 0, &bConverted, out));
    EXPECT_EQ(bConverted, 7);
}

TEST(MLangConvert, ConversionChainCases) {
    BOOL bConverted = FALSE;
    EXPECT_EQ(Convert(0, 65001, 0, 936, kUtf8, &bConverted), kGbk);
    EXPECT_TRUE(bConverted);
    EXPECT_EQ(Convert(0, 936, 0, 65001, kGbk), kUtf8);
    EXPECT_EQ(Convert(0, 936, 0, 1200, kGbk), kUtf16Le);
    EXPECT_EQ(Convert(0, 1200, 0, 936, kUtf16Le), kGbk);
    EXPECT_EQ(Convert(0, 1201, 0, 936, kUtf16Be), kGbk);
    // Same stage, other code page: only the last re-encoding.
    EXPECT_EQ(Convert(0, 65001, 0, 1201, kUtf8), kUtf16Be);
    EXPECT_EQ(Convert(3, 65001, 3, 1201, kUtf8), kUtf16Be);
    EXPECT_EQ(Convert(3, 1200, 3, 65001, kUtf16Le), kUtf8);
    // 1200 to 1201: swapped in pairs, an odd last byte stays.
    EXPECT_EQ(Convert(0, 1200, 0, 1201, std::string("abcde")), "badce");
    // An empty text gives an empty text wherever the forms exist.
    EXPECT_EQ(Convert(0, 65001, 0, 1200, ""), "");
}

TEST(MLangConvert, FormsWithoutAStageFail) {
    EXPECT_EQ(Convert(0, 932, 0, 936, "abc"), "<false>");
    EXPECT_EQ(Convert(0, 936, 0, 932, "abc"), "<false>");
    // The output holds the copy of the input then.
    CMLangBytes out;
    BOOL bConverted = FALSE;
    EXPECT_FALSE(MLangConvertText(0, 932, 0, 936, reinterpret_cast<const BYTE*>("abc"), 3,
                                  &bConverted, out));
    EXPECT_TRUE(bConverted);
    EXPECT_EQ(Bytes(out), "abc");
    // Both unspecified, but 936 has no stage in that table... 936 forces
    // simplified, so the unspecified side follows it.
    EXPECT_EQ(Convert(3, 65001, 0, 936, kUtf8), kGbk);
}

TEST(MLangConvert, ScriptStepsUseTheSystemMapping) {
    // This platform's script mapping yields nothing, and Big5 has no
    // converter: simplified UTF-8 to traditional Big5 runs the whole chain
    // and ends empty, the languages agreeing.
    EXPECT_EQ(Convert(0, 65001, 1, 950, kUtf8), "");
    EXPECT_EQ(Convert(1, 950, 0, 936, "abc"), "");
}

TEST(MLangConvert, BuildingBlocksWorkInPlace) {
    CMLangBytes a;
    Fill(a, kGbk);
    MLangMultiByteToUnicode(936, a, a);
    EXPECT_EQ(Bytes(a), kUtf16Le);
    MLangUnicodeToMultiByte(65001, a, a);
    EXPECT_EQ(Bytes(a), kUtf8);
    MLangSwapBytes(Fill(a, "abc"), a);
    EXPECT_EQ(Bytes(a), "bac");
    CMLangBytes empty, out;
    MLangMultiByteToUnicode(936, empty, out);
    EXPECT_EQ(out.GetSize(), 0);
    MLangUnicodeToMultiByte(936, empty, out);
    EXPECT_EQ(out.GetSize(), 0);
    MLangToTraditional(Fill(a, kGbk), out);
    EXPECT_EQ(out.GetSize(), 0);
}

}  // namespace
