// AHBlockInfo: the companies whose shares trade both in Hong Kong and on a
// mainland market, read from "config/ahblock.xml" of the home folder, and
// the partner of a code in either direction.
//
// One shared instance, read at its first use; afterwards read-only, so any
// thread may ask it. initXML rereads the file and must not overlap readers.
//
// clang-format off
// Selector                  Method
// sharedInstance            sharedInstance
// initXML                   initXML
// GetHStock:setcode:        GetHStock
// GetABStock:setcode:       GetABStock
// ahInfo                    ahInfo
// clang-format on
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class AHBlockInfo {
public:
    // Hong Kong code, Hong Kong market, mainland code, mainland market.
    using Pair = std::array<std::string, 4>;
    // A partner: its code and its market number, as the file gives them.
    using Partner = std::array<std::string, 2>;

    static AHBlockInfo& sharedInstance();
    AHBlockInfo(const AHBlockInfo&) = delete;
    AHBlockInfo& operator=(const AHBlockInfo&) = delete;

    // Replaces the pairs by those of the file, in file order: every
    // "/profileOfsystem/Classification/ITEM" with HKcode, HKsetcode, ABcode
    // and ABsetcode all non-empty. A missing or unparsable file gives none.
    void initXML();

    // The Hong Kong partner of the first pair whose mainland code is exactly
    // the code; none when there is none. The market is not compared.
    std::optional<Partner> GetHStock(const std::string& code, uint64_t nSetcode) const;
    // The mainland partner of the first pair whose Hong Kong code is exactly
    // the code; none when there is none. The market is not compared.
    std::optional<Partner> GetABStock(const std::string& code, uint64_t nSetcode) const;

    const std::vector<Pair>& ahInfo() const { return m_ahInfo; }

private:
    AHBlockInfo() { initXML(); }

    std::vector<Pair> m_ahInfo;
};
