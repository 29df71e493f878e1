// Arbitrary bytes as pushed broker messages through ShowQsNotify: the first
// byte picks the extension-notice mode (no time prefix), the rest is the
// text. The stored message must hold no line end nor any literal "\r" or
// "\n" sequence, keep every "。" with a "<br>" after it, and start with the
// arrival time unless in that mode.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/shell/MessageCenter.h"

namespace {

size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t i = s.find(what); i != std::string::npos; i = s.find(what, i + what.size()))
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0) return 0;
    const bool bZqxz = (pData[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(pData + 1), nSize - 1);
    tk::TRef<MessageCenter> pPage = tk::MakeRef<MessageCenter>(nullptr);
    pPage->setM_bkfxyzqflag(bZqxz);
    pPage->ShowQsNotify(text);
    pPage->ShowQsNotify_http(text);
    if (text.empty()) {
        if (!pPage->m_infoarr().empty()) abort();
        return 0;
    }
    if (pPage->m_infoarr().size() != 2 || pPage->m_nmsgindex() != 1) abort();
    const std::string& out = pPage->m_infoarr()[0].INFO;
    if (out.find('\r') != std::string::npos || out.find('\n') != std::string::npos) abort();
    if (out.find("\\r") != std::string::npos || out.find("\\n") != std::string::npos) abort();
    const std::string stop = "。";
    if (Count(out, stop) != Count(text, stop) || Count(out, stop + "<br>") != Count(text, stop))
        abort();
    // "yyyy-MM-dd HH:mm:ss<br>"
    if (!bZqxz && (out.size() < 23 || out.compare(19, 4, "<br>") != 0)) abort();
    if (pPage->m_infoarr()[1].INFO != text || pPage->m_infoarr()[1].MSGTYPE != "HTTPREQUEST")
        abort();
    return 0;
}
