// Tradeccf: the trade rule configuration an order form makes (one per
// form): company-code lists and the pledge-code prefixes.
//
// clang-format off
// Selector                      Method
// loadTradeccf                  loadTradeccf
// Islcgsdm:, IsExceptLcgsdm:    Islcgsdm, IsExceptLcgsdm
// IsZyckgpdm:, GetGsType:       IsZyckgpdm, GetGsType
// clang-format on
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Tradeccf {
    bool bweaktip = false;
    int32_t nszgzdw = 0;
    int32_t nshgzdw = 1;
    bool m_bjjzndtex = true;
    int32_t nLSWTJGTS = 31;
    int32_t m_bAllowBjnull = 0;
    std::optional<std::vector<std::string>> lcgsdm;
    std::optional<std::vector<std::string>> exceptlcgsdm;
    std::optional<std::vector<std::string>> zyckgpdms;
    std::optional<std::vector<std::string>> gsdm_selgds;

    void loadTradeccf();
    bool Islcgsdm(const std::string& code) const;
    bool IsExceptLcgsdm(const std::string& code) const;
    bool IsZyckgpdm(const std::string& code) const;
    int32_t GetGsType(const std::string&) const { return -1; }
};
