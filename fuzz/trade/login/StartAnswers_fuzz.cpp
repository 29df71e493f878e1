// Arbitrary bytes as a session-start answer: the first byte picks the reader
// (base data, either code table, file information, file part), the rest is
// the body. The readers must stay inside the body, take only records that
// fit, and accept a file part only when its stated length lies within it.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "trade/login/QimTradeLoginHqAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> body(data + 1, size - 1);
    std::vector<StockInfoKey> keys;
    switch (data[0] % 5) {
        case 0:
            (void)qimlogin::ReadBaseData(body);
            break;
        case 1: {
            const int32_t nCount = qimlogin::ReadCodeTable2(body, &keys);
            if (keys.size() > static_cast<size_t>(nCount < 0 ? 0 : nCount)) abort();
            if (!keys.empty() && 8 + keys.size() * qimlogin::kCodeRecord > body.size()) abort();
            for (const StockInfoKey& k : keys)
                (void)qimlogin::StockInfoKeyValue(k);
            break;
        }
        case 2: {
            const int32_t nCount = qimlogin::ReadCodeTable3(body, &keys);
            if (keys.size() > static_cast<size_t>(nCount < 0 ? 0 : nCount)) abort();
            if (!keys.empty() && 6 + keys.size() * qimlogin::kSfCodeRecord > body.size()) abort();
            for (const StockInfoKey& k : keys)
                if (qimlogin::StockInfoKeyFrom(qimlogin::StockInfoKeyValue(k)).gpcode != k.gpcode)
                    abort();
            break;
        }
        case 3: {
            const qimlogin::FileInfoAnswer a = qimlogin::ReadFileInfo(body);
            if (body.size() > 9 && a.strDigest.size() > body.size() - 9) abort();
            break;
        }
        default: {
            const qimlogin::FilePartAnswer a = qimlogin::ReadFilePart(body);
            if (a.bOk && a.bytes.size() + 8 > body.size()) abort();
            break;
        }
    }
    return 0;
}
