// Arbitrary bytes as a page's navigation: the first byte chooses whether
// the rest is the whole address or the argument object of a well-formed
// "qimBjzb" call (then its second byte picks the answer function). The
// bridge must ignore every "qim-frame" address, keep the record's counts
// and names within their fields, and run only answers whose function is an
// identifier and whose string cannot end early.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/ui/indicators/GsEditScene.h"
#include "ui/indicators/QimGsEditText.h"
#include "ui/quote/hub/QimPageScript.h"

namespace {

void CheckAnswer(const std::string& s) {
    const size_t nOpen = s.find("(\"\",\"\",\"\",'");
    if (nOpen == std::string::npos || s.size() < nOpen + 13 ||
        s.compare(s.size() - 2, 2, "')") != 0)
        __builtin_trap();
    if (!qimpage::IsCallableName(s.substr(0, nOpen))) __builtin_trap();
    const std::string inner = s.substr(nOpen + 11, s.size() - nOpen - 13);
    bool bEscaped = false;
    for (size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (!bEscaped && (c == '\'' || c == '\n' || c == '\r')) __builtin_trap();
        if (c == '<' && i + 1 < inner.size() && inner[i + 1] == '/') __builtin_trap();
        bEscaped = !bEscaped && c == '\\';
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 2 || nSize > (1 << 16)) return 0;
    EQimWebGsDetailController& e = gseditscene::Editor();
    const std::string rest(reinterpret_cast<const char*>(pData) + 2, nSize - 2);
    std::string url;
    if (pData[0] & 1) {
        static const char* const kNames[] = {"cb", "a.b", "x'y", "", "1a", "$_.z9"};
        url = "qim-frame:WebCall;;x;;qimBjzb;;" + qimgs::PercentEncodePath(rest) + ";;" +
              kNames[pData[1] % 6];
    } else {
        url = rest;
    }
    const bool bGo = e.urlCall(url);
    if (bGo == (url.compare(0, 9, "qim-frame") == 0)) __builtin_trap();
    for (const std::string& s : e.m_scripts)
        CheckAnswer(s);
    e.m_scripts.clear();
    const tag_INDEXINFO* r = e.gsinfo();
    if (r->nParaNum > kFmlMaxParams || r->nLineNum > kFmlMaxLines) __builtin_trap();
    if (r->acCode[sizeof r->acCode - 1] != 0 || r->acName[sizeof r->acName - 1] != 0)
        __builtin_trap();
    for (const tag_ParaInfo& a : r->aPara)
        if (a.acParaName[sizeof a.acParaName - 1] != 0) __builtin_trap();
    (void)e.GetZbInfoJson();
    return 0;
}
