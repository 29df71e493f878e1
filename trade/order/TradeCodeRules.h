// The market and the holder-account kind of a security code, from the code
// text alone: what the order form needs before the trading centre has said
// anything about the security. The trade core's market rules are consulted
// first; then fixed lists of exact codes and prefixes, in a fixed order, the
// first that applies deciding. The order form wraps both with the rules of
// its trade core (QimJyCoreV2::scinfos).
//
// Market numbers: 0 Shenzhen, 1 Shanghai, 2 Beijing. Account kinds, as the
// holder records name them: 0 "深A", 1 "沪A", 2 "深B", 3 "沪B", 12, 13 and 14
// the share-transfer accounts in yuan, Hong Kong and US dollars; -1 none.
// Codes are compared byte by byte; normally six digits.
//
// Pure functions of their arguments; any thread (the rules are read only).
//
// clang-format off
// Selector                          Function
// GetDomainFromCode:withsetcode:    GetDomainFromCode
// GetScNoZS_FromCode:withsetcode:   GetScNoZS_FromCode
// GetSetCodeFromZhlb:               GetSetCodeFromZhlb
// clang-format on
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "trade/core/ScStrucInfo.h"

// Account kinds of the holder records that the code rules answer.
constexpr int16_t kZhlbNone = -1;
constexpr int16_t kZhlbSzA = 0;
constexpr int16_t kZhlbShA = 1;
constexpr int16_t kZhlbSzB = 2;
constexpr int16_t kZhlbShB = 3;
constexpr int16_t kZhlbGzRmb = 12;
constexpr int16_t kZhlbGzHkd = 13;
constexpr int16_t kZhlbGzUsd = 14;

// The market of the code. nSetcode is the market the caller believes in, or
// -1; it picks the rule of the trade core and keeps a "120" code on
// Shenzhen or Shanghai, nothing more.
int32_t GetDomainFromCode(const std::vector<ScStrucInfoPtr>& rules, std::string_view code,
                          int32_t nSetcode);

// The account kind the code needs: the trade core's rule's kind when one
// covers (code, nSetcode), else by the code's market and first characters;
// kZhlbNone off Shenzhen and Shanghai.
int16_t GetScNoZS_FromCode(const std::vector<ScStrucInfoPtr>& rules, std::string_view code,
                           int32_t nSetcode);
// The market of an account kind: 0, 2 and 4 Shenzhen (0), 1, 3 and 5
// Shanghai (1), any other -1.
int32_t GetSetCodeFromZhlb(int32_t nZhlb);
