// Feature ids of the order form's requests (field 362): the feature of a
// form's kind, the broker rule that empties it, and the three ways a request
// fills the field. A feature id is a platform ("PC" or "MAC"), a point and
// a feature; a page's menu item may give a complete one (menuFeatureID),
// which then wins over the computed one.
//
// Pure functions of their inputs; any thread. The order form wraps them
// with its own fields.
//
// clang-format off
// Selector              Function
// GetFeatureID          GetFeatureID
// IsQsFeatureIDNULL     IsQsFeatureIDNULL
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the feature id depends on, as the form holds it.
struct TradeFeatureInputs {
    int32_t tradeTypes = 0;          // the form's trade type
    int32_t ntag = 0;                // the form's tag
    int32_t m_nhostype = 0;          // 1 credit account, anything else ordinary
    std::string_view m_qsjc;         // broker code of the user settings
    std::string_view menuFeatureID;  // complete id from the menu item, may be empty
    bool bPcKcbMode = false;         // the form's IsPcKcbMode: "PC" instead of "MAC"
};

// The feature of the form's kind, without platform ("Stock.Buy", ...).
std::string_view GetFeatureID(int32_t nTradeType, int32_t nTag, int32_t nHostType);

// True when a request that would carry menuFeatureID must carry an empty
// field 362 instead: broker BRKE, ordinary account, tag 0, 1, 60 or 61.
bool IsQsFeatureIDNULL(std::string_view qsjc, int32_t nHostType, int32_t nTag);

// "PC.<feature>" or "MAC.<feature>".
std::string FeatureIdWithPlatform(bool bPcKcbMode, std::string_view feature);

// Field 362 of the form's queries and of requests 155, 158 and 168 (rule A):
// menuFeatureID, or "" when IsQsFeatureIDNULL; without menuFeatureID the
// platform joined to GetFeatureID.
std::string FeatureField362A(const TradeFeatureInputs& in);
// Field 362 of the main send (rule B): menuFeatureID without the broker
// test; else the platform joined to featureid; none when both are empty.
std::optional<std::string> FeatureField362B(const TradeFeatureInputs& in,
                                            std::string_view featureid);
// Rule C: as rule A with featureid in place of GetFeatureID (joined even
// when empty).
std::string FeatureField362C(const TradeFeatureInputs& in, std::string_view featureid);
