// Arbitrary texts read as keyed archives of the trading and host records:
// each record read from an archive must archive again, and that archive
// must read back to the same archive.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/config/HqParamInfo.h"
#include "ui/config/JyParamInfo.h"
#include "ui/config/StyleParams.h"
#include "ui/config/TradeSite.h"
#include "ui/config/VersionParam.h"
#include "ui/config/ZxLinkInfo.h"
#include "ui/quote/QimKeyedCoder.h"

namespace {

template <class T>
void ReadsBackTheSame(const QimKeyedCoder& coder) {
    T record = T::initWithCoder(coder);
    std::string first;
    if (!QimArchive(record, &first)) __builtin_trap();
    T back;
    if (!QimUnarchive(first, &back)) __builtin_trap();
    std::string second;
    if (!QimArchive(back, &second) || second != first) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    QimKeyedCoder coder;
    if (!QimKeyedCoder::initForReadingWithData(text, &coder)) return 0;
    ReadsBackTheSame<TradeSite>(coder);
    ReadsBackTheSame<HqParamInfo>(coder);
    ReadsBackTheSame<JyParamInfo>(coder);
    ReadsBackTheSame<ZxLinks>(coder);
    ReadsBackTheSame<ZxLinkInfo>(coder);
    ReadsBackTheSame<VersionParam>(coder);
    ReadsBackTheSame<StyleParams>(coder);
    if (HqParamInfo::initWithCoder(coder).njylockspan() < 1) __builtin_trap();
    return 0;
}
