// Breeds of the quote hub: two generations of breed rules and the bond kind,
// each a table of tests tried in order (the first that holds decides), over
// the code tests the interface's own breed functions use.
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/TextConv.h"
#include "platform/ThreadCheck.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/BreedType.h"
#include "ui/util/NumberText.h"
#include "ui/util/QimQsCfg.h"

namespace {

using breedcode::At;
using breedcode::Begins;
using breedcode::IsOneOf;

constexpr char kNone[] = "NONE";

// One step of a market's rules; a null answer lets that rule set go on to
// the next step.
struct BreedRule {
    bool (*pfnHolds)(const char* c);
    const char* pszBreed3;
    const char* pszBreed2;
};

bool BeginsAny(const char* c, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes) {
        if (Begins(c, p)) return true;
    }
    return false;
}

bool OutsideShareNumbers(const char* c) {
    const int32_t nNumber = ReadLeadingDecimal32(c);
    return nNumber < 1000 || nNumber > 989999;
}

constexpr BreedRule kMarket0Rules[] = {
    {[](const char* c) { return At(c, 0) == '1' && IsOneOf(At(c, 1), "5678"); }, "JYSJJ", "JYSJJ"},
    {[](const char* c) { return At(c, 0) == '3' && At(c, 1) == '9'; }, "JYSZS", "JYSZS"},
    {[](const char* c) { return Begins(c, "131"); }, "ZQHG", "ZQHG"},
    {[](const char* c) { return Begins(c, "12"); }, "ABOTHER", "ABOTHER"},
    {[](const char* c) { return Begins(c, "30"); }, "CYB", "AGG"},
    {[](const char* c) { return Begins(c, "00"); }, "AGG", "AGG"},
    {[](const char* c) { return Begins(c, "20"); }, "BGG", "BGG"},
    {[](const char*) { return true; }, "ABOTHER", "ABOTHER"},
};

bool IsBlockIndex(const char* c, char c2) {
    return At(c, 0) == '8' && At(c, 1) == '8' && At(c, 2) == c2;
}

constexpr BreedRule kMarket1Rules[] = {
    // The older rules pass funds beginning "58" on (none of the index
    // steps can hold for them).
    {[](const char* c) { return At(c, 0) == '5' && At(c, 1) != '8'; }, "JYSJJ", "JYSJJ"},
    {[](const char* c) { return At(c, 0) == '5'; }, "JYSJJ", nullptr},
    {[](const char* c) { return IsBlockIndex(c, '0') && IsOneOf(At(c, 3), "34"); }, "HYBKZS",
     "HYBKZS"},
    {[](const char* c) { return IsBlockIndex(c, '0'); }, "BKZS", "BKZS"},
    {[](const char* c) { return IsBlockIndex(c, '1'); }, "HYBKZS", nullptr},
    {[](const char* c) { return Begins(c, "204"); }, "ZQHG", "ZQHG"},
    {[](const char* c) {
         return BeginsAny(c, {"11", "132"});
     },
     "ABOTHER", "ABOTHER"},
    {OutsideShareNumbers, "JYSZS", "JYSZS"},
    {[](const char* c) {
         return BeginsAny(c, {"688", "689", "787", "789"});
     },
     "KCB", "KCB"},
    {[](const char* c) {
         return BeginsAny(c, {"795", "796", "785", "706"});
     },
     "KCB", nullptr},
    {[](const char* c) { return At(c, 0) == '6'; }, "AGG", "AGG"},
    {[](const char* c) { return Begins(c, "900"); }, "BGG", "BGG"},
    {[](const char*) { return true; }, "ABOTHER", "ABOTHER"},
};

constexpr BreedRule kMarket2Rules[] = {
    {[](const char* c) { return Begins(c, "81"); }, "ABOTHER", kNone},
    {[](const char* c) {
         return BeginsAny(c, {"43", "83", "87"});
     },
     "BZAG", kNone},
    {[](const char*) { return true; }, "ABOTHER", kNone},
};

// The bond kind: one answer per step.
struct KindRule {
    bool (*pfnHolds)(const char* c);
    const char* pszKind;
};

constexpr KindRule kMarket0Kinds[] = {
    {[](const char* c) {
         return (At(c, 0) == '1' && IsOneOf(At(c, 1), "5678")) ||
                (At(c, 0) == '3' && At(c, 1) == '9');
     },
     kNone},
    {[](const char* c) { return Begins(c, "131"); }, "ZQHG"},
    {[](const char* c) { return Begins(c, "12"); }, "KZZ"},
    {[](const char* c) {
         return BeginsAny(c, {"30", "00", "300", "20"});
     },
     kNone},
    {[](const char* c) {
         return BeginsAny(c, {"10", "11", "13", "14", "19"});
     },
     "ZQOTHER"},
    {[](const char*) { return true; }, kNone},
};

