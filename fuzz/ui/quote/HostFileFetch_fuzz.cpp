// Arbitrary bytes as the answers of one host file's fetch: a 4629 body
// starts it (its length, capped so that a run stays small), then records of
// a 16-bit length and a 4631 body are taken in turn. Whatever the bodies
// say, the bytes taken plus the bytes still due never differ from the
// length, nothing is taken beyond it, and a finished fetch holds it whole.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "ui/quote/QimHostFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t nAt = 0;
    auto next = [&](std::span<const uint8_t>* pBody) {
        if (size - nAt < 2) return false;
        const size_t n = std::min<size_t>(data[nAt] | size_t{data[nAt + 1]} << 8, size - nAt - 2);
        *pBody = std::span<const uint8_t>(data + nAt + 2, n);
        nAt += 2 + n;
        return true;
    };
    std::span<const uint8_t> body;
    if (!next(&body)) return 0;
    qimhostfile::FileInfoAnswer info = qimhostfile::ReadFileInfo(body);
    if (info.nLength > 1 << 20) info.nLength = 1 << 20;
    qimhostfile::CHostFileFetch fetch;
    if (!fetch.Start(info.nLength)) {
        if (info.nLength > 0 && info.nLength <= qimhostfile::kFileLenMax) abort();
        return 0;
    }
    const size_t nTotal = static_cast<size_t>(info.nLength);
    while (next(&body)) {
        if (fetch.Want() == 0 || fetch.Want() > qimhostfile::kFilePartMax) abort();
        const auto eStep = fetch.Take(body);
        if (fetch.Data().size() + fetch.Left() > nTotal) abort();
        if (eStep == qimhostfile::CHostFileFetch::EStep::kDone) {
            if (fetch.Data().size() != nTotal || fetch.Active()) abort();
            return 0;
        }
        if (eStep != qimhostfile::CHostFileFetch::EStep::kMore) {
            if (fetch.Active() || !fetch.Data().empty()) abort();
            return 0;
        }
        if (fetch.Data().size() + fetch.Left() != nTotal) abort();
    }
    return 0;
}
