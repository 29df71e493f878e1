/*
 * Converts a market rule to and from a keyed dictionary. Both directions walk the same two field
 * tables and handle the two floats by hand, so a field added to a table is written and read alike.
 */
#include "trade/core/ScStrucInfo.h"

namespace {

// Key("zqdm") gives "ScStrucInfozqdm". The table names are thus part of the stored form, and
// renaming one makes existing archives lose that field.
std::string Key(const char* pszField) {
    return std::string("ScStrucInfo") + pszField;
}

struct IntField {
    const char* pszName;
    int32_t ScStrucInfo::*pField;
};

// The twelve integers in declared order.
constexpr IntField kInts[] = {
    {"setcode", &ScStrucInfo::setcode}, {"ntype", &ScStrucInfo::ntype},
    {"nzhlb", &ScStrucInfo::nzhlb},     {"nxsflag", &ScStrucInfo::nxsflag},
    {"nbz", &ScStrucInfo::nbz},         {"ngzbz", &ScStrucInfo::ngzbz},
    {"nxsdw", &ScStrucInfo::nxsdw},     {"nzsdw", &ScStrucInfo::nzsdw},
    {"nkcdw", &ScStrucInfo::nkcdw},     {"nsbdw", &ScStrucInfo::nsbdw},
    {"nsbxx", &ScStrucInfo::nsbxx},     {"nsbsx", &ScStrucInfo::nsbsx},
};

struct TextField {
    const char* pszName;
    std::optional<std::string> ScStrucInfo::*pField;
};

constexpr TextField kTexts[] = {
    {"zqdm", &ScStrucInfo::zqdm},
    {"lbname", &ScStrucInfo::lbname},
    {"jldw", &ScStrucInfo::jldw},
    {"mcgz", &ScStrucInfo::mcgz},
};

}  // namespace

platform::CValue ScStrucInfo::Encode() const {
    platform::CValue archive = platform::CValue::Dictionary();
    for (const IntField& f : kInts)
        archive.Set(Key(f.pszName), platform::CValue::Integer(this->*f.pField));
    // The floats fit neither table, as each table's member pointer has one fixed type; a new float
    // needs a line here and in Decode.
    archive.Set(Key("fyj"), platform::CValue::Single(fyj));
    archive.Set(Key("fqbj"), platform::CValue::Single(fqbj));
    for (const TextField& f : kTexts) {
        // A null text is left out instead of stored as empty, which lets Decode tell the two
        // apart.
        if (const std::optional<std::string>& text = this->*f.pField)
            archive.Set(Key(f.pszName), platform::CValue::Text(*text));
    }
    return archive;
}

ScStrucInfo ScStrucInfo::Decode(const platform::CValue& archive) {
    ScStrucInfo info;
    for (const IntField& f : kInts)
        info.*f.pField = static_cast<int32_t>(archive.Get(Key(f.pszName)).AsInteger());
    info.fyj = static_cast<float>(archive.Get(Key("fyj")).AsReal());
    info.fqbj = static_cast<float>(archive.Get(Key("fqbj")).AsReal());
    for (const TextField& f : kTexts) {
        // Find is used because a missing key must leave the text null.
        if (const platform::CValue* p = archive.Find(Key(f.pszName)); p != nullptr)
            info.*f.pField = p->AsText();
    }
    return info;
}
