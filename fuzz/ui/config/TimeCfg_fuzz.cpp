// The trading-time reader over arbitrary bytes, with the season chosen by
// the first byte; then the selection of records and the archive of the
// list read back.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/config/timecfgInfo.h"
#include "ui/quote/QimKeyedCoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 18)) return 0;
    // The remainder keeps the cast within 0 to 2; a first byte of 8, for example, gives season 2.
    const timecfgInfo::Season season = static_cast<timecfgInfo::Season>(data[0] % 3);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    timecfgInfo info;
    info.setTimecfgs(std::make_shared<timecfgInfo::List>(timecfgInfo::ParseTimeCfg(text, season)));
    for (const std::shared_ptr<Timecfgmx>& pRecord : *info.timecfgs()) {
        // Any record the parser lets through must have at least two sections and two times.
        if (pRecord->secNum() < 2 || pRecord->timeArray().Count() < 2) __builtin_trap();
        // The code is built to match the record's own prefix: "60" gives "60000000", and a missing
        // prefix gives "000000". An earlier record may match as well, so the check asks for some
        // record, not for this one.
        const std::string code = pRecord->pzdm().value_or("") + "000000";
        const std::shared_ptr<Timecfgmx> pFound =
            info.FindTimecfg(pRecord->strjc().value_or(""), code);
        if (pFound == nullptr) __builtin_trap();
        pRecord->deepcopy();
    }

    QimKeyedCoder coder;
    info.encodeWithCoder(coder);
    std::string archive;
    // An archive that cannot be made is passed over, but one that was made must open again and
    // give the same number of records. Their contents are not compared.
    if (coder.archivedData(&archive)) {
        QimKeyedCoder reader;
        if (!QimKeyedCoder::initForReadingWithData(archive, &reader)) __builtin_trap();
        const timecfgInfo back = timecfgInfo::initWithCoder(reader);
        if (back.timecfgs() == nullptr || back.timecfgs()->size() != info.timecfgs()->size())
            __builtin_trap();
    }
    return 0;
}
