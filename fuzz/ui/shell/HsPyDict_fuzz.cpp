// Arbitrary bytes as the pinyin dictionary file. The reader never fails on
// them; text that is no UTF-8 reads as nothing, and every entry of a
// dictionary it answers is a text under a key that starts with the integer
// value of a line's first field.
#include <cstdint>
#include <string_view>

#include "platform/TextConv.h"
#include "ui/shell/QimAppDelegate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > QimAppDelegate::kMaxHsPyBytes) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::CValue dict = QimAppDelegate::ReadHsPyDict(text);
    if (!platform::IsValidUtf8(text)) {
        if (!dict.IsNull()) __builtin_trap();
        return 0;
    }
    if (!dict.IsDictionary()) __builtin_trap();
    for (size_t i = 0; i < dict.Count(); ++i) {
        const std::string_view key = dict.KeyAt(i);
        if (key.empty() || !(key[0] == '-' || (key[0] >= '0' && key[0] <= '9'))) __builtin_trap();
        if (dict.ValueAt(i).Kind() != platform::ValueKind::kText) __builtin_trap();
    }
    return 0;
}
