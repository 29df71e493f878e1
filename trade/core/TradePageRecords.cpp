/*
 * Archives bank account entries through two key tables shared by Encode and Decode, and supplies
 * the local date with which a page's date range starts.
 */
#include "trade/core/TradePageRecords.h"

#include <ctime>

#include "platform/ui/RunLoop.h"

namespace {

struct TextKey {
    const char* pszKey;
    std::optional<std::string> Yhxxmx::*pField;
};
// The keys are written out because they do not all follow the field names: nzrmmflag is stored as
// "Yhxxmxzrmm". Changing one cuts off entries already archived.
constexpr TextKey kTexts[] = {{"Yhxxmxyhdm", &Yhxxmx::yhdm},
                              {"Yhxxmxyhmc", &Yhxxmx::yhmc},
                              {"Yhxxmxyhzh", &Yhxxmx::yhzh},
                              {"Yhxxmxzjzh", &Yhxxmx::zjzh}};

struct IntKey {
    const char* pszKey;
    int32_t Yhxxmx::*pField;
};
constexpr IntKey kInts[] = {{"Yhxxmxbz", &Yhxxmx::nbz},
                            {"Yhxxmxzrmm", &Yhxxmx::nzrmmflag},
                            {"Yhxxmxzcmm", &Yhxxmx::nzcmmflag},
                            {"Yhxxmxyhyemm", &Yhxxmx::nyemmflag}};

}  // namespace

int32_t JyToday() {
    const std::time_t now = static_cast<std::time_t>(tk::CRunLoop::Main().Clock().WallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124, 2 and 5 give 20240305. Such numbers
    // compare in date order.
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::string Yhxxmx::GetBzStr() const {
    if (nbz == 1) return "美元";
    if (nbz == 2) return "港币";
    // Covers 0, the default, and also any unknown number.
    return "人民币";
}

platform::CValue Yhxxmx::Encode() const {
    platform::CValue archive = platform::CValue::Dictionary();
    for (const TextKey& k : kTexts) {
        // Null texts get no key, so they come back as null and not as empty.
        if (const std::optional<std::string>& text = this->*k.pField)
            archive.Set(k.pszKey, platform::CValue::Text(*text));
    }
    for (const IntKey& k : kInts)
        archive.Set(k.pszKey, platform::CValue::Integer(this->*k.pField));
    return archive;
}

Yhxxmx Yhxxmx::Decode(const platform::CValue& archive) {
    Yhxxmx entry;
    for (const TextKey& k : kTexts) {
        if (const platform::CValue* p = archive.Find(k.pszKey)) entry.*k.pField = p->AsText();
    }
    for (const IntKey& k : kInts)
        entry.*k.pField = static_cast<int32_t>(archive.Get(k.pszKey).AsInteger());
    return entry;
}

// The end date copies the start date instead of reading the clock again, so both agree even at
// midnight. This relies on nStartDate being declared first.
DateSave::DateSave() : nStartDate(JyToday()), nEndDate(nStartDate) {}
