// The interface utility layer against its anchors, each pair in the same run:
// the strict conversions against glibc's iconv called directly, the
// traditional-Chinese conversion against the bare iconv round trip it
// contains, attribute reads against libxml2's xmlGetProp, the JSON answer
// table against RapidJSON's Writer emitting the same rows, and the Base64
// buffers against OpenSSL's block coder.
#include <benchmark/benchmark.h>
#include <iconv.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/evp.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/clib/Alloc.h"
#include "data/ix/IXCommon.h"
#include "platform/TextConv.h"
#include "platform/desktop/XmlDocument.h"
#include "ui/util/Base64Buf.h"
#include "ui/util/IXCommon.h"
#include "ui/util/QimUtil.h"
#include "ui/util/TextCodec.h"
#include "ui/util/XmlAttr.h"

namespace {

// Target size of the UTF-8 text. MixedUtf8 reaches it by stopping its GBK draft at two thirds of
// this, 699,050 bytes, because a Chinese character takes two bytes in GBK and three in UTF-8. With
// a fifth ASCII the result comes to roughly 1.01 million bytes.
constexpr size_t kTextBytes = 1 << 20;
// 67,108,864 bytes, which leaves a remainder of 1 when divided by 3, so the encoded text ends in
// padding and is 89,478,488 characters long. Both lengths are cast to int for OpenSSL, so a larger
// value here must keep them below 2^31.
constexpr size_t kBase64Bytes = 64 << 20;

// 1 MB of UTF-8: common Chinese characters with a fifth ASCII.
const std::string& MixedUtf8() {
    static const std::string s_text = [] {
        // The seed is fixed, so one build converts the same text in each run and its timings can
        // be compared.
        std::mt19937 rng(40);
        std::uniform_int_distribution<int> pick(0, 99);
        // Lead bytes B0 to D7 with trail bytes A1 to F9 stay in the block of common characters of
        // GB2312. The trail stops at F9 because the last row, D7, has no characters after it.
        std::uniform_int_distribution<int> lead(0xB0, 0xD7);
        std::uniform_int_distribution<int> trail(0xA1, 0xF9);
        std::string gbk;
        while (gbk.size() < kTextBytes * 2 / 3) {
            // Numbers 0 to 19 out of 0 to 99 give the fifth of ASCII, counted in characters and
            // not in bytes.
            if (pick(rng) < 20) {
                gbk += static_cast<char>('a' + pick(rng) % 26);
            } else {
                gbk += static_cast<char>(lead(rng));
                gbk += static_cast<char>(trail(rng));
            }
        }
        std::string utf8;
        // The text is drafted in GBK and decoded here, so each Chinese character in it has a GBK
        // form and the conversions back do not meet one they cannot express.
        platform::DecodeText(gbk, platform::TextEncoding::kGbk, &utf8);
        return utf8;
    }();
    return s_text;
}

// The same characters as MixedUtf8 in GBK. GB18030 contains GBK, so the GB18030 decoders can take
// these bytes as they are.
const std::string& MixedGbk() {
    static const std::string s_text = UTF8ToGBK(MixedUtf8());
    return s_text;
}

// iconv called directly over the whole text, into a buffer kept across runs.
std::string IconvAll(iconv_t cd, const std::string& in, std::vector<char>& out) {
    // A call without input puts the descriptor back in its initial state, so nothing left from the
    // previous run carries into this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // The iconv signature wants a char** although the input bytes are not written to, hence the
    // cast.
    char* pIn = const_cast<char*>(in.data());
    size_t nIn = in.size();
    char* pOut = out.data();
    size_t nOut = out.size();
    // One call must convert everything: iconv stops when the output is full, and there is no loop
    // to go on. The caller therefore sizes out for the worst case. nOut counts down the free room,
    // so out.size() - nOut is the length written.
    iconv(cd, &pIn, &nIn, &pOut, &nOut);
    return std::string(out.data(), out.size() - nOut);
}

void BM_Utf8ToGbk_Ours(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(UTF8ToGBK(MixedUtf8()));
    // Throughput is counted in UTF-8 input bytes here and in the reference, so the two rates
    // compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MixedUtf8().size()));
}
BENCHMARK(BM_Utf8ToGbk_Ours)->Unit(benchmark::kMillisecond);

void BM_Utf8ToGbk_Ref(benchmark::State& state) {
    // iconv_open takes the target encoding first and the source second.
    iconv_t cd = iconv_open("GBK", "UTF-8");
    // GBK needs no more bytes than UTF-8 for this text (two for three, one for one), so the input
    // size is enough room.
    std::vector<char> out(MixedUtf8().size() + 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(IconvAll(cd, MixedUtf8(), out));
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * MixedUtf8().size()));
}
BENCHMARK(BM_Utf8ToGbk_Ref)->Unit(benchmark::kMillisecond);

