// Arbitrary texts read as keyed archives: every key through the typed
// reads and as a nested record, and the indicator description and the
// quote host read back; a record read from an archive must archive again
// and read back the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/quote/QimKeyedCoder.h"
#include "ui/quote/TradeSiteHq.h"
#include "ui/quote/Zbxxmx.h"

namespace {

bool SameArchivedFields(const TradeSiteHq& a, const TradeSiteHq& b) {
    return a.tradever == b.tradever && a.nport == b.nport && a.weight == b.weight &&
           a.hosttype == b.hosttype && a.sname == b.sname && a.ip == b.ip && a.yybids == b.yybids;
}

void ReadEveryKey(const QimKeyedCoder& coder, int nDepth) {
    const platform::CValue& root = coder.Root();
    for (size_t i = 0; i < root.Count(); ++i) {
        const std::string key(root.KeyAt(i));
        (void)coder.decodeInt32ForKey(key);
        (void)coder.decodeInt64ForKey(key);
        (void)coder.decodeBoolForKey(key);
        (void)coder.decodeFloatForKey(key);
        (void)coder.decodeStringForKey(key);
        QimKeyedCoder nested;
        if (nDepth < 4 && coder.decodeCoderForKey(key, &nested)) ReadEveryKey(nested, nDepth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    QimKeyedCoder coder;
    if (!QimKeyedCoder::initForReadingWithData(text, &coder)) return 0;
    ReadEveryKey(coder, 0);

    Zbxxmx record = Zbxxmx::initWithCoder(coder);
    if (record.nDefaultarr.size() > coder.Count()) __builtin_trap();
    std::string again;
    if (!QimArchive(record, &again)) __builtin_trap();
    Zbxxmx back;
    if (!QimUnarchive(again, &back) || !(back == record)) __builtin_trap();

    TradeSiteHq site = TradeSiteHq::initWithCoder(coder);
    if (site.ntime != 0 || site.stime != 0 || site.bfindbest) __builtin_trap();
    if (!QimArchive(site, &again)) __builtin_trap();
    TradeSiteHq siteBack;
    if (!QimUnarchive(again, &siteBack) || !SameArchivedFields(siteBack, site)) __builtin_trap();
    return 0;
}
