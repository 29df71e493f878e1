/*
 * Turns the state of a query view into the function number and field list to send, driven by one
 * constant table. BuildQueryRequest looks up the row of the query index, gives up if a matching
 * variant forbids sending, and otherwise lets the matching variants rework a copy of the row's
 * function and fields. The surviving entries are then turned into text one by one, where a later
 * entry for the same field overwrites the earlier value. QueryIndexFromTag is a separate step that
 * yields the index to look up. The table is the only shared state and is not changed once built.
 */
#include "trade/query/TradeQueryCatalogue.h"

#include <algorithm>
#include <array>

namespace tradequery {
namespace {

// Where a field's value comes from.
enum class EValue : uint8_t {
    kText,         // the literal
    kDates,        // 126 and 127 from the bar's saved dates
    kToday,        // 126 and 127 both today
    kCurrency,     // 132 from the bar's currency
    kBank,         // the bar's bank code
    kCounterpart,  // the collateral transfer's counterpart customer
    kSide,         // "0" sell, "-1" buy
    kZdhy,         // the contract-extension trade type's query code
    kHzfx,         // "1" with a collateral-transfer direction, else "0"
};

// Conditions beside broker and host type.
enum EFlag : uint32_t {
    // These are bits, so one variant or field can ask for several at once; FlagsOf computes them
    // once per request.
    kNoFlag = 0,
    kLscx = 1u << 0,
    kHzfxSet = 1u << 1,
    kCounterpartSet = 1u << 2,
    kNoBank = 1u << 3,  // no bank code while the bar asks for one
    kSecondStep = 1u << 4,
};

// One entry of a row: which field to set, how its text is found, and when. With nWhen left at 0
// the entry always applies. pszText is read for kText alone.
struct Field {
    int32_t nField;
    EValue eValue = EValue::kText;
    const char* pszText = "";
    uint32_t nWhen = kNoFlag;  // set only when these flags hold
};

// The pointer is kept, not the text, so psz must outlive the table; string literals do.
Field T(int32_t nField, const char* psz) {
    return {nField, EValue::kText, psz};
}
// The 0 is a placeholder: a date entry has no single id, and SetField writes both 126 and 127 for
// it.
const Field kD{0, EValue::kDates};
// The same pair, but left out of the request altogether unless bLscx is set.
const Field kDLscx{0, EValue::kDates, "", kLscx};
const Field kToday{0, EValue::kToday};
const Field kBz{132, EValue::kCurrency};

// How a matching variant treats the fields gathered so far: append to them, replace them all,
// remove some by id, or send no request.
enum class EChange : uint8_t { kAlso, kOnly, kWithout, kNothing };

// A variant applies when its broker, host and flag conditions all hold. nFunction 0 marks a
// variant that changes fields only; such variants do not compete with each other, while those with
// a function number do.
struct Variant {
    const char* pszBrokers = nullptr;  // space-separated codes; null: any broker
    int32_t nHost = -1;                // -1: any host type
    uint32_t nSet = kNoFlag, nClear = kNoFlag;
    uint16_t nFunction = 0;  // 0: the function stays
    EChange eChange = EChange::kAlso;
    std::vector<Field> fields;  // kWithout: the field ids only
};

// The helpers from here to Without leave both flag conditions empty; a variant that depends on
// flags is written out with braces in the table.
Variant Also(const char* pszBrokers, std::vector<Field> fields, int32_t nHost = -1) {
    return {pszBrokers, nHost, kNoFlag, kNoFlag, 0, EChange::kAlso, std::move(fields)};
}
Variant Fn(const char* pszBrokers, uint16_t nFunction, std::vector<Field> also = {},
           int32_t nHost = -1) {
    return {pszBrokers, nHost, kNoFlag, kNoFlag, nFunction, EChange::kAlso, std::move(also)};
}
// The row's own fields are dropped, so anything still wanted must be listed again, as the BRKB
// variant of index 100 does with its dates.
Variant FnOnly(const char* pszBrokers, uint16_t nFunction, std::vector<Field> fields) {
    return {pszBrokers, -1, kNoFlag, kNoFlag, nFunction, EChange::kOnly, std::move(fields)};
}
// Only nField of each entry is read, so the text given with an id is irrelevant. A date entry such
// as kD would carry id 0 here and remove nothing; name 126 or 127 instead.
Variant Without(const char* pszBrokers, std::vector<Field> ids, uint16_t nFunction = 0) {
    return {pszBrokers, -1, kNoFlag, kNoFlag, nFunction, EChange::kWithout, std::move(ids)};
}

struct Row {
    std::vector<int32_t> indexes;
    uint16_t nFunction;
    std::vector<Field> fields;
    std::vector<Variant> variants;
};

const Field k126Zero = T(126, "0"), k127Zero = T(127, "0");
const Field kFzgl = T(362, "CHROM,XYFZGL");
const Field kBdzq = T(362, "PC.Credit.xybdzq");
const Field kIpoLbcx = T(362, "PC.Credit.IpoLbcx");

// clang-format off
const std::vector<Row>& Catalogue() {
    // Built on the first call and kept for the whole run. The order of variants matters: for index
    // 111 and BRKF with both a direction and a counterpart, 3244 is met first, so the 3242 variant
    // is skipped together with its field 298. With neither, nothing is sent. A field may be listed
    // twice on purpose: index 143 sets 132 to "-1", and BRKC's added currency entry then
    // overwrites it.
    static const std::vector<Row> s_rows = {
        {{2, 148}, 1122, {T(361, "1,KCB,GZ,CYBXG,BJS,#0300000100#,")}, {}},
        {{6, 146}, 1114, {}, {}},
        {{10}, 104, {T(132, "-1")},
         {Also("BRKC", {T(113, "2")}),
          Also("BRKF", {T(1228, "2"), T(362, "CHROM,XYZJGF")}, 1)}},
        {{57}, 1104, {kD}, {}},
        {{58}, 1110, {kD}, {}},
        {{59}, 1138, {}, {}},
        {{60}, 1118, {kBz, kD},
         {Also("BRKF", {T(362, "CHROM,XYCX")}, 1),
          Fn("BRKB", 514, {T(1286, ""), T(1287, "1"), T(1288, "300"), T(1289, "900000"),
                           T(1207, "")}, 0)}},
        {{61}, 1116, {kD}, {Also("BRKD", {T(234, "0")})}},
        {{100}, 1340, {kD}, {FnOnly("BRKB", 1156, {kToday, kIpoLbcx})}},
        {{102, 183}, 3200, {}, {Also("BRKA", {T(130, "0")})}},
        {{103}, 3274, {kD}, {Fn("BRKH BRKD BRKJ BRKI", 3204), Also("BRKF", {T(130, "0")})}},
        {{104}, 3276, {kD}, {Also("BRKF", {T(130, "0")})}},
        {{105}, 3210, {T(132, "-1")}, {}},
        {{106}, 3216, {kD}, {FnOnly("BRKM", 1114, {}), Also("BRKF", {T(130, "74")})}},
        {{107}, 3220, {kD}, {}},
        {{108}, 1126, {kD}, {}},
        {{109}, 3232, {kD, T(130, "70")},
         {Without("BRKM", {T(130, "")}, 3226), Without("BRKH BRKI BRKD", {T(130, "")}, 3202),
          Without("BRKF", {T(130, "")})}},
        {{110}, 3204, {k126Zero, k127Zero},
         {Fn("BRKM", 3226), Fn("BRKJ", 3234), Fn("BRKG BRKE", 3248), Fn("BRKD BRKN BRKB", 1114),
          Fn("BRKF", 1230), Also("BRKH BRKA", {T(130, "76")}),
          Without("BRKG", {k126Zero, k127Zero})}},
        {{111}, 3240, {{166, EValue::kHzfx}},
         {Fn("BRKC", 3202, {T(130, "74")}),
          {"BRKF", -1, kHzfxSet, kNoFlag, 3244, EChange::kAlso, {}},
          {"BRKF", -1, kCounterpartSet, kNoFlag, 3242, EChange::kAlso, {{298, EValue::kCounterpart}}},
          {"BRKF", -1, kNoFlag, kHzfxSet | kCounterpartSet, 0, EChange::kNothing, {}}}},
        {{112}, 3204, {k126Zero, k127Zero},
         {Fn("BRKM", 3226), Fn("BRKJ BRKB BRKG BRKE", 3234),
          Also("BRKH BRKD BRKA BRKF", {T(130, "71")}), Without("BRKG", {k126Zero, k127Zero})}},
        {{114}, 3204, {k126Zero, k127Zero},
         {Fn("BRKM", 3226), Fn("BRKJ", 3234), Fn("BRKF", 1230), Fn("BRKD BRKE", 3238),
          Also("BRKH BRKD", {T(130, "71")}), Also("BRKA", {T(130, "73")}),
          Also("BRKB", {T(113, "2")})}},
        {{122}, 1370, {kD}, {Fn("BRKF", 1372), Also("BRKD", {T(234, "0")})}},
        {{124}, 1156, {kToday},
         {FnOnly("BRKB", 1340, {}), Also("BRKA", {T(234, "0")}), Also("BRKF", {T(113, "1")})}},
        {{131}, 1340, {}, {FnOnly("BRKB", 1156, {kToday, kIpoLbcx})}},
        {{134}, 1548, {T(362, "PC.Stock.Drcjcx_kcb")}, {}},
        {{136}, 1550, {kD}, {}},
        {{137}, 1546, {T(362, "PC.Stock.Lswtcx_kcb"), kD}, {}},
        {{142}, 1120, {kBz, kD}, {}},
        {{143}, 902, {T(1207, "0"), kD, {1101, EValue::kBank}, T(132, "-1")},
         {Fn("BRKB", 952, {}, 0), Also("BRKC", {kBz}),
          {nullptr, -1, kNoBank, kNoFlag, 0, EChange::kNothing, {}}}},
        {{144}, 1132, {kBz, kD}, {}},
        {{145}, 1176, {T(132, "-1")}, {Fn("BRKH", 104)}},
        {{151}, 3286, {}, {}},
        {{156}, 3216, {T(130, "70"), kD, kBdzq}, {Also("BRKE", {T(130, "0")})}},
        {{157}, 3216, {T(130, "69"), kD, kBdzq}, {}},
        {{162}, 1174, {}, {}},
        {{164}, 3316, {T(113, "0"), kDLscx}, {FnOnly("BRKG", 3204, {T(113, "3")})}},
        {{165}, 3316, {T(113, "1")}, {}},
        {{167}, 3318, {T(113, "3")}, {}},
        {{171}, 1564, {T(362, "PC.Stock.drcjcx_cybph")}, {}},
        {{172}, 1566, {kD}, {}},
        {{173}, 1562, {T(362, "PC.Stock.lswtcx_cybph"), kD}, {}},
        {{174}, 3214, {}, {}},
        {{175}, 3204, {T(130, "0"), T(362, "PC.Credit.xyhycx")}, {}},
        {{176}, 3206, {T(130, "0"), kD}, {}},
        {{177}, 3208, {}, {Also("BRKA", {T(130, "0")})}},
        {{kQueryXsgcx}, 1418, {}, {}},
        {{181}, 3212, {}, {}},
        {{192}, 1184, {kD}, {}},
        {{193}, 3318, {T(113, "3")},
         {FnOnly("BRKG", 3204, {T(113, "3")}),
          FnOnly("BRKF", 3324, {T(113, "0"), T(362, "CHROM,XYHYZQ"), kDLscx})}},
        {{194}, 1376, {kToday}, {}},
        {{195}, 3204, {{130, EValue::kZdhy}}, {}},
        {{197}, 3284, {}, {}},
        {{198}, 3228, {T(130, "0")}, {}},
        {{211}, 1108, {T(113, "1")}, {Also("BRKO", {T(113, "")}), Also("BRKB", {T(113, "")}, 1)}},
        {{212}, 1424, {T(362, "PC.Stock.GZZHXXCX")}, {}},
        {{213}, 1426, {T(362, "PC.Stock.GZDMCX")}, {}},
        {{214, 234}, 3218, {}, {Also("BRKF", {T(1217, "CHROM,XYFZGL")})}},
        {{215}, 3256, {}, {}},
        {{216}, 3260, {kD}, {Also("BRKF", {T(1217, "CHROM,XYDBP")})}},
        {{217}, 3276, {T(113, "1"), T(362, "CHROM,XYRQ")}, {}},
        {{220}, 1408, {T(113, "99"), T(130, "99")},
         {{"BRKL BRKE", -1, kNoFlag, kNoFlag, 0, EChange::kOnly, {}}}},
        {{221}, 1404, {T(113, "100"), T(130, "100"), {125, EValue::kSide}, T(123, "")}, {}},
        {{222}, 1726, {kD}, {}},
        {{223}, 1730, {kD, T(362, "PC.Stock.GzIpoXJJG_bjs")}, {}},
        {{224}, 1728, {}, {}},
        {{225}, 1398, {kD, T(362, "PC.Stock.GzIpoXJcx")}, {}},
        {{226}, 3274, {T(113, "1")}, {Also("BRKF", {kFzgl})}},
        {{227}, 3276, {T(113, "1")}, {Also("BRKF", {kFzgl})}},
        {{kQueryZhxx}, 3218, {},
         {{nullptr, -1, kSecondStep, kNoFlag, 3262, EChange::kAlso, {}}, Also("BRKF", {kFzgl})}},
        {{229}, 3326, {T(113, "1"), T(362, "CHROM,XYHYZQ"), kDLscx}, {}},
        {{230}, 140, {T(1217, "HYZQCXZG")}, {}},
        {{231}, 1370, {}, {}},
        {{232}, 1380, {}, {}},
        {{233, 235}, 3258, {}, {Also("BRKF", {T(1217, "CHROM,XYFZGL")})}},
        {{236}, 122, {kBz, kDLscx}, {}},
    };
    return s_rows;
}
// clang-format on

const Row* FindRow(int32_t nIndex) {
    // The pointer returned leads into the static table, so it stays valid; an index should stand
    // in one row only, as the first row found wins.
    for (const Row& row : Catalogue()) {
        if (std::find(row.indexes.begin(), row.indexes.end(), nIndex) != row.indexes.end())
            return &row;
    }
    return nullptr;
}

// Whole codes are compared, not prefixes. An empty broker code matches only variants open to any
// broker.
bool NamesBroker(const char* pszBrokers, std::string_view qsjc) {
    if (pszBrokers == nullptr) return true;
    if (qsjc.empty()) return false;
    std::string_view list(pszBrokers);
    while (!list.empty()) {
        const size_t nSpace = list.find(' ');
        // For the last code nSpace is npos, and substr then takes the rest of the list.
        if (list.substr(0, nSpace) == qsjc) return true;
        if (nSpace == std::string_view::npos) break;
        list.remove_prefix(nSpace + 1);
    }
    return false;
}

uint32_t FlagsOf(const QueryInput& in) {
    uint32_t n = kNoFlag;
    if (in.bLscx) n |= kLscx;
    if (in.nHzfx != 0) n |= kHzfxSet;
    if (!in.dbpdfkhh.empty()) n |= kCounterpartSet;
    // Both conditions are needed: an empty bank code alone does not stop index 143, which then
    // sends 1101 as an empty text.
    if (in.bankCode.empty() && in.bSelYh) n |= kNoBank;
    if (in.bZhxxSecond) n |= kSecondStep;
    return n;
}

// Every bit of nSet must be present and every bit of nClear absent, so a single bit of nClear is
// enough to rule the variant out.
bool Matches(const Variant& v, const QueryInput& in, uint32_t nFlags) {
    return NamesBroker(v.pszBrokers, in.qsjc) &&
           (v.nHost < 0 || v.nHost == static_cast<int32_t>(in.eHostType)) &&
           (nFlags & v.nSet) == v.nSet && (nFlags & v.nClear) == 0;
}

// The ids a field entry sets (the date pairs set two).
std::array<int32_t, 2> IdsOf(const Field& f) {
    if (f.eValue == EValue::kDates || f.eValue == EValue::kToday) return {126, 127};
    // The -1 fills the unused second place and equals no field id in the table.
    return {f.nField, -1};
}

// Used for field 130 of index 195. Types 20, 21 and 23 give the same codes that some brokers'
// variants of indexes 110, 112 and 114 set directly; an unlisted type gives "0".
const char* ZdhyCode(int32_t nTradeType) {
    switch (nTradeType) {
        case 20:
            return "76";
        case 21:
            return "71";
        case 22:
            return "75";
        case 23:
            return "73";
        default:
            return "0";
    }
}

// Overwriting in place keeps the field's first position, so the order of the request depends on
// first use and not on the last value.
void Set(QueryRequest* pRequest, int32_t nField, std::string value) {
    for (QueryField& f : pRequest->fields) {
        if (f.nField == nField) {
            f.value = std::move(value);
            return;
        }
    }
    pRequest->fields.push_back({nField, std::move(value)});
}

void SetField(QueryRequest* pRequest, const Field& f, const QueryInput& in) {
    switch (f.eValue) {
        case EValue::kText:
            Set(pRequest, f.nField, f.pszText);
            break;
        case EValue::kDates:
            // The dates are written as plain integers, so a saved date of 0 goes out as "0".
            Set(pRequest, 126, std::to_string(in.nStartDate));
            Set(pRequest, 127, std::to_string(in.nEndDate));
            break;
        case EValue::kToday:
            Set(pRequest, 126, std::to_string(in.nToday));
            Set(pRequest, 127, std::to_string(in.nToday));
            break;
        case EValue::kCurrency:
            Set(pRequest, f.nField, std::to_string(in.nCurrency));
            break;
        case EValue::kBank:
            Set(pRequest, f.nField, in.bankCode);
            break;
        case EValue::kCounterpart:
            Set(pRequest, f.nField, in.dbpdfkhh);
            break;
        case EValue::kSide:
            Set(pRequest, f.nField, in.bSell ? "0" : "-1");
            break;
        case EValue::kZdhy:
            Set(pRequest, f.nField, ZdhyCode(in.nZdhyTradeType));
            break;
        case EValue::kHzfx:
            Set(pRequest, f.nField, in.nHzfx != 0 ? "1" : "0");
            break;
    }
}

}  // namespace

// An empty string means the field is sent without text, which differs from nullopt, where the
// field is absent.
std::optional<std::string> QueryRequest::Get(int32_t nField) const {
    for (const QueryField& f : fields)
        if (f.nField == nField) return f.value;
    return std::nullopt;
}

bool IsCatalogued(int32_t nIndex) {
    return FindRow(nIndex) != nullptr;
}

QueryRequest BuildQueryRequest(const QueryInput& in) {
    QueryRequest request;
    const Row* pRow = FindRow(in.nIndex);
    if (pRow == nullptr) return request;
    const uint32_t nFlags = FlagsOf(in);
    // This pass must come before the one that applies variants, because a forbidding variant can
    // stand last in its row, as for 111 and 143. The request returned is still empty, with
    // function 0.
    for (const Variant& v : pRow->variants) {
        if (v.eChange == EChange::kNothing && Matches(v, in, nFlags)) return request;
    }
    uint16_t nFunction = pRow->nFunction;
    // A copy, since the variants edit the list and the table is shared by all later requests.
    std::vector<Field> fields = pRow->fields;
    bool bFunctionChosen = false;
    for (const Variant& v : pRow->variants) {
        if (!Matches(v, in, nFlags)) continue;
        if (v.nFunction != 0) {
            // The whole variant is skipped, its field changes included, once another has set the
            // function.
            if (bFunctionChosen) continue;
            bFunctionChosen = true;
            nFunction = v.nFunction;
        }
        switch (v.eChange) {
            case EChange::kAlso:
                fields.insert(fields.end(), v.fields.begin(), v.fields.end());
                break;
            case EChange::kOnly:
                // Also discards what earlier variants appended; later ones can still add to the
                // new list.
                fields = v.fields;
                break;
            case EChange::kWithout:
                for (const Field& gone : v.fields) {
                    // Removing either date id drops the whole pair. Traced for index 109 and BRKM:
                    // the list starts as dates and 130, the function becomes 3226 and 130 goes,
                    // leaving "P", 126 and 127 before any feature id.
                    std::erase_if(fields, [&](const Field& f) {
                        const auto ids = IdsOf(f);
                        return ids[0] == gone.nField || ids[1] == gone.nField;
                    });
                }
                break;
            case EChange::kNothing:
                break;
        }
    }
    request.nFunction = nFunction;
    if (in.nIndex == kQueryXsgcx) {
        // The new-share quota: from the holder account of the kind when the
        // client has one, else an empty holder with the kind.
        if (in.xsgcxHolder) {
            // The holder and kind travel outside the field list here, so 123 and 125 are not set
            // as fields.
            request.beginHolder = in.xsgcxHolder;
            request.nBeginZhlb = in.nXsgcxZhlb;
        } else {
            // Set ahead of the page marker, so these two fields lead the list in this case.
            Set(&request, kFieldHolder, "");
            Set(&request, kFieldAccountKind, std::to_string(in.nXsgcxZhlb));
        }
    }
    // Must precede the table's fields, because some rows replace it: index 143 turns "P" into "0",
    // which keeps the first place.
    Set(&request, kFieldPageMarker, "P");
    for (const Field& f : fields) {
        if ((nFlags & f.nWhen) == f.nWhen) SetField(&request, f, in);
    }
    // Runs after the table so that the page's id wins over a 362 from the row; when it is empty,
    // the row's value stays.
    if (!in.featureId.empty()) Set(&request, kFieldFeatureId, in.featureId);
    return request;
}

int32_t QueryIndexFromTag(int32_t nTag, JyHostType eHostType, int32_t nTradeType,
                          std::string_view qsjc, bool* pbZeroDates) {
    // Reset before any return, so the caller never reads a stale flag.
    if (pbZeroDates != nullptr) *pbZeroDates = false;
    if (eHostType != JyHostType::kCredit) return nTag;
    struct Remap {
        int32_t nTradeType, nIndex;
        bool bZeroDates;
    };
    static constexpr Remap kRemaps[] = {
        {2, 157, false},  {3, 109, false},  {8, 111, false},  {9, 102, false},  {10, 105, false},
        {11, 121, false}, {12, 103, false}, {13, 104, false}, {14, 107, false}, {15, 108, false},
        {20, 110, true},  {21, 112, true},  {23, 114, true},  {30, 165, false},
    };
    // Kept out of the remap list because the result depends on the broker as well.
    if (nTradeType == 29) return qsjc == "BRKB" ? 167 : 164;
    for (const Remap& r : kRemaps) {
        if (r.nTradeType != nTradeType) continue;
        // The dates themselves are not touched here; the caller has to zero them before building
        // the request. Type 20, for example, gives index 110 and true.
        if (pbZeroDates != nullptr) *pbZeroDates = r.bZeroDates;
        return r.nIndex;
    }
    // A credit trade type without a remap, such as 22, keeps the page's own tag.
    return nTag;
}

}  // namespace tradequery
