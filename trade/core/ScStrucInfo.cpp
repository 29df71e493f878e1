#include "trade/core/ScStrucInfo.h"

namespace {

constexpr const char* kPrefix = "ScStrucInfo";

std::string Key(const char* pszField) {
    return std::string(kPrefix) + pszField;
}

#define SC_INT_FIELDS(X)                                                                      \
    X(setcode)                                                                                \
    X(ntype) X(nzhlb) X(nxsflag) X(nbz) X(ngzbz) X(nxsdw) X(nzsdw) X(nkcdw) X(nsbdw) X(nsbxx) \
        X(nsbsx)
#define SC_TEXT_FIELDS(X) X(zqdm) X(lbname) X(jldw) X(mcgz)

}  // namespace

platform::CValue ScStrucInfo::Encode() const {
    platform::CValue archive = platform::CValue::Dictionary();
#define SC_PUT_INT(f) archive.Set(Key(#f), platform::CValue::Integer(f));
    SC_INT_FIELDS(SC_PUT_INT)
#undef SC_PUT_INT
    archive.Set(Key("fyj"), platform::CValue::Single(fyj));
    archive.Set(Key("fqbj"), platform::CValue::Single(fqbj));
#define SC_PUT_TEXT(f) \
    if (f) archive.Set(Key(#f), platform::CValue::Text(*f));
    SC_TEXT_FIELDS(SC_PUT_TEXT)
#undef SC_PUT_TEXT
    return archive;
}

ScStrucInfo ScStrucInfo::Decode(const platform::CValue& archive) {
    ScStrucInfo info;
#define SC_GET_INT(f) info.f = static_cast<int32_t>(archive.Get(Key(#f)).AsInteger());
    SC_INT_FIELDS(SC_GET_INT)
#undef SC_GET_INT
    info.fyj = static_cast<float>(archive.Get(Key("fyj")).AsReal());
    info.fqbj = static_cast<float>(archive.Get(Key("fqbj")).AsReal());
#define SC_GET_TEXT(f) \
    if (const platform::CValue* p = archive.Find(Key(#f)); p != nullptr) info.f = p->AsText();
    SC_TEXT_FIELDS(SC_GET_TEXT)
#undef SC_GET_TEXT
    return info;
}
