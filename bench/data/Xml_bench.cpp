// Parsing and saving XML documents of 1 MB and 10 MB against libxml2
// (xmlReadMemory and xmlDocDumpMemory). The documents are UTF-8 files of the
// kind the core keeps: a declaration, nested sections, elements with several
// attributes, some Chinese names and texts. Ours reads them into GBK and
// writes them back as UTF-8; libxml2 keeps UTF-8 throughout.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <string>

#include "data/xml/Xml.h"

namespace {

// Windows code page numbers, the form in which CXML takes its encodings.
constexpr UINT kGbk = 936;
constexpr UINT kUtf8 = 65001;

// "浦发银行" and "股票" in UTF-8.
const char kBankName[] = "\xe6\xb5\xa6\xe5\x8f\x91\xe9\x93\xb6\xe8\xa1\x8c";
const char kStocks[] = "\xe8\x82\xa1\xe7\xa5\xa8";

// Builds the document of a given size on first request and returns the same one afterwards. The
// size is also the index into s_docs, so it must lie between 0 and 10. The array never moves, so
// returned references stay valid.
const std::string& Document(int nMegabytes) {
    static std::string s_docs[11];
    std::string& doc = s_docs[nMegabytes];
    // A document that has been built is never empty, so emptiness marks a slot not yet filled.
    if (!doc.empty()) return doc;
    size_t nTarget = static_cast<size_t>(nMegabytes) << 20;
    doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Config version=\"6.05\">\r\n";
    char line[512];
    // The size is tested only between groups, so the document always ends on a whole group and
    // runs past the target by less than one group plus the closing tag.
    for (int nGroup = 0; doc.size() < nTarget; ++nGroup) {
        std::snprintf(line, sizeof(line), "\t<Group id=\"%d\" name=\"%s %d\">\r\n", nGroup, kStocks,
                      nGroup);
        doc += line;
        for (int i = 0; i < 20; ++i) {
            // Codes run on across groups. Group 2 with i = 3 gives 600043, hence price 13.43,
            // volume 200301 (4200301 % 1000000) and flags 0x27EB. Five of each twenty names are
            // Chinese, so both multi-byte and plain ASCII text get converted.
            int nCode = 600000 + nGroup * 20 + i;
            std::snprintf(line, sizeof(line),
                          "\t\t<Stock code=\"%d\" setcode=\"1\" name=\"%s\" price=\"%d.%02d\" "
                          "volume=\"%d\" flags=\"0x%X\"/>\r\n",
                          nCode, i % 4 == 0 ? kBankName : "PUFA BANK", 10 + i, nCode % 100,
                          nCode * 7 % 1000000, nCode & 0xFFFF);
            doc += line;
        }
        // The &amp; gives the parsers an entity to resolve and the writers a character to escape
        // again.
        std::snprintf(line, sizeof(line),
                      "\t\t<Note>Group %d &amp; members, updated at 09:30</Note>\r\n"
                      "\t\t<!-- generated -->\r\n\t</Group>\r\n",
                      nGroup);
        doc += line;
    }
    doc += "</Config>\r\n";
    return doc;
}

// Every benchmark here passes the size of the source document, saves and round trips included, so
// their rates share one base.
void SetBytes(benchmark::State& state, size_t nBytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(nBytes));
}

// Returns null when the parse fails; otherwise the caller owns the tree and must release it with
// xmlFreeDoc. The file name only labels the document, nothing is read from disk under it, and
// XML_PARSE_NONET forbids network access.
xmlDocPtr ReadRef(const std::string& doc) {
    return xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "bench.xml", nullptr,
                         XML_PARSE_NONET);
}

// Saves as a caller does: the size query, then the text.
bool SaveOurs(CXML& xml, std::string& out) {
    int nNeeded = 0;
    xml.SaveToBuffer(nullptr, 0, &nNeeded, kGbk, kUtf8);
    // The string keeps its capacity between calls, so a caller that passes the same one again pays
    // for the allocation only once.
    out.resize(static_cast<size_t>(nNeeded));
    int nLength = 0;
    return xml.SaveToBuffer(out.data(), nNeeded, &nLength, kGbk, kUtf8);
}

void BM_XmlParse_Ours(benchmark::State& state) {
    const std::string& doc = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Created within the loop, so construction and destruction are timed too, matching the
        // xmlFreeDoc call in BM_XmlParse_Ref.
        CXML xml("ROOT", kGbk);
        if (!xml.LoadFromBuffer(doc.data(), static_cast<int>(doc.size()), kGbk)) {
            state.SkipWithError("parse failed");
            // SkipWithError does not leave the loop by itself, so the function returns here.
            return;
        }
        benchmark::DoNotOptimize(xml.GetRootItem());
    }
    SetBytes(state, doc.size());
}

void BM_XmlParse_Ref(benchmark::State& state) {
    const std::string& doc = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        xmlDocPtr pDoc = ReadRef(doc);
        if (pDoc == nullptr) {
            state.SkipWithError("parse failed");
            return;
        }
        benchmark::DoNotOptimize(pDoc);
        xmlFreeDoc(pDoc);
    }
    SetBytes(state, doc.size());
}

void BM_XmlSave_Ours(benchmark::State& state) {
    const std::string& doc = Document(static_cast<int>(state.range(0)));
    CXML xml("ROOT", kGbk);
    // Loaded once, ahead of the timed loop, which then measures saving alone.
    xml.LoadFromBuffer(doc.data(), static_cast<int>(doc.size()), kGbk);
    std::string out;
    for (auto _ : state) {
        if (!SaveOurs(xml, out)) {
            state.SkipWithError("save failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state, doc.size());
}

void BM_XmlSave_Ref(benchmark::State& state) {
    const std::string& doc = Document(static_cast<int>(state.range(0)));
    xmlDocPtr pDoc = ReadRef(doc);
    for (auto _ : state) {
        xmlChar* pText = nullptr;
        int nLength = 0;
        // libxml2 allocates a new text buffer on each call and passes ownership to the caller, so
        // each pass has to release it with xmlFree.
        xmlDocDumpMemory(pDoc, &pText, &nLength);
        benchmark::DoNotOptimize(pText);
        xmlFree(pText);
    }
    xmlFreeDoc(pDoc);
    SetBytes(state, doc.size());
}

void BM_XmlRoundTrip_Ours(benchmark::State& state) {
    const std::string& doc = Document(static_cast<int>(state.range(0)));
    // Kept outside the loop, so the output storage is reused while the CXML object is rebuilt in
    // each pass.
    std::string out;
    for (auto _ : state) {
        CXML xml("ROOT", kGbk);
        xml.LoadFromBuffer(doc.data(), static_cast<int>(doc.size()), kGbk);
        SaveOurs(xml, out);
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state, doc.size());
}

void BM_XmlRoundTrip_Ref(benchmark::State& state) {
    const std::string& doc = Document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        xmlDocPtr pDoc = ReadRef(doc);
        xmlChar* pText = nullptr;
        int nLength = 0;
        xmlDocDumpMemory(pDoc, &pText, &nLength);
        benchmark::DoNotOptimize(pText);
        xmlFree(pText);
        // The tree and its text are separate allocations, and both are released within the pass,
        // so their cleanup is timed.
        xmlFreeDoc(pDoc);
    }
    SetBytes(state, doc.size());
}

}  // namespace

// The arguments are sizes in megabytes that reach Document through state.range(0). A new size must
// stay within the slots of s_docs.
BENCHMARK(BM_XmlParse_Ours)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlParse_Ref)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlSave_Ours)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlSave_Ref)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlRoundTrip_Ours)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlRoundTrip_Ref)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