constexpr KindRule kMarket1Kinds[] = {
    {[](const char* c) { return At(c, 0) == '5'; }, kNone},
    {[](const char* c) { return At(c, 0) == '8' && At(c, 1) == '8' && IsOneOf(At(c, 2), "01"); },
     kNone},
    {[](const char* c) { return Begins(c, "204"); }, "ZQHG"},
    {[](const char* c) {
         return BeginsAny(c, {"11", "132"});
     },
     "KZZ"},
    {OutsideShareNumbers, kNone},
    {[](const char* c) {
         return BeginsAny(c, {"688", "689", "787", "789", "795", "796", "785", "706"}) ||
                At(c, 0) == '6';
     },
     kNone},
    {[](const char* c) { return Begins(c, "900"); }, kNone},
    {[](const char* c) { return IsOneOf(At(c, 0), "01"); }, "ZQOTHER"},
    {[](const char*) { return true; }, kNone},
};

template <size_t N>
const char* FirstBreed(const BreedRule (&rules)[N], const char* c, bool bOlder) {
    for (const BreedRule& rule : rules) {
        const char* pszBreed = bOlder ? rule.pszBreed2 : rule.pszBreed3;
        if (pszBreed != nullptr && rule.pfnHolds(c)) return pszBreed;
    }
    return kNone;
}

template <size_t N>
const char* FirstKind(const KindRule (&rules)[N], const char* c) {
    for (const KindRule& rule : rules) {
        if (rule.pfnHolds(c)) return rule.pszKind;
    }
    return kNone;
}

// Whether the broker switches the index breed of markets 37 and 44 on; read
// each time, since the broker file may change while the program runs.
bool IndexBreedSwitchedOn() {
    const std::optional<std::string> value =
        QimQsCfg::sharedInstance().GetValue("HQ", "HQGGSUPGZZS", platform::TextEncoding::kUtf8);
    return value.has_value() && ReadLeadingDecimal32(value->c_str()) > 0;
}

bool IsIndexCode(const char* c) {
    return BeginsAny(c, {"899", "NQ"});
}

// Markets other than 0, 1 and 2, alike in both rule sets.
const char* OtherMarketBreed(int16_t nMarket, const char* c) {
    switch (nMarket) {
        case -1:
            return "ABOTHER";
        case 71:
            return "HKGG";
        case 37:
            return IsIndexCode(c) && IndexBreedSwitchedOn() ? "SBZS" : "SIMPLE";
        case 44:
            return IsIndexCode(c) && IndexBreedSwitchedOn() ? "SBZS" : "SBGG";
        case 69:
            return kNone;
        default:
            return CommonMarketBreed(nMarket, c);
    }
}

// Inlined into the three entries (one call per classified code).
[[gnu::always_inline]] inline const char* BreedOf(int16_t nMarket, const std::string& code,
                                                  bool bOlder) {
    const char* c = code.c_str();
    if (c[0] == '\0') return kNone;
    switch (nMarket) {
        case 0:
            return FirstBreed(kMarket0Rules, c, bOlder);
        case 1:
            return FirstBreed(kMarket1Rules, c, bOlder);
        case 2:
            return FirstBreed(kMarket2Rules, c, bOlder);
        default:
            return OtherMarketBreed(nMarket, c);
    }
}

}  // namespace

std::string_view QimCore::GetBreedTypeStr3(int16_t nSetcode,
                                           const std::optional<std::string>& code) {
    TK_CHECK_MAIN_THREAD({});
    return code ? BreedOf(nSetcode, *code, false) : kNone;
}

std::string_view QimCore::GetBreedTypeStr2(int16_t nSetcode,
                                           const std::optional<std::string>& code) {
    TK_CHECK_MAIN_THREAD({});
    return code ? BreedOf(nSetcode, *code, true) : kNone;
}

std::string_view QimCore::GetBreedTypeStr(int16_t nSetcode,
                                          const std::optional<std::string>& code) {
    TK_CHECK_MAIN_THREAD({});
    return GetBreedTypeStr2(nSetcode, code);
}

std::string_view QimCore::GetZqTypeStr4(int16_t nSetcode, const std::optional<std::string>& code) {
    TK_CHECK_MAIN_THREAD({});
    if (!code || code->empty()) return kNone;
    switch (nSetcode) {
        case 0:
            return FirstKind(kMarket0Kinds, code->c_str());
        case 1:
            return FirstKind(kMarket1Kinds, code->c_str());
        default:
            return kNone;
    }
}
