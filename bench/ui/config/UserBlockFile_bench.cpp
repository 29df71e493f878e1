// The per-user block file of 700 entries: FlushUserZxgBlk (the list file
// read, the block file written) and FlushUserZxgPlist (the block file read,
// the manager's list replaced and its file written), each against a direct
// loop doing the same file work: libxml2 reading or writing the same
// property list, lines formatted with snprintf or parsed with strtol, and
// the same write, fsync and rename. Timed in real time, since much of it is
// waiting for the disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/clib/FolderTree.h"
#include "bench/support/ScratchHome.h"
#include "platform/Value.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/QIMZXGMgr.h"
#include "ui/config/QimUserInfo.h"

using platform::CValue;

namespace {

constexpr int kEntries = 700;

// Builds the entry for index i. With 700 entries the offsets keep codes distinct: i = 3 gives
// "600003" with set code 1, i = 4 gives "000005" with 0, i = 5 gives "300005" with 0. One in
// fifty, such as i = 49, gets the five-digit "00049" with set code 31 and target 1, so both line
// forms of the block file occur.
CValue Entry(int i) {
    char szCode[16];
    const bool bHk = i % 50 == 49;
    if (bHk) {
        std::snprintf(szCode, sizeof szCode, "%05d", i);
    } else {
        std::snprintf(szCode, sizeof szCode, "%06d",
                      (i % 3 == 0   ? 600000
                       : i % 3 == 1 ? 1
                                    : 300000) +
                          i);
    }
    CValue entry = CValue::Dictionary();
    entry.Set("ZQCODE", CValue::Text(szCode));
    entry.Set("ZQNAME", CValue::Text(std::string("\xE8\xAF\x81\xE5\x88\xB8") + szCode));
    // bHk must be tested before i % 3, since some indexes meet both conditions: 99 is a multiple
    // of 3 but has to get 31, not 1.
    entry.Set("ZQSETCODE", CValue::Integer(bHk ? 31 : i % 3 == 0 ? 1 : 0));
    entry.Set("TARGET", CValue::Integer(bHk ? 1 : 0));
    return entry;
}

// Gives the manager something to notify while adding no work of its own to the timed calls.
class Listener : public QIMZXGChangeProtocol {
public:
    void zxgChange(const CValue&) override {}
};

// A user signed in, his folder made, the list file of 700 entries and the
// block file written from it once.
struct Setup {
    // Members are initialised in the order they are declared, so home and unzip must stay declared
    // above user and manager, which are built from them. The two constructors take the folders in
    // opposite order.
    Setup()
        : home(std::string(BenchScratchHome()) + "blockhome/"),
          unzip(std::string(BenchScratchHome()) + "blockunzip/"),
          user(home, unzip),
          manager(std::make_shared<QIMZXGMgr>(unzip, home)) {
        clibCreatePrivateDirectories(unzip.c_str());
        CValue list = CValue::Array();
        for (int i = 0; i < kEntries; ++i)
            list.Append(Entry(i));
        manager->SetNotify(std::make_shared<Listener>());
        user.setM_qimid("10086");
        // The short circuit fixes the order: the list is replaced first, then the user's folder is
        // made, then the block file is written. A failure at any step ends the program, because
        // the benchmarks would have no input to work on.
        if (!manager->ReplaceZXG(list) || !user.CreateUserDir() || !user.FlushUserZxgBlk())
            std::abort();
        listFile = manager->LocalListPath();
        // UserDir() is dereferenced without a test, which relies on CreateUserDir having succeeded
        // just above.
        blockFile = *user.UserDir() + "/zxg.blk";
    }
    std::string home;
    std::string unzip;
    QimUserInfo user;
    std::shared_ptr<QIMZXGMgr> manager;
    // The inputs of the two reference loops: the write reference reads listFile and the read
    // reference reads blockFile. Both write to a name with ".ref" added, so neither input is
    // overwritten by them.
    std::string listFile;
    std::string blockFile;
};

// Built on the first call, which each benchmark makes before its timed loop, and then shared by
// all four.
Setup& Shared() {
    static Setup s_setup;
    return s_setup;
}

// A failed read comes back as empty text, so callers can't tell it from an empty file.
std::string ReadAll(const std::string& path) {
    return qimcfg::ReadFileText(path).value_or(std::string());
}

// Writes the bytes to a temporary file beside the path, syncs it and renames
// it over the path.
bool WriteDurably(const std::string& path, const void* pData, size_t nBytes) {
    const std::string temp = path + ".tmp";
    // O_TRUNC clears whatever an earlier failed attempt left under the temporary name.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as a failure. The fsync has to come before the rename, so that the
    // final name never points to data that has not been synced.
    const bool bOk = write(fd, pData, nBytes) == static_cast<ssize_t>(nBytes) && fsync(fd) == 0;
    // close comes first in the chain so that the descriptor is released even after a failed write.
    // The rename runs only if everything before it worked; otherwise the old target stays as it
    // was.
    return close(fd) == 0 && bOk && std::rename(temp.c_str(), path.c_str()) == 0;
}

// The type is checked as well as the name, because the indentation between elements shows up as
// text nodes in the tree.
bool IsElement(xmlNodePtr p, const char* pszName) {
    return p->type == XML_ELEMENT_NODE && std::strcmp((const char*)p->name, pszName) == 0;
}

void BM_BlockFileWrite_Ours(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        if (!setup.user.FlushUserZxgBlk()) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_BlockFileWrite_Ours)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BlockFileWrite_Ref(benchmark::State& state) {
    Setup& setup = Shared();
    const std::string target = setup.blockFile + ".ref";
    for (auto _ : state) {
        // Read again in each iteration, since FlushUserZxgBlk also reads the list file as part of
        // its work.
        const std::string file = ReadAll(setup.listFile);
        xmlDocPtr doc = xmlReadMemory(file.data(), static_cast<int>(file.size()), nullptr, nullptr,
                                      XML_PARSE_NONET);
        std::string text;
        char szLine[160];
        // plist > array > dict: the three keys of each entry.
        xmlNodePtr array = xmlDocGetRootElement(doc)->children;
        // The first child of the root may be whitespace text, so the loop steps along the siblings
        // to the array.
        while (array != nullptr && !IsElement(array, "array"))
            array = array->next;
        for (xmlNodePtr d = array->children; d != nullptr; d = d->next) {
            if (!IsElement(d, "dict")) continue;
            long nSetcode = 0, nTarget = 0;
            std::string code;
            // Starts as an empty string so that the comparisons below have valid text even before
            // a key has been seen.
            const char* pszKey = "";
            // Owns the text that pszKey points into, so it must live until the next key replaces
            // it or the entry ends. The first xmlFree gets null, which does nothing.
            xmlChar* key = nullptr;
            for (xmlNodePtr e = d->children; e != nullptr; e = e->next) {
                if (e->type != XML_ELEMENT_NODE) continue;
                xmlChar* content = xmlNodeGetContent(e);
                if (IsElement(e, "key")) {
                    xmlFree(key);
                    key = content;
                    pszKey = (const char*)key;
                    // Skips the xmlFree below, because content now belongs to key.
                    continue;
                }
                // Copied into a std::string, so that content can be freed at the end of this turn.
                if (std::strcmp(pszKey, "ZQCODE") == 0) code = (const char*)content;
                if (std::strcmp(pszKey, "ZQSETCODE") == 0)
                    nSetcode = std::strtol((const char*)content, nullptr, 10);
                if (std::strcmp(pszKey, "TARGET") == 0)
                    nTarget = std::strtol((const char*)content, nullptr, 10);
                xmlFree(content);
            }
            xmlFree(key);
            const int n =
                std::snprintf(szLine, sizeof szLine, nTarget == 1 ? "%ld#%s\r\n" : "%ld%s\r\n",
                              nSetcode, code.c_str());
            // snprintf returns the length it wanted to write, which equals the length written only
            // while the line fits. These lines are about a dozen characters long, far below 160.
            text.append(szLine, static_cast<size_t>(n));
        }
        xmlFreeDoc(doc);
        if (!WriteDurably(target, text.data(), text.size())) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_BlockFileWrite_Ref)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BlockFileRead_Ours(benchmark::State& state) {
    Setup& setup = Shared();
    for (auto _ : state) {
        if (!setup.user.FlushUserZxgPlist(setup.manager.get())) state.SkipWithError("read failed");
    }
}
BENCHMARK(BM_BlockFileRead_Ours)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BlockFileRead_Ref(benchmark::State& state) {
    Setup& setup = Shared();
    const std::string target = setup.listFile + ".ref";
    struct Line {
        std::string code;
        long nSetcode;
        int nTarget;
    };
    for (auto _ : state) {
        const std::string text = ReadAll(setup.blockFile);
        std::vector<Line> lines;
        for (size_t nAt = 0; nAt < text.size();) {
            // A last line without a line end runs to the end of the text; nAt then passes
            // text.size() and the loop stops.
            size_t nEnd = text.find("\r\n", nAt);
            if (nEnd == std::string::npos) nEnd = text.size();
            const std::string line = text.substr(nAt, nEnd - nAt);
            nAt = nEnd + 2;
            // Also protects the code below: line.substr(1) would throw on an empty line.
            if (line.empty()) continue;
            const size_t nHash = line.find('#');
            if (nHash != std::string::npos) {
                // strtol stops at the "#", so "31#00049" gives set code 31 and code "00049", with
                // target 1.
                lines.push_back(
                    {line.substr(nHash + 1), std::strtol(line.c_str(), nullptr, 10), 1});
            } else {
                // Without a mark the set code is exactly one digit. It is cut out as its own
                // string because strtol on the whole of "1600003" would take the code's digits
                // too.
                const char szMarket[2] = {line[0], '\0'};
                lines.push_back({line.substr(1), std::strtol(szMarket, nullptr, 10), 0});
            }
        }
        xmlBufferPtr buffer = xmlBufferCreate();
        xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
        xmlTextWriterSetIndent(writer, 1);
        xmlTextWriterSetIndentString(writer, BAD_CAST "\t");
        xmlTextWriterStartDocument(writer, nullptr, "UTF-8", nullptr);
        xmlTextWriterStartElement(writer, BAD_CAST "plist");
        xmlTextWriterWriteAttribute(writer, BAD_CAST "version", BAD_CAST "1.0");
        xmlTextWriterStartElement(writer, BAD_CAST "array");
        char szNumber[24];
        for (const Line& line : lines) {
            xmlTextWriterStartElement(writer, BAD_CAST "dict");
            xmlTextWriterWriteElement(writer, BAD_CAST "key", BAD_CAST "ZQCODE");
            xmlTextWriterWriteElement(writer, BAD_CAST "string", BAD_CAST line.code.c_str());
            xmlTextWriterWriteElement(writer, BAD_CAST "key", BAD_CAST "ZQSETCODE");
            // The writer takes text only. One buffer serves both numbers, since each is written
            // out before the next is formatted.
            std::snprintf(szNumber, sizeof szNumber, "%ld", line.nSetcode);
            xmlTextWriterWriteElement(writer, BAD_CAST "integer", BAD_CAST szNumber);
            xmlTextWriterWriteElement(writer, BAD_CAST "key", BAD_CAST "TARGET");
            std::snprintf(szNumber, sizeof szNumber, "%d", line.nTarget);
            xmlTextWriterWriteElement(writer, BAD_CAST "integer", BAD_CAST szNumber);
            xmlTextWriterEndElement(writer);
        }
        // Closes the array and plist elements, which are still open here.
        xmlTextWriterEndDocument(writer);
        // The writer goes first, so that all its output is in the buffer before the content is
        // read. The buffer is not the writer's to free and is released separately after the write.
        xmlFreeTextWriter(writer);
        const bool bOk = WriteDurably(target, xmlBufferContent(buffer),
                                      static_cast<size_t>(xmlBufferLength(buffer)));
        xmlBufferFree(buffer);
        if (!bOk) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_BlockFileRead_Ref)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
