#include "ui/config/ArchivedLists.h"

bool CoderOfArchiveEntry(const platform::CValue& entry, QimKeyedCoder* pCoder) {
    if (!entry.IsDictionary()) return false;
    // The coder reads nested archives by key, so the entry goes under one.
    constexpr char kEntryKey[] = "entry";
    QimKeyedCoder holder;
    holder.encodeObject(entry, kEntryKey);
    return holder.decodeCoderForKey(kEntryKey, pCoder);
}
