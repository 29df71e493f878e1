// Outside bytes through the multi-session logins and the terminal
// information: the session's terminal-information text, the files the
// collectors read (written below a scratch root), the login answers read as
// the logins read them (the account check's through its one reader), the half-character cleaner and
// the receipt of a push body.
//
// Input: the first byte picks the reader, the rest is its text.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "SessionManager/DataService_FWPush.h"
#include "SessionManager/XLog.h"
#include "SessionManager/bridge/BridgeMultiSessions.h"
#include "SessionManager/bridge/TerminalInfo.h"
#include "fuzz/FuzzFiles.h"
#include "platform/desktop/TerminalSources.h"
#include "tests/data/ix/IXCommonFixtures.h"
#include "ui/util/IXCommon.h"

using namespace qim::bridge;

namespace {

// Cuts at each ';' and keeps empty pieces, so "a;;b;" gives "a", "", "b", "". Empty text still
// gives one empty piece; the list is never empty.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    size_t nAt = 0;
    for (;;) {
        size_t n = text.find(';', nAt);
        // On the last piece n is npos and the count is far too large; substr clamps it to the end.
        // When the text ends in ';', nAt equals the size, which substr still accepts.
        out.push_back(text.substr(nAt, n - nAt));
        if (n == std::string::npos) break;
        nAt = n + 1;
    }
    return out;
}

// Made on the first call and kept for the process, so later inputs reuse the same folders. Names
// are appended without a separator: the folder text has to bring its own final slash.
const std::string& Root() {
    static std::string s_root = [] {
        std::string root = qimfuzz::MakeScratchFolder();
        // mkdir makes one level only, so a parent has to stand before its children in this list.
        for (const char* psz : {"proc", "proc/self", "etc", "run", "run/udev", "run/udev/data"})
            mkdir((root + psz).c_str(), 0700);
        return root;
    }();
    return s_root;
}

// "wb" truncates, so nothing of a longer earlier input remains behind a shorter one. A file that
// cannot be opened is skipped silently.
void Put(const char* pszRelative, const std::string& text) {
    if (FILE* fp = std::fopen((Root() + pszRelative).c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), fp);
        std::fclose(fp);
    }
}

// Reads one answer under the given structure name: each field by its position, then some fixed
// fields whether or not the answer has them. An answer with a return number other than 0 ends
// early.
void ReadAnswer(const char* pszStruct, const std::string& text) {
    IXCommon ix;
    ix.ReadInitIXStr(pszStruct, text);
    if (ix.GetReturnNo() != 0) return;
    ix.MoveToLine(1);
    for (int64_t i = 0; i < ix.GetFieldNum(); ++i)
        ix.GetItemValue2(ix.GetFieldIDAt(i), 0, platform::TextEncoding::kUtf8, 2048);
    ix.GetItemValue2(1248, 0, platform::TextEncoding::kUtf8, 1048);
    ix.GetItemValue2(120, 0, platform::TextEncoding::kGb18030, 256);
    // A missing "RightEx" becomes empty text, so the rights check also runs on that.
    HasCheckRights("1",
                   ix.GetItemValue("RightEx", 0, platform::TextEncoding::kUtf8, 1024).value_or(""));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || nSize > 1 << 16) return 0;
    qim::mobile::XLogSetLevel(-1);
    const std::string text(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    // Remainder 4 has no case of its own and lands in default: a first byte of 10 gives 4, one of
    // 11 gives the receipt.
    switch (pData[0] % 6) {
        case 0: {
            std::vector<std::string> e = Split(text);
            // The list may be shorter than the indexes asked for; empty text gives a single entry.
            TerminalInfo::ListOfField(e, 7, "0.0.0.0");
            TerminalInfo::ListOfField(e, 8, "000000000000");
            TerminalInfo::PortText(e);
            break;
        }
        case 1: {
            // With an empty root the names below would be relative to the working directory.
            if (Root().empty()) break;
            // All six files get the same text before the first reader runs, so no reader meets a
            // file left by an earlier input.
            for (const char* psz : {"proc/meminfo", "proc/cpuinfo", "etc/os-release",
                                    "proc/self/mounts", "etc/passwd", "run/udev/data/b8:0"})
                Put(psz, text);
            platform::ReadMemoryGiB(Root());
            platform::ReadCpuBrand(Root());
            platform::ReadCpuIdFromFiles(Root());
            platform::ReadOsProductVersion(Root());
            platform::ReadSystemDiskGiB(Root());
            platform::ReadRootFileSystem(Root());
            platform::ReadFullUserName(Root());
            platform::ReadDiskSerial(Root());
            break;
        }
        // The answers as they come and behind the header the servers write.
        case 2:
            // Two texts under two structure names make four reads for each input.
            for (const std::string& answer : {text, HeaderLine(2850, "tpjy:100") + text}) {
                ReadAnswer("100", answer);
                ReadAnswer("112", answer);
            }
            break;
        case 3:
            for (const std::string& answer : {text, HeaderLine(2850, "ACL.checkuser") + text}) {
                ReadAnswer("0", answer);
                ReadAnswer("checkuser", answer);
                // As every user-service and multi-session login reads it.
                CValue dict = CValue::Dictionary();
                dict.Set("ERR_CODE", CValue::Integer(0));
                dict.Set("KEY_DATA", CValue::Text(answer));
                ReadCheckUserAnswer(dict);
            }
            break;
        case 5:
            qim::mobile::CPushMsgBackSvc::ReceiptBody(text.data(), static_cast<int>(text.size()));
            break;
        default: {
            // The cleaner is handed writable memory, so it gets a copy; the date reader still sees
            // the bytes as they came.
            std::string copy = text;
            TerminalInfo::cleanHalfCharacter(copy.data(), copy.size());
            TerminalInfo::CompileDateFrom(text.c_str());
        }
    }
    return 0;
}
