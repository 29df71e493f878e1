// Saving the user settings, both halves: CustomSetting::flush (the 48 saved
// keys as a property list, written whole and atomically) and
// FrameConfigInfo::flushPersistents (the per-tab values holding 40 recently
// viewed securities), each against libxml2's xmlTextWriter writing the same
// list, then the same write, fsync and rename in a direct loop. All in a
// scratch data folder, timed in real time since most of it is waiting for
// the disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/DurableWrite.h"
#include "bench/support/PlistAnchor.h"
#include "platform/desktop/PropertyList.h"
#include "ui/config/ConfigValues.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"

namespace {

// Points the data folder at a scratch folder for the run, below $TMPDIR
// when set (a memory file system there leaves the disk's waits out).
const std::string& DataFolder() {
    // The initializer runs once, on the first call. Later calls return the same string, so every
    // benchmark shares one scratch folder.
    static const std::string s_folder = [] {
        const char* pszTmp = getenv("TMPDIR");
        // An empty TMPDIR counts as unset. Otherwise the pattern would begin at the root of the
        // file system.
        std::string pattern = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") +
                              "/custom_setting_bench.XXXXXX";
        // mkdtemp overwrites the six X characters in place and returns the same buffer, so the
        // pattern has to be a mutable string.
        const char* pszDir = mkdtemp(pattern.data());
        if (pszDir == nullptr) abort();
        const std::string dir = std::string(pszDir) + "/";
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        // atexit takes a plain function pointer, so its lambda cannot capture the path and reads
        // this static instead. The string is constructed before the handler is registered, and is
        // therefore still alive when the handler runs at exit.
        static std::string s_removed = dir;
        atexit([] { std::filesystem::remove_all(s_removed); });
        return dir + "qim/";
    }();
    return s_folder;
}

CustomSetting& Record() {
    // Called for its side effect: XDG_DATA_HOME has to point at the scratch folder before the
    // settings object is made and flushed.
    DataFolder();
    static CustomSetting* s_pRecord = [] {
        // Never deleted, so no destructor runs while the process is exiting.
        auto* pRecord = new CustomSetting();
        pRecord->setM_customlay_zqdm_fxt("600000");
        pRecord->setM_customlay_zqdm_zst("399001");
        pRecord->setNxgnum(40);
        return pRecord;
    }();
    return *s_pRecord;
}

void BM_SavingSettings_Ours(benchmark::State& state) {
    CustomSetting& record = Record();
    for (auto _ : state) {
        // SkipWithError does not leave the loop body. It marks the run as failed, and the loop
        // ends when it asks for the next iteration.
        if (!record.flush()) state.SkipWithError("flush failed");
    }
}

// The saved entries as flush writes them, read back once.
const platform::CValue& SavedEntries() {
    // Flushing first makes sure the file exists. The entries are then kept for the whole run, so
    // the reference loop times writing only and never reading.
    static const platform::CValue s_entries = [] {
        Record().flush();
        return *qimcfg::ReadPlistFile(CustomSetting::SavedFilePath(),
                                      platform::ValueKind::kDictionary);
    }();
    return s_entries;
}

// Writes one key element followed by its value element, the order a property list dictionary
// needs. Text and reals have their own cases; every other kind is written through AsInteger.
void WriteEntry(xmlTextWriterPtr pWriter, const std::string& key, const platform::CValue& value) {
    xmlTextWriterWriteElement(pWriter, BAD_CAST "key", BAD_CAST key.c_str());
    char szNumber[32];
    switch (value.Kind()) {
        case platform::ValueKind::kText:
            xmlTextWriterWriteElement(pWriter, BAD_CAST "string", BAD_CAST value.AsText().c_str());
            break;
        case platform::ValueKind::kReal:
            // 17 significant digits are enough to bring any double back unchanged. The longest
            // such text, as in -1.2345678901234567e-308, has 24 characters, so it fits the 32-byte
            // buffer with its terminator.
            std::snprintf(szNumber, sizeof szNumber, "%.17g", value.AsReal());
            xmlTextWriterWriteElement(pWriter, BAD_CAST "real", BAD_CAST szNumber);
            break;
        default:
            std::snprintf(szNumber, sizeof szNumber, "%lld",
                          static_cast<long long>(value.AsInteger()));
            xmlTextWriterWriteElement(pWriter, BAD_CAST "integer", BAD_CAST szNumber);
            break;
    }
}

void BM_SavingSettings_Ref(benchmark::State& state) {
    const platform::CValue& entries = SavedEntries();
    const std::string target = DataFolder() + "reference.plist";
    for (auto _ : state) {
        // The list is formatted anew in each iteration, so its cost is counted with that of the
        // disk write.
        xmlBufferPtr pBuffer = WritePlistAnchor("dict", true, [&](xmlTextWriterPtr pWriter) {
            for (size_t i = 0; i < entries.Count(); ++i)
                WriteEntry(pWriter, std::string(entries.KeyAt(i)), entries.ValueAt(i));
        });
        if (!DurableWrite(target, xmlBufferContent(pBuffer),
                          static_cast<size_t>(xmlBufferLength(pBuffer))))
            state.SkipWithError("write failed");
        // Reached after a failed write too, since SkipWithError returns normally. Each iteration
        // thus frees the buffer it was given.
        xmlBufferFree(pBuffer);
    }
}

constexpr int kRecentStocks = 40;

// The per-tab values as the shell leaves them after 40 visits.
FrameConfigInfo& TabValues() {
    DataFolder();
    static FrameConfigInfo* s_pInfo = [] {
        auto* pInfo = new FrameConfigInfo();
        // Starts from an empty dictionary, so the history list set below is the one value in it.
        pInfo->setTabPersistentsDict(platform::CValue::Dictionary());
        platform::CValue list = platform::CValue::Array();
        for (int i = 0; i < kRecentStocks; ++i) {
            platform::CValue entry = platform::CValue::Dictionary();
            // Codes run from 600000 to 600039 and the market alternates between "1" and "0". Both
            // are stored as text, so WriteEntry puts them out as string elements.
            entry.Set("ZQCODE", platform::CValue::Text(std::to_string(600000 + i)));
            entry.Set("ZQSETCODE", platform::CValue::Text(i % 2 == 0 ? "1" : "0"));
            list.Append(entry);
        }
        pInfo->setTabPersistents(FrameConfigInfo::kHistoryStockKey, list);
        return pInfo;
    }();
    return *s_pInfo;
}

void BM_SavingTabValues_Ours(benchmark::State& state) {
    const FrameConfigInfo& info = TabValues();
    for (auto _ : state) {
        if (!info.flushPersistents()) state.SkipWithError("flushPersistents failed");
    }
}

void BM_SavingTabValues_Ref(benchmark::State& state) {
    // Builds the values on first use, before timing starts.
    const platform::CValue& history =
        TabValues().tabPersistents().Get(FrameConfigInfo::kHistoryStockKey);
    const std::string target = DataFolder() + "reference-tabs.plist";
    for (auto _ : state) {
        xmlBufferPtr pBuffer = WritePlistAnchor("dict", true, [&](xmlTextWriterPtr pWriter) {
            xmlTextWriterWriteElement(pWriter, BAD_CAST "key",
                                      BAD_CAST FrameConfigInfo::kHistoryStockKey);
            xmlTextWriterStartElement(pWriter, BAD_CAST "array");
            for (size_t i = 0; i < history.Count(); ++i) {
                const platform::CValue& entry = history.At(i);
                xmlTextWriterStartElement(pWriter, BAD_CAST "dict");
                // Each entry holds two keys, so 40 entries make 80 calls of WriteEntry per list.
                for (size_t k = 0; k < entry.Count(); ++k)
                    WriteEntry(pWriter, std::string(entry.KeyAt(k)), entry.ValueAt(k));
                xmlTextWriterEndElement(pWriter);
            }
            xmlTextWriterEndElement(pWriter);
        });
        if (!DurableWrite(target, xmlBufferContent(pBuffer),
                          static_cast<size_t>(xmlBufferLength(pBuffer))))
            state.SkipWithError("write failed");
        xmlBufferFree(pBuffer);
    }
}

}  // namespace

// With real time chosen, the library also picks the number of iterations by the wall clock rather
// than by processor time.
BENCHMARK(BM_SavingSettings_Ours)->UseRealTime();
BENCHMARK(BM_SavingSettings_Ref)->UseRealTime();
BENCHMARK(BM_SavingTabValues_Ours)->UseRealTime();
BENCHMARK(BM_SavingTabValues_Ref)->UseRealTime();