void BM_Gb18030Decode_Ours(benchmark::State& state) {
    // The string lives outside the loop and is handed to each DecodeText call, as the reference
    // keeps its output buffer across runs.
    std::string out;
    for (auto _ : state) {
        platform::DecodeText(MixedGbk(), platform::TextEncoding::kGb18030, &out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Gb18030Decode_Ours)->Unit(benchmark::kMillisecond);

void BM_Gb18030Decode_Ref(benchmark::State& state) {
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    // The worst growth is two GBK bytes to three in UTF-8, so twice the input covers it.
    std::vector<char> out(MixedGbk().size() * 2 + 16);
    for (auto _ : state)
        benchmark::DoNotOptimize(IconvAll(cd, MixedGbk(), out));
    iconv_close(cd);
}
BENCHMARK(BM_Gb18030Decode_Ref)->Unit(benchmark::kMillisecond);

void BM_JT2FT_Ours(benchmark::State& state) {
    // The dictionary is set up ahead of the loop, which keeps this call out of the measured time.
    QimUtil::InitJTFTDict();
    for (auto _ : state)
        benchmark::DoNotOptimize(QimUtil::JT2FT(MixedUtf8()));
}
BENCHMARK(BM_JT2FT_Ours)->Unit(benchmark::kMillisecond);

void BM_JT2FT_Ref(benchmark::State& state) {
    iconv_t toGbk = iconv_open("GBK", "UTF-8");
    // The way back reads the GBK bytes as GB18030, the larger set that contains them.
    iconv_t back = iconv_open("UTF-8", "GB18030");
    std::vector<char> gbk(MixedUtf8().size() + 16);
    std::vector<char> utf8(MixedUtf8().size() * 2 + 16);
    for (auto _ : state) {
        // The middle text is a string of its own, so the round trip pays for two conversions and
        // two result strings.
        std::string middle = IconvAll(toGbk, MixedUtf8(), gbk);
        benchmark::DoNotOptimize(IconvAll(back, middle, utf8));
    }
    iconv_close(toGbk);
    iconv_close(back);
}
BENCHMARK(BM_JT2FT_Ref)->Unit(benchmark::kMillisecond);

// 500 elements with five attributes each.
const std::string& AttrDocument() {
    // The elements are joined without white space. The libxml2 reference takes each child of the
    // root as an item without looking at its type, so line breaks here would add text nodes to its
    // list.
    static const std::string s_text = [] {
        std::string text = "<items>";
        for (int i = 0; i < 500; ++i) {
            text += "<item name=\"item" + std::to_string(i) + "\" width=\"" +
                    std::to_string(i % 300) + "px\" color=\"#FFAA00\" visible=\"YES\" id=\"" +
                    std::to_string(i) + "\"/>";
        }
        return text + "</items>";
    }();
    return s_text;
}

// Reads per iteration, two per step: 50,000 steps over 500 items visit each item 100 times.
constexpr int kAttrReads = 100000;

void BM_AttrRead_Ours(benchmark::State& state) {
    auto doc = platform::CXmlDocument::Parse(AttrDocument());
    std::vector<platform::CXmlNode> items = doc->RootElement().Children();
    for (auto _ : state) {
        int64_t nSum = 0;
        for (int i = 0; i < kAttrReads / 2; ++i) {
            const platform::CXmlNode& item = items[static_cast<size_t>(i) % items.size()];
            nSum += static_cast<int64_t>(GetAttributeStringValue(item, "name").size());
            nSum += GetAttrbuteIntValue(item, "width");
        }
        benchmark::DoNotOptimize(nSum);
    }
}
BENCHMARK(BM_AttrRead_Ours)->Unit(benchmark::kMillisecond);

void BM_AttrRead_Ref(benchmark::State& state) {
    xmlDocPtr pDoc = xmlReadMemory(AttrDocument().data(), static_cast<int>(AttrDocument().size()),
                                   nullptr, "UTF-8", XML_PARSE_NONET);
    std::vector<xmlNodePtr> items;
    // The nodes belong to pDoc, so the pointers hold until xmlFreeDoc after the loop.
    for (xmlNodePtr p = xmlDocGetRootElement(pDoc)->children; p != nullptr; p = p->next)
        items.push_back(p);
    for (auto _ : state) {
        int64_t nSum = 0;
        for (int i = 0; i < kAttrReads / 2; ++i) {
            xmlNodePtr pItem = items[static_cast<size_t>(i) % items.size()];
            // xmlGetProp returns an allocated copy that the caller must release with xmlFree, so
            // the reference pays one allocation per read besides the string built from it.
            xmlChar* pszName = xmlGetProp(pItem, reinterpret_cast<const xmlChar*>("name"));
            nSum += static_cast<int64_t>(std::string(reinterpret_cast<char*>(pszName)).size());
            xmlFree(pszName);
            xmlChar* pszWidth = xmlGetProp(pItem, reinterpret_cast<const xmlChar*>("width"));
            // atoi stops at the first character that is not a digit, so "42px" reads as 42.
            nSum += std::atoi(reinterpret_cast<char*>(pszWidth));
            xmlFree(pszWidth);
        }
        benchmark::DoNotOptimize(nSum);
    }
    xmlFreeDoc(pDoc);
}
BENCHMARK(BM_AttrRead_Ref)->Unit(benchmark::kMillisecond);

constexpr int kRows = 5000;
constexpr int kFields = 30;

// Texts are appended, not concatenated to a literal: GCC 12's Release build
// warns on "v" + text.
std::string Prefixed(const char* pszPrefix, int n) {
    std::string text(pszPrefix);
    text.append(std::to_string(n));
    return text;
}

// Row 12 and field 3 give "v12_3". Both JSON benchmarks take their cells from here, so they write
// the same values.
std::string CellText(int nRow, int nField) {
    return Prefixed("v", nRow).append("_").append(std::to_string(nField));
}

// The answer of 5,000 rows by 30 fields, written by the data set.
const std::string& TableAnswer() {
    static const std::string s_text = [] {
        // The longest cell, "v4999_29", has 8 characters, so 150,000 cells hold at most 1.2 MB of
        // text and 16 MB leaves ample room for what the data set adds.
        std::vector<char> buffer(16 << 20);
        CIXCommon ix;
        ix.CreateStruct(0, buffer.data(), 0, static_cast<DWORD>(buffer.size()), IXSTYLE_WRITE,
                        0x922 | 0x200 | 0x400);
        // The fields are declared before any value is added. The values below follow in the same
        // order, 30 to a row, and AddEOL closes the row.
        for (int f = 0; f < kFields; ++f) {
            IXFieldInfo info{};
            info.m_wFieldID = static_cast<WORD>(100 + f);
            IXSetCaption(info, Prefixed("F", f).c_str());
            ix.AddField(&info, Prefixed("key", f).c_str(), 0);
        }
        for (int r = 0; r < kRows; ++r) {
            for (int f = 0; f < kFields; ++f)
                ix.AddItemValue(CellText(r, f).c_str());
            ix.AddEOL();
        }
        ix.SetReturn(0, "", kRows);
        // Copied by length while the buffer still exists, since both the buffer and the data set
        // end with this lambda.
        return std::string(ix.GetBufferPtr(), ix.GetDataLength());
    }();
    return s_text;
}

void BM_JsonTable_Ours(benchmark::State& state) {
    IXCommon ix;
    // The answer is read in once before the loop, so the loop times the conversion to JSON and not
    // the reading.
    ix.ReadInitIXStr("0", TableAnswer());
    for (auto _ : state)
        benchmark::DoNotOptimize(IXCommon::GetJsonStrFromIXCommon(&ix, TextEncoding::kUtf8));
}
BENCHMARK(BM_JsonTable_Ours)->Unit(benchmark::kMillisecond);

void BM_JsonTable_Ref(benchmark::State& state) {
    std::vector<std::vector<std::string>> rows(kRows);
    for (int r = 0; r < kRows; ++r) {
        for (int f = 0; f < kFields; ++f)
            rows[static_cast<size_t>(r)].push_back(CellText(r, f));
    }
    for (auto _ : state) {
        // A new buffer and writer for each iteration: a Writer produces one complete document, and
        // the buffer's growth is part of the cost.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartArray();
        for (const auto& row : rows) {
            writer.StartArray();
            for (const std::string& cell : row)
                writer.String(cell.c_str(), static_cast<rapidjson::SizeType>(cell.size()));
            writer.EndArray();
        }
        writer.EndArray();
        benchmark::DoNotOptimize(buffer.GetString());
    }
}
BENCHMARK(BM_JsonTable_Ref)->Unit(benchmark::kMillisecond);

const std::string& Base64Input() {
    static const std::string s_bytes = [] {
        std::string bytes(kBase64Bytes, '\0');
        std::mt19937 rng(64);
        // Each draw gives 32 bits and the cast keeps the low 8, so the input ranges over all byte
        // values.
        for (char& c : bytes)
            c = static_cast<char>(rng());
        return bytes;
    }();
    return s_bytes;
}

const std::string& Base64Text() {
    static const std::string s_text = [] {
        char* psz = Base64EncodeBuf(reinterpret_cast<const unsigned char*>(Base64Input().data()),
                                    Base64Input().size());
        std::string text(psz);
        // The encoder's buffer is released with clibFree, not free, and the text is copied out of
        // it first.
        clibFree(psz, __FILE__, __LINE__);
        return text;
    }();
    return s_text;
}

void BM_Base64Encode_Ours(benchmark::State& state) {
    const std::string& in = Base64Input();
    for (auto _ : state) {
        char* psz = Base64EncodeBuf(reinterpret_cast<const unsigned char*>(in.data()), in.size());
        benchmark::DoNotOptimize(psz);
        clibFree(psz, __FILE__, __LINE__);
    }
}
BENCHMARK(BM_Base64Encode_Ours)->Unit(benchmark::kMillisecond);

void BM_Base64Encode_Ref(benchmark::State& state) {
    const std::string& in = Base64Input();
    for (auto _ : state) {
        // Whole groups of three give 89,478,484 characters. The extra 8 bytes hold the last padded
        // group of 4 and the terminating zero that EVP_EncodeBlock writes.
        auto* pOut = static_cast<unsigned char*>(std::malloc(in.size() / 3 * 4 + 8));
        EVP_EncodeBlock(pOut, reinterpret_cast<const unsigned char*>(in.data()),
                        static_cast<int>(in.size()));
        benchmark::DoNotOptimize(pOut);
        std::free(pOut);
    }
}
BENCHMARK(BM_Base64Encode_Ref)->Unit(benchmark::kMillisecond);

void BM_Base64Decode_Ours(benchmark::State& state) {
    const std::string& text = Base64Text();
    for (auto _ : state) {
        size_t nLength = 0;
        unsigned char* p = Base64DecodeBuf(text.c_str(), &nLength);
        benchmark::DoNotOptimize(p);
        clibFree(p, __FILE__, __LINE__);
    }
}
BENCHMARK(BM_Base64Decode_Ours)->Unit(benchmark::kMillisecond);

void BM_Base64Decode_Ref(benchmark::State& state) {
    const std::string& text = Base64Text();
    for (auto _ : state) {
        // Three bytes for each four characters. EVP_DecodeBlock writes the padding out as zero
        // bytes too, so the buffer is sized from the whole text and not from the original 64 MB.
        auto* pOut = static_cast<unsigned char*>(std::malloc(text.size() / 4 * 3 + 8));
        EVP_DecodeBlock(pOut, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
        benchmark::DoNotOptimize(pOut);
        std::free(pOut);
    }
}
BENCHMARK(BM_Base64Decode_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
