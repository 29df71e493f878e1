// The query catalogue: which request a query view sends for its query index,
// as one table (a row per query index with its broker and flag variants in
// the order they are tested), and the credit account's remapping of a page's
// trade type to its query index.
//
// A request is the function number and the fields in the order they are set
// on the data set; setting a field again replaces its earlier value, so a
// field appears once, at the place it was first set. The page marker 1207
// "P" comes first, then the query's fields, then the page's feature id in
// place of any 362 of the table. Function 0 means nothing is sent (an
// unlisted query index, or a variant that sends nothing).
//
// Variants of a row are tested in the table's order: of those that change
// the function number the first that matches wins; those that only add,
// replace or remove fields all apply when they match; a variant that sends
// nothing wins over everything.
//
// Everything here is a pure function of its arguments; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "trade/core/QimTC50ClientInfo.h"

namespace tradequery {

// Query indexes the other parts of the view name.
inline constexpr int32_t kQueryGddm = 2;
inline constexpr int32_t kQueryGddm2 = 148;
inline constexpr int32_t kQueryGfcx = 6;
inline constexpr int32_t kQueryGfcx2 = 146;
inline constexpr int32_t kQueryZjcx = 10;
inline constexpr int32_t kQueryXgsgzdks = 131;
inline constexpr int32_t kQueryYzzzls = 143;
inline constexpr int32_t kQueryXsgcx = 178;
inline constexpr int32_t kQueryXyzc = 214;
inline constexpr int32_t kQueryZhxx = 228;

// The page index and row window every caller of the sender passes.
inline constexpr int32_t kPageIndexBase = 1004;
inline constexpr int32_t kReqLines = 300;
inline constexpr int32_t kTotalLines = 15000;

// Field ids of the requests.
inline constexpr int32_t kFieldPageMarker = 1207;
inline constexpr int32_t kFieldFeatureId = 362;
inline constexpr int32_t kFieldHolder = 123;
inline constexpr int32_t kFieldAccountKind = 125;

// The view's state a request reads.
struct QueryInput {
    int32_t nIndex = 0;
    std::string qsjc;  // the edition's broker code
    JyHostType eHostType = JyHostType::kNormal;
    int32_t nStartDate = 0, nEndDate = 0;  // the bar's saved dates, yyyyMMdd
    int32_t nCurrency = 0;                 // the bar's nzjlsBZ
    int32_t nToday = 0;                    // yyyyMMdd
    bool bLscx = false;                    // IsLscxFlag
    bool bSell = false;                    // m_bbsflag
    bool bZhxxSecond = false;              // m_bzhxxcxflag
    int32_t nHzfx = 0;                     // m_nHZFX
    std::string dbpdfkhh;                  // m_strdbpdfkhh
    int32_t nZdhyTradeType = 0;            // m_nzdhy_tradetype
    std::string bankCode;                  // the bar's GetYhdm
    bool bSelYh = false;                   // the bar's IsSelYhflag
    std::string featureId;                 // menuFeatureID
    // Query 178: the holder account of kind nXsgcxZhlb for the host type's
    // credit flag, when the client has one.
    int32_t nXsgcxZhlb = 1;
    std::optional<std::string> xsgcxHolder;
};

struct QueryField {
    int32_t nField;
    std::string value;
    bool operator==(const QueryField&) const = default;
};

struct QueryRequest {
    uint16_t nFunction = 0;  // 0: nothing is sent
    // Query 178 with a holder account: the data set starts from the holder
    // code and account kind (Create5XCommon5) instead of the plain one.
    std::optional<std::string> beginHolder;
    int32_t nBeginZhlb = 0;
    std::vector<QueryField> fields;

    // The field's value; nullopt when the request has no such field.
    std::optional<std::string> Get(int32_t nField) const;
};

// The request of the input's query index (function 0 for none).
QueryRequest BuildQueryRequest(const QueryInput& in);

// The query index of a page's tag: the tag itself, except on a credit
// account (host type 1) where the page's trade type is remapped. *pbZeroDates
// is set when the bar's saved dates must be set to 0 (trade types 20, 21, 23).
int32_t QueryIndexFromTag(int32_t nTag, JyHostType eHostType, int32_t nTradeType,
                          std::string_view qsjc, bool* pbZeroDates);

// Whether the catalogue lists the query index.
bool IsCatalogued(int32_t nIndex);

}  // namespace tradequery
