/*
 * Turns a DateSave record into a dictionary value and back, and takes the text out of a
 * notification. Three visitor templates hand out a key together with a reference to its field, and
 * both directions go through them, so writing and reading cannot disagree on a key. The record
 * type is a template parameter, so one list serves a const record on writing and a mutable one on
 * reading. The flag m_bcybedflag is in none of the lists and must be kept in step by hand in both
 * functions.
 */
#include "trade/order/WtHandOver.h"

#include <optional>
#include <string>

namespace {

// Every integer field of the hand-over, by name.
template <typename R, typename Fn>
void ForEachIndex(R& r, Fn&& fn) {
    fn("m_nkmslindex", r.m_nkmslindex);
    fn("m_nzqdmindex", r.m_nzqdmindex);
    fn("m_nxgsg_nameindex", r.m_nxgsg_nameindex);
    fn("m_nxgsg_sgjgindex", r.m_nxgsg_sgjgindex);
    fn("m_nxgsg_sgxxindex", r.m_nxgsg_sgxxindex);
    fn("m_nxgsg_msgsindex", r.m_nxgsg_msgsindex);
    fn("m_nxgsg_sgsxindex", r.m_nxgsg_sgsxindex);
    fn("m_nxgsg_zhlbindex", r.m_nxgsg_zhlbindex);
    fn("m_nxgsg_sclbindex", r.m_nxgsg_sclbindex);
    fn("m_nxgsg_zdksindex", r.m_nxgsg_zdksindex);
    fn("m_nxgsg_kcbxgsgedindex", r.m_nxgsg_kcbxgsgedindex);
    fn("m_nxgsg_jgxxindex", r.m_nxgsg_jgxxindex);
    fn("m_nxgsg_jgsxindex", r.m_nxgsg_jgsxindex);
    fn("m_nxgsg_xtparamindex", r.m_nxgsg_xtparamindex);
    fn("m_nxgsg_fxztindex", r.m_nxgsg_fxztindex);
    fn("m_nxgsg_fxrqindex", r.m_nxgsg_fxrqindex);
    fn("m_nxgsg_ksrqindex", r.m_nxgsg_ksrqindex);
    fn("m_nxgsg_zzrqindex", r.m_nxgsg_zzrqindex);
    fn("nzhlb", r.nzhlb);
}

// Every text field of the hand-over (none and "" alike), by name.
template <typename R, typename Fn>
void ForEachText(R& r, Fn&& fn) {
    fn("DBPHZ_xw", r.DBPHZ_xw);
    fn("DBPHZ_ptgddm", r.DBPHZ_ptgddm);
    fn("DBPHZ_zhlb", r.DBPHZ_zhlb);
    fn("DBPHZ_dfkhh", r.DBPHZ_dfkhh);
    fn("xwdm", r.xwdm);
}

// Kept apart from ForEachText because these members are plain strings with no "none" state, so
// they are written even when empty.
template <typename R, typename Fn>
void ForEachPlainText(R& r, Fn&& fn) {
    fn("xgsg_ed_sz", r.xgsg_ed_sz);
    fn("xgsg_ed_sh", r.xgsg_ed_sh);
    fn("xgsg_ed_shkcb", r.xgsg_ed_shkcb);
    fn("xgsg_ed_szcyb", r.xgsg_ed_szcyb);
    fn("strgddm", r.strgddm);
}

}  // namespace

platform::CValue WtSaveDateValue(const DateSave& record) {
    const DateSave& r = record;
    platform::CValue v = platform::CValue::Dictionary();
    ForEachIndex(r, [&](const char* pszKey, const int32_t& n) {
        v.Set(pszKey, platform::CValue::Integer(n));
    });
    // A text that is none writes no key and so reads back as none, while an empty text is written
    // and comes back empty.
    ForEachText(r, [&](const char* pszKey, const std::optional<std::string>& text) {
        if (text) v.Set(pszKey, platform::CValue::Text(*text));
    });
    ForEachPlainText(r, [&](const char* pszKey, const std::string& text) {
        v.Set(pszKey, platform::CValue::Text(text));
    });
    v.Set("m_bcybedflag", platform::CValue::Bool(r.m_bcybedflag));
    return v;
}

DateSave WtSaveDateFromValue(const platform::CValue& value) {
    DateSave r;
    // Anything but a dictionary gives a new record, with no field looked up.
    if (!value.IsDictionary()) return r;
    ForEachIndex(r, [&](const char* pszKey, int32_t& n) {
        const platform::CValue& e = value.Get(pszKey);
        if (e.Kind() == platform::ValueKind::kInteger) n = static_cast<int32_t>(e.AsInteger());
    });
    ForEachText(r, [&](const char* pszKey, std::optional<std::string>& text) {
        const platform::CValue& e = value.Get(pszKey);
        if (e.Kind() == platform::ValueKind::kText) text = e.AsText();
    });
    ForEachPlainText(r, [&](const char* pszKey, std::string& text) {
        const platform::CValue& e = value.Get(pszKey);
        if (e.Kind() == platform::ValueKind::kText) text = e.AsText();
    });
    const platform::CValue& flag = value.Get("m_bcybedflag");
    // The flag is written as a Bool and taken back only as one: an integer 1 under this key leaves
    // the field at its default.
    if (flag.Kind() == platform::ValueKind::kBool) r.m_bcybedflag = flag.AsInteger() != 0;
    return r;
}

std::string WtObjectText(const tk::CNotification& n) {
    // Data that is itself a text wins; the "OBJECT" entry is looked up only otherwise.
    if (n.data.Kind() == platform::ValueKind::kText) return n.data.AsText();
    const platform::CValue& v = n.data.Get("OBJECT");
    return v.Kind() == platform::ValueKind::kText ? v.AsText() : std::string();
}
