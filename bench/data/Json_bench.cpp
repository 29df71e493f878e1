// Parsing and writing a 10 MB JSON document: ours against RapidJSON (the
// fast anchor) and nlohmann-json (the convenient one). A second anchor of
// the parse, RapidJSON's reader building the tree our nodes keep, shows
// what that shape costs by itself. The document is an
// array of quote-like records: names, codes, prices, volumes, flags and a
// small nested array, ASCII only so that all three read the same bytes.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/json/Json.h"

namespace {

// 10 << 20 is 10,485,760 bytes. It is a threshold, not an exact size: the last record may pass it,
// and the closing bracket comes on top.
constexpr size_t kDocumentBytes = 10 << 20;

// The text is built on the first call and kept for the life of the program, so the benchmarks here
// share one buffer, and building it stays outside their timed loops.
const std::string& Document() {
    static const std::string s_text = [] {
        std::string text = "[";
        unsigned nSeed = 12345;
        // A linear congruential generator that relies on unsigned wraparound. With the fixed seed,
        // each run of the program gets the same document, which keeps timings comparable between
        // runs.
        auto next = [&nSeed] { return nSeed = nSeed * 1103515245u + 12345u; };
        // A record stays under 200 characters, so snprintf never truncates it here. Check this
        // again when fields are added, because a cut record would make the whole array invalid
        // JSON.
        char record[512];
        for (int i = 0; text.size() < kDocumentBytes; ++i) {
            unsigned r = next();
            // For r = 305 the record has code "000305", market 2, price 105.05, change -5.305,
            // suspended false and bids 105.14, 105.38 and 105.56. The zero padding keeps the
            // fractions two or three digits wide. The note holds a backslash followed by t and
            // escaped quotes, so parsers have escapes to decode.
            std::snprintf(record, sizeof(record),
                          "%s{\"code\":\"%06u\",\"name\":\"Stock %u\",\"market\":%u,"
                          "\"price\":%u.%02u,\"change\":-%u.%03u,\"volume\":%u,"
                          "\"suspended\":%s,\"sector\":null,"
                          "\"bids\":[%u.%02u,%u.%02u,%u.%02u],\"note\":\"line\\tbreak \\\"q\\\"\"}",
                          i ? "," : "", r % 1000000, r % 5000, r % 3, r % 200, r % 100, r % 10,
                          r % 1000, next() % 10000000, r % 7 ? "false" : "true", r % 200, r % 97,
                          r % 200, r % 89, r % 200, r % 83);
            text += record;
        }
        text += "]";
        return text;
    }();
    return s_text;
}

void Parse_Ours(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        // Declared inside the loop, so each pass starts from an empty object and its destruction
        // is timed along with the parse.
        CJson json;
        if (!json.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 936, 936))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(json.GetRoot());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The document is loaded once, before the loop, so only writing is timed. The rate is counted in
// bytes of the source text rather than of the output, which puts the serialisers on the same
// scale.
void Serialise_Ours(benchmark::State& state) {
    const std::string& text = Document();
    CJson json;
    json.LoadFromBuffer(text.data(), static_cast<int>(text.size()), 936, 936);
    std::vector<char> buf;
    for (auto _ : state) {
        int nNeed = 0, nLength = 0;
        // The call with no buffer only asks for the size, which the second call then gets as its
        // capacity. Both calls belong to the timed work. The vector outlives the pass, so later
        // passes of the same size reuse its storage.
        json.SaveToBuffer(TRUE, nullptr, 0, &nNeed, 936, 936);
        buf.resize(static_cast<size_t>(nNeed));
        if (!json.SaveToBuffer(TRUE, buf.data(), nNeed, &nLength, 936, 936))
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_JsonParseVsRapidJson_Ours(benchmark::State& state) {
    Parse_Ours(state);
}
void BM_JsonParseVsNlohmann_Ours(benchmark::State& state) {
    Parse_Ours(state);
}
void BM_JsonSerialiseVsRapidJson_Ours(benchmark::State& state) {
    Serialise_Ours(state);
}
void BM_JsonSerialiseVsNlohmann_Ours(benchmark::State& state) {
    Serialise_Ours(state);
}

void BM_JsonParseVsRapidJson_Ref(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        // A new document per pass, so setting up and releasing its allocator is timed, as
        // construction and destruction are in Parse_Ours.
        rapidjson::Document doc;
        doc.Parse(text.data(), text.size());
        if (doc.HasParseError()) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(&doc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_JsonSerialiseVsRapidJson_Ref(benchmark::State& state) {
    const std::string& text = Document();
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    for (auto _ : state) {
        // Buffer and writer are new in each pass, so growing the output from nothing is part of
        // the measured time.
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The tree our nodes keep, made with malloc by RapidJSON's reader: every
// value a node of its own (48 bytes, reference counted) whose text (numbers
// as they stand) is a reference-counted block of its own, member names
// shared by name, members in a linked list of their own nodes, elements in
// a growing array; freed node by node, each count dropped atomically.
struct CShapeText {
    long nRefs;
    int nLength;
    int nCapacity;
    // The characters follow the header in the same allocation. With an 8-byte long the header
    // takes 16 bytes, so the text starts at offset 16.
    char* Text() { return reinterpret_cast<char*>(this + 1); }
};

// Returns a block with one reference, which belongs to the caller. The extra byte holds a
// terminating zero that nLength leaves out: "true" has length 4 and takes 5 bytes after the
// header.
CShapeText* NewShapeText(const char* p, size_t n) {
    auto* pText = static_cast<CShapeText*>(std::malloc(sizeof(CShapeText) + n + 1));
    pText->nRefs = 1;
    pText->nLength = static_cast<int>(n);
    pText->nCapacity = static_cast<int>(n);
    std::memcpy(pText->Text(), p, n);
    pText->Text()[n] = 0;
    return pText;
}

// Accepts null, which DropShapeNode relies on for nodes without a name or text. The atomic
// operation returns the new count, so only the holder that brings it to zero frees the block.
void DropShapeText(CShapeText* pText) {
    if (pText != nullptr && __atomic_sub_fetch(&pText->nRefs, 1, __ATOMIC_SEQ_CST) == 0)
        std::free(pText);
}

// One link in an object's doubly linked list. It owns a reference to its node, while the member's
// name is kept in the node itself.
struct CShapeMember {
    CShapeMember* pNext;
    CShapeMember* pPrev;
    struct CShapeNode* pNode;
};

// The fields in use depend on nType: pText for booleans, numbers and strings, pHead and pTail for
// objects, pElements for arrays. The others stay null, and so do all of them for a JSON null.
struct CShapeNode {
    long nRefs = 1;
    int nType = 0;
    CShapeText* pName = nullptr;
    CShapeText* pText = nullptr;
    CShapeMember* pHead = nullptr;  // objects
    CShapeMember* pTail = nullptr;
    std::vector<CShapeNode*>* pElements = nullptr;  // arrays
};

// Gives up one reference and, if it was the last, releases the whole subtree. It recurses once per
// nesting level, so stack use grows with the depth of the document.
void DropShapeNode(CShapeNode* pNode) {
    if (__atomic_sub_fetch(&pNode->nRefs, 1, __ATOMIC_SEQ_CST) != 0) return;
    for (CShapeMember* p = pNode->pHead; p != nullptr;) {
        // Read before the member is freed, since the link lies in the block about to go.
        CShapeMember* pNext = p->pNext;
        DropShapeNode(p->pNode);
        std::free(p);
        p = pNext;
    }
    if (pNode->pElements != nullptr) {
        for (CShapeNode* pChild : *pNode->pElements)
            DropShapeNode(pChild);
        delete pNode->pElements;
    }
    // Names are shared, so this usually just lowers a count; the builder's own reference keeps the
    // name alive until its destructor runs.
    DropShapeText(pNode->pName);
    DropShapeText(pNode->pText);
    delete pNode;
}

// The reader calls these handlers in document order, and each returns true because false would
// stop the parse. Numbers arrive only through RawNumber, so the reader must run with
// kParseNumbersAsStringsFlag; otherwise the base class's default handlers would accept the numbers
// and drop them.
class CShapeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CShapeBuilder> {
public:
    // Releases only the map's references to the names. The tree belongs to whoever takes Root()
    // and must be dropped separately with DropShapeNode.
    ~CShapeBuilder() {
        for (auto& name : m_names)
            DropShapeText(name.second);
    }
    CShapeNode* Root() const { return m_pRoot; }

    bool Null() { return Add(JT_NULL, nullptr, 0); }
    bool Bool(bool b) { return b ? Add(JT_BOOLEAN, "true", 4) : Add(JT_BOOLEAN, "false", 5); }
    bool RawNumber(const char* p, rapidjson::SizeType n, bool) { return Add(JT_NUMBER, p, n); }
    bool String(const char* p, rapidjson::SizeType n, bool) { return Add(JT_STRING, p, n); }
    // Looks the name up without making a std::string, and allocates only when it is new. The map
    // holds one reference and each node adds its own: after three records "code" has a count of 4.
    bool Key(const char* p, rapidjson::SizeType n, bool) {
        auto it = m_names.find(std::string_view(p, n));
        if (it == m_names.end()) it = m_names.emplace(std::string(p, n), NewShapeText(p, n)).first;
        // Borrowed without a reference until Link hands it to the value that follows.
        m_pName = it->second;
        return true;
    }
    bool StartObject() { return Open(JT_OBJECT); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(JT_ARRAY); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

private:
    CShapeNode* Link(int nType) {
        auto* pNode = new CShapeNode;
        pNode->nType = nType;
        if (m_pName != nullptr) {
            __atomic_add_fetch(&m_pName->nRefs, 1, __ATOMIC_SEQ_CST);
            pNode->pName = m_pName;
            // Cleared so that only the next value takes the name: the "bids" array gets it, its
            // three elements do not.
            m_pName = nullptr;
        }
        // No container is open, so this is the outermost value.
        if (m_open.empty()) {
            m_pRoot = pNode;
        } else if (m_open.back()->nType == JT_ARRAY) {
            m_open.back()->pElements->push_back(pNode);
        } else {
            CShapeNode* pParent = m_open.back();
            // Appends at the tail, which keeps document order without walking the list. The first
            // member finds pTail null and becomes pHead; later ones are hooked to the previous
            // tail's pNext.
            auto* pMember = static_cast<CShapeMember*>(std::malloc(sizeof(CShapeMember)));
            *pMember = {nullptr, pParent->pTail, pNode};
            (pParent->pTail != nullptr ? pParent->pTail->pNext : pParent->pHead) = pMember;
            pParent->pTail = pMember;
        }
        return pNode;
    }
    bool Add(int nType, const char* p, size_t n) {
        CShapeNode* pNode = Link(nType);
        // Copied because the reader's pointer is good only during the callback.
        if (p != nullptr) pNode->pText = NewShapeText(p, n);
        return true;
    }
    bool Open(int nType) {
        // Link comes before the push, so the node attaches to its parent and not to itself. The
        // element vector must exist before the first child arrives.
        CShapeNode* pNode = Link(nType);
        if (nType == JT_ARRAY) pNode->pElements = new std::vector<CShapeNode*>;
        m_open.push_back(pNode);
        return true;
    }
    // Only pops the stack; the container was attached to its parent when it opened.
    bool Close() {
        m_open.pop_back();
        return true;
    }

    // Together with std::equal_to<> this lets find take a string_view. It works because the
    // standard gives a string and a string_view of the same characters equal hashes.
    struct CNameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, CShapeText*, CNameHash, std::equal_to<>> m_names;
    // The containers still open, innermost last. The pointers are borrowed; the tree owns the
    // nodes.
    std::vector<CShapeNode*> m_open;
    CShapeNode* m_pRoot = nullptr;
    CShapeText* m_pName = nullptr;
};

void BM_JsonParseVsRapidJson_RefNodeShape(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        CShapeBuilder builder;
        rapidjson::Reader reader;
        rapidjson::MemoryStream stream(text.data(), text.size());
        if (reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, builder).IsError() ||
            builder.Root() == nullptr) {
            state.SkipWithError("parse failed");
            break;
        }
        // Freed inside the loop, so teardown node by node counts towards the time.
        DropShapeNode(builder.Root());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_JsonParseVsNlohmann_Ref(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) {
        // Malformed text makes parse throw, so there is no result to check.
        nlohmann::json doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(&doc);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_JsonSerialiseVsNlohmann_Ref(benchmark::State& state) {
    const std::string& text = Document();
    nlohmann::json doc = nlohmann::json::parse(text);
    for (auto _ : state) {
        // Without an indent argument dump writes compact text, here into a new string per pass.
        std::string out = doc.dump();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

}  // namespace

// Half a second of warm-up is discarded, then at least two seconds are measured.
BENCHMARK(BM_JsonParseVsRapidJson_Ours)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonParseVsRapidJson_Ref)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonParseVsRapidJson_RefNodeShape)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonParseVsNlohmann_Ours)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonParseVsNlohmann_Ref)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonSerialiseVsRapidJson_Ours)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonSerialiseVsRapidJson_Ref)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonSerialiseVsNlohmann_Ours)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
BENCHMARK(BM_JsonSerialiseVsNlohmann_Ref)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2);
